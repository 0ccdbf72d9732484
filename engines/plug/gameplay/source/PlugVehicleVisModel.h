#pragma once
// CPlugVehicleVisModel: the visual model of one vehicle: references to other
// nods, a few tuning reals, and the geometry model it owns (stored inside its
// first chunk). For items it also builds the solid its geometry names
// (VehicleVis_LoadSolid).

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "MwNod.h"

class CMwNodFidRef;
class CPlugVehicleVisGeomModel;
class CSystemFid;

constexpr u32 PlugClassId_VehicleVisModel = 0x090E7000u;

class CPlugVehicleVisModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleVisModel, CMwNod)
public:
    CPlugVehicleVisModel();
    // A geometry model the shared geometry table holds loses one use.
    ~CPlugVehicleVisModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Chunks of the old class id after its last one are not read (they fail
    // the load as unknown chunks).
    u32 GetChunkFlags(u32 chunkId) const override;

    CMwNod* MainRef = nullptr;                    // counted, any class
    CPlugVehicleVisGeomModel* GeomModel = nullptr; // counted, made by the constructor
    CMwNod* Solid = nullptr; // counted CPlugSolid2Model, never stored
    CMwNod* VisRefs1[4] = {}; // not stored
    CMwNod* VisRefs2[13] = {};
    CMwNod* VisRefs3[11] = {};
    f32 TuneReal1 = 115.2f;
    f32 TuneReal2 = 21.6f;
    f32 TuneReal3 = 21.6f;
    f32 TuneReal4 = 144.0f;
    CMwNod* VisRef4 = nullptr;
    GmVec3 VisVec1 = {0.0f, -0.5f, 1.5f};
    GmVec3 VisVec2 = {0.0f, -0.5f, -1.5f};
    f32 VisReal5 = -2.0f;
    f32 VisReal6 = 0.0f;
    CFastStringInt VisName;   // not stored
    CFastBuffer<u32> VisList; // not stored

private:
    void ArchiveMain(CClassicArchive* archive, u32 chunkId);
    void ArchiveVisRefs3(CClassicArchive* archive, u32 chunkId);
    void ArchiveTuning(CClassicArchive* archive, u32 chunkId);
};

// After an item is loaded: the solid the geometry names, resolved relative to
// location (the item's file), loaded, copied with flag bit 3 set and shaded
// with the engine's material library (its nod loaded on first use, with
// textures looked up next to the solid's file), becomes the model's Solid.
// Nothing happens without a geometry, for a name that is refused (a ".." part,
// a leading separator, a root or a drive: logged) or resolves to nothing, or
// for a file that holds no solid model.
void VehicleVis_LoadSolid(CSystemFid* location, CPlugVehicleVisModel* model, CMwNodFidRef* materialLibrary);

// The shared geometry table: geometry models several visual models use. No
// code of this program adds entries (the runtime that shared them is not
// here); adding one counts a use (and a reference on a new entry) and marks
// the geometry shared.
void VehicleVis_AddSharedGeometry(u32 key, CPlugVehicleVisGeomModel* geometry);
// The entry's use count, 0 when the table does not hold the geometry.
u32 VehicleVis_GetSharedGeometryUses(const CPlugVehicleVisGeomModel* geometry);
