/*
 * Turns sibling leaf nodes whose names carry a LOD number into one LOD mesh on their parent, and
 * gathers or measures the meshes of a tree. Grouping works on one node at a time: children are
 * first recorded as placements into numbered slots, the slots then become levels, and the tree is
 * changed last, once the checks have passed. The slots and placements live for one node. The
 * collecting walk pairs meshes with world placements, and the size count runs on top of it.
 * Placements are composed from the inside out with PreMultiply.
 */
#include "ModelTreeLod.h"

#include "ClassicProfiler.h"
#include "IClassicLog.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// "%d" without its undefined overflow: a sign, digits, clamped to 32 bits.
bool ParseDecimal(const char* text, s32* out)
{
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    s64 value = 0;
    // Clamping at each digit keeps value at or below 2147483648, so the next multiplication by ten
    // stays far inside 64 bits however long the digit run is.
    for (; *text >= '0' && *text <= '9'; text++)
        value = std::min<s64>(value * 10 + (*text - '0'), s64(0x80000000u));
    // The negative side may reach -2147483648 and the positive side stops at 2147483647, so the
    // cast to s32 cannot overflow: "99999999999" reads as 2147483647.
    value = negative ? -value : std::min<s64>(value, 0x7FFFFFFF);
    *out = s32(value);
    return true;
}

// One LOD child waiting to be moved: its index in the node's children, its index in SLodSlots, and
// its place among the meshes of that slot's level.
struct SLodPlacement
{
    u32 Child;
    u32 Slot;
    u32 Position;
};

// Parallel arrays with one entry per LOD number; Add grows all four together, so one slot index is
// valid in each. Counters holds how many children fell into the slot.
struct SLodSlots
{
    CFastBuffer<u32> Numbers;
    CFastBuffer<u32> Counters;
    CFastBuffer<f32> Distances;
    CFastBuffer<u32> Levels; // level of each slot, PlugMesh_NoValue beyond the level count
    u32 LevelCount = 0;

    void Add(u32 number, f32 distance)
    {
        Numbers.Add(number);
        Counters.Add(0);
        Distances.Add(distance);
        // Levels.Count is read before the element goes in, so a new slot starts with its own index
        // as its level. Explicit mode relies on this and later changes just the slots past the
        // last level.
        Levels.Add(Levels.Count);
    }
};

bool IsLodNode(const CPlugModelTree* child, u32* number)
{
    // A node with children is never taken as a variant, whatever its name, since grouping removes
    // the nodes it takes and would lose the subtree.
    if (!child || child->Childs.Count != 0 || child->Id.IsUnassigned())
        return false;
    const CFastString name = child->Id.GetText();
    return ModelTree_LodNameParse(name.GetText(), number);
}

// Implicit mode: levels in increasing order of number, at the number's distance.
void OrderImplicitLevels(SLodSlots& slots)
{
    CFastBuffer<u32> order;
    for (u32 i = 0; i < slots.Numbers.Count; i++)
        order.Add(i);
    // Sorts slot indices and leaves the slots in place, because placements refer to slots by
    // index. Numbers found as 5, 0, 2 give the order 1, 2, 0, so the slots get levels 2, 0, 1 and
    // distances 5, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](u32 a, u32 b) { return slots.Numbers[a] < slots.Numbers[b]; });
    for (u32 rank = 0; rank < order.Count; rank++)
        slots.Levels[order[rank]] = rank;
    for (u32 i = 0; i < slots.Numbers.Count; i++)
        slots.Distances[i] = f32(s32(slots.Numbers[i]));
    slots.LevelCount = slots.Numbers.Count;
}

// Explicit mode: the levels stop at the first slot without a mesh.
bool CountExplicitLevels(SLodSlots& slots, u32 minLevels, IClassicLog* log)
{
    u32 count = 0;
    while (count < slots.Counters.Count && slots.Counters[count] != 0)
        count++;
    // Counters of 1, 0, 1 give count 1: this fails with minLevels 2, while with minLevels 1 it
    // leaves one level and slots 1 and 2 without any. When no slot is empty the test passes
    // whatever minLevels is.
    if (count < slots.Counters.Count && count < minLevels)
    {
        IClassicLog::Printf(log, "No mesh for lod %d\r\n", s32(count));
        return false;
    }
    for (u32 i = count; i < slots.Levels.Count; i++)
        slots.Levels[i] = PlugMesh_NoValue;
    slots.LevelCount = count;
    return true;
}

