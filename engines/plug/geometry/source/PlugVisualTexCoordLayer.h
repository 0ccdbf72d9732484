#pragma once
// SPlugVisualTexCoordLayer: one texture-coordinate layer of a visual: count
// elements of two, three or four floats (kind 0, 1, 2), owned or borrowed.
// The record is moved, not copied: a move hands the ownership on, so a block is
// freed exactly once.

#include "ClassicTypes.h"
#include "GmMat3.h"

class CClassicArchive;

constexpr u8 PlugTexCoordLayerFlag_Owned = 1u << 0;
constexpr u8 PlugTexCoordLayerFlag_Carried = 1u << 1;
constexpr u32 PlugTexCoordLayer_KindCount = 3;

// Bytes of one element of the kind (0 for an unknown kind).
u32 PlugTexCoordLayer_GetElementSize(u32 kind);

struct SPlugVisualTexCoordLayer
{
    u32 Count = 0;
    u8 Kind = 0;
    u8 LayerFlags = PlugTexCoordLayerFlag_Owned;
    u16 Stored = 0; // two bytes kept with the kind and flags
    u8* Data = nullptr;

    SPlugVisualTexCoordLayer() = default;
    ~SPlugVisualTexCoordLayer() { FreeLayer(); }
    SPlugVisualTexCoordLayer(const SPlugVisualTexCoordLayer&) = delete;
    SPlugVisualTexCoordLayer& operator=(const SPlugVisualTexCoordLayer&) = delete;
    SPlugVisualTexCoordLayer(SPlugVisualTexCoordLayer&& other) noexcept { MoveLayerFrom(other); }
    SPlugVisualTexCoordLayer& operator=(SPlugVisualTexCoordLayer&& other) noexcept
    {
        MoveLayerFrom(other);
        return *this;
    }

    bool OwnsData() const { return LayerFlags & PlugTexCoordLayerFlag_Owned; }
    u32 GetElementSize() const { return PlugTexCoordLayer_GetElementSize(Kind); }

    // Kind 0, owned, no data; the count is kept.
    void InitLayer();
    void FreeLayer();
    void MoveLayerFrom(SPlugVisualTexCoordLayer& source);
    // As the move, but the source keeps its pointer and this layer borrows it.
    void ShareLayerFrom(const SPlugVisualTexCoordLayer& source);
    void SetLayerData(u32 count, u8* data, bool owns);
    void ForgetLayerData() { Data = nullptr; }
    // count elements of the current kind (the old block is freed when owned).
    // False when the block could not be had (the layer is then empty).
    bool AllocLayer(u32 count);
    bool AllocLayerOfKind(u8 kind, u32 count);
    // Reads or writes the layer block; false when a read layer cannot be used
    // (unknown kind, or a count the stream cannot hold), after the archive's
    // read failure.
    bool ArchiveLayer(CClassicArchive* archive, u32 vertexCount);
    // count elements of source from sourceIndex to destination; elements of a
    // wider kind get fill floats after the source's, a narrower kind keeps the
    // leading floats.
    void CopyLayerRange(u32 destination, const SPlugVisualTexCoordLayer& source, u32 sourceIndex, u32 count,
                        f32 fill0 = 1.f, f32 fill1 = 1.f);
    void MoveWithinLayer(u32 destination, u32 source, u32 count);
    // Three-float layers: v becomes m v. Two-float layers: (u s_u + o_u, v s_v + o_v).
    void TransformLayer3(u32 destination, const SPlugVisualTexCoordLayer& source, u32 count, const GmMat3& m);
    void TransformLayer2(u32 destination, const SPlugVisualTexCoordLayer& source, u32 count, f32 scaleU, f32 scaleV,
                         f32 offsetU, f32 offsetV);
};
