/*
 * Checks and small steps shared by the query routines. One group tests that placements and shape
 * sizes are finite before they enter the arithmetic; others turn sphere shapes into one uniform
 * list, give defaults for optional pointers, and record hits, contacts and pushes. A hit goes
 * through GmSurfHitQuery_Accepts first and then GmSurfHitQuery_Write, since the write does not
 * compare times itself.
 */
#include "GmSurfQueryHelpers.h"

#include "GmMath.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"

#include <cmath>

bool GmVec3_IsFinite(const GmVec3& v)
{
    return GmReal_IsFinite(v.x) && GmReal_IsFinite(v.y) && GmReal_IsFinite(v.z);
}

bool GmIso4_IsFinite(const GmIso4& l)
{
    return GmVec3_IsFinite(l.rot.GetRow(0)) && GmVec3_IsFinite(l.rot.GetRow(1)) && GmVec3_IsFinite(l.rot.GetRow(2))
        && GmVec3_IsFinite(l.trans);
}

// A placement without a shape fails too. Motion is looked at only on request, so one whose Motion
// was left unset can still pass.
bool GmSurfPlacement_IsFinite(const GmSurfPlacement& p, bool withMotion)
{
    return p.Surf && GmIso4_IsFinite(p.Location) && (!withMotion || GmVec3_IsFinite(p.Motion));
}

namespace {

bool BoxIsFinite(const GmBox& box)
{
    return GmVec3_IsFinite(box.Center) && GmVec3_IsFinite(box.HalfSize);
}

bool ListIsFinite(const CFastBuffer<GmVec3>& list)
{
    for (const GmVec3& v : list)
        if (!GmVec3_IsFinite(v))
            return false;
    return true;
}

} // namespace

// The casts follow Type alone, so it must match the object's real class.
bool GmSurf_SizesAreFinite(const GmSurf& shape)
{
    switch (shape.Type)
    {
    case GmSurfType_Sphere:
        return GmReal_IsFinite(static_cast<const GmSurfSphere&>(shape).Radius);
    case GmSurfType_SphereLocated:
    {
        const auto& s = static_cast<const GmSurfSphereLocated&>(shape);
        return GmReal_IsFinite(s.Radius) && GmVec3_IsFinite(s.Centre);
    }
    case GmSurfType_Ellipsoid:
        return GmVec3_IsFinite(static_cast<const GmSurfEllipsoid&>(shape).Radii);
    case GmSurfType_Box:
        return BoxIsFinite(static_cast<const GmSurfBox&>(shape).Box);
    case GmSurfType_VCylinder:
    {
        const auto& c = static_cast<const GmSurfVCylinder&>(shape);
        return GmReal_IsFinite(c.Radius) && GmReal_IsFinite(c.Height);
    }
    case GmSurfType_Capsule:
    {
        const auto& c = static_cast<const GmSurfCapsule&>(shape);
        return GmVec3_IsFinite(c.Origin) && GmVec3_IsFinite(c.Direction) && GmReal_IsFinite(c.Radius)
            && GmReal_IsFinite(c.Length);
    }
    case GmSurfType_MultiSphere:
    {
        const auto& m = static_cast<const GmSurfMultiSphere&>(shape);
        // SphereCount is a public member, so the second bound keeps the loop inside the slots
        // whatever it holds.
        for (u32 i = 0; i < m.SphereCount && i < GmSurfMultiSphere_MaxSpheres; i++)
            if (!GmReal_IsFinite(m.Spheres[i].Radius) || !GmVec3_IsFinite(m.Spheres[i].Centre))
                return false;
        return true;
    }
    case GmSurfType_ConvexPolyhedron:
    {
        const auto& p = static_cast<const GmSurfConvexPolyhedron&>(shape);
        return ListIsFinite(p.Vertices) && ListIsFinite(p.FaceAxes) && ListIsFinite(p.EdgeAxes) && BoxIsFinite(p.Box);
    }
    case GmSurfType_Cylinder:
    {
        const auto& c = static_cast<const GmSurfCylinder&>(shape);
        return GmReal_IsFinite(c.Radius) && GmReal_IsFinite(c.HalfHeight);
    }
    case GmSurfType_Circle:
    {
        const auto& c = static_cast<const GmSurfCircle&>(shape);
        return GmReal_IsFinite(c.Radius) && GmVec3_IsFinite(c.Centre) && GmVec3_IsFinite(c.Normal);
    }
    // A mesh ends up here and passes without a look at its vertices.
    default:
        return true;
    }
}

