// Contacts between the simple shapes at their current placements: spheres
// (alone or as sub-spheres), ellipsoids, boxes and the two cylinders. Each
// routine adds at most one contact; the reversed pairs reach them through the
// contact table's swap adapter.
#include "GmSurfBox.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfVCylinder.h"

#include <algorithm>
#include <cmath>

namespace {

// Both placements and their shapes' sizes finite: a NaN slips through every
// "no overlap" comparison, so it is stopped before any.
bool Usable(const GmSurfPlacement* a, const GmSurfPlacement* b)
{
    return GmSurfPlacement_IsFinite(*a, false) && GmSurfPlacement_IsFinite(*b, false)
        && GmSurf_SizesAreFinite(*a->Surf) && GmSurf_SizesAreFinite(*b->Surf);
}

// Touching; the record to fill, or null for a yes/no question (or no room).
GmSurfContact* Touch(GmSurfContactQuery* q)
{
    q->SetTouching();
    return q->Contacts ? q->NewContact() : nullptr;
}

void Finish(GmSurfContact* c, const GmVec3& normal, f32 depth, const GmVec3& pointA, const GmVec3& pointB,
            GmSurfPlacement* a, GmSurfPlacement* b, u8 materialIdB)
{
    c->Normal = normal;
    c->Penetration = normal * depth;
    c->PointA = pointA;
    c->PointB = pointB;
    c->MaterialIdA = GmSurf_MaterialIdOf(a->Surf);
    c->MaterialIdB = materialIdB;
    c->PlacementA = a;
    c->PlacementB = b;
}

bool SpheresOverlap(const GmVec3& cA, f32 rA, const GmVec3& cB, f32 rB)
{
    return (cB - cA).LengthSq() < (rA + rB) * (rA + rB);
}

// The contact of two overlapping spheres, seen from A.
void WriteSphereContact(GmSurfContact* c, GmSurfPlacement* a, GmSurfPlacement* b, const GmVec3& cA, f32 rA,
                        const GmVec3& cB, f32 rB, u8 materialIdB)
{
    const GmVec3 d = cB - cA;
    const f32 dist = std::sqrt(d.LengthSq());
    if (dist > 1e-5f)
    {
        const GmVec3 u = d * (1.0f / dist);
        const GmVec3 point = cA + u * rA;
        Finish(c, -u, rA + rB - dist, point, point, a, b, materialIdB);
        return;
    }
    // Coincident centres have no direction between them: push A down.
    Finish(c, {0.0f, -1.0f, 0.0f}, rA + rB, cA, cA, a, b, materialIdB);
}

void ContactSpheres(GmSurfPlacement* a, GmSurfPlacement* b, const GmVec3& cB, f32 rB, u8 materialIdB,
                    GmSurfContactQuery* q)
{
    const GmVec3 cA = a->Location.trans;
    const f32 rA = static_cast<const GmSurfSphere*>(a->Surf)->Radius;
    if (!SpheresOverlap(cA, rA, cB, rB))
        return;
    if (GmSurfContact* c = Touch(q))
        WriteSphereContact(c, a, b, cA, rA, cB, rB, materialIdB);
}

f32 Component(const GmVec3& v, u32 axis)
{
    return *GmVec_GetComponentPtr(v, axis);
}

GmVec3 UnitAxis(u32 axis, f32 sign)
{
    GmVec3 v = {0.0f, 0.0f, 0.0f};
    *GmVec_GetComponentPtr(v, axis) = sign;
    return v;
}

// The face of the box nearest to a centre inside it, the first of equal
// distances in the order -X, +X, -Y, +Y, -Z, +Z.
void NearestInsideFace(const GmVec3& l, const GmVec3& min, const GmVec3& max, u32& axis, f32& sign, f32& distance)
{
    distance = 3.4028235e38f;
    for (u32 k = 0; k < 3; k++)
    {
        const f32 below = Component(l, k) - Component(min, k), above = Component(max, k) - Component(l, k);
        if (below < distance)
        {
            distance = below;
            axis = k;
            sign = -1.0f;
        }
        if (above < distance)
        {
            distance = above;
            axis = k;
            sign = 1.0f;
        }
    }
}

} // namespace

void GmSurf_ContactSphereSphere(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!Usable(a, b))
        return;
    ContactSpheres(a, b, b->Location.trans, static_cast<const GmSurfSphere*>(b->Surf)->Radius,
                   GmSurf_MaterialIdOf(b->Surf), q);
}

