#pragma once
// CPlugVehicleVisGeomModel: a vehicle's visual geometry: the solid it names,
// five meshes, and four slots (index-parallel to the doors) of a visual, a
// part body and a collision shape. It has no chunks of its own: the visual
// model's first chunk stores it.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmMat3.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugVehicleVisModelShared.h"

class GmSurf;

constexpr u32 PlugClassId_VehicleVisGeomModel = 0x09114000u;

// The mass properties of a vehicle part (the vehicle physics model keeps them
// too). The inertia matrix starts as that of a unit sphere of the mass.
struct SVehicleVisPartBody
{
    SVehicleVisPartBody();
    // Mass, BodyReal, BodyVec, BodyMatrix (9 reals) and BodyFar.
    void Archive(CClassicArchive* archive);

    f32 Mass = 1.0f;
    f32 BodyReal = 0.3f;
    GmVec3 BodyVec = {0, 0, 0};
    GmMat3 BodyMatrix;
    f32 BodyFar = 10000.0f;
};

// The view the vehicle runtime reads a mesh through, set after reading.
struct SVehicleVisMeshView
{
    const GmVec3* Positions = nullptr;
    u32 Stride = 0;
    u32 PositionCount = 0;
    const u16* Indices = nullptr;
    u32 IndexCount = 0;
};

struct SVehicleVisMesh
{
    CMwId MeshId1;
    CMwId MeshId2;
    SVehicleVisMeshView MeshView;
    CFastBuffer<GmVec3> Positions;
    CFastBuffer<u16> Indices;

    // Indices, positions and the two identifiers; reading then sets the view.
    void Archive(CClassicArchive* archive);
};

class CPlugVehicleVisGeomModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleVisGeomModel, CMwNod)
public:
    CPlugVehicleVisGeomModel();
    ~CPlugVehicleVisGeomModel() override;

    // The geometry's part of the visual model's first chunk (from its
    // version 3): references, slots, meshes.
    void ArchiveGeometry(CClassicArchive* archive, u32 chunkId);
    // The version-7 tail: the solid's file name, or the solid itself when the
    // name is empty.
    void ArchiveSolidName(CClassicArchive* archive);

    CMwNod* GeomRef = nullptr;   // counted, any class
    CMwNod* GeomSolid = nullptr; // counted; a CPlugSolid2Model once loaded
    CFastStringInt FileName;
    SVehicleVisMesh Meshes[5];
    CMwNod* SlotVisuals[4] = {};
    SVehicleVisPartBody SlotBodies[4];
    GmSurf* SlotSurfaces[4] = {}; // counted
    // Identifiers unassigned and the entry type's defaults: the shared part
    // sets the doors' values, not the geometry.
    SVehicleVisDoor Doors[4];
    u32 GeomFlag = 0;
    u32 IsShared = 0; // nonzero while the shared geometry table holds it
    // Of the runtime state (never stored) only what has defaults is kept: the
    // vehicle runtime that uses the rest is not in this program.
    f32 RuntimeReal1 = -2.0f;
    f32 RuntimeReal2 = 0.0f;
    u32 RuntimeWord = 2;
};
