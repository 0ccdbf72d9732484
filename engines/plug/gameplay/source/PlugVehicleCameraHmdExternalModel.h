#pragma once
// CPlugVehicleCameraHmdExternalModel: the outside camera of head-mounted
// displays. It has no shake model and stores nothing of its own.

#include "PlugCamControlModel.h"

class CPlugVehicleCameraHmdExternalModel : public CPlugCamControlModel
{
    MW_DECLARE_CLASS(CPlugVehicleCameraHmdExternalModel, CPlugCamControlModel)
public:
    CPlugVehicleCameraHmdExternalModel();
    ~CPlugVehicleCameraHmdExternalModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &CamName; }

    CMwId CamName;
    u32 HmdNat = 2;
    f32 HmdReals[31] = {10, 40, 40, 0.5f, 80, 30, 0.8f, 0.8f, 0.5f, 0.5f, 2.5f, 2, 5,   10,   5,    5,
                        10, 80, 30, 0.5f, 5,  80, 30,   40,   4,    0.01f, 20, 4, 0.3f, 0.5f, 0.6f};
    u32 HmdNat1 = 1;
    u32 HmdNat2 = 1;
    f32 HmdReal = 0.95f;
};
