#pragma once
// The built program run in a temporary installation of its own: the
// installation folder, the program linked (or copied) into it, the ini file,
// and one run with its exit code, standard output and standard error.
//
// The program is found as TORVU_IMPORTER_PATH when the build defines it, else
// beside this test's folder (<build>/tests/.. -> <build>/importer/). Each run
// gets a home, documents and shared data folder of its own, so that nothing
// outside the test's folder is touched; the sanitizers' leak check of a
// sanitized build ends a run that leaves anything alive with a failure code.
// A run may be given a largest file size: a write beyond it fails (EFBIG), as
// on a full disk, instead of ending the program. With BoundByPermissions a run
// started as root loses the powers that pass over permission bits, so that a
// folder without write permission refuses it as it refuses any user.
#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

inline std::string ProgramPath()
{
#ifdef TORVU_IMPORTER_PATH
    return TORVU_IMPORTER_PATH;
#else
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "importer" / "TorvuImporter").string();
#endif
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadAll(int fd)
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
inline bool HasLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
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

class ImporterInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Folder.empty());
        Install = Folder / "Game";
        fs::create_directories(Install);
        Program = ProgramPath();
        ASSERT_TRUE(fs::exists(Program)) << Program << " is not built";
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

    // The environment of a run: that of the test with a home, documents and
    // shared data folder of the run's own.
    std::vector<std::string> RunEnvironment() const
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
        return env;
    }

    static std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Runs of the program, one for each list of arguments, started at once
    // (each waits until all are forked), standard output and error thrown
    // away; whileRunning is called about every millisecond until all have
    // ended. Their exit codes.
    std::vector<int> RunAtOnce(const fs::path& program, const std::vector<std::vector<std::string>>& argsOfEach,
                               const fs::path& workFolder, const std::function<void()>& whileRunning)
    {
        std::vector<std::string> env = RunEnvironment();
        std::vector<char*> envp = Pointers(env);
        int start[2];
        if (pipe(start) != 0)
            return {};
        std::vector<pid_t> children;
        for (const std::vector<std::string>& args : argsOfEach)
        {
            std::vector<std::string> all{program.string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv = Pointers(all);
            const pid_t child = fork();
            if (child < 0)
                break;
            if (child == 0)
            {
                close(start[1]);
                char ignored;
                const int null = open("/dev/null", O_WRONLY);
                if (read(start[0], &ignored, 1) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
                    _exit(126);
                if (chdir(workFolder.c_str()) == 0)
                    execve(argv[0], argv.data(), envp.data());
                _exit(127);
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]); // every child reads the end of the pipe and goes
        std::vector<int> codes(children.size(), -1);
        for (size_t running = children.size(); running;)
        {
            whileRunning();
            usleep(1000); // a look a millisecond is enough, on a machine others share
            for (size_t i = 0; i < children.size(); i++)
            {
                int status = 0;
                if (children[i] > 0 && waitpid(children[i], &status, WNOHANG) == children[i])
                {
                    codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    children[i] = 0;
                    running--;
                }
            }
        }
        return codes;
    }

    SRun Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& workFolder,
             rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        std::vector<std::string> env = RunEnvironment();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp = Pointers(env);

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
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            // An ignored signal stays ignored in the program the child becomes.
            if (fileSizeLimit != RLIM_INFINITY &&
                (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0))
                _exit(126);
            // Dropped from the bounding set, they are not given back when
            // root starts the program.
            if (BoundByPermissions && geteuid() == 0)
                for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                    if (prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0)
                        _exit(126);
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

    bool BoundByPermissions = false; // see the top of this file
    CTestTempFolder Temp{"TorvuImporterRun"};
    const fs::path& Folder = Temp.Path;
    fs::path Install;
    fs::path Program;
};

// An installation whose program is in place and whose ini puts the user and
// common folders beside it: where a command is run as a player runs it.
class ImporterUserInstallTest : public ImporterInstallTest
{
protected:
    void SetUp() override
    {
        ImporterInstallTest::SetUp();
        ProgramInInstall = InstallProgram();
        WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
    }

    fs::path User() const { return Install / "User"; }
    fs::path Work() const { return User() / "Work"; }

#ifdef TORVU_SAMPLE_DIR
    // The sample's work folder copied in, in place of whatever is there.
    void CopySample()
    {
        fs::remove_all(Work());
        fs::create_directories(Work());
        fs::copy(fs::path(TORVU_SAMPLE_DIR) / "User" / "Work", Work(), fs::copy_options::recursive);
    }
#endif

    // The command run from the test's folder with its arguments.
    SRun Command(const std::string& command, std::vector<std::string> args)
    {
        args.insert(args.begin(), command);
        return Run(ProgramInInstall, args, Folder);
    }

    fs::path ProgramInInstall;
};
