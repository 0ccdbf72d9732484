/*
 * Answers contact, sweep and segment queries between a mesh and other shapes. The GmSurf_ entry
 * points first require finite input and a mesh in use. The other shape's box, or its whole path,
 * is then carried into the mesh's frame to pick triangles from the tree; each picked triangle gets
 * a finer test, and results go back to world space. Contact queries stop when no further contact
 * can be begun, while sweeps offer each candidate to one shared hit query. Shapes are cast without
 * a type check, so callers must match each function with the right kinds.
 */
#include "GmSurfMeshQueries.h"

#include "GmMath.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMesh.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"

#include <cmath>

namespace {

// The cooked triangles and the tree exist only while the mesh is used. Callers take null as
// nothing to hit.
const GmSurfMesh* InUse(const GmSurfPlacement* placement)
{
    const auto* mesh = static_cast<const GmSurfMesh*>(placement->Surf);
    return mesh->UseCount ? mesh : nullptr;
}

// The shape's placement and sizes, the mesh's placement and the motion: all
// finite, and the mesh in use.
const GmSurfMesh* CheckedMesh(const GmSurfPlacement* shape, bool withMotion, const GmSurfPlacement* meshPlacement,
                              const GmVec3& targetMotion)
{
    // Contacts pass false and a zero target motion, as they have no movement to check.
    if (!GmSurfPlacement_IsFinite(*shape, withMotion) || !GmSurfPlacement_IsFinite(*meshPlacement, false)
        || !GmVec3_IsFinite(targetMotion) || !GmSurf_SizesAreFinite(*shape->Surf))
        return nullptr;
    return InUse(meshPlacement);
}

// Undoes a placement by subtracting the translation and applying the transposed rotation, which is
// the inverse only for a rotation without scale. With an unrotated mesh at x = 10, world x = 12
// becomes 2. Directions elsewhere take the rotation alone.
GmVec3 ToMesh(const GmIso4& mesh, const GmVec3& p)
{
    return mesh.rot.TransformTransposed(p - mesh.trans);
}

GmVec3 ToWorld(const GmIso4& mesh, GmVec3 p)
{
    GmVec3_TransformByIso4(p, mesh);
    return p;
}

GmPlane PlaneOf(const GmSurfMeshCookedTriangle& c)
{
    return {c.Normal, c.D};
}

u8 MaterialIdOf(const GmSurf* shape)
{
    // Holds only for shapes derived from GmSurfPrimitive; a mesh or a compound must not come here.
    return static_cast<const GmSurfPrimitive*>(shape)->MaterialId;
}

// The triangles whose tree boxes overlap box, with their indices.
template <class TVisit>
void ForEachTriangle(const GmSurfMesh& mesh, const GmBox& box, TVisit visit)
{
    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh.Tree, box);
    while (query.Next())
    {
        const u32 index = query.Current->GetTriangleIndex();
        // A visitor returns false to end the walk and true to go on, also when it found nothing.
        if (!visit(index, mesh.CookedTriangles[index]))
            return;
    }
}

// One sphere (centre in the mesh's frame) against the triangles around it; false
// once the query is decided.
bool ContactSphere(GmSurfPlacement* a, GmSurfPlacement* b, const GmSurfMesh& mesh, const GmVec3& worldCentre,
                   f32 radius, GmSurfContactQuery* q)
{
    const GmIso4& l = b->Location;
    const GmVec3 centre = ToMesh(l, worldCentre);
    bool going = true;
    // The cube around the sphere only picks candidates: a triangle near one of its corners can
    // still miss the sphere, which the overlap test settles.
    ForEachTriangle(mesh, {centre, {radius, radius, radius}}, [&](u32, const GmSurfMeshCookedTriangle& c) {
        const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(
            centre, radius, PlaneOf(c), mesh.Vertices[c.V0], mesh.Vertices[c.V1], mesh.Vertices[c.V2]);
        if (!o.Found)
            return true;
        GmSurfContact* contact = GmSurfContactQuery_Begin(q);
        // One assignment ends the walk and also tells the caller, so that a multi-sphere does not
        // go on to its next sphere.
        if (!contact)
            return going = false;
        // Push and normals are directions and are only rotated; the contact point is moved by the
        // translation too.
        contact->Penetration = l.rot.Transform(o.Push);
        contact->Normal = l.rot.Transform(o.ContactNormal);
        contact->PointB = ToWorld(l, o.ContactPoint);
        // The sphere's surface point opposite the normal: a centre at y = 0.8 with radius 1 and an
        // upward normal gives y = -0.2.
        contact->PointA = worldCentre - contact->Normal * radius;
        contact->MaterialIdA = MaterialIdOf(a->Surf);
        contact->MaterialIdB = c.MaterialId;
        contact->FeatureIndex = o.Face;
        contact->FeatureNormal = l.rot.Transform(c.Normal);
        contact->PlacementA = a;
        contact->PlacementB = b;
        return true;
    });
    return going;
}

