#pragma once
// CSystemArchiveNodIndexMap: the object-file writer's node table by pointer,
// from a nod (or fid) to its index in the table.
//
// A save looks every reference up, and a large file holds tens of thousands of
// nods: the map keeps its entries in one array (open addressing, linear
// probing over a power-of-two number of slots, at most half of them used), so
// that an entry costs no allocation of its own and a lookup touches one or two
// neighbouring slots. The null pointer marks a free slot and cannot be stored.
//
// The map owns its slot array. No lock: one writer uses it at a time.

#include "ClassicTypes.h"

#include <vector>

class CSystemArchiveNodIndexMap
{
public:
    // The index of key, or null when the map does not hold it.
    const u32* Find(const void* key) const;
    // The index of key; when the map does not hold it, index is stored for it
    // first and *added is set. key must not be null.
    u32 FindOrAdd(const void* key, u32 index, bool* added);
    // Empty again; the slots stay for the next save.
    void Clear();

private:
    struct SSlot
    {
        const void* Key = nullptr; // null: free
        u32 Index = 0;
    };

    // The slot holding key, or the free slot where it would go.
    u32 FindSlot(const void* key) const;
    // Twice the slots (at least the first few), every entry placed again.
    void Grow();

    std::vector<SSlot> Slots;
    u32 Count = 0;
};
