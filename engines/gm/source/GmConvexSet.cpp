/*
 * Runs separating-axis tests between two convex vertex sets, either as a sweep over a step or as a
 * static overlap with a margin. Both walk the same candidate axes and project each set onto them;
 * the sweep feeds the intervals into one running state, while the overlap keeps the shallowest
 * depth. A single refusing axis ends the walk and the result is dropped, so outputs are written
 * only after every candidate has been tried.
 */
#include "GmConvexSet.h"

#include "GmSurfQueryHelpers.h"
#include "GmSweepAxis.h"

namespace {

struct SProjection {
    f32 Min, Max;
    u32 MinIndex = 0, MaxIndex = 0;
};

// The first vertex starts both ends; only strictly beyond replaces, and a new
// minimum is not also compared with the maximum.
SProjection Project(const GmConvexSet& set, const GmVec3& axis)
{
    SProjection p;
    // Vertex 0 is read unconditionally, so a set must have at least one vertex before it is
    // projected.
    p.Min = p.Max = GmVec3_Dot(axis, set.Vertices[0]);
    for (u32 i = 1; i < set.VertexCount; i++)
    {
        const f32 d = GmVec3_Dot(axis, set.Vertices[i]);
        if (d < p.Min)
        {
            p.Min = d;
            p.MinIndex = i;
        }
        else if (d > p.Max)
        {
            p.Max = d;
            p.MaxIndex = i;
        }
    }
    return p;
}

// Calls visit(axis) for every candidate axis in order until it returns false.
// Returns the number of axes visited, and stopped tells whether one refused.
template <class TVisit>
u32 ForEachAxis(const GmConvexSet& a, const GmConvexSet& b, bool& stopped, TVisit visit)
{
    u32 visited = 0;
    stopped = false;
    const auto face = [&](const GmVec3& axis) {
        // The negated comparison also drops an axis whose length is NaN. Accepted face axes are
        // not normalised, so projections and depths along them scale with their length.
        if (!(axis.LengthSq() > 1e-10f))
            return true;
        visited++;
        return visit(axis);
    };
    for (u32 i = 0; i < a.FaceAxisCount; i++)
        if (!face(a.FaceAxes[i]))
            return stopped = true, visited;
    for (u32 i = 0; i < b.FaceAxisCount; i++)
        if (!face(b.FaceAxes[i]))
            return stopped = true, visited;
    for (u32 i = 0; i < a.EdgeAxisCount; i++)
        for (u32 j = 0; j < b.EdgeAxisCount; j++)
        {
            GmVec3 axis = GmVec3_Cross(a.EdgeAxes[i], b.EdgeAxes[j]);
            if (!(axis.LengthSq() >= 1e-10f))
                continue;
            // Unit length makes depths along crossed edges true distances, comparable with those
            // along unit face axes.
            axis.Normalize();
            visited++;
            if (!visit(axis))
                return stopped = true, visited;
        }
    return visited;
}

bool HasVertices(const GmConvexSet& a, const GmConvexSet& b)
{
    return a.VertexCount > 0 && a.Vertices && b.VertexCount > 0 && b.Vertices;
}

} // namespace

void GmConvexSet_Sweep(const GmConvexSet& a, const GmConvexSet& b, const GmVec3& motion,
                       const GmSurfPlacement* target, u32 featureIndex, u8 materialId, const GmIso4& location,
                       const GmVec3& moverMotion, GmSurfHitQuery* q)
{
    if (!HasVertices(a, b))
        return;
    GmSweepState state;
    bool stopped;
    // The state gathers the result across axes, so it is meaningful only once the walk has
    // finished without a refusal.
    const u32 axes = ForEachAxis(a, b, stopped, [&](const GmVec3& axis) {
        const SProjection pa = Project(a, axis);
        const SProjection pb = Project(b, axis);
        GmSweepAxis s;
        s.AMin = pa.Min;
        s.AMax = pa.Max;
        s.BMin = pb.Min;
        s.BMax = pb.Max;
        s.Rate = GmVec3_Dot(axis, motion);
        s.AMinPoint = a.Vertices[pa.MinIndex];
        s.AMaxPoint = a.Vertices[pa.MaxIndex];
        s.Axis = axis;
        return GmSweepAxis_Update(&s, &state) != 0;
    });
    // Without any axis nothing was shown, neither overlap nor touch.
    if (stopped || axes == 0)
        return;
    // A push is a direction with a length, so it takes only the rotation of the frame and not its
    // translation.
    if (state.Overlapping)
        GmSurfHitQuery_AddFinitePush(q, location.rot.Transform(state.PushAxis * state.MinDepth));
    if (!GmSweepState_HasEntry(state, q->Bound()))
        return;
    // The touch point is found in the sets' frame at the start of the step, then carried by the
    // mover's world motion for the fraction t.
    const f32 t = state.TEnter;
    GmVec3 point = state.Point;
    GmVec3_TransformByIso4(point, location);
    GmSurfHitQuery_Write(q, t, point + moverMotion * t, location.rot.Transform(state.Normal), materialId, target,
                         featureIndex);
}

bool GmConvexSet_Overlap(const GmConvexSet& a, const GmConvexSet& b, f32 margin, GmVec3& direction, f32& depth)
{
    if (!HasVertices(a, b))
        return false;
    // Starting at the largest float lets the first smaller depth take the lead.
    f32 best = 3.4028235e38f;
    GmVec3 bestDirection = {0.0f, 0.0f, 0.0f};
    bool stopped;
    const u32 axes = ForEachAxis(a, b, stopped, [&](const GmVec3& axis) {
        return GmConvexSet_TestAxis(a, b, margin, axis, best, bestDirection);
    });
    if (stopped || axes == 0)
        return false;
    direction = bestDirection;
    depth = best;
    return true;
}

bool GmConvexSet_TestAxis(const GmConvexSet& a, const GmConvexSet& b, f32 margin, const GmVec3& axis,
                          f32& bestDepth, GmVec3& direction)
{
    const SProjection pa = Project(a, axis);
    const SProjection pb = Project(b, axis);
    // Positive test: a NaN projection separates.
    if (!(pb.Min <= pa.Max + margin && pb.Max >= pa.Min - margin))
        return false;
    // With A spanning 0 to 2, B spanning 1 to 5 and no margin, d1 is 5 and d2 is 1, so A leaves by
    // 1 along the negated axis.
    const f32 d1 = pb.Max - pa.Min + margin; // A along +L clears B
    const f32 d2 = pa.Max + margin - pb.Min; // A along -L
    const bool plus = d1 <= d2;
    const f32 d = plus ? d1 : d2;
    if (d < bestDepth)
    {
        bestDepth = d;
        direction = plus ? axis : -axis;
    }
    return true;
}