// The cooked triangle as a convex set, its points given.
struct STriangleSet {
    GmVec3 Points[3];
    GmVec3 Normal;
    GmVec3 Edges[3];
    // Points into this object's own arrays, so the object must stay in place while the set is
    // used. The set of a copy would still refer to the original.
    GmConvexSet Set;

    void Build(const GmVec3& p0, const GmVec3& p1, const GmVec3& p2, const GmVec3& normal)
    {
        Points[0] = p0;
        Points[1] = p1;
        Points[2] = p2;
        Normal = normal;
        Edges[0] = p1 - p0;
        Edges[1] = p2 - p1;
        Edges[2] = p0 - p2;
        // Three corners, one face axis and three edge directions; the edges keep their lengths and
        // are not normalised.
        Set = {3, Points, 1, &Normal, 3, Edges};
    }
};

// Writes the contact of a convex shape (a) with triangle c of the mesh (b).
bool WriteConvexContact(GmSurfPlacement* a, GmSurfPlacement* b, const GmMat3& rotation, const GmVec3& direction,
                        f32 depth, u8 materialIdB, GmSurfContactQuery* q)
{
    GmSurfContact* contact = GmSurfContactQuery_Begin(q);
    if (!contact)
        return false;
    // direction comes in the frame the overlap test ran in, and rotation must be that frame's: the
    // mesh's for a box, the polyhedron's for a polyhedron.
    contact->Normal = rotation.Transform(-direction);
    contact->Penetration = contact->Normal * depth;
    // No touching point is worked out here; both points are the origin of the convex shape.
    contact->PointA = contact->PointB = a->Location.trans;
    contact->MaterialIdA = MaterialIdOf(a->Surf);
    contact->MaterialIdB = materialIdB;
    contact->FeatureIndex = 0;
    contact->PlacementA = a;
    contact->PlacementB = b;
    return true;
}

// The frame of b seen from a: a's location inverted after b's.
GmIso4 Relative(const GmIso4& of, const GmIso4& seenFrom)
{
    // The result takes points from the first frame into the second: unrotated, x = 5 seen from x =
    // 3 is x = 2.
    GmIso4 rel = of;
    rel.PreMultiplyInverse(seenFrom);
    return rel;
}

// The box of the path of a box over a motion: centre + M / 2, half size + |M / 2|.
GmBox PathBox(const GmBox& box, const GmVec3& motion)
{
    // A half size of 1 at 0 moving by 4 gives centre 2 and half size 3, which spans -1 to 5, both
    // ends of the path included.
    const GmVec3 half = motion * 0.5f;
    return {box.Center + half, box.HalfSize + GmVec3_Abs(half)};
}

} // namespace

GmSidedTriangle GmSurfMesh_SidedTriangle(const GmSurfMesh& mesh, const GmSurfMeshCookedTriangle& c,
                                         const GmVec3& motion, u32 filterWord)
{
    // The result points at the mesh's own vertices, so it holds only while Vertices is left alone.
    const GmVec3* v0 = &mesh.Vertices[c.V0];
    const GmVec3* v1 = &mesh.Vertices[c.V1];
    const GmVec3* v2 = &mesh.Vertices[c.V2];
    // A mover travelling along the normal comes from behind. With the two-sided filter it then
    // gets the same plane facing the other way, and two corners change places so that the winding
    // agrees with the turned normal.
    if ((filterWord & GmSurfFilter_TwoSided) && GmVec3_Dot(c.Normal, motion) > 0.0f)
        return {{-c.Normal, -c.D}, {v0, v2, v1}};
    return {{c.Normal, c.D}, {v0, v1, v2}};
}

