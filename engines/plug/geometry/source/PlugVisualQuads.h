#pragma once
// CPlugVisualQuads: a 3-D quad list, four vertices per quad, with builders for
// boxes and cubes.

#include "PlugVisual3D.h"

struct GmTriHit;

class CPlugVisualQuads : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualQuads, CPlugVisual3D)
public:
    CPlugVisualQuads();
    ~CPlugVisualQuads() override;

    u32 GetVisualKind() const override { return 6; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    // Corners 1 and 2 of every quad trade places.
    void Inverse() override;
    void InitTexCoordLayer(SPlugVisualTexCoordLayer* layer) override;

    void GetVertexNeighbours(u32 vertex, CFastBuffer<u16>* out) const;
    // The triangle (two per quad) whose layer coordinates hold uv.
    bool FindTexCoordTriangle(const f32 uv[2], GmTriHit* hit, u32 layer);
    // Appends the six faces of the box, 24 vertices; layer (when it exists)
    // gets the quad corners, location (when given) places them.
    void AddBox(const GmBox* box, u32 layer, const GmVec4* colour, const GmIso4* location);
    void AddCube(f32 halfSize, u32 layer, const GmVec4* colour);
};
