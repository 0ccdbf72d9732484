#pragma once
// CPlugVehicleVisModelShared: what every instance of a vehicle's visuals
// shares: its named parts and nodes, its material groups, curves and tuning
// reals, file references and many references to other nods, whose classes
// this class does not fix (the vehicle runtime that uses them is not in this
// program: they are stored and counted only).
//
// Old files stored several copies ("variants") of some tables; only the first
// is kept, so a loaded model saves one copy.

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugVisEntFxModel.h"

class CSystemFid;

constexpr u32 PlugClassId_VehicleVisModelShared = 0x090E8000u;

struct SVehicleVisPartEntry
{
    CMwId PartId1;
    CMwId PartId2;
    CMwId PartId3;
    CMwId PartId4;
    CMwId PartId5;
    u32 PartNat = 0xFFFFFFFFu;
    u32 PartFlag = 1;
};

struct SVehicleVisNodeEntry
{
    u32 IsSuspension = 0;
    u32 NodeFlag = 0;
    u32 NodeNat = 0xFFFFFFFFu;
    CMwId NodeId1;
    CMwId NodeId2;
    CMwId NodeName;
};

struct SVehicleVisIdFlag
{
    CMwId FlagId;
    u32 Flag = 0;
};

// A door, hood or trunk. Reals 2-3 and 4-5 (from 1) are two (angle, real)
// pairs; the type's own defaults are 0.3 and 1.0 for reals 6 and 7.
struct SVehicleVisDoor
{
    CMwId Id;
    GmVec3 Vecs[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    f32 Reals[9] = {0, 0, 0, 0, 0, 0.3f, 1.0f, 0, 0};
    u32 Nat = 9;
};

class CPlugVehicleVisModelShared : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleVisModelShared, CMwNod)
public:
    CPlugVehicleVisModelShared();
    ~CPlugVehicleVisModelShared() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The old class id's chunks beyond its last one are not read: they fail
    // the load as unknown chunks.
    u32 GetChunkFlags(u32 chunkId) const override;
    void OnArchiveLoaded() override;

    CFastBuffer<SVehicleVisPartEntry> PartEntries;
    CFastBuffer<SVehicleVisNodeEntry> NodeEntries;
    CFastBuffer<SVehicleVisIdFlag> IdFlags;
    CFastBuffer<CMwNod*> MaterialGroups; // counted CPlugVehicleMaterialGroup
    CFastBuffer<CMwNod*> NodList;        // counted, any class
    CMwNod* NodRef1 = nullptr;
    CMwNod* NodRef2 = nullptr;
    CMwNod* VisEntFx = nullptr; // a CPlugVisEntFxModel when made here
    CMwNod* Curve1 = nullptr;   // counted CFuncKeysReal
    CMwNod* Curve2 = nullptr;
    CMwNod* Noise = nullptr; // counted CFuncNoise, not stored
    CMwNod* Curve3 = nullptr; // not stored
    f32 SharedReal1 = 2.0f;
    f32 SharedReal2 = 1.0f;
    f32 SharedReal3 = 20.0f;
    f32 SharedReal4 = 200.0f;
    CMwNod* Curve4 = nullptr;
    f32 SharedReal5 = -0.3f;
    f32 SharedReal6 = 10.0f; // 6 to 10 not stored
    f32 SharedReal7 = 15.0f;
    f32 SharedReal8 = 0.3f;
    f32 SharedReal9 = 150.0f;
    f32 SharedReal10 = 15.0f;
    CMwNod* NodRef3 = nullptr;
    CMwNod* NodRefs4[5] = {};
    CSystemFid* FileRefs[7] = {}; // not counted: the folders own their files
    CMwNod* NodRef5 = nullptr;
    CMwNod* NodRefs6[6] = {};
    f32 SharedReal11 = -0.1f;
    f32 SharedReal12 = 0.1f;
    SVehicleVisDoor Doors[4];
    CMwNod* NodRefs7[2] = {};
    CMwNod* NodRefs8[13] = {};
    CMwNod* NodRefs9[11] = {};
    u32 SharedNat1 = 300;
    u32 SharedNat2 = 350;
    u32 SharedNat3 = 350;
    u32 SharedNat4 = 0;
    u32 VariantCount = 1; // read only; 1 after loading

private:
    void ArchiveOldChunk(CClassicArchive* archive, u32 chunkId);
    void ArchiveVariantChunk(CClassicArchive* archive, u32 chunkId);
    void ArchiveFileChunk(CClassicArchive* archive, u32 chunkId);
    void ArchiveFileRefs(CClassicArchive* archive, u32 chunkId);
    void ArchiveEffects(CClassicArchive* archive, u32 chunkId);
    void ArchiveVisuals(CClassicArchive* archive, u32 chunkId);
    void ReadVisEntFxParts(CClassicArchive* archive);
};

// The doors a new model starts with (identifiers from the door-name table).
void PlugVehicleVis_SetDefaultDoors(SVehicleVisDoor (&doors)[4]);
