/*
 * Carries a command from its argument to its committed outputs. Start sets the folders that later
 * calls measure paths against, so it has to succeed first. Inputs are checked for kind and
 * containment and then read or opened; outputs enter a set as bytes or as a saved nod, and Finish
 * either commits that set and reports it or rolls it back. A failed check prints its line and
 * answers false or null, so checks can be chained with a plain return.
 */
#include "ImporterFrame.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterReport.h"
#include "ImporterUserFolder.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemObjectFileFormat.h"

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
    // ImporterFiles_IsInside compares against a root that is already resolved, so the real path is
    // worked out once here and kept beside the native one.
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
    // The printable form was taken before this, so messages repeat the argument with the
    // separators the user typed.
    std::replace(text.begin(), text.end(), '\\', '/');
    // "Props\Crate\" ends up as "Props/Crate"; a separator left at the end would survive
    // normalising as an empty last component. The size test keeps a lone "/" from becoming an
    // empty text.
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
    // The work folder itself normalises to ".": an argument of ".\" loses its separator above and
    // is refused here.
    if (relative == ".")
        return Fail("the " + noun + " \"" + shown + "\" is not below the work folder");
    const fs::path folder = WorkFolder / relative;
    // Names are checked before the disk is touched, and containment before existence, so a link
    // that leads out is reported as that and not as a missing folder.
    if (!CheckEngineNames(relative, noun) || !CheckInside(folder, noun, shown))
        return false;
    if (ImporterFiles_Kind(folder, nullptr) != EImporterFileKind::Folder)
        return Fail("no " + noun + " " + ImporterFiles_EnginePath(relative) + " in the work folder");
    return true;
}

bool CImporterFrame::CheckEngineNames(const fs::path& relative, const std::string& noun) const
{
    // Goes through the components one at a time because the separators between them are
    // legitimate. The first bad one ends the check, so there is one line however many are bad.
    for (const fs::path& part : relative)
        if (const char* why = ImporterFiles_WhyNotEngineName(part.string()))
            return Fail("the " + noun + " " + ImporterFiles_Quoted(relative.generic_string()) + " is refused: " + why);
    return true;
}

bool CImporterFrame::CheckInside(const fs::path& path, const std::string& noun, const std::string& shown) const
{
    // Says nothing about existence: a missing path below the user folder passes, and
    // ArgumentFolder tests the kind afterwards.
    if (ImporterFiles_IsInside(path, RealUserFolder))
        return true;
    return Fail("the " + noun + " \"" + shown + "\" lies outside the user folder (through a symbolic link): not used");
}

bool CImporterFrame::ReadInput(const fs::path& path, const std::string& shown, std::string* out) const
{
    // ImporterFiles_Kind writes no reason for a missing path, so this text is what the line shows
    // in that case.
    std::string why = "it is not a regular file";
    if (ImporterFiles_Kind(path, &why) != EImporterFileKind::Regular)
        return Fail("cannot read " + shown + ": " + why);
    if (!ImporterFiles_IsInside(path, RealUserFolder))
        return Fail("cannot read " + shown + ": it lies outside the user folder (through a symbolic link)");
    // With a null out the work ends after the checks, which is how OpenInput uses this method. The
    // read checks the kind again on the file it has opened.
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
    // On success the stream takes over the descriptor and fclose closes both; if fdopen fails, the
    // descriptor is still open and has to be closed by hand.
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file)
    {
        if (fd >= 0)
        {
            // Taken before close, which may change errno.
            why = std::strerror(errno);
            close(fd);
        }
        Fail("cannot read " + shown + ": " + why);
    }
    // May hold null; unique_ptr does not call its deleter then, so fclose is not given a null
    // stream.
    return SImporterInputFile(file);
}