void GmSurfBox_GetConvexSet(const GmSurfBox& box, const GmIso4& relative, GmBoxConvexSet& out)
{
    const GmVec3& c = box.Box.Center;
    const GmVec3& h = box.Box.HalfSize;
    // The bits of k choose the signs: k = 6, binary 110, is the corner at +x, +y, -z.
    for (u32 k = 0; k < 8; k++)
    {
        const GmVec3 s = {(k & 4) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 1) ? h.z : -h.z};
        out.Corners[k] = c + s;
        GmVec3_TransformByIso4(out.Corners[k], relative);
    }
    // The columns of the rotation are the box's axes in the target frame. They serve as face
    // normals and as edge directions.
    for (u32 i = 0; i < 3; i++)
        out.Axes[i] = relative.rot.GetColumn(i);
    // The set refers to arrays inside out, so out must outlive its use.
    out.Set = {8, out.Corners, 3, out.Axes, 3, out.Axes};
}

// Contacts

void GmSurf_ContactSphereMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfMesh* mesh = CheckedMesh(a, false, b, {0.0f, 0.0f, 0.0f});
    if (!mesh)
        return;
    // A plain sphere sits at its placement's origin, so its rotation plays no part.
    ContactSphere(a, b, *mesh, a->Location.trans, static_cast<const GmSurfSphere*>(a->Surf)->Radius, q);
}

void GmSurf_ContactMultiSphereMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfMesh* mesh = CheckedMesh(a, false, b, {0.0f, 0.0f, 0.0f});
    if (!mesh)
        return;
    const auto* spheres = static_cast<const GmSurfMultiSphere*>(a->Surf);
    // Bounded by the array's capacity as well, so that a larger SphereCount cannot lead past it.
    for (u32 i = 0; i < spheres->SphereCount && i < GmSurfMultiSphere_MaxSpheres; i++)
    {
        GmVec3 centre = spheres->Spheres[i].Centre;
        GmVec3_TransformByIso4(centre, a->Location);
        if (!ContactSphere(a, b, *mesh, centre, spheres->Spheres[i].Radius, q))
            return;
    }
}

void GmSurf_ContactEllipsoidMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfMesh* mesh = CheckedMesh(a, false, b, {0.0f, 0.0f, 0.0f});
    if (!mesh)
        return;
    // Any radius at or below 1e-5 ends the query; the negated comparison does the same for NaN.
    const GmVec3 radii = static_cast<const GmSurfEllipsoid*>(a->Surf)->Radii;
    // The unit-space map divides by the radii: a flat ellipsoid has none.
    if (!(radii.x > 1e-5f && radii.y > 1e-5f && radii.z > 1e-5f))
        return;
    const GmIso4 e = Relative(a->Location, b->Location);
    // The ellipsoid's box in the mesh's frame, used only to pick triangles.
    GmBox box = {{0.0f, 0.0f, 0.0f}, radii};
    box.Transform(e);

    // Mesh frame to the ellipsoid's unit space: E inverted, rows over the radii.
    GmIso4 u;
    // The inverse leads from the mesh's frame to the ellipsoid's axes; dividing each row and the
    // translation by its radius then turns the ellipsoid into a unit sphere. With radii (2, 1, 1)
    // the local point (2, 0, 0) lands on (1, 0, 0).
    u.SetInverse(e);
    const f32 inverse[3] = {1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    for (u32 i = 0; i < 3; i++)
    {
        u.rot.SetRow(i, u.rot.GetRow(i) * inverse[i]);
        *GmVec_GetComponentPtr(u.trans, i) *= inverse[i];
    }
    const GmMat3& ra = a->Location.rot;
    const GmIso4& lm = b->Location;
    // The way back from unit space: multiply by the radii, then place by a's location if it is a
    // point.
    const auto scaled = [&](const GmVec3& p) { return GmVec3{p.x * radii.x, p.y * radii.y, p.z * radii.z}; };
    const auto unitToWorld = [&](const GmVec3& p) {
        GmVec3 w = scaled(p);
        GmVec3_TransformByIso4(w, a->Location);
        return w;
    };

    ForEachTriangle(*mesh, box, [&](u32, const GmSurfMeshCookedTriangle& c) {
        GmVec3 p[3] = {mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2]};
        for (GmVec3& point : p)
            GmVec3_TransformByIso4(point, u);
        // The normal is worked out again from the mapped corners, because uneven scaling does not
        // keep angles and the cooked normal would no longer stand upright on the triangle.
        GmVec3 n = GmVec3_Cross(p[1] - p[0], p[2] - p[0]);
        if (n.LengthSq() > 1e-20f)
            n = n * (1.0f / std::sqrt(n.LengthSq()));
        const GmPlane plane = {n, -GmVec3_Dot(n, p[0])};
        const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap({0.0f, 0.0f, 0.0f}, 1.0f, plane, p[0], p[1], p[2]);
        if (!o.Found)
            return true;
        GmSurfContact* contact = GmSurfContactQuery_Begin(q);
        if (!contact)
            return false;
        const GmVec3 normal = o.ContactNormal;
        // On the unit sphere the point opposite the normal is simply its negative.
        contact->PointA = unitToWorld(-normal);
        contact->PointB = unitToWorld(o.ContactPoint);
        // Normals go back by dividing by the radii, where points are multiplied, or they would
        // tilt off the surface. Radii (2, 1, 1) turn (0.6, 0.8, 0) into (0.3, 0.8, 0), which is
        // then normalised.
        contact->Normal = GmVec3_NormalizedOrSelf(
            ra.Transform({normal.x * inverse[0], normal.y * inverse[1], normal.z * inverse[2]}));
        // A displacement, so it is scaled like a point but not translated.
        contact->Penetration = ra.Transform(scaled(o.Push));
        contact->MaterialIdA = MaterialIdOf(a->Surf);
        contact->MaterialIdB = c.MaterialId;
        contact->FeatureIndex = o.Face;
        contact->FeatureNormal = lm.rot.Transform(c.Normal);
        contact->PlacementA = a;
        contact->PlacementB = b;
        return true;
    });
}