// A LOD node brings at most one LOD mesh of at most one level.
bool IsPlaceableLodNode(const CPlugModelTree* node)
{
    if (node->LodMeshes.Count > 1)
        return false;
    const auto* lod = node->LodMeshes.Count ? static_cast<const CPlugModelLodMesh*>(node->LodMeshes[0]) : nullptr;
    return !lod || lod->Levels.Count <= 1;
}

void PlaceLodNode(CPlugModelLodMesh* target, u32 level, u32 position, f32 distance, const CPlugModelTree* node)
{
    const auto* lod = node->LodMeshes.Count ? static_cast<const CPlugModelLodMesh*>(node->LodMeshes[0]) : nullptr;
    // A node without a mesh still had a position counted for it, so that place in the level is
    // left unfilled; the collecting walk skips null meshes for this reason.
    if (!lod || lod->Levels.Count == 0 || lod->Levels[0].Meshes.Count == 0)
        return;
    // Level placement, then LOD mesh placement, then node Location: the result is relative to the
    // parent, which is needed because the child node is removed afterwards. Changing the order
    // would move the mesh.
    GmIso4 loc = lod->Levels[0].Locs[0];
    loc.PreMultiply(node->LodMeshesLocs[0]);
    loc.PreMultiply(node->Location);
    target->SetLevelMesh(level, position, lod->Levels[0].Meshes[0]);
    target->SetLevelMeshLoc(level, position, loc);
    target->SetLevelDistance(level, distance);
}

void BuildLodMesh(CPlugModelTree* node, const SLodSlots& slots, const CFastBuffer<SLodPlacement>& placements,
                  IClassicLog* log)
{
    CPlugModelLodMesh* lod = new CPlugModelLodMesh();
    // Levels and their mesh counts are sized from the counters before any mesh is placed, since
    // PlaceLodNode writes by level and position.
    lod->SetLevelCount(slots.LevelCount);
    for (u32 slot = 0; slot < slots.Levels.Count; slot++)
        if (slots.Levels[slot] != PlugMesh_NoValue)
            lod->SetLevelMeshCount(slots.Levels[slot], slots.Counters[slot]);
    for (const SLodPlacement& p : placements)
    {
        const u32 level = slots.Levels[p.Slot];
        if (level == PlugMesh_NoValue)
        {
            // Beyond a missing level: no level can hold it.
            IClassicLog::Printf(log, "lod %d after a missing level: dropped\r\n", s32(slots.Numbers[p.Slot]));
            continue;
        }
        PlaceLodNode(lod, level, p.Position, slots.Distances[p.Slot], node->GetChild(p.Child));
    }
    const u32 i = node->AddLodMesh();
    node->SetLodMesh(i, lod);
}

// The LOD children of one node; its other children are grouped by the caller.
bool GroupNode(CPlugModelTree* node, const f32* distances, u32 distanceCount, u32 minLevels, IClassicLog* log)
{
    SLodSlots slots;
    // With distances 10 and 50 this makes slots 0, 1 and 2 at 10, 50 and the far distance. With
    // distanceCount 0 it makes none, and slots are added as numbers turn up.
    for (u32 i = 0; distanceCount && i <= distanceCount; i++)
        slots.Add(i, i < distanceCount ? distances[i] : PlugModelLodMesh_FarDistance);

    CFastBuffer<SLodPlacement> placements;
    for (u32 c = 0; c < node->Childs.Count; c++)
    {
        u32 number = 0;
        if (!IsLodNode(node->GetChild(c), &number))
            continue;
        u32 slot = slots.Numbers.IndexOf(number);
        if (slot == PlugMesh_NoValue)
        {
            // In explicit mode the slots are fixed beforehand, so an unknown number is an error;
            // in implicit mode it opens a new slot.
            if (distanceCount)
            {
                IClassicLog::Printf(log, "invalid lod index (%d) (max %d) \r\n", s32(number), s32(distanceCount));
                return false;
            }
            slots.Add(number, 0.f);
            slot = slots.Numbers.Count - 1;
        }
        // The counter's old value becomes the position, so two children numbered 1 get positions 0
        // and 1 of the same level, and the counter ends as that level's mesh count.
        placements.Add({c, slot, slots.Counters[slot]++});
    }
    if (distanceCount == 0)
        OrderImplicitLevels(slots);
    else if (!CountExplicitLevels(slots, minLevels, log))
        return false;

    if (placements.Count)
    {
        // All nodes are checked before anything is built, so a refusal leaves this node as it was.
        for (const SLodPlacement& p : placements)
            if (!IsPlaceableLodNode(node->GetChild(p.Child)))
                return false;
        BuildLodMesh(node, slots, placements, log);
        // Placements hold child indices in increasing order. Removing from the last one keeps the
        // earlier indices valid, and it must follow BuildLodMesh, which still reads the children
        // by index.
        for (u32 i = placements.Count; i-- > 0;)
            node->RemoveChild(placements[i].Child);
    }
    return true;
}

