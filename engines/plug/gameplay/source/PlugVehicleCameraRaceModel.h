#pragma once
// CPlugVehicleCameraRaceModel: the first race camera's parameters.

#include "PlugCamControlModel.h"

class CPlugVehicleCameraRaceModel : public CPlugCamControlModel
{
    MW_DECLARE_CLASS(CPlugVehicleCameraRaceModel, CPlugCamControlModel)
public:
    CPlugVehicleCameraRaceModel();
    ~CPlugVehicleCameraRaceModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &CamName; }

    CMwId CamName;
    f32 RaceReal0 = 60.0f;
    f32 RaceReal1 = 0.5f;
    // Stored, though no default was ever given: identity and false, so that a
    // new camera saves the same bytes every time.
    GmIso4 RaceLocation;
    u32 RaceFlag = 0;
    f32 RaceReal2 = 0.1f;
    f32 RaceReal3 = 3.5f;
    f32 RaceReal4 = 4.0f;
    f32 RaceReal5 = 1.0f; // not stored
    f32 RaceReal6 = 20.0f;
    f32 RaceReal7 = 60.0f;
};
