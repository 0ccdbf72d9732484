#pragma once
// The box tree over a collision mesh's triangles, kept in one flat array in
// depth-first order so that a query walks it with one index, without stack or
// recursion.
//
// A node's Code: bit 0 set, a leaf whose Code >> 1 is a triangle index; bit 0
// clear, an inner node whose Code >> 1 counts the nodes of its subtree itself
// included, so that a rejected subtree is skipped in one step. An inner node is
// followed by the subtree of its first half, then that of its second half; a
// range of at most LeafSize triangles is a run of leaves without inner node.

#include "FastBuffer.h"
#include "GmBox.h"

struct GmSurfMeshTreeNode {
    GmBox Box;
    u32 Code;

    bool IsLeaf() const { return (Code & 1) != 0; }
    u32 GetTriangleIndex() const { return Code >> 1; }
    u32 GetSubtreeSize() const { return Code >> 1; }
};

static_assert(sizeof(GmSurfMeshTreeNode) == 28, "tree nodes are 6 floats and a code");

// One triangle to build the tree over: its box and its index.
struct GmSurfMeshTreeRecord {
    GmBox Box;
    u32 TriangleIndex;
};

class GmSurfMeshTree
{
public:
    // Builds the nodes over the records (reordered on the way).
    void Build(GmSurfMeshTreeRecord* records, u32 count, u32 leafSize);
    // No node, PrimitiveCount 0, the empty box; LeafSize stays.
    void Reset();
    // Reset, and the node storage freed.
    void Free();
    // The union of the top-level nodes' boxes into Box.
    void ComputeBox();

    CFastBuffer<GmSurfMeshTreeNode> Nodes;
    u32 PrimitiveCount = 0;
    u32 LeafSize = 2;
    GmBox Box = GmBox::Empty();

private:
    void BuildRange(GmSurfMeshTreeRecord* records, u32 start, u32 end);
};

// The split of records [start, end): the records whose centre lies beyond the
// mean on the axis of largest variance come first. Falls back to the middle
// when that would leave a side with a third of the range or less.
u32 GmSurfMeshTree_Partition(GmSurfMeshTreeRecord* records, u32 start, u32 end);
// 0, 1 or 2: the axis of largest variance of the record centres of the range,
// and their mean.
u32 GmSurfMeshTree_ChooseAxis(const GmSurfMeshTreeRecord* records, u32 start, u32 end, GmVec3& mean);

// The leaves whose boxes overlap a box (touching counts), one per Next.
struct GmSurfMeshTreeBoxQuery {
    const GmSurfMeshTreeNode* Nodes = nullptr;
    u32 NodeCount = 0;
    u32 Index = 0xFFFFFFFFu; // one before the first node
    const GmSurfMeshTreeNode* Current = nullptr;
    GmVec3 Center;
    GmVec3 HalfSize;

    void Init(const GmSurfMeshTree& tree, const GmBox& box);
    // 1 with Current on the next overlapping leaf; 0 when the walk is over.
    u32 Next();
};

// The leaves whose boxes a segment may cross, one per Next.
struct GmSurfMeshTreeSegmentQuery {
    const GmSurfMeshTreeNode* Nodes = nullptr;
    u32 NodeCount = 0;
    u32 Index = 0xFFFFFFFFu;
    const GmSurfMeshTreeNode* Current = nullptr;
    GmVec3 Mid;      // the segment's midpoint
    GmVec3 Half;     // half the segment's delta
    GmVec3 HalfAbs;  // Half with absolute components
    GmBox Bounds;    // a box around the query: the segment's own, or one grown by the caller

    // The segment origin + delta * t, t in [0, 1]; Bounds is the segment's box.
    void Init(const GmSurfMeshTree& tree, const GmVec3& origin, const GmVec3& delta);
    u32 Next();
};
