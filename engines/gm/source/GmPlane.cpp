/*
 * Intersects two planes: the crossed normals give the line's direction, and fixing one coordinate
 * at 0 leaves a 2x2 system for its point.
 */
#include "GmPlane.h"

#include <cmath>

bool GmPlane_IntersectPlanes(const GmPlane& a, const GmPlane& b, GmLine& l)
{
    GmVec3 d = GmVec3_Cross(a.Normal, b.Normal);
    if (!d.Normalize())
        return false;
    l.Direction = d;

    // If neither x nor y exceeds 0.5, z of the unit direction must, so the determinant k never
    // rests on a small component.
    const u32 zeroAxis = std::fabs(d.x) > 0.5f ? 0 : std::fabs(d.y) > 0.5f ? 1 : 2;
    const u32 i = zeroAxis == 0 ? 1 : 0;
    const u32 j = zeroAxis == 2 ? 1 : 2;
    *GmVec_GetComponentPtr(l.Point, zeroAxis) = 0.0f;

    // Planes x = 2 and y = 3 have offsets -2 and -3, giving k = 1 and the point (2, 3, 0).
    const f32 ai = *GmVec_GetComponentPtr(a.Normal, i), aj = *GmVec_GetComponentPtr(a.Normal, j);
    const f32 bi = *GmVec_GetComponentPtr(b.Normal, i), bj = *GmVec_GetComponentPtr(b.Normal, j);
    const f32 k = ai * bj - aj * bi;
    const f32 numI = -a.Offset * bj + aj * b.Offset;
    const f32 numJ = -ai * b.Offset + a.Offset * bi;
    // Cramer's rule only where the determinant is not lost against the
    // numerators: nearly parallel planes keep the previous point.
    if (std::fabs(k) * 100000.0f > std::fabs(numI) && std::fabs(k) * 100000.0f > std::fabs(numJ))
    {
        *GmVec_GetComponentPtr(l.Point, i) = numI / k;
        *GmVec_GetComponentPtr(l.Point, j) = numJ / k;
    }
    return true;
}
