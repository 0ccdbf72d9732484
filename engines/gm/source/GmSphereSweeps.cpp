#include "GmSphereSweeps.h"

#include "GmMath.h"
#include "GmSegmentCasts.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <algorithm>
#include <cmath>

namespace {

// The mover, the target, both shapes' sizes and the target's displacement are
// finite.
bool Usable(const GmSurfPlacement* mover, const GmSurfPlacement* target, const GmVec3& targetMove)
{
    return GmSurfPlacement_IsFinite(*mover, true) && GmSurfPlacement_IsFinite(*target, false)
        && GmVec3_IsFinite(targetMove) && GmSurf_SizesAreFinite(*mover->Surf) && GmSurf_SizesAreFinite(*target->Surf);
}

// The first time at which two spheres apart at the start (c = |d|^2 - reach^2
// > 0) touch, d + v t reaching the sum of their radii. Only an approach (d . v
// < 0) can meet; the smaller root is taken as c / q, exact however small the
// motion is beside the spheres, where fixed guards would read a slow
// millimetre motion as none, or as a touch at the start.
bool FirstApproach(const GmVec3& d, const GmVec3& v, f32 c, f32& t)
{
    const f32 a = v.LengthSq(), b = 2.0f * GmVec3_Dot(d, v);
    if (!(a > 0.0f && b < 0.0f))
        return false;
    const f32 discriminant = b * b - 4.0f * a * c;
    if (!(discriminant >= 0.0f))
        return false;
    t = c / (0.5f * (std::sqrt(discriminant) - b));
    return true;
}

// Every mover sphere against every target sphere, mover spheres outside:
// each pair that touches within the step and below the bound writes a hit.
void SweepSphereLists(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                      const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 vB = GmSurfQuery_Motion(targetMotion);
    const u8 materialId = GmSurf_MaterialIdOf(target->Surf);
    if (GmSurfQuery_Skips(filter, materialId) || !Usable(mover, target, vB))
        return;
    const GmVec3 vA = mover->Motion, v = vA - vB;
    const GmPlacedSpheres movers = GmSurf_PlacedSpheres(*mover), targets = GmSurf_PlacedSpheres(*target);
    for (u32 i = 0; i < movers.Count; i++)
        for (u32 j = 0; j < targets.Count; j++)
        {
            const GmVec3 d = movers.Centres[i] - targets.Centres[j];
            const f32 reach = movers.Radii[i] + targets.Radii[j];
            const f32 c = d.LengthSq() - reach * reach;
            f32 t = 0.0f;
            // Touching at the start is a hit at 0 whatever the motion; else
            // the first root of the approach, which must lie in the step.
            if (!(c <= 0.0f) && !FirstApproach(d, v, c, t))
                continue;
            if (!GmSurfHitQuery_Accepts(q, t))
                continue;
            GmVec3 point, normal;
            GmSurf_SweepSpherePoint(movers.Radii[i], movers.Centres[i], vA, targets.Centres[j], vB, t, point, normal,
                                    0.0f);
            GmSurfHitQuery_Write(q, t, point, normal, materialId, target, 0);
        }
}

// The overlap test of a sphere and an ellipsoid (radii along the world axes):
// the sphere's reach plus the ellipsoid's extent along the centre line passes
// the centre distance. u is the unit direction from the sphere to the
// ellipsoid (left as it is when the centres coincide).
struct SEllipsoidOverlap {
    bool Overlaps;
    GmVec3 U;
    f32 Depth;
    bool Coincident;
};

SEllipsoidOverlap EllipsoidOverlap(const GmVec3& cS, f32 rS, const GmVec3& cE, const GmVec3& radii)
{
    SEllipsoidOverlap o;
    o.U = cE - cS;
    // Coincident centres have no centre line: the sphere is taken as lying
    // straight above, so that it is pushed down by the extent along y.
    if (!o.U.Normalize())
        o.U = {0.0f, 1.0f, 0.0f};
    const GmVec3 scaled = {o.U.x / radii.x, o.U.y / radii.y, o.U.z / radii.z};
    const f32 f = 1.0f / std::sqrt(scaled.LengthSq()) + rS;
    const f32 distSq = (cE - cS).LengthSq();
    const f32 dist = std::sqrt(distSq);
    o.Overlaps = f * f > distSq;
    o.Coincident = !(dist > 1e-5f);
    o.Depth = o.Coincident ? f : f - dist;
    return o;
}

// Searching the first touch of a sphere and an ellipsoid: the path is sampled
// in steps of at most 1/1000 of the step where it lies within the bounding
// sphere, and the first overlapping sample is narrowed by halving to within
// 1e-4 of the step. Overlaps shorter than a sample may be missed.
constexpr f32 EllipsoidSampleStep = 0.001f;
constexpr f32 EllipsoidTimeTolerance = 1e-4f;

bool EllipsoidFirstTouch(const GmVec3& cS, f32 rS, const GmVec3& cE, const GmVec3& radii, const GmVec3& v, f32& t)
{
    // Only where the centre comes within the bounding sphere can they touch.
    const f32 bound = rS + std::max({radii.x, radii.y, radii.z});
    const GmVec3 d = cS - cE;
    // Solved here rather than by the general solver, which treats a slow
    // motion (|v|^2 < 1e-5) as no motion at all.
    const f32 a = v.LengthSq(), b = 2.0f * GmVec3_Dot(d, v), c = d.LengthSq() - bound * bound;
    f32 enter = 0.0f, leave = 0.0f;
    if (a > 0.0f)
    {
        const f32 disc = b * b - 4.0f * a * c;
        if (!(disc >= 0.0f))
            return false;
        enter = (-b - std::sqrt(disc)) / (2.0f * a);
        leave = (-b + std::sqrt(disc)) / (2.0f * a);
    }
    else if (!(c <= 0.0f))
        return false;
    enter = std::max(enter, 0.0f);
    leave = std::min(leave, 1.0f);
    if (!(enter <= leave))
        return false;
    const f32 samples = std::ceil((leave - enter) / EllipsoidSampleStep);
    const u32 count = samples < 1.0f ? 1u : u32(std::min(samples, 1000.0f));
    const f32 dt = (leave - enter) / f32(count);
    f32 before = enter;
    for (u32 k = 0; k <= count; k++)
    {
        const f32 at = k == count ? leave : enter + dt * f32(k);
        if (!EllipsoidOverlap(cS + v * at, rS, cE, radii).Overlaps)
        {
            before = at;
            continue;
        }
        f32 after = at;
        while (after - before > EllipsoidTimeTolerance)
        {
            const f32 mid = (before + after) * 0.5f;
            (EllipsoidOverlap(cS + v * mid, rS, cE, radii).Overlaps ? after : before) = mid;
        }
        t = after;
        return true;
    }
    return false;
}

// The rim point nearest to a sample. On the axis line every rim point is as
// near: the one along the cylinder's own x axis is taken.
GmVec3 RimPoint(const GmVec3& centre, const GmVec3& k0, const GmVec3& a, f32 R, const GmIso4& location)
{
    const GmVec3 rel = centre - k0;
    const GmVec3 q = rel - a * GmVec3_Dot(a, rel);
    const f32 length = std::sqrt(q.LengthSq());
    if (!(length > 0.0f))
        return k0 + GmVec3_NormalizedOrSelf(location.rot.GetColumn(0)) * R;
    return k0 + q * (R / length);
}

// The end of the rim search: the step's end lowered by the times at which the
// path leaves the corner region.
f32 RimSearchEnd(const GmVec3& c0, const GmVec3& rel, f32 len, f32 t, const GmVec3& C, const GmVec3& a, f32 H, f32 r,
                 f32 R, f32 w, f32 side)
{
    f32 end = 1.0f;
    const auto lower = [&](f32 candidate) {
        if (candidate > t && candidate < end)
            end = candidate;
    };
    const f32 along = GmVec3_Dot(a, rel);
    if (along * along > 1e-10f * rel.LengthSq())
    {
        // Back towards the body the real cap plane ends the corner; away from
        // it, the grown one.
        const bool back = (along < 0.0f && w > 0.0f) || (along >= 0.0f && w <= 0.0f);
        const GmVec3 planePoint = C + a * (side * (back ? H : H + r));
        lower(GmVec3_Dot(a, planePoint - c0) / along);
    }
    const GmVec3 u = rel * (-1.0f / len);
    const f32 ahead = std::fabs(GmVec3_Dot(u, c0 - C));
    lower(ahead / len);
    lower((ahead + R + r) / len);
    return end;
}

} // namespace

