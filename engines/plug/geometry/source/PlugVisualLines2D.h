#pragma once
// CPlugVisualLines2D: flat line lists; what sets it apart is only its kind.

#include "PlugVisual2D.h"

class CPlugVisualLines2D : public CPlugVisual2D
{
    MW_DECLARE_CLASS(CPlugVisualLines2D, CPlugVisual2D)
public:
    CPlugVisualLines2D();
    ~CPlugVisualLines2D() override;

    u32 GetVisualKind() const override { return 13; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    void Inverse() override {}
};
