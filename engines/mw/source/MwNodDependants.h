#pragma once
// CMwNodDependantTable: the lists of watchers of the nods that have any, kept
// outside the nods (watchers are rare) in one process-wide table, addressed by
// the nod's 16-bit DependantsIndex.
//
// Entry 0 is never used, so index 0 means "no list". A free entry keeps its
// storage for the next user, and its Count word holds the free-list link as an
// offset: the next free entry after index i is i + 1 + that word. A zero-filled
// table is therefore a free list in index order, which is why the table grows
// by zero-filling. Entries are addressed by index, never by pointer, across a
// growth.
//
// Since the index is 16 bits wide, the table never grows beyond 65536 entries:
// at most 65535 nods have watchers at a time, and taking one more entry fails
// (logged) instead of handing out an index that the nod could not hold.
//
// The table exists between CMwNod::MwNod_StaticInit and CMwNod_StaticShutdown
// and is touched on the main thread only.

#include "FastArray.h"
#include "MwNod.h"

// The table's length at creation, and its growth step.
constexpr u32 MwNodDependants_InitialLength = 8000;
constexpr u32 MwNodDependants_GrowStep = 4000;
// The most entries a 16-bit index can address (index 0 unused).
constexpr u32 MwNodDependants_MaxLength = 0x10000;
// Room made in a list when it is taken.
constexpr u32 MwNodDependants_InitialWatchers = 4;

class CMwNodDependantTable
{
public:
    CMwNodDependantTable() = default;
    // Frees every entry's storage.
    ~CMwNodDependantTable() = default;

    CMwNodDependantTable(const CMwNodDependantTable&) = delete;
    CMwNodDependantTable& operator=(const CMwNodDependantTable&) = delete;

    // MwNodDependants_InitialLength zero-filled entries; free-list head 1.
    bool Create();

    // A free entry (growing the table when none is left), emptied, with room for
    // MwNodDependants_InitialWatchers: its index, or 0 when the table is full.
    u32 Take();
    // Gives entry index back to the free list (its storage stays).
    void GiveBack(u32 index);

    CFastBuffer<CMwNod*>& GetList(u32 index) { return Entries[index]; }
    u32 GetLength() const { return Entries.Count; }
    u32 GetFreeHead() const { return FreeHead; }

    CFastArray<CFastBuffer<CMwNod*>> Entries;
    u32 FreeHead = 0;
};

// The table, or null outside its lifetime.
CMwNodDependantTable* MwNodDependants_Get();
// Made by CMwNod::MwNod_StaticInit, freed by CMwNod_StaticShutdown.
bool MwNodDependants_CreateTable();
void MwNodDependants_DestroyTable();
