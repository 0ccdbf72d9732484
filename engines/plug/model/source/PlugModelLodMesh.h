#pragma once
// CPlugModelLodMesh: the levels of detail of one piece of geometry. Each level
// has a switch distance and the model meshes that make it, each placed. Every
// entry of a model tree's LodMeshes is one of these.

#include "FastBuffer.h"
#include "FastString.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ModelLodMesh = 0x0909C000u;

// The distance of a level that switches never.
constexpr f32 PlugModelLodMesh_FarDistance = 3.4028235e38f;

struct CPlugModelLodMesh_Level
{
    f32 Distance = PlugModelLodMesh_FarDistance;
    CFastBuffer<CMwNod*> Meshes; // counted CPlugModelMesh references
    CFastBuffer<GmIso4> Locs;    // one placement per mesh
};

struct SPlugModelLodMeshNamedValue
{
    CMwId Id;
    u32 Value = 0;
};

class CPlugModelLodMesh : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelLodMesh, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugModelLodMesh);

public:
    CPlugModelLodMesh();
    ~CPlugModelLodMesh() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Every level's distance, old ones included, becomes the far distance.
    void SetLevelCount(u32 n);
    void SetLevelDistance(u32 level, f32 distance) { Levels[level].Distance = distance; }
    // Resizes the level's meshes (dropped ones released, new ones null) and
    // resets all its placements to identity.
    void SetLevelMeshCount(u32 level, u32 n);
    void SetLevelMesh(u32 level, u32 i, CMwNod* mesh);
    void SetLevelMeshLoc(u32 level, u32 i, const GmIso4& loc) { Levels[level].Locs[i] = loc; }
    bool IsSplitGridUsed() const { return OptimSplitGridCellSize.LengthSq() > GmTol_LengthSqMin; }

    // Fields, in order.
    CFastBuffer<CPlugModelLodMesh_Level> Levels;
    u32 Flags = 0; // bit 0: OptimIsCreateSubInfluences
    CMwId OptimGroupId;
    GmVec3 OptimSplitGridCellSize = {0.f, 0.f, 0.f};
    GmVec3 OptimSplitGridOrigin = {0.f, 0.f, 0.f};
    CFastBuffer<SPlugModelLodMeshNamedValue> NamedValues;

private:
    CFastString GroupIdText; // what the OptimGroupId member answers
};

// Copies the meshes of a list into fresh levels (used by the model tree's
// older chunks too): level i holds mesh i at identity, distance i or the far
// distance.
void PlugModelLodMesh_SetLevelsFromMeshes(CPlugModelLodMesh* lod, CFastBuffer<CMwNod*>& meshes,
                                          const CFastBuffer<u32>& distanceBits);
