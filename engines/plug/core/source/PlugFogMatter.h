#pragma once
// CPlugFogMatter: one fog matter (density and colour) as an object of its own.

#include "Plug.h"

constexpr u32 PlugClassId_FogMatter = 0x090D3000u;

class CPlugFogMatter : public CPlug
{
    MW_DECLARE_CLASS(CPlugFogMatter, CPlug)
public:
    CPlugFogMatter();
    ~CPlugFogMatter() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug.
    f32 Density = 0.001f;
    f32 Color[3] = {1.0f, 1.0f, 1.0f};
};
