/*
 * Manages the block behind one texture-coordinate layer and copies or transforms its elements. The
 * Owned flag decides whether FreeLayer releases the block, so methods that replace Data call
 * FreeLayer while the old flag still stands and set the new flag afterwards. Kind fixes the
 * element size and must therefore be set before AllocLayer. The range methods clip their count to
 * the layers' counts and do nothing without data.
 */
#include "PlugVisualTexCoordLayer.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicMem.h"

#include <algorithm>
#include <cstring>

u32 PlugTexCoordLayer_GetElementSize(u32 kind)
{
    // Kind 0 gives 8 bytes, kind 1 gives 12 and kind 2 gives 16.
    return kind < PlugTexCoordLayer_KindCount ? 8 + 4 * kind : 0;
}

void SPlugVisualTexCoordLayer::InitLayer()
{
    FreeLayer();
    Kind = 0;
    LayerFlags = PlugTexCoordLayerFlag_Owned;
    Stored = 0;
    Data = nullptr;
}

void SPlugVisualTexCoordLayer::FreeLayer()
{
    if (OwnsData() && Data)
        ClassicMem_Free(Data);
    // A borrowed block is only let go. Count is left alone, so a caller that empties the layer
    // resets it itself.
    Data = nullptr;
}

void SPlugVisualTexCoordLayer::MoveLayerFrom(SPlugVisualTexCoordLayer& source)
{
    // Layers that already point at one block are left as they are, since FreeLayer could release
    // the very block about to be taken.
    if (&source == this || (Data && Data == source.Data))
        return;
    FreeLayer();
    Kind = source.Kind;
    Count = source.Count;
    Stored = source.Stored;
    Data = source.Data;
    LayerFlags = u8((source.LayerFlags & (PlugTexCoordLayerFlag_Carried | PlugTexCoordLayerFlag_Owned)));
    // A source that owned the block drops its pointer, so its destructor has nothing to free; a
    // borrowing source keeps its pointer.
    if (source.OwnsData())
        source.Data = nullptr;
}

void SPlugVisualTexCoordLayer::ShareLayerFrom(const SPlugVisualTexCoordLayer& source)
{
    if (&source == this || (Data && Data == source.Data))
        return;
    FreeLayer();
    Kind = source.Kind;
    Count = source.Count;
    Stored = source.Stored;
    Data = source.Data;
    // Leaving out Owned keeps the freeing with the block's owner, so this layer must not be read
    // once that block is gone.
    LayerFlags = u8(source.LayerFlags & PlugTexCoordLayerFlag_Carried);
}

void SPlugVisualTexCoordLayer::SetLayerData(u32 count, u8* data, bool owns)
{
    // Passing the present block again changes its count and ownership without freeing it.
    if (data != Data)
        FreeLayer();
    Kind = 0;
    Count = count;
    Data = data;
    LayerFlags = u8((LayerFlags & ~PlugTexCoordLayerFlag_Owned) | (owns ? PlugTexCoordLayerFlag_Owned : 0));
}

bool SPlugVisualTexCoordLayer::AllocLayer(u32 count)
{
    // The old block goes first so that no layer leaks when it is re-sized.
    FreeLayer();
    LayerFlags |= PlugTexCoordLayerFlag_Owned;
    Count = 0;
    if (count == 0)
        return true;
    const u32 bytes = ClassicMem_ArrayBytes(count, GetElementSize());
    Data = bytes ? static_cast<u8*>(ClassicMem_Alloc(bytes)) : nullptr;
    if (!Data)
        return false;
    Count = count;
    return true;
}

bool SPlugVisualTexCoordLayer::AllocLayerOfKind(u8 kind, u32 count)
{
    Kind = kind;
    return AllocLayer(count);
}

