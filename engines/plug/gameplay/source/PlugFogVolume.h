#pragma once
// CPlugFogVolume: a fog volume, named by its identifier. CPlugFogVolumeBox
// (its own file pair) adds the box's two values.

#include "MwId.h"
#include "Plug.h"

constexpr u32 PlugClassId_FogVolume = 0x090D4000u;

class CPlugFogVolume : public CPlug
{
    MW_DECLARE_CLASS(CPlugFogVolume, CPlug)
public:
    CPlugFogVolume();
    ~CPlugFogVolume() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwId Id;
};
