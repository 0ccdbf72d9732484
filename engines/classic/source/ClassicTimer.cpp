#include "ClassicTimer.h"

#include "windows/WinStandIn.h"

#include <cstdlib>

// Nothing measured by the engine could be trusted without the counter: stop at once.
[[noreturn]] static void ClassicTimer_CounterFailed()
{
    std::_Exit(-1);
}

u64 ClassicTimer_GetFrequency()
{
    static const u64 frequency = []() {
        s64 ticksPerSecond = 0;
        if (!WinPerformanceCounter_QueryFrequency(&ticksPerSecond) || ticksPerSecond <= 0)
            ClassicTimer_CounterFailed();
        return u64(ticksPerSecond);
    }();
    return frequency;
}

void ClassicTimer_GetTicks(u64* out)
{
    s64 ticks = 0;
    if (!WinPerformanceCounter_Query(&ticks))
        ClassicTimer_CounterFailed();
    *out = u64(ticks);
}

f64 ClassicTimer_GetMsPerTick()
{
    // Computed once, whichever static initialiser or thread asks first.
    static const f64 msPerTick = 1000.0 / f64(ClassicTimer_GetFrequency());
    return msPerTick;
}

// Compute it during static initialisation, as the engine's first timings expect.
static const f64 ClassicTimer_MsPerTickAtStart = ClassicTimer_GetMsPerTick();

u32 ClassicTimer_TicksToMs(s64 ticks)
{
    // At most 2^63 ticks, and a tick is far below a millisecond: the product
    // always fits in 64 bits, so the truncation is defined.
    const f64 ms = f64(ticks) * ClassicTimer_GetMsPerTick();
    return u32(u64(s64(ms)));
}

f32 ClassicTimer_TicksToSeconds(s64 ticks)
{
    return f32(f64(ticks) * ClassicTimer_GetMsPerTick() * 0.001);
}
