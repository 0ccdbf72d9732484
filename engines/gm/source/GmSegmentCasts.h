#pragma once
// A moving point (a segment over the step) cast at spheres, multi-spheres,
// ellipsoids and capped cylinders that may move themselves; and the two
// cylinder routines that the swept spheres share.

#include "GmSurfQuery.h"

// The first T at which p + n T meets the capped cylinder (centre c, unit axis
// a, half height H, radius R). A segment parallel to the axis is not range
// tested; the others meet it in [0, 1].
bool GmCylinder_IntersectSegment(const GmVec3& p, const GmVec3& n, const GmVec3& c, const GmVec3& a, f32 H, f32 R,
                                 f32& t);
// The outward normal at x: a cap's (+-a) when x lies relatively farther along
// the axis than from it, else the radial direction.
GmVec3 GmCylinder_NormalAt(const GmVec3& x, const GmVec3& c, const GmVec3& a, f32 H, f32 R);
