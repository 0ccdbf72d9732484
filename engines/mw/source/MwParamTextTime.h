#pragma once
// Millisecond times as text, for the members that classes keep as times:
// "h:mm:ss" ("1:02:03"), "???" for the unset time -1.
//
// The timer records themselves and MwTimer_GetElapsedMs live in MwTimer.h.

#include "ClassicTypes.h"

class CFastString;

// The parts of a time, from its absolute value: hours = ms / 3600000, minutes =
// (ms mod 3600000) / 60000, seconds = (ms mod 60000) / 1000, hundredths =
// (ms mod 1000) / 10; isNegative tells the sign.
void MwTime_Split(s32 milliseconds, bool* isNegative, u32* hours, u32* minutes, u32* seconds, u32* hundredths);
// Replaces out: "???" for -1, else "%d:%.2d:%.2d" of the absolute value
// (hundredths dropped, no sign).
void MwTime_ToText(s32 milliseconds, CFastString* out);
// "h", "h:m" or "h:m:s": the first number is always the hours, missing fields
// count 0, and ms = ((h x 60 + m) x 60 + s) x 1000 (in 32-bit arithmetic). False,
// and *milliseconds untouched, when no number is read.
bool MwTime_FromText(const char* text, s32* milliseconds);
