/*
 * Builds a flat, depth-first box tree by recursive splitting, then walks it for boxes and
 * segments. BuildRange asks the partition for a split, emits an inner node, recurses into both
 * halves and then writes the subtree size that lets a walk jump over them. The two queries share
 * one walk and differ in their overlap test. Init must come before Next, and the query reads the
 * tree's own nodes, so the tree has to stay unchanged until the walk ends.
 */
#include "GmSurfMeshTree.h"

#include <cmath>
#include <utility>

void GmSurfMeshTree::Build(GmSurfMeshTreeRecord* records, u32 count, u32 leafSize)
{
    // Splits leave both sides non-empty, so count records give count leaves and at most count - 1
    // inner nodes. leafSize must be at least 1, as a range of one record cannot be split further.
    Nodes.Reserve(2 * count);
    Nodes.Clear();
    LeafSize = leafSize;
    BuildRange(records, 0, count);
    PrimitiveCount = count;
    ComputeBox();
}

void GmSurfMeshTree::BuildRange(GmSurfMeshTreeRecord* records, u32 start, u32 end)
{
    const u32 n = end - start;
    if (n <= LeafSize)
    {
        for (u32 i = start; i < end; i++)
            Nodes.Add({records[i].Box, 2 * records[i].TriangleIndex + 1});
        return;
    }
    // The node is kept by index because its box and Code are filled in after other nodes may have
    // been added.
    const u32 k = Nodes.Count;
    Nodes.Add({GmBox::Empty(), 0});
    const u32 split = GmSurfMeshTree_Partition(records, start, end);

    GmVec3 min = records[start].Box.GetMin();
    GmVec3 max = records[start].Box.GetMax();
    for (u32 i = start + 1; i < end; i++)
    {
        const GmVec3 lo = records[i].Box.GetMin();
        const GmVec3 hi = records[i].Box.GetMax();
        min = {std::fmin(min.x, lo.x), std::fmin(min.y, lo.y), std::fmin(min.z, lo.z)};
        max = {std::fmax(max.x, hi.x), std::fmax(max.y, hi.y), std::fmax(max.z, hi.z)};
    }
    Nodes[k].Box.SetMinMax(min, max);

    BuildRange(records, start, split);
    BuildRange(records, split, end);
    // The size is known once both halves are in place. For example, 5 records with LeafSize 2
    // split into 2 and 3, and the 3 into 1 and 2: the root spans 7 nodes (Code 14), the inner node
    // at index 3 spans 4 (Code 8).
    Nodes[k].Code = 2 * (Nodes.Count - k);
}

void GmSurfMeshTree::Reset()
{
    Nodes.Clear();
    PrimitiveCount = 0;
    Box.SetEmpty();
}

void GmSurfMeshTree::Free()
{
    Reset();
    Nodes.Free();
}

void GmSurfMeshTree::ComputeBox()
{
    if (Nodes.Count == 0)
    {
        Box.SetEmpty();
        return;
    }
    Box = Nodes[0].Box;
    // Above LeafSize records, node 0 is a root spanning the whole array and the loop does not run;
    // a smaller mesh is a bare run of leaves, which the loop unites.
    u32 i = Nodes[0].IsLeaf() ? 1 : Nodes[0].GetSubtreeSize();
    while (i < Nodes.Count)
    {
        Box.AddBox(Nodes[i].Box);
        // A subtree size of 0 can only come from a damaged tree: step on.
        i += Nodes[i].IsLeaf() || Nodes[i].GetSubtreeSize() == 0 ? 1 : Nodes[i].GetSubtreeSize();
    }
}

u32 GmSurfMeshTree_ChooseAxis(const GmSurfMeshTreeRecord* records, u32 start, u32 end, GmVec3& mean)
{
    const f32 inverse = 1.0f / f32(end - start);
    GmVec3 sum = {0.0f, 0.0f, 0.0f};
    for (u32 i = start; i < end; i++)
        sum = sum + records[i].Box.Center;
    mean = sum * inverse;
    GmVec3 variance = {0.0f, 0.0f, 0.0f};
    for (u32 i = start; i < end; i++)
    {
        const GmVec3 d = records[i].Box.Center - mean;
        variance = variance + GmVec3{d.x * d.x, d.y * d.y, d.z * d.z};
    }
    variance = variance * inverse;
    // The strict comparisons give ties to the lower axis, so identical centres choose x.
    if (variance.y > variance.x)
        return variance.z > variance.y ? 2 : 1;
    return variance.z > variance.x ? 2 : 0;
}

