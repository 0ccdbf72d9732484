/*
 * Lookups and inserts start at key % SlotCount and step to the next slot, wrapping to 0, until a
 * lookup meets its key or either meets a free slot. Insert makes room through Rehash before it
 * calls Store, which relies on a free slot being there. Growth runs through RebuildFrom, which
 * fills a temporary table and takes its array over only once complete, so a failed allocation
 * loses no pairs.
 */
#include "FastHashTable.h"

#include "ClassicMem.h"
#include "ClassicPrime.h"

CFastHashTable::CFastHashTable(u32 expectedCount)
{
    ReplaceSlots(FastHashTable_ComputeSize(expectedCount));
}

CFastHashTable::~CFastHashTable()
{
    ClassicMem_Free(Slots);
}

bool CFastHashTable::Find(u32 key, u32* value) const
{
    const u32 slot = FindSlot(key);
    if (slot == 0xFFFFFFFFu)
        return false;
    *value = Slots[slot].Value;
    return true;
}

u32 CFastHashTable::FindSlot(u32 key) const
{
    // Without slots the modulo below would divide by zero, and the free key would match an unused
    // slot.
    if (SlotCount == 0 || Count == 0 || key == FastHashTable_FreeKey)
        return 0xFFFFFFFFu;
    u32 slot = key % SlotCount;
    // At most SlotCount steps: a full table (which inserts never make) still ends.
    for (u32 step = 0; step < SlotCount; step++)
    {
        if (Slots[slot].Key == key)
            return slot;
        if (Slots[slot].Key == FastHashTable_FreeKey)
            return 0xFFFFFFFFu;
        slot = slot + 1 == SlotCount ? 0 : slot + 1;
    }
    return 0xFFFFFFFFu;
}

u32* CFastHashTable::GetValuePtr(u32 key)
{
    // The pointer leads into the slot array, so an insert that rehashes leaves it dangling.
    const u32 slot = FindSlot(key);
    return slot == 0xFFFFFFFFu ? nullptr : &Slots[slot].Value;
}

bool CFastHashTable::Insert(u32 key, u32 value)
{
    if (key == FastHashTable_FreeKey)
        return false;
    // With 7 slots, 5 pairs give 20 < 21 and need no rehash, while 6 give 24 and do. If growing
    // fails, the pair still goes in as long as a slot is free; on a full table Store would never
    // end.
    if (u64(Count) * 4 >= u64(SlotCount) * 3 && !Rehash() && Count >= SlotCount)
        return false;
    Store(key, value);
    Count++;
    return true;
}

void CFastHashTable::Reset(u32 expectedCount)
{
    if (expectedCount != 0xFFFFFFFFu)
    {
        const u32 size = FastHashTable_ComputeSize(expectedCount);
        // New slots come already free with the count at 0. If they cannot be had, the old array is
        // cleared in place below.
        if (size < SlotCount && ReplaceSlots(size))
            return;
    }
    for (u32 i = 0; i < SlotCount; i++)
        Slots[i].Key = FastHashTable_FreeKey;
    Count = 0;
}

bool CFastHashTable::ReplaceSlots(u32 slotCount)
{
    SHashSlot* const slots = static_cast<SHashSlot*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(slotCount, sizeof(SHashSlot))));
    if (!slots)
        return false;
    for (u32 i = 0; i < slotCount; i++)
        slots[i] = {FastHashTable_FreeKey, 0};
    ClassicMem_Free(Slots);
    Slots = slots;
    SlotCount = slotCount;
    Count = 0;
    return true;
}

bool CFastHashTable::Grow(u32 expectedCount)
{
    CFastHashTable rebuilt;
    if (!rebuilt.RebuildFrom(*this, FastHashTable_ComputeSize(expectedCount)))
        return false;
    // The rebuilt storage takes the place of ours; ours leaves with the temporary.
    SHashSlot* const oldSlots = Slots;
    Slots = rebuilt.Slots;
    Count = rebuilt.Count;
    SlotCount = rebuilt.SlotCount;
    rebuilt.Slots = oldSlots;
    return true;
}

bool CFastHashTable::RebuildFrom(const CFastHashTable& other, u32 slotCount)
{
    if (slotCount == 0xFFFFFFFFu)
        slotCount = FastHashTable_ComputeSize(other.Count);
    // A probe must always end at a free slot, so the pairs need one spare.
    if (&other == this || slotCount <= other.Count)
        return false;
    CFastHashTable rebuilt;
    if (!rebuilt.ReplaceSlots(slotCount))
        return false;
    for (u32 i = 0; i < other.SlotCount; i++)
        if (other.Slots[i].Key != FastHashTable_FreeKey)
            rebuilt.Store(other.Slots[i].Key, other.Slots[i].Value);
    rebuilt.Count = other.Count;
    ClassicMem_Free(Slots);
    Slots = rebuilt.Slots;
    Count = rebuilt.Count;
    SlotCount = rebuilt.SlotCount;
    // The temporary's destructor would otherwise free the array this table has just taken over.
    rebuilt.Slots = nullptr;
    return true;
}

void CFastHashTable::Store(u32 key, u32 value)
{
    u32 slot = key % SlotCount;
    while (Slots[slot].Key != FastHashTable_FreeKey)
        slot = slot + 1 == SlotCount ? 0 : slot + 1;
    Slots[slot] = {key, value};
}
