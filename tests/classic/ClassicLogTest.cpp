#include "ClassicLog.h"
#include "ClassicMainThread.h"
#include "ClassicMem.h"
#include "ClassicThread.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "StreamBuf.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The in-memory stream belongs to the process, and its collected text is copied
// into a log file only once per process: the first test below is the one that
// sets a file first, so the tests of this file keep their order.

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string MemoryText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

CFastStringInt Wide(const std::string& text)
{
    return CFastStringInt(text.c_str(), u32(text.size()));
}

CFastString& ThreadLine()
{
    return ClassicThreadContext_Get()->Info->Line;
}

std::string ThreadLineText()
{
    return std::string(ThreadLine().GetText(), ThreadLine().GetLength());
}

// The logging convention spelled out, as components that build their line in
// pieces follow it.
void LogByConvention(const char* text)
{
    ThreadLine().Clear();
    ThreadLine().Append(text);
    ThreadLine().Append("\r\n", 2);
    ClassicLog_FlushLine();
    ClassicLog_Get()->Flush(true);
}

// Each test runs between the main thread's start and end, so it has a fresh
// global log, and writes its files into a folder of its own.
class ClassicLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ClassicLogTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = std::string(pattern) + "/";
        ClassicMainThread_Begin(0);
        ASSERT_NE(ClassicLog_Get(), nullptr);
    }
    void TearDown() override
    {
        ClassicMainThread_End();
        std::filesystem::remove_all(Folder);
    }

    void SetFile(const char* name, bool noEcho)
    {
        ClassicLog_Get()->SetFile(Wide(Folder), Wide(name), noEcho);
    }

    std::string Folder;
};

TEST_F(ClassicLogTest, LinesLoggedBeforeTheFileIsSetBeginTheFile)
{
    ClassicLog_LogLine("[Test] early one");
    LogByConvention("[Test] early two");
    ClassicLog_LogLinef("[Test] early %s %u", "three", 3u);
    EXPECT_EQ(MemoryText(), "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n");

    SetFile("TorvuImporterLog.txt", true);
    EXPECT_TRUE(ClassicLog_Get()->IsFileOpen());
    EXPECT_EQ(ReadFile(Folder + "TorvuImporterLog.txt"),
              "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n");

    // From now on lines go to the file only, even those written with echo.
    ClassicLog_LogLine("[Test] late");
    ClassicLog_Get()->Write("[Test] written\r\n", 16);
    EXPECT_EQ(ReadFile(Folder + "TorvuImporterLog.txt"),
              "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n[Test] late\r\n[Test] written\r\n");
    EXPECT_EQ(MemoryText(), "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n");

    // After CloseFile the in-memory stream takes the lines again.
    ClassicLog_Get()->CloseFile();
    EXPECT_FALSE(ClassicLog_Get()->IsFileOpen());
    ClassicLog_LogLine("[Test] after close");
    EXPECT_EQ(MemoryText(), "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n[Test] after close\r\n");
    EXPECT_EQ(ReadFile(Folder + "TorvuImporterLog.txt"),
              "[Test] early one\r\n[Test] early two\r\n[Test] early three 3\r\n[Test] late\r\n[Test] written\r\n");
}

TEST_F(ClassicLogTest, CollectedTextIsCopiedIntoOneFileOnly)
{
    ClassicLog_LogLine("[Test] collected again");
    SetFile("Second.txt", false);
    EXPECT_EQ(ReadFile(Folder + "Second.txt"), "");
    ClassicLog_LogLine("[Test] second");
    EXPECT_EQ(ReadFile(Folder + "Second.txt"), "[Test] second\r\n");
}

