// The README's claims that a test can hold, so that they do not drift from
// the program: the usage lines it prints, the options table against what the
// frame's check takes, the messages it quotes as the program writes them, the
// minimal animation description as it imports, every name of the animation
// description's readers and the canonical joint table.
#include "ImporterRunSupport.h"

#include "ImporterArgs.h"
#include "ImporterCommandLine.h"
#include "ImporterCommands.h"
#include "PlugAnimFileXml.h"
#include "PlugSkelJointTable.h"
#include "PlugTestEnvironment.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The path comes from the build as a macro. A wrong one shows up in SetUp, because ReadFile gives
// an empty text for a file it cannot open.
const fs::path Readme = TORVU_README;

// Written out by hand, not taken from the program's own table. The usage test expects one usage
// line for each name here and one more, so a command added to the program fails there until it is
// added here too.
constexpr const char* Commands[] = {"Mesh", "StaticObject", "Item", "Font", "CarSkin", "CharacterSkin"};

// The text with every run of blanks and line ends made one space: a quote may
// be wrapped in the README.
std::string Flat(const std::string& text)
{
    std::string flat;
    for (const char c : text)
    {
        // The cast matters: isspace is undefined for a negative char, which a UTF-8 byte of the
        // README can be.
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        if (!blank)
            flat += c;
        else if (!flat.empty() && flat.back() != ' ')
            flat += ' ';
    }
    // Blanks at the start are dropped, while a run at the end stays as one space: " a \n  b\n"
    // gives "a b ".
    return flat;
}

// The part of the README from the heading to the next heading of its level or above.
std::string Section(const std::string& readme, const std::string& heading)
{
    // The line ends on both sides make the heading match as a whole line, so "## X" is not found
    // inside "### X" or "## X Y". The returned part starts with the line end before the heading,
    // which lets callers search for "\n" and a line.
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return "";
    // The hashes with the space after them: "## " for a second-level heading, so level.size() - 1
    // below is its number of hashes, 2.
    const std::string level = heading.substr(0, heading.find(' ') + 1);
    // Just past the heading's own line (its length and two line ends), so the search below cannot
    // stop at the heading itself.
    size_t end = start + heading.size() + 2;
    for (size_t at = readme.find("\n#", end); at != std::string::npos; at = readme.find("\n#", at + 1))
    {
        // For a "###" section, a "####" line counts 4 and stays inside, while "###" or "##" ends
        // it. An indented line of a code block never counts, since the '#' must come right after
        // the line end.
        const size_t hashes = readme.find_first_not_of('#', at + 1) - (at + 1);
        if (hashes <= level.size() - 1)
        {
            // The line end before the next heading is left out. A last row or line that is looked
            // up with its "\n" therefore needs a blank line between it and that heading.
            end = at;
            return readme.substr(start, end - start);
        }
    }
    return readme.substr(start);
}

class ImporterReadmeTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        // Kept with its line ends, because most checks match whole lines. Only the quotes, which
        // may be wrapped, go through Flat.
        Text = ReadFile(Readme);
        ASSERT_FALSE(Text.empty()) << Readme;
    }

    std::string Text;
};

TEST_F(ImporterReadmeTest, TheUsageLinesAreThoseTheProgramPrints)
{
    // A command that does not exist makes the program print its usage on standard output and exit
    // with 1.
    const SRun run = Command("NoSuchCommand", {});
    ASSERT_EQ(run.ExitCode, 1) << run.Out;
    u32 usage = 0;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);)
    {
        // The program ends its lines with "\r\n", and getline takes away only the "\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Usage lines are the ones indented by two blanks; the rest of the output is skipped.
        if (line.rfind("  ", 0) != 0)
            continue;
        usage++;
        // A code line of the README, indented by four.
        EXPECT_NE(Text.find("\n    " + line.substr(2) + "\n"), std::string::npos) << line;
    }
    // Without the count, a run that printed no indented line would pass the loop above unchecked.
    EXPECT_EQ(usage, std::size(Commands) + 1) << run.Out;
    // Each command's section shows its own usage line.
    for (const char* command : Commands)
    {
        const SImporterCommand* found = ImporterCommands_Find(command, u32(std::strlen(command)));
        ASSERT_NE(found, nullptr);
        const std::string line = std::string("    TorvuImporter ") + command + " " + found->Usage + "\n";
        // Item and StaticObject share one section, which must show both usage lines.
        const std::string heading = std::string(command) == "StaticObject" ? "## The Item and StaticObject commands"
                                    : std::string(command) == "Item"       ? "## The Item and StaticObject commands"
                                                                           : "## The " + std::string(command) + " command";
        EXPECT_NE(Section(Text, heading).find(line), std::string::npos) << heading << ": " << line;
    }
}

