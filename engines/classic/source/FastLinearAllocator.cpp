/*
 * Memory is handed out by moving Current towards End, and released by moving it back. A scope
 * saves Current when it is made and restores it when it ends. Its cleanup records live in the same
 * block, chained from the newest to the oldest.
 */
#include "FastLinearAllocator.h"

#include "ClassicLog.h"
#include "ClassicMem.h"
#include "GmVec.h"

#include <cstring>

void CFastLinearAllocator::Init(void* block, u32 size)
{
    Begin = static_cast<u8*>(block);
    End = block ? Begin + size : nullptr;
    Current = Begin;
}

void* CFastLinearAllocator::Alloc(u32 size)
{
    // Rounded in 64 bits: a size near 4 GiB must not wrap to a small one.
    const u64 rounded = (u64(size) + 3) & ~u64(3);
    // Comparing with the bytes left keeps Current from ever passing End: a size of 5 rounds to 8
    // and fails when only 4 are left.
    const u64 left = u64(End - Current);
    if (rounded > left)
    {
        // (A size whose rounding passes 32 bits is shown as requested.)
        const u32 shown = rounded > 0xFFFFFFFFu ? size : u32(rounded);
        ClassicLog_LogLinef("CFastLinearAllocator::Alloc overflow: %d + %d > %d", int(GetUsedSize()), int(shown),
                            int(GetCapacity()));
        return nullptr;
    }
    void* block = Current;
    Current += rounded;
    return block;
}

void CFastLinearAllocator::AllocVec3Array(SFastSpan<GmVec3>& out, u32 n)
{
    out.Items = static_cast<GmVec3*>(Alloc(ClassicMem_ArrayBytes(n, sizeof(GmVec3))));
    out.Count = out.Items ? n : 0;
}

CFastLinearAllocatorScope::CFastLinearAllocatorScope(CFastLinearAllocator& allocator)
    : Allocator(&allocator), SavedCurrent(allocator.Current)
{
}

CFastLinearAllocatorScope::~CFastLinearAllocatorScope()
{
    // The records lie in the memory being released, so they must run before Current goes back.
    for (u8* record = CleanupHead; record;)
    {
        CleanupCallback callback;
        u8* next;
        std::memcpy(&callback, record, sizeof(callback));
        std::memcpy(&next, record + sizeof(callback), sizeof(next));
        callback(record + CleanupRecordBytes);
        record = next;
    }
    CleanupHead = nullptr;
    Allocator->Current = SavedCurrent;
}

void CFastLinearAllocatorScope::AllocNat32Array(SFastSpan<u32>& out, u32 n)
{
    out.Items = static_cast<u32*>(Allocator->Alloc(ClassicMem_ArrayBytes(n, 4)));
    out.Count = out.Items ? n : 0;
}

void CFastLinearAllocatorScope::AllocBytes(SFastSpan<u8>& out, u32 n)
{
    out.Items = static_cast<u8*>(Allocator->Alloc(n));
    out.Count = out.Items ? n : 0;
}

void* CFastLinearAllocatorScope::AddCleanup(CleanupCallback callback, u32 payloadBytes)
{
    static_assert(CleanupRecordBytes % 4 == 0, "the payload must keep 4-byte alignment");
    // The sum is 32 bits wide: with 8-byte pointers, a payload of 0xFFFFFFF8 plus the 16-byte
    // record would wrap to 8, too little even for the record.
    if (payloadBytes > 0xFFFFFFFFu - CleanupRecordBytes)
        return nullptr;
    u8* const record = static_cast<u8*>(Allocator->Alloc(CleanupRecordBytes + payloadBytes));
    if (!record)
        return nullptr;
    std::memcpy(record, &callback, sizeof(callback));
    std::memcpy(record + sizeof(callback), &CleanupHead, sizeof(CleanupHead));
    // From here the callback will run at scope end, so the caller must fill the payload, which is
    // returned uninitialised.
    CleanupHead = record;
    return record + CleanupRecordBytes;
}