TEST_F(ClassicLogTest, EchoSendsLinesToBothTheFileAndMemoryUnlessNoEcho)
{
    SetFile("Echo.txt", false);
    const std::string memoryBefore = MemoryText();

    ClassicLog_LogLine("[Test] file only");
    ThreadLine().Set("[Test] echoed\r\n");
    ClassicLog_FlushLineEcho();
    ClassicLog_Get()->Write("[Test] written\r\n", 16);

    EXPECT_EQ(ReadFile(Folder + "Echo.txt"), "[Test] file only\r\n[Test] echoed\r\n[Test] written\r\n");
    EXPECT_EQ(MemoryText(), memoryBefore + "[Test] echoed\r\n[Test] written\r\n");

    // SetFile with noEcho switches the echo off, also for later files.
    SetFile("NoEcho.txt", true);
    ThreadLine().Set("[Test] not echoed\r\n");
    ClassicLog_FlushLineEcho();
    EXPECT_EQ(ReadFile(Folder + "NoEcho.txt"), "[Test] not echoed\r\n");
    EXPECT_EQ(MemoryText(), memoryBefore + "[Test] echoed\r\n[Test] written\r\n");
}

TEST_F(ClassicLogTest, FlushingNeitherEmptiesTheLineNorWaitsForAFlush)
{
    SetFile("Flush.txt", true);
    ThreadLine().Set("[Test] kept\r\n");
    ClassicLog_FlushLine();
    EXPECT_EQ(ThreadLineText(), "[Test] kept\r\n");
    // The line is on disk without Flush(true): nothing stays buffered.
    EXPECT_EQ(ReadFile(Folder + "Flush.txt"), "[Test] kept\r\n");
    ClassicLog_Get()->Flush(false);
    ClassicLog_Get()->Flush(true);
    EXPECT_EQ(ReadFile(Folder + "Flush.txt"), "[Test] kept\r\n");

    // Write replaces the thread's line with its text.
    ClassicLog_Get()->Write("[Test] replaced\r\n", 17);
    EXPECT_EQ(ThreadLineText(), "[Test] replaced\r\n");
    EXPECT_EQ(ReadFile(Folder + "Flush.txt"), "[Test] kept\r\n[Test] replaced\r\n");
}

TEST_F(ClassicLogTest, SettingTheSameFileAgainStartsItAnew)
{
    SetFile("Again.txt", true);
    ClassicLog_LogLine("[Test] first run");
    ThreadLine().Set("[Test] not flushed by force\r\n");
    ClassicLog_FlushLine();

    SetFile("Again.txt", true);
    ClassicLog_LogLine("[Test] second run");
    EXPECT_EQ(ReadFile(Folder + "Again.txt"), "[Test] second run\r\n");
    EXPECT_EQ(ClassicLog_Get()->GetFilePath().CompareAscii((Folder + "Again.txt").c_str(),
                                                           u32(Folder.size() + 9)),
              0);
}

TEST_F(ClassicLogTest, AnEmptyNameClosesTheFile)
{
    SetFile("Closed.txt", false);
    ClassicLog_LogLine("[Test] in the file");
    const std::string memoryBefore = MemoryText();

    ClassicLog_Get()->SetFile(Wide(Folder), CFastStringInt(), false);
    EXPECT_FALSE(ClassicLog_Get()->IsFileOpen());
    EXPECT_TRUE(ClassicLog_Get()->GetFilePath().IsEmpty());
    EXPECT_EQ(ClassicLog_Get()->GetFileFolder().GetLength(), Folder.size());

    ClassicLog_LogLine("[Test] back in memory");
    EXPECT_EQ(ReadFile(Folder + "Closed.txt"), "[Test] in the file\r\n");
    EXPECT_EQ(MemoryText(), memoryBefore + "[Test] back in memory\r\n");
}

TEST_F(ClassicLogTest, AFileThatCannotBeCreatedDropsItsLinesSilently)
{
    ClassicLog_Get()->SetFile(Wide(Folder + "missing/"), Wide("Log.txt"), true);
    EXPECT_TRUE(ClassicLog_Get()->IsFileOpen());
    ClassicLog_LogLine("[Test] lost");
    EXPECT_FALSE(std::filesystem::exists(Folder + "missing/Log.txt"));

    // Closing it brings the in-memory stream back.
    const std::string memoryBefore = MemoryText();
    ClassicLog_Get()->CloseFile();
    ClassicLog_LogLine("[Test] kept");
    EXPECT_EQ(MemoryText(), memoryBefore + "[Test] kept\r\n");
}

