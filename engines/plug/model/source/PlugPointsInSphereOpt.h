#pragma once
// CPlugPointsInSphereOpt: a precomputed set of points in the unit sphere,
// with an 8-byte record per point; nothing here fills it, it loads, saves and
// copies like other nods.

#include "FastBuffer.h"
#include "GmVec.h"
#include "Plug.h"

constexpr u32 PlugClassId_PointsInSphereOpt = 0x09066000u;

class CPlugPointsInSphereOpt : public CPlug
{
    MW_DECLARE_CLASS(CPlugPointsInSphereOpt, CPlug)
public:
    CPlugPointsInSphereOpt();
    ~CPlugPointsInSphereOpt() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug; their meaning belongs to whoever made them.
    CFastBuffer<u64> Items;
    CFastBuffer<GmVec3> Points;
};
