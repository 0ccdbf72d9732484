#pragma once
// CPlugCharPhyRecoilModel: the recoil tuning a character physics model owns;
// data only, created, saved and loaded.

#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_CharPhyRecoilModel = 0x090E0000u;

class CPlugCharPhyRecoilModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhyRecoilModel, CMwNod)
public:
    CPlugCharPhyRecoilModel();
    ~CPlugCharPhyRecoilModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    CMwId Id;
    u32 NatParam = 150;
    f32 RealParamA = 1.04f;
    f32 RealParamB = 0.0f;
};