void GmSurf_ContactSphereMultiSphere(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!Usable(a, b))
        return;
    const GmVec3 cA = a->Location.trans;
    const f32 rA = static_cast<const GmSurfSphere*>(a->Surf)->Radius;
    const GmPlacedSpheres spheres = GmSurf_PlacedSpheres(*b);
    for (u32 i = 0; i < spheres.Count; i++)
    {
        if (!SpheresOverlap(cA, rA, spheres.Centres[i], spheres.Radii[i]))
            continue;
        // Only the first overlapping sub-sphere speaks; a question already
        // decided, even by the caller, asks for no record.
        GmSurfContact* c = GmSurfContactQuery_Begin(q);
        if (c)
            WriteSphereContact(c, a, b, cA, rA, spheres.Centres[i], spheres.Radii[i], GmSurf_MaterialIdOf(b->Surf));
        return;
    }
}

void GmSurf_ContactSphereEllipsoid(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmVec3 radii = static_cast<const GmSurfEllipsoid*>(b->Surf)->Radii;
    if (!Usable(a, b) || !GmEllipsoid_RadiiUsable(radii))
        return;
    // The ellipsoid stands in as its bounding sphere.
    ContactSpheres(a, b, b->Location.trans, std::max({radii.x, radii.y, radii.z}), GmSurf_MaterialIdOf(b->Surf), q);
}

void GmSurf_ContactSphereBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!Usable(a, b))
        return;
    const GmVec3 cA = a->Location.trans;
    const f32 r = static_cast<const GmSurfSphere*>(a->Surf)->Radius;
    const GmBox& box = static_cast<const GmSurfBox*>(b->Surf)->Box;
    const GmIso4& l = b->Location;
    const GmVec3 local = l.rot.TransformTransposed(cA - l.trans);
    const GmVec3 min = box.Center - box.HalfSize, max = box.Center + box.HalfSize;

    // The face the centre lies beyond, in a fixed order of tests.
    u32 axis = 3;
    f32 sign = 0.0f;
    for (u32 k = 0; k < 3 && axis == 3; k++)
    {
        if (Component(min, k) > Component(local, k))
            axis = k, sign = -1.0f;
        else if (Component(local, k) > Component(max, k))
            axis = k, sign = 1.0f;
    }

    GmVec3 facePoint = local;
    f32 depthBeyond = 0.0f; // added to the radius: the centre's depth inside the box
    if (axis == 3)
    {
        // A centre inside the box is pushed out through the nearest face,
        // however deep.
        NearestInsideFace(local, min, max, axis, sign, depthBeyond);
        *GmVec_GetComponentPtr(facePoint, axis) = Component(sign < 0.0f ? min : max, axis);
    }
    else
    {
        const f32 plane = Component(sign < 0.0f ? min : max, axis);
        const f32 p = Component(local, axis) - plane;
        f32 distanceSq = p * p;
        if (distanceSq > r * r)
            return;
        *GmVec_GetComponentPtr(facePoint, axis) = plane;
        for (u32 k = 0; k < 3; k++)
        {
            if (k == axis)
                continue;
            f32* x = GmVec_GetComponentPtr(facePoint, k);
            const f32 clamped = std::clamp(*x, Component(min, k), Component(max, k));
            distanceSq += (*x - clamped) * (*x - clamped);
            *x = clamped;
        }
        if (distanceSq > r * r)
            return;
    }

    GmSurfContact* c = Touch(q);
    if (!c)
        return;
    GmVec3 world = facePoint;
    GmVec3_TransformByIso4(world, l);
    const GmVec3 faceNormal = GmVec3_NormalizedOrSelf(l.rot.Transform(UnitAxis(axis, sign)));
    if (depthBeyond > 0.0f || (cA - world).LengthSq() <= 1e-10f)
    {
        // Inside, or with the centre on the face point: the face's own normal
        // is the only direction there is.
        Finish(c, faceNormal, r + depthBeyond, world, world, a, b, GmSurf_MaterialIdOf(b->Surf));
        return;
    }
    const GmVec3 v = cA - world;
    const f32 dist = std::sqrt(v.LengthSq());
    Finish(c, v * (1.0f / dist), r - dist, world, world, a, b, GmSurf_MaterialIdOf(b->Surf));
}

void GmSurf_ContactEllipsoidEllipsoid(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmVec3 rA = static_cast<const GmSurfEllipsoid*>(a->Surf)->Radii;
    const GmVec3 rB = static_cast<const GmSurfEllipsoid*>(b->Surf)->Radii;
    if (!Usable(a, b) || !GmEllipsoid_RadiiUsable(rA) || !GmEllipsoid_RadiiUsable(rB))
        return;
    const GmVec3 cA = a->Location.trans, cB = b->Location.trans;
    const GmVec3 d = cA - cB;
    const f32 mA = std::sqrt(GmVec3{d.x / rA.x, d.y / rA.y, d.z / rA.z}.LengthSq());
    const f32 mB = std::sqrt(GmVec3{d.x / rB.x, d.y / rB.y, d.z / rB.z}.LengthSq());
    // Coincident centres have no centre line to measure along: they touch,
    // and A is pushed down from the shared centre.
    const bool coincident = !(mA > 0.0f && mB > 0.0f);
    GmVec3 pointA = cA, pointB = cB, normal = {0.0f, -1.0f, 0.0f};
    if (!coincident)
    {
        // 1 / m is the fraction of the centre distance that lies inside each.
        const f32 wA = 1.0f / mA, wB = 1.0f / mB;
        if (!(wA + wB > 1.0f))
            return;
        pointA = cA + d * wA;
        pointB = cB + d * wB;
        normal = GmVec3_NormalizedOrSelf(pointA - pointB);
    }
    GmSurfContact* c = Touch(q);
    if (!c)
        return;
    Finish(c, normal, 0.0f, pointA, pointB, a, b, GmSurf_MaterialIdOf(b->Surf));
    c->FeatureIndex = 0;
    c->FeatureNormal = normal;
}

