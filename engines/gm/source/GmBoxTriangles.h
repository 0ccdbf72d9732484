#pragma once
// A box split into 12 triangles wound outwards, the form in which spheres and
// capsules are swept against boxes (a box is then met like a small mesh).
//
// Corner k takes the upper x when bit 2 of k is set, the upper y for bit 1 and
// the upper z for bit 0. A triangle too thin for a normal (a flat box) is tested
// with the plane of the triangle before it; the first one, having none before
// it, is skipped.

#include "GmBox.h"
#include "GmPlane.h"

extern const u8 GmBoxTriangles_Corners[12][3];

struct GmBoxTriangles {
    GmVec3 Corners[8];
    GmPlane Planes[12];
    bool HasPlane[12];

    void Build(const GmBox& box);
    const GmVec3* Vertex(u32 triangle, u32 k) const { return &Corners[GmBoxTriangles_Corners[triangle][k]]; }
};

// The corner k of a box: lo + (hi - lo) by the bits of k.
GmVec3 GmBox_Corner(const GmBox& box, u32 k);
