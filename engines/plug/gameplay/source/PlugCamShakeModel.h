#pragma once
// CPlugCamShakeModel: the parameters of a camera shake, which every vehicle
// camera owns. What the values do to the camera is the game's; this program
// stores and defaults them.

#include "MwNod.h"

constexpr u32 PlugClassId_CamShakeModel = 0x0910B000u;

class CPlugCamShakeModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCamShakeModel, CMwNod)
public:
    CPlugCamShakeModel();
    ~CPlugCamShakeModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 ShakeNat1 = 150;
    u32 ShakeNat2 = 150;
    f32 ShakeReal1 = 0.05f;
    f32 ShakeReal2 = 12.0f;
    f32 ShakeReal3 = 1.0f;
    f32 ShakeReal4 = 10.0f;
    f32 ShakeReal5 = 0.75f;
};
