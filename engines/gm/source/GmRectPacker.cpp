/*
 * Turns a list of rectangles into translations that pack them together. Pack measures the
 * rectangles, sorts them by area and sizes a root region from the total, then calls Insert for
 * each, largest first. If one finds no room, the whole tree is thrown away and rebuilt in a
 * slightly larger root, so placements are written only after a full success. Insert and its
 * helpers share the Nodes list, which must hold a root at index 0, and refer to regions by index
 * because adding nodes can move them.
 */
#include "GmRectPacker.h"

#include "ClassicAssert.h"
#include "FastRadixSort.h"
#include "GmMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// The invariant of a packing: the leaves that hold a rectangle are regions of
// the container that do not overlap (regions that only touch are apart).
// Sorted by their left edge, a leaf need only be held against those that
// start before it ends.
[[maybe_unused]] bool TakenLeavesAreApart(const CFastBuffer<GmRectPackerNode>& nodes)
{
    std::vector<const GmRectPackerNode*> taken;
    for (const GmRectPackerNode& node : nodes)
        if (node.RectIndex >= 0)
            taken.push_back(&node);
    std::sort(taken.begin(), taken.end(),
              [](const GmRectPackerNode* a, const GmRectPackerNode* b) { return a->X < b->X; });
    for (size_t i = 0; i < taken.size(); i++)
    {
        const GmRectPackerNode& a = *taken[i];
        for (size_t j = i + 1; j < taken.size() && taken[j]->X < a.X + a.W; j++)
        {
            const GmRectPackerNode& b = *taken[j];
            // The loop bounds already prove overlap in x, so only y is left to test. Spans 0..3
            // and 3..5 merely touch: 3 < 3 is false, and the pair passes.
            if (a.Y < b.Y + b.H && b.Y < a.Y + a.H)
                return false;
        }
    }
    return true;
}

} // namespace

GmRectPacker::~GmRectPacker()
{
    delete Nodes;
}

void GmRectPacker::SetIdentityPlacements()
{
    Placements.SetCount(Rects.Count);
    for (GmIso3& placement : Placements)
        placement.SetIdentity();
}

bool GmRectPacker::Pack()
{
    const u32 n = Rects.Count;
    Sizes.SetCount(n);
    CFastBuffer<f32> areas;
    areas.SetCount(n);
    f32 sum = 0.0f;
    for (u32 i = 0; i < n; i++)
    {
        const GmRect& r = Rects[i];
        Sizes[i] = {r.MaxX - r.MinX, r.MaxY - r.MinY};
        areas[i] = Sizes[i].x * Sizes[i].y;
        sum += areas[i];
    }
    // Set before the first return, so a false result leaves identities; the largest rectangle also
    // keeps this one on success.
    SetIdentityPlacements();
    if (n == 0)
        return false;

    CFastRadixSort sorter;
    sorter.SortReals(areas.Items, n);
    const u32* order = sorter.GetRanks();
    const u32 largest = order[n - 1];
    const f32 bw = Sizes[largest].x, bh = Sizes[largest].y;
    // The container's size comes from these: without a positive area, or with a
    // number that is not finite, no container would ever hold the rectangles and
    // the growing would not end.
    if (!(sum > 0.0f) || !GmReal_IsFinite(sum) || !(bw * bh > 0.0f) || !GmReal_IsFinite(bw * bh)
        || !GmReal_IsFinite(Margin))
        return false;

    delete Nodes;
    Nodes = new CFastBuffer<GmRectPackerNode>();
    f32 scale = 1.0f;
    for (u32 attempt = 1;; attempt++)
    {
        Nodes->Clear();
        const s32 root = AddNode();
        // Gives the root the total area in the largest's proportions: areas summing to 32 with a
        // largest of 4 x 2 give m = 2 and a root of 8 x 4. Margin is not counted in the sum, so
        // gaps are won only by growing.
        const f32 m = std::sqrt(sum / (bw * bh)) * scale;
        (*Nodes)[root].W = m * bw;
        (*Nodes)[root].H = m * bh;

        bool allFit = true;
        for (u32 k = n; k-- > 0;)
        {
            const u32 i = order[k];
            const s32 leaf = Insert(0, &Sizes[i]);
            if (leaf < 0)
            {
                allFit = false;
                break;
            }
            (*Nodes)[leaf].RectIndex = s32(i);
        }
        if (allFit)
        {
            CLASSIC_INVARIANT(TakenLeavesAreApart(*Nodes));
            break;
        }
        // Nine failures at 1 percent bring the sides to about 1.094 times the first try; after
        // that each step is 2 percent.
        scale *= attempt < 10 ? 1.01f : 1.02f;
    }

    const GmRect& big = Rects[largest];
    for (const GmRectPackerNode& node : *Nodes)
    {
        if (node.RectIndex < 0 || u32(node.RectIndex) == largest)
            continue;
        const GmRect& r = Rects[node.RectIndex];
        GmIso3& placement = Placements[node.RectIndex];
        // The leaf includes the gap, so the rectangle is shifted past it. With node.X 4, r.MinX 1,
        // big.MinX 2 and Margin 0.5 the shift is 5.5, putting the left edge at 6.5.
        placement.trans = {node.X - r.MinX + big.MinX + (node.X > 0.0f ? Margin : 0.0f),
                           node.Y - r.MinY + big.MinY + (node.Y > 0.0f ? Margin : 0.0f)};
    }
    delete Nodes;
    Nodes = nullptr;
    return true;
}

