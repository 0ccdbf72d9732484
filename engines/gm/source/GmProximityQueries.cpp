#include "GmProximityQueries.h"

#include "GmCapsuleSegment.h"
#include "GmMath.h"
#include "GmSurfCapsule.h"
#include "GmSurfCylinder.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"

#include <algorithm>
#include <cmath>

namespace {

bool ProbeIsFinite(const GmCapsuleSegment* probe, f32 r)
{
    return GmVec3_IsFinite(probe->Centre) && GmVec3_IsFinite(probe->Axis) && GmReal_IsFinite(probe->HalfLength)
        && GmReal_IsFinite(r);
}

// The filter, then finiteness of the probe and the shape.
bool Usable(const u32* filter, const GmCapsuleSegment* probe, f32 r, const GmSurfPlacement* shape)
{
    return !GmSurfQuery_Skips(filter, GmSurf_MaterialIdOf(shape->Surf)) && ProbeIsFinite(probe, r)
        && GmSurfPlacement_IsFinite(*shape, false) && GmSurf_SizesAreFinite(*shape->Surf);
}

// The distance part of a point distance: 0 within 1e-5 of the surface or
// inside; the direction towards the centre, unit when it can be.
f32 SphereDistance(const GmVec3& point, const GmVec3& c, f32 r, GmVec3& direction)
{
    direction = c - point;
    const f32 lengthSq = direction.LengthSq();
    f32 dist = 0.0f;
    if (lengthSq > 1e-10f && lengthSq < 3.4028235e38f)
    {
        dist = std::sqrt(lengthSq);
        direction = direction * (1.0f / dist);
    }
    return dist > r + 1e-5f ? dist - r : 0.0f;
}

// The capsule and cylinder records: Nearest is filled in preference to All,
// and only a gap within the probe's radius (and below Nearest's) counts.
void AddAxisProximity(GmSurfProximityQuery* q, f32 gap, f32 r, const GmSurfPlacement* shape,
                      const GmVec3& pointOnShape, const GmVec3& pointOnSegment)
{
    if ((q->Nearest && !(gap < q->Nearest->Distance)) || !(gap <= r))
        return;
    GmSurfProximity* record = q->Nearest ? q->Nearest : (q->All ? q->All->AddSlot() : nullptr);
    q->Found = 1;
    if (record)
        *record = {gap, const_cast<GmSurfPlacement*>(shape), pointOnShape, pointOnSegment};
}

// A point of the probe's segment in the solid cylinder (or on its surface),
// when there is one: of the segment's part between the two cap planes, the
// point nearest to the axis.
bool SegmentPointInCylinder(const GmCapsuleSegment& probe, const GmCapsuleSegment& core, f32 radius, GmVec3& inside)
{
    const GmVec3 d = probe.Centre - core.Centre;
    const f32 w0 = GmVec3_Dot(core.Axis, d), w1 = GmVec3_Dot(core.Axis, probe.Axis);
    f32 lo = -probe.HalfLength, hi = probe.HalfLength;
    if (w1 != 0.0f)
    {
        const f32 t0 = (-core.HalfLength - w0) / w1, t1 = (core.HalfLength - w0) / w1;
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
        if (!(lo <= hi))
            return false;
    }
    else if (!(std::fabs(w0) <= core.HalfLength))
        return false;
    // The offset from the axis along the clipped part: r0 + r1 t.
    const GmVec3 r0 = d - core.Axis * w0, r1 = probe.Axis - core.Axis * w1;
    const f32 slopeSq = r1.LengthSq();
    const f32 t = slopeSq > 0.0f ? std::clamp(-GmVec3_Dot(r0, r1) / slopeSq, lo, hi) : lo;
    if (!((r0 + r1 * t).LengthSq() <= radius * radius))
        return false;
    inside = probe.Centre + probe.Axis * t;
    return true;
}

} // namespace

void GmSurf_PointDistanceSphere(const GmVec3* point, const GmSurfPlacement* shape, f32* outDistance,
                                GmVec3* outDirection)
{
    if (!GmVec3_IsFinite(*point) || !GmSurfPlacement_IsFinite(*shape, false) || !GmSurf_SizesAreFinite(*shape->Surf))
        return;
    const GmPlacedSpheres sphere = GmSurf_PlacedSpheres(*shape);
    *outDistance = SphereDistance(*point, sphere.Centres[0], sphere.Radii[0], *outDirection);
}

void GmSurf_PointDistanceMultiSphere(const GmVec3* point, const GmSurfPlacement* shape, f32* outDistance,
                                     GmVec3* outDirection)
{
    if (!GmVec3_IsFinite(*point) || !GmSurfPlacement_IsFinite(*shape, false) || !GmSurf_SizesAreFinite(*shape->Surf))
        return;
    *outDistance = 3.4028235e38f;
    const GmPlacedSpheres spheres = GmSurf_PlacedSpheres(*shape);
    for (u32 i = 0; i < spheres.Count; i++)
    {
        GmVec3 direction;
        const f32 distance = SphereDistance(*point, spheres.Centres[i], spheres.Radii[i], direction);
        // Ties keep the earlier sub-sphere.
        if (distance < *outDistance)
        {
            *outDistance = distance;
            *outDirection = direction;
        }
    }
}

