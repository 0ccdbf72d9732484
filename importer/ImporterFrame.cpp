#include "ImporterFrame.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterReport.h"
#include "ImporterUserFolder.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFidLoaderFile.h"
#include "SystemObjectFileFormat.h"

#include "windows/WinFileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

bool CImporterFrame::Start()
{
    if (!ImporterUserFolder_Native(UserFolder))
        return Fail("the user folder is not known");
    WorkFolder = UserFolder / ImporterFrame_WorkFolderName;
    std::string why;
    if (!ImporterFiles_RealPath(UserFolder, RealUserFolder, &why))
        return Fail("the user folder is not usable: " + why);
    return true;
}

bool CImporterFrame::Fail(const std::string& line) const
{
    ImporterReport_Line(Output, line.c_str());
    return false;
}

void CImporterFrame::Note(const std::string& line) const
{
    ImporterReport_Line(Output, line.c_str());
}

bool CImporterFrame::ArgumentPath(const SImporterArgs& args, const std::string& missingLine, fs::path& relative,
                                  std::string* shown) const
{
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return Fail(missingLine);
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::string text = argument8.GetText();
    *shown = ImporterFiles_Printable(text);
    std::replace(text.begin(), text.end(), '\\', '/');
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // The frame has refused "..", roots and drives: what is left lies below
    // the work folder.
    relative = fs::path(text).lexically_normal();
    return true;
}

bool CImporterFrame::ArgumentFolder(const SImporterArgs& args, const std::string& missingLine, const std::string& noun,
                                    fs::path& relative) const
{
    std::string shown;
    if (!ArgumentPath(args, missingLine, relative, &shown))
        return false;
    if (relative == ".")
        return Fail("the " + noun + " \"" + shown + "\" is not below the work folder");
    const fs::path folder = WorkFolder / relative;
    if (!CheckEngineNames(relative, noun) || !CheckInside(folder, noun, shown))
        return false;
    if (ImporterFiles_Kind(folder, nullptr) != EImporterFileKind::Folder)
        return Fail("no " + noun + " " + ImporterFiles_EnginePath(relative) + " in the work folder");
    return true;
}

bool CImporterFrame::CheckEngineNames(const fs::path& relative, const std::string& noun) const
{
    for (const fs::path& part : relative)
        if (const char* why = ImporterFiles_WhyNotEngineName(part.string()))
            return Fail("the " + noun + " " + ImporterFiles_Quoted(relative.generic_string()) + " is refused: " + why);
    return true;
}

bool CImporterFrame::CheckInside(const fs::path& path, const std::string& noun, const std::string& shown) const
{
    if (ImporterFiles_IsInside(path, RealUserFolder))
        return true;
    return Fail("the " + noun + " \"" + shown + "\" lies outside the user folder (through a symbolic link): not used");
}

bool CImporterFrame::ReadInput(const fs::path& path, const std::string& shown, std::string* out) const
{
    std::string why = "it is not a regular file";
    if (ImporterFiles_Kind(path, &why) != EImporterFileKind::Regular)
        return Fail("cannot read " + shown + ": " + why);
    if (!ImporterFiles_IsInside(path, RealUserFolder))
        return Fail("cannot read " + shown + ": it lies outside the user folder (through a symbolic link)");
    if (out && !ImporterFiles_ReadRegular(path, *out, &why))
        return Fail("cannot read " + shown + ": " + why);
    return true;
}

SImporterInputFile CImporterFrame::OpenInput(const fs::path& path, const std::string& shown) const
{
    if (!ReadInput(path, shown, nullptr))
        return nullptr;
    std::string why;
    const int fd = ImporterFiles_OpenRegular(path, nullptr, &why);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file)
    {
        if (fd >= 0)
        {
            why = std::strerror(errno);
            close(fd);
        }
        Fail("cannot read " + shown + ": " + why);
    }
    return SImporterInputFile(file);
}

bool CImporterFrame::CanReplace(const fs::path& relative) const
{
    const fs::path path = UserFolder / relative;
    const std::string shown = ImporterFiles_EnginePath(relative);
    std::string why = ImporterFiles_WhyNotReplaceable(path, RealUserFolder);
    if (!why.empty())
        return Fail("cannot write " + shown + ": " + why);
    switch (ImporterFiles_Kind(path, &why))
    {
    case EImporterFileKind::Missing:
    case EImporterFileKind::Regular:
        return true;
    case EImporterFileKind::Folder:
        return Fail("cannot write " + shown + ": a folder has its name");
    default:
        return Fail("cannot write " + shown + ": " + why);
    }
}

bool CImporterFrame::WriteBytes(CImporterOutputSet& outputs, const fs::path& relative, const std::string& bytes) const
{
    const fs::path target = UserFolder / relative;
    const std::string shown = ImporterFiles_EnginePath(relative);
    bool written = false;
    std::string why;
    if (!outputs.Keep(target, &why) ||
        !ImporterFiles_WriteOutput(target, RealUserFolder, bytes.data(), bytes.size(), &written, &why))
        return Fail("cannot write " + shown + ": " + why);
    if (written)
        outputs.Report("Created " + shown);
    return true;
}

namespace
{

// Why the engine's save of an object file failed: the file layer's code of
// the disk stream the save wrote through, when that failed.
const char* WhyNotSaved(u32 code)
{
    switch (code)
    {
    case WinError_AccessDenied: return "permission denied";
    case WinError_DiskFull: return "the disk is full, or the file is larger than the system allows";
    case WinError_FilenameTooLong: return "its name is too long";
    case WinError_FileNotFound:
    case WinError_PathNotFound: return "its folder is missing";
    case WinError_SharingViolation: return "another program holds it";
    case WinError_Generic: return "the system failed to write it";
    default: return "its object file could not be made";
    }
}

} // namespace

bool CImporterFrame::SaveNod(CImporterOutputSet& outputs, const fs::path& relative, CMwNod* nod) const
{
    CSystemFid* fid = ImporterUserFolder_Fid(relative);
    fs::path target;
    std::string why;
    bool written = false;
    if (!ImporterUserFolder_FidNative(fid, target) || !outputs.Keep(target, &why))
        return Fail("cannot write " + ImporterFiles_EnginePath(relative) + (why.empty() ? "" : ": " + why));
    if (!CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_Importer, true, &written))
        return Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": " +
                    WhyNotSaved(SystemFidLoaderFile_GetLastFailure()));
    if (written)
        outputs.Report("Created " + ImporterFiles_EnginePath(relative));
    return true;
}

bool CImporterFrame::Finish(CImporterOutputSet& outputs, bool ok) const
{
    for (const std::string& line : ok ? outputs.Commit() : outputs.Rollback())
        Note(line);
    return ok;
}

bool ImporterFrame_SaveToBytes(CMwNod* nod, std::string& out)
{
    CClassicBufferMemory memory;
    bool saved = false;
    {
        CSystemArchiveNod archive;
        saved = archive.SaveToMemory(memory, nod, SystemSaveMode_Importer);
    }
    CSystemEngine* engine = SystemEngine_Get();
    engine->DetachNodFromItsFid(nod);
    engine->ReleaseMemoryFid(&memory);
    if (saved)
        out.assign(reinterpret_cast<const char*>(memory.Data), memory.Size);
    return saved;
}
