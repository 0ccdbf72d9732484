/*
 * Adds an array of naturals to the key times and looks up the pair around a given time. The key
 * operations call the parent first and then make the same change to the naturals, which keeps both
 * arrays equally long. GetNaturals takes its search hint from the caller's segment cache and
 * stores the segment found there.
 */
#include "FuncKeysNatural.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncKeysNatural::CFuncKeysNatural()
{
}

CFuncKeysNatural::~CFuncKeysNatural()
{
}

MW_DEFINE_CLASS(CFuncKeysNatural, 0x05030000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncKeysNatural,
    {0x05030000, MwChunk_ReadWrite});

void CFuncKeysNatural::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05030000: Naturals.Archive(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysNatural::ClearKeys()
{
    Super::ClearKeys();
    Naturals.Free();
}

void CFuncKeysNatural::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    if (index < Naturals.Count)
        Naturals.RemoveRange(index, 1);
}

void CFuncKeysNatural::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    Naturals.InsertAt(index, 0u);
}

bool CFuncKeysNatural::GetNaturals(f32 t, u32* a, u32* b, f32* frac, SFuncKeySegmentCache** cache) const
{
    SFuncKeySegmentCache* segment = FuncKeys_GetSegmentCache(cache);
    u32 i0 = segment->I0;
    u32 i1 = 0;
    f32 f = 0.0f;
    // The counts are compared before the search, so unequal arrays give no result. A failed call
    // leaves the cached segment as it was. With times 0 and 10, naturals 3 and 8 and t = 4, the
    // outputs are 3, 8 and 0.4; any blending is left to the caller.
    if (!HasOneValuePerKey() || !FindSegment(t, &i0, &i1, &f))
        return false;
    segment->I0 = i0;
    segment->I1 = i1;
    *a = i0 < Naturals.Count ? Naturals[i0] : 0u;
    *b = i1 < Naturals.Count ? Naturals[i1] : 0u;
    *frac = f;
    return true;
}

MW_BEGIN_MEMBERS(CFuncKeysNatural)
    MW_MEMBER_ARRAY(0, FastArray, Natural, "Naturals", Naturals, MwMemberFlags_ReadWrite, "N"),
MW_END_MEMBERS(CFuncKeysNatural);
