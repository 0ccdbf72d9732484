#pragma once
// CPlugFxLensDirtGen: how dirt spots are drawn on the camera lens from one
// sprite of an atlas: how many, how large and how bright. The lens flare array
// owns a list of them and regenerates its spots from them after each load.
// AtlasId is also the nod's identifier.

#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_FxLensDirtGen = 0x090CB000u;

class CPlugFxLensDirtGen : public CMwNod
{
    MW_DECLARE_CLASS(CPlugFxLensDirtGen, CMwNod)
public:
    CPlugFxLensDirtGen();
    ~CPlugFxLensDirtGen() override;

    CMwId* GetIdPtr() override { return &AtlasId; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwId AtlasId;
    u32 Count = 100;
    f32 ScreenSizeYMin = 0.02f;
    f32 ScreenSizeYMax = 0.05f;
    f32 Intens_Min = 0.5f;
    f32 Intens_Max = 1.0f;
};