// Each row of the options table: the option, and the commands whose command
// line the frame lets it through.
TEST_F(ImporterReadmeTest, TheOptionsTableIsWhatTheCommandsTake)
{
    // A value to try for each placeholder. A placeholder that is not listed makes values.at throw,
    // which fails the test, so a new kind of value in the table needs an entry here.
    const std::map<std::string, std::string> values = {{"<name>", "10_1"}, {"<x>", "2"}, {"<n>", "64"}};
    u32 rows = 0;
    std::set<std::string> documented;
    std::istringstream lines(Section(Text, "## Running the program"));
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("| `/", 0) != 0)
            continue;
        rows++;
        // The text between the backquotes, placeholder included, which is also the spelling
        // DescribeOptions is compared with below.
        const std::string option = line.substr(3, line.find('`', 3) - 3);
        documented.insert(option);
        std::vector<std::string> cells;
        // Starts past the first '|': "| a | b | c |" gives " a ", " b " and " c ". The third cell
        // names the commands.
        for (size_t at = 1; at < line.size();)
        {
            const size_t end = line.find('|', at);
            cells.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_GE(cells.size(), 4u) << line;
        const std::string takenBy = cells[2];
        std::string arg = option;
        // The placeholder must end the option, as everything from '<' on is the key: an option
        // ending in "=<n>" is tried with "=64".
        if (const size_t open = arg.find('<'); open != std::string::npos)
            arg = arg.substr(0, open) + values.at(arg.substr(open));
        for (const char* command : Commands)
        {
            SCOPED_TRACE(std::string(command) + " " + arg);
            bool listed = takenBy.find("every command") != std::string::npos;
            std::istringstream names(takenBy);
            for (std::string name; std::getline(names, name, ',');)
            {
                const size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
                // Names are trimmed and compared whole, so one name inside a longer one does not
                // count. A cell part of blanks only matches nothing.
                listed = listed || (first != std::string::npos && name.substr(first, last + 1 - first) == command);
            }
            const char* argv[] = {"TorvuImporter", command, "Props\\Crate.dae", arg.c_str()};
            // New for each command, so that nothing parsed for the one before is carried over.
            SImporterArgs args;
            ImporterArgs_Parse(4, argv, args);
            std::string why;
            // Checked both ways: a listed command must take the option, and one not listed must
            // refuse it.
            EXPECT_EQ(ImporterCommandLine_Check(args, ImporterCommands_Find(command, u32(std::strlen(command)))->Rule,
                                                &why),
                      listed)
                << why;
        }
    }
    // Every option of the usage line has its row.
    const SImporterCommand* mesh = ImporterCommands_Find("Mesh", 4);
    // The other direction: the rows above cannot show that an option has no row at all.
    std::istringstream options(ImporterCommandLine_DescribeOptions(mesh->Rule));
    for (std::string option; options >> option;)
        EXPECT_TRUE(documented.count(option)) << option;
    // A row written in another form would be skipped silently by the prefix test; the count
    // notices it.
    EXPECT_EQ(rows, 10u);
}