void GmSurf_ContactSphereCylinder(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!Usable(a, b))
        return;
    const GmVec3 s = a->Location.trans;
    const f32 r = static_cast<const GmSurfSphere*>(a->Surf)->Radius;
    const auto* cylinder = static_cast<const GmSurfCylinder*>(b->Surf);
    const f32 H = cylinder->HalfHeight, R = cylinder->Radius;
    const GmVec3 c = b->Location.trans, axis = b->Location.rot.GetColumn(1);

    const f32 o = GmVec3_Dot(axis, s - c);
    const f32 u = r + H - std::fabs(o);
    if (u < 0.0f)
        return;
    const GmVec3 offset = (s - c) - axis * o;
    GmVec3 e = offset;
    const bool radial = e.Normalize();
    const f32 dist = radial ? std::sqrt(offset.LengthSq()) : 0.0f;
    const f32 D = R + r - dist;
    if (D < 0.0f)
        return;

    GmVec3 normal;
    f32 depth;
    if (u > D)
    {
        // On the axis there is no radial direction: the cylinder's own x axis
        // stands in for it.
        normal = radial ? e : GmVec3_NormalizedOrSelf(b->Location.rot.GetColumn(0));
        depth = D;
    }
    else
    {
        normal = o > 0.0f ? axis : -axis;
        depth = u;
    }

    if (std::fabs(o) > H && dist > R)
    {
        // Beyond a cap and outside the side: the nearest point is on the rim.
        const f32 side = std::signbit(o) ? -1.0f : 1.0f;
        const GmVec3 k = c + e * R + axis * (side * H);
        const GmVec3 w = s - k;
        if (w.LengthSq() > r * r)
            return;
        const f32 L = std::sqrt(w.LengthSq());
        if (depth > r - L)
        {
            depth = r - L;
            normal = L <= 1e-5f ? GmVec3{0.0f, 1.0f, 0.0f} : w * (1.0f / L);
        }
    }
    GmSurfContact* contact = Touch(q);
    if (!contact)
        return;
    const GmVec3 point = s - normal * (r - depth);
    Finish(contact, normal, depth, point, point, a, b, cylinder->MaterialId);
}

void GmSurf_ContactVCylinderVCylinder(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!Usable(a, b))
        return;
    const auto* ca = static_cast<const GmSurfVCylinder*>(a->Surf);
    const auto* cb = static_cast<const GmSurfVCylinder*>(b->Surf);
    const GmVec3 bA = a->Location.trans, bB = b->Location.trans;
    const f32 dx = bB.x - bA.x, dz = bB.z - bA.z;
    const f32 horizontalSq = dx * dx + dz * dz;
    const f32 reach = ca->Radius + cb->Radius;
    if (horizontalSq > reach * reach)
        return;
    const f32 m = bB.y + cb->Height - bA.y; // B's top above A's base
    const f32 o = bA.y + ca->Height - bB.y; // A's top above B's base
    if (m < 0.0f || o < 0.0f)
        return;
    const bool measurable = horizontalSq > 1e-10f && horizontalSq < 3.4028235e38f;
    const f32 t = measurable ? std::sqrt(horizontalSq) : 0.0f;
    const GmVec3 g = measurable && t >= 1e-5f ? GmVec3{dx / t, 0.0f, dz / t} : GmVec3{1.0f, 0.0f, 0.0f};

    GmSurfContact* c = Touch(q);
    if (!c)
        return;
    const f32 f = reach - t;
    GmVec3 normal = -g, point = bA - normal * ca->Radius;
    f32 depth = f;
    if (o > m && f > m)
    {
        // A rests higher: lifted by B's top.
        normal = {0.0f, 1.0f, 0.0f};
        depth = m;
        point = bA;
    }
    else if (o <= m && f > o)
    {
        normal = {0.0f, -1.0f, 0.0f};
        depth = o;
        point = bA + GmVec3{0.0f, ca->Height, 0.0f};
    }
    Finish(c, normal, depth, point, point, a, b, cb->MaterialId);
}