void GmSurf_ContactBoxMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfMesh* mesh = CheckedMesh(a, false, b, {0.0f, 0.0f, 0.0f});
    if (!mesh)
        return;
    const auto* box = static_cast<const GmSurfBox*>(a->Surf);
    // The box is carried into the mesh's frame once, which leaves the triangles as they are
    // stored.
    const GmIso4 rel = Relative(a->Location, b->Location);
    GmBoxConvexSet boxSet;
    GmSurfBox_GetConvexSet(*box, rel, boxSet);
    GmBox meshBox;
    meshBox.SetTransformed(box->Box, rel);
    ForEachTriangle(*mesh, meshBox, [&](u32, const GmSurfMeshCookedTriangle& c) {
        STriangleSet triangle;
        triangle.Build(mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2], c.Normal);
        GmVec3 direction;
        f32 depth;
        if (!GmConvexSet_Overlap(triangle.Set, boxSet.Set, 1e-4f, direction, depth))
            return true;
        return WriteConvexContact(a, b, b->Location.rot, direction, depth, c.MaterialId, q);
    });
}

void GmSurf_ContactConvexPolyhedronMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const GmSurfMesh* mesh = CheckedMesh(a, false, b, {0.0f, 0.0f, 0.0f});
    if (!mesh)
        return;
    const auto* poly = static_cast<const GmSurfConvexPolyhedron*>(a->Surf);
    // Refers to the polyhedron's own lists without copying them. The test therefore runs in its
    // frame, and each triangle is brought there.
    const GmConvexSet set = {poly->Vertices.Count, poly->Vertices.Items, poly->FaceAxes.Count, poly->FaceAxes.Items,
                             poly->EdgeAxes.Count, poly->EdgeAxes.Items};
    const GmIso4 meshToPoly = Relative(b->Location, a->Location);
    GmBox meshBox;
    // The tree lies in the mesh's frame, so picking triangles needs the opposite mapping from the
    // one used for their corners.
    meshBox.SetTransformed(poly->Box, Relative(a->Location, b->Location));
    ForEachTriangle(*mesh, meshBox, [&](u32, const GmSurfMeshCookedTriangle& c) {
        GmVec3 p[3] = {mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2]};
        for (GmVec3& point : p)
            GmVec3_TransformByIso4(point, meshToPoly);
        STriangleSet triangle;
        // The normal is a direction and takes only the rotation.
        triangle.Build(p[0], p[1], p[2], meshToPoly.rot.Transform(c.Normal));
        GmVec3 direction;
        f32 depth;
        if (!GmConvexSet_Overlap(triangle.Set, set, 1e-4f, direction, depth))
            return true;
        return WriteConvexContact(a, b, a->Location.rot, direction, depth, c.MaterialId, q);
    });
}

