/*
 * Sweeps an upright cylinder over one step against another upright cylinder or a mesh. Candidate
 * axes are fed one after another into a shared GmSweepState, and the first axis that rules out
 * contact ends the pair or the triangle. A surviving state gives a push when the shapes overlap at
 * the start, and a hit when its entry time is accepted. Mesh work happens in the mesh's frame and
 * is turned back to world space only when results are written.
 */
#include "GmVCylinderSweep.h"

#include "GmMath.h"
#include "GmSurfMesh.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfVCylinder.h"
#include "GmSweepAxis.h"

#include <cmath>

namespace {

// Guards normalisation of candidate axes. The sweep compares depths between axes, which needs unit
// length, so a direction failing this is dropped. A NaN length fails both comparisons.
bool IsUsable(const GmVec3& v)
{
    const f32 lengthSq = v.LengthSq();
    return lengthSq > 1e-10f && lengthSq < 3.4028235e38f;
}

// Fills only B's side of the axis; the caller supplies A's side, the rate and the axis itself.
void ProjectTriangle(const GmVec3& axis, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2, GmSweepAxis& s)
{
    const f32 p0 = GmVec3_Dot(axis, v0), p1 = GmVec3_Dot(axis, v1), p2 = GmVec3_Dot(axis, v2);
    s.BMin = std::fmin(p0, std::fmin(p1, p2));
    s.BMax = std::fmax(p0, std::fmax(p1, p2));
}

// Base is the centre of the bottom disc and Axis must be unit, since heights are measured by dot
// products with it.
struct SCylinder {
    GmVec3 Base;
    GmVec3 Axis;
    f32 Radius;
    f32 Height;

