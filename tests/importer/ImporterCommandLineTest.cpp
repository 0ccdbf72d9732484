// The command line as the frame checks it before any command runs: the same
// refusals, one line each, for every command.
#include "ImporterRunSupport.h"

#include "ImporterArgs.h"
#include "ImporterCommands.h"

#include <cstring>

namespace
{

// Runs the program in a sample installation of its own and compares its exit code and output with
// what each command line should give. Tables of bad arguments go through ExpectRefused, which does
// the run and the shared checks; accepted runs go through Command and are judged by their Created
// or up to date lines. The last test needs no installation: in this process it parses, finds the
// command, then checks the options against that command's rule.
class ImporterCommandLineTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        // Has to come before the write below, which reads Props/Crate.dae from the work folder.
        // The twin holds the same bytes, so only its name can get it refused.
        CopySample();
        // A file whose Linux name holds a backslash, which an engine path
        // would read as a folder separator.
        WriteFile(Work() / "Props" / "Cr\\ate.dae", ReadFile(Work() / "Props" / "Crate.dae"));
    }

    // A refused run: exit code 1, the version line and exactly one line
    // more, holding the expected text, and nothing created.
    void ExpectRefused(const std::vector<std::string>& args, const std::string& text)
    {
        std::string shown;
        for (const std::string& arg : args)
            shown += "[" + arg + "] ";
        SCOPED_TRACE(shown);
        const SRun run = Run(ProgramInInstall, args, Folder);
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        const std::string version = "TorvuImporter 3.3.0\r\n";
        // Searching backwards from position 0 can match only at the start. The check is fatal
        // because substr below throws when the output is shorter than the version line.
        ASSERT_EQ(run.Out.rfind(version, 0), 0u) << run.Out;
        const std::string rest = run.Out.substr(version.size());
        // The first line end must be the last two bytes: "abc\r\n" gives 3 and 5 - 2, while
        // "a\r\nb\r\n" gives 1 and 6 - 2 and fails. An empty rest fails too, since npos differs
        // from 0 - 2.
        EXPECT_EQ(rest.find("\r\n"), rest.size() - 2) << "one line: " << run.Out;
        // An empty text is found in any string, so a case that passes "" leaves the wording open.
        EXPECT_NE(rest.find(text), std::string::npos) << run.Out;
        // The added line break also catches Created at the very start of the output. Created
        // within a line is allowed, because a refusal quotes the argument it refuses.
        EXPECT_EQ(("\n" + run.Out).find("\nCreated"), std::string::npos) << run.Out;
    }
};

constexpr const char* Commands[] = {"Mesh", "StaticObject", "Item", "Font", "CarSkin", "CharacterSkin"};

TEST_F(ImporterCommandLineTest, EveryCommandRefusesAnArgumentThatIsNoPathBelowTheWorkFolder)
{
    // Six cases for six commands make 36 runs. "Props\..\..\Torvu.ini" goes down one folder and up
    // two, so it ends above the work folder although it starts inside. "/tmp/Crate.dae" begins
    // with a slash as options do, yet must be reported as a path. The last file exists on Linux,
    // but its backslash reads as a separator.
    const struct
    {
        const char* Argument;
        const char* Text;
    } cases[] = {
        {"x\nCreated Fonts\\Evil.Font.hvk\ny.Font.xml", "is refused: a control character"},
        {"..\\..\\Torvu.ini", "is not below the work folder: \"..\" leads out of it"},
        {"Props\\..\\..\\Torvu.ini", "is not below the work folder: \"..\" leads out of it"},
        {"/tmp/Crate.dae", "is an absolute path"},
        {"C:\\Work\\Props\\Crate.dae", "is not below the work folder: a drive"},
        {"Props/Cr\\ate.dae", ""}, // each command's own "not found" line
    };
    for (const char* command : Commands)
        for (const auto& test : cases)
            ExpectRefused({command, test.Argument}, test.Text);
}

