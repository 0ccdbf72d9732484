#pragma once
// Convex polyhedron: its corners and the axes a separating-axis test needs (one
// face normal per pair of parallel faces, and the edge directions). Either the
// lists are stored (Kind 0) or the shape is an upright octagonal prism built from
// three parameters (Kind 1), as the character physics model's default shape.
//
// Payload: u32 version (written 0, ignored when read); u32 Kind; Kind 0:
// Vertices, FaceAxes, EdgeAxes (each a u32 count and 12 bytes per vector) and
// Box (centre, half size); otherwise PrismA, PrismB, PrismHeight, after which a
// prism is rebuilt; u16 material index last.

#include "FastBuffer.h"
#include "GmSurf.h"

class GmSurfConvexPolyhedron : public GmSurfPrimitive
{
public:
    GmSurfConvexPolyhedron();
    ~GmSurfConvexPolyhedron() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    // The box of the corners, which may have been changed since.
    void OnFirstUse() override;

    // A prism when Kind is 1; other kinds keep their lists.
    void Rebuild();
    // 16 corners at y = 0 and y = h with (x, z) at (+-a, +-b) and (+-b, +-a),
    // five axes, the box.
    void BuildPrism(f32 a, f32 b, f32 h);
    // The box of Vertices; the empty box without a corner.
    void ComputeBox();

    CFastBuffer<GmVec3> Vertices;
    CFastBuffer<GmVec3> FaceAxes;
    CFastBuffer<GmVec3> EdgeAxes;
    GmBox Box = GmBox::Empty();
    u32 Kind = 0;
    f32 PrismA;
    f32 PrismB;
    f32 PrismHeight;
};
