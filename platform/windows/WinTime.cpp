#include "windows/WinTime.h"

#include <ctime>

std::uint32_t WinTime_GetTime()
{
    timespec now;
    // CLOCK_MONOTONIC cannot fail on Linux; should it, the clock stands still at 0
    // rather than answering garbage.
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
