#include "GmGeometry.h"

#include <cmath>
#include <cstring>

// Ray-triangle (Moeller-Trumbore) shared by both variants. U and V are the
// unnormalised barycentric weights; their sign is taken from det so that both
// faces test alike.
static bool IntersectTriangle(const GmVec3& origin, const GmVec3& dir, const GmVec3& corner0, const GmVec3& corner1,
                              const GmVec3& corner2, bool frontOnly, f32* u, f32* v, f32* t)
{
    const GmVec3 e1 = corner1 - corner0;
    const GmVec3 e2 = corner2 - corner0;
    const GmVec3 p = GmVec3_Cross(dir, e2);
    const f32 det = GmVec3_Dot(e1, p);
    if (frontOnly && det < 0.0f)
        return false;
    // Parallel to the plane, relative to the triangle's size. A zero det is also
    // refused: a triangle without area would otherwise report a NaN hit.
    const f32 e1LengthSq = e1.LengthSq();
    if (det * det < GmTol_Relative * e1LengthSq * e1LengthSq || det == 0.0f)
        return false;
    const f32 absDet = std::fabs(det);
    const f32 sign = det < 0.0f ? -1.0f : 1.0f;

    const GmVec3 s = origin - corner0;
    const f32 U = GmVec3_Dot(s, p) * sign;
    if (U < 0.0f || U > absDet)
        return false;
    const GmVec3 q = GmVec3_Cross(s, e1);
    const f32 V = GmVec3_Dot(dir, q) * sign;
    if (V < 0.0f || U + V > absDet)
        return false;
    *u = U / absDet;
    *v = V / absDet;
    *t = GmVec3_Dot(e2, q) / det;
    return true;
}

bool GmRay_IntersectTriangle(const GmVec3& origin, const GmVec3& dir, const GmVec3& corner0, const GmVec3& corner1,
                             const GmVec3& corner2, f32* u, f32* v, f32* t)
{
    return IntersectTriangle(origin, dir, corner0, corner1, corner2, false, u, v, t);
}

bool GmRay_IntersectTriangleFront(const GmVec3& origin, const GmVec3& dir, const GmVec3& corner0,
                                  const GmVec3& corner1, const GmVec3& corner2, f32* u, f32* v, f32* t)
{
    return IntersectTriangle(origin, dir, corner0, corner1, corner2, true, u, v, t);
}

// One try of the gradients with the vertices taken in the order (k, k+1, k+2).
static bool GradientsInOrder(GmTri2_Gradients& record, u32 k, f32* firstDet)
{
    const GmVec3& a0 = *record.attribute[k];
    const GmVec3& a1 = *record.attribute[(k + 1) % 3];
    const GmVec3& a2 = *record.attribute[(k + 2) % 3];
    const GmVec2& w0 = *record.uv[k];
    const GmVec2& w1 = *record.uv[(k + 1) % 3];
    const GmVec2& w2 = *record.uv[(k + 2) % 3];
    const f32 du1 = w1.x - w0.x, dv1 = w1.y - w0.y;
    const f32 du2 = w2.x - w0.x, dv2 = w2.y - w0.y;
    const f32 det = du1 * dv2 - du2 * dv1;
    if (firstDet)
        *firstDet = det;
    if (!(std::fabs(det) > GmTol_LengthSqMin))
        return false;
    const GmVec3 edge1 = a1 - a0;
    const GmVec3 edge2 = a2 - a0;
    const GmVec3 du = edge1 * dv2 - edge2 * dv1;
    const GmVec3 dv = edge2 * du1 - edge1 * du2;
    record.dAdu = {du.x / det, du.y / det, du.z / det};
    record.dAdv = {dv.x / det, dv.y / det, dv.z / det};
    return true;
}

u32 GmTri2_ComputeGradients(GmTri2_Gradients& record, bool* uvCounterClockwise)
{
    // det is twice the texture triangle's signed area; the other orders only
    // differ by rounding, which may lift a tiny det over the threshold.
    f32 det = 0.0f;
    const bool done = GradientsInOrder(record, 0, &det) || GradientsInOrder(record, 1, nullptr)
                      || GradientsInOrder(record, 2, nullptr);
    if (uvCounterClockwise)
        *uvCounterClockwise = det >= 0.0f;
    if (done)
        return 7;
    record.dAdu = {0.0f, 0.0f, 0.0f};
    record.dAdv = {0.0f, 0.0f, 0.0f};
    return 0;
}

f32 GmVec3::AngleBetween(const GmVec3& a, const GmVec3& b)
{
    f32 cosine = GmVec3_Dot(a, b);
    // Unit inputs may still give a dot product just outside [-1, 1].
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;
    return std::acos(cosine);
}

f32 GmVec3::SignedAngle(const GmVec3& a, const GmVec3& b, const GmVec3& reference)
{
    const f32 angle = AngleBetween(a, b);
    if (!(angle > GmTol_Relative))
        return angle;
    GmVec3 na = a, nb = b;
    na.Normalize();
    nb.Normalize();
    return GmVec3_Dot(GmVec3_Cross(na, nb), reference) < 0.0f ? -angle : angle;
}

f32 GmVec3::SignedAngleUp(const GmVec3& a, const GmVec3& b)
{
    return SignedAngle(a, b, {0.0f, 1.0f, 0.0f});
}

void GmVec3::SetBarycentric(const void* vertices, u32 strideBytes, const GmTriHit& hit)
{
    // Strided vertex records need not keep their floats aligned.
    auto vertexAt = [vertices, strideBytes](u16 index) {
        GmVec3 p;
        std::memcpy(&p, static_cast<const u8*>(vertices) + static_cast<u64>(index) * strideBytes, sizeof(p));
        return p;
    };
    const GmVec3 p0 = vertexAt(hit.index0), p1 = vertexAt(hit.index1), p2 = vertexAt(hit.index2);
    *this = p0 * (1.0f - hit.u - hit.v) + p1 * hit.u + p2 * hit.v;
}

void GmVec2::SetBarycentric(const GmVec2* points, const GmTriHit& hit)
{
    const GmVec2 p0 = points[hit.index0], p1 = points[hit.index1], p2 = points[hit.index2];
    *this = p0 * (1.0f - hit.u - hit.v) + p1 * hit.u + p2 * hit.v;
}

f32 GmPolygon2_SignedArea(const GmVec2* points, u32 count)
{
    f32 sum = 0.0f;
    for (u32 i = 0; i < count; ++i) {
        const GmVec2& p = points[i];
        const GmVec2& next = points[i + 1 == count ? 0 : i + 1];
        sum += p.x * next.y - next.x * p.y;
    }
    return sum * 0.5f;
}
