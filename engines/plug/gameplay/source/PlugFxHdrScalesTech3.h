#pragma once
// CPlugFxHdrScales_Tech3: four HDR scale values of the renderer.

#include "Plug.h"

constexpr u32 PlugClassId_FxHdrScalesTech3 = 0x090F5000u;

class CPlugFxHdrScales_Tech3 : public CPlug
{
    MW_DECLARE_CLASS(CPlugFxHdrScales_Tech3, CPlug)
public:
    CPlugFxHdrScales_Tech3();
    ~CPlugFxHdrScales_Tech3() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 HdrScale[4] = {5.0f, 1.0f, 1.0f, 8.0f}; // HdrScale0 to HdrScale3
};