void GmSurf_SweepSpherePoint(f32 rA, const GmVec3& cA, const GmVec3& vA, const GmVec3& cB, const GmVec3& vB, f32 t,
                             GmVec3& point, GmVec3& normal, f32)
{
    const GmVec3 A = cA + vA * t, B = cB + vB * t;
    const GmVec3 w = GmVec3_NormalizedOrSelf(B - A);
    point = A + w * rA;
    normal = -w;
}

void GmSurf_SweepSphereSphere(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                              const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    SweepSphereLists(filter, mover, target, targetMotion, q);
}

void GmSurf_SweepSphereMultiSphere(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                   const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    SweepSphereLists(filter, mover, target, targetMotion, q);
}

void GmSurf_SweepMultiSphereSphere(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                   const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    SweepSphereLists(filter, mover, target, targetMotion, q);
}

void GmSurf_SweepMultiSphereMultiSphere(const u32* filter, const GmSurfPlacement* mover,
                                        const GmSurfPlacement* target, const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    SweepSphereLists(filter, mover, target, targetMotion, q);
}

void GmSurf_SweepSphereEllipsoid(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                 const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 vE = GmSurfQuery_Motion(targetMotion);
    const u8 materialId = GmSurf_MaterialIdOf(target->Surf);
    const GmVec3 radii = static_cast<const GmSurfEllipsoid*>(target->Surf)->Radii;
    if (GmSurfQuery_Skips(filter, materialId) || !Usable(mover, target, vE) || !GmEllipsoid_RadiiUsable(radii))
        return;
    const GmVec3 cS = mover->Location.trans, cE = target->Location.trans;
    const f32 rS = static_cast<const GmSurfSphere*>(mover->Surf)->Radius;
    const SEllipsoidOverlap start = EllipsoidOverlap(cS, rS, cE, radii);
    f32 t = 0.0f;
    if (start.Overlaps)
    {
        // Overlapping at the start: pushed out along the centre line, and hit
        // at once.
        GmSurfHitQuery_AddFinitePush(q, -start.U * start.Depth);
    }
    else if (!EllipsoidFirstTouch(cS, rS, cE, radii, mover->Motion - vE, t))
        return;
    if (!GmSurfHitQuery_Accepts(q, t))
        return;
    const GmVec3 sphereAt = cS + mover->Motion * t;
    const SEllipsoidOverlap touch = EllipsoidOverlap(sphereAt, rS, cE + vE * t, radii);
    GmSurfHitQuery_Write(q, t, touch.Coincident ? sphereAt : sphereAt + touch.U * rS, -touch.U, materialId, target, 0);
}

