#pragma once
// CPlugVisualCelEdge: the outline edges of a cel-shaded drawing, kept as edge
// and point arrays that the renderer expands; it has no vertex records of its
// own and nothing to pick.

#include "PlugVisual.h"

struct SPlugCelEdge
{
    u32 Vertex0;
    u32 Vertex1;
};

class CPlugVisualCelEdge : public CPlugVisual
{
    MW_DECLARE_CLASS(CPlugVisualCelEdge, CPlugVisual)
public:
    CPlugVisualCelEdge();
    ~CPlugVisualCelEdge() override;

    u32 GetVisualKind() const override { return 11; }
    u32 GetVertexCount() const override { return 2 * Edges.Count; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    void Inverse() override {}
    bool HasVertices() const override { return Edges.Count > 0 && Points.Count > 1; }
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;

    CFastBuffer<SPlugCelEdge> Edges;
    CFastBuffer<GmVec3> Points;
};
