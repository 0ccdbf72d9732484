#pragma once
// The multimedia clock (timeGetTime): milliseconds since an arbitrary start,
// wrapping at 2^32 (about 49.7 days), as the Windows clock does. Here it is the
// monotonic clock, so it never goes backwards while the process runs.

#include <cstdint>

std::uint32_t WinTime_GetTime();