s32 GmRectPacker::AddNode()
{
    // Every new slot starts free and without children.
    GmRectPackerNode* node = Nodes->AddSlot();
    *node = GmRectPackerNode{};
    return s32(Nodes->Count - 1);
}

bool GmRectPacker::MayHold(s32 n, const GmVec2* size) const
{
    const GmRectPackerNode& node = (*Nodes)[n];
    if (node.Child0 == -1)
        return node.RectIndex == -1;
    // A negative margin makes the room a rectangle needs smaller than it.
    const f32 slack = Margin < 0.0f ? Margin : 0.0f;
    // Necessary but not sufficient, since the two maxima may come from different regions: free
    // strips of 10 x 1 and 1 x 10 pass for a 5 x 5 that neither holds.
    return node.FreeW >= size->x + slack && node.FreeH >= size->y + slack;
}

void GmRectPacker::UpdateFreeAbove(s32 leaf)
{
    auto extents = [&](s32 n, f32* w, f32* h) {
        const GmRectPackerNode& node = (*Nodes)[n];
        // The leaf's RectIndex is still -1 here, as the caller sets it later, so it is excluded by
        // index.
        const bool free = node.Child0 == -1 && node.RectIndex == -1 && n != leaf;
        *w = node.Child0 != -1 ? node.FreeW : free ? node.W : 0.0f;
        *h = node.Child0 != -1 ? node.FreeH : free ? node.H : 0.0f;
    };
    // Climbing from the parent also fills in the extents of regions Insert has just split, which
    // start at zero.
    for (s32 n = (*Nodes)[leaf].Parent; n != -1; n = (*Nodes)[n].Parent)
    {
        f32 w0, h0, w1, h1;
        extents((*Nodes)[n].Child0, &w0, &h0);
        extents((*Nodes)[n].Child1, &w1, &h1);
        (*Nodes)[n].FreeW = w0 > w1 ? w0 : w1;
        (*Nodes)[n].FreeH = h0 > h1 ? h0 : h1;
    }
}

s32 GmRectPacker::Insert(s32 n, const GmVec2* size)
{
    for (;;)
    {
        if (!MayHold(n, size))
            return -1;
        // Indices, not references: the list grows below.
        while ((*Nodes)[n].Child0 != -1)
        {
            if (MayHold((*Nodes)[n].Child0, size))
            {
                // May still return -1 after MayHold agreed; the search then goes on in the second
                // child.
                const s32 found = Insert((*Nodes)[n].Child0, size);
                if (found != -1)
                    return found;
            }
            n = (*Nodes)[n].Child1;
            if (!MayHold(n, size))
                return -1;
        }
        // A copy, since AddNode below may move the list.
        const GmRectPackerNode leaf = (*Nodes)[n];
        if (leaf.RectIndex != -1)
            return -1;
        const f32 cw = size->x + (leaf.X > 0.0f ? Margin : 0.0f);
        const f32 ch = size->y + (leaf.Y > 0.0f ? Margin : 0.0f);
        const f32 dw = leaf.W - cw;
        const f32 dh = leaf.H - ch;
        if (dw < 0.0f || dh < 0.0f)
            return -1;
        // Reached after at most two splits, because a first child gets exactly cw or ch as its
        // extent.
        if (dw == 0.0f && dh == 0.0f)
        {
            UpdateFreeAbove(n);
            return n;
        }

        const s32 c0 = AddNode();
        const s32 c1 = AddNode();
        GmRectPackerNode& first = (*Nodes)[c0];
        GmRectPackerNode& second = (*Nodes)[c1];
        first.Parent = second.Parent = n;
        first.X = second.X = leaf.X;
        first.Y = second.Y = leaf.Y;
        // Cuts across the larger leftover. A 4 x 3 in a free 10 x 6 at the origin leaves 6 and 3,
        // so the first child is 4 x 6; the next pass cuts that to 4 x 3, which matches exactly.
        if (dw > dh)
        {
            first.W = cw;
            first.H = leaf.H;
            second.X = leaf.X + cw;
            second.W = leaf.W - cw;
            second.H = leaf.H;
        }
        else
        {
            first.W = leaf.W;
            first.H = ch;
            second.Y = leaf.Y + ch;
            second.W = leaf.W;
            second.H = leaf.H - ch;
        }
        (*Nodes)[n].Child0 = c0;
        (*Nodes)[n].Child1 = c1;
        n = c0;
    }
}
