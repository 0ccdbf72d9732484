/*
 * Answers overlap, segment and swept sphere queries against box surfaces. Each entry routine first
 * turns away input that is not finite, then works in the frame of one box, where that box is
 * aligned with the axes, and turns the result back to the world. Moving targets are handled by
 * subtracting their motion from the mover's, so the box can be taken as still. Box against box
 * uses separating axes, a segment uses slabs, and spheres are swept at the triangles of the box.
 */
#include "GmBoxQueries.h"

#include "GmBoxTriangles.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <cmath>

namespace {

// The box's location composed with the move to its centre.
GmIso4 CentredFrame(const GmSurfPlacement& p, const GmBox& box)
{
    // PreMultiply applies the placement after the shift, so the frame's origin lands on the box
    // centre in the world. The separating axis test relies on this: it knows a box only by its
    // frame and half size.
    GmIso4 frame;
    frame.SetIdentity();
    frame.trans = box.Center;
    frame.PreMultiply(p.Location);
    return frame;
}

// Reach of a box of half size h whose axes are the columns of q (or the unit
// axes when q is null) along L.
f32 Reach(const GmVec3& h, const GmMat3* q, const GmVec3& axis)
{
    // The axis need not have length 1: the reach scales with it, as does the centre distance it is
    // compared with. For h = (1, 2, 3) and axis (0, 0, 2) the reach is 6.
    if (!q)
        return h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
    return h.x * std::fabs(GmVec3_Dot(q->GetColumn(0), axis)) + h.y * std::fabs(GmVec3_Dot(q->GetColumn(1), axis))
        + h.z * std::fabs(GmVec3_Dot(q->GetColumn(2), axis));
}

// The spheres of a sweep against the 12 triangles of a box, in its frame.
void SweepSphereAtBox(const GmVec3& centre, f32 radius, const GmVec3& motion, const GmBoxTriangles& triangles,
                      const GmSurfPlacement* target, u8 materialId, GmSurfHitQuery* q)
{
    // Computed once here, since all the triangles share the motion.
    const GmVec3 motionDir = GmVec3_NormalizedOrSelf(motion);
    for (u32 i = 0; i < 12; i++)
        if (triangles.HasPlane[i])
            GmSphere_SweepTriangle(centre, radius, motion, motionDir, triangles.Planes[i], triangles.Vertex(i, 0),
                                   triangles.Vertex(i, 1), triangles.Vertex(i, 2), target, 0, materialId,
                                   target->Location, q);
}

// The outward normal of the box face nearest to a point inside it, local.
GmVec3 NearestFaceNormal(const GmVec3& o, const GmVec3& lo, const GmVec3& hi)
{
    // Compares the distances to the six faces. With lo (0, 0, 0), hi (4, 4, 4) and o (1, 2, 3.5),
    // the smallest is 0.5 to the upper z face, so the normal is (0, 0, 1). On a tie the face
    // tested first stays, x before y before z and lower before upper.
    GmVec3 normal = {0.0f, 0.0f, 0.0f};
    f32 nearest = 3.4028235e38f;
    for (u32 i = 0; i < 3; i++)
    {
        const f32 toLower = *GmVec_GetComponentPtr(o, i) - *GmVec_GetComponentPtr(lo, i);
        const f32 toUpper = *GmVec_GetComponentPtr(hi, i) - *GmVec_GetComponentPtr(o, i);
        if (toLower < nearest)
        {
            nearest = toLower;
            normal = {0.0f, 0.0f, 0.0f};
            *GmVec_GetComponentPtr(normal, i) = -1.0f;
        }
        if (toUpper < nearest)
        {
            nearest = toUpper;
            normal = {0.0f, 0.0f, 0.0f};
            *GmVec_GetComponentPtr(normal, i) = 1.0f;
        }
    }
    return normal;
}

} // namespace

