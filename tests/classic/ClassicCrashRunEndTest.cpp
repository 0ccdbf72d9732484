// The ends of a run that never reach its own end: each calls the program's
// run-end hook once, first; a stop signal then ends the log with its line and
// exits with 128 + the signal. Each case runs in a forked process with the
// main thread started (the handlers installed) and a log of the run's own.
#include "ClassicCrash.h"
#include "ClassicLog.h"
#include "ClassicMainThread.h"
#include "FastStringInt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;

int HookPipe = -1;
int HookDelayMs = 0;

// Writes "<exit code>;" to the test, after HookDelayMs.
void RecordingHook(int exitCode)
{
    if (HookDelayMs)
        usleep(useconds_t(HookDelayMs) * 1000);
    const std::string text = std::to_string(exitCode) + ";";
    (void)!write(HookPipe, text.data(), text.size());
}

std::string ReadFile(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

struct SEnd
{
    int Status = -1;
    std::string Hook; // what the hook wrote
    std::string Err;
    std::string Log;
    size_t FilesInFolder = 0;
};

class ClassicCrashRunEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ClassicCrashRunEndTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
    }
    void TearDown() override { fs::remove_all(Folder); }

    // body runs in the child once its log is set; before runs ahead of the
    // main thread's start.
    SEnd Run(const std::function<void()>& body, const std::function<void()>& before = {})
    {
        int hook[2];
        EXPECT_EQ(pipe(hook), 0);
        const fs::path err = Folder / "stderr.txt";
        const pid_t child = fork();
        if (child == 0)
        {
            close(hook[0]);
            HookPipe = hook[1];
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errFd < 0 || dup2(errFd, 2) < 0)
                _exit(126);
            if (before)
                before();
            ClassicMainThread_Begin(0);
            ClassicCrash_SetRunEndHook(RecordingHook);
            const std::string folder = (Folder / "Logs").string() + "/";
            fs::create_directories(folder);
            if (!ClassicLog_Get()->SetFileReplacingOnClose(CFastStringInt(folder.c_str(), u32(folder.size())),
                                                           CFastStringInt("Log.txt", 7), true))
                _exit(125);
            ClassicLog_LogLine("[Test] before");
            body();
            _exit(0);
        }
        close(hook[1]);
        SEnd end;
        char buffer[256];
        for (ssize_t n; (n = read(hook[0], buffer, sizeof(buffer))) > 0;)
            end.Hook.append(buffer, size_t(n));
        close(hook[0]);
        waitpid(child, &end.Status, 0);
        end.Err = ReadFile(err);
        end.Log = ReadFile(Folder / "Logs" / "Log.txt");
        for (const auto& entry : fs::directory_iterator(Folder / "Logs"))
            end.FilesInFolder += entry.is_regular_file() ? 1 : 0;
        return end;
    }

    fs::path Folder;
};

TEST_F(ClassicCrashRunEndTest, AStopSignalCallsTheHookEndsTheLogAndExitsWith128PlusIt)
{
    for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}})
    {
        SCOPED_TRACE(name);
        const int number = signal;
        const SEnd end = Run([number] { raise(number); });
        ASSERT_TRUE(WIFEXITED(end.Status)) << end.Status;
        EXPECT_EQ(WEXITSTATUS(end.Status), 128 + signal);
        EXPECT_EQ(end.Hook, std::to_string(128 + signal) + ";");
        EXPECT_EQ(end.Log, std::string("[Test] before\r\n[Sys] Stopped by ") + name + ": the run ends\r\n");
        EXPECT_EQ(end.FilesInFolder, 1u) << "the log alone: the run's own file took its place";
        EXPECT_EQ(end.Err, std::string("stopped by ") + name + "\n");
    }
}

TEST_F(ClassicCrashRunEndTest, AStopSignalTheRunWasStartedToIgnoreStaysIgnored)
{
    const SEnd end = Run([] { raise(SIGHUP); }, [] { signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(WIFEXITED(end.Status));
    EXPECT_EQ(WEXITSTATUS(end.Status), 0);
    EXPECT_EQ(end.Hook, "");
}

TEST_F(ClassicCrashRunEndTest, TheCrashReportAndARunWithoutMemoryCallTheHookFirst)
{
    const SEnd crash = Run([] { raise(SIGSEGV); });
    ASSERT_TRUE(WIFEXITED(crash.Status));
    EXPECT_EQ(WEXITSTATUS(crash.Status), 1);
    EXPECT_EQ(crash.Hook, "1;");
    const SEnd memory = Run([] { ClassicCrash_EndRunOutOfMemory(64); });
    ASSERT_TRUE(WIFEXITED(memory.Status));
    EXPECT_EQ(WEXITSTATUS(memory.Status), 1);
    EXPECT_EQ(memory.Hook, "1;");
}

// Two threads end the run at once: the hook runs once, on the first, and the
// second waits for the process to end.
TEST_F(ClassicCrashRunEndTest, TheHookRunsOnceAndASecondEndWaitsForTheProcessToEnd)
{
    const SEnd end = Run([] {
        HookDelayMs = 200;
        std::thread first([] {
            ClassicCrash_EndRun(7);
            ClassicCrash_EndRun(9); // the same thread again: no second call
            _exit(5);
        });
        usleep(50 * 1000);
        ClassicCrash_EndRun(8);
        (void)!write(HookPipe, "after;", 6);
        first.join();
    });
    ASSERT_TRUE(WIFEXITED(end.Status));
    EXPECT_EQ(WEXITSTATUS(end.Status), 5);
    EXPECT_EQ(end.Hook, "7;");
}

} // namespace