// Lets one routine serve both sphere kinds. Any Type other than the plain sphere is read as a
// multi-sphere, so the caller must pass one of these two.
GmPlacedSpheres GmSurf_PlacedSpheres(const GmSurfPlacement& p)
{
    GmPlacedSpheres out;
    if (p.Surf->Type == GmSurfType_Sphere)
    {
        // A plain sphere has no centre of its own: it sits at the origin of its placement, so the
        // rotation plays no part.
        out.Count = 1;
        out.Centres[0] = p.Location.trans;
        out.Radii[0] = static_cast<const GmSurfSphere*>(p.Surf)->Radius;
        return out;
    }
    const auto* spheres = static_cast<const GmSurfMultiSphere*>(p.Surf);
    out.Count = spheres->SphereCount < GmSurfMultiSphere_MaxSpheres ? spheres->SphereCount
                                                                    : GmSurfMultiSphere_MaxSpheres;
    for (u32 i = 0; i < out.Count; i++)
    {
        out.Centres[i] = spheres->Spheres[i].Centre;
        GmVec3_TransformByIso4(out.Centres[i], p.Location);
        out.Radii[i] = spheres->Spheres[i].Radius;
    }
    return out;
}

// The cast is unchecked: the shape must derive from GmSurfPrimitive.
u8 GmSurf_MaterialIdOf(const GmSurf* shape)
{
    return static_cast<const GmSurfPrimitive*>(shape)->MaterialId;
}

// Zero, negative and NaN radii all fail, as each comparison is then false.
bool GmEllipsoid_RadiiUsable(const GmVec3& radii)
{
    return radii.x > 1e-5f && radii.y > 1e-5f && radii.z > 1e-5f;
}

GmVec3 GmVec3_NormalizedOrSelf(GmVec3 v)
{
    v.Normalize();
    return v;
}

GmVec3 GmVec3_Abs(const GmVec3& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

GmVec3 GmSurfQuery_Motion(const GmVec3* motion)
{
    return motion ? *motion : GmVec3{0.0f, 0.0f, 0.0f};
}

u32 GmSurfQuery_Filter(const u32* filter)
{
    return filter ? *filter : 0;
}

// Only the low byte counts: 0x105 skips surface 5 and its two-sided bit has no effect here. A null
// filter skips nothing, while a filter word of 0 skips surface 0.
bool GmSurfQuery_Skips(const u32* filter, u8 surfaceId)
{
    return filter && (*filter & 0xFF) == surfaceId;
}

// Tells a unit normal from a zero one; 0.5 lies far enough from both that rounding does not
// matter.
bool GmPlane_HasUnitNormal(const GmPlane& plane)
{
    return plane.Normal.LengthSq() > 0.5f;
}

// Meant for a run of triangles that share plane and havePrevious. A degenerate triangle leaves the
// plane of the last good one in place and returns true if there was one. Points p on the plane
// satisfy Dot(Normal, p) + Offset = 0: (0, 0, 2), (1, 0, 2), (0, 1, 2) give the normal (0, 0, 1)
// and the offset -2.
bool GmPlane_FromTriangleOrPrevious(const GmVec3& a, const GmVec3& b, const GmVec3& c, GmPlane& plane,
                                    bool& havePrevious)
{
    const GmVec3 n = GmVec3_Cross(b - a, c - a);
    const f32 lengthSq = n.LengthSq();
    // Written as a negation so that a NaN length counts as degenerate.
    if (!(lengthSq > 1e-20f))
        return havePrevious;
    plane.Normal = n * (1.0f / std::sqrt(lengthSq));
    plane.Offset = -GmVec3_Dot(plane.Normal, a);
    havePrevious = true;
    return true;
}

void GmSurfHitQuery_AddFinitePush(GmSurfHitQuery* q, const GmVec3& push)
{
    if (!GmVec3_IsFinite(push))
        return;
    // Tried on a copy first: two finite pushes can still overflow when merged, and one bad value
    // would stay in Push for the rest of the query.
    GmVec3 merged = q->Push;
    GmVec3_MergePush(merged, push);
    if (GmVec3_IsFinite(merged))
        q->AddPush(push);
}

// The last comparison is strict, so in nearest mode the first of two equal times stays. When all
// hits are wanted the bound lies just above 1, so t = 1 is accepted. A NaN t fails.
bool GmSurfHitQuery_Accepts(const GmSurfHitQuery* q, f32 t)
{
    return t >= 0.0f && t <= 1.0f && t < q->Bound();
}

bool GmSurfHitQuery_Write(GmSurfHitQuery* q, f32 t, const GmVec3& point, const GmVec3& normal, u8 materialId,
                          const GmSurfPlacement* placement, u32 featureIndex)
{
    GmSurfHit* hit = q->NewHit();
    if (!hit)
        return false;
    // In nearest mode this also lowers the bound that later candidates are measured against.
    hit->T = t;
    hit->Point = point;
    hit->Normal = normal;
    hit->MaterialId = materialId;
    hit->Placement = const_cast<GmSurfPlacement*>(placement);
    hit->FeatureIndex = featureIndex;
    return true;
}

// Null means there is nothing to fill in, either because a yes/no question is now answered or
// because no slot could be had. Touching is set in both cases.
GmSurfContact* GmSurfContactQuery_Begin(GmSurfContactQuery* q)
{
    q->SetTouching();
    if (q->Decided)
        return nullptr;
    return q->NewContact();
}
