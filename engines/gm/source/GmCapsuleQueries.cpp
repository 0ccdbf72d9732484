// Capsules against boxes and meshes. A sphere of the capsule's radius centred
// anywhere on its segment meets a triangle exactly when the sphere at the start
// point meets the triangle moved back along the segment: the prism between the
// triangle and its copy shifted by minus the axis. So the start sphere is
// tested against each triangle and the seven further triangles of its prism.
#include "GmCapsuleQueries.h"

#include "GmBoxTriangles.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfMesh.h"
#include "GmSurfMeshQueries.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"

#include <cmath>

namespace {

// Prism points 0-2 are the triangle, 3-5 the triangle moved by minus the axis.
const u8 PrismSweep[7][3] = {{3, 4, 5}, {0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {2, 0, 5}, {0, 3, 5}};
// The same faces wound the other way.
const u8 PrismContact[7][3] = {{3, 5, 4}, {0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {0, 2, 5}, {0, 5, 3}};

// Keeps its own copies of the six points, and the visitors get references into them, so the prism
// must outlive the walk. For a vertex (1, 0, 0) and an axis (0, 2, 0) the moved copy is (1, -2,
// 0).
struct SPrism {
    GmVec3 Points[6];

    SPrism(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2, const GmVec3& axis)
        : Points{v0, v1, v2, v0 - axis, v1 - axis, v2 - axis}
    {
    }
};

// Calls visit(plane, a, b, c) on the prism triangles of a table that have a
// plane, until it returns false.
template <class TVisit>
bool ForEachPrismTriangle(const SPrism& prism, const u8 (&table)[7][3], TVisit visit)
{
    // Both live across the loop, because a face too thin for a normal borrows the plane of the
    // face before it. This happens when an edge of the triangle runs parallel to the axis and its
    // side face collapses to a line.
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
    // True means the walk reached the end of the table; a face skipped for want of a plane does
    // not count as a stop.
    return true;
}

// False once the query is decided (or out of room): the routine ends.
bool WriteContact(const GmCapsuleInFrame& capsule, const GmSphereTriangleOverlap& o, const GmVec3& featureNormal,
                  u8 surfaceId, GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    GmSurfContact* contact = GmSurfContactQuery_Begin(q);
    if (!contact)
        return false;
    const GmIso4& l = b->Location;
    // The overlap was found in the target's frame. Directions are only rotated to the world, while
    // the contact point also needs the translation.
    contact->Penetration = l.rot.Transform(o.Push);
    contact->Normal = l.rot.Transform(o.ContactNormal);
    contact->PointB = o.ContactPoint;
    GmVec3_TransformByIso4(contact->PointB, l);
    // The point of the start sphere that faces the target. With WorldStart (0, 2, 0), radius 0.5
    // and normal (0, 1, 0) it is (0, 1.5, 0). The start sphere is used for contacts on prism faces
    // too, since that is the sphere tested there.
    contact->PointA = capsule.WorldStart - contact->Normal * capsule.Radius;
    contact->MaterialIdA = capsule.MaterialId;
    contact->MaterialIdB = surfaceId;
    contact->FeatureIndex = o.Face;
    // The normal of the tested face's plane, kept apart from the contact normal, which comes from
    // the overlap itself.
    contact->FeatureNormal = l.rot.Transform(featureNormal);
    contact->PlacementA = a;
    contact->PlacementB = b;
    return true;
}

// What a capsule sweep needs for every triangle, worked out once in the target's frame.
struct SSweep {
    GmCapsuleInFrame Capsule;
    GmVec3 Motion;
    GmVec3 MotionDir;
};

SSweep MakeSweep(const GmSurfPlacement* mover, const GmSurfPlacement* target, const GmVec3& targetMove)
{
    // Subtracting the target's move lets the target be taken as still for the rest of the sweep.
    const GmVec3 motion = target->Location.rot.TransformTransposed(mover->Motion - targetMove);
    return {GmCapsule_InFrame(*mover, target->Location), motion, GmVec3_NormalizedOrSelf(motion)};
}

// Run before any geometry is built. The contact routines pass a zero target move and leave the
// motion out, as they test the capsule at rest.
bool InputsAreFinite(const GmSurfPlacement* capsule, bool withMotion, const GmSurfPlacement* target,
                     const GmVec3& targetMove)
{
    return GmSurfPlacement_IsFinite(*capsule, withMotion) && GmSurfPlacement_IsFinite(*target, false)
        && GmVec3_IsFinite(targetMove) && GmSurf_SizesAreFinite(*capsule->Surf)
        && GmSurf_SizesAreFinite(*target->Surf);
}

// The mesh's frame box of the capsule at rest.
GmBox CapsuleBox(const GmCapsuleInFrame& capsule)
{
    // The axis may point either way on each coordinate, so both ends are compared before growing
    // by the radius. A start at the origin, axis (0, 4, 0) and radius 1 give corners (-1, -1, -1)
    // and (1, 5, 1), so centre (0, 2, 0) and half size (1, 3, 1).
    const GmVec3 end = capsule.Start + capsule.Axis;
    const f32 r = capsule.Radius;
    const GmVec3 lo = {std::fmin(capsule.Start.x, end.x) - r, std::fmin(capsule.Start.y, end.y) - r,
                       std::fmin(capsule.Start.z, end.z) - r};
    const GmVec3 hi = {std::fmax(capsule.Start.x, end.x) + r, std::fmax(capsule.Start.y, end.y) + r,
                       std::fmax(capsule.Start.z, end.z) + r};
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

} // namespace

// Gives the capsule as start point and axis in the target's frame, plus the start in the world for
// writing contacts. The surface is cast without a check, so the placement must hold a capsule.
GmCapsuleInFrame GmCapsule_InFrame(const GmSurfPlacement& capsule, const GmIso4& target)
{
    const auto* c = static_cast<const GmSurfCapsule*>(capsule.Surf);
    GmIso4 m = capsule.Location;
    m.PreMultiplyInverse(target);
    GmCapsuleInFrame result;
    result.Start = c->Origin;
    GmVec3_TransformByIso4(result.Start, m);
    // The axis is the vector from start to end, so it takes the rotation but not the translation.
    result.Axis = m.rot.Transform(c->Direction * c->Length);
    result.WorldStart = c->Origin;
    GmVec3_TransformByIso4(result.WorldStart, capsule.Location);
    result.Radius = c->Radius;
    result.MaterialId = c->MaterialId;
    return result;
}

void GmCapsule_SweepTriangle(const GmCapsuleInFrame& capsule, const GmVec3& motion, const GmVec3& motionDir,
                             const GmVec3* v0, const GmVec3* v1, const GmVec3* v2, const GmPlane& plane,
                             u32 triangleFeature, u32 prismFeature, u8 surfaceId, const GmSurfPlacement* target,
                             GmSurfHitQuery* q)
{
    const GmIso4& l = target->Location;
    // The triangle itself is one end of the prism and comes first, under its own feature number;
    // the other faces share prismFeature.
    GmSphere_SweepTriangle(capsule.Start, capsule.Radius, motion, motionDir, plane, v0, v1, v2, target,
                           triangleFeature, surfaceId, l, q);
    // The moved copy lies in front of the triangle only when the axis runs against the normal.
    // With normal (0, 1, 0) and axis (0, -2, 0) the copy is 2 above the triangle, and the start
    // sphere meets it that much earlier. Otherwise the copy is level with the triangle or behind
    // it, and the first test is enough.
    if (!(GmVec3_Dot(plane.Normal, capsule.Axis) < 0.0f))
        return;
    const SPrism prism(*v0, *v1, *v2, capsule.Axis);
    ForEachPrismTriangle(prism, PrismSweep, [&](const GmPlane& p, const GmVec3& a, const GmVec3& b, const GmVec3& c) {
        GmSphere_SweepTriangle(capsule.Start, capsule.Radius, motion, motionDir, p, &a, &b, &c, target, prismFeature,
                               surfaceId, l, q);
        // The walk is not cut short after a hit, since a later face may be met sooner.
        return true;
    });
}

bool GmCapsule_ContactTriangle(const GmCapsuleInFrame& capsule, const GmVec3& v0, const GmVec3& v1,
                               const GmVec3& v2, const GmPlane& plane, u8 surfaceId, GmSurfPlacement* a,
                               GmSurfPlacement* b, GmSurfContactQuery* q)
{
    // Tests the start sphere on the triangle, then on the rest of the prism, writing one contact
    // for each face found. A false result tells the caller to give up its remaining triangles too.
    const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(capsule.Start, capsule.Radius, plane, v0, v1, v2);
    if (o.Found && !WriteContact(capsule, o, plane.Normal, surfaceId, a, b, q))
        return false;
    // The contact just written may have decided the query, so this is asked before the prism is
    // built.
    if (q->Decided)
        return false;
    // Unlike the sweep, the prism is tested whichever way the axis points: the capsule is at rest,
    // so there is no approach from the front to rely on.
    const SPrism prism(v0, v1, v2, capsule.Axis);
    return ForEachPrismTriangle(prism, PrismContact, [&](const GmPlane& p, const GmVec3& pa, const GmVec3& pb,
                                                          const GmVec3& pc) {
        const GmSphereTriangleOverlap side = GmSphere_TriangleOverlap(capsule.Start, capsule.Radius, p, pa, pb, pc);
        if (side.Found && !WriteContact(capsule, side, p.Normal, surfaceId, a, b, q))
            return false;
        return !q->Decided;
    });
}

void GmSurf_SweepCapsuleBox(const u32*, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                            const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!InputsAreFinite(mover, true, target, targetMove))
        return;
    const auto* box = static_cast<const GmSurfBox*>(target->Surf);
    // The capsule is brought into the box's frame, the one in which the triangles are built.
    const SSweep sweep = MakeSweep(mover, target, targetMove);
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    for (u32 i = 0; i < 12; i++)
        if (triangles.HasPlane[i])
            GmCapsule_SweepTriangle(sweep.Capsule, sweep.Motion, sweep.MotionDir, triangles.Vertex(i, 0),
                                    triangles.Vertex(i, 1), triangles.Vertex(i, 2), triangles.Planes[i], 0, i,
                                    box->MaterialId, target, q);
}

void GmSurf_SweepCapsuleMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                             const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    const auto* mesh = static_cast<const GmSurfMesh*>(target->Surf);
    // A mesh with a UseCount of 0 is left before its tree or triangles are touched.
    if (!InputsAreFinite(mover, true, target, targetMove) || mesh->UseCount == 0)
        return;
    const u32 filterWord = GmSurfQuery_Filter(filter);
    const SSweep sweep = MakeSweep(mover, target, targetMove);
    GmBox box = CapsuleBox(sweep.Capsule);
    // Grows the box at rest to cover the whole sweep: the centre moves by half the motion and the
    // half size grows by its absolute value. Centre 0, half size 1 and a motion of 4 along x give
    // centre 2 and half size 3, so -1 to 5, from the back of the start to the front of the end.
    const GmVec3 half = sweep.Motion * 0.5f;
    box = {box.Center + half, box.HalfSize + GmVec3_Abs(half)};

    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh->Tree, box);
    // The tree only narrows the choice by boxes; the exact test is made for each triangle it
    // returns.
    while (query.Next())
    {
        const u32 t = query.Current->GetTriangleIndex();
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[t];
        // Filtered by the triangle's own material, before the costlier prism work.
        if (GmSurfQuery_Skips(filter, c.MaterialId))
            continue;
        // Corners and plane are both taken from sided rather than from the cooked triangle, so
        // that they describe the same side.
        const GmSidedTriangle sided = GmSurfMesh_SidedTriangle(*mesh, c, sweep.Motion, filterWord);
        GmCapsule_SweepTriangle(sweep.Capsule, sweep.Motion, sweep.MotionDir, sided.V[0], sided.V[1], sided.V[2],
                                sided.Plane, t, t, c.MaterialId, target, q);
    }
}

