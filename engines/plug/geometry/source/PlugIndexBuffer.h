#pragma once
// CPlugIndexBuffer: a list of 16-bit vertex indices. Indices are always held
// and stored as u16, whatever IndexType says. The indexed visuals own one,
// fill it, and check its indices against their vertices after loading.

#include "Plug.h"

constexpr u32 PlugClassId_IndexBuffer = 0x09057000u;

class CPlugIndexBuffer : public CPlug
{
    MW_DECLARE_CLASS(CPlugIndexBuffer, CPlug)
public:
    CPlugIndexBuffer();
    ~CPlugIndexBuffer() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Index at + i becomes source[i] + base (16-bit arithmetic); the array
    // grows to hold them. Answers count.
    u32 CopyIndices(const u16* source, u32 count, u32 at, u16 base);
    // Flag bits 4-6 = value & 7.
    void SetVisualBits(u8 value);
    // Sets the dirty bit and tells the changed hook once.
    void MarkDirty();

    u32 GetIndexCount() const { return Indices.Count; }

    // Fields, in order.
    u32 RenderHandle = 0;
    // Bit 0 IsStatic, bit 1 dirty, bits 2-3 IndexType (0 "16b", 1 "32b"),
    // bits 4-6 the owning visual's stream bits.
    u32 Flags = 2;
    CFastBuffer<u16> Indices;
};
