// Capsules against boxes and meshes. A sphere of the capsule's radius centred
// anywhere on its segment meets a triangle exactly when the sphere at the start
// point meets the triangle moved back along the segment: the prism between the
// triangle and its copy shifted by minus the axis. So the start sphere is
// tested against each triangle and the seven further triangles of its prism.
#include "GmBoxTriangles.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfMesh.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"

#include <cmath>

namespace {

// Prism points 0-2 are the triangle, 3-5 the triangle moved by minus the axis.
const u8 PrismSweep[7][3] = {{3, 4, 5}, {0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {2, 0, 5}, {0, 3, 5}};
// The same faces wound the other way.
const u8 PrismContact[7][3] = {{3, 5, 4}, {0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {0, 2, 5}, {0, 5, 3}};

// The capsule in the target's frame.
struct SCapsule {
    GmVec3 Start;
    GmVec3 Axis;   // start to end
    GmVec3 WorldStart;
    f32 Radius;
    u8 MaterialId;

    SCapsule(const GmSurfPlacement& capsule, const GmIso4& target)
    {
        const auto* c = static_cast<const GmSurfCapsule*>(capsule.Surf);
        GmIso4 m = capsule.Location;
        m.PreMultiplyInverse(target);
        Start = c->Origin;
        GmVec3_TransformByIso4(Start, m);
        Axis = m.rot.Transform(c->Direction * c->Length);
        WorldStart = c->Origin;
        GmVec3_TransformByIso4(WorldStart, capsule.Location);
        Radius = c->Radius;
        MaterialId = c->MaterialId;
    }
};

struct SPrism {
    GmVec3 Points[6];

    SPrism(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2, const GmVec3& axis)
        : Points{v0, v1, v2, v0 - axis, v1 - axis, v2 - axis}
    {
    }
};

// Calls visit(plane, a, b, c) on the prism triangles of a table that have a plane.
template <class TVisit>
bool ForEachPrismTriangle(const SPrism& prism, const u8 (&table)[7][3], TVisit visit)
{
    GmPlane plane = {{0.0f, 0.0f, 0.0f}, 0.0f};
    bool havePrevious = false;
    for (const auto& t : table)
    {
        const GmVec3& a = prism.Points[t[0]];
        const GmVec3& b = prism.Points[t[1]];
        const GmVec3& c = prism.Points[t[2]];
        if (!GmPlane_FromTriangleOrPrevious(a, b, c, plane, havePrevious))
            continue;
        if (!visit(plane, a, b, c))
            return false;
    }
    return true;
}

struct SSweep {
    SCapsule Capsule;
    GmVec3 Motion;
    GmVec3 MotionDir;
    const GmSurfPlacement* Target;
    GmSurfHitQuery* Query;

    // The start sphere against a triangle, and against its prism when the
    // axis points into the triangle's front.
    void Triangle(const GmVec3* v0, const GmVec3* v1, const GmVec3* v2, const GmPlane& plane, u32 triangleFeature,
                  u32 prismFeature, u8 surfaceId) const
    {
        const GmIso4& l = Target->Location;
        GmSphere_SweepTriangle(Capsule.Start, Capsule.Radius, Motion, MotionDir, plane, v0, v1, v2, Target,
                               triangleFeature, surfaceId, l, Query);
        if (!(GmVec3_Dot(plane.Normal, Capsule.Axis) < 0.0f))
            return;
        const SPrism prism(*v0, *v1, *v2, Capsule.Axis);
        ForEachPrismTriangle(prism, PrismSweep, [&](const GmPlane& p, const GmVec3& a, const GmVec3& b,
                                                    const GmVec3& c) {
            GmSphere_SweepTriangle(Capsule.Start, Capsule.Radius, Motion, MotionDir, p, &a, &b, &c, Target,
                                   prismFeature, surfaceId, l, Query);
            return true;
        });
    }
};

SSweep MakeSweep(const GmSurfPlacement* mover, const GmSurfPlacement* target, const GmVec3& targetMove,
                 GmSurfHitQuery* q)
{
    const GmVec3 motion = target->Location.rot.TransformTransposed(mover->Motion - targetMove);
    return {SCapsule(*mover, target->Location), motion, GmVec3_NormalizedOrSelf(motion), target, q};
}

struct SContact {
    SCapsule Capsule;
    GmSurfPlacement* A;
    GmSurfPlacement* B;
    GmSurfContactQuery* Query;

    // False once the query is decided (or out of room): the routine ends.
    bool Write(const GmSphereTriangleOverlap& o, const GmVec3& featureNormal, u8 surfaceId) const
    {
        GmSurfContact* contact = GmSurfContactQuery_Begin(Query);
        if (!contact)
            return false;
        const GmIso4& l = B->Location;
        contact->Penetration = l.rot.Transform(o.Push);
        contact->Normal = l.rot.Transform(o.ContactNormal);
        contact->PointB = o.ContactPoint;
        GmVec3_TransformByIso4(contact->PointB, l);
        contact->PointA = Capsule.WorldStart - contact->Normal * Capsule.Radius;
        contact->MaterialIdA = Capsule.MaterialId;
        contact->MaterialIdB = surfaceId;
        contact->FeatureIndex = o.Face;
        contact->FeatureNormal = l.rot.Transform(featureNormal);
        contact->PlacementA = A;
        contact->PlacementB = B;
        return true;
    }

    // The start sphere against a triangle and all of its prism.
    bool Triangle(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2, const GmPlane& plane, u8 surfaceId) const
    {
        const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(Capsule.Start, Capsule.Radius, plane, v0, v1, v2);
        if (o.Found && !Write(o, plane.Normal, surfaceId))
            return false;
        if (Query->Decided)
            return false;
        const SPrism prism(v0, v1, v2, Capsule.Axis);
        return ForEachPrismTriangle(prism, PrismContact, [&](const GmPlane& p, const GmVec3& a, const GmVec3& b,
                                                              const GmVec3& c) {
            const GmSphereTriangleOverlap side = GmSphere_TriangleOverlap(Capsule.Start, Capsule.Radius, p, a, b, c);
            if (side.Found && !Write(side, p.Normal, surfaceId))
                return false;
            return !Query->Decided;
        });
    }
};

bool InputsAreFinite(const GmSurfPlacement* capsule, bool withMotion, const GmSurfPlacement* target,
                     const GmVec3& targetMove)
{
    return GmSurfPlacement_IsFinite(*capsule, withMotion) && GmSurfPlacement_IsFinite(*target, false)
        && GmVec3_IsFinite(targetMove) && GmSurf_SizesAreFinite(*capsule->Surf)
        && GmSurf_SizesAreFinite(*target->Surf);
}

// The mesh's frame box of the capsule at rest.
GmBox CapsuleBox(const SCapsule& capsule)
{
    const GmVec3 end = capsule.Start + capsule.Axis;
    const f32 r = capsule.Radius;
    const GmVec3 lo = {std::fmin(capsule.Start.x, end.x) - r, std::fmin(capsule.Start.y, end.y) - r,
                       std::fmin(capsule.Start.z, end.z) - r};
    const GmVec3 hi = {std::fmax(capsule.Start.x, end.x) + r, std::fmax(capsule.Start.y, end.y) + r,
                       std::fmax(capsule.Start.z, end.z) + r};
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

} // namespace

void GmSurf_SweepCapsuleBox(const u32*, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                            const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!InputsAreFinite(mover, true, target, targetMove))
        return;
    const auto* box = static_cast<const GmSurfBox*>(target->Surf);
    const SSweep sweep = MakeSweep(mover, target, targetMove, q);
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    for (u32 i = 0; i < 12; i++)
        if (triangles.HasPlane[i])
            sweep.Triangle(triangles.Vertex(i, 0), triangles.Vertex(i, 1), triangles.Vertex(i, 2),
                           triangles.Planes[i], 0, i, box->MaterialId);
}

void GmSurf_SweepCapsuleMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                             const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    const auto* mesh = static_cast<const GmSurfMesh*>(target->Surf);
    if (!InputsAreFinite(mover, true, target, targetMove) || mesh->UseCount == 0)
        return;
    const u32 filterWord = GmSurfQuery_Filter(filter);
    const SSweep sweep = MakeSweep(mover, target, targetMove, q);
    GmBox box = CapsuleBox(sweep.Capsule);
    const GmVec3 half = sweep.Motion * 0.5f;
    box = {box.Center + half, box.HalfSize + GmVec3_Abs(half)};

    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh->Tree, box);
    while (query.Next())
    {
        const u32 t = query.Current->GetTriangleIndex();
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[t];
        if (c.MaterialId == (filterWord & 0xFF))
            continue;
        GmPlane plane = {c.Normal, c.D};
        if ((filterWord & GmSurfFilter_TwoSided) && GmVec3_Dot(c.Normal, sweep.Motion) > 0.0f)
            plane = {-c.Normal, -c.D};
        sweep.Triangle(&mesh->Vertices[c.V0], &mesh->Vertices[c.V1], &mesh->Vertices[c.V2], plane, t, t,
                       c.MaterialId);
    }
}

void GmSurf_ContactCapsuleBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!InputsAreFinite(a, false, b, {0.0f, 0.0f, 0.0f}))
        return;
    const auto* box = static_cast<const GmSurfBox*>(b->Surf);
    const SContact contact = {SCapsule(*a, b->Location), a, b, q};
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    for (u32 i = 0; i < 12; i++)
        if (triangles.HasPlane[i]
            && !contact.Triangle(*triangles.Vertex(i, 0), *triangles.Vertex(i, 1), *triangles.Vertex(i, 2),
                                 triangles.Planes[i], box->MaterialId))
            return;
}

void GmSurf_ContactCapsuleMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const auto* mesh = static_cast<const GmSurfMesh*>(b->Surf);
    if (!InputsAreFinite(a, false, b, {0.0f, 0.0f, 0.0f}) || mesh->UseCount == 0)
        return;
    const SContact contact = {SCapsule(*a, b->Location), a, b, q};
    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh->Tree, CapsuleBox(contact.Capsule));
    while (query.Next())
    {
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[query.Current->GetTriangleIndex()];
        if (!contact.Triangle(mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2], {c.Normal, c.D},
                              c.MaterialId))
            return;
    }
}
