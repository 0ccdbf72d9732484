#pragma once
// CPlugVisualIndexed: the abstract base of the visuals that draw their
// vertices through 16-bit indices. It owns the index buffer, saves it inline,
// reads the index lists of the older layouts, and after loading checks every
// index against the vertex count: a bad file fails its load with a message.

#include "PlugIndexBuffer.h"
#include "PlugVisual3D.h"

class CPlugVisualIndexed : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualIndexed, CPlugVisual3D)
public:
    CPlugVisualIndexed();
    ~CPlugVisualIndexed() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The three old index lists are read (flags 1) by every indexed class,
    // whichever of them lists its own.
    u32 GetChunkFlags(u32 chunkId) const override;
    void OnArchiveLoaded() override;

    u32 GetIndexCount() const override { return IndexBuffer ? IndexBuffer->GetIndexCount() : 0; }
    void Reset(bool freeStorage) override;
    void ReorderVertices(u32 count, const SPlugVisualVertexRemap* items) override;
    bool HasVertices() const override;
    void SetStreamBits(u32 value) override;

    // Merges vertices of the own array that coincide within the tolerances
    // (maxAngle in half turns) and rewrites the indices; answers how many
    // vertices were merged away. A visual with streams merges nothing.
    u32 WeldVertices(f32 maxDistance, f32 maxAngle, f32 maxColour, f32 maxUv, bool keepTangentFrames);
    bool CanWeld(f32 maxDistance, f32 maxAngle, f32 maxColour, f32 maxUv, u32 a, u32 b);
    // Only stream-based visuals are copied (null otherwise); the copy shares
    // this visual's index buffer.
    CPlugVisual* CreateCopy(u32 streamCount) override;

    // The index array (null when the visual has no index buffer).
    CFastBuffer<u16>* GetIndexArray() { return IndexBuffer ? &IndexBuffer->Indices : nullptr; }
    CPlugIndexBuffer* GetIndexBuffer() const { return IndexBuffer; }
    // Creates an index buffer when the visual has none; false when it cannot.
    bool EnsureIndexBuffer();
    void AppendIndicesFrom(CPlugVisualIndexed* other, u32 at, u16 base);
    // True when every index lies below the vertex count.
    bool AreIndicesValid() const;

protected:
    CPlugIndexBuffer* IndexBuffer = nullptr; // counted

    void ReadOldIndexList(CClassicArchive* archive, u32 chunkId);
};
