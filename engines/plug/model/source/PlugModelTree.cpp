/*
 * Keeps one node of a model's hierarchy: its children, and its LOD meshes, surfaces and child
 * generators with a placement beside each entry. Childs holds references while Parent is a plain
 * pointer back, so the two must be changed together, and a child has to be unlinked before its
 * reference is dropped. ArchiveChunk reads older chunk layouts into the same lists that the
 * present chunks fill. The parameter functions near the end go through the same add and remove
 * methods, which keeps parallel lists in step. World locations, the loop test and the iterator
 * climb Parent and rely on it being right.
 */
#include "PlugModelTree.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamNods.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModelArchive.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"

namespace
{

constexpr u32 ChildGensChunkVersion = 1;

GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

// Placements follow their list's count (identity for new entries) whatever a
// file held.
void MatchCount(CFastBuffer<GmIso4>& locs, u32 count)
{
    // Extra placements are cut off and missing ones become identity. With 3 meshes and 1 stored
    // placement, entry 0 keeps its value and entries 1 and 2 are filled in.
    const u32 old = locs.Count;
    locs.SetCount(count);
    for (u32 i = old; i < count; i++)
        locs[i] = Identity();
}

template <class T>
void RemoveAt(CFastBuffer<T>& list, u32 i)
{
    // Keeps the order of the rest: removing index 1 of {a, b, c} gives {a, c}. The index must be
    // in range, for an empty list would make Count - 1 wrap around.
    for (u32 k = i + 1; k < list.Count; k++)
        list[k - 1] = list[k];
    list.SetCount(list.Count - 1);
}

// Lists of placed nods (LOD meshes, surfaces, child generators) keep a
// placement beside each entry: these keep the two in step.
u32 AddPlaced(CFastBuffer<CMwNod*>& nods, CFastBuffer<GmIso4>& locs)
{
    // The new entry starts as a null nod at identity; callers use the returned index to set the
    // nod.
    MwNodBuffer_AddNod(nods, nullptr);
    locs.Add(Identity());
    return nods.Count - 1;
}

void RemovePlaced(CFastBuffer<CMwNod*>& nods, CFastBuffer<GmIso4>& locs, u32 i)
{
    MwNodBuffer_RemoveNodRange(nods, i, 1);
    RemoveAt(locs, i);
}

// Every placement goes back to identity.
void SetPlacedCount(CFastBuffer<CMwNod*>& nods, CFastBuffer<GmIso4>& locs, u32 n)
{
    if (n < nods.Count)
        nods.Truncate(n);
    else
        nods.SetCount(n);
    locs.SetCount(n);
    locs.Fill(Identity());
}

void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// A walk up the parents stops after this many steps: only a chain that loops
// gets that far.
constexpr u32 AncestorWalkLimit = 1u << 20;

} // namespace

CPlugModelTree::CPlugModelTree()
{
    Location.SetIdentity();
}

CPlugModelTree::~CPlugModelTree()
{
    // Must come first: it finds the children through Childs, and a child that someone else still
    // references would otherwise keep a Parent pointing at this destroyed node.
    ForgetChildren();
    MwNodBuffer_ReleaseAll(LodMeshes);
    MwNodBuffer_ReleaseAll(Childs);
    MwNodBuffer_ReleaseAll(Surfaces);
    MwNodBuffer_ReleaseAll(ChildGens);
    MwNodBuffer_ReleaseAll(AttachedNods);
}

MW_DEFINE_CLASS(CPlugModelTree, PlugClassId_ModelTree, MwClass_Creatable);

// The read-write entries are the layouts still saved; the read-only ones are accepted from files
// and converted by ArchiveChunk.
MW_DEFINE_CHUNKS(CPlugModelTree,
    {0x09072000, MwChunk_ReadOnly},
    {0x09072001, MwChunk_ReadOnly},
    {0x09072002, MwChunk_ReadOnly},
    {0x09072003, MwChunk_ReadOnly},
    {0x09072004, MwChunk_ReadOnly},
    {0x09072005, MwChunk_ReadOnly},
    {0x09072006, MwChunk_ReadWrite},
    {0x09072007, MwChunk_ReadOnly},
    {0x09072008, MwChunk_ReadWrite},
    {0x09072009, MwChunk_ReadOnly},
    {0x0907200A, MwChunk_ReadWrite},
    {0x0907200B, MwChunk_ReadWrite},
    {0x0907200C, MwChunk_ReadOnly},
    {0x0907200D, MwChunk_ReadWrite});

