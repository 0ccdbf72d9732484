/*
 * Finds the triangle of an indexed list that holds a texture-space point, by solving for the
 * point's weights along two edges.
 */
#include "PlugVisualPrimitives.h"

#include "GmGeometry.h"

#include <cmath>

bool PlugVisual_FindUvTriangle(const f32* uvs, u32 uvCount, const u16* indices, u32 triangleCount, u32 start,
                               const f32 uv[2], GmTriHit* hit)
{
    for (u32 n = 0; n < triangleCount; n++)
    {
        const u32 t = (start + n) % triangleCount;
        const u16* tri = indices + 3 * t;
        // A triangle that names a coordinate past the layer's end is passed over, not read.
        if (tri[0] >= uvCount || tri[1] >= uvCount || tri[2] >= uvCount)
            continue;
        const f32* p0 = uvs + 2 * tri[0];
        const f32* p1 = uvs + 2 * tri[1];
        const f32* p2 = uvs + 2 * tri[2];
        const f32 e1x = p1[0] - p0[0], e1y = p1[1] - p0[1];
        const f32 e2x = p2[0] - p0[0], e2y = p2[1] - p0[1];
        const f32 qx = uv[0] - p0[0], qy = uv[1] - p0[1];
        // Cramer's rule on q = r * e1 + s * e2. Corners (0, 0), (1, 0), (0, 1) and point (0.25,
        // 0.5) give d = 1, r = 0.25, s = 0.5: a hit, since r + s = 0.75.
        const f32 d = e1x * e2y - e1y * e2x;
        const f32 rNum = qx * e2y - qy * e2x;
        const f32 sNum = e1x * qy - e1y * qx;
        // A triangle too thin for its numerators would give unbounded weights.
        if (!(std::fabs(d) * 100000.f > std::fabs(rNum) && std::fabs(d) * 100000.f > std::fabs(sNum)))
            continue;
        const f32 r = rNum / d, s = sNum / d;
        if (r < 0.f || s < 0.f || r + s > 1.f)
            continue;
        *hit = {tri[0], tri[1], tri[2], r, s};
        return true;
    }
    return false;
}
