#pragma once
// CPlugVisualStrip: a ribbon between two rows of n vertices taken from the
// vertex array (trails and similar effects). The rows are set at run time and
// not saved: a loaded strip has row length 0.

#include "PlugVisual3D.h"

class CPlugVisualStrip : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualStrip, CPlugVisual3D)
public:
    CPlugVisualStrip();
    ~CPlugVisualStrip() override;

    u32 GetVisualKind() const override { return 8; }
    u32 GetVertexCount() const override { return 2 * RowLength; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;
    // The rows follow whatever fills them; they are neither placed nor
    // turned over.
    void Inverse() override {}
    void TransformRigid(const GmIso4&) override {}
    void Transform(const GmIso4&) override {}

    // Rows beyond the vertex array are refused (false, nothing changed).
    bool SetRows(u32 rowLength, u32 firstRow0, u32 firstRow1);
    // Row 0 then row 1, 2n records.
    void CopyVerticesTo(SPlugVertex3D* out) const;

    u32 RowLength = 0;
    u32 FirstRow0 = 0;
    u32 FirstRow1 = 0;

private:
    // The vertex array may shrink under the rows: nothing is read past it.
    bool RowsInArray() const;
};
