/*
 * Alloc pops the head of a free list threaded through Slots, or appends a slot when the list is
 * empty; Free pushes.
 */
#include "FastIndexPool.h"

u32 CFastIndexPool::Alloc()
{
    u32 index;
    if (FreeHead == -1)
    {
        // Indices stay within s32: the free list stores them there.
        if (Slots.Count >= 0x7FFFFFFFu || !Slots.AddSlot())
            return 0xFFFFFFFFu;
        index = Slots.Count - 1;
    }
    else
    {
        index = u32(FreeHead);
        FreeHead = Slots[index];
    }
    Slots[index] = UsedMark;
    UsedCount++;
    return index;
}

void CFastIndexPool::Free(u32* index)
{
    const u32 freed = *index;
    *index = 0xFFFFFFFFu;
    // Without the mark test, freeing index 3 twice would link slot 3 to itself.
    if (freed >= Slots.Count || Slots[freed] != UsedMark)
        return;
    Slots[freed] = FreeHead;
    FreeHead = s32(freed);
    UsedCount--;
}
