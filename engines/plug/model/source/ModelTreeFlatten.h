#pragma once
// Reshaping a model tree before it is converted: the copy with child models
// turned into instances, the flattening of nodes that need not stay apart
// (with damage variants folded into their intact node), and the merge of the
// LOD meshes of one node into as few as their formats allow.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwNodRef.h"

#include <vector>

class CMwNod;
class CPlugModelLodMesh;
class CPlugModelMesh;
class CPlugModelTree;
class IClassicLog;
struct SMeshConsolidateParams;

// A new node with one reference for the caller: a deep copy of the subtree where every
// CPlugModel placed as a child generator becomes a child node, a copy of its
// tree numbered from *instanceCounter. With copyMeshes the LOD meshes and
// their meshes are copies too, else shared. Null when models are placed
// inside each other too deep (a model placed inside itself).
CPlugModelTree* ModelTree_Clone(CPlugModelTree* node, bool copyMeshes, u32* instanceCounter);
// Empties the surfaces of node and of every node below it.
void ModelTree_RemoveSurfaces(CPlugModelTree* node);
void ModelTree_CopyNodeProperties(const CPlugModelTree* source, CPlugModelTree* dest);
void ModelTree_CopyLodMeshes(const CPlugModelTree* source, CPlugModelTree* dest, bool copyMeshes);

// A new tree with one reference for the caller, where every node that does not keep its
// place in the tree is merged into its parent. With a prefix character, a kept
// node named prefix + name becomes the second position set of the node name.
CPlugModelTree* ModelTree_Flatten(CPlugModelTree* node, char prefix, IClassicLog* log);
// Moves node's content, placed by parentLocation, into the node being built.
void ModelTree_FlattenInto(CPlugModelTree* node, const GmIso4& parentLocation, CPlugModelTree* built,
                           char prefix, IClassicLog* log);
// Folds each prefixed child into its intact sibling; the prefixed ones that
// fold leave the list.
void ModelTree_GenerateDamageParts(CFastBuffer<CMwNod*>& children, char prefix, IClassicLog* log);

// The merges of lone meshes (a group of one: a copy placed by its location)
// made during one conversion. The same mesh at the same place gives the same
// copy, so the nodes that place it may share the first: a model that places one
// mesh many times then holds it once. Only for conversions that never change
// the merged meshes.
struct SModelLoneMerge
{
    const CMwNod* Source;
    GmIso4 Location;
    CMwNodRef Merged;
};
struct SModelLoneMerges
{
    std::vector<SModelLoneMerge> Made;
    // Set by a caller that lets the merged LOD meshes go afterwards (a working
    // tree replacing them by their merge): a lone mesh that nothing but its
    // LOD mesh holds, in a LOD mesh that nothing but its node holds, is then
    // placed where it stands instead of being copied. The reference counts
    // prove that no one else can see the change.
    bool MayPlaceSpareInPlace = false;
};

// The node's LOD meshes replaced by their merge, all placed at identity.
void ModelTree_MergeNodeLodMeshes(CPlugModelTree* node, const SMeshConsolidateParams* params,
                                  SModelLoneMerges* lone = nullptr);
// New LOD meshes (each with one reference in out) made of the mergeable
// groups of lodMeshes.
void ModelTree_MergeLodMeshes(const CFastBuffer<CMwNod*>& lodMeshes, const CFastBuffer<GmIso4>& locations,
                              const SMeshConsolidateParams* params, CFastBuffer<CMwNod*>& out,
                              SModelLoneMerges* lone = nullptr);
bool ModelLodMesh_IsMergeable(const CPlugModelLodMesh* a, const CPlugModelLodMesh* b);
bool ModelMesh_IsMergeable(const CPlugModelMesh* a, const CPlugModelMesh* b);