// The messages the README quotes, each made by a run.
TEST_F(ImporterReadmeTest, TheQuotedMessagesAreThoseOfTheProgram)
{
    const std::string flat = Flat(Text);
    const fs::path hero = Work() / "Characters" / "Hero";
    // Changes the first occurrence only. When the sample no longer holds the text, the failure is
    // reported here and the file stays as it was.
    auto edit = [](const fs::path& path, const std::string& from, const std::string& to) {
        std::string text = ReadFile(path);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        WriteFile(path, text);
    };
    const struct
    {
        const char* What;
        std::function<void()> Make;
        std::vector<std::string> Args;
        std::string Quote;
    } cases[] = {
        {"a number that is no number",
         [&] { edit(hero / "Player.Anim.xml", "WorldSpeed=\"4\"", "WorldSpeed=\"fast\""); },
         {"CharacterSkin", "Characters\\Hero"},
         "Player.Anim.xml line 30: WorldSpeed \"fast\" of Clip \"Run\" is not a number"},
        {"an unknown attribute of an include",
         [&] { edit(hero / "Graphs.xml", "SpeedMax=\"6\"", "SpeedMax=\"6\" SpeedMid=\"3\""); },
         {"CharacterSkin", "Characters\\Hero"},
         "warning: Graphs.xml line 14: unknown attribute \"SpeedMid\" of LocoNode (ignored)"},
        {"an unknown attribute of a parameter file",
         [&] { edit(Work() / "Props" / "Crate.MeshParams.xml", "BaseTexture=\"Crate\"/>", "BaseTexture=\"Crate\" Shine=\"1\"/>"); },
         {"Mesh", "Props\\Crate.dae"},
         "warning: Props\\Crate.MeshParams.xml line 5: unknown attribute \"Shine\" of Material (ignored)"},
        {"a missing texture", [&] { fs::remove(Work() / "Props" / "Crate_D.png"); }, {"Mesh", "Props\\Crate.dae"},
         "missing texture Props\\Crate_D.dds (the Diffuse layer of \"Crate\" needs an image): no image Crate_D.dds, "
         "Crate_D.tga, Crate_D.png, Crate_D.jpg, Crate_D.jpeg or Crate_D.hdr in Work\\Props or Work\\Props\\Texture"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        // A fresh work folder for each case, so that the edit of one case does not show in the
        // next.
        CopySample();
        c.Make();
        const SRun run = Command(c.Args[0], {c.Args.begin() + 1, c.Args.end()});
        // The quote must end its output line, but other text may come before it. The exit code is
        // not checked, since some cases are only warnings.
        EXPECT_NE(run.Out.find(c.Quote + "\r\n"), std::string::npos) << run.Out;
        EXPECT_NE(flat.find(Flat(c.Quote)), std::string::npos) << "README: " << c.Quote;
    }
    // "Props\Crate.dae: up to date" for a run that finds every output holding its bytes.
    CopySample();
    // The first run brings the outputs up to date, so that the second has nothing to write.
    ASSERT_EQ(Command("Mesh", {"Props\\Crate.dae"}).ExitCode, 0);
    const SRun again = Command("Mesh", {"Props\\Crate.dae"});
    EXPECT_NE(again.Out.find("Props\\Crate.dae: up to date\r\n"), std::string::npos) << again.Out;
    EXPECT_NE(flat.find("\"Props\\Crate.dae: up to date\""), std::string::npos);
}

// "crate.DAE imports Crate.dae": an exact source name is matched without
// regard to letter case, its folders as they are written.
TEST_F(ImporterReadmeTest, AnExactSourceNameIsMatchedWithoutRegardToCase)
{
    EXPECT_NE(Flat(Text).find("(\"crate.DAE\" imports \"Crate.dae\""), std::string::npos);
    CopySample();
    const SRun run = Command("Mesh", {"Props\\crate.DAE"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The output is named after the file as it is spelled on disk, not as the argument spells it.
    EXPECT_NE(run.Out.find("Created Props\\Crate.Mesh.hvk\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(Command("Mesh", {"props\\Crate.dae"}).ExitCode, 1);
}

TEST_F(ImporterReadmeTest, TheMinimalAnimationDescriptionImports)
{
    const std::string section = Section(Text, "### The animation description");
    const size_t start = section.find("\n    <Anim");
    const size_t end = section.find("\n    </Anim>");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string description;
    // "\n    </Anim>" is 12 characters long, so the part runs from the first "<" line's indent
    // through the line end after the closing tag.
    std::istringstream lines(section.substr(start + 1, end + 12 - start));
    // Takes off the README's indent of four. The min keeps an empty line from making substr throw.
    for (std::string line; std::getline(lines, line);)
        description += line.substr(std::min<size_t>(4, line.size())) + "\n";
    CopySample();
    WriteFile(Work() / "Characters" / "Hero" / "Player.Anim.xml", description);
    const SRun run = Command("CharacterSkin", {"Characters\\Hero"});
    EXPECT_EQ(run.ExitCode, 0) << description << run.Out << run.Err;
    // The whole output is compared, so a warning about the description fails too. The program's
    // version is part of it and must be changed here with the program.
    EXPECT_EQ(run.Out, "TorvuImporter 3.3.0\r\nCreated Characters\\Hero\\Player.Anim.hvk\r\n");
}

// Every element and attribute the readers take is named in the schema, so
// that a name added to a reader is added to the manual too.
TEST_F(ImporterReadmeTest, TheAnimationSchemaNamesEveryElementAndAttribute)
{
    const std::string section = Section(Text, "### The animation description");
    ASSERT_FALSE(section.empty());
    for (u32 i = 0; i < PlugAnimXml_RuleCount; i++)
    {
        const SPlugAnimXmlRule& rule = PlugAnimXml_Rules[i];
        // The first rule's own name is not looked for, but its attributes are.
        if (i > 0)
        {
            EXPECT_NE(section.find(std::string("`") + rule.Name + "`"), std::string::npos) << rule.Key;
        }
        // The attributes are one string of names parted by blanks. Each is searched for in the
        // whole section, not only near its element.
        std::istringstream attributes{std::string(rule.Attributes)};
        for (std::string attribute; attributes >> attribute;)
            EXPECT_NE(section.find("`" + attribute + "`"), std::string::npos) << rule.Key << " " << attribute;
    }
}

TEST_F(ImporterReadmeTest, TheCanonicalJointTableIsTheEngines)
{
    const std::string section = Section(Text, "### Canonical joints");
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
    {
        // An index at or beyond the canonical count means that the joint has no canonical parent,
        // which the table writes as "none".
        const u16 parent = PlugSkelJoints_Parents[i];
        // The row must match to the blank: one space on each side of a cell, with no padding to
        // line up the columns. The order of the rows is not checked.
        const std::string row = std::string("| ") + PlugSkelJoints_CanonicalNames[i].GetName() + " | " +
                                PlugSkelJoints_HumanoidNames[i].GetName() + " | " +
                                PlugSkelJoints_BipedNames[i].GetName() + " | " +
                                (parent < PlugSkelSetup_CanonicalCount ? PlugSkelJoints_CanonicalNames[parent].GetName()
                                                                       : "none") +
                                " |\n";
        EXPECT_NE(section.find(row), std::string::npos) << row;
    }
}

} // namespace
