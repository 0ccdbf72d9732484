#pragma once
// CPlugVehicleVisEmitterModel: an emitter placed on a vehicle: what it emits
// or shows, where, and a few vectors and reals. What they drive belongs to the
// vehicle runtime, which this program does not hold.

#include "GmIso4.h"
#include "MwNod.h"

constexpr u32 PlugClassId_VehicleVisEmitterModel = 0x090E6000u;

class CPlugVehicleVisEmitterModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleVisEmitterModel, CMwNod)
public:
    CPlugVehicleVisEmitterModel();
    ~CPlugVehicleVisEmitterModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // The short record the shared part's old chunk 0x090E800D stores.
    void ArchiveOldRecord(CClassicArchive* archive);

    CMwNod* EmitterRefs[3] = {}; // counted, any class
    CMwNod* EmitterRef4 = nullptr;
    u32 EmitterIndex = 0xFFFFFFFFu;
    u32 EmitterFlag1 = 0;
    u32 EmitterFlag2 = 0;
    GmIso4 Location;
    f32 Range[6] = {};
    u32 EmitterFlag3 = 0;
    f32 EmitterReal1 = 1.0f;
    GmVec3 EmitterVec1 = {0, 0, 0};
    f32 EmitterReal2 = 0.0f;
    GmVec3 EmitterVec2 = {0, 0, 0};
    GmVec3 EmitterVec3 = {0, 0, 0};
    GmVec3 EmitterVec4 = {0, 0, 0};

private:
    void ArchivePlacement(CClassicArchive* archive, u32 chunkId);
    void ArchiveTail(CClassicArchive* archive);
};
