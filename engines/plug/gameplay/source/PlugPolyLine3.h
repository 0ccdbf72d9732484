#pragma once
// CPlugPolyLine3: an ordered list of 3-D points, stored and read back as it
// stands; nothing in this program walks it.

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_PolyLine3 = 0x09118000u;

class CPlugPolyLine3 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugPolyLine3, CMwNod)
public:
    CPlugPolyLine3();
    ~CPlugPolyLine3() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastBuffer<GmVec3> Poss;
};
