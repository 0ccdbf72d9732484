/*
 * Turns a model tree into a flatter one with fewer meshes, in three stages: clone, flatten, merge.
 * Cloning replaces each placed model that has a tree by a copy of that tree; flattening does not
 * expand models, so cloning has to come first. Flattening gathers the content of plain nodes into
 * the nearest kept node or the root, combining locations on the way, and can fold damage variants
 * into the parts they belong to. Merging groups compatible LOD meshes, then compatible meshes
 * within each level. Clone and flatten hand back a tree with one reference, which the caller must
 * release.
 */
#include "ModelTreeFlatten.h"

#include "FastString.h"
#include "IClassicLog.h"
#include "MeshConsolidateParams.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Models placed inside models deeper than this are taken for a model that
// holds itself, whose copy would never end. Only placed models count: plain
// child nodes, however deep, are no instances.
constexpr u32 MaxInstanceDepth = 32;

// Combines two locations so that a point goes through first and then through second. The order
// matters: if first moves x by 1 and second doubles it, x = 3 becomes 4 and then 8, while the
// other order gives 7. Chains in this file therefore read from the innermost space outwards.
GmIso4 Then(const GmIso4& first, const GmIso4& second)
{
    GmIso4 out = first;
    out.PreMultiply(second);
    return out;
}

GmIso4 IdentityIso()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

std::string NameOf(const CMwId& id)
{
    CFastString text;
    id.AppendText(&text, false);
    return std::string(text.GetText(), text.GetLength());
}

// A copy of the LOD mesh whose meshes are copies as well, so that changing the
// copy never reaches the model it came from.
CPlugModelLodMesh* DeepCopyLodMesh(const CPlugModelLodMesh* source)
{
    auto* copy = new CPlugModelLodMesh();
    copy->SetLevelCount(source->Levels.Count);
    for (u32 k = 0; k < source->Levels.Count; k++)
    {
        const CPlugModelLodMesh_Level& level = source->Levels[k];
        copy->SetLevelDistance(k, level.Distance);
        // The counts are set before the slots are filled, because the setters below address
        // existing slots by index.
        copy->SetLevelMeshCount(k, level.Meshes.Count);
        for (u32 j = 0; j < level.Meshes.Count; j++)
        {
            if (auto* mesh = static_cast<const CPlugModelMesh*>(level.Meshes[j]))
                copy->SetLevelMesh(k, j, mesh->Clone());
            // The location is copied even for an empty place, so meshes and locations keep
            // matching indices.
            copy->SetLevelMeshLoc(k, j, level.Locs[j]);
        }
    }
    copy->Flags = source->Flags;
    copy->OptimGroupId = source->OptimGroupId;
    copy->OptimSplitGridCellSize = source->OptimSplitGridCellSize;
    copy->OptimSplitGridOrigin = source->OptimSplitGridOrigin;
    copy->NamedValues = source->NamedValues;
    return copy;
}

// Bit 0 of OptimFlags is the keep flag that decides whether flattening preserves a node. It is
// cleared on the node and its whole subtree.
void ClearKeepTree(CPlugModelTree* node)
{
    node->OptimFlags &= ~1u;
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c))
            ClearKeepTree(node->GetChild(c));
}

// Appends generator i of source to dest with a new location. Node, location, id and surface switch
// sit in parallel buffers under one index, so a field added to generators has to be copied here
// too; both cloning and flattening come through this function.
void AddChildGenTo(CPlugModelTree* dest, const CPlugModelTree* source, u32 i, const GmIso4& location)
{
    const u32 at = dest->AddChildGen();
    dest->SetChildGen(at, source->ChildGens[i]);
    dest->SetChildGenLoc(at, location);
    dest->SetChildGenId(at, source->ChildGensIds[i]);
    dest->ChildGensDisableSurface[at] = source->ChildGensDisableSurface[i];
}

// A node that is dropped when the copy fails, else handed on with its one
// reference.
CPlugModelTree* CloneAtDepth(CPlugModelTree* node, bool copyMeshes, u32* counter, u32 depth);

bool AddClone(CPlugModelTree* copy, CPlugModelTree* source, bool copyMeshes, u32* counter, u32 depth)
{
    CPlugModelTree* child = CloneAtDepth(source, copyMeshes, counter, depth);
    if (!child)
        return false;
    copy->AddChild(child);
    child->Release();
    return true;
}

