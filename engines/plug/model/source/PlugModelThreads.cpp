/*
 * Holds the requested thread count in one shared atomic.
 */
#include "PlugModelThreads.h"

#include <atomic>

namespace
{
std::atomic<u32> s_ThreadCount{0};
} // namespace

void PlugModelTools_SetThreadCount(u32 count)
{
    // Relaxed order is enough, as the count publishes no other data.
    s_ThreadCount.store(count, std::memory_order_relaxed);
}

u32 PlugModelTools_GetThreadCount()
{
    return s_ThreadCount.load(std::memory_order_relaxed);
}
