#pragma once
// CPlugVisualIndexedTriangles: the triangle-list visual: indices 3k, 3k + 1,
// 3k + 2 form triangle k. It is what the mesh export fills and what strip
// building produces in list mode.

#include "PlugVisualIndexed.h"

constexpr u32 PlugClassId_VisualIndexedTriangles = 0x0901E000u;

class CPlugVisualIndexedTriangles : public CPlugVisualIndexed
{
    MW_DECLARE_CLASS(CPlugVisualIndexedTriangles, CPlugVisualIndexed)
public:
    CPlugVisualIndexedTriangles();
    ~CPlugVisualIndexedTriangles() override;

    u32 GetVisualKind() const override { return 2; }
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    void Inverse() override;
    // items holds one record per new vertex and one per old vertex (the
    // larger of the two counts): Source by new position, NewIndex by old.
    void ReorderVertices(u32 count, const SPlugVisualVertexRemap* items) override;

    // Fills the unique-edge list (each edge once, (first << 16) | second) and
    // answers twice its entry count; FillEdgeIndices copies it out.
    u32 GetEdgeIndices();
    void FillEdgeIndices(u16* out) const;
    // The other vertices of the triangles that hold vertex, each once.
    void GetVertexNeighbours(u32 vertex, CFastBuffer<u16>* out) const;

private:
    void* OwnedBlock = nullptr;
    CFastBuffer<u32> Edges;
};
