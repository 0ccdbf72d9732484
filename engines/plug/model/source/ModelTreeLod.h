#pragma once
// Levels of detail by name, and the mesh walk of a model tree.
//
// Modelling tools have no notion of levels of detail, so artists name the
// variants of one piece "Car_LOD0", "Car_LOD1"...: grouping turns such sibling
// nodes into one CPlugModelLodMesh with one level per number. The mesh walk
// gathers every mesh of a tree with its world placement (collision shapes are
// built from it). The small constructors wrap one mesh into a LOD mesh, a
// model, or both.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmIso4.h"

class CMwNod;
class CPlugModel;
class CPlugModelLodMesh;
class CPlugModelMesh;
class CPlugModelTree;
class IClassicLog;

// True when the name holds "_LOD" in any letter case; out is the number that
// follows it (0 when no number follows). The number reads as a signed 32-bit
// decimal that clamps, and nothing after it is looked at, so a name of any
// length is safe.
bool ModelTree_LodNameParse(const char* name, u32* out);

// Groups the leaf children of node (and, recursively, of its other children)
// whose names carry a LOD number into one new LOD mesh appended to the node.
// distanceCount 0: the numbers found make the levels, in increasing order,
// each at the distance of its number. distanceCount N > 0: the numbers 0 to N
// are the levels, at the given distances and the far distance for N; the
// levels end at the first number without a mesh, which must not come before
// minLevels. False (with a message for a bad number or a missing level) on
// error; nodes already grouped stay grouped.
bool ModelTree_GroupLodMeshesByName(CPlugModelTree* node, const f32* distances, u32 distanceCount, u32 minLevels,
                                    IClassicLog* log);

// What ModelTree_CollectMeshes gathers.
struct ModelTree_CollectFilter
{
    u32 IncludeSurfaces = 0;
    u32 FollowModelGenerators = 0; // enter the trees of CPlugModel child generators
    u32 FirstLevelOnly = 0;
};

// Every non-null mesh below root (root included) with its world placement: the
// mesh's level placement, its LOD mesh's, then the nodes' up to root. Both
// outputs are cleared first; the nods are not referenced by the list.
void ModelTree_CollectMeshes(CPlugModelTree* root, const ModelTree_CollectFilter& filter, CFastBuffer<CMwNod*>& meshes,
                             CFastBuffer<GmIso4>& locations);

// How much an import places, every placed copy of a mesh counted: a small
// file can place one big mesh many times over. Past the budget (triangles, and
// vertices) an import stops before the rest of it is made.
constexpr u64 ModelTree_ImportBudget = 50'000'000;
struct SModelTreeSize
{
    u64 Triangles = 0; // polygons of n corners count n - 2
    u64 Vertices = 0;

    void AddMesh(const CPlugModelMesh& mesh);
    bool FitsImportBudget() const;
    // "model too large: <source> places ..." with the limit.
    void PrintTooLarge(IClassicLog* log, const char* source) const;
};
// Every mesh below root, model generators followed.
SModelTreeSize ModelTree_ComputeSize(CPlugModelTree* root);

// The levels of a model tree (the root is level 1) a reader builds at most:
// the walks above keep their own stacks, but releasing a tree and the
// conversion's walks recurse, and no modelling tool writes deeper trees.
constexpr u32 ModelTree_MaxDepth = 4096;

// The node's Location, then each ancestor's.
void ModelTree_GetWorldLocation(const CPlugModelTree* node, GmIso4& out);

// A new LOD mesh (reference count 0) of one level holding mesh at identity.
CPlugModelLodMesh* CPlugModelLodMesh_CreateSingle(CMwNod* mesh);
// A new model (reference count 0) whose new root holds lodMesh at identity.
CPlugModel* CPlugModelTree_CreateWithMesh(CMwNod* lodMesh);
// CPlugModelTree_CreateWithMesh of a single-level LOD mesh around mesh, with
// surface (when given) appended to the root's surfaces.
CPlugModel* CPlugModel_CreateFromMesh(CMwNod* mesh, CMwNod* surface);
