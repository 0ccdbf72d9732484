#pragma once
// CPlugMaterialFxFur: fur drawn as shells. Preparing a tree sorts the
// triangles of its visual by shell (the first colour component of each
// triangle's first vertex says which) and turns that component into a
// colour between the low and the high shell colour.

#include "MwNodRef.h"
#include "PlugMaterialFx.h"

class CPlugVisualIndexedTriangles;

class CPlugMaterialFxFur : public CPlugMaterialFx
{
    MW_DECLARE_CLASS(CPlugMaterialFxFur, CPlugMaterialFx)
public:
    CPlugMaterialFxFur();
    ~CPlugMaterialFxFur() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetFxKind() const override;
    void PrepareTree(const SPlugMaterialTree& tree) override;
    // The work of PrepareTree on a triangle visual.
    void PrepareVisual(CPlugVisualIndexedTriangles* visual) const;

    u32 ShellCount = 4;
    f32 ShellThick = 1.0f;
    f32 ShellLowRGB[3] = {0, 0, 0};
    f32 ShellLowAlpha = 1.0f;
    f32 ShellHighRGB[3] = {1, 1, 1};
    f32 ShellHighAlpha = 1.0f;
    u32 FenceCount = 2;
    f32 FenceHeight = 3.0f;
    CMwNodRef FenceBitmap; // a CPlugBitmap
};

// The shell parameter of a vertex: its first colour component in [0, 1]
// (NaN counts as 0).
f32 PlugFur_ShellParameter(f32 value);