    // A's side of an axis, from the cylinder's extreme points along it.
    void Project(const GmVec3& d, GmSweepAxis& s) const
    {
        // The bounds are projected from the extreme points themselves, so the interval and the
        // reported contact point agree.
        GmVCylinder_ExtremePoints(Base, Axis, Radius, Height, d, s.AMinPoint, s.AMaxPoint);
        s.AMin = GmVec3_Dot(d, s.AMinPoint);
        s.AMax = GmVec3_Dot(d, s.AMaxPoint);
    }
};

// The rim axes of a vertex: the horizontal directions from the vertex to the
// axis at the times the vertex crosses the cylinder's top and bottom planes.
u32 RimAxes(const SCylinder& c, const GmVec3& motion, const GmVec3& vertex, const GmVec3& v0, const GmVec3& v1,
            const GmVec3& v2, GmSweepState& state)
{
    const f32 s = GmVec3_Dot(c.Axis, motion);
    f32 times[2];
    u32 timeCount = 0;
    const f32 rise = GmVec3_Dot(c.Axis, vertex) - GmVec3_Dot(c.Axis, c.Base);
    // With almost no motion along the cylinder the crossing times would be huge, so only the
    // starting position is tried.
    if (std::fabs(s) < 1e-5f)
        times[timeCount++] = 0.0f;
    else
    {
        // Times at which the bottom and top planes reach the vertex. With Height 2, rise -1 and s
        // = -2 they are 0.5 and 1.5. Negative times lie before the step and are dropped.
        const f32 tb = rise / s, tt = (rise - c.Height) / s;
        if (tb >= 0.0f)
            times[timeCount++] = tb;
        if (tt >= 0.0f)
            times[timeCount++] = tt;
    }
    const GmVec3 offset = c.Base - vertex;
    const GmVec3 radial = offset - c.Axis * GmVec3_Dot(c.Axis, offset);
    // A vertex on the centre line gives no radial direction. Returning 1 adds no axis and rules
    // nothing out.
    if (timeCount == 0 || !(std::sqrt(radial.LengthSq()) >= 1e-5f))
        return 1;
    const GmVec3 across = motion - c.Axis * s;
    for (u32 i = 0; i < timeCount; i++)
    {
        // The radial offset at the crossing time: radial (3, 0, 0) and across (-2, 0, 0) at time
        // 0.5 give (2, 0, 0).
        GmVec3 axis = radial + across * times[i];
        if (!IsUsable(axis))
            continue;
        axis.Normalize();
        GmSweepAxis a;
        // The axis is perpendicular to the cylinder's, so the height adds nothing and the
        // projection is the centre plus or minus the radius.
        const f32 centre = GmVec3_Dot(c.Base, axis);
        a.AMin = centre - c.Radius;
        a.AMax = centre + c.Radius;
        ProjectTriangle(axis, v0, v1, v2, a);
        a.Rate = GmVec3_Dot(axis, motion);
        // Both ends name the middle of the centre line, so a hit from this axis starts from that
        // point and not from the rim.
        a.AMinPoint = a.AMaxPoint = c.Base + c.Axis * (c.Height * 0.5f);
        a.Axis = axis;
        if (!GmSweepAxis_Update(&a, &state))
            return 0;
    }
    return 1;
}

// The candidate axes of a cylinder against a triangle, in order; 0 as soon as
// one of them separates the two over the whole step.
u32 SweepTriangleAxes(const SCylinder& c, const GmVec3& motion, const GmVec3& n, f32 projection, const GmVec3& v0,
                      const GmVec3& v1, const GmVec3& v2, GmSweepState& state)
{
    // Reused for the axes below, so each block must refill the bounds, rate, points and axis
    // before its update. On equal entry times the first axis tested keeps the normal, so the order
    // matters.
    GmSweepAxis a;
    const f32 baseHeight = GmVec3_Dot(c.Base, c.Axis);
    a.AMin = baseHeight;
    a.AMax = baseHeight + c.Height;
    ProjectTriangle(c.Axis, v0, v1, v2, a);
    a.Rate = GmVec3_Dot(c.Axis, motion);
    a.AMinPoint = c.Base;
    a.AMaxPoint = c.Base + c.Axis * c.Height;
    a.Axis = c.Axis;
    if (!GmSweepAxis_Update(&a, &state))
        return 0;

    c.Project(n, a);
    // The triangle is flat along its own normal, so its interval is a single value.
    a.BMin = a.BMax = projection;
    a.Rate = GmVec3_Dot(n, motion);
    a.Axis = n;
    if (!GmSweepAxis_Update(&a, &state))
        return 0;

    const GmVec3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    for (const GmVec3& edge : edges)
    {
        // An edge parallel to the cylinder's axis gives a zero cross product and is skipped.
        GmVec3 axis = GmVec3_Cross(c.Axis, edge);
        if (!IsUsable(axis))
            continue;
        axis.Normalize();
        c.Project(axis, a);
        ProjectTriangle(axis, v0, v1, v2, a);
        a.Rate = GmVec3_Dot(axis, motion);
        a.Axis = axis;
        if (!GmSweepAxis_Update(&a, &state))
            return 0;
    }

    const GmVec3* vertices[3] = {&v0, &v1, &v2};
    for (const GmVec3* vertex : vertices)
        if (!RimAxes(c, motion, *vertex, v0, v1, v2, state))
            return 0;
    return 1;
}

} // namespace

// Finds the points of a cylinder that lie furthest back and furthest forward along d. With the
// base at the origin, u = (0, 1, 0), radius 1, height 2 and d = (0.6, 0.8, 0), they are (-1, 0, 0)
// and (1, 2, 0), projecting to -0.6 and 2.2.
void GmVCylinder_ExtremePoints(const GmVec3& base, const GmVec3& u, f32 radius, f32 height, const GmVec3& d,
                               GmVec3& minPoint, GmVec3& maxPoint)
{
    const f32 e = GmVec3_Dot(d, u);
    // Left unnormalised when d runs along the axis: the radial term then fades.
    const GmVec3 w = GmVec3_NormalizedOrSelf(d - u * e);
    // The sign tells which disc lies further along d. At exactly 0 both lie equally far, so either
    // choice gives the same projections.
    if (e > 0.0f)
    {
        minPoint = base - w * radius;
        maxPoint = base + u * height + w * radius;
    }
    else
    {
        minPoint = base + u * height - w * radius;
        maxPoint = base + w * radius;
    }
}

