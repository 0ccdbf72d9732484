#pragma once
// CPlugFogVolumeBox: a box of fog, two values beside the volume's name.

#include "PlugFogVolume.h"

constexpr u32 PlugClassId_FogVolumeBox = 0x090D5000u;

class CPlugFogVolumeBox : public CPlugFogVolume
{
    MW_DECLARE_CLASS(CPlugFogVolumeBox, CPlugFogVolume)
public:
    CPlugFogVolumeBox();
    ~CPlugFogVolumeBox() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 Param1 = 0.0f;
    f32 Param2 = 8.0f;
};