// A file of the run's own stands in for a log shared with other runs: the
// shared log keeps the older text until the run's file replaces it, whole, when
// it closes (CloseFile, the next file, the log's end).
TEST_F(ClassicLogTest, AFileOfItsOwnReplacesTheSharedLogWhenClosed)
{
    const auto namesInFolder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string shared = Folder + "Shared.txt";
    std::ofstream(shared, std::ios::binary) << "[Test] another run\r\n";
    ASSERT_TRUE(ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true));
    ClassicLog_LogLine("[Test] own");
    EXPECT_EQ(ReadFile(shared), "[Test] another run\r\n");
    const std::vector<std::string> whileOpen = namesInFolder();
    ASSERT_EQ(whileOpen.size(), 2u);
    CFastString own8;
    ClassicLog_Get()->GetFilePath().GetUtf8(own8);
    // (The collected text went into the first file of the process already.)
    EXPECT_EQ(ReadFile(own8.GetText()), "[Test] own\r\n");

    ClassicLog_Get()->CloseFile();
    EXPECT_EQ(ReadFile(shared), "[Test] own\r\n");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"Shared.txt"});
    EXPECT_EQ(ClassicLog_Get()->GetFilePath().CompareAscii(shared.c_str(), u32(shared.size())), 0);
    EXPECT_TRUE(ClassicLog_Get()->GetReplacedPath().IsEmpty());

    // The next file, and the log's end, close it the same way.
    ASSERT_TRUE(ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true));
    ClassicLog_LogLine("[Test] second");
    ASSERT_TRUE(ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true));
    EXPECT_EQ(ReadFile(shared), "[Test] second\r\n");
    ClassicLog_LogLine("[Test] third");
    ClassicMainThread_End();
    EXPECT_EQ(ReadFile(shared), "[Test] third\r\n");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"Shared.txt"});
    ClassicMainThread_Begin(0);

    // A folder that cannot hold the file sets nothing.
    EXPECT_FALSE(ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder + "missing/"), Wide("Log.txt"), true));
    EXPECT_FALSE(ClassicLog_Get()->IsFileOpen());
}

TEST_F(ClassicLogTest, PrintfAndWideTextGoThroughWrite)
{
    SetFile("Printf.txt", true);
    IClassicLog::Printf(ClassicLog_Get(), "[Test] %d items, %s\r\n", 16384, "done");
    IClassicLog::Printf(nullptr, "[Test] dropped %d\r\n", 1);
    const u16 wide[] = {'[', 'T', ']', ' ', 0xE9, 0x20AC};
    ClassicLog_Get()->PrintStringInt(CFastStringInt(wide, 6));
    ClassicLog_Get()->WriteNewLine();
    // A text longer than every formatting buffer arrives whole.
    const std::string longText(9000, 'x');
    IClassicLog::Printf(ClassicLog_Get(), "%s\r\n", longText.c_str());

    EXPECT_EQ(ReadFile(Folder + "Printf.txt"),
              "[Test] 16384 items, done\r\n[T] \xC3\xA9\xE2\x82\xAC\r\n" + longText + "\r\n");
}

TEST_F(ClassicLogTest, NothingIsLoggedWithoutTheGlobalLog)
{
    ClassicMainThread_End();
    EXPECT_EQ(ClassicLog_Get(), nullptr);
    const std::string memoryBefore = MemoryText();
    ClassicLog_FlushLine();
    ClassicLog_FlushLineEcho();
    ClassicLog_LogLine("[Test] nowhere");
    EXPECT_EQ(MemoryText(), memoryBefore);
    ClassicMainThread_Begin(0);
}

// A report made while the log holds its lock, on the same thread: the
// out-of-memory hook logs a line while the in-memory stream is growing its
// text. The lock lets it in, and both lines arrive whole.
const char* const HookLine = "[Test] from the out-of-memory hook";
bool HookArmed = false;
u32 HookCalls = 0;

void* FailOneLargeAlloc(u32 size)
{
    if (HookArmed && size >= 100000)
    {
        HookArmed = false;
        return nullptr;
    }
    return std::malloc(size);
}

void LogFromTheHook(u32)
{
    ++HookCalls;
    ClassicLog_LogLine(HookLine);
}