// A node met by a walk over a tree, with what its parent hands down. Walks keep
// their own stack: a keyframer chain or a scene can be thousands of levels deep.
struct SCollectStep
{
    CPlugModelTree* Node;
    // World placement of the parent; the node's own Location is not yet applied.
    GmIso4 Parent;
    u32 Depth; // model generators entered on the way
};

// The node's own meshes; what it leads to goes on the stack, so that the
// meshes come out in the order of a depth-first walk: the node, the trees of
// its model generators, then its children.
void CollectNode(const SCollectStep& step, const ModelTree_CollectFilter& filter, CFastBuffer<CMwNod*>& meshes,
                 CFastBuffer<GmIso4>& locations, std::vector<SCollectStep>& stack)
{
    CPlugModelTree* node = step.Node;
    GmIso4 world = node->Location;
    world.PreMultiply(step.Parent);
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
    {
        const auto* lod = static_cast<const CPlugModelLodMesh*>(node->LodMeshes[i]);
        if (!lod)
            continue;
        const u32 levels = filter.FirstLevelOnly ? std::min(lod->Levels.Count, 1u) : lod->Levels.Count;
        for (u32 l = 0; l < levels; l++)
            for (u32 j = 0; j < lod->Levels[l].Meshes.Count; j++)
            {
                if (!lod->Levels[l].Meshes[j])
                    continue;
                GmIso4 loc = lod->Levels[l].Locs[j];
                loc.PreMultiply(node->LodMeshesLocs[i]);
                loc.PreMultiply(world);
                meshes.Add(lod->Levels[l].Meshes[j]);
                locations.Add(loc);
            }
    }
    for (u32 i = 0; filter.IncludeSurfaces && i < node->Surfaces.Count; i++)
    {
        if (!node->Surfaces[i])
            continue;
        GmIso4 loc = node->SurfaceLocs[i];
        loc.PreMultiply(world);
        meshes.Add(node->Surfaces[i]);
        locations.Add(loc);
    }
    // Children are pushed last to first so that they pop in order. Generators are pushed after
    // them and therefore pop first.
    for (u32 c = node->Childs.Count; c-- > 0;)
        if (CPlugModelTree* child = node->GetChild(c))
            stack.push_back({child, world, step.Depth});
    // A model may place itself among its own generators; the depth bound keeps
    // such a loop from running away.
    constexpr u32 MaxModelDepth = 64;
    // Depth grows when a generator is entered, not for ordinary children, so deep plain trees are
    // not cut. A node reached at depth 64 still gives its own meshes, but its generators are not
    // entered.
    for (u32 i = node->ChildGens.Count; filter.FollowModelGenerators && step.Depth < MaxModelDepth && i-- > 0;)
    {
        CMwNod* gen = node->ChildGens[i];
        if (gen && gen->GetClassId() == PlugClassId_Model)
            if (CPlugModelTree* tree = static_cast<CPlugModel*>(gen)->GetModelTree())
                stack.push_back({tree, world, step.Depth + 1});
    }
}

} // namespace

bool ModelTree_LodNameParse(const char* name, u32* out)
{
    if (!name)
        return false;
    for (const char* p = name; *p; p++)
    {
        // The comparisons stop at the first mismatch, so the terminator ends them and nothing past
        // the end of the name is read. The first match wins: "Car_lod1_LOD2" gives 1.
        if (p[0] != '_' || UpperAscii(p[1]) != 'L' || UpperAscii(p[2]) != 'O' || UpperAscii(p[3]) != 'D')
            continue;
        // A negative number wraps when stored as u32: "_LOD-1" gives 0xFFFFFFFF, which explicit
        // mode rejects as out of range and logs as -1.
        s32 number = 0;
        *out = ParseDecimal(p + 4, &number) ? u32(number) : 0u;
        return true;
    }
    return false;
}