u32 GmBox_TestAxis(f32 rA, f32 rB, f32 c, f32& bestDepth, const GmVec3& axis, GmVec3& vector, GmVec3& point,
                   bool& flag)
{
    // The cross product of two parallel edges: neither separates nor competes.
    if (std::fabs(rA + rB) < 1e-5f)
        return 0;
    // Overlap of the two intervals on the axis, still scaled by the axis length. Boxes that just
    // touch give 0 and count as overlapping; NaN falls into the separated case.
    const f32 s = rA + rB - std::fabs(c);
    if (!(s >= 0.0f))
        return 1;
    const f32 lengthSq = axis.LengthSq();
    if (!(lengthSq > 1e-10f && lengthSq < 3.4028235e38f))
        return 0;
    const f32 length = std::sqrt(lengthSq);
    const GmVec3 unit = axis * (1.0f / length);
    // Dividing by the length makes depths comparable, because the cross product axes are shorter
    // than 1 unless the edges are perpendicular.
    const f32 depth = s / length;
    // The strict comparison keeps the earlier axis on a tie, so the face axes, tested first, win
    // over edge pairs of equal depth.
    if (!(depth < bestDepth))
        return 0;
    bestDepth = depth;
    flag = true;
    // The sign tells on which side of A the box B lies. With a unit axis, rA = rB = 1 and c = 1.5,
    // A covers -1 to 1 and B covers 0.5 to 2.5: the depth is 0.5, the point sits at 0.75 in the
    // middle of the overlap, and the vector is -0.5, pushing A away from B.
    const f32 sigma = c >= 0.0f ? 1.0f : -1.0f;
    point = unit * (sigma * (rA / length - depth * 0.5f));
    vector = unit * (-sigma * depth);
    return 0;
}

bool GmBox_SeparatingAxes(const GmIso4& frameA, const GmVec3& halfA, const GmIso4& frameB, const GmVec3& halfB,
                          GmVec3& vector, GmVec3& point)
{
    // B expressed in A's frame: A's axes become the unit axes and A's centre the origin, so t is
    // the vector between the centres.
    GmIso4 rel = frameB;
    rel.PreMultiplyInverse(frameA);
    const GmMat3& q = rel.rot;
    const GmVec3& t = rel.trans;
    const GmVec3 unitAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const GmVec3 bAxes[3] = {q.GetColumn(0), q.GetColumn(1), q.GetColumn(2)};

    // a_x, a_y, a_z, b_x, b_y, b_z, then a_i x b_j.
    GmVec3 axes[15];
    for (u32 i = 0; i < 3; i++)
    {
        axes[i] = unitAxes[i];
        axes[3 + i] = bAxes[i];
        for (u32 j = 0; j < 3; j++)
            axes[6 + 3 * i + j] = GmVec3_Cross(unitAxes[i], bAxes[j]);
    }
    f32 best = 3.4028235e38f;
    bool found = false;
    GmVec3 bestVector = {0.0f, 0.0f, 0.0f}, bestPoint = {0.0f, 0.0f, 0.0f};
    // One separating axis is enough to end the test. Otherwise all 15 are tried and the one with
    // the least depth gives the way out.
    for (const GmVec3& axis : axes)
        if (GmBox_TestAxis(Reach(halfA, nullptr, axis), Reach(halfB, &q, axis), GmVec3_Dot(t, axis), best, axis,
                           bestVector, bestPoint, found))
            return false;
    // Without a usable axis, as for two boxes shrunk to points, there is no direction to report
    // and the boxes count as apart.
    if (!found)
        return false;
    // The vector is only rotated, while the point also takes A's translation.
    vector = frameA.rot.Transform(bestVector);
    point = bestPoint;
    GmVec3_TransformByIso4(point, frameA);
    return true;
}

