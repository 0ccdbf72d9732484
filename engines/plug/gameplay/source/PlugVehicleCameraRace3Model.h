#pragma once
// CPlugVehicleCameraRace3Model: the third race camera's parameters. Its body
// of reals, words and tuning items is stored in an order of its own (see the
// source).

#include "PlugCamControlModel.h"

class CPlugVehicleCameraRace3Model : public CPlugCamControlModel
{
    MW_DECLARE_CLASS(CPlugVehicleCameraRace3Model, CPlugCamControlModel)
public:
    CPlugVehicleCameraRace3Model();
    ~CPlugVehicleCameraRace3Model() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The old class id had no chunk 0x0A01F005: it is not read as 0x090EF005.
    u32 GetChunkFlags(u32 chunkId) const override;
    CMwId* GetIdPtr() override { return &CamName; }

    CMwId CamName;
    f32 Race3RealA = 0.5f;
    f32 Race3RealB = 90.0f;
    u32 Race3Flag1 = 0;
    u32 Race3Flag2 = 0;
    u32 Race3Nat0 = 0; // not stored
    // Item 7 (index 6) is not stored by any chunk; item 12 has a chunk of its own.
    f32 Race3Reals1[12] = {2.0f, 4.0f, 30.0f, 10.0f, 5.0f, 4.0f, 10.0f, 1.5f, 0.7f, 10.0f, 5.0f, 0.0f};
    u32 Race3Nats[3] = {1, 150, 2000};
    // The mixed run in declaration order: triples 0 to 3, real 0, triple 4,
    // real 1, triples 5 and 6, real 2, triple 7, real 3, triple 8, triple 9
    // (not stored), triples 10 to 16.
    SPlugCamTuning Race3RunTriples[17];
    f32 Race3RunReals[4] = {3.0f, 1.0f, 0.2f, 0.3f};
    f32 Race3Real13 = 0.0f; // not stored
    f32 Race3Real14 = 40.0f;
    CMwNod* Race3Curve1 = nullptr; // counted CFuncKeysReal
    CMwNod* Race3Curve2 = nullptr;
    CMwNod* Race3Curve3 = nullptr;
    SPlugCamTuningBlock Race3Block; // not stored

private:
    void ArchiveBody(CClassicArchive* archive, bool oldForm);
    void ArchiveCurves(CClassicArchive* archive, u32 chunkId);
};
