/*
 * Splits a box into eight corners and twelve outward triangles with their planes, for the sphere
 * and capsule tests.
 */
#include "GmBoxTriangles.h"

#include "GmSurfQueryHelpers.h"

const u8 GmBoxTriangles_Corners[12][3] = {
    {0, 1, 2}, {1, 3, 2}, {4, 6, 5}, {5, 6, 7}, {0, 4, 5}, {0, 5, 1},
    {2, 3, 6}, {3, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3},
};

// For k = 5, binary 101, the corner is (hi.x, lo.y, hi.z).
GmVec3 GmBox_Corner(const GmBox& box, u32 k)
{
    const GmVec3 lo = box.Center - box.HalfSize, hi = box.Center + box.HalfSize;
    return {(k & 4) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z};
}

void GmBoxTriangles::Build(const GmBox& box)
{
    for (u32 k = 0; k < 8; k++)
        Corners[k] = GmBox_Corner(box, k);
    // Kept across the loop, so that a thin triangle can take over the plane before it.
    GmPlane plane = {{0.0f, 0.0f, 0.0f}, 0.0f};
    bool havePrevious = false;
    for (u32 i = 0; i < 12; i++)
    {
        HasPlane[i] = GmPlane_FromTriangleOrPrevious(*Vertex(i, 0), *Vertex(i, 1), *Vertex(i, 2), plane, havePrevious);
        Planes[i] = plane;
    }
}