// Takes the cylinder, relative motion, plane and vertices in the target's frame, but moverMotion
// in world space. A fresh state is used for each triangle; only q carries results from one to the
// next.
void GmVCylinder_SweepTriangle(const GmVec3& base, const GmVec3& axis, f32 radius, f32 height, const GmVec3& motion,
                               const GmVec3& normal, f32 projection, const GmVec3& v0, const GmVec3& v1,
                               const GmVec3& v2, const GmSurfPlacement* target, u32 triangleIndex, u8 materialId,
                               const GmIso4& location, const GmVec3& moverMotion, GmSurfHitQuery* q)
{
    GmSweepState state;
    const SCylinder cylinder = {base, axis, radius, height};
    if (!SweepTriangleAxes(cylinder, motion, normal, projection, v0, v1, v2, state))
        return;
    // Still set only if no axis was apart at time 0. The push is a direction, so it is rotated but
    // not translated.
    if (state.Overlapping)
        GmSurfHitQuery_AddFinitePush(q, location.rot.Transform(state.PushAxis * state.MinDepth));
    if (!GmSweepState_HasEntry(state, q->Bound()))
        return;
    const f32 t = state.TEnter;
    // The point rides with the mover, so it advances by the mover's own motion, not the relative
    // one. With mover motion 4, target motion 2 and t = 0.5 it moves 2 in world space, not 1.
    const GmVec3 point = location.rot.Transform(state.Point) + location.trans + moverMotion * t;
    GmSurfHitQuery_Write(q, t, point, location.rot.Transform(state.Normal), materialId, target, triangleIndex);
}

// Splits the problem in two, as both cylinders stay upright: two circles in the xz plane, then two
// intervals along y.
void GmSurf_SweepVCylinderVCylinder(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                                    const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* a = static_cast<const GmSurfVCylinder*>(mover->Surf);
    const auto* b = static_cast<const GmSurfVCylinder*>(target->Surf);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!GmSurfPlacement_IsFinite(*mover, true) || !GmSurfPlacement_IsFinite(*target, false)
        || !GmVec3_IsFinite(targetMove) || !GmSurf_SizesAreFinite(*a) || !GmSurf_SizesAreFinite(*b))
        return;
    if (GmSurfQuery_Skips(filter, b->MaterialId))
        return;

    GmSweepState state;
    const GmVec3 m = mover->Location.trans, p = target->Location.trans;
    const GmVec3 v = mover->Motion - targetMove;
    const GmVec3 halfUp = {0.0f, a->Height * 0.5f, 0.0f};
    const f32 dx = m.x - p.x, dz = m.z - p.z;
    const f32 dSq = dx * dx + dz * dz;
    const f32 reach = a->Radius + b->Radius;
    f32 t0, t1;
    // Solves for the times when the centres are exactly reach apart. With dx = -5, v.x = 6, reach
    // 2 and no z part, t0 is 0.5 and t1 about 1.17.
    const bool circlesMeet = GmMath_SolveQuadratic(&t0, &t1, v.x * v.x + v.z * v.z, 2.0f * (v.x * dx + v.z * dz),
                                                   dSq - reach * reach);
    if (reach * reach > dSq)
    {
        // Points from mover to target. Coincident centres give no direction, so the horizontal
        // motion is used instead.
        GmVec3 n = {p.x - m.x, 0.0f, p.z - m.z};
        if (!n.Normalize())
            n = GmVec3_NormalizedOrSelf({v.x, 0.0f, v.z});
        GmSweepAxis axis;
        axis.AMin = GmVec3_Dot(m, n) - a->Radius;
        axis.AMax = GmVec3_Dot(m, n) + a->Radius;
        axis.BMin = GmVec3_Dot(p, n) - b->Radius;
        axis.BMax = GmVec3_Dot(p, n) + b->Radius;
        axis.Rate = GmVec3_Dot(v, n);
        axis.AMinPoint = m - n * a->Radius + halfUp;
        axis.AMaxPoint = m + n * a->Radius + halfUp;
        axis.Axis = n;
        if (!GmSweepAxis_Update(&axis, &state))
            return;
        // The axis is just one projection; circles sliding across it part sooner, at t1.
        if (circlesMeet && t1 < state.TExit)
            state.TExit = t1;
    }
    else
    {
        state.Overlapping = 0;
        // A negative or NaN t0 means that the circles do not come together during the step.
        if (!circlesMeet || !(t0 >= 0.0f))
            return;
        state.TExit = t1;
        state.TEnter = t0;
        state.Point = m + halfUp;
        // The offset of the centres at t0, pointing from target to mover.
        state.Normal = GmVec3_NormalizedOrSelf({dx + v.x * t0, 0.0f, dz + v.z * t0});
    }

    GmSweepAxis vertical;
    vertical.AMin = m.y;
    vertical.AMax = m.y + a->Height;
    vertical.BMin = p.y;
    vertical.BMax = p.y + b->Height;
    vertical.Rate = v.y;
    vertical.AMinPoint = m;
    vertical.AMaxPoint = m + GmVec3{0.0f, a->Height, 0.0f};
    vertical.Axis = {0.0f, 1.0f, 0.0f};
    // Runs on the state the circles left, so a vertical entry later than t0 takes over the normal,
    // as when landing on the top, and one later than the circles' exit ends the query.
    if (!GmSweepAxis_Update(&vertical, &state))
        return;

    if (state.Overlapping)
        GmSurfHitQuery_AddFinitePush(q, state.PushAxis * state.MinDepth);
    if (!GmSweepState_HasEntry(state, q->Bound()))
        return;
    const GmVec3 normal = state.Overlapping ? state.PushAxis : state.Normal;
    // The push is already added, but a hit also needs motion against the normal, so cylinders
    // moving apart or sliding along each other report none.
    if (!(GmVec3_Dot(normal, v) < -1e-5f))
        return;
    const f32 t = state.TEnter;
    // The cylinder has no features: index 0 rather than whatever the record held.
    GmSurfHitQuery_Write(q, t, state.Point + mover->Motion * t, normal, b->MaterialId, target, 0);
}

