#pragma once
// Ray picks for the editor: a ray always picks a primitive (a point on the
// ray where it passes through, else the shape's point nearest to the ray), and
// picks a mesh at its nearest triangle with that triangle's nearest vertex.
// Directions are unit; T is a distance along them.

#include "GmSurfQuery.h"

class GmSurfMesh;

// direction . (point - origin): the parameter of the line's point nearest to
// point.
f32 GmRay_ProjectPoint(const GmVec3& origin, const GmVec3& direction, const GmVec3& point);
// The nearest triangle in front of the origin (smallest t >= 0), else the
// nearest behind it, in the mesh's frame: its t and its vertex of largest
// weight at the hit. False when no triangle lies on the line.
bool GmSurfMesh_RayPickTriangles(const GmVec3& origin, const GmVec3& direction, const GmSurfMesh& mesh, f32& t,
                                 u32& vertexIndex);
// The index of the first largest value; 0 for fewer than two.
u32 GmFloatArray_ArgMax(u32 n, const f32* values);
