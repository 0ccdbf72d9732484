#pragma once
// A sphere against one triangle: the overlap at rest and the sweep over a time
// step, the test every triangle-made target (meshes, boxes, capsule prisms)
// reduces to. Everything is in the target's local frame; the sweep writes its
// results in the world through the target's location.
//
// The plane's Normal points to the side from which the triangle can be hit, and
// the vertices are wound counter-clockwise seen from that side. A triangle
// tested from its back is passed with the reversed plane.

#include "GmPlane.h"
#include "GmSurfQuery.h"

struct GmSphereTriangleOverlap {
    bool Found = false;
    GmVec3 ContactPoint;  // on the triangle
    GmVec3 ContactNormal; // unit, from ContactPoint towards the centre
    GmVec3 Push;          // push-out along the plane normal
    u32 Face = 0;         // 1 inside the face, 0 at an edge or a vertex
};

// A sphere whose centre lies from 0 (excluded for the face) to radius in front
// of the plane and whose cut circle reaches the triangle.
GmSphereTriangleOverlap GmSphere_TriangleOverlap(const GmVec3& centre, f32 radius, const GmPlane& plane,
                                                 const GmVec3& v0, const GmVec3& v1, const GmVec3& v2);

// Adds at most one push and one hit to the query: the push-out of a sphere that
// already crosses the triangle (a hit at T = 0 when it moves into it), else the
// first touch of the face, an edge or a vertex over the step.
void GmSphere_SweepTriangle(const GmVec3& centre, f32 radius, const GmVec3& motion, const GmVec3& motionDir,
                            GmPlane plane, const GmVec3* v0, const GmVec3* v1, const GmVec3* v2,
                            const GmSurfPlacement* target, u32 featureIndex, u8 materialId, const GmIso4& location,
                            GmSurfHitQuery* q);

// The time the sphere's leading point reaches the plane, in [0, 1].
bool GmSphere_SweepPlane(const GmVec3& centre, const GmVec3& motion, f32 radius, const GmPlane& plane, f32& t,
                         GmVec3& point);
// The time the sphere first touches the edge a-b (its line within the edge, or
// its start vertex), in [0, 1).
bool GmSphere_SweepEdge(const GmVec3& centre, const GmVec3& motion, f32 radius, const GmVec3& a, const GmVec3& b,
                        f32& t, GmVec3& point);
// Whether the plane is a unit one and the triangle not so thin (height over its
// longest edge below a thousandth of it) that rounding leaves its normal in
// doubt. Without a trusted plane a triangle is met only at its edges.
bool GmTriangle_HasTrustedPlane(const GmPlane& plane, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2);
// Whether a point of the triangle's plane lies inside it, bounds included,
// solved in the two axes across the normal's dominant one.
bool GmTriangle_ContainsPoint(const GmVec3& point, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2,
                              const GmVec3& normal);
