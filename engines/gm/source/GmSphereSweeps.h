#pragma once
// Moving spheres and multi-spheres against spheres, multi-spheres, ellipsoids
// and capped cylinders over one step; either side may move.

#include "GmSurfQuery.h"

// The touch of a moving sphere A (radius rA, centre cA, displacement vA) with
// a sphere B at time t: point = the point of A facing B, normal = from B
// towards A (unnormalised when the centres coincide). The last argument is
// not read.
void GmSurf_SweepSpherePoint(f32 rA, const GmVec3& cA, const GmVec3& vA, const GmVec3& cB, const GmVec3& vB, f32 t,
                             GmVec3& point, GmVec3& normal, f32 unused);

// One sphere (centre at the start of the step, radius) moving by moverMotion
// against a capped cylinder moving by targetMotion: at most one hit. The path
// is cut with the cylinder grown by the radius; a first touch beyond both the
// side and a cap is searched on the rim in at most eleven samples.
void GmCylinder_SweepSphere(const GmVec3* centre, f32 radius, const GmVec3* moverMotion,
                            const GmSurfPlacement* cylinder, const GmVec3* targetMotion, GmSurfHitQuery* q);