// The same calls serve reading and writing, so the order of the calls in each case is the order of
// the data in the file. Changing it would make existing files unreadable.
void CPlugModelTree::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09072006:
            ArchiveHead(archive);
            PlugModelArchive_NodList(archive, LodMeshes);
            LodMeshesLocs.Archive(archive);
            // The placements are stored as a list with its own count, which need not match that of
            // the meshes when read.
            if (!archive->IsWriting)
                MatchCount(LodMeshesLocs, LodMeshes.Count);
            ArchiveChilds(archive);
            break;
        case 0x09072008:
            PlugModelArchive_NodList(archive, Surfaces);
            SurfaceLocs.Archive(archive);
            if (!archive->IsWriting)
                MatchCount(SurfaceLocs, Surfaces.Count);
            break;
        case 0x0907200A:
        case 0x09072009:
            archive->DoData(&OptimFlags, 4);
            break;
        case 0x0907200B:
            PlugModelArchive_NodList(archive, AttachedNods);
            break;
        case 0x0907200D:
        case 0x09072007:
        case 0x0907200C:
            ArchiveChildGens(archive, chunkId);
            break;
        case 0x09072000:
        case 0x09072002:
        case 0x09072004:
        {
            // Older layouts holding a single mesh. It is read into a temporary list of one and
            // becomes the only level of a LOD mesh. Of these three chunks, just 0x09072004 creates
            // the LOD mesh when the stored mesh is null.
            ArchiveHead(archive);
            CMwNodBufferOwner meshes;
            meshes.Nods.SetCount(1);
            meshes.Nods[0] = nullptr;
            archive->DoNodRef(meshes.Nods[0]);
            SetSingleLodMesh(meshes.Nods, CFastBuffer<u32>(), chunkId == 0x09072004);
            MwNodBuffer_ReleaseAll(meshes.Nods);
            ArchiveChilds(archive);
            if (chunkId == 0x09072002)
            {
                // The value has no use here but must be read, so that the archive stands at the
                // right place for what follows.
                f32 dropped = 0.f;
                archive->DoReal(&dropped);
            }
            break;
        }
        case 0x09072005:
        {
            // Here the stored list holds the levels of one LOD mesh, with their distances beside
            // it, and not separate LOD meshes: the node ends up with one entry in LodMeshes.
            ArchiveHead(archive);
            CMwNodBufferOwner meshes;
            CFastBuffer<u32> distances;
            PlugModelArchive_NodList(archive, meshes.Nods);
            distances.Archive(archive);
            SetSingleLodMesh(meshes.Nods, distances, true);
            MwNodBuffer_ReleaseAll(meshes.Nods);
            ArchiveChilds(archive);
            break;
        }
        case 0x09072001:
        case 0x09072003:
        {
            // Read only to move past it; the string is not kept.
            CFastString dropped;
            archive->DoString(&dropped);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugModelTree::ArchiveHead(CClassicArchive* archive)
{
    Id.Archive(archive);
    Location.Archive(*archive);
    ArchiveVec3(archive, RotationPivot);
    ArchiveVec3(archive, ScalePivot);
}

// Replaces all LOD meshes of the node by one, built from the given levels and placed at identity
// by SetLodMeshCount. With evenWhenNull false, an empty list or a null first mesh leaves the node
// as it was.
void CPlugModelTree::SetSingleLodMesh(CFastBuffer<CMwNod*>& meshes, const CFastBuffer<u32>& distanceBits,
                                      bool evenWhenNull)
{
    if (!evenWhenNull && (meshes.Count == 0 || !meshes[0]))
        return;
    CPlugModelLodMesh* lod = new CPlugModelLodMesh();
    PlugModelLodMesh_SetLevelsFromMeshes(lod, meshes, distanceBits);
    SetLodMeshCount(1);
    SetLodMesh(0, lod);
}

void CPlugModelTree::ArchiveChilds(CClassicArchive* archive)
{
    // The present children are about to be replaced, so their links are cleared while Childs still
    // names them.
    if (!archive->IsWriting)
        ForgetChildren();
    PlugModelArchive_NodList(archive, Childs);
    if (archive->IsWriting)
        return;
    for (u32 i = 0; i < Childs.Count; i++)
    {
        // Null entries are kept in the list as they are, so code that walks Childs has to allow
        // for them.
        CMwNod* child = Childs[i];
        if (!child)
            continue;
        // A node that is this one or above it would make the tree a loop: every
        // walk of it would run forever.
        if (!child->IsA(PlugClassId_ModelTree) || IsSelfOrAncestor(child))
        {
            ClassicLog_LogLinef("[CrashInfo] CPlugModelTree: a child that is not a node below this one");
            ForgetChildren();
            MwNodBuffer_ReleaseAll(Childs);
            // One bad child gives up the whole list and not just its entry: the read is reported
            // as failed.
            ClassicArchive_OnReadFailure();
            return;
        }
        // Links are not stored in the file, so they are rebuilt here after each read.
        static_cast<CPlugModelTree*>(child)->Parent = this;
    }
}

// Handles three layouts. 0x09072007 has a placement and a nod for each entry, 0x0907200C adds the
// id, and 0x0907200D adds a leading version and the flag that disables the surface.
void CPlugModelTree::ArchiveChildGens(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x0907200D)
    {
        u32 version = ChildGensChunkVersion;
        if (!ArchiveChunkVersion(archive, chunkId, &version))
            return;
    }
    const u32 count = PlugModelArchive_Count(archive, ChildGens.Count, 52);
    if (!archive->IsWriting)
    {
        // Sizes all four lists at once, so that the loop below can use one index for each of them.
        SetChildGenCount(count);
        // Older layouts lack ids or flags, so defaults go in before the loop and stay wherever the
        // chunk has nothing to overwrite them with.
        ChildGensIds.Fill(CMwId());
        ChildGensDisableSurface.Fill(0);
    }
    for (u32 i = 0; i < ChildGens.Count; i++)
    {
        ChildGensLocs[i].Archive(*archive);
        archive->DoNodRef(ChildGens[i]);
        if (chunkId != 0x09072007)
            ChildGensIds[i].Archive(archive);
        if (chunkId == 0x0907200D)
            archive->DoBool(&ChildGensDisableSurface[i]);
    }
}

