// The built program, run in temporary installations: a good installation, a
// missing ini file, "/usecurrentdir", each placeholder of the ini file, a user
// folder that cannot hold the log file, the command word, and runs started at
// once in one installation.
#include "ImporterRunSupport.h"

namespace
{

const char InitFailedText[] = "failed to init importer. (ini file not found). have you copied TorvuImporter.exe in "
                              "Quindral.exe folder ?\r\n";

using ImporterRunTest = ImporterInstallTest;

// A run without a command word that got through the start-up: the engines
// stood, and the dispatcher refused the empty command line.
const std::vector<std::string> UsageLines = {
    "  TorvuImporter Mesh <source below User\\Work, \"*\" and \"?\" allowed> [options of Mesh]",
    "  TorvuImporter StaticObject <mesh source below User\\Work> [options of Mesh]",
    "  TorvuImporter Item <description below User\\Work, ending \".Item.xml\"> [options of Mesh]",
    "  TorvuImporter Font <description below User\\Work, ending \".Font.xml\">",
    "  TorvuImporter CarSkin <folder below User\\Work> [options of Mesh]",
    "  TorvuImporter CharacterSkin <folder below User\\Work>",
    "  options of Mesh: /Collection=<name> /ForceScale=<x> /NoWeld /NoRemoveDegenPolys /LogMeshStats /MaxSize=<n> "
    "/HqDds",
};

void ExpectStartedWithoutCommand(const SRun& run)
{
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Out.find("no command given: the commands are Mesh, StaticObject, Item, Font, CarSkin, CharacterSkin\r\n"),
              std::string::npos)
        << run.Out;
    EXPECT_TRUE(HasLinesInOrder(run.Out, UsageLines)) << run.Out;
}

