#pragma once
// CPlugVisualQuads2D: flat quads, four vertices each, as the text layout and
// the interface fill them.

#include "PlugVisual2D.h"

struct SPlugQuad2DCorner
{
    GmVec2 Position;
    GmVec2 Uv;
    GmVec4 Color;
};

class CPlugVisualQuads2D : public CPlugVisual2D
{
    MW_DECLARE_CLASS(CPlugVisualQuads2D, CPlugVisual2D)
public:
    CPlugVisualQuads2D();
    ~CPlugVisualQuads2D() override;

    u32 GetVisualKind() const override { return 14; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    void Inverse() override {}
    void InitTexCoordLayer(SPlugVisualTexCoordLayer* layer) override;

    void SetQuadCount(u32 quads);
    // False (nothing written) for a quad past the vertex count.
    bool SetQuad(u32 quad, const SPlugQuad2DCorner corners[4]);

private:
    bool SetQuadInStream(u32 quad, const SPlugQuad2DCorner corners[4]);
};