void GmSurf_ContactCapsuleBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    if (!InputsAreFinite(a, false, b, {0.0f, 0.0f, 0.0f}))
        return;
    const auto* box = static_cast<const GmSurfBox*>(b->Surf);
    // Placement b must hold the box: the triangles, the capsule and the overlaps are all in its
    // frame, and WriteContact leads back to the world through b's location.
    const GmCapsuleInFrame capsule = GmCapsule_InFrame(*a, b->Location);
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    // A false result ends the whole routine, as the query is then decided or has no room for more
    // contacts.
    for (u32 i = 0; i < 12; i++)
        if (triangles.HasPlane[i]
            && !GmCapsule_ContactTriangle(capsule, *triangles.Vertex(i, 0), *triangles.Vertex(i, 1),
                                          *triangles.Vertex(i, 2), triangles.Planes[i], box->MaterialId, a, b, q))
            return;
}

void GmSurf_ContactCapsuleMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const auto* mesh = static_cast<const GmSurfMesh*>(b->Surf);
    if (!InputsAreFinite(a, false, b, {0.0f, 0.0f, 0.0f}) || mesh->UseCount == 0)
        return;
    const GmCapsuleInFrame capsule = GmCapsule_InFrame(*a, b->Location);
    GmSurfMeshTreeBoxQuery query;
    // No motion is involved, so the box of the capsule at rest is enough to find the triangles it
    // can touch.
    query.Init(mesh->Tree, CapsuleBox(capsule));
    while (query.Next())
    {
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[query.Current->GetTriangleIndex()];
        // Uses the stored vertices with the cooked plane as they are: without a motion there is no
        // side to choose by.
        if (!GmCapsule_ContactTriangle(capsule, mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2],
                                       {c.Normal, c.D}, c.MaterialId, a, b, q))
            return;
    }
}