CPlugModelTree* CloneAtDepth(CPlugModelTree* node, bool copyMeshes, u32* counter, u32 depth)
{
    // The null travels up through AddClone, so one chain of models nested too deeply makes the
    // whole clone fail instead of leaving a partial tree. The root is at depth 0 and a model
    // placed in it at depth 1; depth 31 is the last one accepted.
    if (depth >= MaxInstanceDepth)
        return nullptr;
    // The reference object owns the unfinished copy, so the early returns below drop it along with
    // the children already added.
    CMwNodRef copyRef(new CPlugModelTree());
    auto* copy = static_cast<CPlugModelTree*>(copyRef.Get());
    ModelTree_CopyNodeProperties(node, copy);
    ModelTree_CopyLodMeshes(node, copy, copyMeshes);
    // Only the keep bit is taken over; the other bits stay as the new node has them.
    // ModelTree_CopyNodeProperties leaves this flag out, so it has to be copied separately.
    copy->OptimFlags = (copy->OptimFlags & ~1u) | (node->OptimFlags & 1u);
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c) && !AddClone(copy, node->GetChild(c), copyMeshes, counter, depth))
            return nullptr;
    for (u32 i = 0; i < node->ChildGens.Count; i++)
    {
        auto* model = MwNod_Cast<CPlugModel>(node->ChildGens[i]);
        CPlugModelTree* tree = model ? model->GetModelTree() : nullptr;
        if (!tree)
        {
            // A generator that is no model, or a model without a tree, cannot be expanded and
            // stays a generator at the same location.
            AddChildGenTo(copy, node, i, node->ChildGensLocs[i]);
            continue;
        }
        // The number is taken before descending, so an outer instance is numbered before the ones
        // inside it: a model holding one other model gets 0 and the inner one 1.
        const u32 instance = (*counter)++;
        // An instance is the model's own: it never shares meshes with another
        // placement of the same model.
        if (!AddClone(copy, tree, true, counter, depth + 1))
            return nullptr;
        // AddClone appends, so the last child is the instance just made.
        CPlugModelTree* placed = copy->GetChild(copy->Childs.Count - 1);
        // This runs on the finished copy, so the surfaces of models nested inside the instance go
        // as well, while the placed model keeps its own.
        if (node->ChildGensDisableSurface[i])
            ModelTree_RemoveSurfaces(placed);
        placed->InstanceNumber = instance;
        // Without keep flags the whole instance dissolves into the surrounding node when the tree
        // is flattened.
        ClearKeepTree(placed);
        // The root of the placed model may have a location of its own; the placement is applied
        // after it.
        placed->Location.PreMultiply(node->ChildGensLocs[i]);
    }
    // The local reference object gives up its hold on return, so this extra reference is the one
    // the caller receives.
    copy->AddRef();
    return copy;
}

// The node's own content, each placed then moved by `by`.
void CollectContent(const CPlugModelTree* node, const GmIso4& by, CPlugModelTree* built)
{
    // The LOD meshes and surfaces themselves are shared with the source node; only the list
    // entries and their locations are new.
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
    {
        const u32 at = built->AddLodMesh();
        built->SetLodMesh(at, node->LodMeshes[i]);
        built->SetLodMeshLoc(at, Then(node->LodMeshesLocs[i], by));
    }
    for (u32 i = 0; i < node->Surfaces.Count; i++)
    {
        const u32 at = built->AddSurface();
        built->SetSurface(at, node->Surfaces[i]);
        built->SetSurfaceLoc(at, Then(node->SurfaceLocs[i], by));
    }
    for (u32 i = 0; i < node->ChildGens.Count; i++)
        AddChildGenTo(built, node, i, Then(node->ChildGensLocs[i], by));
}

