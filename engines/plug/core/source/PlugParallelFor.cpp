#include "PlugParallelFor.h"

#include "ClassicLog.h"
#include "ClassicThread.h"
#include "MwCmdBufferCore.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Helpers need no scratch block of their own: the long steps they run use the
// heap, as they did on threads without a context.
constexpr ClassicThreadSettings HelperSettings = {0, 0, 0};

// The processors this process may run on; 0 when the system does not say.
u32 AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    return u32(CPU_COUNT(&set));
}

// One job shared out: its chunks are taken in turn by whoever runs it.
struct SJob
{
    u32 Count;
    u32 ChunkSize;
    u32 Chunks;
    const std::function<void(u32 begin, u32 end)>* Work;
    std::atomic<u32> Next{0};

    void Run(bool callingThread)
    {
        for (u32 chunk; (chunk = Next.fetch_add(1)) < Chunks;)
        {
            const u32 begin = chunk * ChunkSize;
            (*Work)(begin, std::min(Count, begin + ChunkSize));
            if (callingThread)
                MwCmdBufferCore_Get()->PulseHighFreq(1);
        }
    }
};

// The helper threads of the run and the one job they may join.
class CPlugThreadPool
{
public:
    ~CPlugThreadPool() { Stop(); }

    void Run(SJob& job, u32 helpers)
    {
        std::unique_lock<std::mutex> lock(Lock);
        ForgetAfterFork();
        if (Job)
        {
            // A job inside a chunk, or one from another thread: the helpers
            // are taken; its own thread does it all.
            lock.unlock();
            job.Run(true);
            return;
        }
        std::string refused;
        Grow(helpers, refused);
        helpers = std::min(helpers, u32(Workers->size()));
        Job = &job;
        Serial++;
        Seats = helpers;
        lock.unlock();
        if (!refused.empty())
            LogRefused(refused);
        if (helpers)
            Wake.notify_all();
        job.Run(true);
        lock.lock();
        // Every chunk is taken: a helper that wakes only now has nothing to
        // do, and one still working is waited for.
        Seats = 0;
        Done.wait(lock, [this] { return Active == 0; });
        Job = nullptr;
    }

    void Stop()
    {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> lock(Lock);
            ForgetAfterFork();
            Stopping = true;
            ending.swap(*Workers);
        }
        Wake.notify_all();
        for (std::thread& worker : ending)
            worker.join();
        std::lock_guard<std::mutex> lock(Lock);
        Stopping = false;
        CannotGrow = false;
        RefusalLogged = false;
    }

    u32 HelperCount()
    {
        std::lock_guard<std::mutex> lock(Lock);
        ForgetAfterFork();
        return u32(Workers->size());
    }

private:
    // Starts helpers until there are wanted of them. The first that cannot
    // start ends the growth for the run: the jobs go on with those there are.
    void Grow(u32 wanted, std::string& refused)
    {
        while (!CannotGrow && Workers->size() < wanted)
        {
            try
            {
                Workers->emplace_back(&CPlugThreadPool::Serve, this);
            }
            catch (const std::system_error& error)
            {
                CannotGrow = true;
                if (!RefusalLogged)
                {
                    RefusalLogged = true;
                    refused = error.what();
                }
            }
        }
    }

    void LogRefused(const std::string& why)
    {
        ClassicLog_LogLinef("[Plug] A helper thread cannot start (%s): the work goes on with %u threads",
                            why.c_str(), unsigned(HelperCount() + 1));
    }

    // A fork's child has none of its parent's threads: it starts its own.
    // The records of the parent's stay untouched, as they are not this
    // process's threads to join or detach.
    void ForgetAfterFork()
    {
        const pid_t self = getpid();
        if (Owner == self)
            return;
        if (Owner != 0)
        {
            (void)Workers.release();
            Workers = std::make_unique<std::vector<std::thread>>();
        }
        Owner = self;
        Job = nullptr;
        Active = 0;
        Seats = 0;
        Stopping = false;
        CannotGrow = false;
    }

    void Serve()
    {
        ClassicThread_Begin("PlugHelper", HelperSettings);
        u64 seen = 0;
        std::unique_lock<std::mutex> lock(Lock);
        for (;;)
        {
            Wake.wait(lock, [&] { return Stopping || (Job && Serial != seen && Seats > 0); });
            if (Stopping)
                break;
            seen = Serial;
            Seats--;
            Active++;
            SJob* job = Job;
            lock.unlock();
            job->Run(false);
            lock.lock();
            if (--Active == 0)
                Done.notify_all();
        }
        lock.unlock();
        ClassicThread_End();
    }

    std::mutex Lock;
    std::condition_variable Wake; // a job to join, or the end
    std::condition_variable Done; // the last helper of a job is through
    std::unique_ptr<std::vector<std::thread>> Workers = std::make_unique<std::vector<std::thread>>();
    pid_t Owner = 0;
    SJob* Job = nullptr;
    u64 Serial = 0; // of the current job, so that no helper joins one twice
    u32 Seats = 0;  // helpers the job still takes
    u32 Active = 0; // helpers inside the job
    bool Stopping = false;
    bool CannotGrow = false;
    bool RefusalLogged = false;
};

CPlugThreadPool& ThreadPool()
{
    static CPlugThreadPool pool;
    return pool;
}

} // namespace

u32 Plug_ThreadCount(u32 wanted)
{
    if (wanted)
        return wanted;
    u32 processors = AllowedProcessors();
    if (!processors)
        processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, Plug_MaxThreads);
}

void Plug_ParallelFor(u32 count, u32 chunkSize, u32 threadCount, const std::function<void(u32 begin, u32 end)>& work)
{
    if (!count)
        return;
    SJob job;
    job.Count = count;
    job.ChunkSize = std::max(chunkSize, 1u);
    job.Chunks = (count + job.ChunkSize - 1) / job.ChunkSize;
    job.Work = &work;
    const u32 threads = std::min(Plug_ThreadCount(threadCount), job.Chunks);
    if (threads <= 1)
        job.Run(true);
    else
        ThreadPool().Run(job, threads - 1);
}

void Plug_StopThreads()
{
    ThreadPool().Stop();
}

u32 Plug_GetHelperCount()
{
    return ThreadPool().HelperCount();
}
