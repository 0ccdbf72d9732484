#pragma once
// CPlugTrainWagonModelCustom: the motion values a customised item gives its
// wagon.

#include "MwNod.h"

constexpr u32 PlugClassId_TrainWagonModelCustom = 0x09121000u;

class CPlugTrainWagonModelCustom : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrainWagonModelCustom, CMwNod)
public:
    CPlugTrainWagonModelCustom();
    ~CPlugTrainWagonModelCustom() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 Accel = 0.0f;
    f32 Speed = 0.0f;
    f32 Mass = 0.0f;
};
