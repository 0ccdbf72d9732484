#pragma once
// CPlugCharVisModelCustom: an item's customisation of its character visual
// model: a flag, sprites (by path or by nod) and five-value records, which the
// item customisation copies into a copy of the archetype's visual model.

#include "FastBuffer.h"
#include "MwNod.h"
#include "PathNodRef.h"

constexpr u32 PlugClassId_CharVisModelCustom = 0x0910A000u;

class CClassicArchive;

struct SCharVisCustomEntry
{
    f32 Real1 = 0.0f;
    f32 Real2 = 0.0f;
    f32 Real3 = 0.0f;
    u32 Bool = 0;
    f32 Real4 = 0.0f;
};

// A list of the records as a count and five words each (Real1, Real2, Real3,
// Bool, Real4); the item models store their visual parameters so too. False
// when the count is more than the stream holds.
bool PlugCharVisCustom_ArchiveEntries(CClassicArchive* archive, CFastBuffer<SCharVisCustomEntry>& entries);

class CPlugCharVisModelCustom : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharVisModelCustom, CMwNod)
public:
    CPlugCharVisModelCustom();
    ~CPlugCharVisModelCustom() override;

    // Sprites as CMwNod reports it, without the information flag 4.
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    u32 Flag = 0;
    CFastBuffer<PathNodRef> Sprites;
    CFastBuffer<SCharVisCustomEntry> Entries;
};

// Sprites: u32 count, then each by path, by nod when the path is empty.
// Reading replaces the list; false (the list empty) when the count cannot be
// in the stream.
bool CharVis_ArchiveSprites(CClassicArchive* archive, CFastBuffer<PathNodRef>& sprites);
