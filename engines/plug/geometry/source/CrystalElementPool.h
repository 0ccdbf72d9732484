#pragma once
// CCrystalElementPool: where a crystal keeps the records of one element kind
// (vertices, edges or faces), reached through generational handles.
//
// A handle is (slot index << 10) | (generation & 0x3FF): the slot index takes
// bits 10 to 29, so a table holds at most 2^20 slots. A handle resolves only
// while its slot is in use with the same generation, so a handle kept across a
// rebuild finds nothing instead of a record that took the slot since.
//
// Records live in blocks of 1024 that are only freed together (Clear): a
// record never moves, and pointers to it stay good while the pool is not
// cleared. Used slots form a list pushed at its head, so iteration visits the
// elements in the reverse order of their allocation ("pool order"). Single
// elements are never freed.
//
// The handle table travels in files (ArchiveTable). A table read from a file is
// checked before it is trusted: more slots than 20 bits index, a next index
// past the table, or a list that loops, repeats a slot or holds a slot of the
// other state, or a used slot the used list does not reach fails the read, so
// that no walk can run past the slot count or for ever and every handle that
// resolves finds a record.

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastBuffer.h"

// The invalid handle; it also ends every slot list.
constexpr u32 CrystalHandle_None = 0x7FFFFFFFu;
constexpr u32 CrystalPool_MaxSlots = 1u << 20;
constexpr u32 CrystalPool_BlockItems = 1024;

inline u32 CrystalHandle_Make(u32 slot, u32 generation)
{
    return (slot << 10) | (generation & 0x3FFu);
}
inline u32 CrystalHandle_GetSlot(u32 handle)
{
    return (handle >> 10) & 0xFFFFFu;
}

struct SCrystalSlot
{
    u32 IsFree = 1;
    u32 Next = CrystalHandle_None;
    u32 Generation = 0;
    u32 Item = CrystalHandle_None; // index of the record in the blocks
};

// Where an iteration stands: the current handle, a running position 0, 1, 2 ...
// and the slot index; all three start at -1.
struct SCrystalPoolIterator
{
    u32 Handle = 0xFFFFFFFFu;
    u32 Position = 0xFFFFFFFFu;
    u32 Slot = 0xFFFFFFFFu;
};

template <class T>
class CCrystalElementPool
{
public:
    CCrystalElementPool() = default;
    ~CCrystalElementPool() { Clear(); }
    CCrystalElementPool(const CCrystalElementPool&) = delete;
    CCrystalElementPool& operator=(const CCrystalElementPool&) = delete;

    // A new record (default state) and its handle; null when 2^20 slots are used.
    T* Alloc(u32* handle)
    {
        u32 slot = FreeSlotHead;
        if (slot != CrystalHandle_None)
            FreeSlotHead = Slots[slot].Next;
        else
        {
            if (Slots.Count >= CrystalPool_MaxSlots)
                return nullptr;
            slot = Slots.Count;
            Slots.Add(SCrystalSlot{});
        }
        SCrystalSlot& entry = Slots[slot];
        T* record = NewItem(&entry.Item);
        entry.IsFree = 0;
        entry.Next = UsedSlotHead;
        UsedSlotHead = slot;
        Count++;
        *handle = CrystalHandle_Make(slot, entry.Generation);
        return record;
    }

    T* Get(u32 handle) const
    {
        const u32 slot = CrystalHandle_GetSlot(handle);
        if (handle == CrystalHandle_None || slot >= Slots.Count)
            return nullptr;
        const SCrystalSlot& entry = Slots[slot];
        if (entry.IsFree || entry.Item == CrystalHandle_None || ((entry.Generation ^ handle) & 0x3FFu) != 0)
            return nullptr;
        return ItemAt(entry.Item);
    }

    // The next element of the used list (the first one from a fresh iterator),
    // or null at its end.
    T* Next(SCrystalPoolIterator& it) const
    {
        const u32 slot = it.Slot == 0xFFFFFFFFu ? UsedSlotHead : Slots[it.Slot].Next;
        if (slot == CrystalHandle_None || slot >= Slots.Count)
        {
            it = SCrystalPoolIterator{};
            return nullptr;
        }
        it.Slot = slot;
        it.Position++;
        it.Handle = CrystalHandle_Make(slot, Slots[slot].Generation);
        return ItemAt(Slots[slot].Item);
    }

