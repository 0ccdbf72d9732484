#pragma once
// CPlugFxLightning: lightning settings. The values' meaning is the renderer's;
// this program stores and defaults them. LightningReal5 to 7 and LightningNat0
// are never stored.

#include "FastBuffer.h"
#include "GmVec.h"
#include "Plug.h"

constexpr u32 PlugClassId_FxLightning = 0x090D8000u;

class CPlugFxLightning : public CPlug
{
    MW_DECLARE_CLASS(CPlugFxLightning, CPlug)
public:
    CPlugFxLightning();
    ~CPlugFxLightning() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* LightningRef = nullptr;      // counted
    CFastBuffer<CMwNod*> LightningNods;  // counted
    GmVec3 LightningVec = {0.25f, 0.25f, 1.0f};
    f32 LightningReal4 = 3.0f;
    f32 LightningReal5 = 0.0f;
    f32 LightningReal6 = 0.0f;
    f32 LightningReal[4] = {2.0f, 30.0f, 0.5f, 1.0f}; // LightningReal0 to LightningReal3
    f32 LightningReal7 = 3000.0f;
    u32 LightningNat0 = 8;
};
