#pragma once
// CPlugVisualIndexedLines: line segments through indices. Thick lines keep a
// radius per vertex in the normal's x (the radius flag); boxes and picking
// take it into account.

#include "PlugVisualIndexed.h"

class CPlugVisualIndexedLines : public CPlugVisualIndexed
{
    MW_DECLARE_CLASS(CPlugVisualIndexedLines, CPlugVisualIndexed)
public:
    CPlugVisualIndexedLines();
    ~CPlugVisualIndexedLines() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // A file with vertices and no index draws its first segment.
    void OnArchiveLoaded() override;

    u32 GetVisualKind() const override { return 1; }
    void ApplyToShader(CPlugShader* shader) override;
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    // A segment has no side to turn.
    void Inverse() override {}
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;
    void Transform(const GmIso4& m) override;
    // Segment k (vertices k, k + 1) is picked as a sphere at its midpoint.
    bool RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                      GmVec3* normalOut, SPlugVisualRayHit* hitOut) override;

    u32 RadiusFlag = 0;
};
