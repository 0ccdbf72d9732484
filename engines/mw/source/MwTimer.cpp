/*
 * Measures the milliseconds since a reset and keeps a clock's bases across rate changes. The timer
 * has to be reset before MwClock_Init, which reads its elapsed time at once.
 */
#include "MwTimer.h"

#include "ClassicTimer.h"
#include "windows/WinTime.h"

void MwTimer_Reset(MwTimerRecord* timer)
{
    *timer = MwTimerRecord();
    ClassicTimer_GetTicks(&timer->StartTicks);
    timer->StartTime = WinTime_GetTime();
    // A second read proves the counter usable before anything times itself
    // by it; ClassicTimer_GetTicks ends the process when it cannot be read.
    u64 check = 0;
    ClassicTimer_GetTicks(&check);
}

u32 MwTimer_GetElapsedMs(const MwTimerRecord* timer)
{
    // Unsigned subtraction gives the right span across the 32-bit end: a start of 0xFFFFFFF0 and a
    // time of 0x10 give 32.
    if (timer->UseMultimediaClock)
        return WinTime_GetTime() - timer->StartTime;
    u64 now = 0;
    ClassicTimer_GetTicks(&now);
    return ClassicTimer_TicksToMs(s64(now - timer->StartTicks));
}

void MwClock_Init(MwClockRecord* clock, MwTimerRecord* timer, f32 rate)
{
    *clock = MwClockRecord();
    clock->Timer = timer;
    clock->Rate = rate;
    clock->SystemMsAtRateChange = WinTime_GetTime();
    clock->TimerMsAtRateChange = MwTimer_GetElapsedMs(timer);
}

void MwClock_SetRate(MwClockRecord* clock, f32 rate)
{
    if (rate == clock->Rate)
        return;
    const u32 now = clock->Timer ? clock->Timer->CurrentMs : 0;
    clock->GameTimeAtRateChange = clock->GameTime;
    // The span since the last change is added before the timer base moves to now; the other order
    // would add 0. Bases 1000 and 200 with now 500 become 1300 and 500.
    clock->SystemMsAtRateChange += now - clock->TimerMsAtRateChange;
    clock->TimerMsAtRateChange = now;
    clock->Rate = rate;
}

f32 MwClock_GetRate(const MwClockRecord* clock)
{
    return clock->Rate;
}
