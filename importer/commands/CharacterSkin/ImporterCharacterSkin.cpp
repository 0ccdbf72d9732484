#include "ImporterCharacterSkin.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "IClassicLog.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterFrame.h"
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

constexpr char DescriptionName[] = "Player.Anim.xml";
constexpr char OutputName[] = "Player.Anim.hvk";

// Gathers the loader's messages and hands them on as report lines.
class CSkinLog : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }

    void Report(const CImporterFrame& frame) const
    {
        std::string line;
        for (const char c : Text)
        {
            if (c == '\r' || c == '\n')
            {
                if (!line.empty())
                    frame.Note(line);
                line.clear();
            }
            else
                line += c;
        }
        if (!line.empty())
            frame.Note(line);
    }

    std::string Text;
};

struct SSkinCommand
{
    const CImporterFrame* Frame = nullptr;
    fs::path Relative; // the skin folder, below the work folder
};

bool FindFolder(const SImporterArgs& args, SSkinCommand& command)
{
    const CImporterFrame& frame = *command.Frame;
    fs::path relative;
    if (!frame.ArgumentFolder(args,
                              "CharacterSkin: no folder given (TorvuImporter CharacterSkin <folder below the work folder>)",
                              "skin folder", relative))
        return false;
    const fs::path folder = frame.GetWorkFolder() / relative;
    if (ImporterFiles_Kind(folder / DescriptionName, nullptr) != EImporterFileKind::Regular)
        return command.Frame->Fail("no " + std::string(DescriptionName) + " in " + ImporterFiles_EnginePath(relative));
    // The description itself may be a link: like every input it is read only
    // from inside the user folder.
    if (!frame.ReadInput(folder / DescriptionName, ImporterFiles_EnginePath(relative / DescriptionName), nullptr))
        return false;
    command.Relative = relative;
    return true;
}

// The one output, through an output set: checked before it is written, and
// taken back when the write fails.
bool Write(const SSkinCommand& command, const std::string& bytes)
{
    const CImporterFrame& frame = *command.Frame;
    const fs::path relative = command.Relative / OutputName;
    if (!frame.CanReplace(relative))
        return false;
    CImporterOutputSet outputs(frame.GetUserFolder());
    return frame.Finish(outputs, frame.WriteBytes(outputs, relative, bytes));
}

bool Build(const SSkinCommand& command)
{
    const fs::path description = fs::path(ImporterFrame_WorkFolderName) / command.Relative / DescriptionName;
    CSystemFid* fid = ImporterUserFolder_Fid(description);
    if (!fid)
        return command.Frame->Fail("cannot open " + ImporterFiles_EnginePath(description));
    CPlugAnimFile* file = new CPlugAnimFile();
    file->AddRef();
    CSkinLog log;
    // No skeleton is given: "UseGivenSource" adds nothing, later lookups of
    // its name report it.
    const bool loaded = file->LoadFromXml(fid, nullptr, &log);
    log.Report(*command.Frame);
    std::string bytes;
    bool ok = loaded;
    if (!loaded)
        command.Frame->Fail("no " + std::string(OutputName) + " written for " + ImporterFiles_EnginePath(command.Relative));
    else if (!ImporterFrame_SaveToBytes(file, bytes))
        ok = command.Frame->Fail("cannot save " + ImporterFiles_EnginePath(command.Relative / OutputName));
    file->Release();
    return ok && Write(command, bytes);
}

} // namespace

bool ImporterCharacterSkin_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    SSkinCommand command;
    command.Frame = &frame;
    return FindFolder(args, command) && Build(command);
}
