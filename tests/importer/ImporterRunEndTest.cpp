// Runs that end badly, end to end on the sample: stopped by a signal, killed
// outright, out of memory, or on a full disk. The run itself runs in a forked
// process of the test, whose step hook does what the signal or the failed
// allocation would do at one exact step of the writes (the mesh's temporary
// file is whole, the texture before it already in place); the runs after it
// are the program's own.
#include "ClassicI18n.h"
#include "ImporterOutputSet.h"
#include "ImporterRun.h"
#include "ImporterRunSupport.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <new>

namespace
{

// What the forked run does at the step (once).
enum class EEnd
{
    None,
    Signal,          // raises EndSignal
    NoMemory,        // what operator new does when the system has no memory left
    WaitThenSignal,  // tells the test through Reached, waits for a byte on GoOn, raises EndSignal
};
EEnd EndKind = EEnd::None;
int EndSignal = 0;
std::string EndAt; // the file name whose write ends the run, at its rename
int Reached = -1, GoOn = -1;

void OnStep(EImporterOutputStep step, const fs::path& relative)
{
    if (step != EImporterOutputStep::Rename || relative.filename() != EndAt || EndKind == EEnd::None)
        return;
    const EEnd kind = std::exchange(EndKind, EEnd::None);
    if (kind == EEnd::WaitThenSignal)
    {
        char byte = 'r';
        if (write(Reached, &byte, 1) != 1 || read(GoOn, &byte, 1) != 1)
            _exit(125);
    }
    if (kind == EEnd::NoMemory)
        std::get_new_handler()();
    else
        raise(EndSignal);
}

class ImporterRunEndTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        CopySample();
    }

    fs::path Out(const std::string& name) const { return User() / "Props" / name; }

    // The run in a forked process of the test, ended as asked at the rename of
    // the file endAt; its wait status.
    int RunForked(const std::vector<std::string>& args, EEnd end, int signal, const std::string& endAt)
    {
        return Wait(StartForked(args, end, signal, endAt));
    }
    int Wait(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        ForkedErr = ReadFile(Folder / "forked-err.txt");
        return status;
    }
    pid_t StartForked(const std::vector<std::string>& args, EEnd end, int signal, const std::string& endAt)
    {
        const fs::path out = Folder / "forked-out.txt", err = Folder / "forked-err.txt";
        const pid_t child = fork();
        if (child == 0)
        {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 || chdir(Install.c_str()) != 0)
                _exit(126);
            EndKind = end;
            EndSignal = signal;
            EndAt = endAt;
            ImporterOutputSet_SetStepHook(OnStep);
            std::vector<std::string> all{"TorvuImporter", "/usecurrentdir"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<const char*> argv;
            for (const std::string& arg : all)
                argv.push_back(arg.c_str());
            ClassicI18n_StaticInit();
            const int code = Importer_Run(int(argv.size()), argv.data());
            std::fflush(nullptr);
            _exit(code);
        }
        return child;
    }

    // A run's own file: a temporary output, a kept old file, its own log.
    static bool IsOwnFile(const std::string& name)
    {
        return name.rfind(".Tor", 0) == 0 || name.find(".keep") != std::string::npos ||
               name.find(".tmp") != std::string::npos;
    }

    // Every output below the user folder with its bytes (the log and the
    // runs' own files apart).
    std::map<std::string, std::string> UserFiles() const
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(User()))
        {
            const std::string name = entry.path().lexically_relative(User()).string();
            if (name.rfind("Work", 0) != 0 && name != "TorvuImporterLog.txt" && !entry.is_directory() &&
                !IsOwnFile(entry.path().filename().string()))
                files[name] = ReadFile(entry.path());
        }
        return files;
    }

    // The runs' own files anywhere below the user folder.
    std::vector<std::string> OwnFilesLeft() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(User()))
            if (IsOwnFile(entry.path().filename().string()))
                names.push_back(entry.path().lexically_relative(User()).string());
        return names;
    }

    // A first import, then an older texture in place of the one it wrote and
    // no mesh: the next run replaces the one and makes the other.
    void PrepareReimport()
    {
        ASSERT_EQ(Command("Mesh", {"Props\\Crate.dae"}).ExitCode, 0);
        WriteFile(Out("Crate_D.dds"), "an older texture");
        fs::remove(Out("Crate.Mesh.hvk"));
    }

    std::string ForkedErr;
};

// A stop signal takes back what the run wrote and had not committed, ends the
// log and exits with 128 + the signal; nothing of the run's own is left.
TEST_F(ImporterRunEndTest, AStopSignalTakesBackTheRunAndEndsItsLog)
{
    PrepareReimport();
    const std::map<std::string, std::string> before = UserFiles();
    for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}})
    {
        SCOPED_TRACE(name);
        const int status = RunForked({"Mesh", "Props\\Crate.dae"}, EEnd::Signal, signal, "Crate.Mesh.hvk");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(UserFiles(), before) << "the texture put back, no mesh";
        EXPECT_EQ(OwnFilesLeft(), std::vector<std::string>{});
        const std::string log = ReadFile(User() / "TorvuImporterLog.txt");
        EXPECT_TRUE(HasLinesInOrder(log, {"TorvuImporter 3.3.0", std::string("[Sys] Stopped by ") + name + ": the run ends"}))
            << log;
        EXPECT_NE(ForkedErr.find(std::string("stopped by ") + name), std::string::npos) << ForkedErr;
    }
    // The same run to its end writes both.
    const SRun done = Command("Mesh", {"Props\\Crate.dae"});
    EXPECT_EQ(done.ExitCode, 0) << done.Out;
    EXPECT_TRUE(HasLinesInOrder(done.Out, {"Created Props\\Crate_D.dds", "Created Props\\Crate.Mesh.hvk"})) << done.Out;
}

