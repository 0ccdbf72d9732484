/*
 * Compares only the masked control bits with the expected ones and, when they differ, resets the
 * unit before setting them.
 */
#include "ClassicFpu.h"

#include "windows/WinStandIn.h"

#include <atomic>

static std::atomic<u32> ClassicFpu_RepairCount{0};

void ClassicFpu_Check(const char* where)
{
    if ((WinFpu_GetControlWord() & ClassicFpu_ControlMask) == ClassicFpu_ControlExpected)
        return;

    WinFpu_Reset();
    WinFpu_SetControlWord(ClassicFpu_ControlExpected, ClassicFpu_ControlMask);
    // A null place is still repaired, just not counted.
    if (where)
        ClassicFpu_RepairCount.fetch_add(1, std::memory_order_relaxed);
}

u32 ClassicFpu_GetRepairCount()
{
    return ClassicFpu_RepairCount.load(std::memory_order_relaxed);
}
