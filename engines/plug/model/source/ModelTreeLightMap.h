#pragma once
// Lightmap coordinates of a model tree before it is converted. A tree may hold
// several instances of child models, each bringing its own lightmap charts:
// the pass gathers the meshes per instance, measures them, and packs the
// charts of all instances side by side into one lightmap space at a common
// texel density. Materials that take one lightmap sample per object get one
// point per instance instead.
//
// Every function here changes meshes in place: conversions run them on their
// own copy of the tree, never on the caller's.

#include "FastBuffer.h"
#include "GmIso3.h"
#include "GmVec.h"

class CPlugMaterial;
class CPlugModelMesh;
class CPlugModelTree;
class CPlugShader;

// The instance number of nodes that belong to no instance.
constexpr u32 ModelTreeLightMap_NoInstance = 0xFFFFFFFFu;
// The UV group of a corner that belongs to no chart.
constexpr u16 ModelTreeLightMap_NoChart = 0xFFFF;

// The measures of the meshes of one group, in lightmap space and in the world.
struct SModelTreeLightMapStats
{
    SModelTreeLightMapStats() { Reset(); }
    void Reset();

    GmVec2 UvMin;
    GmVec2 UvMax;
    f32 UvArea;
    // World areas, each weighted by the square of its material's lightmap scale.
    f32 WorldArea;
    u32 SingleSample; // 1: a mesh uses a material of one sample per object
    f32 ScaleMin;
    f32 ScaleMax;
};

// The nodes of one instance (or of no instance) of the tree.
struct SModelTreeLightMapGroup
{
    u32 Key = ModelTreeLightMap_NoInstance;
    CFastBuffer<CPlugModelTree*> Nodes; // not counted: the tree holds them
    SModelTreeLightMapStats Stats;
};

// The UV layer of the material's lightmap, or -1: only a material valid for
// export (visible and with a shader) has one.
s32 PlugMaterial_GetLightMapLayer(CPlugMaterial* material);
// The UV layer a material of one sample per object puts its sample into, or
// -1 when the material is not one.
s32 PlugMaterial_GetLightMapSampleLayer(CPlugMaterial* material);
// The multiplier of the texel density the material asks for (1 without one).
f32 PlugMaterial_GetLightMapScale(const CPlugMaterial* material);
// The texture-coordinate index of the shader's pre-light generation layer, or
// -1 when it has none.
s32 PlugShader_GetPreLightGenLayerIndex(const CPlugShader* shader);
// Whether the shader takes one lightmap sample per object, and the index of
// its sample layer (-1: none).
bool PlugShader_IsLightMapSingleSample(const CPlugShader* shader, s32* layer);

// The whole pass over a tree's meshes.
void ModelTree_TransformTreeGenSolidLightMapUvs(CPlugModelTree* root);
// Whether that pass would change a mesh of the tree: it packs instances side by
// side, or a material of the root's meshes takes a single lightmap sample.
bool ModelTree_TransformTreeGenSolidLightMapUvsChangesMeshes(CPlugModelTree* root);
// Appends node to the group of key (made when missing), then visits the
// children, each with its own instance number or key when it has none.
void ModelTree_CollectLightMapGroups(CPlugModelTree* node, u32 key, CFastBuffer<SModelTreeLightMapGroup>& groups);
// These act on every distinct mesh of each node of the group.
void ModelTree_ComputeLightMapGroupStats(SModelTreeLightMapGroup& group);
void ModelTree_SetLightMapSample(const SModelTreeLightMapGroup& group, const GmVec2& point);
void ModelTree_ApplyLightMapChart(const SModelTreeLightMapGroup& group, const GmIso3& transform, u32 chart);

// One mesh: its measures added to stats; its single-sample corners pointed at
// point; its lightmap corners moved by transform and marked with the chart.
void ModelMesh_ComputeLightMapStats(CPlugModelMesh* mesh, SModelTreeLightMapStats& stats);
void ModelMesh_SetLightMapSample(CPlugModelMesh* mesh, const GmVec2& point);
void ModelMesh_ApplyLightMapChart(CPlugModelMesh* mesh, const GmIso3& transform, u32 chart);
