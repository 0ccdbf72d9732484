#pragma once
// CPlugVehicleCameraRace2Model: the second race camera's parameters.

#include "PlugCamControlModel.h"

class CPlugVehicleCameraRace2Model : public CPlugCamControlModel
{
    MW_DECLARE_CLASS(CPlugVehicleCameraRace2Model, CPlugCamControlModel)
public:
    CPlugVehicleCameraRace2Model();
    ~CPlugVehicleCameraRace2Model() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The chunks of an older class id (0x0A026000 and 0x0A026001), read as
    // the current ones with their flags and never written.
    u32 GetChunkFlags(u32 chunkId) const override;
    CMwId* GetIdPtr() override { return &CamName; }

    CMwId CamName;
    f32 Race2Reals[5] = {0.1f, 3.5f, 4.0f, 0.5f, 75.0f};
    SPlugCamTuning Race2Triples[15];
    f32 Race2Real16 = 0.5f;
    f32 Race2Real17 = 20.0f;
    u32 Race2Nats[6] = {1000, 200, 1000, 200, 300, 150};
    f32 Race2Real18 = 2.0f;
    f32 Race2Real19 = 19.0f;
    CMwNod* Race2Curve1 = nullptr; // counted CFuncKeysReal
    CMwNod* Race2Curve2 = nullptr;
    CMwNod* Race2Curve3 = nullptr;
    f32 Race2Real20 = 10.0f;
    f32 Race2Real21 = 5.0f;
    f32 Race2Real22 = 1.5f;
    f32 Race2Real23 = 0.7f;
    u32 Race2Flag = 1;
};
