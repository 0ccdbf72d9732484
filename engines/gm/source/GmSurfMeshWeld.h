#pragma once
// The vertex weld of collision meshes, as a map from the old vertices to the
// kept ones.
//
// The result is defined by a scan: the kept list starts with vertex 0 and stays
// ordered by decreasing x (equal x in the order they were kept). Each vertex in
// turn scans the list from its start and stops at the first kept vertex within
// the squared tolerance (it maps there) or at the first whose x is below its
// own (it is inserted there). The scan is quadratic; the weld reaches the same
// result through a grid of cells and an ordered index of the kept x values.

#include "FastBuffer.h"
#include "GmVec.h"

// kept: the welded vertices; map: for each of the count vertices its index in
// kept. Nothing when count is 0.
void GmSurfMeshWeld_Map(const GmVec3* vertices, u32 count, f32 squaredTolerance, CFastBuffer<GmVec3>& kept,
                        CFastBuffer<u32>& map);
// The same by the scan itself: the reference, and the way for what the grid
// cannot hold (a coordinate that is not finite or lies too far out for the
// cells, a tolerance that is not a positive finite number).
void GmSurfMeshWeld_MapByScan(const GmVec3* vertices, u32 count, f32 squaredTolerance, CFastBuffer<GmVec3>& kept,
                              CFastBuffer<u32>& map);