// Sweeps

void GmSurfMesh_SweepSphere(const u32* filter, const GmVec3& centre, f32 radius, const GmVec3& moverMotion,
                            const GmSurfPlacement* target, const GmVec3& targetMotion, GmSurfHitQuery* q)
{
    const GmSurfMesh* mesh = InUse(target);
    if (!mesh)
        return;
    const GmIso4& l = target->Location;
    const u32 filterWord = GmSurfQuery_Filter(filter);
    const GmVec3 c = ToMesh(l, centre);
    // Only the relative motion counts: the target is treated as still, so a mover going 3 while
    // the target goes 1 the same way sweeps 2.
    const GmVec3 m = l.rot.TransformTransposed(moverMotion - targetMotion);
    const GmVec3 mDir = GmVec3_NormalizedOrSelf(m);
    // Covers the sphere over its whole path, so no triangle it could touch on the way is left out.
    const GmBox path = PathBox({c, {radius, radius, radius}}, m);
    ForEachTriangle(*mesh, path, [&](u32 index, const GmSurfMeshCookedTriangle& tri) {
        if (GmSurfQuery_Skips(filter, tri.MaterialId))
            return true;
        // Sided by the motion in the mesh's frame, the frame the cooked normals are in.
        const GmSidedTriangle sided = GmSurfMesh_SidedTriangle(*mesh, tri, m, filterWord);
        GmSphere_SweepTriangle(c, radius, m, mDir, sided.Plane, sided.V[0], sided.V[1], sided.V[2], target, index,
                               tri.MaterialId, l, q);
        // A hit does not end the walk, since a triangle visited later may be struck sooner.
        return true;
    });
}

void GmSurf_SweepSphereMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                            const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    // Used only as a check here; the sweep fetches the mesh again from the target.
    if (!CheckedMesh(mover, true, target, targetMove))
        return;
    GmSurfMesh_SweepSphere(filter, mover->Location.trans, static_cast<const GmSurfSphere*>(mover->Surf)->Radius,
                           mover->Motion, target, targetMove, q);
}

void GmSurf_SweepSphereLocatedMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                   const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!CheckedMesh(mover, true, target, targetMove))
        return;
    const auto* sphere = static_cast<const GmSurfSphereLocated*>(mover->Surf);
    GmVec3 centre = sphere->Centre;
    // The centre is an offset in the shape's frame, so the mover's rotation shifts it, unlike that
    // of a plain sphere.
    GmVec3_TransformByIso4(centre, mover->Location);
    GmSurfMesh_SweepSphere(filter, centre, sphere->Radius, mover->Motion, target, targetMove, q);
}

void GmSurf_SweepMultiSphereMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                 const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!CheckedMesh(mover, true, target, targetMove))
        return;
    const auto* spheres = static_cast<const GmSurfMultiSphere*>(mover->Surf);
    // Each sphere is swept on its own with the same motion, and all of them report to the same q.
    for (u32 i = 0; i < spheres->SphereCount && i < GmSurfMultiSphere_MaxSpheres; i++)
    {
        GmVec3 centre = spheres->Spheres[i].Centre;
        GmVec3_TransformByIso4(centre, mover->Location);
        GmSurfMesh_SweepSphere(filter, centre, spheres->Spheres[i].Radius, mover->Motion, target, targetMove, q);
    }
}

// set and box must already be in the mesh's frame, while both motions are still in world space and
// are turned here.
void GmSurfMesh_SweepBoxSet(const u32* filter, const GmConvexSet& set, const GmBox& box, const GmVec3& moverMotion,
                            const GmSurfPlacement* target, const GmVec3& targetMotion, GmSurfHitQuery* q)
{
    const GmSurfMesh* mesh = InUse(target);
    if (!mesh)
        return;
    const GmIso4& l = target->Location;
    const GmVec3 m = l.rot.TransformTransposed(moverMotion - targetMotion);
    ForEachTriangle(*mesh, PathBox(box, m), [&](u32 index, const GmSurfMeshCookedTriangle& c) {
        if (GmSurfQuery_Skips(filter, c.MaterialId))
            return true;
        STriangleSet triangle;
        triangle.Build(mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2], c.Normal);
        // The sets meet in the mesh's frame, so the target's location is passed to bring the hit
        // back to the world.
        GmConvexSet_Sweep(set, triangle.Set, m, target, index, c.MaterialId, l, moverMotion, q);
        return true;
    });
}

