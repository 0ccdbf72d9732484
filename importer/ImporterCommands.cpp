/*
 * Turns a command word into a run. The word is looked up in one constant table, the command line
 * is checked against the matched row's rule, and only then is a frame built from the parsed
 * options, started and handed to the row's function. The same table feeds the usage text and the
 * list of names, so a new row shows up in lookup and help alike. Usage is printed when no command
 * could be chosen; a refused command line gets its one line only.
 */
#include "ImporterCommands.h"

#include "FastString.h"
#include "IClassicLog.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterReport.h"

#include <cstring>
#include <iterator>
#include <string>

namespace
{

// The options of the Mesh command, which every command that imports meshes
// takes as well.
constexpr SImporterOption MeshOptions[] = {
    ImporterOption_Text("/Collection", &SImporterOptions::Collection),
    ImporterOption_PositiveReal("/ForceScale", &SImporterOptions::ForceScale),
    ImporterOption_Switch("/NoWeld", &SImporterOptions::NoWeld),
    ImporterOption_Switch("/NoRemoveDegenPolys", &SImporterOptions::NoRemoveDegenPolys),
    ImporterOption_Switch("/LogMeshStats", &SImporterOptions::LogMeshStats),
    ImporterOption_WholeNumber("/MaxSize", &SImporterOptions::MaxSize),
    ImporterOption_Switch("/HqDds", &SImporterOptions::HqDds),
};
// Counted from the array itself, so an option added above reaches every rule that shares the list
// without a second edit.
constexpr u32 MeshOptionCount = u32(std::size(MeshOptions));

// The commands, one line each.
const SImporterCommand Commands[] = {
    {"Mesh",
     ImporterMesh_Run,
     "<source below User\\Work, \"*\" and \"?\" allowed> [options of Mesh]",
     {"Mesh", "source", MeshOptions, MeshOptionCount, true}},
    {"StaticObject",
     ImporterStaticObject_Run,
     "<mesh source below User\\Work> [options of Mesh]",
     {"StaticObject", "source", MeshOptions, MeshOptionCount, false}},
    {"Item",
     ImporterItem_Run,
     "<description below User\\Work, ending \".Item.xml\"> [options of Mesh]",
     {"Item", "description", MeshOptions, MeshOptionCount, false}},
    {"Font",
     ImporterFont_Run,
     "<description below User\\Work, ending \".Font.xml\">",
     {"Font", "description", nullptr, 0, false}},
    {"CarSkin",
     ImporterCarSkin_Run,
     "<folder below User\\Work> [options of Mesh]",
     {"CarSkin", "skin folder", MeshOptions, MeshOptionCount, false}},
    {"CharacterSkin",
     ImporterCharacterSkin_Run,
     "<folder below User\\Work>",
     {"CharacterSkin", "folder", nullptr, 0, false}},
};

// "Mesh, StaticObject, Item, Font, CarSkin, CharacterSkin".
std::string CommandNames()
{
    std::string names;
    // The separator depends on whether a name has been written yet: the first gets none, the
    // second makes "Mesh, StaticObject".
    for (const SImporterCommand& command : Commands)
        names += std::string(names.empty() ? "" : ", ") + command.Name;
    return names;
}

void ReportUsage(IClassicLog* output)
{
    for (const SImporterCommand& command : Commands)
    {
        std::string line = std::string("  TorvuImporter ") + command.Name + " " + command.Usage;
        ImporterReport_Line(output, line.c_str());
    }
    // The Mesh row has to stay first in the table: the line is labelled as Mesh's options but
    // takes them from row 0.
    const std::string options = "  options of Mesh: " + ImporterCommandLine_DescribeOptions(Commands[0].Rule);
    ImporterReport_Line(output, options.c_str());
}

} // namespace

// The result points into the constant table, so it stays valid for the whole run and is not the
// caller's to delete.
const SImporterCommand* ImporterCommands_Find(const char* word8, u32 length)
{
    // The length test keeps a prefix from matching: "Mes" has 3 letters against the 4 of "Mesh"
    // and fails, while "MESH" is found.
    for (const SImporterCommand& command : Commands)
        if (std::strlen(command.Name) == length && CFastStringView(command.Name).IsEqualNoCase(word8, length))
            return &command;
    return nullptr;
}

s32 ImporterCommands_Run(const SImporterArgs& args, IClassicLog* output)
{
    const CFastStringInt* word = args.GetCommand();
    // Returning here also guards the lookup below, which indexes args.Bytes with CommandIndex only
    // once a command word is known to exist.
    if (!word)
    {
        ImporterReport_Line(output, ("no command given: the commands are " + CommandNames()).c_str());
        ReportUsage(output);
        return ImporterExit_Failure;
    }
    // The word as it came: its converted text would have lost what is not
    // UTF-8 or a control character ("Me\xFFsh" would read as "Mesh").
    const std::string& word8 = args.Bytes[size_t(args.CommandIndex)];
    const SImporterCommand* command = ImporterCommands_Find(word8.c_str(), u32(word8.size()));
    if (!command)
    {
        const std::string line = "unknown command \"" + ImporterFiles_Printable(word8) + "\"; the commands are:";
        ImporterReport_Line(output, line.c_str());
        ReportUsage(output);
        return ImporterExit_Failure;
    }
    std::string why;
    SImporterOptions options;
    // Must come before the frame is built: it fills options, and the frame's constructor takes its
    // own copy of them.
    if (!ImporterCommandLine_Check(args, command->Rule, &why, &options))
    {
        ImporterReport_Line(output, why.c_str());
        return ImporterExit_Failure;
    }
    CImporterFrame frame(output, options);
    // The command runs only after Start has succeeded, because the frame's folders are not set
    // before that. Start prints its own line on failure, so none is added here.
    if (!frame.Start() || !command->Run(frame, args))
        return ImporterExit_Failure;
    // Every output already held its bytes: the run is not one that did nothing
    // by mistake.
    if (frame.GetCreatedCount() == 0)
    {
        CFastString argument;
        if (const CFastStringInt* given = args.GetCommandArgument())
            given->GetUtf8(argument);
        const std::string line = ImporterFiles_Printable(argument.GetText()) + ": up to date";
        ImporterReport_Line(output, line.c_str());
    }
    return ImporterExit_Success;
}