bool SPlugVisualTexCoordLayer::ArchiveLayer(CClassicArchive* archive, u32 vertexCount)
{
    u32 version = 3;
    archive->DoNat32(&version);
    u32 count = Count;
    if (version >= 3)
    {
        archive->DoNat32(&count);
        u8 header[4] = {Kind, LayerFlags, u8(Stored), u8(Stored >> 8)};
        archive->DoData(header, 4);
        if (!archive->IsWriting)
        {
            Kind = header[0];
            // Ownership is the layer's own business, not the file's.
            LayerFlags = u8((header[1] & ~PlugTexCoordLayerFlag_Owned) | (LayerFlags & PlugTexCoordLayerFlag_Owned));
            Stored = u16(header[2] | (header[3] << 8));
        }
    }
    else if (!archive->IsWriting)
    {
        // A first number below 3 is the kind itself, with no header after it: 1 means three floats
        // for each of the vertexCount vertices.
        Kind = u8(version);
        count = vertexCount;
    }
    if (archive->IsWriting)
    {
        if (Count && Data)
            archive->WriteData(Data, Count * GetElementSize(), false);
        return true;
    }
    if (Kind >= PlugTexCoordLayer_KindCount)
    {
        ClassicLog_LogLinef("[Plug] CPlugVisual: bad texture-coordinate layer in file (kind %u)", u32(Kind));
        Kind = 0;
        FreeLayer();
        Count = 0;
        ClassicArchive_OnReadFailure();
        return false;
    }
    // The 64-bit product cannot wrap, and checking it before AllocLayer keeps a bad count in a
    // file from asking for a huge block.
    const u64 bytes = u64(count) * GetElementSize();
    if (!archive->CheckSizeRead(bytes))
    {
        FreeLayer();
        Count = 0;
        return false;
    }
    if (!AllocLayer(count))
    {
        ClassicArchive_OnReadFailure();
        return false;
    }
    if (count)
        archive->ReadData(Data, u32(bytes), false);
    return true;
}

void SPlugVisualTexCoordLayer::CopyLayerRange(u32 destination, const SPlugVisualTexCoordLayer& source,
                                              u32 sourceIndex, u32 count, f32 fill0, f32 fill1)
{
    if (!Data || !source.Data || destination >= Count || sourceIndex >= source.Count)
        return;
    // The early return guarantees that neither subtraction wraps. With Count 10, destination 8 and
    // count 5, two elements are copied.
    count = std::min({count, Count - destination, source.Count - sourceIndex});
    const u32 to = GetElementSize();
    const u32 from = source.GetElementSize();
    if (Kind == source.Kind)
    {
        // The source may be this same layer with overlapping ranges, which memmove allows.
        std::memmove(Data + size_t(destination) * to, source.Data + size_t(sourceIndex) * from, size_t(count) * to);
        return;
    }
    const f32 fill[2] = {fill0, fill1};
    for (u32 i = 0; i < count; i++)
    {
        f32* out = reinterpret_cast<f32*>(Data + size_t(destination + i) * to);
        const f32* in = reinterpret_cast<const f32*>(source.Data + size_t(sourceIndex + i) * from);
        const u32 outFloats = to / 4, inFloats = from / 4;
        // From kind 0 to kind 2, u and v are copied, then fill0 and fill1 follow; from kind 0 to
        // kind 1 only fill0 is added.
        for (u32 k = 0; k < outFloats; k++)
            out[k] = k < inFloats ? in[k] : fill[std::min(k - inFloats, 1u)];
    }
}

void SPlugVisualTexCoordLayer::MoveWithinLayer(u32 destination, u32 source, u32 count)
{
    if (!Data || destination >= Count || source >= Count)
        return;
    count = std::min({count, Count - destination, Count - source});
    const u32 size = GetElementSize();
    std::memmove(Data + size_t(destination) * size, Data + size_t(source) * size, size_t(count) * size);
}

void SPlugVisualTexCoordLayer::TransformLayer3(u32 destination, const SPlugVisualTexCoordLayer& source, u32 count,
                                               const GmMat3& m)
{
    if (Kind != 1 || source.Kind != 1 || !Data || !source.Data || destination >= Count)
        return;
    count = std::min({count, Count - destination, source.Count});
    // Source elements are read from 0 on, whatever the destination. Each passes through a local,
    // so a layer can be transformed in place at destination 0.
    for (u32 i = 0; i < count; i++)
    {
        GmVec3 v;
        std::memcpy(&v, source.Data + size_t(i) * 12, 12);
        const GmVec3 w = m.Transform(v);
        std::memcpy(Data + size_t(destination + i) * 12, &w, 12);
    }
}

void SPlugVisualTexCoordLayer::TransformLayer2(u32 destination, const SPlugVisualTexCoordLayer& source, u32 count,
                                               f32 scaleU, f32 scaleV, f32 offsetU, f32 offsetV)
{
    if (Kind != 0 || source.Kind != 0 || !Data || !source.Data || destination >= Count)
        return;
    count = std::min({count, Count - destination, source.Count});
    for (u32 i = 0; i < count; i++)
    {
        f32 uv[2];
        std::memcpy(uv, source.Data + size_t(i) * 8, 8);
        // With scale 2 and offset 1 on both axes, (0.5, 0.25) becomes (2, 1.5).
        const f32 out[2] = {uv[0] * scaleU + offsetU, uv[1] * scaleV + offsetV};
        std::memcpy(Data + size_t(destination + i) * 8, out, 8);
    }
}
