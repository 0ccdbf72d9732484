#include "GmCapsuleSegment.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 ParallelTolerance = 1e-5f;

f32 Clamp(f32 value, f32 extent)
{
    return value < -extent ? -extent : std::min(value, extent);
}

// The region of the unconstrained minimiser (S0, S1) against the rectangle of
// the two extents, scaled by det, decides which bounds are active.
void ClosestNotParallel(f32 a01, f32 b0, f32 b1, f32 det, f32 e0, f32 e1, f32& s0, f32& s1)
{
    const f32 S0 = a01 * b1 - b0, S1 = a01 * b0 - b1;
    const f32 E0 = e0 * det, E1 = e1 * det;
    const bool out0 = S0 < -E0 || S0 > E0, out1 = S1 < -E1 || S1 > E1;
    const f32 bound0 = S0 < 0.0f ? -e0 : e0, bound1 = S1 < 0.0f ? -e1 : e1;
    if (!out0 && !out1)
    {
        s0 = S0 / det;
        s1 = S1 / det;
    }
    else if (out1 && !out0)
    {
        s1 = bound1;
        s0 = Clamp(-(a01 * s1 + b0), e0);
    }
    else if (out0 && !out1)
    {
        s0 = bound0;
        s1 = Clamp(-(a01 * s0 + b1), e1);
    }
    else
    {
        // Beyond a corner: try the s1 edge first, fall back to the s0 edge
        // when its closest point passes the corner. A clamped s0 (always so
        // for a segment of no length) moves the nearest s1 with it.
        s1 = bound1;
        s0 = -(a01 * s1 + b0);
        const f32 onEdge = s0;
        if (bound0 < 0.0f ? s0 < bound0 : s0 > bound0)
            s0 = bound0;
        else
            s0 = Clamp(s0, e0);
        if (s0 != onEdge)
            s1 = Clamp(-(a01 * s0 + b1), e1);
    }
}

} // namespace

void GmCapsuleSegment_ClosestPoint(const GmCapsuleSegment& seg, const GmVec3& point, GmVec3& out)
{
    const f32 s = Clamp(GmVec3_Dot(seg.Axis, point - seg.Centre), seg.HalfLength);
    out = seg.Centre + seg.Axis * s;
}

f32 GmCapsuleSegment_PointDistanceSq(const GmCapsuleSegment& seg, const GmVec3& point)
{
    GmVec3 closest;
    GmCapsuleSegment_ClosestPoint(seg, point, closest);
    return (point - closest).LengthSq();
}

f32 GmCapsuleSegment_SegmentDistanceSq(const GmCapsuleSegment& seg0, const GmCapsuleSegment& seg1, f32* outS0,
                                       f32* outS1)
{
    const GmVec3 diff = seg0.Centre - seg1.Centre;
    const f32 a01 = -GmVec3_Dot(seg0.Axis, seg1.Axis);
    const f32 b0 = GmVec3_Dot(seg0.Axis, diff), b1 = -GmVec3_Dot(seg1.Axis, diff);
    const f32 c = diff.LengthSq();
    const f32 det = std::fabs(1.0f - a01 * a01);
    const f32 e0 = seg0.HalfLength, e1 = seg1.HalfLength;
    f32 s0, s1, distanceSq;
    if (det >= ParallelTolerance)
    {
        ClosestNotParallel(a01, b0, b1, det, e0, e1, s0, s1);
        distanceSq = s0 * (s0 + a01 * s1 + 2.0f * b0) + s1 * (a01 * s0 + s1 + 2.0f * b1) + c;
    }
    else
    {
        // Along parallel segments every point of the overlap is as near: the
        // middle of the reachable range is split in proportion to the extents.
        const f32 sign = a01 > 0.0f ? -1.0f : 1.0f;
        const f32 e = e0 + e1;
        const f32 avg = (b0 - sign * b1) * 0.5f;
        const f32 lambda = Clamp(-avg, e);
        s1 = e > 0.0f ? -sign * lambda * e1 / e : 0.0f;
        s0 = lambda + sign * s1;
        distanceSq = lambda * (lambda + 2.0f * avg) + c;
    }
    if (outS0)
        *outS0 = s0;
    if (outS1)
        *outS1 = s1;
    return distanceSq < 0.0f ? 0.0f : distanceSq;
}

void GmRay_ClosestToCapsuleSegment(const GmVec3& origin, const GmVec3& direction, const GmCapsuleSegment& seg, f32& s,
                                   GmVec3& q)
{
    const f32 e = seg.HalfLength;
    const GmVec3 diff = origin - seg.Centre;
    const f32 a01 = -GmVec3_Dot(direction, seg.Axis);
    const f32 b0 = GmVec3_Dot(direction, diff), b1 = -GmVec3_Dot(seg.Axis, diff);
    const f32 det = std::fabs(1.0f - a01 * a01);
    f32 s1;
    if (det >= ParallelTolerance)
    {
        const f32 S0 = a01 * b1 - b0, S1 = a01 * b0 - b1, E = e * det;
        // At the ray's start the segment's own nearest point is the answer.
        const auto fromStart = [&] {
            s = 0.0f;
            s1 = Clamp(-b1, e);
        };
        if (S0 >= 0.0f)
        {
            if (S1 >= -E && S1 <= E)
            {
                s = S0 / det;
                s1 = S1 / det;
            }
            else
            {
                s1 = S1 > E ? e : -e;
                s = std::max(0.0f, -(a01 * s1 + b0));
            }
        }
        else if (S1 <= -E || S1 > E)
        {
            const f32 end = S1 > E ? e : -e;
            s = -(a01 * end + b0);
            if (s > 0.0f)
                s1 = end;
            else
                fromStart();
        }
        else
            fromStart();
    }
    else
    {
        s1 = a01 > 0.0f ? -e : e;
        s = std::max(0.0f, -(a01 * s1 + b0));
    }
    q = seg.Centre + seg.Axis * s1;
}
