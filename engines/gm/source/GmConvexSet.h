#pragma once
// A convex piece described for separating-axis tests: its vertices and its
// candidate directions (face axes used as they are, edge directions crossed with
// the other set's). A view over arrays the caller owns; both sets of a test are
// in one frame.
//
// Candidate axes of a pair, in order: A's face axes, B's face axes, then for
// each edge axis of A and each of B their cross product (parallel pairs give
// none). A face axis too short to have a direction gives none either.

#include "GmSurfQuery.h"

struct GmConvexSet {
    u32 VertexCount = 0;
    const GmVec3* Vertices = nullptr;
    u32 FaceAxisCount = 0;
    const GmVec3* FaceAxes = nullptr;
    u32 EdgeAxisCount = 0;
    const GmVec3* EdgeAxes = nullptr;
};

// Moves a by motion against b over the step: a push-out when they overlap at
// the start, the first touch as a hit (written in the world through location,
// the frame of the sets; the touch point moves with moverMotion).
void GmConvexSet_Sweep(const GmConvexSet& a, const GmConvexSet& b, const GmVec3& motion,
                       const GmSurfPlacement* target, u32 featureIndex, u8 materialId, const GmIso4& location,
                       const GmVec3& moverMotion, GmSurfHitQuery* q);

// True when no axis separates the sets by more than margin; then moving a by
// direction * depth clears them by the margin along the axis of least
// penetration (of equal depths the earlier axis). Sets without vertices or
// without any candidate axis do not overlap.
bool GmConvexSet_Overlap(const GmConvexSet& a, const GmConvexSet& b, f32 margin, GmVec3& direction, f32& depth);

// False when L separates the sets by more than margin; otherwise the depth
// along L competes with the best so far.
bool GmConvexSet_TestAxis(const GmConvexSet& a, const GmConvexSet& b, f32 margin, const GmVec3& axis,
                          f32& bestDepth, GmVec3& direction);

// The 8 corners and 3 axes of a box in another frame.
struct GmBoxConvexSet {
    GmVec3 Corners[8];
    GmVec3 Axes[3];
    GmConvexSet Set;
};
