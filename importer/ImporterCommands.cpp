#include "ImporterCommands.h"

#include "FastString.h"
#include "ImporterArgs.h"
#include "ImporterCarSkin.h"
#include "ImporterCharacterSkin.h"
#include "ImporterFont.h"
#include "ImporterItem.h"
#include "ImporterMesh.h"
#include "ImporterReport.h"
#include "ImporterStaticObject.h"

#include <cstring>

// The commands, one line each; the last entry ends the table.
static const SImporterCommand ImporterCommands_Table[] = {
    {"Mesh", ImporterMesh_Run},
    {"Font", ImporterFont_Run},
    {"CarSkin", ImporterCarSkin_Run},
    {"CharacterSkin", ImporterCharacterSkin_Run},
    {"Item", ImporterItem_Run},
    {"StaticObject", ImporterStaticObject_Run},
    {nullptr, nullptr},
};

const SImporterCommand* ImporterCommands_Find(const char* word8, u32 length)
{
    for (const SImporterCommand* command = ImporterCommands_Table; command->Name; command++)
        if (std::strlen(command->Name) == length && CFastStringView(command->Name).IsEqualNoCase(word8, length))
            return command;
    return nullptr;
}

// The word as it may appear inside a report line: a control character of the
// command line would start a line of its own.
static void ImporterCommands_QuoteWord(const CFastStringInt& word, CFastString& out)
{
    CFastString word8;
    word.GetUtf8(word8);
    out.Append("\"");
    for (u32 i = 0; i < word8.GetLength(); i++)
    {
        const unsigned char c = static_cast<unsigned char>(word8.GetText()[i]);
        out.AppendChar(c < 32 || c == 127 ? '?' : char(c));
    }
    out.Append("\"");
}

s32 ImporterCommands_Run(const SImporterArgs& args, IClassicLog* output)
{
    const CFastStringInt* word = args.GetCommand();
    if (!word)
    {
        ImporterReport_Line(output, "no command given");
        return ImporterExit_Success;
    }
    CFastString word8;
    word->GetUtf8(word8);
    if (const SImporterCommand* command = ImporterCommands_Find(word8.GetText(), word8.GetLength()))
        return command->Run(args, output) ? ImporterExit_Success : ImporterExit_Failure;

    CFastString line("unknown command ");
    ImporterCommands_QuoteWord(*word, line);
    ImporterReport_Line(output, line.GetText());
    return ImporterExit_Failure;
}
