#pragma once
// 2-D axis-aligned rectangles, as the rasterising of triangles into a grid of
// cells tests them, and the map that sends one rectangle onto another.

#include "GmVec.h"

struct GmRect {
    f32 MinX, MinY, MaxX, MaxY;

    // True when the segment a-b meets the rectangle, boundary included.
    bool IntersectsSegment(const GmVec2& a, const GmVec2& b) const;
    // True when the triangle and the rectangle overlap. centreInside is 1 when
    // the rectangle's centre lies in the triangle; then u and v (when given) are
    // the centre's weights of p1 and p2 and solved is 1. Otherwise solved tells
    // whether the centre's weights could be solved, and with wantEdgeWeights the
    // weights of the centre's projection onto the first edge that meets the
    // rectangle are written (when given).
    bool OverlapsTriangle(const GmVec2& p0, const GmVec2& p1, const GmVec2& p2, u32* centreInside,
                          f32* u = nullptr, f32* v = nullptr, u32* solved = nullptr,
                          u32 wantEdgeWeights = 0) const;
};

// p -> (p.x * ScaleX + OffsetX, p.y * ScaleY + OffsetY).
struct GmRectMap {
    f32 ScaleX, ScaleY, OffsetX, OffsetY;

    // The map of the rectangle from onto the rectangle to.
    void SetFromRects(const GmRect& from, const GmRect& to);
};
