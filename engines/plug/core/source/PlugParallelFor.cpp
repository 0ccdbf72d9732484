#include "PlugParallelFor.h"

#include "MwCmdBufferCore.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

u32 Plug_ThreadCount(u32 wanted)
{
    if (wanted)
        return wanted;
    const u32 cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, Plug_MaxThreads);
}

void Plug_ParallelFor(u32 count, u32 chunkSize, u32 threadCount, const std::function<void(u32 begin, u32 end)>& work)
{
    if (!count)
        return;
    chunkSize = std::max(chunkSize, 1u);
    const u32 chunks = (count + chunkSize - 1) / chunkSize;
    std::atomic<u32> next{0};
    auto run = [&](bool callingThread) {
        for (u32 chunk; (chunk = next.fetch_add(1)) < chunks;)
        {
            const u32 begin = chunk * chunkSize;
            work(begin, std::min(count, begin + chunkSize));
            if (callingThread)
                MwCmdBufferCore_Get()->PulseHighFreq(1);
        }
    };
    const u32 threads = std::min(Plug_ThreadCount(threadCount), chunks);
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (u32 i = 1; i < threads; i++)
        helpers.emplace_back(run, false);
    run(true);
    for (std::thread& helper : helpers)
        helper.join();
}
