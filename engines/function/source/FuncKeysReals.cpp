/*
 * Stores N reals per key in one flat array and blends two neighbouring rows of it linearly.
 * Inserting or removing a key moves a whole row, so that row k keeps starting at N * k; GetValues
 * depends on this and gives zeros when the total does not match.
 */
#include "FuncKeysReals.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncKeysReals::CFuncKeysReals()
{
}

CFuncKeysReals::~CFuncKeysReals()
{
}

MW_DEFINE_CLASS(CFuncKeysReals, 0x0502A000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncKeysReals,
    {0x0502A000, MwChunk_ReadWrite});

void CFuncKeysReals::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0502A000:
            archive->DoNat32(&N);
            Values.Archive(archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysReals::ClearKeys()
{
    Super::ClearKeys();
    Values.Free();
}

void CFuncKeysReals::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    // The product is taken in 64 bits so that a large index cannot wrap to a valid position. With
    // N = 3, removing key 2 drops values 6 to 8.
    if (u64(index) * N < Values.Count)
        Values.RemoveRange(index * N, N);
}

void CFuncKeysReals::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    // A width no file could hold leaves the key without values (and the
    // evaluation refuses it) rather than growing without end.
    const u64 at = u64(index) * N;
    if (at > Values.Count || u64(Values.Count) + N > FastArray_MaxArchivedCount)
        return;
    for (u32 j = 0; j < N; j++)
        Values.InsertAt(u32(at), 0.0f);
}

bool CFuncKeysReals::GetValues(f32 t, CFastArray<f32>* out, u32, bool fromCached,
                               SFuncKeySegmentCache** cache) const
{
    if (!out->SetCount(N))
        return false;
    SFuncKeySegmentCache* segment = FuncKeys_GetSegmentCache(cache);
    u32 i0 = fromCached ? segment->I0 : 0;
    u32 i1 = 0;
    f32 f = 0.0f;
    if (!HasOneValuePerKey() || !FindSegment(t, &i0, &i1, &f))
    {
        for (f32& value : *out)
            value = 0.0f;
        return false;
    }
    // The cache is updated after a successful search only, so a refused time leaves the earlier
    // segment as the next starting point.
    segment->I0 = i0;
    segment->I1 = i1;
    for (u32 j = 0; j < N; j++)
        (*out)[j] = (1.0f - f) * Values[N * i0 + j] + f * Values[N * i1 + j];
    return true;
}

MW_DEFINE_NO_MEMBERS(CFuncKeysReals);