void GmCylinder_SweepSphere(const GmVec3* centre, f32 r, const GmVec3* moverMotion, const GmSurfPlacement* cylinder,
                            const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* shape = static_cast<const GmSurfCylinder*>(cylinder->Surf);
    const f32 H = shape->HalfHeight, R = shape->Radius;
    const GmVec3 C = cylinder->Location.trans, a = cylinder->Location.rot.GetColumn(1);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    const GmVec3 c0 = *centre, rel = *moverMotion - targetMove;
    f32 t;
    if (!GmCylinder_IntersectSegment(c0, rel, C, a, H + r, R + r, t))
        return;
    const GmVec3 c = c0 + rel * t;
    const f32 w = GmVec3_Dot(a, c - C);
    const GmVec3 e = (c - C) - a * w;

    if (w * w <= H * H || e.LengthSq() <= R * R)
    {
        // On the grown side or cap: exact.
        const GmVec3 n = GmCylinder_NormalAt(c, C, a, H, R);
        if (GmSurfHitQuery_Accepts(q, t))
            GmSurfHitQuery_Write(q, t, c - n * r + targetMove * t, n, shape->MaterialId, cylinder, 0);
        return;
    }

    // In the corner the grown cylinder is too large: the rim of the nearer cap
    // is searched along the motion.
    const f32 side = std::signbit(w) ? -1.0f : 1.0f;
    const GmVec3 k0 = C + a * (side * H);
    const f32 len = std::sqrt(rel.LengthSq());
    u32 steps = 0;
    f32 dt = 0.0f, stepLength = 0.0f;
    if (len > 1e-5f)
    {
        const f32 end = RimSearchEnd(c0, rel, len, t, C, a, H, r, R, w, side);
        const f32 dist = (end - t) * len;
        // Clamped while still a float: a huge distance must not wrap as a
        // count, and a touch past the step's end (end below t) leaves no
        // distance to search, only its own sample.
        const f32 count = std::floor(dist / 0.01f) + 1.0f;
        stepLength = 0.01f;
        if (count < 1.0f)
            stepLength = 0.0f;
        else if (!(count <= 10.0f))
        {
            steps = 10;
            stepLength = dist / 10.0f;
        }
        else
            steps = u32(count);
        dt = steps ? (end - t) / f32(steps) : 0.0f;
    }
    for (u32 k = 0; k <= steps; k++)
    {
        const f32 tk = t + f32(k) * dt;
        const GmVec3 sample = len > 1e-5f ? c + rel * (f32(k) * stepLength / len) : c;
        const GmVec3 m = RimPoint(sample, k0, a, R, cylinder->Location);
        if ((sample - m).LengthSq() > r * r)
            continue;
        if (GmSurfHitQuery_Accepts(q, tk))
            GmSurfHitQuery_Write(q, tk, m + targetMove * tk, GmVec3_NormalizedOrSelf(sample - m), shape->MaterialId,
                                 cylinder, 0);
        return;
    }
}

void GmSurf_SweepSphereCylinder(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    GmSurf_SweepMultiSphereCylinder(filter, mover, target, targetMotion, q);
}

void GmSurf_SweepMultiSphereCylinder(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                     const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (GmSurfQuery_Skips(filter, GmSurf_MaterialIdOf(target->Surf)) || !Usable(mover, target, targetMove))
        return;
    const GmPlacedSpheres spheres = GmSurf_PlacedSpheres(*mover);
    for (u32 i = 0; i < spheres.Count; i++)
        GmCylinder_SweepSphere(&spheres.Centres[i], spheres.Radii[i], &mover->Motion, target, &targetMove, q);
}
