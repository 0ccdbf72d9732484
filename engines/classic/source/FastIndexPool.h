#pragma once
// CFastIndexPool: hands out small integer indices and takes them back, reusing
// freed ones first (last freed, first reused). Slots holds, per index, -2 while
// the index is in use, or the next free index (-1 = none) while it is free, so
// the free list costs no memory of its own.
//
// No lock: one owner at a time.

#include "FastBuffer.h"

class CFastIndexPool
{
public:
    // A free index: the head of the free list, else a new slot at the end.
    // 0xFFFFFFFF when a new slot could not be had.
    u32 Alloc();
    // Gives *index back and sets it to 0xFFFFFFFF. An index that is not in use
    // (never handed out, or already freed) is ignored, so that the free list
    // cannot be corrupted; *index is still cleared.
    void Free(u32* index);

    u32 GetUsedCount() const { return UsedCount; }

    // Fields, in order.
    CFastBuffer<s32> Slots;
    s32 FreeHead = -1;
    u32 UsedCount = 0;

    static constexpr s32 UsedMark = -2;
};
