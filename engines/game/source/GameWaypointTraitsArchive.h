#pragma once
// CGameWaypointTraitsArchive: the archive a waypoint's traits are written into
// and read from. It is a binary archive over its own memory buffer, bound to an
// outer archive whose direction it takes; in the outer stream the block is
//     u32 0, u32 byte count, the bytes.
// Nod references inside the block are written inline, not through a reference
// table: u32 0xFFFFFFFF for none, else the nod's class id and its whole chunk
// stream.
//
// Reading trusts nothing of the block: ReadInto creates nods only of known,
// creatable classes outside the System engine (whose nods stand for files and
// folders), nests at most GameWaypointTraits_MaxDepth nods deep and keeps every
// read inside the block. Any of these failing drops the whole block: the byte
// count has already kept the outer stream aligned, so the item around the
// traits still loads.

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FastBuffer.h"

class CMwNod;

// Nod references nested deeper than this inside one block fail it.
constexpr u32 GameWaypointTraits_MaxDepth = 16;

class CGameWaypointTraitsArchive : public CClassicArchive
{
public:
    // Reading: the u32 before the block and the block itself are read from
    // outer now.
    explicit CGameWaypointTraitsArchive(CClassicArchive* outer);
    // Writing: the u32 0 and the block are written to outer now.
    ~CGameWaypointTraitsArchive() override;

    void DoNodPtr(CMwNod** nod) override;

    // Reads nod's chunk stream from the block: false (and nod's stream only
    // partly read) when the block is damaged in any of the ways above.
    bool ReadInto(CMwNod* nod);

    // The nods written inline, in order; reading keeps those it created (one
    // reference each, given back by the destructor).
    CFastBuffer<CMwNod*> Nods;

private:
    bool CanCreate(u32 classId) const;

    CClassicArchive* Outer;
    CClassicBufferMemory Memory;
    u32 Depth = 0;
    bool Broken = false;
};
