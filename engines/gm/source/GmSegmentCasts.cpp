#include "GmSegmentCasts.h"

#include "GmMath.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"

#include <cmath>

namespace {

// The segment, the target's placement and sizes, and its displacement: all
// finite, so that no NaN reaches a comparison that would let it pass.
bool Usable(const GmSegment* segment, const GmSurfPlacement* target, const GmVec3& targetMove)
{
    return GmVec3_IsFinite(segment->Origin) && GmVec3_IsFinite(segment->Delta)
        && GmSurfPlacement_IsFinite(*target, false) && GmVec3_IsFinite(targetMove) && GmSurf_SizesAreFinite(*target->Surf);
}

// The first T in [0, 1] at which o + u T lies on the sphere |x|^2 = radiusSq
// about the origin; 0 when o already lies inside or on it.
bool FirstTouch(const GmVec3& o, const GmVec3& u, f32 radiusSq, f32& t)
{
    const f32 k = o.LengthSq() - radiusSq;
    if (k <= 0.0f)
    {
        t = 0.0f;
        return true;
    }
    f32 second;
    return GmMath_SolveQuadratic(&t, &second, u.LengthSq(), 2.0f * GmVec3_Dot(o, u), k) && t >= 0.0f && t <= 1.0f;
}

// A hit of a round target at t: the point on the segment, the normal from the
// target's centre (where it has moved to) towards it.
void WriteCentredHit(const GmSegment* segment, const GmVec3& centre, const GmVec3& targetMove, f32 t,
                     const GmSurfPlacement* target, u32 featureIndex, GmSurfHitQuery* q)
{
    if (!GmSurfHitQuery_Accepts(q, t))
        return;
    const GmVec3 point = segment->Origin + segment->Delta * t;
    const GmVec3 normal = GmVec3_NormalizedOrSelf(point - (centre + targetMove * t));
    GmSurfHitQuery_Write(q, t, point, normal, GmSurf_MaterialIdOf(target->Surf), target, featureIndex);
}

void CastAtSpheres(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                   const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 move = GmSurfQuery_Motion(targetMotion);
    if (GmSurfQuery_Skips(filter, GmSurf_MaterialIdOf(target->Surf)) || !Usable(segment, target, move))
        return;
    const GmVec3 w = segment->Delta - move;
    const GmPlacedSpheres spheres = GmSurf_PlacedSpheres(*target);
    for (u32 i = 0; i < spheres.Count; i++)
    {
        f32 t;
        const f32 r = spheres.Radii[i];
        if (FirstTouch(segment->Origin - spheres.Centres[i], w, r * r, t))
            WriteCentredHit(segment, spheres.Centres[i], move, t, target, i, q);
    }
}

} // namespace

bool GmCylinder_IntersectSegment(const GmVec3& p, const GmVec3& n, const GmVec3& c, const GmVec3& a, f32 H, f32 R,
                                 f32& t)
{
    const GmVec3 P = c - a * H, Q = c + a * H;
    const GmVec3 d = Q - P, m = p - P;
    const f32 md = GmVec3_Dot(m, d), nd = GmVec3_Dot(n, d), dd = GmVec3_Dot(d, d);
    // Staying beyond one cap plane for the whole segment.
    if ((md < 0.0f && md + nd < 0.0f) || (md > dd && md + nd > dd))
        return false;
    const f32 nn = GmVec3_Dot(n, n), mn = GmVec3_Dot(m, n);
    const f32 A = dd * nn - nd * nd, k = GmVec3_Dot(m, m) - R * R, C = dd * k - md * md;
    if (std::fabs(A) < 1e-5f)
    {
        // Along the axis: in through a cap, or already inside.
        if (C > 0.0f)
            return false;
        t = md < 0.0f ? -mn / nn : (md > dd ? (nd - mn) / nn : 0.0f);
        return true;
    }
    const f32 B = dd * mn - nd * md;
    const f32 disc = B * B - A * C;
    // Tested rather than left to the square root: a NaN would slip through
    // every comparison below.
    if (!(disc >= 0.0f))
        return false;
    t = (-B - std::sqrt(disc)) / A;
    if (md + t * nd < 0.0f)
    {
        // The side is met below P's cap plane: the cap itself decides.
        if (nd <= 0.0f)
            return false;
        t = -md / nd;
        // |m + n t|^2 <= R^2: the crossing of P's cap plane lies on the cap.
        const bool inside = k + t * (2.0f * mn + t * nn) <= 0.0f;
        t = t < 0.0f ? 0.0f : t;
        return inside;
    }
    if (md + t * nd > dd)
    {
        if (nd >= 0.0f)
            return false;
        t = (dd - md) / nd;
        const bool inside = k + dd - 2.0f * md + t * (2.0f * (mn - nd) + t * nn) <= 0.0f;
        t = t < 0.0f ? 0.0f : t;
        return inside;
    }
    return t >= 0.0f && t <= 1.0f;
}

