#include "GmRect.h"

#include "GmMath.h"

#include <cmath>

namespace {

// 1 below the minimum, 2 above the maximum, 0 inside.
u32 RegionCode(f32 value, f32 min, f32 max)
{
    return value > max ? 2 : value < min ? 1 : 0;
}

// Where the line through a and b crosses x = edgeX; true when that lies on the
// rectangle's edge. The axes are swapped by the caller for the y edges.
bool CrossesEdge(f32 ax, f32 ay, f32 bx, f32 by, f32 edgeX, f32 minY, f32 maxY)
{
    f32 slope;
    if (!GmReal_SafeDivide(&slope, by - ay, bx - ax))
        return false;
    const f32 y = ay + (edgeX - ax) * slope;
    return y >= minY && y <= maxY;
}

} // namespace

bool GmRect::IntersectsSegment(const GmVec2& a, const GmVec2& b) const
{
    const u32 ax = RegionCode(a.x, MinX, MaxX), ay = RegionCode(a.y, MinY, MaxY);
    const u32 bx = RegionCode(b.x, MinX, MaxX), by = RegionCode(b.y, MinY, MaxY);
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return true;
    if (ax == bx && ay == by)
        return false;
    if (ax == bx)
        return ax == 0;
    if (ay == by)
        return ay == 0;

    // The edges beyond which an end lies, the start's first and its y side
    // before its x side.
    const auto crossesY = [&](u32 code) {
        return code != 0 && CrossesEdge(a.y, a.x, b.y, b.x, code == 2 ? MaxY : MinY, MinX, MaxX);
    };
    const auto crossesX = [&](u32 code) {
        return code != 0 && CrossesEdge(a.x, a.y, b.x, b.y, code == 2 ? MaxX : MinX, MinY, MaxY);
    };
    return crossesY(ay) || crossesX(ax) || crossesY(by) || crossesX(bx);
}

namespace {

// The fraction of c's projection along the edge from a to b, clamped to [0, 1];
// false when the edge is too short for it.
bool EdgeFraction(const GmVec2& a, const GmVec2& b, const GmVec2& c, f32* f)
{
    const GmVec2 e = b - a;
    const GmVec2 d = c - a;
    const f32 lengthSq = e.x * e.x + e.y * e.y;
    const f32 along = d.x * e.x + d.y * e.y;
    if (!(lengthSq > 1e-5f * std::fabs(along)))
        return false;
    const f32 t = along / lengthSq;
    *f = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return true;
}

} // namespace

bool GmRect::OverlapsTriangle(const GmVec2& p0, const GmVec2& p1, const GmVec2& p2, u32* centreInside, f32* u,
                              f32* v, u32* solved, u32 wantEdgeWeights) const
{
    *centreInside = 1;
    const GmVec2 c = {(MinX + MaxX) * 0.5f, (MinY + MaxY) * 0.5f};
    const GmVec2 e1 = p1 - p0, e2 = p2 - p0, d = c - p0;
    const f32 det = e1.x * e2.y - e2.x * e1.y;
    const f32 numU = d.x * e2.y - e2.x * d.y;
    const f32 numV = e1.x * d.y - d.x * e1.y;
    const bool accepted = std::fabs(det) * 100000.0f > std::fabs(numU) && std::fabs(det) * 100000.0f > std::fabs(numV);
    if (accepted)
    {
        const f32 cu = numU / det, cv = numV / det;
        if (cu >= 0.0f && cv >= 0.0f && cu + cv <= 1.0f)
        {
            if (u && v)
            {
                *u = cu;
                *v = cv;
            }
            if (solved)
                *solved = 1;
            return true;
        }
    }
    if (solved)
        *solved = accepted ? 1 : 0;
    *centreInside = 0;

    const bool writeWeights = wantEdgeWeights && u && v;
    f32 f = 0.0f;
    if (IntersectsSegment(p0, p1))
    {
        if (writeWeights && EdgeFraction(p0, p1, c, &f))
            *u = f, *v = 0.0f;
        return true;
    }
    if (IntersectsSegment(p2, p1))
    {
        if (writeWeights && EdgeFraction(p2, p1, c, &f))
            *u = f, *v = 1.0f - f;
        return true;
    }
    if (IntersectsSegment(p0, p2))
    {
        if (writeWeights && EdgeFraction(p0, p2, c, &f))
            *u = 0.0f, *v = f;
        return true;
    }
    return false;
}

void GmRectMap::SetFromRects(const GmRect& from, const GmRect& to)
{
    ScaleX = (to.MaxX - to.MinX) / (from.MaxX - from.MinX);
    ScaleY = (to.MaxY - to.MinY) / (from.MaxY - from.MinY);
    OffsetX = (to.MinX + to.MaxX) * 0.5f - ScaleX * (from.MinX + from.MaxX) * 0.5f;
    OffsetY = (to.MinY + to.MaxY) * 0.5f - ScaleY * (from.MinY + from.MaxY) * 0.5f;
}