u32 GmSurfMeshTree_Partition(GmSurfMeshTreeRecord* records, u32 start, u32 end)
{
    const u32 n = end - start;
    GmVec3 mean;
    const u32 axis = GmSurfMeshTree_ChooseAxis(records, start, end, mean);
    const f32 split = *GmVec_GetComponentPtr(mean, axis);
    u32 w = start;
    for (u32 i = start; i < end; i++)
    {
        if (*GmVec_GetComponentPtr(records[i].Box.Center, axis) > split)
        {
            std::swap(records[i], records[w]);
            w++;
        }
    }
    const u32 third = n / 3;
    // With 12 records, a first side of 5 or 6 is accepted and anything else becomes 6. Identical
    // centres leave w at start and also end up here, so the recursion still shrinks.
    if (w > start + third && w < end - third - 1)
        return w;
    return start + n / 2;
}

// Queries

namespace {

// Overlap of two boxes on each axis in the order x, z, y; touching counts.
bool BoxesOverlap(const GmVec3& c, const GmVec3& h, const GmVec3& queryCenter, const GmVec3& queryHalf)
{
    return std::fabs(c.x - queryCenter.x) <= h.x + queryHalf.x && std::fabs(c.z - queryCenter.z) <= h.z + queryHalf.z
        && std::fabs(c.y - queryCenter.y) <= h.y + queryHalf.y;
}

// The walk shared by both queries: the next leaf that overlaps.
template <class TQuery, class TOverlaps>
u32 NextLeaf(TQuery& query, TOverlaps overlaps)
{
    // Stepping first wraps the initial 0xFFFFFFFF to 0 and later moves past the leaf returned
    // last.
    query.Index++;
    while (query.Index < query.NodeCount)
    {
        const GmSurfMeshTreeNode& node = query.Nodes[query.Index];
        const bool hit = overlaps(node);
        if (hit && node.IsLeaf())
        {
            query.Current = &node;
            return 1;
        }
        // An overlapping inner node is entered by stepping to its first child, which directly
        // follows it. A size of 0 must step by one, or Index would never advance.
        if (hit || node.IsLeaf() || node.GetSubtreeSize() == 0)
            query.Index++;
        else
            query.Index += node.GetSubtreeSize();
    }
    return 0;
}

} // namespace

void GmSurfMeshTreeBoxQuery::Init(const GmSurfMeshTree& tree, const GmBox& box)
{
    Nodes = tree.Nodes.Items;
    NodeCount = tree.Nodes.Count;
    Index = 0xFFFFFFFFu;
    Current = nullptr;
    Center = box.Center;
    HalfSize = box.HalfSize;
}

u32 GmSurfMeshTreeBoxQuery::Next()
{
    return NextLeaf(*this, [this](const GmSurfMeshTreeNode& node) {
        return BoxesOverlap(node.Box.Center, node.Box.HalfSize, Center, HalfSize);
    });
}

void GmSurfMeshTreeSegmentQuery::Init(const GmSurfMeshTree& tree, const GmVec3& origin, const GmVec3& delta)
{
    Nodes = tree.Nodes.Items;
    NodeCount = tree.Nodes.Count;
    Index = 0xFFFFFFFFu;
    Current = nullptr;
    Half = delta * 0.5f;
    Mid = origin + Half;
    HalfAbs = {std::fabs(Half.x), std::fabs(Half.y), std::fabs(Half.z)};
    Bounds = {Mid, HalfAbs};
}

u32 GmSurfMeshTreeSegmentQuery::Next()
{
    return NextLeaf(*this, [this](const GmSurfMeshTreeNode& node) {
        const GmVec3& c = node.Box.Center;
        const GmVec3& h = node.Box.HalfSize;
        if (!BoxesOverlap(c, h, Bounds.Center, Bounds.HalfSize))
            return false;
        // These tests use HalfAbs, not Bounds, so growing Bounds alone admits no further leaves.
        // The cross products reject boxes beside a diagonal: Half (2, 2, 0), d (2, -2, 0) and h
        // 0.5 pass the axis tests, but the last line compares 8 with 2.
        const GmVec3 d = Mid - c;
        const GmVec3& a = HalfAbs;
        // The box's own axes, then the three cross products of the segment
        // with them.
        return std::fabs(d.x) <= a.x + h.x && std::fabs(d.y) <= a.y + h.y && std::fabs(d.z) <= a.z + h.z
            && std::fabs(Half.y * d.z - Half.z * d.y) <= a.z * h.y + a.y * h.z
            && std::fabs(Half.z * d.x - Half.x * d.z) <= a.z * h.x + a.x * h.z
            && std::fabs(Half.x * d.y - Half.y * d.x) <= a.y * h.x + a.x * h.y;
    });
}
