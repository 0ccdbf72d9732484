#pragma once
// CPlugIconIndex: an icon's identifier with six numbers, six identifiers and
// two reals. The Plug factory alone creates it; nothing in the importer reads
// the values, which are kept so that a file written back holds them.
//
// Each chunk repeats the payload of the one before it and adds to it:
// 0x09093000 the Id and the six Values (stored in the order 0, 2, 4, 1, 3, 5),
// 0x09093001 Nat1, 0x09093002 Nat2, Real1 and Real2, 0x09093003 the six Ids.
// Only 0x09093003 is written; the older ids 0x0702B000 to 0x0702B003 read as
// the current ones.

#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugIconIndex_Count = 6;

class CPlugIconIndex : public CMwNod
{
    MW_DECLARE_CLASS(CPlugIconIndex, CMwNod)
public:
    CPlugIconIndex();

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &Id; }

    CMwId Id;
    u32 Values[PlugIconIndex_Count];
    CMwId Ids[PlugIconIndex_Count];
    u32 Nat1 = 0;
    u32 Nat2 = 0;
    f32 Real1 = 0.0f;
    f32 Real2 = 0.0f;
};