bool GmCapsuleSegment_ProximityToSphere(const GmCapsuleSegment& probe, f32 r, const GmVec3& c, f32 rho, f32& gap,
                                        GmVec3& pointOnSphere, GmVec3& pointOnSegment)
{
    GmVec3 q;
    GmCapsuleSegment_ClosestPoint(probe, c, q);
    const f32 h = std::sqrt((q - c).LengthSq());
    if (!(h <= r + rho))
        return false;
    pointOnSegment = q;
    if (h <= rho)
    {
        gap = 0.0f;
        pointOnSphere = q;
        return true;
    }
    gap = h - rho;
    pointOnSphere = q + (c - q) * (gap / h);
    return true;
}

void GmSurf_CapsuleProximitySphere(const u32* filter, const GmCapsuleSegment* segment, f32 radius,
                                   const GmSurfPlacement* shape, GmSurfProximityQuery* q)
{
    GmSurf_CapsuleProximityMultiSphere(filter, segment, radius, shape, q);
}

void GmSurf_CapsuleProximityMultiSphere(const u32* filter, const GmCapsuleSegment* segment, f32 radius,
                                        const GmSurfPlacement* shape, GmSurfProximityQuery* q)
{
    if (!Usable(filter, segment, radius, shape))
        return;
    // Only the nearest sub-sphere is recorded: the first of equal gaps.
    const GmPlacedSpheres spheres = GmSurf_PlacedSpheres(*shape);
    bool found = false;
    f32 best = 0.0f;
    GmVec3 bestOnShape, bestOnSegment;
    for (u32 i = 0; i < spheres.Count; i++)
    {
        f32 gap;
        GmVec3 onShape, onSegment;
        if (!GmCapsuleSegment_ProximityToSphere(*segment, radius, spheres.Centres[i], spheres.Radii[i], gap, onShape,
                                                onSegment)
            || (found && !(gap < best)))
            continue;
        found = true;
        best = gap;
        bestOnShape = onShape;
        bestOnSegment = onSegment;
    }
    if (found)
        q->Add(best, shape, bestOnShape, bestOnSegment);
}

void GmSurf_CapsuleProximityCapsule(const u32* filter, const GmCapsuleSegment* segment, f32 radius,
                                    const GmSurfPlacement* shape, GmSurfProximityQuery* q)
{
    if (!Usable(filter, segment, radius, shape))
        return;
    const auto* capsule = static_cast<const GmSurfCapsule*>(shape->Surf);
    GmVec3 start = capsule->Origin;
    GmVec3_TransformByIso4(start, shape->Location);
    const GmVec3 axis = shape->Location.rot.Transform(capsule->Direction);
    const f32 half = capsule->Length * 0.5f;
    const GmCapsuleSegment core = {start + axis * half, axis, half};
    const f32 reach = half + radius + capsule->Radius;
    if (GmCapsuleSegment_PointDistanceSq(*segment, core.Centre) > reach * reach)
        return;
    f32 s, u;
    const f32 delta = std::sqrt(GmCapsuleSegment_SegmentDistanceSq(*segment, core, &s, &u));
    const f32 gap = delta >= capsule->Radius ? delta - capsule->Radius : 0.0f;
    const GmVec3 P = segment->Centre + segment->Axis * s, K = core.Centre + core.Axis * u;
    const GmVec3 n = GmVec3_NormalizedOrSelf(P - K);
    AddAxisProximity(q, gap, radius, shape, K + n * capsule->Radius, P);
}

void GmSurf_CapsuleProximityCylinder(const u32* filter, const GmCapsuleSegment* segment, f32 radius,
                                     const GmSurfPlacement* shape, GmSurfProximityQuery* q)
{
    if (!Usable(filter, segment, radius, shape))
        return;
    const auto* cylinder = static_cast<const GmSurfCylinder*>(shape->Surf);
    const GmCapsuleSegment core = {shape->Location.trans, shape->Location.rot.GetColumn(1), cylinder->HalfHeight};
    const f32 reach = cylinder->Radius + radius + cylinder->HalfHeight;
    if (GmCapsuleSegment_PointDistanceSq(*segment, core.Centre) > reach * reach)
        return;
    f32 s, u;
    GmCapsuleSegment_SegmentDistanceSq(*segment, core, &s, &u);
    const GmVec3 P = segment->Centre + segment->Axis * s, K = core.Centre + core.Axis * u;
    // P moved along the axis to K's level: beside K on the side, over it on a
    // cap.
    const GmVec3 G = P + core.Axis * GmVec3_Dot(core.Axis, K - P);
    GmVec3 e = G - K;
    const f32 lengthSq = e.LengthSq();
    const f32 l = e.Normalize() ? std::sqrt(lengthSq) : 0.0f;
    const GmVec3 S = l >= cylinder->Radius ? K + e * cylinder->Radius : G;
    const f32 gap = std::sqrt((S - P).LengthSq());
    // The probe's point nearest the axis may lie outside (past a cap's rim)
    // while another of its points enters the solid: the gap is then 0, at
    // that point.
    GmVec3 inside;
    if (gap > 0.0f && SegmentPointInCylinder(*segment, core, cylinder->Radius, inside))
        AddAxisProximity(q, 0.0f, radius, shape, inside, inside);
    else
        AddAxisProximity(q, gap, radius, shape, S, P);
}
