#pragma once
// CPlugVisualIndexedTriangles: the triangle-list visual: indices 3k, 3k + 1,
// 3k + 2 form triangle k. It is what the mesh export fills and what strip
// building produces in list mode.

#include "PlugVisualIndexed.h"

constexpr u32 PlugClassId_VisualIndexedTriangles = 0x0901E000u;
// Indices are 16-bit: a visual reaches at most this many vertices.
constexpr u32 PlugVisualIndexedTriangles_MaxVertices = 0x10000u;

struct SPlugVisualMergeSource;
struct SPlugVisualUvTransform;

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

    // Building from other visuals, each placed by its entry: the content is
    // replaced by the sources, one source goes after the vertices or in front
    // of sub-visual part, or a sub-visual is taken out. The indices follow the
    // vertices. Each answers false, with a logged reason and the visual as it
    // was, when the result would need more vertices than 16-bit indices reach,
    // when a source's indices lie beyond its vertices, or when the sub-visual
    // does not exist.
    bool MergeVisuals(SPlugVisualMergeSource* sources, u32 count, const u32* wantedMask, const u32* convertMask,
                      const SPlugVisualUvTransform* table, u32 tableSize, u32* indexCountOut);
    bool AppendVisual(SPlugVisualMergeSource* source, const u32* wantedMask, const u32* convertMask,
                      const SPlugVisualUvTransform* table, u32 tableSize);
    bool InsertVisual(SPlugVisualMergeSource* source, u32 part, const u32* convertMask);
    bool RemoveSubVisual(u32 part);

private:
    void* OwnedBlock = nullptr;
    CFastBuffer<u32> Edges;
};
