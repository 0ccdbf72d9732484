#include "SystemArchiveNodIndexMap.h"

#include <bit>
#include <cstdint>

namespace
{

// The slots of a map that holds its first entry.
constexpr u32 InitialSlotCount = 1024;

// Nods come from the allocator, so the low bits of their addresses are nearly
// always the same: the address is multiplied by 2^64 / phi, which spreads all
// its bits into the high ones, and the slot number is the top bits of that
// (slotCount is a power of two).
u32 SlotOfKey(const void* key, u32 slotCount)
{
    const u64 mixed = u64(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return u32(mixed >> (64 - std::countr_zero(slotCount)));
}

} // namespace

const u32* CSystemArchiveNodIndexMap::Find(const void* key) const
{
    if (Slots.empty() || !key)
        return nullptr;
    const SSlot& slot = Slots[FindSlot(key)];
    return slot.Key ? &slot.Index : nullptr;
}

u32 CSystemArchiveNodIndexMap::FindOrAdd(const void* key, u32 index, bool* added)
{
    *added = false;
    if (!Slots.empty())
    {
        const SSlot& slot = Slots[FindSlot(key)];
        if (slot.Key)
            return slot.Index;
    }
    // Growing keeps at least half of the slots free, so that probes stay short
    // and always end at a free slot.
    if (2 * (u64(Count) + 1) > Slots.size())
        Grow();
    SSlot& slot = Slots[FindSlot(key)];
    slot.Key = key;
    slot.Index = index;
    Count++;
    *added = true;
    return index;
}

void CSystemArchiveNodIndexMap::Clear()
{
    for (SSlot& slot : Slots)
        slot = SSlot();
    Count = 0;
}

u32 CSystemArchiveNodIndexMap::FindSlot(const void* key) const
{
    const u32 mask = u32(Slots.size() - 1);
    u32 at = SlotOfKey(key, u32(Slots.size()));
    while (Slots[at].Key && Slots[at].Key != key)
        at = (at + 1) & mask;
    return at;
}

void CSystemArchiveNodIndexMap::Grow()
{
    std::vector<SSlot> old;
    old.swap(Slots);
    Slots.resize(old.empty() ? InitialSlotCount : old.size() * 2);
    for (const SSlot& slot : old)
        if (slot.Key)
            Slots[FindSlot(slot.Key)] = slot;
}