// set stays in the polyhedron's own frame, but box must be in the mesh's frame for the tree; the
// motions are in world space.
void GmSurfMesh_SweepPolyhedronSet(const u32* filter, const GmConvexSet& set, const GmIso4& moverLocation,
                                   const GmBox& box, const GmVec3& moverMotion, const GmSurfPlacement* target,
                                   const GmVec3& targetMotion, GmSurfHitQuery* q)
{
    const GmSurfMesh* mesh = InUse(target);
    if (!mesh)
        return;
    const GmIso4& l = target->Location;
    const GmVec3 m = moverMotion - targetMotion;
    // The same relative motion is needed twice: in the polyhedron's frame for the sweep, and in
    // the mesh's frame for the path box below.
    const GmVec3 mPoly = moverLocation.rot.TransformTransposed(m);
    const GmIso4 meshToPoly = Relative(l, moverLocation);
    ForEachTriangle(*mesh, PathBox(box, l.rot.TransformTransposed(m)), [&](u32 index,
                                                                           const GmSurfMeshCookedTriangle& c) {
        if (GmSurfQuery_Skips(filter, c.MaterialId))
            return true;
        GmVec3 p[3] = {mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2]};
        for (GmVec3& point : p)
            GmVec3_TransformByIso4(point, meshToPoly);
        STriangleSet triangle;
        triangle.Build(p[0], p[1], p[2], meshToPoly.rot.Transform(c.Normal));
        // The sets meet in the polyhedron's frame, so its location takes the
        // hit back to the world.
        GmConvexSet_Sweep(set, triangle.Set, mPoly, target, index, c.MaterialId, moverLocation, moverMotion, q);
        return true;
    });
}

void GmSurf_SweepBoxMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                         const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!CheckedMesh(mover, true, target, targetMove))
        return;
    const auto* box = static_cast<const GmSurfBox*>(mover->Surf);
    const GmIso4 rel = Relative(mover->Location, target->Location);
    GmBoxConvexSet boxSet;
    GmSurfBox_GetConvexSet(*box, rel, boxSet);
    GmBox meshBox;
    meshBox.SetTransformed(box->Box, rel);
    GmSurfMesh_SweepBoxSet(filter, boxSet.Set, meshBox, mover->Motion, target, targetMove, q);
}

void GmSurf_SweepConvexPolyhedronMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                      const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!CheckedMesh(mover, true, target, targetMove))
        return;
    const auto* poly = static_cast<const GmSurfConvexPolyhedron*>(mover->Surf);
    const GmConvexSet set = {poly->Vertices.Count, poly->Vertices.Items, poly->FaceAxes.Count, poly->FaceAxes.Items,
                             poly->EdgeAxes.Count, poly->EdgeAxes.Items};
    GmBox meshBox;
    // Only the box goes into the mesh's frame; the corners and axes stay in the polyhedron's.
    meshBox.SetTransformed(poly->Box, Relative(mover->Location, target->Location));
    GmSurfMesh_SweepPolyhedronSet(filter, set, mover->Location, meshBox, mover->Motion, target, targetMove, q);
}

// Segment cast

