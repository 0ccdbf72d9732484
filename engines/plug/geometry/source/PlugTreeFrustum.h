#pragma once
// CPlugTreeFrustum: a node that lays a grid of visuals over a plane inside
// the camera's view (water and ground planes). The grid is NbVisualX by
// NbVisualZ grid visuals sharing NbPointX by NbPointZ cells.

#include "GmProjection.h"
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
    // Lays the node's grid visual over the part of Plane that the view sees
    // (the view volume, the camera placing it in the world). *visible becomes
    // 0 when no corner of the view meets the plane. With one or three corners
    // on the plane the previous layout stays.
    void UpdateForView(const GmProjection& view, const GmIso4& camera, u32* visible);

    f32 Plane[4] = {0.f, 1.f, 0.f, 0.f};
    f32 FarZ = 1000.f;
    u32 NbVisualX = 1;
    u32 NbVisualZ = 1;
    u32 NbPointX = 50;
    u32 NbPointZ = 50;
    u32 Update = 1;
    // Hooks around the layout; the replacing one takes the whole update.
    void* HookContext = nullptr;
    void (*ReplaceUpdate)(void* context, CPlugTreeFrustum* node) = nullptr;
    void (*BeforeLayout)(void* context, CPlugTreeFrustum* node) = nullptr;
    void (*AfterLayout)(void* context, CPlugTreeFrustum* node) = nullptr;

private:
    bool Prepared = false;
};
