/*
 * Reduces a 3-D visual to its bare vertices: there are no indices to fill or winding to reverse,
 * so Inverse only negates normals.
 */
#pragma once
// CPlugVisualVertexs: a point set.

#include "PlugVisual3D.h"

class CPlugVisualVertexs : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualVertexs, CPlugVisual3D)
public:
    CPlugVisualVertexs();
    ~CPlugVisualVertexs() override;

    u32 GetVisualKind() const override { return 10; }
    void ApplyToShader(CPlugShader* shader) override;
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    void Inverse() override { NegateNormals(); }
};