u32 GmTriangle_SegmentHit(const GmVec3* vertices, const GmSurfMeshCookedTriangle* triangles, u32 index,
                          const GmVec3& origin, const GmVec3& delta, u32 twoSided, f32& t, f32& u, f32& v)
{
    // On entry t is the farthest fraction accepted. It, u and v are written only on a hit, so a
    // miss leaves the caller's values alone.
    const GmSurfMeshCookedTriangle& c = triangles[index];
    const GmVec3& n = c.Normal;
    // Signed height of the start above the plane, positive on the front side.
    const f32 f = GmVec3_Dot(n, origin) + c.D;
    f32 at;
    if (twoSided)
    {
        // The ends must lie on different sides. Heights 2 and -2 give 2 / -4, and its absolute
        // value 0.5 is the fraction of the crossing.
        const f32 g = GmVec3_Dot(n, origin + delta) + c.D;
        if (std::signbit(f) == std::signbit(g) || !GmReal_SafeDivide(&at, f, g - f))
            return 0;
        at = std::fabs(at);
    }
    else
    {
        // How far the segment descends against the normal. A start behind the plane, a segment
        // moving away and one that ends short of the plane all fail the test below; height 2 with
        // approach 4 gives 0.5.
        const f32 approach = -GmVec3_Dot(n, delta);
        if (!(f >= 0.0f && f <= approach) || !GmReal_SafeDivide(&at, f, approach))
            return 0;
    }
    // A hit at exactly t still counts, and the negated form drops NaN.
    if (!(at <= t))
        return 0;

    const GmVec3 h = origin + delta * at;
    const f32 ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The triangle is flattened along the largest component of its normal, so that it cannot
    // collapse to a line. Normal (0, 1, 0) drops y and leaves z and x.
    const u32 dominant = (az > ax && az > ay) ? 2 : (ay > ax ? 1 : 0);
    const u32 a1 = (dominant + 1) % 3, a2 = (dominant + 2) % 3;
    const GmVec3& p0 = vertices[c.V0];
    const GmVec3 e1 = vertices[c.V1] - p0, e2 = vertices[c.V2] - p0, r = h - p0;
    const auto at1 = [a1](const GmVec3& w) { return *GmVec_GetComponentPtr(w, a1); };
    const auto at2 = [a2](const GmVec3& w) { return *GmVec_GetComponentPtr(w, a2); };
    // Solves r = u * e1 + v * e2 in the two kept coordinates by Cramer's rule.
    const f32 det = at1(e1) * at2(e2) - at2(e1) * at1(e2);
    const f32 numU = at1(r) * at2(e2) - at2(r) * at1(e2);
    const f32 numV = at1(e1) * at2(r) - at2(e1) * at1(r);
    // Tested before dividing: a zero determinant fails, and so does a quotient of 100000 or more,
    // which lies far outside the triangle anyway.
    const f32 scaledDet = std::fabs(det) * 100000.0f;
    if (!(scaledDet > std::fabs(numU) && scaledDet > std::fabs(numV)))
        return 0;
    const f32 hitU = numU / det, hitV = numV / det;
    // Edges and corners count as inside: u = 0.25 with v = 0.5 passes, u = 0.7 with v = 0.6 does
    // not.
    if (!(hitU >= 0.0f && hitV >= 0.0f && hitU + hitV <= 1.0f))
        return 0;
    t = at;
    u = hitU;
    v = hitV;
    return 1;
}

void GmSurf_SegmentCastMesh(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                            const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    // A segment has no placement or shape to check, so its two vectors are tested directly.
    if (!GmSurfPlacement_IsFinite(*target, false) || !GmVec3_IsFinite(targetMove)
        || !GmVec3_IsFinite(segment->Origin) || !GmVec3_IsFinite(segment->Delta))
        return;
    const GmSurfMesh* mesh = InUse(target);
    if (!mesh)
        return;
    const GmIso4& l = target->Location;
    const u32 filterWord = GmSurfQuery_Filter(filter);
    const GmVec3 o = ToMesh(l, segment->Origin);
    // Taking off the target's motion lets the mesh stand still during the cast.
    const GmVec3 delta = l.rot.TransformTransposed(segment->Delta - targetMove);
    GmSurfMeshTreeSegmentQuery query;
    query.Init(mesh->Tree, o, delta);
    while (query.Next())
    {
        const u32 index = query.Current->GetTriangleIndex();
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[index];
        if (GmSurfQuery_Skips(filter, c.MaterialId))
            continue;
        // Starts at the query's present bound, so a triangle farther along is turned down inside
        // the test. u and v are required by the call but not used here.
        f32 t = q->Bound(), u, v;
        if (!GmTriangle_SegmentHit(mesh->Vertices.Items, mesh->CookedTriangles.Items, index, o, delta,
                                   filterWord & GmSurfFilter_TwoSided, t, u, v)
            || !(t >= 0.0f && t <= 1.0f))
            continue;
        // The point is taken on the world segment itself, with its own full delta and not the
        // relative one.
        GmSurfHitQuery_Write(q, t, segment->Origin + segment->Delta * t, l.rot.Transform(c.Normal), c.MaterialId,
                             target, index);
    }
}
