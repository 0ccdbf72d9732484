#pragma once
// The clip shape of a clip item: from its flat outline, the convex hull in
// polar coordinates, reduced to one period when the hull has a rotational
// symmetry; and the regular polygon the editor generates as an outline.
//
// Distances use the largest absolute coordinate, N(x, y) = max(|x|, |y|), and
// tolerances of 1e-5 (relative to the outline's extent for the hull).

#include "FastBuffer.h"
#include "GmVec.h"

// The generator makes no polygon of more edges: the count comes from item
// descriptions, and an outline of millions of points is no clip shape.
constexpr u32 GameItemPolyGen_MaxEdgeCount = 65536;

// The global settings of the polygon generator, shared by every item.
struct SGameItemPolyGen
{
    u32 EdgeCount = 12;
    f32 Radius = 8.f;
    f32 AngleOffsetInDegrees = 0.f;
};
SGameItemPolyGen& GameItemPolyGen_Settings();

// The convex hull of outline by gift wrapping, counter-clockwise from its
// rightmost point (the outline itself below 3 points); *tolerance receives the
// hull's tolerance (0 below 3 points).
void GameItemClipShape_ConvexHull(const CFastBuffer<GmVec2>& outline, CFastBuffer<GmVec2>& hull, f32* tolerance);
// polar becomes the optimised shape of outline: m / symmetry (radius, angle)
// pairs, angles in [0, 2 pi). Empty, with symmetry 0, when the hull has fewer
// than 3 points or does not surround the origin.
void GameItemClipShape_Compute(const CFastBuffer<GmVec2>& outline, CFastBuffer<GmVec2>& polar, u32* symmetry);
// The regular polygon of the settings as outline: false (outline untouched)
// with fewer than 3 edges, more than GameItemPolyGen_MaxEdgeCount, or a radius below the tolerance.
bool GameItemClipShape_Generate(const SGameItemPolyGen& settings, CFastBuffer<GmVec2>& outline);
