#pragma once
// CGameWaypointSpecialProperty: the waypoint data of an item: a tag ("Spawn",
// "Checkpoint"...), an order number and the script traits attached to it.
//
// Chunks (0x0313B000 and 0x0313B001 are their old ids, read the same way):
//   0x2E009000 (version 2): version 2 the tag (8-bit string) and the order;
//              version 1 a spawn number (the tag becomes "Spawn<n>") and the
//              order; version 0 nothing.
//   0x2E009001 (skippable, version 0): u32 1 and the traits' block
//              (CGameWaypointTraitsArchive) when the traits hold entries, else
//              u32 0 (reading it clears the traits).
// A damaged traits block leaves the traits empty and is logged; the waypoint
// and the item around it still load.

#include "FastString.h"
#include "MwNod.h"

class CScriptTraitsMetadata;

class CGameWaypointSpecialProperty : public CMwNod
{
    MW_DECLARE_CLASS(CGameWaypointSpecialProperty, CMwNod)
public:
    CGameWaypointSpecialProperty();
    ~CGameWaypointSpecialProperty() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastString Tag;
    u32 Order = 0;
    CScriptTraitsMetadata* Traits; // owned, never null

private:
    void ArchiveTagChunk(CClassicArchive* archive, u32 chunkId);
    void ArchiveTraitsChunk(CClassicArchive* archive, u32 chunkId);
};