// Children.

void CPlugModelTree::AddChild(CPlugModelTree* child)
{
    if (!child)
        return;
    // No loop test is made here: the caller must make sure that child is neither this node nor
    // above it, as AddParamItem does with IsSelfOrAncestor.
    child->Parent = this;
    MwNodBuffer_AddNod(Childs, child);
}

void CPlugModelTree::SetChild(u32 i, CPlugModelTree* child)
{
    if (Childs[i] == child)
        return;
    // The old child is unlinked while the slot still holds it. After MwNod_SetRef its reference is
    // gone, and the node may be gone with it.
    ForgetChild(i);
    if (child)
        child->Parent = this;
    MwNod_SetRef(Childs[i], child);
}

// Clears the child's link back but leaves the slot and its reference to the caller. The link stays
// if another node has become the parent, or if the child also stands in another slot: with Childs
// = {a, a}, forgetting slot 0 leaves a linked through slot 1.
void CPlugModelTree::ForgetChild(u32 i)
{
    CPlugModelTree* child = static_cast<CPlugModelTree*>(Childs[i]);
    if (!child || child->Parent != this)
        return;
    for (u32 k = 0; k < Childs.Count; k++)
        if (k != i && Childs[k] == child)
            return;
    child->Parent = nullptr;
}

// Clears links only and drops no reference, so it has to run before Childs is released or
// overwritten. A child that has since taken another parent keeps it.
void CPlugModelTree::ForgetChildren()
{
    for (CMwNod* child : Childs)
        if (child && static_cast<CPlugModelTree*>(child)->Parent == this)
            static_cast<CPlugModelTree*>(child)->Parent = nullptr;
}

