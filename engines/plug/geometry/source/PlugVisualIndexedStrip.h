#pragma once
// CPlugVisualIndexedStrip: a triangle strip through indices. It is unrolled
// into a triangle list for everything that reads triangles.

#include "PlugVisualIndexed.h"

class CPlugVisualIndexedStrip : public CPlugVisualIndexed
{
    MW_DECLARE_CLASS(CPlugVisualIndexedStrip, CPlugVisualIndexed)
public:
    CPlugVisualIndexedStrip();
    ~CPlugVisualIndexedStrip() override;

    void OnArchiveLoaded() override;

    u32 GetVisualKind() const override { return 3; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    // The strip's winding alternates: turning it over is left to whoever
    // draws it, the indices stay as they are.
    void Inverse() override;

    u32 TriangleCount = 0;

private:
    // Unrolls the strip; out (when given) receives the triangles. Answers
    // their index count.
    u32 Unroll(u16* out);
};
