#pragma once
// CPlugPoissonDiscDistribution: a precomputed Poisson-disc set of 2-D points;
// nothing here fills it, it loads, saves and copies like other nods.

#include "FastBuffer.h"
#include "GmVec.h"
#include "Plug.h"

constexpr u32 PlugClassId_PoissonDiscDistribution = 0x090AE000u;

class CPlugPoissonDiscDistribution : public CPlug
{
    MW_DECLARE_CLASS(CPlugPoissonDiscDistribution, CPlug)
public:
    CPlugPoissonDiscDistribution();
    ~CPlugPoissonDiscDistribution() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug; their meaning belongs to whoever made them.
    f32 Radius = 0.f;
    u32 IsSet = 0;
    CFastBuffer<GmVec2> Points;
};