void CPlugModelTree::RemoveChild(u32 i)
{
    ForgetChild(i);
    MwNodBuffer_RemoveNodRange(Childs, i, 1);
}

// Keeps none of the present children, even when n is as large as before: all are unlinked and
// released, and the slots are then filled through SetChild.
void CPlugModelTree::SetChildCount(u32 n)
{
    ForgetChildren();
    MwNodBuffer_ReleaseAll(Childs);
    Childs.SetCount(n);
}

// LOD meshes and surfaces.

u32 CPlugModelTree::AddLodMesh()
{
    return AddPlaced(LodMeshes, LodMeshesLocs);
}

void CPlugModelTree::SetLodMesh(u32 i, CMwNod* lodMesh)
{
    MwNod_SetRef(LodMeshes[i], lodMesh);
}

void CPlugModelTree::RemoveLodMesh(u32 i)
{
    RemovePlaced(LodMeshes, LodMeshesLocs, i);
}

void CPlugModelTree::SetLodMeshCount(u32 n)
{
    SetPlacedCount(LodMeshes, LodMeshesLocs, n);
}

u32 CPlugModelTree::AddSurface()
{
    return AddPlaced(Surfaces, SurfaceLocs);
}

void CPlugModelTree::SetSurface(u32 i, CMwNod* mesh)
{
    MwNod_SetRef(Surfaces[i], mesh);
}

void CPlugModelTree::RemoveSurface(u32 i)
{
    RemovePlaced(Surfaces, SurfaceLocs, i);
}

void CPlugModelTree::SetSurfaceCount(u32 n)
{
    SetPlacedCount(Surfaces, SurfaceLocs, n);
}

// Child generators.

u32 CPlugModelTree::AddChildGen()
{
    // Grows the two lists that AddPlaced does not know of, so the index it returns is valid in all
    // four.
    ChildGensIds.Add(CMwId());
    ChildGensDisableSurface.Add(0);
    return AddPlaced(ChildGens, ChildGensLocs);
}

void CPlugModelTree::SetChildGen(u32 i, CMwNod* nod)
{
    MwNod_SetRef(ChildGens[i], nod);
}

void CPlugModelTree::RemoveChildGen(u32 i)
{
    // All four lists must lose the same index, or the later entries would pair with the wrong
    // placement, id or flag.
    RemovePlaced(ChildGens, ChildGensLocs, i);
    RemoveAt(ChildGensIds, i);
    RemoveAt(ChildGensDisableSurface, i);
}

// Releases every generator and sizes the four lists together. It writes no default placements, ids
// or flags; ArchiveChildGens fills them itself after the call.
void CPlugModelTree::SetChildGenCount(u32 n)
{
    MwNodBuffer_ReleaseAll(ChildGens);
    ChildGens.SetCount(n);
    ChildGensLocs.SetCount(n);
    ChildGensIds.SetCount(n);
    ChildGensDisableSurface.SetCount(n);
}

void CPlugModelTree::SetAttachedNodCount(u32 n)
{
    if (n < AttachedNods.Count)
        AttachedNods.Truncate(n);
    else
        AttachedNods.SetCount(n);
}

void CPlugModelTree::SetAttachedNod(u32 i, CMwNod* nod)
{
    MwNod_SetRef(AttachedNods[i], nod);
}

// Starts from the node's own location and applies each parent's on top, nearest first: for a node
// under m under r, the location of m is applied, then that of r.
void CPlugModelTree::GetWorldLocation(GmIso4& out) const
{
    out = Location;
    u32 steps = 0;
    for (const CPlugModelTree* node = Parent; node && steps < AncestorWalkLimit; node = node->Parent, steps++)
        out.PreMultiply(node->Location);
}