// The bytes of an argument are checked as they came: the text they are turned
// into would have dropped what is not UTF-8 and the control characters, and
// "Cr\xFFate.dae" would have imported "Crate.dae".
TEST_F(ImporterCommandLineTest, ArgumentBytesAreRefusedNotMended)
{
    // The file exists under exactly these bytes, so the refusal cannot come from a missing source.
    // The literal is split because a hex escape takes all hex digits after it, and the "a" of
    // "ate" is one.
    WriteFile(Work() / "Props" / "Cr\xFF" "ate.dae", ReadFile(Work() / "Props" / "Crate.dae"));
    // The messages show a refused byte as \x and two upper-case digits, so a tab becomes \x09. The
    // last row is well-formed UTF-8 (U+FEFF), hence its different reason.
    const struct
    {
        const char* Argument;
        const char* Text;
    } arguments[] = {
        {"Props\\Cr\x01" "ate.dae", "\"Props\\Cr\\x01ate.dae\" is refused: a control character would end or fake"},
        {"Props\\Cr\x7F" "ate.dae", "\"Props\\Cr\\x7Fate.dae\" is refused: a control character"},
        {"Props\\Cr\tate.dae", "\"Props\\Cr\\x09ate.dae\" is refused: a control character"},
        {"Props\\Cr\xFF" "ate.dae", "\"Props\\Cr\\xFFate.dae\" is refused: it is not UTF-8"},
        {"Props\\Cr\xC0\xAF" "ate.dae", "\"Props\\Cr\\xC0\\xAFate.dae\" is refused: it is not UTF-8"}, // overlong "/"
        {"Props\\Cr\xED\xA0\x80" "ate.dae", "is refused: it is not UTF-8"},                // a surrogate
        {"Props\\\xEF\xBB\xBF" "Crate.dae", "is refused: it holds a character that names cannot keep"},
    };
    for (const char* command : Commands)
        for (const auto& test : arguments)
            ExpectRefused({command, test.Argument}, test.Text);

    // Options get the same byte check before or after the command word, and the message names the
    // command either way. With the bad byte dropped, "/MaxSize=1\xFF6" would read as 16.
    const struct
    {
        std::vector<std::string> Args;
        const char* Text;
    } others[] = {
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=1\xFF" "6"}, "Mesh: option \"/MaxSize=1\\xFF6\" is refused: it is not UTF-8"},
        {{"/HqDds\x01", "Mesh", "Props\\Crate.dae"}, "Mesh: option \"/HqDds\\x01\" is refused: a control character"},
        {{"Mesh", "Props\\Crate.dae", "/Collection=Sta\x7F" "dium"}, "option \"/Collection=Sta\\x7Fdium\" is refused"},
    };
    for (const auto& test : others)
        ExpectRefused(test.Args, test.Text);
    // A command word is a command's name as it stands, or none.
    const std::pair<const char*, const char*> words[] = {
        {"Me\xFF" "sh", "Me\\xFFsh"}, {"Me\x01" "sh", "Me\\x01sh"}, {"Me\xC3\xA8sh", "Me\xC3\xA8sh"}};
    // ExpectRefused does not fit here, because the answer goes on after the colon with the list of
    // commands. The third word is valid UTF-8 and is printed unescaped.
    for (const auto& [word, shown] : words)
    {
        const SRun run = Command(word, {"Props\\Crate.dae"});
        EXPECT_EQ(run.ExitCode, 1) << run.Out;
        EXPECT_NE(run.Out.find("unknown command \"" + std::string(shown) + "\"; the commands are:\r\n"), std::string::npos)
            << run.Out;
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << run.Out;
    }

    // A name beyond ASCII that is UTF-8 is a name like any other.
    for (const char* suffix : {".dae", ".MeshParams.xml"})
        WriteFile(Work() / "Props" / (std::string("Cr\xC3\xA8te") + suffix),
                  ReadFile(Work() / "Props" / (std::string("Crate") + suffix)));
    const SRun run = Command("Mesh", {"Props\\Cr\xC3\xA8te.dae"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Created Props\\Cr\xC3\xA8te.Mesh.hvk\r\n"), std::string::npos)
        << "the report prints the name as UTF-8: " << run.Out;
}

TEST_F(ImporterCommandLineTest, OptionsAreTheCommandsOwnWithValuesOfTheirKind)
{
    // Several values sit just past a limit. 4294967360 is 2^32 + 64 and would become 64 if cut to
    // 32 bits; 2147483648 is one above the largest size; 1e39 is beyond what a float holds. A
    // scale of 0 is refused when given, though the field holds 0 when the option is absent.
    // Repeats are found without regard to letter case, and even when both say the same.
    const struct
    {
        std::vector<std::string> Args;
        const char* Text;
    } cases[] = {
        {{"Mesh", "Props\\Crate.dae", "/Bogus"}, "Mesh does not take the option \"/Bogus\" (its options: /Collection"},
        {{"Font", "Fonts\\Sans.Font.xml", "/MaxSize=64"}, "Font does not take the option \"/MaxSize=64\" (it takes no"},
        {{"/Bogus", "CharacterSkin", "Characters\\Hero"}, "CharacterSkin does not take the option \"/Bogus\""},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=abc"}, "option \"/MaxSize=abc\": the value must be a whole number"},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize"}, "option \"/MaxSize\": the value must be a whole number"},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize="}, "the value must be a whole number from 0 to 2147483647 (/MaxSize=<n>)"},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=-5"}, "the value must be a whole number"},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=64abc"}, "the value must be a whole number"},
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=4294967360"}, "the value must be a whole number"},
        {{"CarSkin", "Skins\\Red", "/MaxSize=2147483648"}, "the value must be a whole number"},
        {{"Mesh", "Props\\Crate.dae", "/ForceScale=abc"}, "option \"/ForceScale=abc\": the value must be a number above 0"},
        {{"Item", "Props\\Crate.Item.xml", "/ForceScale=0"}, "the value must be a number above 0 (/ForceScale=<x>)"},
        {{"Mesh", "Props\\Crate.dae", "/ForceScale=inf"}, "the value must be a number above 0"},
        {{"Mesh", "Props\\Crate.dae", "/ForceScale=1e39"}, "the value must be a number above 0"},
        {{"Mesh", "Props\\Crate.dae", "/NoWeld=0"}, "option \"/NoWeld=0\": a switch takes no value (/NoWeld)"},
        {{"StaticObject", "Props\\Crate.dae", "/Collection"}, "option \"/Collection\": the value is missing"},
        // An option given twice: which one counts would be a guess.
        {{"Mesh", "Props\\Crate.dae", "/MaxSize=512", "/MaxSize=1024"},
         "Mesh: option \"/MaxSize=1024\" repeats \"/MaxSize=512\": give each option once"},
        {{"Mesh", "Props\\Crate.dae", "/NoWeld", "/noweld"}, "Mesh: option \"/noweld\" repeats \"/NoWeld\""},
        {{"/HqDds", "CarSkin", "Skins\\Red", "/HqDds"}, "CarSkin: option \"/HqDds\" repeats \"/HqDds\""},
    };
    for (const auto& test : cases)
        ExpectRefused(test.Args, test.Text);
}