void GmSurf_ContactBoxBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    const auto* boxA = static_cast<const GmSurfBox*>(a->Surf);
    const auto* boxB = static_cast<const GmSurfBox*>(b->Surf);
    if (!GmSurfPlacement_IsFinite(*a, false) || !GmSurfPlacement_IsFinite(*b, false)
        || !GmSurf_SizesAreFinite(*boxA) || !GmSurf_SizesAreFinite(*boxB))
        return;
    GmVec3 penetration, point;
    if (!GmBox_SeparatingAxes(CentredFrame(*a, boxA->Box), boxA->Box.HalfSize, CentredFrame(*b, boxB->Box),
                              boxB->Box.HalfSize, penetration, point))
        return;
    // Set before looking at Contacts, so a query without a contact list still learns that the
    // boxes touch.
    q->SetTouching();
    if (!q->Contacts)
        return;
    GmSurfContact* c = q->NewContact();
    if (!c)
        return;
    c->Penetration = penetration;
    c->Normal = GmVec3_NormalizedOrSelf(penetration);
    c->PointA = c->PointB = point;
    c->MaterialIdA = boxA->MaterialId;
    c->MaterialIdB = boxB->MaterialId;
    c->FeatureIndex = 1;
    c->FeatureNormal = c->Normal;
    c->PlacementA = a;
    c->PlacementB = b;
}

void GmSurf_SegmentCastBox(const u32*, const GmSegment* segment, const GmSurfPlacement* target,
                           const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* box = static_cast<const GmSurfBox*>(target->Surf);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!GmSurfPlacement_IsFinite(*target, false) || !GmSurf_SizesAreFinite(*box) || !GmVec3_IsFinite(targetMove)
        || !GmVec3_IsFinite(segment->Origin) || !GmVec3_IsFinite(segment->Delta))
        return;
    const GmMat3& r = target->Location.rot;
    // The segment's start in the box's own frame, where the faces are planes of constant x, y or
    // z.
    const GmVec3 o = r.TransformTransposed(segment->Origin - target->Location.trans);
    GmVec3 w = segment->Delta - targetMove;
    const f32 lengthSq = w.LengthSq();
    // A motion too short to normalise leaves length at 0, and the cases below use that to tell
    // that there is no direction.
    f32 length = 0.0f;
    if (lengthSq > 1e-10f && lengthSq < 3.4028235e38f)
    {
        length = std::sqrt(lengthSq);
        w = w * (1.0f / length);
    }
    const GmVec3 d = r.TransformTransposed(w);
    const GmVec3 lo = box->Box.Center - box->Box.HalfSize, hi = box->Box.Center + box->Box.HalfSize;

    // Woo's slabs: the start outside a face of an axis names its candidate plane.
    f32 distance[3];
    f32 faceSign[3] = {0.0f, 0.0f, 0.0f};
    bool outside = false;
    for (u32 i = 0; i < 3; i++)
    {
        const f32 oi = *GmVec_GetComponentPtr(o, i), di = *GmVec_GetComponentPtr(d, i);
        const f32 loI = *GmVec_GetComponentPtr(lo, i), hiI = *GmVec_GetComponentPtr(hi, i);
        // -1 marks an axis that offers no plane: either the start lies between its faces, or the
        // motion runs parallel to them.
        distance[i] = -1.0f;
        if (loI > oi || oi > hiI)
        {
            outside = true;
            faceSign[i] = loI > oi ? -1.0f : 1.0f;
            if (di != 0.0f)
                distance[i] = ((loI > oi ? loI : hiI) - oi) / di;
        }
    }
    f32 s = 0.0f;
    u32 k = 0;
    if (outside)
    {
        // The segment is inside the box only after passing the last of the candidate planes, so
        // the largest distance is the entry. A negative one means the box lies behind the start or
        // cannot be reached.
        for (u32 i = 1; i < 3; i++)
            if (distance[i] > distance[k])
                k = i;
        s = distance[k];
        if (!(s >= 0.0f))
            return;
        // The entry point must lie within the faces of the other two axes. Axis k is left out
        // because its coordinate is on the face by construction and rounding could put it just
        // outside.
        for (u32 i = 0; i < 3; i++)
        {
            if (i == k)
                continue;
            const f32 at = *GmVec_GetComponentPtr(o, i) + *GmVec_GetComponentPtr(d, i) * s;
            if (!(at >= *GmVec_GetComponentPtr(lo, i) && at <= *GmVec_GetComponentPtr(hi, i)))
                return;
        }
    }
    if (!(s <= length))
        return;
    // Turns the distance into a fraction of the motion. With lo.x = 1, the start at x = 0 and a
    // motion of 4 along x, s is 1 and t is 0.25. A start inside the box is a hit at 0.
    const f32 t = outside ? s / length : 0.0f;
    if (!GmSurfHitQuery_Accepts(q, t))
        return;

    GmVec3 normal;
    // From outside the normal is that of the entry face; from inside it points back along the
    // relative motion, which is already in world axes and needs no rotation.
    if (outside)
    {
        GmVec3 face = {0.0f, 0.0f, 0.0f};
        *GmVec_GetComponentPtr(face, k) = faceSign[k];
        normal = r.Transform(face);
    }
    else if (length > 0.0f)
        normal = -w;
    else
        // No motion to turn back along: the way out is through the nearest face.
        normal = r.Transform(NearestFaceNormal(o, lo, hi));
    // A box has no features: index 0 rather than whatever the record held.
    GmSurfHitQuery_Write(q, t, segment->Origin + segment->Delta * t, normal, box->MaterialId, target, 0);
}

