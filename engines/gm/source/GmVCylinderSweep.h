#pragma once
// Sweeps of upright cylinders (characters) against each other and against
// collision meshes, by separating axes (GmSweepAxis.h).

#include "GmSurfQuery.h"

// The points of the cylinder {base + u s + radial, 0 <= s <= h, |radial| <= r}
// with the smallest and the largest projection on d.
void GmVCylinder_ExtremePoints(const GmVec3& base, const GmVec3& u, f32 radius, f32 height, const GmVec3& d,
                               GmVec3& minPoint, GmVec3& maxPoint);

// One triangle in the mesh's frame: normal n and its projection n . vertex;
// the hit goes to the world through the mesh's location.
void GmVCylinder_SweepTriangle(const GmVec3& base, const GmVec3& axis, f32 radius, f32 height, const GmVec3& motion,
                               const GmVec3& normal, f32 projection, const GmVec3& v0, const GmVec3& v1,
                               const GmVec3& v2, const GmSurfPlacement* target, u32 triangleIndex, u8 materialId,
                               const GmIso4& location, const GmVec3& moverMotion, GmSurfHitQuery* q);