// Compares pointers while climbing from this node. In a chain a > b > c, asking c about a, b or c
// gives true, and asking a about c gives false. Null gives false, and so does reaching the step
// limit without a match.
bool CPlugModelTree::IsSelfOrAncestor(const CMwNod* nod) const
{
    u32 steps = 0;
    for (const CPlugModelTree* node = this; node && steps < AncestorWalkLimit; node = node->Parent, steps++)
        if (node == nod)
            return true;
    return false;
}

// The iterator.

void CPlugModelTreeIterator::Start(CPlugModelTree* root, u32 mode)
{
    // Current is the node the following call to Next will return, not the one last returned.
    Current = root;
    Indices.Clear();
    // In this mode the root is stepped over, so the first node handed out is its first child.
    if (mode == 1)
        Next();
}

// Walks parents before children and works out the following node before returning the present one.
// Indices holds the child index at each level below the root. For root r with children a and b,
// and c under a: r leaves {0}, a leaves {0, 0}, c pops one level and leaves {1}, and b ends the
// walk. The prepared node is a plain pointer, so it must stay alive between calls.
CPlugModelTree* CPlugModelTreeIterator::Next()
{
    CPlugModelTree* node = Current;
    Current = nullptr;
    if (!node)
        return nullptr;
    if (node->Childs.Count)
    {
        Indices.Add(0);
        Current = node->GetChild(0);
        return node;
    }
    // A root without children: the walk ends after it, whatever siblings it has in a larger tree.
    if (Indices.Count == 0)
        return node;
    CPlugModelTree* parent = node->Parent;
    u32 k = Indices[Indices.Count - 1] + 1;
    while (!parent || k >= parent->Childs.Count)
    {
        // One index left means that parent is the root of the walk and its children are used up.
        // Climbing further would leave the subtree the walk was started on.
        if (Indices.Count <= 1 || !parent)
            return node;
        // This level is exhausted: go up one and try the child after the one the walk came down
        // through.
        Indices.SetCount(Indices.Count - 1);
        parent = parent->Parent;
        k = Indices[Indices.Count - 1] + 1;
    }
    Indices[Indices.Count - 1] = k;
    Current = parent->GetChild(k);
    return node;
}

// Members.

namespace
{
// These values must equal the indices in the member table at the end, because
// PlugModel_MemberIndex results are compared with them.
enum : u32
{
    Member_Childs = 0,
    Member_LodMeshes = 1,
    Member_Surfaces = 3,
    Member_ChildGens = 8,
    Member_OptimIsKeepTree = 12,
};
} // namespace

u32 CPlugModelTree::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != Member_OptimIsKeepTree)
        return Super::GetParam(path, out);
    // Popped only once the member is known to be handled here; Super needs the path untouched.
    path->PopMember();
    out->SetScratch<u32>(OptimFlags & 1u);
    return MwParam_Ok;
}

u32 CPlugModelTree::SetParam(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != Member_OptimIsKeepTree || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    // Changes bit 0 and keeps the others: flags of 6 become 7 for any non-zero value and go back
    // to 6 for zero.
    OptimFlags = (OptimFlags & ~1u) | (*static_cast<const u32*>(value) ? 1u : 0u);
    return MwParam_Ok;
}

u32 CPlugModelTree::AddParamItem(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    CFastBuffer<CMwNod*>* list = index == Member_Childs      ? &Childs
                                 : index == Member_LodMeshes ? &LodMeshes
                                 : index == Member_Surfaces  ? &Surfaces
                                 : index == Member_ChildGens ? &ChildGens
                                                             : nullptr;
    if (!list)
        return Super::AddParamItem(path, value);
    path->PopMember();
    // The path goes on past the list, so the addition is meant for something inside one of its
    // items and is passed on to that item.
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(list->Items, list->Count, path), path,
                                             value, true);
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    switch (index)
    {
        case Member_Childs:
            // Refuses what would break the tree, before AddChild sets any link. A null passes this
            // test but AddChild ignores it, so the call succeeds with nothing added; in the other
            // three lists a null does add an entry.
            if (nod && (!nod->IsA(PlugClassId_ModelTree) || IsSelfOrAncestor(nod)))
                return MwParam_BadPath;
            AddChild(static_cast<CPlugModelTree*>(nod));
            break;
        // The inner call adds a null entry with an identity placement and gives its index, which
        // the outer call then fills.
        case Member_LodMeshes: SetLodMesh(AddLodMesh(), nod); break;
        case Member_Surfaces: SetSurface(AddSurface(), nod); break;
        default: SetChildGen(AddChildGen(), nod); break;
    }
    return MwParam_Ok;
}