GmVec3 GmCylinder_NormalAt(const GmVec3& x, const GmVec3& c, const GmVec3& a, f32 H, f32 R)
{
    const f32 m = GmVec3_Dot(a, x - c);
    const GmVec3 e = (x - c) - a * m;
    // m^2 / H^2 > |e|^2 / R^2, multiplied out so that a flat or thin cylinder
    // divides by nothing.
    if (m * m * R * R > e.LengthSq() * H * H)
        return m > 0.0f ? a : -a;
    return GmVec3_NormalizedOrSelf(e);
}

void GmSurf_SegmentCastSphere(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                              const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    CastAtSpheres(filter, segment, target, targetMotion, q);
}

void GmSurf_SegmentCastMultiSphere(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                                   const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    CastAtSpheres(filter, segment, target, targetMotion, q);
}

void GmSurf_SegmentCastEllipsoid(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                                 const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 move = GmSurfQuery_Motion(targetMotion);
    const GmVec3 radii = static_cast<const GmSurfEllipsoid*>(target->Surf)->Radii;
    if (GmSurfQuery_Skips(filter, GmSurf_MaterialIdOf(target->Surf)) || !Usable(segment, target, move)
        || !GmEllipsoid_RadiiUsable(radii))
        return;
    // In the frame where the ellipsoid is the unit sphere.
    const GmIso4& l = target->Location;
    const GmVec3 o = l.rot.TransformTransposed(segment->Origin - l.trans);
    const GmVec3 u = l.rot.TransformTransposed(segment->Delta - move);
    f32 t;
    if (FirstTouch({o.x / radii.x, o.y / radii.y, o.z / radii.z}, {u.x / radii.x, u.y / radii.y, u.z / radii.z}, 1.0f,
                   t))
        WriteCentredHit(segment, l.trans, move, t, target, 0, q);
}

void GmSurf_SegmentCastCylinder(const u32*, const GmSegment* segment, const GmSurfPlacement* target,
                                const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 move = GmSurfQuery_Motion(targetMotion);
    if (!Usable(segment, target, move))
        return;
    const auto* cylinder = static_cast<const GmSurfCylinder*>(target->Surf);
    const GmVec3 c = target->Location.trans, a = target->Location.rot.GetColumn(1);
    const GmVec3 w = segment->Delta - move;
    f32 t;
    if (!GmCylinder_IntersectSegment(segment->Origin, w, c, a, cylinder->HalfHeight, cylinder->Radius, t))
        return;
    // A time equal to the bound still counts here; a time outside the step
    // (the along-the-axis case is not range tested) does not.
    if (!(t >= 0.0f && t <= 1.0f && t <= q->Bound()))
        return;
    const GmVec3 point = segment->Origin + w * t;
    GmSurfHitQuery_Write(q, t, point, GmCylinder_NormalAt(point, c, a, cylinder->HalfHeight, cylinder->Radius),
                         cylinder->MaterialId, target, 0);
}