TEST_F(ImporterRunTest, AGoodInstallationStartsLogsAndEnds)
{
    const fs::path program = InstallProgram();
    WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
    // A log file of an earlier run is replaced.
    WriteFile(Install / "User" / "TorvuImporterLog.txt", "a line of the previous run\r\n");

    const SRun run = Run(program, {}, Folder);
    ExpectStartedWithoutCommand(run);
    EXPECT_NE(run.Out.find("TorvuImporter 3.3.0\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("TorvuImporter 3"), run.Out.rfind("TorvuImporter 3")) << "the output is printed once";

    const std::string log = ReadFile(Install / "User" / "TorvuImporterLog.txt");
    EXPECT_TRUE(HasLinesInOrder(log, {"[Sys]  BuildInfo   : Date=2017-05-09_12_00 Svn=74561 GameVersion=3.3.0",
                                      "[Sys]  Defines     : .", "TorvuImporter 3.3.0"}))
        << log;
    // The machine capture and the display probe of the start-up.
    EXPECT_NE(log.find("\r\n[Sys] Minimum app. @ = 0x"), std::string::npos) << log;
    EXPECT_TRUE(HasLinesInOrder(log, {"[Sys]  Defines     : .", "[Sys] Maximum app. @ = 0x00007FFFFFFFEFFF",
                                      "[Sys] Gpu Adapter 0 selected.", "[Sys] \"Software Adapter\"(0x1414,0x008C)",
                                      "TorvuImporter 3.3.0"}))
        << log;
    // The machine's description, once the log has its file.
    for (const char* line : {"\r\n[Sys] Os = ", "\r\n[Sys] Cpu = ", "\r\n[Sys] Physical memory = "})
        EXPECT_EQ(log.find(line), log.rfind(line)) << line << log;
    EXPECT_TRUE(HasLinesInOrder(log, {"[Sys] Maximum app. @ = 0x00007FFFFFFFEFFF", "[Sys] Gpu Adapter 0 selected."}));
    EXPECT_NE(log.find("\r\n[Sys] Os = "), std::string::npos) << log;
    EXPECT_NE(log.find("MHz (bench)   (Nb="), std::string::npos) << log;
    EXPECT_NE(log.find(" Mb\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("previous run"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Install / "Common"));
    EXPECT_FALSE(fs::exists(Install / "TorvuImporterLog.txt"));
}

TEST_F(ImporterRunTest, WithoutIniFileTheRunFails)
{
    const fs::path program = InstallProgram();
    const SRun run = Run(program, {"Mesh"}, Folder);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, InitFailedText);
    // The log still opens, beside the program.
    const std::string log = ReadFile(Install / "TorvuImporterLog.txt");
    EXPECT_TRUE(HasLinesInOrder(log, {"[Sys]  Defines     : .", "TorvuImporter 3.3.0"})) << log;
}

TEST_F(ImporterRunTest, UseCurrentDirMakesTheCurrentFolderTheInstallation)
{
    WriteIni("UserDir={exe}\\User\r\n");
    for (const char* spelling : {"/usecurrentdir", "/UseCurrentDir"})
    {
        SCOPED_TRACE(spelling);
        fs::remove_all(Install / "User");
        const SRun run = Run(Program, {spelling}, Install);
        ExpectStartedWithoutCommand(run);
        EXPECT_TRUE(HasLinesInOrder(ReadFile(Install / "User" / "TorvuImporterLog.txt"), {"TorvuImporter 3.3.0"}));
    }
    // Without the switch the program's own folder holds no ini file.
    const SRun run = Run(Program, {}, Install);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, InitFailedText);
}

TEST_F(ImporterRunTest, EachPlaceholderPlacesTheFolders)
{
    const fs::path program = InstallProgram();
    const std::string absolute = (Folder / "Absolute" / "Q").string();
    const struct
    {
        std::string Ini;
        fs::path LogFolder;  // relative to the test folder
        fs::path CommonFolder;
    } Cases[] = {
        {"UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n", "Game/User", "Game/Common"},
        {"UserDir={userdocs}\\Quindral\r\nCommonDir={commondata}\\Shared\r\n", "home/Documents/Quindral",
         "data/Shared"},
        {"UserDir={exe}\\User\r\n", "Game/User", "data/Quindral"},
        {"UserDir=" + absolute + "\r\nCommonDir={exe}\\C\r\n", "Absolute/Q", "Game/C"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Ini);
        WriteIni(c.Ini);
        const SRun run = Run(program, {}, Folder);
        ExpectStartedWithoutCommand(run);
        EXPECT_TRUE(HasLinesInOrder(ReadFile(Folder / c.LogFolder / "TorvuImporterLog.txt"), {"TorvuImporter 3.3.0"}));
        EXPECT_TRUE(fs::is_directory(Folder / c.CommonFolder));
    }
}

TEST_F(ImporterRunTest, ALogFileThatCannotBeMadeIsToldOnStandardError)
{
    const fs::path program = InstallProgram();
    WriteFile(Install / "Blocked", "a file where the user folder should be");
    WriteIni("UserDir={exe}\\Blocked\\User\r\n");
    const SRun run = Run(program, {}, Folder);
    EXPECT_NE(run.Err.find("cannot create the log file"), std::string::npos) << run.Err;
    EXPECT_NE(run.Out.find("TorvuImporter 3.3.0\r\n"), std::string::npos);
    ExpectStartedWithoutCommand(run);
}

TEST_F(ImporterRunTest, TheCommandWordDecidesTheExitCode)
{
    const fs::path program = InstallProgram();
    WriteIni("UserDir={exe}\\User\r\n");
    ExpectStartedWithoutCommand(Run(program, {"/MaxSize=512"}, Folder));

    // An unknown word, a help request included, lists every command's usage.
    for (const char* word : {"Bogus\r\nCreated x", "--help", "-h", "help", "/?"})
    {
        SCOPED_TRACE(word);
        const SRun unknown = Run(program, {word, "Work\\a.fbx"}, Folder);
        EXPECT_EQ(unknown.ExitCode, 1);
        EXPECT_TRUE(HasLinesInOrder(unknown.Out, UsageLines)) << unknown.Out;
        EXPECT_EQ(unknown.Out.find("\nCreated"), std::string::npos) << unknown.Out;
    }
    const SRun bogus = Run(program, {"Bogus\r\nCreated x"}, Folder);
    EXPECT_NE(bogus.Out.find("unknown command \"Bogus\\x0D\\x0ACreated x\"; the commands are:\r\n"), std::string::npos)
        << bogus.Out;
    EXPECT_NE(ReadFile(Install / "User" / "TorvuImporterLog.txt").find("unknown command"), std::string::npos);
}

// Runs started at once in one installation share the log's name: at any
// moment, and afterwards, the log is exactly one run's whole log, and no file
// of a run's own is left.
TEST_F(ImporterRunTest, RunsAtOnceLeaveOneWholeLog)
{
    constexpr int Runs = 16;
    const fs::path program = InstallProgram();
    WriteIni("UserDir={exe}\\User\r\n");
    const fs::path log = Install / "User" / "TorvuImporterLog.txt";
    // The log of a run alone, as the template of each run's whole log.
    ASSERT_EQ(Run(program, {"Run@"}, Folder).ExitCode, 1);
    const std::string alone = ReadFile(log);
    ASSERT_NE(alone.find("unknown command \"Run@\"; the commands are:\r\n"), std::string::npos) << alone;
    // The machine's description holds times and free memory, which differ
    // from run to run: the lines of the System engine are compared by count.
    const auto withoutValues = [](const std::string& text) {
        std::string kept;
        for (size_t at = 0; at < text.size();)
        {
            const size_t end = text.find("\r\n", at);
            const size_t next = end == std::string::npos ? text.size() : end + 2;
            kept += text.compare(at, 6, "[Sys] ") == 0 ? std::string("[Sys]\r\n") : text.substr(at, next - at);
            at = next;
        }
        return kept;
    };
    // The run a log is the whole log of, or "" when it is none's.
    const auto wholeLogOf = [&](const std::string& text) -> std::string {
        const size_t named = text.find("unknown command \"Run");
        if (named == std::string::npos)
            return "";
        const size_t start = named + 17;
        const std::string run = text.substr(start, text.find('"', start) - start);
        std::string expected = alone;
        expected.replace(expected.find("Run@"), 4, run);
        return withoutValues(text) == withoutValues(expected) ? run : "";
    };

    // Logs of different lengths, so that lines of runs written over each other
    // show.
    std::vector<std::vector<std::string>> args;
    for (int i = 0; i < Runs; i++)
        args.push_back({"Run" + std::string(size_t(i) + 1, char('a' + i))});
    int looks = 0;
    std::string torn;
    EXPECT_EQ(RunAtOnce(program, args, Folder,
                        [&] {
                            const std::string text = ReadFile(log);
                            looks++;
                            if (torn.empty() && wholeLogOf(text).empty())
                                torn = text.empty() ? "(empty)" : text;
                        }),
              std::vector<int>(Runs, 1));
    EXPECT_EQ(torn, "") << "after " << looks << " looks";

    const std::string text = ReadFile(log);
    EXPECT_NE(wholeLogOf(text), "") << text;
    EXPECT_NE(wholeLogOf(text), "@") << "a run's log replaced the older one";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Install / "User"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"TorvuImporterLog.txt"});
}

} // namespace
