#pragma once
// CPlugVisual2D: the abstract base of the flat visuals drawn in screen or
// layout space. Without streams its vertices are 32-byte records: a position,
// a corner direction (moved by transforms without their translation) and a
// colour.

#include "PlugVisual.h"
#include "PlugVisual3D.h"

constexpr u32 PlugClassId_Visual2D = 0x0904A000u;

struct SPlugVertex2D
{
    GmVec2 Position;
    GmVec2 Direction;
    GmVec4 Color;
};
static_assert(sizeof(SPlugVertex2D) == 32, "stored raw");

class CPlugVisual2D : public CPlugVisual
{
    MW_DECLARE_CLASS(CPlugVisual2D, CPlugVisual)
public:
    CPlugVisual2D();
    ~CPlugVisual2D() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // A generic shader takes the vertices' colours, or plain white without
    // them, and draws in 2-D.
    void ApplyToShader(CPlugShader* shader) override;
    bool GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                            bool allowConvert) override;
    u32 GetVertexCount() const override;
    u32 GetBytesPerVertex() const override;
    void Reset(bool freeStorage) override;
    bool HasVertices() const override;
    void Resize(u32 vertexCount) override;
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;
    void ReleaseOwnVertexData() override;

    // Each vertex as a 3-D record in the z = 0 plane, facing -z.
    void CopyVerticesTo(SPlugVertex3D* out) const;
    // As the 3-D ray test, over the triangle list; the normal is always (0, 0, -1).
    bool RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                      GmVec3* normalOut, SPlugVisualRayHit* hitOut);
    // m = {m0, m1, m2, m3, m4, m5}: x' = m0 x + m1 y + m4, y' = m2 x + m3 y + m5.
    void Transform2D(const f32 m[6]);

    CFastBuffer<SPlugVertex2D> Vertices;
};