    // Calls f(record, handle) for every element in pool order.
    template <class F>
    void ForEach(F&& f) const
    {
        SCrystalPoolIterator it;
        while (T* record = Next(it))
            f(*record, it.Handle);
    }

    void Clear()
    {
        for (u32 b = 0; b < Blocks.Count; b++)
            delete[] Blocks[b];
        Blocks.Free();
        LastBlockCount = 0;
        Slots.Free();
        FreeSlotHead = CrystalHandle_None;
        UsedSlotHead = CrystalHandle_None;
        Count = 0;
    }

    // Writes the table, or reads one and re-creates one default record per used
    // slot. False (after the read-failure path) when the table read is unsound;
    // the pool is then left empty.
    bool ArchiveTable(CClassicArchive* archive)
    {
        if (archive->IsWriting)
        {
            archive->WriteNat32(Slots.Count);
            for (u32 i = 0; i < Slots.Count; i++)
            {
                archive->WriteBool(Slots[i].IsFree);
                archive->WriteNat32(Slots[i].Generation & 0x3FFu);
                archive->WriteNat32(Slots[i].Next);
            }
            archive->WriteNat32(FreeSlotHead);
            archive->WriteNat32(UsedSlotHead);
            return true;
        }
        Clear();
        u32 count = 0;
        archive->ReadNat32(&count);
        if (!FastArray_CheckArchivedCount(count))
            return false;
        if (count > CrystalPool_MaxSlots || !FastArray_CheckArchivedBytes(archive, count, 12))
            return Refuse();
        Slots.SetCount(count);
        for (u32 i = 0; i < count; i++)
        {
            SCrystalSlot& entry = Slots[i];
            archive->ReadBool(&entry.IsFree);
            entry.IsFree = entry.IsFree != 0;
            archive->ReadNat32(&entry.Generation);
            entry.Generation &= 0x3FFu;
            archive->ReadNat32(&entry.Next);
            entry.Item = CrystalHandle_None;
        }
        archive->ReadNat32(&FreeSlotHead);
        archive->ReadNat32(&UsedSlotHead);
        if (!IsTableSound())
            return Refuse();
        for (u32 slot = UsedSlotHead; slot != CrystalHandle_None; slot = Slots[slot].Next)
        {
            NewItem(&Slots[slot].Item);
            Count++;
        }
        return true;
    }

    u32 Count = 0; // elements in use
    CFastBuffer<SCrystalSlot> Slots;
    u32 FreeSlotHead = CrystalHandle_None;
    u32 UsedSlotHead = CrystalHandle_None;

private:
    T* ItemAt(u32 item) const { return &Blocks[item >> 10][item & 0x3FFu]; }

    T* NewItem(u32* index)
    {
        if (!Blocks.Count || LastBlockCount == CrystalPool_BlockItems)
        {
            Blocks.Add(new T[CrystalPool_BlockItems]);
            LastBlockCount = 0;
        }
        *index = (Blocks.Count - 1) * CrystalPool_BlockItems + LastBlockCount;
        T* record = &Blocks[Blocks.Count - 1][LastBlockCount++];
        *record = T{};
        return record;
    }

    // Every next index in range, each list visiting slots of its own state at
    // most once, and every used slot on the used list (the records are made
    // for the slots that list reaches: a used slot off it would hold none).
    bool IsTableSound() const
    {
        CFastBuffer<u8> seen;
        seen.SetCount(Slots.Count);
        seen.Fill(0);
        for (u32 i = 0; i < Slots.Count; i++)
            if (Slots[i].Next != CrystalHandle_None && Slots[i].Next >= Slots.Count)
                return false;
        const u32 heads[2] = {FreeSlotHead, UsedSlotHead};
        for (u32 list = 0; list < 2; list++)
        {
            const u32 wantedFree = list == 0 ? 1u : 0u;
            for (u32 slot = heads[list]; slot != CrystalHandle_None; slot = Slots[slot].Next)
            {
                if (slot >= Slots.Count || seen[slot] || Slots[slot].IsFree != wantedFree)
                    return false;
                seen[slot] = 1;
            }
        }
        for (u32 i = 0; i < Slots.Count; i++)
            if (!Slots[i].IsFree && !seen[i])
                return false;
        return true;
    }

    bool Refuse()
    {
        Clear();
        ClassicLog_LogLine("[Plug] CCrystal: the handle table of an element pool is unsound");
        ClassicArchive_OnReadFailure();
        return false;
    }

    CFastBuffer<T*> Blocks;
    u32 LastBlockCount = 0;
};