// The only mesh of the only level of the node's only LOD mesh, with its place
// in the node's parent; null (and a log line) when the node has another shape.
CPlugModelMesh* SingleMesh(CPlugModelTree* node, const std::string& target, GmIso4& location, IClassicLog* log)
{
    // The caller has to make sure that the node has a LOD mesh; ModelTree_GenerateDamageParts
    // checks for exactly one.
    auto* lod = static_cast<CPlugModelLodMesh*>(node->LodMeshes[0]);
    if (!lod || lod->Levels.Count != 1)
    {
        IClassicLog::Printf(log, "Can't generate damage part from %s. Lod not supported\r\n", target.c_str());
        return nullptr;
    }
    const CPlugModelLodMesh_Level& level = lod->Levels[0];
    if (level.Meshes.Count != 1 || !level.Meshes[0])
    {
        IClassicLog::Printf(log, "Can't generate damage part from %s : different lod mesh counts\r\n", target.c_str());
        return nullptr;
    }
    // The chain runs from mesh to LOD mesh to node to parent. Target and damage node are siblings,
    // so their two results share one space and can be compared.
    location = Then(Then(level.Locs[0], node->LodMeshesLocs[0]), node->Location);
    return static_cast<CPlugModelMesh*>(level.Meshes[0]);
}

// Folds damage into target; false when their shapes do not match.
bool FoldDamage(CPlugModelTree* target, CPlugModelTree* damage, const std::string& targetName, IClassicLog* log)
{
    GmIso4 targetLoc, damageLoc;
    CPlugModelMesh* targetMesh = SingleMesh(target, targetName, targetLoc, log);
    if (!targetMesh)
        return false;
    CPlugModelMesh* damageMesh = SingleMesh(damage, targetName, damageLoc, log);
    if (!damageMesh)
        return false;
    // Vertices are paired by index alone, so equal counts are the least that the pairing needs.
    if (targetMesh->GetVertexCount() != damageMesh->GetVertexCount())
    {
        IClassicLog::Printf(log, "Can't generate damage part from %s : different vertex counts (%d != %d)\r\n",
                            targetName.c_str(), int(targetMesh->GetVertexCount()), int(damageMesh->GetVertexCount()));
        return false;
    }
    // Damage mesh space into the target mesh's space.
    GmIso4 toTarget = damageLoc;
    // Goes from the damage mesh up to the common parent and down into the target mesh. With plain
    // shifts, a damage mesh at x = 5 and a target at x = 2 give a shift of 3, so a damage vertex
    // at x = 0 is stored as x = 3.
    toTarget.PreMultiplyInverse(targetLoc);
    // The second position channel is written into the target mesh itself, so whoever else holds
    // that mesh sees the change. The channel is switched on and sized before the values are stored
    // by index.
    targetMesh->SetChannelPresent(PlugMeshChannel_Position1, true);
    targetMesh->Position1Values.SetCount(damageMesh->GetVertexCount());
    for (u32 v = 0; v < damageMesh->GetVertexCount(); v++)
    {
        GmVec3 p = damageMesh->Positions[v];
        GmVec3_TransformByIso4(p, toTarget);
        targetMesh->Position1Values[v] = p;
    }
    return true;
}

bool NearlyEqual(f32 x, f32 y)
{
    // The tolerance is absolute up to magnitude 1 and relative above it: 0 and 0.00002 differ,
    // while 1000 and 1000.005 count as equal because 0.01 is allowed there.
    return std::fabs(x - y) <= 1e-5f * std::max({1.f, std::fabs(x), std::fabs(y)});
}

bool NearlyEqual(const GmVec3& a, const GmVec3& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y) && NearlyEqual(a.z, b.z);
}

bool SamePolyFormat(const CPlugModelMeshPolyFormat& a, const CPlugModelMeshPolyFormat& b)
{
    // A mesh without colours merges with one that has them: the merge gives it
    // the default colour.
    const u32 compared = PlugMeshPoly_KnownBits & ~u32(PlugMeshPoly_IsVertexColor);
    if ((a.Flags & compared) != (b.Flags & compared))
        return false;
    for (u32 i = 0; i < 4; i++)
        if (!(a.UvLayerNames[i] == b.UvLayerNames[i]))
            return false;
    return true;
}

// Only attributes that both meshes have can conflict. An attribute present on one side alone does
// not prevent a merge, but the same id with another kind or size does.
bool SameSharedAttributes(const CPlugModelMesh* a, const CPlugModelMesh* b)
{
    for (const SPlugModelMeshVertexAttribute& x : a->VertexAttributes)
        for (const SPlugModelMeshVertexAttribute& y : b->VertexAttributes)
            if (x.Id == y.Id && (x.Kind != y.Kind || x.BytesPerVertex != y.BytesPerVertex))
                return false;
    return true;
}

