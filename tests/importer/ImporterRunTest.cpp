// The built program, run in temporary installations: a good installation, a
// missing ini file, "/usecurrentdir", each placeholder of the ini file, a user
// folder that cannot hold the log file, and the command word.
//
// The program is found as TORVU_IMPORTER_PATH when the build defines it, else
// beside this test's folder (<build>/tests/.. -> <build>/importer/). Each run
// gets a home, documents and shared data folder of its own, so that nothing
// outside the test's folder is touched; the sanitizers' leak check of a
// sanitized build ends a run that leaves anything alive with a failure code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

const char InitFailedText[] = "failed to init importer. (ini file not found). have you copied TorvuImporter.exe in "
                              "Quindral.exe folder ?\r\n";

std::string ProgramPath()
{
#ifdef TORVU_IMPORTER_PATH
    return TORVU_IMPORTER_PATH;
#else
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "importer" / "TorvuImporter").string();
#endif
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

struct SRun
{
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// True when each line (ended by "\r\n") follows the one before in text.
bool HasLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = text.find(line + "\r\n", at);
        if (found == std::string::npos)
            return false;
        at = found + line.size() + 2;
    }
    return true;
}

class ImporterRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/TorvuImporterRun.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        Install = Folder / "Game";
        fs::create_directories(Install);
        Program = ProgramPath();
        ASSERT_TRUE(fs::exists(Program)) << Program << " is not built";
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // The program inside the installation, as a player has it: a hard link
    // when the file system allows one, else a copy.
    fs::path InstallProgram()
    {
        const fs::path target = Install / "TorvuImporter";
        std::error_code error;
        fs::create_hard_link(Program, target, error);
        if (error)
            fs::copy_file(Program, target, error);
        EXPECT_FALSE(error) << error.message();
        return target;
    }

    void WriteIni(const std::string& lines) { WriteFile(Install / "Torvu.ini", "[Quindral]\r\n" + lines); }

    SRun Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& workFolder)
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; entry++)
        {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) && text.rfind("XDG_CONFIG_HOME=", 0) && text.rfind("XDG_DATA_HOME=", 0))
                env.push_back(text);
        }
        env.push_back("HOME=" + (Folder / "home").string());
        env.push_back("XDG_CONFIG_HOME=" + (Folder / "config").string());
        env.push_back("XDG_DATA_HOME=" + (Folder / "data").string());

        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        // Standard output through a pipe, standard error into a file: a long
        // sanitizer report can never block the child.
        int out[2];
        SRun run;
        const fs::path errPath = Folder / "stderr.txt";
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || pipe(out) != 0)
            return run;
        const pid_t child = fork();
        if (child == 0)
        {
            dup2(out[1], 1);
            dup2(err, 2);
            close(out[0]);
            if (chdir(workFolder.c_str()) == 0)
                execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err);
        run.Out = ReadAll(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Err = ReadFile(errPath);
        return run;
    }

    fs::path Folder;
    fs::path Install;
    fs::path Program;
};

TEST_F(ImporterRunTest, AGoodInstallationStartsLogsAndEnds)
{
    const fs::path program = InstallProgram();
    WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
    // A log file of an earlier run is replaced.
    WriteFile(Install / "User" / "TorvuImporterLog.txt", "a line of the previous run\r\n");

    const SRun run = Run(program, {}, Folder);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("TorvuImporter 3.3.0\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("TorvuImporter "), run.Out.rfind("TorvuImporter ")) << "the output is printed once";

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
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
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
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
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
    EXPECT_EQ(run.ExitCode, 0);
}

TEST_F(ImporterRunTest, TheCommandWordDecidesTheExitCode)
{
    const fs::path program = InstallProgram();
    WriteIni("UserDir={exe}\\User\r\n");
    const SRun none = Run(program, {"/MaxSize=512"}, Folder);
    EXPECT_EQ(none.ExitCode, 0);
    EXPECT_NE(none.Out.find("no command given\r\n"), std::string::npos) << none.Out;

    const SRun unknown = Run(program, {"Bogus\r\nCreated x", "Work\\a.fbx"}, Folder);
    EXPECT_EQ(unknown.ExitCode, 1);
    EXPECT_NE(unknown.Out.find("unknown command \"Bogus??Created x\"\r\n"), std::string::npos) << unknown.Out;
    EXPECT_NE(ReadFile(Install / "User" / "TorvuImporterLog.txt").find("unknown command"), std::string::npos);
}

} // namespace
