#pragma once
// GmRectPacker: lays 2-D rectangles side by side without overlap inside one
// container of the aspect ratio of the largest, grown until everything fits (the
// lightmap layout of the model tools). Each rectangle gets the translation that
// moves it to its place; the largest stays where it is and the others are
// arranged from its corner.
//
// Placement walks a tree of free regions, each split in two when a rectangle
// takes a part of it, filled largest first. Each split region keeps the
// largest width and the largest height of the free regions below it, so
// that the walk passes over the parts that are full or too narrow: without
// that every placement walked the whole tree, and a few ten thousand
// rectangles took the square of their count.

#include "FastBuffer.h"
#include "GmIso3.h"
#include "GmRect.h"
#include "GmVec.h"

struct GmRectPackerNode {
    s32 Child0 = -1;
    s32 Child1 = -1;
    f32 X = 0.0f, Y = 0.0f;
    f32 W = 0.0f, H = 0.0f;
    s32 RectIndex = -1; // -1: free
    s32 Parent = -1;
    f32 FreeW = 0.0f, FreeH = 0.0f; // of a split region: the largest of its free regions
};

class GmRectPacker
{
public:
    GmRectPacker() = default;
    ~GmRectPacker();
    GmRectPacker(const GmRectPacker&) = delete;
    GmRectPacker& operator=(const GmRectPacker&) = delete;

    // Fills Placements from Rects and Margin. False, with every placement the
    // identity, when there is nothing to lay out: no rectangle, no rectangle
    // with an area, or sizes that are not finite numbers.
    bool Pack();
    // The leaf below node that now holds a rectangle of the size, or -1. The
    // caller takes the leaf (sets its RectIndex): the regions above it
    // already count it as taken.
    s32 Insert(s32 node, const GmVec2* size);

    CFastBuffer<GmRect> Rects;   // filled by the caller
    f32 Margin = 0.0f;           // gap before a rectangle off the container's left or bottom edge
    CFastBuffer<GmIso3> Placements;
    CFastBuffer<GmVec2> Sizes;
    CFastBuffer<GmRectPackerNode>* Nodes = nullptr; // while packing

private:
    s32 AddNode();
    // Whether a rectangle of the size might fit below the node.
    bool MayHold(s32 node, const GmVec2* size) const;
    // The free extents of the regions from the taken leaf up to the root.
    void UpdateFreeAbove(s32 leaf);
    void SetIdentityPlacements();
};
