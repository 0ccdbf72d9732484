#include "ImporterCharacterSkin.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "IClassicLog.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterReport.h"
#include "ImporterUserFolder.h"
#include "PlugAnimFile.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemObjectFileFormat.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

constexpr char WorkFolderName[] = "Work";
constexpr char DescriptionName[] = "Player.Anim.xml";
constexpr char OutputName[] = "Player.Anim.hvk";

// Gathers the loader's messages and hands them on as report lines.
class CSkinLog : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }

    void Report(IClassicLog* output) const
    {
        std::string line;
        for (const char c : Text)
        {
            if (c == '\r' || c == '\n')
            {
                if (!line.empty())
                    ImporterReport_Line(output, line.c_str());
                line.clear();
            }
            else
                line += c;
        }
        if (!line.empty())
            ImporterReport_Line(output, line.c_str());
    }

    std::string Text;
};

struct SSkinCommand
{
    IClassicLog* Output = nullptr;
    fs::path UserFolder;
    fs::path RealUserFolder;
    fs::path Relative; // the skin folder, below the work folder

    bool Fail(const std::string& line) const
    {
        ImporterReport_Line(Output, line.c_str());
        return false;
    }
};

bool FindFolder(const SImporterArgs& args, SSkinCommand& command)
{
    const CFastStringInt* argument = args.GetCommandArgument();
    if (!argument)
        return command.Fail(
            "CharacterSkin: no folder given (TorvuImporter CharacterSkin <folder below the work folder>)");
    CFastString argument8;
    argument->GetUtf8(argument8);
    std::string text = argument8.GetText();
    const std::string shown = ImporterFiles_Printable(text);
    std::replace(text.begin(), text.end(), '\\', '/');
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const fs::path relative = fs::path(text).lexically_normal();
    if (text.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == ".." ||
        relative == ".")
        return command.Fail("the skin folder \"" + shown + "\" is not below the work folder");
    for (const fs::path& part : relative)
        if (const char* why = ImporterFiles_WhyNotEngineName(part.string()))
            return command.Fail("the skin folder \"" + shown + "\" is refused: " + why);
    const fs::path folder = command.UserFolder / WorkFolderName / relative;
    if (!ImporterFiles_IsInside(folder, command.RealUserFolder))
        return command.Fail("the skin folder \"" + shown +
                            "\" lies outside the user folder (through a symbolic link): not used");
    if (ImporterFiles_Kind(folder, nullptr) != EImporterFileKind::Folder)
        return command.Fail("no skin folder " + ImporterFiles_EnginePath(relative) + " in the work folder");
    if (ImporterFiles_Kind(folder / DescriptionName, nullptr) != EImporterFileKind::Regular)
        return command.Fail("no " + std::string(DescriptionName) + " in " + ImporterFiles_EnginePath(relative));
    // The description itself may be a link: like every input it is read only
    // from inside the user folder.
    if (!ImporterFiles_IsInside(folder / DescriptionName, command.RealUserFolder))
        return command.Fail("cannot read " + ImporterFiles_EnginePath(relative / DescriptionName) +
                            ": it lies outside the user folder (through a symbolic link)");
    command.Relative = relative;
    return true;
}

bool SaveToBytes(CMwNod* nod, std::string& out)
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

bool Write(const SSkinCommand& command, const std::string& bytes)
{
    const fs::path relative = command.Relative / OutputName;
    const fs::path target = command.UserFolder / relative;
    const std::string shown = ImporterFiles_EnginePath(relative);
    if (!ImporterFiles_IsInside(target, command.RealUserFolder))
        return command.Fail("cannot write " + shown + ": it lies outside the user folder (through a symbolic link)");
    if (ImporterFiles_Kind(target, nullptr) == EImporterFileKind::Regular && ImporterFiles_IsReadOnly(target))
        return command.Fail("cannot write " + shown + ": it is read-only");
    bool written = false;
    std::string why;
    if (!ImporterFiles_WriteIfChanged(target, bytes.data(), bytes.size(), &written, &why))
        return command.Fail("cannot write " + shown + ": " + why);
    if (written)
        ImporterReport_Line(command.Output, ("Created " + shown).c_str());
    return true;
}

bool Build(const SSkinCommand& command)
{
    const fs::path description = fs::path(WorkFolderName) / command.Relative / DescriptionName;
    CSystemFid* fid = ImporterUserFolder_Fid(description);
    if (!fid)
        return command.Fail("cannot open " + ImporterFiles_EnginePath(description));
    CPlugAnimFile* file = new CPlugAnimFile();
    file->AddRef();
    CSkinLog log;
    // No skeleton is given: "UseGivenSource" adds nothing, later lookups of
    // its name report it.
    const bool loaded = file->LoadFromXml(fid, nullptr, &log);
    log.Report(command.Output);
    std::string bytes;
    bool ok = loaded;
    if (!loaded)
        command.Fail("no " + std::string(OutputName) + " written for " + ImporterFiles_EnginePath(command.Relative));
    else if (!SaveToBytes(file, bytes))
        ok = command.Fail("cannot save " + ImporterFiles_EnginePath(command.Relative / OutputName));
    file->Release();
    return ok && Write(command, bytes);
}

} // namespace

bool ImporterCharacterSkin_Run(const SImporterArgs& args, IClassicLog* output)
{
    SSkinCommand command;
    command.Output = output;
    if (!ImporterUserFolder_Native(command.UserFolder))
        return command.Fail("the user folder is not known");
    std::string why;
    if (!ImporterFiles_RealPath(command.UserFolder, command.RealUserFolder, &why))
        return command.Fail("the user folder is not usable: " + why);
    return FindFolder(args, command) && Build(command);
}