TEST_F(ImporterCommandLineTest, OneArgumentAndAPatternOnlyWhereTheCommandTakesOne)
{
    ExpectRefused({"Mesh", "Props\\Crate.dae", "Skins\\Red\\Body.dae"},
                  "Mesh takes one argument: \"Skins\\Red\\Body.dae\" is one too many");
    // Both "*" and "?" make an argument a pattern, and each command's message uses its own word
    // for what it takes.
    const struct
    {
        const char* Command;
        const char* Argument;
        const char* Text;
    } patterns[] = {
        {"Item", "Props\\*.Item.xml", "Item takes one description, not a pattern: \"Props\\*.Item.xml\""},
        {"StaticObject", "Props\\Cr?te.dae", "StaticObject takes one source, not a pattern"},
        {"Font", "Fonts\\*.Font.xml", "Font takes one description, not a pattern"},
        {"CharacterSkin", "Characters\\*", "CharacterSkin takes one folder, not a pattern"},
        {"CarSkin", "Skins\\*", "CarSkin takes one skin folder, not a pattern"},
    };
    for (const auto& test : patterns)
        ExpectRefused({test.Command, test.Argument}, test.Text);

    // A pattern is the Mesh command's to take, with its options as given.
    const SRun run = Command("Mesh", {"Props\\Cra*.dae", "/MaxSize=64", "/NoWeld", "/ForceScale=1.5"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Created Props\\Crate.Mesh.hvk\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("up to date"), std::string::npos) << run.Out;

    // A run that finds every output holding its bytes says so.
    const SRun again = Command("Mesh", {"Props\\Cra*.dae", "/MaxSize=64", "/NoWeld", "/ForceScale=1.5"});
    EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
    // Depends on the run above having written the outputs with the same options in the same work
    // folder. The whole output is compared, and the line names the pattern, not the file it
    // matched.
    EXPECT_EQ(again.Out, "TorvuImporter 3.3.0\r\nProps\\Cra*.dae: up to date\r\n");

    // A run that writes says what it wrote, whichever command it is.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Item", "Props\\Crate.Item.xml"}, {"CarSkin", "Skins\\Red"}})
    {
        const SRun wrote = Command(args[0], {args[1]});
        EXPECT_EQ(wrote.ExitCode, 0) << wrote.Out << wrote.Err;
        EXPECT_NE(wrote.Out.find("\r\nCreated "), std::string::npos) << wrote.Out;
        EXPECT_EQ(wrote.Out.find("up to date"), std::string::npos) << wrote.Out;
    }
}

// The check fills each field its option's row names, with the value the
// engine's own reading of its command line gives (letter case ignored, before
// or after the command word), and leaves the others at their defaults.
TEST(ImporterCommandLineOptions, TheCheckFillsTheFieldOfEachOption)
{
    // Expected is filled by position: a string, the scale, three switches, the size and one more
    // switch, so a change in the field order of SImporterOptions has to be followed here. "0512"
    // must read as decimal 512; read as octal it would be 330.
    const struct
    {
        std::vector<const char*> Argv;
        SImporterOptions Expected;
    } cases[] = {
        {{"Mesh", "Props\\Crate.dae"}, {}},
        {{"Mesh", "Props\\Crate.dae", "/NoWeld", "/nOrEmOvEdEgEnPoLyS", "/LogMeshStats", "/HqDds"},
         {"", 0.f, true, true, true, 0, true}},
        {{"/ForceScale=0.1", "Mesh", "/MaxSize=0512", "Props\\Crate.dae"}, {"", 0.1f, false, false, false, 512, false}},
        {{"StaticObject", "/forcescale=2.5e0", "/Collection=Wexa", "Props\\Crate.dae"},
         {"Wexa", 2.5f, false, false, false, 0, false}},
        {{"Item", "/usecurrentdir", "/MaxSize=2147483647", "Props\\Crate.Item.xml"},
         {"", 0.f, false, false, false, 2147483647u, false}},
    };
    for (const auto& c : cases)
    {
        std::vector<const char*> argv{"TorvuImporter"};
        argv.insert(argv.end(), c.Argv.begin(), c.Argv.end());
        SImporterArgs args;
        ImporterArgs_Parse(int(argv.size()), argv.data(), args);
        const CFastStringInt* word = args.GetCommand();
        // An option placed before the command word must not be taken for it: the third case starts
        // with /ForceScale and still has to find Mesh.
        ASSERT_NE(word, nullptr);
        CFastString word8;
        word->GetUtf8(word8);
        const SImporterCommand* command = ImporterCommands_Find(word8.GetText(), word8.GetLength());
        ASSERT_NE(command, nullptr);
        std::string why;
        SImporterOptions options;
        ASSERT_TRUE(ImporterCommandLine_Check(args, command->Rule, &why, &options)) << why;
        SCOPED_TRACE(c.Argv.size());
        EXPECT_EQ(options.Collection, c.Expected.Collection);
        EXPECT_EQ(options.ForceScale, c.Expected.ForceScale);
        EXPECT_EQ(options.ForceScale, args.Options.GetReal("/ForceScale", 0.f));
        EXPECT_EQ(options.NoWeld, c.Expected.NoWeld);
        EXPECT_EQ(options.NoRemoveDegenPolys, c.Expected.NoRemoveDegenPolys);
        EXPECT_EQ(options.LogMeshStats, c.Expected.LogMeshStats);
        EXPECT_EQ(options.MaxSize, c.Expected.MaxSize);
        // The engine reads a signed number and the field is unsigned. The cast loses nothing,
        // because the check accepts no size above 2147483647.
        EXPECT_EQ(options.MaxSize, u32(args.Options.GetInt("/MaxSize", 0)));
        EXPECT_EQ(options.HqDds, c.Expected.HqDds);
    }
}

} // namespace