// Groups items: each joins the first group whose first member it merges with.
template <class T, class Mergeable>
CFastBuffer<CFastBuffer<u32>> GroupMergeable(const CFastBuffer<T>& items, Mergeable&& mergeable)
{
    CFastBuffer<CFastBuffer<u32>> groups;
    for (u32 i = 0; i < items.Count; i++)
    {
        // Comparing with the first member only matters because near equality does not carry over:
        // level distances 0, 0.000008 and 0.000016 give two groups, the third being too far from
        // the first though close to the second. Input order is kept within and between groups.
        u32 g = 0;
        while (g < groups.Count && !mergeable(items[groups[g][0]], items[i]))
            g++;
        if (g == groups.Count)
            groups.SetCount(groups.Count + 1);
        groups[g].Add(i);
    }
    return groups;
}

// Level k of the merged LOD mesh: every mesh of level k of the members, merged
// by format groups.
// The copy an earlier merge made of the same lone mesh at the same place, bit
// for bit, or null.
CPlugModelMesh* FindLoneMerge(const SModelLoneMerges& lone, const CPlugModelMesh* source, const GmIso4& location)
{
    // The comparison is on raw bytes, so locations that are equal in value but differ in bits,
    // such as 0 and -0, count as different and merely cost another merge.
    for (const SModelLoneMerge& made : lone.Made)
        if (made.Source == source && std::memcmp(&made.Location, &location, sizeof(location)) == 0)
            return static_cast<CPlugModelMesh*>(made.Merged.Get());
    return nullptr;
}

// Whether the one counted reference is all that reaches nod: no watcher is
// told of it and no file could hand it out again.
bool HeldOnce(const CMwNod* nod)
{
    return nod->RefCount == 1 && nod->DependantsIndex == 0 && !nod->Fid;
}

// Whether the lone mesh of a group may be placed in place: its only holder is
// its slot in owner, whose only holder lets it go after the merge.
bool MayPlaceInPlace(const SModelLoneMerges* lone, const CPlugModelMesh* mesh, const CPlugModelLodMesh* owner)
{
    // Both counts are needed: a mesh held once by a LOD mesh that two nodes share could still be
    // reached through the second node.
    return lone && lone->MayPlaceSpareInPlace && HeldOnce(owner) && HeldOnce(mesh);
}

// The merge of a group; a lone mesh whose copy need not take a group id is
// made once per place. A lone mesh no one else can reach is placed where it
// stands: the same steps as on a copy, without the copy.
CPlugModelMesh* MergeGroup(const CFastBuffer<CPlugModelMesh*>& meshes, const CFastBuffer<GmIso4>& locs,
                           const CPlugModelLodMesh* owner, const CPlugModelLodMesh* merged,
                           const SMeshConsolidateParams* params, SModelLoneMerges* lone)
{
    // A result that takes a group id is kept out of the shared list, since the id is written into
    // the mesh itself.
    const bool shareable = lone && meshes.Count == 1 && merged->OptimGroupId.IsUnassigned();
    if (shareable)
        if (CPlugModelMesh* made = FindLoneMerge(*lone, meshes[0], locs[0]))
            return made;
    const bool inPlace = meshes.Count == 1 && MayPlaceInPlace(lone, meshes[0], owner);
    CPlugModelMesh* mesh = nullptr;
    if (inPlace)
    {
        mesh = meshes[0];
        CPlugModelTools::MeshFixMirroredWinding(mesh, &locs[0]);
    }
    else
        mesh = CPlugModelTools::MeshMerge(meshes.Items, meshes.Count, locs.Items, merged->Flags & 1u, params);
    if (mesh && !merged->OptimGroupId.IsUnassigned())
        mesh->Id = merged->OptimGroupId;
    // A mesh placed in place had no other placement to share it with.
    if (mesh && shareable && !inPlace)
        lone->Made.push_back({meshes[0], locs[0], CMwNodRef(mesh)});
    return mesh;
}

