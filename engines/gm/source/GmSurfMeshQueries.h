#pragma once
// Shapes against collision meshes: each routine brings the shape into a frame
// shared with the mesh, walks the mesh's box tree around it (or its path), tests
// each triangle met and writes the results in the world. A mesh that is not in
// use has no tree and finds nothing.

#include "GmBox.h"
#include "GmConvexSet.h"
#include "GmSurfQuery.h"

#include "GmPlane.h"

class GmSurfBox;
class GmSurfMesh;
struct GmSurfMeshCookedTriangle;

// A mesh triangle as a sweep meets it: with its own plane, or, when the filter
// has TwoSided and the motion runs towards its back, from the back. The back
// gets the reversed plane and the reversed winding, so that the corners stay
// counter-clockwise seen from the plane's side, as the triangle tests expect.
struct GmSidedTriangle {
    GmPlane Plane;
    const GmVec3* V[3];
};
GmSidedTriangle GmSurfMesh_SidedTriangle(const GmSurfMesh& mesh, const GmSurfMeshCookedTriangle& c,
                                         const GmVec3& motion, u32 filterWord);

// The swept sphere (centre in the world) against the mesh.
void GmSurfMesh_SweepSphere(const u32* filter, const GmVec3& centre, f32 radius, const GmVec3& moverMotion,
                            const GmSurfPlacement* target, const GmVec3& targetMotion, GmSurfHitQuery* q);
// A box's set and box, both in the mesh's frame, swept against the mesh.
void GmSurfMesh_SweepBoxSet(const u32* filter, const GmConvexSet& set, const GmBox& box, const GmVec3& moverMotion,
                            const GmSurfPlacement* target, const GmVec3& targetMotion, GmSurfHitQuery* q);
// A polyhedron's set in its own frame (placed by moverLocation) and its box in
// the mesh's frame, swept against the mesh; the test runs in the polyhedron's
// frame.
void GmSurfMesh_SweepPolyhedronSet(const u32* filter, const GmConvexSet& set, const GmIso4& moverLocation,
                                   const GmBox& box, const GmVec3& moverMotion, const GmSurfPlacement* target,
                                   const GmVec3& targetMotion, GmSurfHitQuery* q);

// The box's corners (R (c + s) + T) and its three axes in another frame.
void GmSurfBox_GetConvexSet(const GmSurfBox& box, const GmIso4& relative, GmBoxConvexSet& out);

// The segment origin + delta * t against one cooked triangle, hit from its back
// too when twoSided; t is the bound on entry and the hit time on a hit (1).
u32 GmTriangle_SegmentHit(const GmVec3* vertices, const GmSurfMeshCookedTriangle* triangles, u32 index,
                          const GmVec3& origin, const GmVec3& delta, u32 twoSided, f32& t, f32& u, f32& v);
