#pragma once
// CPlugTreeFrustum: a node that lays a grid of visuals over a plane inside
// the camera's view (water and ground planes). The grid is NbVisualX by
// NbVisualZ grid visuals sharing NbPointX by NbPointZ cells.

#include "PlugTree.h"

constexpr u32 PlugClassId_TreeFrustum = 0x0906B000u;

class CPlugTreeFrustum : public CPlugTree
{
    MW_DECLARE_CLASS(CPlugTreeFrustum, CPlugTree)
public:
    CPlugTreeFrustum();
    ~CPlugTreeFrustum() override;

    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // Counts of visuals below 1 become 1 (no division by zero), and each
    // visual keeps at least one cell each way.
    void RebuildGrid(u32 visualsX, u32 visualsZ, u32 pointsX, u32 pointsZ);
    void ResetGrid() { RebuildGrid(1, 1, 50, 50); }

    f32 Plane[4] = {0.f, 1.f, 0.f, 0.f};
    f32 FarZ = 1000.f;
    u32 NbVisualX = 1;
    u32 NbVisualZ = 1;
    u32 NbPointX = 50;
    u32 NbPointZ = 50;
    u32 Update = 1;

private:
    bool Prepared = false;
};