// Fills level k of merged from the same level of the members. The members must all have that
// level, which ModelLodMesh_IsMergeable ensures by requiring equal level counts. Each format group
// yields one mesh place, and a level without meshes ends up with none.
void MergeLevel(CPlugModelLodMesh* merged, u32 k, const CFastBuffer<CPlugModelLodMesh*>& members,
                const CFastBuffer<GmIso4>& memberLocs, const SMeshConsolidateParams* params, SModelLoneMerges* lone)
{
    CFastBuffer<CPlugModelMesh*> meshes;
    CFastBuffer<GmIso4> locs;
    CFastBuffer<u32> owners; // the member each mesh comes from
    for (u32 m = 0; m < members.Count; m++)
    {
        const CPlugModelLodMesh_Level& level = members[m]->Levels[k];
        for (u32 j = 0; j < level.Meshes.Count; j++)
            if (level.Meshes[j])
            {
                meshes.Add(static_cast<CPlugModelMesh*>(level.Meshes[j]));
                // From mesh space through the LOD mesh into the node, the space in which the
                // meshes of different members can be joined.
                locs.Add(Then(level.Locs[j], memberLocs[m]));
                owners.Add(m);
            }
    }
    const auto groups = GroupMergeable(meshes, ModelMesh_IsMergeable);
    merged->SetLevelMeshCount(k, groups.Count);
    for (u32 g = 0; g < groups.Count; g++)
    {
        CFastBuffer<CPlugModelMesh*> groupMeshes;
        CFastBuffer<GmIso4> groupLocs;
        for (u32 i : groups[g])
        {
            groupMeshes.Add(meshes[i]);
            groupLocs.Add(locs[i]);
        }
        // Only the owner of the first mesh is looked up, because MergeGroup uses it just for
        // groups of one.
        const CPlugModelLodMesh* owner = members[owners[groups[g][0]]];
        merged->SetLevelMesh(k, g, MergeGroup(groupMeshes, groupLocs, owner, merged, params, lone));
    }
}

} // namespace

// Clears the surface lists of the node and its descendants in place; generators still in the tree
// are not touched.
void ModelTree_RemoveSurfaces(CPlugModelTree* node)
{
    node->SetSurfaceCount(0);
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c))
            ModelTree_RemoveSurfaces(node->GetChild(c));
}

// Copies what belongs to the node itself, location included, but not its content, children or keep
// flag. Callers that want another location must set it afterwards.
void ModelTree_CopyNodeProperties(const CPlugModelTree* source, CPlugModelTree* dest)
{
    dest->Id = source->Id;
    dest->Location = source->Location;
    dest->RotationPivot = source->RotationPivot;
    dest->ScalePivot = source->ScalePivot;
    dest->ValuePairs = source->ValuePairs;
    dest->SetAttachedNodCount(source->AttachedNods.Count);
    for (u32 i = 0; i < source->AttachedNods.Count; i++)
        dest->SetAttachedNod(i, source->AttachedNods[i]);
}

void ModelTree_CopyLodMeshes(const CPlugModelTree* source, CPlugModelTree* dest, bool copyMeshes)
{
    for (u32 i = 0; i < source->LodMeshes.Count; i++)
    {
        const u32 at = dest->AddLodMesh();
        auto* lod = static_cast<CPlugModelLodMesh*>(source->LodMeshes[i]);
        // With copyMeshes unset the two nodes share the LOD mesh, and an empty slot stays empty
        // either way. Surfaces below are shared in both cases.
        dest->SetLodMesh(at, copyMeshes && lod ? DeepCopyLodMesh(lod) : lod);
        dest->SetLodMeshLoc(at, source->LodMeshesLocs[i]);
    }
    for (u32 i = 0; i < source->Surfaces.Count; i++)
    {
        const u32 at = dest->AddSurface();
        dest->SetSurface(at, source->Surfaces[i]);
        dest->SetSurfaceLoc(at, source->SurfaceLocs[i]);
    }
}

// Returns null when models are nested too deeply. Passing the same counter to several calls keeps
// their instance numbers distinct; with a null counter the numbering starts at 0. Even with
// copyMeshes unset, the meshes inside expanded models are copied.
CPlugModelTree* ModelTree_Clone(CPlugModelTree* node, bool copyMeshes, u32* instanceCounter)
{
    u32 counter = 0;
    return CloneAtDepth(node, copyMeshes, instanceCounter ? instanceCounter : &counter, 0);
}

