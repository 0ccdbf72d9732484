#pragma once
// The box's own queries: box against box by separating axes, segments cast at
// a box, spheres swept at its 12 triangles.

#include "GmSurfQuery.h"

// Two boxes in their centred frames (location composed with the move to the box
// centre): on overlap the penetration vector (moves A out of B) and the contact
// point, in the world.
bool GmBox_SeparatingAxes(const GmIso4& frameA, const GmVec3& halfA, const GmIso4& frameB, const GmVec3& halfB,
                          GmVec3& vector, GmVec3& point);

// One axis L of A's frame, not normalised: rA and rB the boxes' reaches on it,
// c the centre distance on it. 1 when it separates the boxes; flag is set when
// it became the best axis.
u32 GmBox_TestAxis(f32 rA, f32 rB, f32 c, f32& bestDepth, const GmVec3& axis, GmVec3& vector, GmVec3& point,
                   bool& flag);
