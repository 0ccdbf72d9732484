#pragma once
// CFastHashTable: the engine's small map from u32 keys to u32 values, open
// addressing with linear probing over a prime number of slots
// (FastHashTable_ComputeSize). Key 0xFFFFFFFF marks a free slot and so cannot be
// stored. The table rehashes before it passes three quarters full, so a free
// slot always ends a probe. Keys are not checked for duplicates: a key inserted
// twice is stored twice and found at its first place along the probe.
//
// The table owns its slot array (ClassicMem_Alloc). No lock: one owner at a time.

#include "ClassicTypes.h"

struct SHashSlot
{
    u32 Key;
    u32 Value;
};

constexpr u32 FastHashTable_FreeKey = 0xFFFFFFFFu;

class CFastHashTable
{
public:
    // No slots; the first insert makes them.
    CFastHashTable() = default;
    // FastHashTable_ComputeSize (expectedCount) free slots.
    explicit CFastHashTable(u32 expectedCount);
    virtual ~CFastHashTable();

    CFastHashTable(const CFastHashTable&) = delete;
    CFastHashTable& operator=(const CFastHashTable&) = delete;

    // 1 and *value when the key is present, else 0 (value untouched).
    bool Find(u32 key, u32* value) const;
    // The slot holding the key, or 0xFFFFFFFF (also when the table has no slots).
    u32 FindSlot(u32 key) const;
    bool Contains(u32 key) const { return FindSlot(key) != 0xFFFFFFFFu; }
    // The stored value of the key, or null when it is absent (callers that know
    // the key is there still get a checked answer rather than a stray slot).
    u32* GetValuePtr(u32 key);
    // Stores the pair in the first free slot of the key's probe, rehashing first
    // when 4 x count >= 3 x slot count. False, with nothing stored, for the free
    // key 0xFFFFFFFF or when the table is full and could not grow.
    bool Insert(u32 key, u32 value);
    // Every slot freed, count 0. With an expected count other than 0xFFFFFFFF
    // whose computed size is below the slot count, the slots shrink to it first.
    void Reset(u32 expectedCount);
    // Every slot freed, the storage kept.
    void Clear() { Reset(0xFFFFFFFFu); }
    // Rebuilds over FastHashTable_ComputeSize (expectedCount) slots, keeping
    // the pairs; false (unchanged) when they could not be had or would not hold
    // the pairs.
    bool Grow(u32 expectedCount);
    // This table becomes a copy of other's pairs, inserted in other's slot order
    // over slotCount slots (0xFFFFFFFF: FastHashTable_ComputeSize of other's
    // count). False, with this table unchanged, when the slots could not be had
    // or are too few for other's pairs.
    bool RebuildFrom(const CFastHashTable& other, u32 slotCount);

    u32 GetCount() const { return Count; }
    u32 GetSlotCount() const { return SlotCount; }

    // Fields, in order.
    SHashSlot* Slots = nullptr;
    u32 Count = 0;
    u32 SlotCount = 0;

private:
    // A new array of slotCount free slots in place of the old one (whose pairs are
    // dropped); false when it could not be had (unchanged).
    bool ReplaceSlots(u32 slotCount);
    // Grow (2 x count + 2), the step an insert takes at three quarters full.
    bool Rehash() { return Grow(2 * Count + 2); }
    // The first free slot of the key's probe (the table is never full here).
    void Store(u32 key, u32 value);
};
