#pragma once
// The floating-point unit runs with every exception masked, rounding to
// nearest and 24-bit x87 precision. Foreign code (SDKs, drivers) may change
// that; ClassicFpu_Check puts it back silently.

#include "ClassicTypes.h"

// The bits of the control word that the engine cares about, and their values.
constexpr u32 ClassicFpu_ControlMask = 0xB031F;
constexpr u32 ClassicFpu_ControlExpected = 0xA001F;

// Restores the control word when a callee changed it. When where is given,
// a repair is counted in a process-wide counter.
void ClassicFpu_Check(const char* where);

// Number of repairs counted by checks that named their place.
u32 ClassicFpu_GetRepairCount();
