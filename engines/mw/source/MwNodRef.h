#pragma once
// Counted references to nods.
//
// The holder rule, used wherever a counted reference changes: to store nod n
// where nod o was, add a reference to n (when not null) before releasing o
// (when not null), and do nothing at all when n is o. MwNod_SetRef applies it to
// a plain pointer; CMwNodRef is a holder that applies it itself.
//
// Arrays of counted nods are CFastBuffer<CMwNod*> (one reference per non-null
// item; slots beyond the count are always null) or CFastBuffer<CMwNodRef>. The
// counted operations on them are the free functions below (MwNodBuffer_* and
// MwNodRefBuffer_*), since the array templates belong to the Classic core.
//
// Reading: an archived count above FastArray_MaxArchivedCount is corrupt. It
// goes through the archive's read-failure path, leaves the array empty and
// allocates nothing; the function answers false.

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwNod.h"

class CClassicArchive;

// The holder rule on a plain pointer slot.
inline void MwNod_SetRef(CMwNod*& slot, CMwNod* nod)
{
    if (slot == nod)
        return;
    if (nod)
        nod->AddRef();
    CMwNod* old = slot;
    slot = nod;
    if (old)
        old->Release();
}

// The same on a slot typed as a subclass: the slot is never reached through a
// CMwNod*& cast, which the aliasing rules forbid.
template <class T>
void MwNod_SetTypedRef(T*& slot, T* nod)
{
    CMwNod* held = slot;
    MwNod_SetRef(held, nod);
    slot = static_cast<T*>(held);
}

// A holder of one counted reference (null allowed).
class CMwNodRef
{
public:
    CMwNodRef() = default;
    explicit CMwNodRef(CMwNod* nod) { Set(nod); }
    ~CMwNodRef()
    {
        if (Nod)
            Nod->Release();
    }
    CMwNodRef(const CMwNodRef& other) { Set(other.Nod); }
    CMwNodRef& operator=(const CMwNodRef& other)
    {
        Set(other.Nod);
        return *this;
    }
    // Moves hand the reference over without counting.
    CMwNodRef(CMwNodRef&& other) noexcept : Nod(other.Nod) { other.Nod = nullptr; }
    CMwNodRef& operator=(CMwNodRef&& other) noexcept
    {
        if (this != &other)
        {
            CMwNod* old = Nod;
            Nod = other.Nod;
            other.Nod = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    void Set(CMwNod* nod) { MwNod_SetRef(Nod, nod); }
    CMwNod* Get() const { return Nod; }
    CMwNod* operator->() const { return Nod; }
    explicit operator bool() const { return Nod != nullptr; }

    CMwNod* Nod = nullptr;
};

// CFastBuffer<CMwNod*>, counted.

// Grows by one and stores nod (counted) in the new last slot. False when no
// room could be had.
bool MwNodBuffer_AddNod(CFastBuffer<CMwNod*>& nods, CMwNod* nod);
// Releases and nulls the slots [start, start + n) (cut at the count), moves the
// later items down by n (their counts unchanged) and nulls the vacated slots.
void MwNodBuffer_RemoveNodRange(CFastBuffer<CMwNod*>& nods, u32 start, u32 n);
// Releases every item and nulls its slot; count 0, storage kept.
void MwNodBuffer_ReleaseAll(CFastBuffer<CMwNod*>& nods);
// One more reference on every non-null item.
void MwNodBuffer_AddRefAll(CFastBuffer<CMwNod*>& nods);
// The index of nod; appended with a reference when absent. 0xFFFFFFFF when it
// had to be appended and no room could be had.
u32 MwNodBuffer_AddUniqueRef(CFastBuffer<CMwNod*>& nods, CMwNod* nod);
// nods becomes a copy of source, with one reference per copied nod (the old
// items released).
bool MwNodBuffer_Copy(CFastBuffer<CMwNod*>& nods, const CFastBuffer<CMwNod*>& source);

// The written half of the lists of references: the count (WriteNat32), then
// each reference through DoNodPtr.
void MwNodList_Write(CClassicArchive* archive, CMwNod* const* nods, u32 count);

// The form "u32 10 (written 10, read and not checked), u32 count, the
// references (DoNodPtr)", each read reference stored with the holder rule.
// Reading releases the old items first. False when the read failed.
bool MwNodBuffer_ArchiveNods(CFastBuffer<CMwNod*>& nods, CClassicArchive* archive);

// CFastBuffer<CMwNodRef>.

// The count alone (DoNat32). Reading releases the old items, frees the storage
// and makes exactly count null holders; the caller then archives each item.
bool MwNodRefBuffer_ArchiveCount(CFastBuffer<CMwNodRef>& nods, CClassicArchive* archive);
// The count, then each holder through CClassicArchive::DoNodRef.
bool MwNodRefBuffer_ArchiveAll(CFastBuffer<CMwNodRef>& nods, CClassicArchive* archive);

// CFastArray<CMwNod*>, not counted: the count, then each pointer through
// DoNodPtr as it comes.
bool MwNodArray_Archive(CFastArray<CMwNod*>& nods, CClassicArchive* archive);
