#pragma once
// Geometry helpers of the mesh tools, the collision and the animation code: ray
// against triangle, tangent gradients of a textured triangle, points inside a
// triangle and polygon area. The angle and barycentric operations are members
// of the vectors (GmVec.h) and are defined in GmGeometry.cpp.

#include "GmVec.h"

// A point inside a triangle: the triangle's vertex indices and the weights of
// vertices 1 and 2 (vertex 0 weighs 1 - u - v).
struct GmTriHit {
    u16 index0, index1, index2;
    f32 u, v;
};

// Gradients of an attribute (usually the position) across a textured triangle:
// the caller points at the three attribute values and their texture coordinates
// (not owned), and gets the attribute's change per unit of u and of v.
struct GmTri2_Gradients {
    const GmVec3* attribute[3];
    const GmVec2* uv[3];
    GmVec3 dAdu;
    GmVec3 dAdv;
};

// Two-sided ray-triangle test. True with the barycentric u, v of the hit
// (weights of corner1 and corner2) and its distance t along dir, which may be
// negative (the hit is behind the origin). A ray parallel to the triangle's
// plane, and a degenerate triangle, give false.
bool GmRay_IntersectTriangle(const GmVec3& origin, const GmVec3& dir, const GmVec3& corner0, const GmVec3& corner1,
                             const GmVec3& corner2, f32* u, f32* v, f32* t);
// The same test for triangles facing the ray only.
bool GmRay_IntersectTriangleFront(const GmVec3& origin, const GmVec3& dir, const GmVec3& corner0,
                                  const GmVec3& corner1, const GmVec3& corner2, f32* u, f32* v, f32* t);

// Fills dAdu and dAdv; returns 7 (bits for x, y and z) on success, 0 when the
// texture triangle is degenerate (both outputs zero). uvCounterClockwise, when
// given, tells whether the texture triangle's signed area is >= 0.
u32 GmTri2_ComputeGradients(GmTri2_Gradients& record, bool* uvCounterClockwise);

// Half the sum of x(i) y(i+1) - x(i+1) y(i) over the closed polygon; positive for
// counter-clockwise order.
f32 GmPolygon2_SignedArea(const GmVec2* points, u32 count);