bool CImporterFrame::CanReplace(const fs::path& relative) const
{
    const fs::path path = UserFolder / relative;
    const std::string shown = ImporterFiles_EnginePath(relative);
    std::string why = ImporterFiles_WhyNotReplaceable(path, RealUserFolder);
    if (!why.empty())
        return Fail("cannot write " + shown + ": " + why);
    // why is empty at this point, and ImporterFiles_Kind fills it for a FIFO, a device or an
    // unknown state, which the default case prints.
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

bool CImporterFrame::WriteBytes(CImporterOutputSet& outputs, const fs::path& relative, const void* data, size_t size,
                                const fs::path& reportAs) const
{
    // Required by the call but not passed on: Finish learns from the set's own list which files
    // were written.
    bool written = false;
    std::string why;
    if (!outputs.Write(relative, data, size, &written, &why, reportAs))
        return Fail("cannot write " + ImporterFiles_EnginePath(reportAs.empty() ? relative : reportAs) + ": " + why);
    return true;
}

namespace
{

// The object file's image, handed over by the engine's save, to the frame's
// output set.
struct SNodImageWrite
{
    // Borrowed from SaveNod's caller, not owned.
    CImporterOutputSet* Outputs;
    fs::path Target;   // as the engine names the file on disk
    fs::path Relative; // as the command named it
    std::string Why;
};

bool WriteNodImage(void* context, const u8* data, u32 size, bool* written)
{
    // The cast holds only because SaveNod passes the address of this very type as context. The
    // struct lives on SaveNod's stack, so the callback must run before SaveNod returns.
    SNodImageWrite& write = *static_cast<SNodImageWrite*>(context);
    return write.Outputs->Write(write.Target, data, size, written, &write.Why, write.Relative);
}

} // namespace

bool CImporterFrame::SaveNod(CImporterOutputSet& outputs, const fs::path& relative, CMwNod* nod) const
{
    CSystemFid* fid = ImporterUserFolder_Fid(relative);
    fs::path native;
    // The fid's name as the engine resolved it on disk (an existing file of
    // another letter case is the same file to the game).
    SNodImageWrite write{&outputs, relative, relative, {}};
    if (ImporterUserFolder_FidNative(fid, native))
    {
        // With "/data/user" as user folder and "/data/user/Props/Crate.x" on disk, the target
        // becomes "Props/Crate.x" even if the command wrote "props/crate.x". A native path
        // elsewhere would start with ".." or give an empty result, and the command's own spelling
        // is then kept.
        const fs::path onDisk = native.lexically_relative(UserFolder);
        if (!onDisk.empty() && *onDisk.begin() != "..")
            write.Target = onDisk;
    }
    // The save answers only true or false; the reason for a refused write comes back in write.Why.
    // If that is empty, the set gave no reason and the line blames the making of the object file.
    if (!fid || !CSystemArchiveNod_SaveNodToFidThrough(fid, nod, SystemSaveMode_Importer, WriteNodImage, &write))
        return Fail("cannot write " + ImporterFiles_EnginePath(relative) + ": " +
                    (write.Why.empty() ? std::string("its object file could not be made") : write.Why));
    return true;
}

bool CImporterFrame::Finish(CImporterOutputSet& outputs, bool ok) const
{
    if (!ok)
    {
        // Rolling back leaves CreatedCount as it was.
        for (const std::string& line : outputs.Rollback())
            Note(line);
        return false;
    }
    // Committed before anything is announced, so no "Created" line names a file that could still
    // be taken back.
    outputs.Commit();
    for (const fs::path& written : outputs.GetWritten())
        Note("Created " + ImporterFiles_EnginePath(written));
    // Adds up over all sets of the run; ImporterCommands_Run prints "up to date" when the sum is
    // still 0.
    CreatedCount += outputs.GetWritten().size();
    return true;
}

bool ImporterFrame_SaveToBytes(CMwNod* nod, std::string& out)
{
    CClassicBufferMemory memory;
    bool saved = false;
    {
        // The inner scope destroys the archive before the nod is detached and the memory's fid
        // released.
        CSystemArchiveNod archive;
        saved = archive.SaveToMemory(memory, nod, SystemSaveMode_Importer);
    }
    CSystemEngine* engine = SystemEngine_Get();
    // Both clean-up calls are made after a failed save too, so the nod does not stay tied to a fid
    // for a buffer that ends with this function.
    engine->DetachNodFromItsFid(nod);
    engine->ReleaseMemoryFid(&memory);
    // The bytes are copied because memory is local. After a failed save out keeps what it held,
    // and no line is printed: reporting is left to the caller.
    if (saved)
        out.assign(reinterpret_cast<const char*>(memory.Data), memory.Size);
    return saved;
}
