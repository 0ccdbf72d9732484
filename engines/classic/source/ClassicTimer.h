#pragma once
// The high-resolution timer over the platform's performance counter. The
// frequency is read once and cached; a failing counter query ends the process
// at once with exit code -1, since no timing in the engine could be trusted.

#include "ClassicTypes.h"

u64 ClassicTimer_GetFrequency();
void ClassicTimer_GetTicks(u64* out);

// ticks x milliseconds-per-tick, truncated toward zero, low 32 bits.
u32 ClassicTimer_TicksToMs(s64 ticks);
// ticks x milliseconds-per-tick x 0.001.
f32 ClassicTimer_TicksToSeconds(s64 ticks);
// 1000 / frequency.
f64 ClassicTimer_GetMsPerTick();
