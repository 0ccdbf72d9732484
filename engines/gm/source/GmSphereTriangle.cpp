#include "GmSphereTriangle.h"

#include "GmMath.h"
#include "GmSurfQueryHelpers.h"

#include <cmath>

namespace {

// The floors below are squared distances in units of the sphere's radius, so
// that a millimetre sphere is judged as a metre one is.
constexpr f32 EdgeContactMinSq = 1e-5f;
constexpr f32 VertexContactMinSq = 1e-10f;
constexpr f32 MovingIntoTolerance = 1e-5f;
// Motion and edge are parallel when the squared sine of their angle is below
// this.
constexpr f32 ParallelSineSq = 1e-4f;
constexpr f32 NoEdgeHitYet = 1.00001f;
// A triangle whose height over its longest edge is below a thousandth of that
// edge has a normal that rounding can turn far off: its plane is not trusted.
constexpr f32 ThinTriangleRatioSq = 1e-6f;

// The direction of a vector of any size but none: the triangle's edges and
// contact offsets are as small as the triangle and the sphere are.
GmVec3 Direction(const GmVec3& v)
{
    const f32 length = std::sqrt(v.LengthSq());
    return length > 0.0f && length < GmReal_Max ? v * (1.0f / length) : v;
}

// The contact at a point X of the triangle's border.
GmSphereTriangleOverlap BorderContact(const GmVec3& c, f32 r, const GmVec3& n, const GmVec3& x)
{
    GmSphereTriangleOverlap result;
    const GmVec3 toCentre = c - x;
    const f32 length = std::sqrt(toCentre.LengthSq());
    result.Found = true;
    result.ContactPoint = x;
    result.ContactNormal = toCentre * (1.0f / length);
    result.Push = n * (GmVec3_Dot(toCentre, n) * (r - length) / length);
    result.Face = 0;
    return result;
}

// The point of one crossed edge nearest to the centre's foot p: its start, its
// end or the foot on its line, with the floor that point must pass.
struct SBorderCandidate {
    GmVec3 Point;
    f32 DistanceSq; // from the centre
    bool Vertex;
};

SBorderCandidate CrossedEdgePoint(const GmVec3& c, const GmVec3& p, const GmVec3& vi, const GmVec3& vj,
                                  const GmVec3& d, const GmVec3& m, f32 outside)
{
    SBorderCandidate candidate;
    candidate.Vertex = true;
    if (GmVec3_Dot(d, p - vi) < 0.0f)
        candidate.Point = vi;
    else if (GmVec3_Dot(d, p - vj) > 0.0f)
        candidate.Point = vj;
    else
    {
        candidate.Point = p - m * outside;
        candidate.Vertex = false;
    }
    candidate.DistanceSq = (c - candidate.Point).LengthSq();
    return candidate;
}

// The smaller root of a t^2 + b t + c = 0, a > 0, when its discriminant is
// positive. The root nearer zero comes from c / q, which keeps its digits when
// 4ac is small beside b^2.
bool SmallerRoot(f32 a, f32 b, f32 c, f32& root)
{
    if (!(a > 0.0f))
        return false;
    const f32 discriminant = b * b - 4.0f * a * c;
    if (!(discriminant > 0.0f))
        return false;
    const f32 q = -0.5f * (b + std::copysign(std::sqrt(discriminant), b));
    const f32 r0 = q / a;
    const f32 r1 = q != 0.0f ? c / q : r0;
    root = r0 < r1 ? r0 : r1;
    return true;
}

// The (u, v) axes of the projection across a dominant normal component.
void ProjectionAxes(const GmVec3& n, u32& u, u32& v)
{
    const f32 ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    u32 k;
    if (ax > ay)
        k = ax > az ? 0 : 2;
    else
        k = ay > az ? 1 : 2;
    static const u32 Axes[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    u = Axes[k][0];
    v = Axes[k][1];
    if (*GmVec_GetComponentPtr(n, k) <= 0.0f)
    {
        const u32 swap = u;
        u = v;
        v = swap;
    }
}

f32 Component(const GmVec3& p, u32 i)
{
    return *GmVec_GetComponentPtr(p, i);
}

} // namespace

bool GmTriangle_HasTrustedPlane(const GmPlane& plane, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2)
{
    if (!GmPlane_HasUnitNormal(plane))
        return false;
    const GmVec3 e01 = v1 - v0, e12 = v2 - v1, e20 = v0 - v2;
    const f32 longestSq = std::fmax(e01.LengthSq(), std::fmax(e12.LengthSq(), e20.LengthSq()));
    // |e01 x e20| is the longest edge times the height over it.
    return GmVec3_Cross(e01, e20).LengthSq() > ThinTriangleRatioSq * longestSq * longestSq;
}

GmSphereTriangleOverlap GmSphere_TriangleOverlap(const GmVec3& centre, f32 radius, const GmPlane& plane,
                                                 const GmVec3& v0, const GmVec3& v1, const GmVec3& v2)
{
    // A zero-area or sliver triangle has no plane to be pushed out of.
    if (!GmTriangle_HasTrustedPlane(plane, v0, v1, v2))
        return {};
    const GmVec3& n = plane.Normal;
    const f32 e = GmVec3_Dot(n, centre - v0);
    if (!(e >= 0.0f && e <= radius))
        return {};
    const f32 rho = std::sqrt(radius * radius - e * e);
    const GmVec3 p = centre - n * e;

    // The cut circle may cross two edges (beyond an obtuse corner it crosses
    // the line of an edge whose points are not the nearest): the nearest
    // point over every crossed edge is the contact.
    const GmVec3* vertices[3] = {&v0, &v1, &v2};
    bool crossed = false;
    SBorderCandidate nearest{};
    for (u32 i = 0; i < 3; i++)
    {
        const GmVec3& vi = *vertices[i];
        const GmVec3& vj = *vertices[(i + 1) % 3];
        const GmVec3 d = Direction(vj - vi);
        const GmVec3 m = GmVec3_Cross(d, n);
        const f32 outside = GmVec3_Dot(m, p - vi);
        if (!(outside <= rho))
            return {};
        if (outside <= 0.0f)
            continue;
        const SBorderCandidate candidate = CrossedEdgePoint(centre, p, vi, vj, d, m, outside);
        if (!crossed || candidate.DistanceSq < nearest.DistanceSq)
            nearest = candidate;
        crossed = true;
    }
    const f32 radiusSq = radius * radius;
    if (crossed)
    {
        if (nearest.Vertex && !(nearest.DistanceSq <= radiusSq && nearest.DistanceSq > VertexContactMinSq * radiusSq))
            return {};
        if (!nearest.Vertex && !(nearest.DistanceSq > EdgeContactMinSq * radiusSq))
            return {};
        return BorderContact(centre, radius, n, nearest.Point);
    }
    if (!(e > 0.0f))
        return {};
    GmSphereTriangleOverlap result;
    result.Found = true;
    result.ContactPoint = p;
    result.ContactNormal = n;
    result.Push = n * (radius - e);
    result.Face = 1;
    return result;
}

void GmSphere_SweepTriangle(const GmVec3& centre, f32 radius, const GmVec3& motion, const GmVec3& motionDir,
                            GmPlane plane, const GmVec3* v0, const GmVec3* v1, const GmVec3* v2,
                            const GmSurfPlacement* target, u32 featureIndex, u8 materialId, const GmIso4& location,
                            GmSurfHitQuery* q)
{
    // An infinite motion would reach the plane at once, at a point of NaNs.
    if (!GmVec3_IsFinite(centre) || !GmVec3_IsFinite(motion) || !GmReal_IsFinite(radius))
        return;
    const GmSphereTriangleOverlap overlap = GmSphere_TriangleOverlap(centre, radius, plane, *v0, *v1, *v2);
    if (overlap.Found)
    {
        GmSurfHitQuery_AddFinitePush(q, location.rot.Transform(overlap.Push));
        // Already touching: a hit at the start only when moving into it, taken
        // whatever the stored nearest time.
        if (!(GmVec3_Dot(motionDir, overlap.ContactNormal) < -MovingIntoTolerance))
            return;
        GmVec3 point = overlap.ContactPoint;
        GmVec3_TransformByIso4(point, location);
        GmSurfHitQuery_Write(q, 0.0f, point, location.rot.Transform(overlap.ContactNormal), materialId, target,
                             featureIndex);
        return;
    }

    // A triangle without a trusted plane has no side: only its edges are met.
    const GmVec3& n = plane.Normal;
    const bool hasPlane = GmTriangle_HasTrustedPlane(plane, *v0, *v1, *v2);
    if (hasPlane && !(GmVec3_Dot(motion, n) <= 0.0f))
        return;
    const f32 bound = q->Bound();
    f32 t = 0.0f;
    GmVec3 touch, normal;
    if (hasPlane && GmSphere_SweepPlane(centre, motion, radius, plane, t, touch)
        && GmTriangle_ContainsPoint(touch, *v0, *v1, *v2, n))
        normal = n;
    else
    {
        const GmVec3* edges[3][2] = {{v0, v1}, {v1, v2}, {v2, v0}};
        t = NoEdgeHitYet;
        for (const auto& edge : edges)
        {
            f32 edgeT;
            GmVec3 edgePoint;
            if (GmSphere_SweepEdge(centre, motion, radius, *edge[0], *edge[1], edgeT, edgePoint) && edgeT < t)
            {
                t = edgeT;
                touch = edgePoint;
            }
        }
        if (!(t < NoEdgeHitYet))
            return;
        normal = Direction(centre + motion * t - touch);
    }
    if (!(GmVec3_Dot(motionDir, normal) < -MovingIntoTolerance) || !(t >= 0.0f && t <= 1.0f && t < bound))
        return;
    GmVec3_TransformByIso4(touch, location);
    GmSurfHitQuery_Write(q, t, touch, location.rot.Transform(normal), materialId, target, featureIndex);
}

bool GmSphere_SweepPlane(const GmVec3& centre, const GmVec3& motion, f32 radius, const GmPlane& plane, f32& t,
                         GmVec3& point)
{
    const GmVec3& n = plane.Normal;
    const GmVec3 leading = centre - n * radius;
    const f32 height = GmVec3_Dot(n, leading) + plane.Offset;
    const f32 approach = -GmVec3_Dot(n, motion);
    // Accepted only by positive tests: a NaN height or approach finds nothing.
    if (!(height >= 0.0f && approach > 0.0f && height <= approach))
        return false;
    t = height / approach;
    point = leading + motion * t;
    return true;
}

bool GmSphere_SweepEdge(const GmVec3& centre, const GmVec3& motion, f32 radius, const GmVec3& a, const GmVec3& b,
                        f32& t, GmVec3& point)
{
    const GmVec3 e = b - a;
    const GmVec3 o = centre - a;
    const f32 l = GmVec3_Dot(e, e);
    const f32 w = GmVec3_Dot(motion, motion);

    // The centre's distance from the edge's line times |e| is |e x (o + v t)|:
    // the times at which it is the radius solve |x + y t|^2 = r^2 l. Taken
    // through the cross products, the coefficients keep their digits where
    // the dot-product forms cancel.
    const GmVec3 x = GmVec3_Cross(e, o), y = GmVec3_Cross(e, motion);
    const f32 yy = GmVec3_Dot(y, y);
    if (!(yy <= ParallelSineSq * w * l))
    {
        f32 root;
        if (!SmallerRoot(yy, 2.0f * GmVec3_Dot(x, y), GmVec3_Dot(x, x) - radius * radius * l, root))
            return false;
        if (!(root < 1.0f))
            return false;
        // A negative root: the centre already lies within the radius of the
        // line, beside the edge, and can only meet it at a vertex.
        if (root >= 0.0f)
        {
            const f32 s = GmVec3_Dot(o + motion * root, e) / l;
            if (s >= 0.0f && s <= 1.0f)
            {
                t = root;
                point = a + e * s;
                return true;
            }
        }
    }

    // The start vertex; the end vertex starts the next edge of the triangle.
    f32 root;
    if (!SmallerRoot(w, 2.0f * GmVec3_Dot(motion, o), GmVec3_Dot(o, o) - radius * radius, root))
        return false;
    if (!(root >= 0.0f && root < 1.0f))
        return false;
    t = root;
    point = a;
    return true;
}

bool GmTriangle_ContainsPoint(const GmVec3& point, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2,
                              const GmVec3& normal)
{
    u32 u, v;
    ProjectionAxes(normal, u, v);
    const f32 du1 = Component(v1, u) - Component(v0, u), dv1 = Component(v1, v) - Component(v0, v);
    const f32 du2 = Component(v2, u) - Component(v0, u), dv2 = Component(v2, v) - Component(v0, v);
    const f32 pu = Component(point, u) - Component(v0, u), pv = Component(point, v) - Component(v0, v);
    // p - v0 = a (v1 - v0) + b (v2 - v0) in the projection. b by Cramer's rule;
    // a from whichever component of v1 - v0 is the larger, so that no
    // absolute size decides the branch.
    const f32 b = (du1 * pv - dv1 * pu) / (du1 * dv2 - du2 * dv1);
    if (!(b >= 0.0f && b <= 1.0f))
        return false;
    const f32 a = std::fabs(du1) >= std::fabs(dv1) ? (pu - b * du2) / du1 : (pv - b * dv2) / dv1;
    return a >= 0.0f && a + b <= 1.0f;
}
