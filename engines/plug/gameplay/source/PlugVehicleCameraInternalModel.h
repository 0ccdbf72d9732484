#pragma once
// CPlugVehicleCameraInternalModel: the in-car camera's parameters.

#include "PlugCamControlModel.h"

class CPlugVehicleCameraInternalModel : public CPlugCamControlModel
{
    MW_DECLARE_CLASS(CPlugVehicleCameraInternalModel, CPlugCamControlModel)
public:
    CPlugVehicleCameraInternalModel();
    ~CPlugVehicleCameraInternalModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &CamName; }

    CMwId CamName;
    u32 InternalFlag = 1;
    GmVec3 InternalPos = {0.0f, 1.5f, 0.7f};
    GmVec3 InternalVec2 = {0, 0, 0};
    f32 InternalReal = 80.0f;
    GmVec3 InternalVec3 = {0.0f, 1.15f, 0.35f}; // not stored
    GmVec3 InternalVec4 = {0.0f, 1.15f, 0.35f};
    // Not stored. The words no default was given for are 0.
    SPlugCamTuningBlock InternalBlock;
    f32 InternalReal2 = 0.95f; // not stored
};