// Adds the content of node and its plain descendants to built, expressed in the space of built.
// With parentLocation at x = 10, the node at x = 2 and a mesh at x = 1 in it, the mesh lands at x
// = 13. The node's own properties, such as its id, are not carried over.
void ModelTree_FlattenInto(CPlugModelTree* node, const GmIso4& parentLocation, CPlugModelTree* built, char prefix,
                           IClassicLog* log)
{
    const GmIso4 world = Then(node->Location, parentLocation);
    CollectContent(node, world, built);
    for (u32 c = 0; c < node->Childs.Count; c++)
    {
        CPlugModelTree* child = node->GetChild(c);
        if (!child)
            continue;
        if (!child->IsKeepTree())
        {
            ModelTree_FlattenInto(child, world, built, prefix, log);
            continue;
        }
        // A kept child is flattened on its own and keeps its location, which is then moved by the
        // dissolved nodes above it.
        CPlugModelTree* kept = ModelTree_Flatten(child, prefix, log);
        kept->Location.PreMultiply(world);
        built->AddChild(kept);
        kept->Release();
    }
}

// Builds a new tree from node, which is itself left in place. A kept node at x = 4 with a mesh at
// x = 1 keeps both values; a node without the flag gets its mesh at x = 5 and the identity as its
// location. A prefix of 0 turns damage folding off.
CPlugModelTree* ModelTree_Flatten(CPlugModelTree* node, char prefix, IClassicLog* log)
{
    const bool keep = node->IsKeepTree();
    const GmIso4 by = keep ? IdentityIso() : node->Location;
    auto* built = new CPlugModelTree();
    CollectContent(node, by, built);
    for (u32 c = 0; c < node->Childs.Count; c++)
    {
        CPlugModelTree* child = node->GetChild(c);
        if (!child)
            continue;
        if (child->IsKeepTree())
        {
            CPlugModelTree* kept = ModelTree_Flatten(child, prefix, log);
            built->AddChild(kept);
            kept->Release();
        }
        else
            ModelTree_FlattenInto(child, by, built, prefix, log);
    }
    if (prefix != 0)
    {
        // Folding a damage variant takes it out of the list: unparent it first.
        CFastBuffer<CMwNod*> kept;
        // The copied list holds the nodes while they have no parent; it is released once the
        // remaining ones have been added back.
        MwNodBuffer_Copy(kept, built->Childs);
        built->SetChildCount(0);
        ModelTree_GenerateDamageParts(kept, prefix, log);
        for (u32 c = 0; c < kept.Count; c++)
            built->AddChild(static_cast<CPlugModelTree*>(kept[c]));
        MwNodBuffer_ReleaseAll(kept);
    }
    ModelTree_CopyNodeProperties(node, built);
    built->OptimFlags = (built->OptimFlags & ~1u) | (node->OptimFlags & 1u);
    // The location already went into the content, and the property copy above has just restored
    // it, so leaving it would apply it twice.
    if (!keep)
        built->Location.SetIdentity();
    built->AddRef();
    return built;
}

// Pairs children by name: with prefix D, the child DHood is the damage variant of its sibling
// Hood. When the shapes match, its positions go into the target's mesh and the variant leaves the
// list; otherwise it stays as an ordinary child.
void ModelTree_GenerateDamageParts(CFastBuffer<CMwNod*>& children, char prefix, IClassicLog* log)
{
    for (u32 d = 0; d < children.Count;)
    {
        auto* damage = static_cast<CPlugModelTree*>(children[d]);
        const std::string name = damage ? NameOf(damage->Id) : std::string();
        // A name that is only the prefix would leave an empty target name. As the target name is
        // one character shorter than the variant's, a node can never be its own target.
        if (name.size() < 2 || name[0] != prefix)
        {
            d++;
            continue;
        }
        const std::string targetName = name.substr(1);
        CPlugModelTree* target = nullptr;
        for (u32 t = 0; t < children.Count && !target; t++)
            if (children[t] && NameOf(static_cast<CPlugModelTree*>(children[t])->Id) == targetName)
                target = static_cast<CPlugModelTree*>(children[t]);
        if (target && target->LodMeshes.Count == 1 && damage->LodMeshes.Count == 1 &&
            FoldDamage(target, damage, targetName, log))
        {
            // The next child moves into slot d, so the index must not advance here.
            MwNodBuffer_RemoveNodRange(children, d, 1);
            continue;
        }
        d++;
    }
}