// A run without memory takes back what it wrote before it exits, the old
// texture's kept copy included.
TEST_F(ImporterRunEndTest, ARunOutOfMemoryTakesBackWhatItWrote)
{
    PrepareReimport();
    const std::map<std::string, std::string> before = UserFiles();
    const int status = RunForked({"Mesh", "Props\\Crate.dae"}, EEnd::NoMemory, 0, "Crate.Mesh.hvk");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(UserFiles(), before);
    EXPECT_EQ(OwnFilesLeft(), std::vector<std::string>{});
    EXPECT_NE(ForkedErr.find("the run ends"), std::string::npos) << ForkedErr;
}

// A run killed outright leaves its own files, named after its process; the
// next run removes them, and leaves those of a process that still runs.
TEST_F(ImporterRunEndTest, WhatAKilledRunLeftIsRemovedByTheNextRun)
{
    PrepareReimport();
    const int status = RunForked({"Mesh", "Props\\Crate.dae"}, EEnd::Signal, SIGKILL, "Crate.Mesh.hvk");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<std::string> left = OwnFilesLeft();
    EXPECT_EQ(left.size(), 3u) << "the mesh's temporary file, the texture's kept file and the log's own file";
    const std::string living = ".Tor" + std::to_string(getpid()) + "-1.tmp";
    WriteFile(Out(living), "a running process's file");

    const SRun next = Command("Mesh", {"Props\\Crate.dae"});
    EXPECT_EQ(next.ExitCode, 0) << next.Out << next.Err;
    EXPECT_EQ(OwnFilesLeft(), std::vector<std::string>{fs::path("Props") / living});
    EXPECT_TRUE(fs::exists(Out("Crate.Mesh.hvk")));
}

// Two runs at once on one source: run A has written the texture when run B
// writes it again (another size) and reports it made; then A fails and takes
// back what it wrote. B's texture stays, and so does the folder both wrote in.
TEST_F(ImporterRunEndTest, ARunThatFailsLeavesWhatAnotherRunWroteMeanwhile)
{
    int reached[2], goOn[2];
    ASSERT_EQ(pipe(reached), 0);
    ASSERT_EQ(pipe(goOn), 0);
    Reached = reached[1];
    GoOn = goOn[0];
    const pid_t a = StartForked({"Mesh", "Props\\Crate.dae"}, EEnd::WaitThenSignal, SIGTERM, "Crate.Mesh.hvk");
    close(reached[1]);
    close(goOn[0]);
    char byte = 0;
    ASSERT_EQ(read(reached[0], &byte, 1), 1) << "run A reached its mesh";
    const SRun b = Command("Mesh", {"Props\\Crate.dae", "/MaxSize=16"});
    EXPECT_EQ(b.ExitCode, 0) << b.Out << b.Err;
    EXPECT_TRUE(HasLinesInOrder(b.Out, {"Created Props\\Crate_D.dds", "Created Props\\Crate.Mesh.hvk"})) << b.Out;
    const std::map<std::string, std::string> afterB = UserFiles();
    ASSERT_EQ(write(goOn[1], "g", 1), 1);
    close(goOn[1]);
    close(reached[0]);
    const int status = Wait(a);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(UserFiles(), afterB) << "run B's outputs stay as B wrote them";
    EXPECT_EQ(OwnFilesLeft(), std::vector<std::string>{});
}

// On a full disk the run's own log cannot be written whole: the older log
// stays as it was (the run itself, which writes nothing, still succeeds).
TEST_F(ImporterRunEndTest, ALogThatCannotBeWrittenWholeKeepsTheOlderLog)
{
    ASSERT_EQ(Command("Mesh", {"Props\\Crate.dae"}).ExitCode, 0);
    const std::string older = ReadFile(User() / "TorvuImporterLog.txt");
    ASSERT_GT(older.size(), 1024u);
    const SRun full = Run(ProgramInInstall, {"Mesh", "Props\\Crate.dae"}, Folder, 1024);
    EXPECT_EQ(full.ExitCode, 0) << full.Out << full.Err;
    EXPECT_NE(full.Out.find("Props\\Crate.dae: up to date"), std::string::npos) << full.Out;
    EXPECT_EQ(ReadFile(User() / "TorvuImporterLog.txt"), older);
    EXPECT_NE(full.Err.find("could not be written whole: the older log is kept"), std::string::npos) << full.Err;
    EXPECT_EQ(OwnFilesLeft(), std::vector<std::string>{});
}

} // namespace
