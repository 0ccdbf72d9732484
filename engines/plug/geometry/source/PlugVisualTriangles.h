#pragma once
// CPlugVisualTriangles: a triangle list without indices: vertices 3k, 3k + 1,
// 3k + 2 form triangle k.

#include "PlugVisual3D.h"

struct GmTriHit;

class CPlugVisualTriangles : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualTriangles, CPlugVisual3D)
public:
    CPlugVisualTriangles();
    ~CPlugVisualTriangles() override;

    u32 GetVisualKind() const override { return 9; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    // Turns every triangle over: its first two vertices (and their layer
    // elements) trade places and its normals flip.
    void Inverse() override;

    // The triangle, from triangle start on and wrapping, whose layer
    // coordinates hold uv.
    bool FindTexCoordTriangle(const f32 uv[2], GmTriHit* hit, u32 layer, u32 start = 0);
};

// A new triangle (not yet counted) over the square from -1 to 1 with a margin,
// without vertex colours or normals: the built-in resources' full-screen
// triangle, which they reach through PlugVisualSeam.h.
CMwNod* PlugVisualTriangles_NewFullScreen();