void GmSurf_SweepVCylinderMesh(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                               const GmVec3* targetMotion, GmSurfHitQuery* q)
{
    const auto* cylinder = static_cast<const GmSurfVCylinder*>(mover->Surf);
    const auto* mesh = static_cast<const GmSurfMesh*>(target->Surf);
    const GmVec3 targetMove = GmSurfQuery_Motion(targetMotion);
    if (!GmSurfPlacement_IsFinite(*mover, true) || !GmSurfPlacement_IsFinite(*target, false)
        || !GmVec3_IsFinite(targetMove) || !GmSurf_SizesAreFinite(*cylinder) || mesh->UseCount == 0)
        return;
    const GmIso4& l = target->Location;
    const u32 filterWord = GmSurfQuery_Filter(filter);
    // The transposed rotation undoes the mesh's, so one change of frame for the cylinder spares
    // transforming each vertex.
    const GmVec3 base = l.rot.TransformTransposed(mover->Location.trans - l.trans);
    // World up as seen from the mesh; the mover's own rotation is not read.
    const GmVec3 axis = l.rot.TransformTransposed({0.0f, 1.0f, 0.0f});
    const GmVec3 motion = l.rot.TransformTransposed(mover->Motion - targetMove);
    const f32 reach = std::fmax(cylinder->Radius, cylinder->Height);
    const GmVec3 halfMotion = motion * 0.5f;
    const GmBox box = {base + halfMotion, GmVec3_Abs(halfMotion) + GmVec3{reach, reach, reach}};

    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh->Tree, box);
    while (query.Next())
    {
        const u32 index = query.Current->GetTriangleIndex();
        const GmSurfMeshCookedTriangle& c = mesh->CookedTriangles[index];
        if (GmSurfQuery_Skips(filter, c.MaterialId))
            continue;
        GmVec3 normal = c.Normal;
        // The plane is normal . x + D = 0, so its projection is -D. Normal (0, 1, 0) with D = -3
        // lies at 3; when the normal is flipped below, the same plane lies at -3, which is D.
        f32 projection = -c.D;
        if (GmVec3_Dot(c.Normal, motion) > 0.0f)
        {
            // Moving towards the back: only a two-sided triangle is met, from there.
            if (!(filterWord & GmSurfFilter_TwoSided))
                continue;
            normal = -c.Normal;
            projection = c.D;
        }
        GmVCylinder_SweepTriangle(base, axis, cylinder->Radius, cylinder->Height, motion, normal, projection,
                                  mesh->Vertices[c.V0], mesh->Vertices[c.V1], mesh->Vertices[c.V2], target, index,
                                  c.MaterialId, l, mover->Motion, q);
    }
}
