/*
 * Turns an indexed strip into a triangle list on demand. One walk over the indices either counts
 * or writes, so the size from the counting call is the size the filling call needs.
 */
#include "PlugVisualIndexedStrip.h"

#include "MwMemberTable.h"

CPlugVisualIndexedStrip::CPlugVisualIndexedStrip()
{
}

CPlugVisualIndexedStrip::~CPlugVisualIndexedStrip()
{
}

MW_DEFINE_CLASS(CPlugVisualIndexedStrip, 0x0902A000, MwClass_Creatable);

// The old index list is read by the indexed base.
MW_DEFINE_CHUNKS(CPlugVisualIndexedStrip,
    {0x0902A000, MwChunk_ReadOnly});

void CPlugVisualIndexedStrip::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    TriangleCount = GetTriangleIndices(nullptr) / 3;
}

u32 CPlugVisualIndexedStrip::Unroll(u16* out)
{
    const CFastBuffer<u16>* indices = GetIndexArray();
    if (!indices || indices->Count < 3)
        return 0;
    u16 window[2] = {indices->Items[0], indices->Items[1]};
    u32 written = 0;
    for (u32 i = 2; i < indices->Count; i++)
    {
        const u16 c = indices->Items[i];
        const u32 slot = i % 2;
        // The two slots are overwritten in turn, so replaced is index i - 2 and other is index i -
        // 1.
        const u16 replaced = window[slot], other = window[1 - slot];
        // Degenerate triangles join the strip's runs; they draw nothing.
        if (replaced != other && replaced != c && other != c)
        {
            if (out)
            {
                // Parity follows the strip position, skipped triangles included, so the winding
                // stays right across joins: 0 1 2 2 3 4 gives (0, 1, 2) and (2, 4, 3), six
                // indices.
                const bool even = (i - 2) % 2 == 0;
                out[written] = replaced;
                out[written + 1] = even ? other : c;
                out[written + 2] = even ? c : other;
            }
            written += 3;
        }
        window[slot] = c;
    }
    return written;
}

u32 CPlugVisualIndexedStrip::GetTriangleIndices(u16** direct)
{
    // The unrolled list is not stored, so callers must fetch it through FillTriangleIndices.
    if (direct)
        *direct = nullptr;
    return Unroll(nullptr);
}

void CPlugVisualIndexedStrip::FillTriangleIndices(u16* out)
{
    Unroll(out);
}

void CPlugVisualIndexedStrip::Inverse()
{
    MarkDirty();
    SetIndexationStaticInEffect(true);
}

MW_DEFINE_NO_MEMBERS(CPlugVisualIndexedStrip);
