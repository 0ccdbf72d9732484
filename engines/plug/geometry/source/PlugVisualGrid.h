#pragma once
// CPlugVisualGrid: a flat grid of NbPointX x NbPointZ vertices in the y = 0
// plane, centred on the origin and RangeX by RangeZ in size, with a wave
// deformation for water-like surfaces.

#include "PlugVisual3D.h"

constexpr u32 PlugClassId_VisualGrid = 0x0903B000u;

class CPlugVisualGrid : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualGrid, CPlugVisual3D)
    MW_MEMBER_TABLE_ACCESS(CPlugVisualGrid);

public:
    CPlugVisualGrid();
    ~CPlugVisualGrid() override;

    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 GetVisualKind() const override { return 0; }
    // None unless the vertex count is that of the grid (a file may disagree).
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16* out) override;
    void Inverse() override { NegateNormals(); }
    void InitTexCoordLayer(SPlugVisualTexCoordLayer* layer) override;

    // Rebuilds the vertices; counts below 2 become 2 so that the grid has a cell.
    virtual void SetGrid(u32 nbX, u32 nbZ, f32 rangeX, f32 rangeZ);

    void GetVertexNeighbours(u32 vertex, CFastBuffer<u16>* out) const;
    // Vertex i of n rises to sin(i / n x 6.28 x Courbifiant) x Courbifiant2.
    void Courbificateur();

    f32 Courbifiant = 1.f;
    f32 Courbifiant2 = 1.f;
    u32 NbPointX = 0;
    u32 NbPointZ = 0;
    f32 RangeX = 0.f;
    f32 RangeZ = 0.f;

private:
    bool HasGridVertices() const;
};
