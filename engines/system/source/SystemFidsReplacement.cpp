// The folder replacement table: open addressing with linear probing over a
// prime number of slots, keyed by the address of a folder or fid. Removal
// keeps every probe run intact by re-inserting the entries that follow the
// emptied slot and are not in their home slot, up to the next empty slot.
#include "SystemFids.h"

#include "ClassicMem.h"
#include "ClassicPrime.h"
#include "SystemFid.h"

#include <cstring>

namespace
{

struct SReplacementSlot
{
    const CMwNod* Key; // null: free
    CMwNod* Value;
};

// Sized for this many entries when it is first used.
constexpr u32 InitialExpectedCount = 50;

class CReplacementTable
{
public:
    ~CReplacementTable() { ClassicMem_Free(Slots); }

    CMwNod* Find(const CMwNod* key) const
    {
        const u32 slot = FindSlot(key);
        return slot == NoSlot ? nullptr : Slots[slot].Value;
    }

    void Set(const CMwNod* key, CMwNod* value)
    {
        const u32 slot = FindSlot(key);
        if (slot != NoSlot)
        {
            Slots[slot].Value = value;
            return;
        }
        // Grown before it passes three quarters full, so a free slot always
        // ends a probe.
        const u32 expected = Count < InitialExpectedCount ? InitialExpectedCount : 2 * Count + 2;
        if (4 * (Count + 1) > 3 * SlotCount && !Resize(FastHashTable_ComputeSize(expected)))
            return;
        Store(key, value);
        Count++;
    }

    void Remove(const CMwNod* key)
    {
        u32 slot = FindSlot(key);
        if (slot == NoSlot)
            return;
        Slots[slot] = SReplacementSlot{nullptr, nullptr};
        Count--;
        for (u32 next = (slot + 1) % SlotCount; Slots[next].Key; next = (next + 1) % SlotCount)
        {
            if (Home(Slots[next].Key) == next)
                continue;
            const SReplacementSlot moved = Slots[next];
            Slots[next] = SReplacementSlot{nullptr, nullptr};
            Store(moved.Key, moved.Value);
        }
    }

    template <class TVisit>
    void ForEachKey(TVisit visit) const
    {
        for (u32 i = 0; i < SlotCount; i++)
            if (Slots[i].Key)
                visit(Slots[i].Key);
    }

    u32 GetCount() const { return Count; }

private:
    static constexpr u32 NoSlot = 0xFFFFFFFFu;

    u32 Home(const CMwNod* key) const
    {
        const u64 bits = u64(reinterpret_cast<uintptr_t>(key));
        return u32(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 32) % SlotCount;
    }

    u32 FindSlot(const CMwNod* key) const
    {
        if (!SlotCount || !key)
            return NoSlot;
        for (u32 slot = Home(key); Slots[slot].Key; slot = (slot + 1) % SlotCount)
            if (Slots[slot].Key == key)
                return slot;
        return NoSlot;
    }

    // The first free slot of the key's probe (there always is one).
    void Store(const CMwNod* key, CMwNod* value)
    {
        u32 slot = Home(key);
        while (Slots[slot].Key)
            slot = (slot + 1) % SlotCount;
        Slots[slot] = SReplacementSlot{key, value};
    }

    bool Resize(u32 slotCount)
    {
        const u32 bytes = ClassicMem_ArrayBytes(slotCount, sizeof(SReplacementSlot));
        SReplacementSlot* slots = static_cast<SReplacementSlot*>(ClassicMem_Alloc(bytes));
        if (!slots)
            return false;
        std::memset(static_cast<void*>(slots), 0, size_t(slotCount) * sizeof(SReplacementSlot));
        SReplacementSlot* old = Slots;
        const u32 oldCount = SlotCount;
        Slots = slots;
        SlotCount = slotCount;
        for (u32 i = 0; i < oldCount; i++)
            if (old[i].Key)
                Store(old[i].Key, old[i].Value);
        ClassicMem_Free(old);
        return true;
    }

    SReplacementSlot* Slots = nullptr;
    u32 Count = 0;
    u32 SlotCount = 0;
};

CReplacementTable& Table()
{
    static CReplacementTable table;
    return table;
}

// The folder a key is judged by: itself, or a fid's parent.
const CSystemFids* FolderOfKey(const CMwNod* key)
{
    if (key->IsA(SystemClassId_Fid))
        return static_cast<const CSystemFid*>(key)->Parent;
    if (key->IsA(SystemClassId_Fids))
        return static_cast<const CSystemFids*>(key);
    return nullptr;
}

} // namespace

void CSystemFids_SetReplacement(CMwNod* node, CMwNod* replacement)
{
    if (!node)
        return;
    if (replacement)
        Table().Set(node, replacement);
    else if (Table().GetCount())
        Table().Remove(node);
}

CMwNod* CSystemFids_GetReplacement(const CMwNod* node)
{
    return Table().Find(node);
}

void CSystemFids_ForgetReplacementsBelow(const CSystemFids* folder)
{
    if (!folder || Table().GetCount() == 0)
        return;
    CFastBuffer<const CMwNod*> keys;
    Table().ForEachKey([&](const CMwNod* key) {
        const CSystemFids* keyFolder = FolderOfKey(key);
        if (keyFolder && folder->IsSameOrParentOf(keyFolder))
            keys.Add(key);
    });
    for (const CMwNod* key : keys)
        Table().Remove(key);
}

u32 CSystemFids_GetReplacementCount()
{
    return Table().GetCount();
}
