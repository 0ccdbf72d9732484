#pragma once
// The conversion of one FBX mesh (already triangulated) into a new model mesh:
// positions, polygons with their corner channels, material slots, normals,
// colours, up to three UV layers, skin influences and morph targets.

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"

#include <string>
#include <vector>

namespace torvufbx
{
struct LayerElement;
struct Mesh;
struct Node;
} // namespace torvufbx

class CGameCtnImporterMeshOptions;
class CPlugModelMesh;
class CPlugSkel;
class IClassicLog;

constexpr u32 FbxImport_MaxInfluences = 8;

// One control point's influences, fixed-size so that no vertex allocates.
struct SFbxImportInfluence
{
    struct Entry
    {
        u32 Joint; // into the mesh's influence-joint list
        f32 Weight;
    } Entries[FbxImport_MaxInfluences];
    u32 Count;
};
static_assert(sizeof(SFbxImportInfluence) == 68, "eight entries and a count");

struct SFbxImportMorph
{
    std::string Name;
    std::vector<u32> Vertices;    // ascending
    std::vector<GmVec3> Positions; // whole target positions, scaled
};

// A new mesh (reference count 0) or null.
CPlugModelMesh* FbxImport_ConvertMesh(const CGameCtnImporterMeshOptions& options, f32 scale, const CPlugSkel* skel,
                                      const torvufbx::Node& node, const torvufbx::Mesh& mesh, CMwId autoJointId,
                                      IClassicLog* log);
bool FbxImport_ReadSkinInfluences(const CGameCtnImporterMeshOptions& options, const torvufbx::Mesh& mesh,
                                  CFastBuffer<CMwId>& joints, std::vector<SFbxImportInfluence>& records,
                                  IClassicLog* log);
void FbxImport_NormalizeInfluences(SFbxImportInfluence* records, u32 count, u32 influencesPerVertex);
void FbxImport_ReadMorphTargets(const torvufbx::Mesh& mesh, f32 scale, std::vector<SFbxImportMorph>& morphs);
// An index into the element's direct array, or -1.
s32 FbxImport_GetLayerElementIndex(const torvufbx::LayerElement* element, const torvufbx::Mesh& mesh, u32 polygon,
                                   u32 corner, u32 counter);
void FbxImport_GetMaterialIds(CFastBuffer<CMwId>& out, const torvufbx::Node& node, const char* prefix);
void FbxImport_BindOptionMaterials(CPlugModelMesh* mesh, const CGameCtnImporterMeshOptions& options);
// The name without a leading NodePrefix, then without a leading JointPrefix.
void FbxImport_StripNamePrefixes(const CGameCtnImporterMeshOptions& options, const std::string& name,
                                 std::string& out);
