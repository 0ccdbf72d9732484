// The threads that long steps share their work among: how many a job takes,
// that they are made once for every job of a run, that a helper which cannot
// start leaves the work to the others, and that what a helper logs at the end
// of the run reaches the log.
#include "PlugParallelFor.h"

#include "ChildProcessTestSupport.h"
#include "ClassicCrash.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "FastStringInt.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include "windows/WinFileSystem.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace
{

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// Runs jobs of count one-item chunks on threads; the threads that worked, the
// most that worked on one job, and whether every item of every job was done
// exactly once.
struct SJobsSeen
{
    std::set<pid_t> Threads;
    size_t MostInOneJob = 0;
    bool EachItemOnce = true;
};

SJobsSeen RunJobs(u32 jobs, u32 count, u32 threads)
{
    SJobsSeen seen;
    std::mutex lock;
    for (u32 j = 0; j < jobs; j++)
    {
        std::vector<std::atomic<u32>> done(count);
        std::set<pid_t> job;
        Plug_ParallelFor(count, 1, threads, [&](u32 begin, u32 end) {
            for (u32 i = begin; i < end; i++)
                done[i]++;
            // Long enough for every helper to take a chunk.
            usleep(200);
            std::lock_guard<std::mutex> guard(lock);
            seen.Threads.insert(gettid());
            job.insert(gettid());
        });
        seen.MostInOneJob = std::max(seen.MostInOneJob, job.size());
        for (const std::atomic<u32>& item : done)
            seen.EachItemOnce = seen.EachItemOnce && item == 1;
    }
    return seen;
}

} // namespace

TEST(PlugParallelForTest, HelpersAreMadeOnceAndServeEveryJobOfTheRun)
{
    const SJobsSeen seen = RunJobs(20, 64, 8);
    EXPECT_TRUE(seen.EachItemOnce);
    // The calling thread and seven helpers, the same ones for all twenty jobs.
    EXPECT_LE(seen.Threads.size(), 8u);
    EXPECT_GT(seen.Threads.size(), 1u);
    EXPECT_EQ(Plug_GetHelperCount(), 7u);

    // A job that wants fewer threads takes some of the helpers there are.
    const SJobsSeen fewer = RunJobs(5, 64, 3);
    EXPECT_TRUE(fewer.EachItemOnce);
    EXPECT_LE(fewer.MostInOneJob, 3u);
    EXPECT_LE(fewer.Threads.size(), 8u);
    EXPECT_EQ(Plug_GetHelperCount(), 7u);

    Plug_StopThreads();
    EXPECT_EQ(Plug_GetHelperCount(), 0u);
    // A later job starts them anew.
    EXPECT_TRUE(RunJobs(1, 16, 2).EachItemOnce);
    EXPECT_EQ(Plug_GetHelperCount(), 1u);
    Plug_StopThreads();
}

TEST(PlugParallelForTest, AJobStartedInsideAChunkRunsOnItsOwnThread)
{
    std::atomic<u32> inner{0};
    Plug_ParallelFor(8, 1, 4, [&](u32, u32) {
        const pid_t self = gettid();
        Plug_ParallelFor(16, 1, 4, [&](u32 begin, u32 end) {
            EXPECT_EQ(gettid(), self);
            inner += end - begin;
        });
    });
    EXPECT_EQ(inner.load(), 8u * 16u);
    Plug_StopThreads();
}

// Each case in a process of its own, bound to the first processors of those
// allowed: the count follows the mask, up to the most a job takes.
TEST(PlugParallelForTest, TheDefaultCountIsTheProcessorsTheProcessMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    for (const u32 given : {1u, 2u, 3u, 9u})
    {
        if (given > processors.size())
            continue;
        SCOPED_TRACE(given);
        const int code = RunInFork([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (u32 i = 0; i < given; i++)
                CPU_SET(processors[i], &set);
            if (sched_setaffinity(0, sizeof(set), &set) != 0)
                _exit(10);
            _exit(int(Plug_ThreadCount(0)));
        });
        EXPECT_EQ(code, int(std::min(given, Plug_MaxThreads)));
    }
    EXPECT_EQ(Plug_ThreadCount(5), 5u) << "a count asked for stands";
}

// The child runs as a user of its own with room for two more threads: of the
// seven helpers a job of eight threads wants, two start.
TEST(PlugParallelForTest, AHelperThatCannotStartLeavesTheWorkToThoseThatDid)
{
    const int code = RunInFork([] {
        const CLogCapture log;
        const uid_t user = uid_t(61000 + getpid() % 4000);
        const rlimit room = {3, 3}; // this thread and two helpers
        if (setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0 ||
            setrlimit(RLIMIT_NPROC, &room) != 0)
            _exit(10);
        for (int round = 0; round < 3; round++)
            if (!RunJobs(2, 64, 8).EachItemOnce)
                _exit(11);
        if (Plug_GetHelperCount() != 2)
            _exit(12);
        const std::string lines = log.Get();
        const std::string line = "[Plug] A helper thread cannot start (Resource temporarily unavailable): the work "
                                 "goes on with 3 threads\r\n";
        const size_t at = lines.find(line);
        if (at == std::string::npos)
            _exit(13);
        if (lines.find("[Plug]", at + 1) != std::string::npos)
            _exit(14); // logged once for the run
    });
    EXPECT_EQ(code, 0);
}

// A helper whose block is refused ends the run: its report and the last line
// reach the run's log, which takes the shared log's place, while the calling
// thread is still inside its chunk.
TEST(PlugParallelForTest, AnOutOfMemoryOnAHelperReachesTheLog)
{
    CTestTempFolder folder;
    ASSERT_FALSE(folder.Path.empty());
    const int code = RunInFork([&] {
        u16 engine[WinPath_MaxLength + 1];
        const u32 length = WinPath_FromNative(folder.Path.c_str(), engine, WinPath_MaxLength + 1);
        CFastStringInt logFolder;
        logFolder.Set(engine, length);
        logFolder.AppendAscii("\\", 1);
        CFastStringInt name;
        name.SetAscii("TorvuImporterLog.txt", 0xFFFFFFFFu);
        if (!length || !ClassicLog_Get()->SetFileReplacingOnClose(logFolder, name, true))
            _exit(10);
        ClassicCrash_SetOutOfMemoryEndsRun(true);
        const pid_t caller = gettid();
        Plug_ParallelFor(2, 1, 2, [caller](u32, u32) {
            if (gettid() == caller)
                for (;;)
                    pause();
            (void)ClassicMem_Alloc(ClassicMem_RefusedSize);
        });
        _exit(11);
    });
    EXPECT_EQ(code, 1);
    const std::string log = folder.Read("TorvuImporterLog.txt");
    EXPECT_NE(log.find("-- MemoryDepletion: Fragmentation/Memleak ( 3 072 Mb alloc)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Sys] Out of memory: the program cannot go on.\r\n"), std::string::npos) << log;
    EXPECT_EQ(folder.Files(), std::set<std::string>{"TorvuImporterLog.txt"});
}
