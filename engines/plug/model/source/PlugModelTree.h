#pragma once
// CPlugModelTree: one node of the importer's in-memory model. A named, placed
// node that holds geometry with levels of detail (CPlugModelLodMesh), collision
// meshes, child generators (lights and other nods placed under it) and child
// nodes. Every reader builds a hierarchy of these under a CPlugModel.
//
// The parallel lists (a list and its placements) are resized together. The
// link to the parent is not counted: a node lives through its parent's Childs
// entry or another holder, and a child taken out of the list forgets it. A
// node never lists itself or one of its ancestors as a child: loading refuses
// a file that does.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ModelTree = 0x09072000u;

class CPlugModelLodMesh;
class CPlugModelMesh;

struct SPlugModelTreeValuePair
{
    u32 First;
    u32 Second;
};

class CPlugModelTree : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelTree, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugModelTree);

public:
    CPlugModelTree();
    ~CPlugModelTree() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &Id; }
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Children. A null child is ignored.
    void AddChild(CPlugModelTree* child);
    void SetChild(u32 i, CPlugModelTree* child);
    void RemoveChild(u32 i);
    void SetChildCount(u32 n);
    CPlugModelTree* GetChild(u32 i) const { return static_cast<CPlugModelTree*>(Childs[i]); }

    // LOD meshes and surfaces, with their placements.
    u32 AddLodMesh();
    void SetLodMesh(u32 i, CMwNod* lodMesh);
    void SetLodMeshLoc(u32 i, const GmIso4& loc) { LodMeshesLocs[i] = loc; }
    void RemoveLodMesh(u32 i);
    // Every placement, old ones included, becomes the identity.
    void SetLodMeshCount(u32 n);
    u32 AddSurface();
    void SetSurface(u32 i, CMwNod* mesh);
    void SetSurfaceLoc(u32 i, const GmIso4& loc) { SurfaceLocs[i] = loc; }
    void RemoveSurface(u32 i);
    void SetSurfaceCount(u32 n);

    // Child generators and their three parallel lists.
    u32 AddChildGen();
    void SetChildGen(u32 i, CMwNod* nod);
    void SetChildGenLoc(u32 i, const GmIso4& loc) { ChildGensLocs[i] = loc; }
    void SetChildGenId(u32 i, CMwId id) { ChildGensIds[i] = id; }
    void SetChildGenDisableSurface(u32 i, bool flag) { ChildGensDisableSurface[i] = flag ? 1u : 0u; }
    void RemoveChildGen(u32 i);
    void SetChildGenCount(u32 n);

    void SetAttachedNodCount(u32 n);
    void SetAttachedNod(u32 i, CMwNod* nod);

    // Location, then each ancestor's Location up to the root.
    void GetWorldLocation(GmIso4& out) const;
    // True when nod is this node or one of its ancestors.
    bool IsSelfOrAncestor(const CMwNod* nod) const;

    bool IsKeepTree() const { return (OptimFlags & 1u) != 0; }

    // Fields, in order.
    CFastBuffer<CMwNod*> LodMeshes; // CPlugModelLodMesh
    CFastBuffer<GmIso4> LodMeshesLocs;
    CPlugModelTree* Parent = nullptr; // not counted
    CFastBuffer<CMwNod*> Childs;      // CPlugModelTree
    CFastBuffer<CMwNod*> Surfaces;    // CPlugModelMesh
    CFastBuffer<GmIso4> SurfaceLocs;
    CFastBuffer<GmIso4> ChildGensLocs;
    CFastBuffer<CMwNod*> ChildGens;
    CFastBuffer<CMwId> ChildGensIds;
    CFastBuffer<u32> ChildGensDisableSurface;
    CMwId Id;
    GmIso4 Location;
    GmVec3 RotationPivot = {0.f, 0.f, 0.f};
    GmVec3 ScalePivot = {0.f, 0.f, 0.f};
    u32 OptimFlags = 1; // bit 0: OptimIsKeepTree
    CFastBuffer<CMwNod*> AttachedNods;
    CFastBuffer<SPlugModelTreeValuePair> ValuePairs; // copied with the node's attributes, never stored
    // Which placement of a child model this tree is a copy of; -1 for a tree
    // that is no instance. Never stored.
    u32 InstanceNumber = 0xFFFFFFFFu;

private:
    void ArchiveHead(CClassicArchive* archive);
    // The older chunks' one mesh, or meshes by level, as the node's one LOD mesh.
    void SetSingleLodMesh(CFastBuffer<CMwNod*>& meshes, const CFastBuffer<u32>& distanceBits, bool evenWhenNull);
    // Reads or writes Childs; reading then parents every child, refusing a
    // child that is this node or one of its ancestors.
    void ArchiveChilds(CClassicArchive* archive);
    void ArchiveChildGens(CClassicArchive* archive, u32 chunkId);
    // A child that leaves the list (and is not in it twice) no longer points
    // back at this node, so that no walk climbs through a node that may be gone.
    void ForgetChild(u32 i);
    void ForgetChildren();
};

// The pre-order walk of a model tree below a start node.
class CPlugModelTreeIterator
{
public:
    // mode 1 starts at the root's first child.
    void Start(CPlugModelTree* root, u32 mode);
    // The current node (null at the end), then one step.
    CPlugModelTree* Next();

    CFastBuffer<u32> Indices; // one child index per depth below the start node
    CPlugModelTree* Current = nullptr;
};