void GmSurf_SweepSphereBox(const u32*, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                           const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* sphere = static_cast<const GmSurfSphere*>(mover->Surf);
    const auto* box = static_cast<const GmSurfBox*>(target->Surf);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!GmSurfPlacement_IsFinite(*mover, true) || !GmSurfPlacement_IsFinite(*target, false)
        || !GmVec3_IsFinite(targetMove) || !GmSurf_SizesAreFinite(*sphere) || !GmSurf_SizesAreFinite(*box))
        return;
    const GmIso4& l = target->Location;
    const GmVec3 centre = l.rot.TransformTransposed(mover->Location.trans - l.trans);
    // Motion is a difference of positions, so it is rotated into the box's frame but not
    // translated.
    const GmVec3 motion = l.rot.TransformTransposed(mover->Motion - targetMove);
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    SweepSphereAtBox(centre, sphere->Radius, motion, triangles, target, box->MaterialId, q);
}

void GmSurf_SweepMultiSphereBox(const u32*, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* spheres = static_cast<const GmSurfMultiSphere*>(mover->Surf);
    const auto* box = static_cast<const GmSurfBox*>(target->Surf);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!GmSurfPlacement_IsFinite(*mover, true) || !GmSurfPlacement_IsFinite(*target, false)
        || !GmVec3_IsFinite(targetMove) || !GmSurf_SizesAreFinite(*spheres) || !GmSurf_SizesAreFinite(*box))
        return;
    const GmIso4& l = target->Location;
    GmIso4 m = mover->Location;
    // Takes the mover's local space straight to the box's frame, so that each sphere centre needs
    // a single transform.
    m.PreMultiplyInverse(l);
    const GmVec3 motion = l.rot.TransformTransposed(mover->Motion - targetMove);
    GmBoxTriangles triangles;
    triangles.Build(box->Box);
    // The count is capped at the size limit of the sphere list, so the loop cannot run past it.
    const u32 count = spheres->SphereCount < GmSurfMultiSphere_MaxSpheres ? spheres->SphereCount
                                                                          : GmSurfMultiSphere_MaxSpheres;
    // The spheres share one motion and one set of triangles, and all report into the same query.
    for (u32 i = 0; i < count; i++)
    {
        GmVec3 centre = spheres->Spheres[i].Centre;
        GmVec3_TransformByIso4(centre, m);
        SweepSphereAtBox(centre, spheres->Spheres[i].Radius, motion, triangles, target, box->MaterialId, q);
    }
}
