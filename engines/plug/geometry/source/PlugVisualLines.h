#pragma once
// CPlugVisualLines: a 3-D line list, two vertices per segment.

#include "PlugVisual3D.h"

class CPlugVisualLines : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualLines, CPlugVisual3D)
public:
    CPlugVisualLines();
    ~CPlugVisualLines() override;

    u32 GetVisualKind() const override { return 4; }
    void ApplyToShader(CPlugShader* shader) override;
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    // A line has no side to turn.
    void Inverse() override {}

    void AddLine(const SPlugVertex3D& a, const SPlugVertex3D& b);
};