u32 CPlugModelTree::RemoveParamItem(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    CFastBuffer<CMwNod*>* list = index == Member_Childs      ? &Childs
                                 : index == Member_LodMeshes ? &LodMeshes
                                 : index == Member_Surfaces  ? &Surfaces
                                 : index == Member_ChildGens ? &ChildGens
                                                             : nullptr;
    if (!list)
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(list->Items, list->Count, path), path,
                                             value, false);
    // For a removal, value points to an index and not to a nod. The methods below do not check
    // their index, so it is checked here: with 3 entries, 2 is accepted and 3 gives
    // MwParam_BadPath.
    if (!value || *static_cast<const u32*>(value) >= list->Count)
        return MwParam_BadPath;
    const u32 i = *static_cast<const u32*>(value);
    switch (index)
    {
        // Removal goes through these methods and not through the list itself, so that parent
        // links, placements, ids and flags follow.
        case Member_Childs: RemoveChild(i); break;
        case Member_LodMeshes: RemoveLodMesh(i); break;
        case Member_Surfaces: RemoveSurface(i); break;
        default: RemoveChildGen(i); break;
    }
    return MwParam_Ok;
}

// The last member has no field of its own: GetParam and SetParam answer for it from bit 0 of
// OptimFlags. Placement lists are separate members, so adding to one of them does not add a nod.
MW_BEGIN_MEMBERS(CPlugModelTree)
    MW_MEMBER_NODREF_ARRAY(0, FastBuffer, "Childs", Childs, MwMemberFlags_Array, "Child", CPlugModelTree),
    MW_MEMBER_NODREF_ARRAY(1, FastBuffer, "LodMeshes", LodMeshes, MwMemberFlags_Array, "LodMesh", CPlugModelLodMesh),
    MW_MEMBER_ARRAY(2, FastBuffer, Iso4, "LodMeshesLocs", LodMeshesLocs, MwMemberFlags_ReadWrite, "Loc"),
    MW_MEMBER_NODREF_ARRAY(3, FastBuffer, "Surfaces", Surfaces, MwMemberFlags_Array, "Mesh", CPlugModelMesh),
    MW_MEMBER_ARRAY(4, FastBuffer, Iso4, "SurfaceLocs", SurfaceLocs, MwMemberFlags_ReadWrite, "SurfaceLoc"),
    MW_MEMBER(5, Vec3, "RotationPivot", RotationPivot, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Vec3, "ScalePivot", ScalePivot, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Iso4, "Location", Location, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF_ARRAY(8, FastBuffer, "ChildGens", ChildGens, MwMemberFlags_Array, "ChildGen", CMwNod),
    MW_MEMBER_ARRAY(9, FastBuffer, Iso4, "ChildGensLocs", ChildGensLocs, MwMemberFlags_ReadWrite, "ChildGenLoc"),
    MW_MEMBER_ARRAY(10, FastBuffer, MwId, "ChildGensIds", ChildGensIds, MwMemberFlags_ReadWrite, "ChildGensId"),
    MW_MEMBER_ARRAY(11, FastBuffer, Bool, "ChildGensDisableSurface", ChildGensDisableSurface, MwMemberFlags_ReadWrite,
                    "ChildGenDisableSurface"),
    MW_MEMBER_VIRTUAL(12, Bool, "OptimIsKeepTree", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CPlugModelTree);