void ModelTree_MergeNodeLodMeshes(CPlugModelTree* node, const SMeshConsolidateParams* params, SModelLoneMerges* lone)
{
    CFastBuffer<CMwNod*> merged;
    ModelTree_MergeLodMeshes(node->LodMeshes, node->LodMeshesLocs, params, merged, lone);
    // The results are written back only after the merge, which reads the node's own lists and, for
    // placing in place, relies on the old LOD meshes still being held by their slots.
    node->SetLodMeshCount(merged.Count);
    for (u32 i = 0; i < merged.Count; i++)
        node->SetLodMesh(i, merged[i]);
    MwNodBuffer_ReleaseAll(merged);
}

// Appends one new LOD mesh to out for each group of mergeable ones; entries that are null or of
// another type are left out. The caller releases what out holds.
void ModelTree_MergeLodMeshes(const CFastBuffer<CMwNod*>& lodMeshes, const CFastBuffer<GmIso4>& locations,
                              const SMeshConsolidateParams* params, CFastBuffer<CMwNod*>& out, SModelLoneMerges* lone)
{
    CFastBuffer<CPlugModelLodMesh*> lods;
    CFastBuffer<GmIso4> lodLocs;
    for (u32 i = 0; i < lodMeshes.Count; i++)
        if (auto* lod = MwNod_Cast<CPlugModelLodMesh>(lodMeshes[i]))
        {
            lods.Add(lod);
            lodLocs.Add(locations[i]);
        }
    const auto groups = GroupMergeable(
        lods, [](const CPlugModelLodMesh* a, const CPlugModelLodMesh* b) { return ModelLodMesh_IsMergeable(a, b); });
    for (const CFastBuffer<u32>& group : groups)
    {
        const CPlugModelLodMesh* first = lods[group[0]];
        auto* merged = new CPlugModelLodMesh();
        MwNodBuffer_AddNod(out, merged);
        // The first member stands for the group. Its values are near enough to the others' by the
        // grouping test, except for NamedValues, which are not compared, so those of later members
        // are dropped.
        merged->Flags = first->Flags;
        merged->OptimGroupId = first->OptimGroupId;
        merged->OptimSplitGridCellSize = first->OptimSplitGridCellSize;
        merged->OptimSplitGridOrigin = first->OptimSplitGridOrigin;
        merged->NamedValues = first->NamedValues;
        merged->SetLevelCount(first->Levels.Count);
        CFastBuffer<CPlugModelLodMesh*> members;
        CFastBuffer<GmIso4> memberLocs;
        for (u32 i : group)
        {
            members.Add(lods[i]);
            memberLocs.Add(lodLocs[i]);
        }
        for (u32 k = 0; k < first->Levels.Count; k++)
        {
            merged->SetLevelDistance(k, first->Levels[k].Distance);
            MergeLevel(merged, k, members, memberLocs, params, lone);
        }
    }
}

// Both arguments must be non-null. Levels have to agree in number and distance because merging
// joins level k of one with level k of the other.
bool ModelLodMesh_IsMergeable(const CPlugModelLodMesh* a, const CPlugModelLodMesh* b)
{
    if ((a->Flags & 1u) != (b->Flags & 1u) || !(a->OptimGroupId == b->OptimGroupId) ||
        !NearlyEqual(a->OptimSplitGridCellSize, b->OptimSplitGridCellSize) ||
        !NearlyEqual(a->OptimSplitGridOrigin, b->OptimSplitGridOrigin) || a->Levels.Count != b->Levels.Count)
        return false;
    for (u32 k = 0; k < a->Levels.Count; k++)
        if (std::fabs(a->Levels[k].Distance - b->Levels[k].Distance) > 1e-5f)
            return false;
    return true;
}

bool ModelMesh_IsMergeable(const CPlugModelMesh* a, const CPlugModelMesh* b)
{
    // Two empty places match each other, and an empty one never matches a mesh.
    if (!a || !b)
        return !a && !b;
    return a->VertexInfluenceCount == b->VertexInfluenceCount && a->SpriteFormat.IsEqual(b->SpriteFormat) &&
           (a->FlagsWord & 1u) == (b->FlagsWord & 1u) && SamePolyFormat(a->PolyFormat, b->PolyFormat) &&
           SameSharedAttributes(a, b);
}