bool ModelTree_GroupLodMeshesByName(CPlugModelTree* node, const f32* distances, u32 distanceCount, u32 minLevels,
                                    IClassicLog* log)
{
    CClassicProfilerScope scope("ModelTree_GroupLodMeshesByName");
    // Each node is grouped before its children, the children in order.
    std::vector<CPlugModelTree*> stack;
    if (node)
        stack.push_back(node);
    while (!stack.empty())
    {
        CPlugModelTree* next = stack.back();
        stack.pop_back();
        if (!GroupNode(next, distances, distanceCount, minLevels, log))
            return false;
        // The children are read after GroupNode, so the ones it removed are not visited.
        for (u32 c = next->Childs.Count; c-- > 0;)
            if (CPlugModelTree* child = next->GetChild(c))
                stack.push_back(child);
    }
    return node != nullptr;
}

void ModelTree_CollectMeshes(CPlugModelTree* root, const ModelTree_CollectFilter& filter, CFastBuffer<CMwNod*>& meshes,
                             CFastBuffer<GmIso4>& locations)
{
    meshes.Clear();
    locations.Clear();
    if (!root)
        return;
    std::vector<SCollectStep> stack(1, SCollectStep{root, GmIso4(), 0});
    stack[0].Parent.SetIdentity();
    while (!stack.empty())
    {
        // Taken by value because the entry is popped and CollectNode then pushes onto the same
        // vector, which may reallocate; a reference would dangle.
        const SCollectStep step = stack.back();
        stack.pop_back();
        CollectNode(step, filter, meshes, locations, stack);
    }
}

void SModelTreeSize::AddMesh(const CPlugModelMesh& mesh)
{
    Vertices += mesh.GetVertexCount();
    // A block of 10 quads adds 10 * (4 - 2) = 20 triangles. Blocks with fewer than three corners
    // add none, which also keeps the subtraction from going below zero. The product is taken in 64
    // bits.
    for (const SPlugModelMeshBlock& block : mesh.Blocks)
        if (block.CornerCount >= 3)
            Triangles += u64(block.GetPolygonCount()) * (block.CornerCount - 2);
}

bool SModelTreeSize::FitsImportBudget() const
{
    // Each total is held to the limit separately, and a total equal to it still fits.
    return Triangles <= ModelTree_ImportBudget && Vertices <= ModelTree_ImportBudget;
}

void SModelTreeSize::PrintTooLarge(IClassicLog* log, const char* source) const
{
    IClassicLog::Printf(log, "model too large: %s places %llu triangles and %llu vertices, the limit is %llu\r\n",
                        source, static_cast<unsigned long long>(Triangles), static_cast<unsigned long long>(Vertices),
                        static_cast<unsigned long long>(ModelTree_ImportBudget));
}

SModelTreeSize ModelTree_ComputeSize(CPlugModelTree* root)
{
    // The other filter fields stay 0, so surfaces are left out and the meshes of all levels are
    // counted, not just the finest.
    ModelTree_CollectFilter filter;
    filter.FollowModelGenerators = 1;
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(root, filter, meshes, locations);
    SModelTreeSize size;
    // The walk adds one entry per placement, so a mesh placed three times is added three times.
    // The class test must come before the cast because the list holds plain nods.
    for (CMwNod* mesh : meshes)
        if (mesh->IsA(PlugClassId_ModelMesh))
            size.AddMesh(*static_cast<const CPlugModelMesh*>(mesh));
    return size;
}

void ModelTree_GetWorldLocation(const CPlugModelTree* node, GmIso4& out)
{
    node->GetWorldLocation(out);
}

CPlugModelLodMesh* CPlugModelLodMesh_CreateSingle(CMwNod* mesh)
{
    CPlugModelLodMesh* lod = new CPlugModelLodMesh();
    // The level has to exist before its mesh count is set, and the count before the mesh is
    // stored.
    lod->SetLevelCount(1);
    lod->SetLevelMeshCount(0, 1);
    lod->SetLevelMesh(0, 0, mesh);
    return lod;
}

CPlugModel* CPlugModelTree_CreateWithMesh(CMwNod* lodMesh)
{
    CPlugModelTree* root = new CPlugModelTree();
    root->SetLodMeshCount(1);
    root->SetLodMesh(0, lodMesh);
    CPlugModel* model = new CPlugModel();
    model->SetModelTree(root);
    return model;
}

CPlugModel* CPlugModel_CreateFromMesh(CMwNod* mesh, CMwNod* surface)
{
    CPlugModel* model = CPlugModelTree_CreateWithMesh(CPlugModelLodMesh_CreateSingle(mesh));
    if (surface)
    {
        // The root is the one CPlugModelTree_CreateWithMesh has just made, so it needs no null
        // test.
        CPlugModelTree* root = model->GetModelTree();
        root->SetSurface(root->AddSurface(), surface);
    }
    return model;
}