TEST_F(ClassicLogTest, AReportMadeWhileTheLogHoldsItsLockGetsIn)
{
    // Bring the collected text to the edge of its block, so that the next line
    // makes it grow.
    CStreamBuf& memory = ClassicLog_GetMemoryBuffer();
    const std::string filler = "[Test] filler " + std::string(980, 'f');
    while (memory.GetText().GetLength() + filler.size() + 2 + 1200 <= memory.GetText().GetCapacity())
        ClassicLog_LogLine(filler.c_str());
    const u32 room = memory.GetText().GetCapacity() - memory.GetText().GetLength();
    const std::string outer = "[Test] outer " + std::string(room, 'o');
    const std::string before = MemoryText();

    ClassicMem_SetSystemAlloc(FailOneLargeAlloc);
    ClassicMem_SetOutOfMemoryHook(LogFromTheHook);
    HookArmed = true;
    ThreadLine().Set(outer.c_str());
    ThreadLine().Append("\r\n", 2);
    ClassicLog_FlushLine();
    ClassicMem_SetOutOfMemoryHook(nullptr);
    ClassicMem_SetSystemAlloc(nullptr);

    EXPECT_EQ(HookCalls, 1u);
    EXPECT_EQ(MemoryText(), before + HookLine + "\r\n" + outer + "\r\n");
    // The thread's line is the one that was flushed, not the hook's.
    EXPECT_EQ(ThreadLineText(), outer + "\r\n");
}

// Threads log at the same time; every line in the file is whole and each
// thread's lines keep their order.
struct WorkerJob
{
    u32 Index;
    u32 Lines;
};

u32 LogManyLines(void* argument)
{
    const WorkerJob& job = *static_cast<WorkerJob*>(argument);
    ClassicThread_Begin("Worker", ClassicThreadSettings{0, 0, 0});
    for (u32 i = 0; i < job.Lines; ++i)
    {
        // Lines of different lengths, some built with Write (which re-enters the lock).
        if (i % 3 == 0)
            IClassicLog::Printf(ClassicLog_Get(), "[T%u] %u %s\r\n", job.Index, i, std::string(i % 50, 'a').c_str());
        else
            ClassicLog_LogLinef("[T%u] %u %s", job.Index, i, std::string(i % 70, 'b').c_str());
    }
    ClassicThread_End();
    return 0;
}

void RunLoggingThreads(u32 threadCount, u32 linesPerThread)
{
    std::vector<WorkerJob> jobs(threadCount);
    std::vector<WinThread*> threads(threadCount);
    for (u32 t = 0; t < threadCount; ++t)
    {
        jobs[t] = {t, linesPerThread};
        threads[t] = WinThread_Create(LogManyLines, &jobs[t]);
        ASSERT_NE(threads[t], nullptr);
    }
    for (WinThread* thread : threads)
        EXPECT_EQ(ClassicThread_Join(thread), 0u);
}

// Every line of text is whole, and each thread's lines come in their order.
void ExpectWholeLinesInOrder(const std::string& text, u32 threadCount, u32 linesPerThread)
{
    std::vector<u32> next(threadCount, 0);
    u32 lines = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        u32 t = 0, i = 0;
        char rest[128] = {};
        ASSERT_GE(std::sscanf(line.c_str(), "[T%u] %u %127s", &t, &i, rest), 2) << line;
        ASSERT_LT(t, threadCount) << line;
        EXPECT_EQ(i, next[t]) << line;
        const std::string expected = std::string(i % 3 == 0 ? i % 50 : i % 70, i % 3 == 0 ? 'a' : 'b');
        EXPECT_EQ(line, "[T" + std::to_string(t) + "] " + std::to_string(i) + " " + expected);
        next[t] = i + 1;
        ++lines;
    }
    EXPECT_EQ(lines, threadCount * linesPerThread);
}

TEST_F(ClassicLogTest, LinesOfThreadsLoggingAtOnceNeverInterleave)
{
    constexpr u32 threadCount = 4;
    constexpr u32 linesPerThread = 300;

    // Into the in-memory stream, while no file is set...
    const std::string memoryBefore = MemoryText();
    RunLoggingThreads(threadCount, linesPerThread);
    const std::string memory = MemoryText();
    ASSERT_EQ(memory.compare(0, memoryBefore.size(), memoryBefore), 0);
    ExpectWholeLinesInOrder(memory.substr(memoryBefore.size()), threadCount, linesPerThread);

    // ...and into the file.
    SetFile("Threads.txt", true);
    RunLoggingThreads(threadCount, linesPerThread);
    ExpectWholeLinesInOrder(ReadFile(Folder + "Threads.txt"), threadCount, linesPerThread);
}

