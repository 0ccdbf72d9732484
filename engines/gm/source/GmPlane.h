#pragma once
// Planes and lines of the collision geometry. A plane holds the points X with
// Normal . X + Offset = 0; a line is a point and a unit direction.

#include "GmVec.h"

struct GmPlane {
    GmVec3 Normal;
    f32 Offset;
};

struct GmLine {
    GmVec3 Point;
    GmVec3 Direction;
};

static_assert(sizeof(GmPlane) == 16 && sizeof(GmLine) == 24, "plain records of floats");

// The line where two planes meet. False, with the line unchanged, for parallel
// planes. The point has 0 on the axis along which the direction is largest (x,
// then y, then z beyond 0.5); when the 2x2 system of the other two is too badly
// conditioned to solve, those two keep their previous values.
bool GmPlane_IntersectPlanes(const GmPlane& a, const GmPlane& b, GmLine& l);
