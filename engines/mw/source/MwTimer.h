#pragma once
// The engine's frame timer and game clock records, held by the command-buffer
// core (MwCmdBufferCore.h).
//
// A timer record remembers when it was reset, by the performance counter and by
// the multimedia clock, and carries the milliseconds of the current frame. A
// clock record turns the timer's milliseconds into game time at a rate (1.0 is
// real time, 0.0 stops the game). The frame step that would advance them
// belongs to a frame loop, which this program has not: the words that only that
// step reads keep their start values.
//
// Plain records, owned by whoever holds them; no locks (main thread).

#include "ClassicTypes.h"

// 14 words.
struct MwTimerRecord
{
    u32 Word0 = 1;              // constant of the frame step
    u32 Word1 = 100;            // constant of the frame step
    u32 CurrentMs = 0;          // milliseconds of the current frame; 0 until a frame step
    u32 Words3To7[5] = {};      // frame-step state
    u64 StartTicks = 0;         // performance counter at the reset (words 8-9)
    u32 StartTime = 0;          // multimedia clock at the reset (word 10)
    u32 UseMultimediaClock = 0; // 0: elapsed time comes from the performance counter
    u32 Words12To13[2] = {};
};
static_assert(sizeof(MwTimerRecord) == 14 * 4, "the timer record is 14 words");

// 8 words in the 32-bit layout (the pointer is wider here).
struct MwClockRecord
{
    MwTimerRecord* Timer = nullptr;
    u32 SystemMsAtRateChange = 0; // multimedia milliseconds, advanced at each rate change
    f32 Rate = 0.0f;
    u32 TimerMsAtRateChange = 0;  // the timer's CurrentMs at the last rate change
    u32 GameTimeAtRateChange = 0;
    u32 GameTime = 0;
    u32 Word6 = 100;
    u32 Word7 = 0;
};

// Sets every word of the timer as listed above, taking the start from the
// performance counter and the multimedia clock. A performance counter that
// cannot be read ends the process with exit code -1.
void MwTimer_Reset(MwTimerRecord* timer);
// Milliseconds since the timer's reset: by the multimedia clock when the record
// says so, else by the performance counter (truncated, low 32 bits).
u32 MwTimer_GetElapsedMs(const MwTimerRecord* timer);

// Binds the clock to timer at rate; game times start at 0.
void MwClock_Init(MwClockRecord* clock, MwTimerRecord* timer, f32 rate);
// A new rate from the timer's current frame on; nothing when it is the rate
// already in use.
void MwClock_SetRate(MwClockRecord* clock, f32 rate);
f32 MwClock_GetRate(const MwClockRecord* clock);