TEST_F(ClassicLogTest, AThreadWithoutAContextStillGetsWrittenTextOut)
{
    SetFile("NoContext.txt", true);
    struct Job
    {
        static u32 Run(void*)
        {
            ClassicLog_LogLine("[Test] no line to build in"); // needs a context: dropped
            ClassicLog_Get()->Write("[Test] plain write\r\n", 20);
            return 0;
        }
    };
    WinThread* thread = WinThread_Create(Job::Run, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ClassicThread_Join(thread), 0u);
    EXPECT_EQ(ReadFile(Folder + "NoContext.txt"), "[Test] plain write\r\n");
}

} // namespace

namespace
{

// Runs body in a forked process (the log and its state copied); the child's
// exit code.
int InChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The file of the run's own is named after its process; those that processes
// which no longer exist left beside the log go when a run sets its file,
// those of a process still running stay.
TEST_F(ClassicLogTest, AFileOfItsOwnIsNamedAfterItsProcessAndWhatGoneOnesLeftGoes)
{
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string goneFile = "Sha" + std::to_string(gone) + "-1.tmp";
    const std::string livingFile = "Sha" + std::to_string(getppid()) + "-1.tmp";
    for (const std::string& name : {goneFile, livingFile})
        std::ofstream(Folder + name) << "left";
    ASSERT_TRUE(ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true));
    const std::string own = "Sha" + std::to_string(getpid()) + "-1.tmp";
    EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{std::min(livingFile, own), std::max(livingFile, own)}));
    ClassicLog_Get()->CloseFile();
    EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{livingFile, "Shared.txt"}));
}

// A file of the run's own that lost a write (a full disk) is no log of the
// run: the older log stays whole, and the file of its own goes.
TEST_F(ClassicLogTest, AFileOfItsOwnThatLostAWriteLeavesTheOlderLog)
{
    const std::string shared = Folder + "Shared.txt";
    std::ofstream(shared, std::ios::binary) << "[Test] the older log\r\n";
    EXPECT_EQ(InChild([&] {
                  const rlimit limit{64, 64};
                  if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
                      !ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true))
                      return 2;
                  ClassicLog_LogLine(std::string(100, 'x').c_str());
                  ClassicLog_Get()->CloseFile();
                  return 0;
              }),
              0);
    EXPECT_EQ(ReadFile(shared), "[Test] the older log\r\n");
    EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{"Shared.txt"});
}

// The end of a run that cannot take the log's lock (a signal) writes its line
// and puts the file of its own in place; a process forked from the run (a
// reader run apart) neither writes to, moves nor removes the run's file.
TEST_F(ClassicLogTest, AnAbruptEndWritesItsLineAndPutsTheLogInPlace)
{
    const std::string shared = Folder + "Shared.txt";
    std::ofstream(shared, std::ios::binary) << "[Test] the older log\r\n";
    EXPECT_EQ(InChild([&] {
                  if (!ClassicLog_Get()->SetFileReplacingOnClose(Wide(Folder), Wide("Shared.txt"), true))
                      return 2;
                  ClassicLog_LogLine("[Test] own");
                  if (InChild([] {
                          ClassicLog_EndAbruptly("[Test] forked\r\n");
                          ClassicLog_Get()->CloseFile();
                          return 0;
                      }) != 0 ||
                      ReadFile(shared) != "[Test] the older log\r\n" || NamesIn(Folder).size() != 2)
                      return 3;
                  ClassicLog_EndAbruptly("[Test] the end\r\n");
                  // The log's own close leaves the file to that end.
                  ClassicLog_Get()->CloseFile();
                  return 0;
              }),
              0);
    EXPECT_EQ(ReadFile(shared), "[Test] own\r\n[Test] the end\r\n");
    EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{"Shared.txt"});
}
