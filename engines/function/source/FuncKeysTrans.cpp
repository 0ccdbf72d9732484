/*
 * Holds one translation per key time and evaluates them along straight lines or a cubic spline.
 * GetValue checks the mode and the counts, asks FindSegment for the keys around the time, and then
 * mixes their translations. InsertKey places the time first and then calls the virtual
 * InsertNeutralValues, so a derived class fills its own arrays at the same index.
 */
#include "FuncKeysTrans.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncKeysTrans::CFuncKeysTrans()
{
}

CFuncKeysTrans::~CFuncKeysTrans()
{
}

MW_DEFINE_CLASS(CFuncKeysTrans, 0x05003000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncKeysTrans,
    {0x05003000, MwChunk_ReadWrite},
    {0x05003001, MwChunk_ReadWrite});

void CFuncKeysTrans::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05003000: Trans.Archive(archive); break;
        case 0x05003001: archive->DoBool(&IsLooping); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysTrans::ClearKeys()
{
    Super::ClearKeys();
    Trans.Free();
}

void CFuncKeysTrans::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    Trans.RemoveRange(index, 1);
}

void CFuncKeysTrans::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    Trans.InsertAt(index, GmVec3{0.0f, 0.0f, 0.0f});
}

u32 CFuncKeysTrans::InsertKey(f32 x)
{
    const u32 index = InsertKeySorted(x);
    InsertNeutralValues(index);
    return index;
}

namespace {

GmVec3 Mix(const GmVec3& a, f32 wa, const GmVec3& b, f32 wb)
{
    return GmVec3{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

GmVec3 HalfDifference(const GmVec3& a, const GmVec3& b)
{
    return GmVec3{(a.x - b.x) * 0.5f, (a.y - b.y) * 0.5f, (a.z - b.z) * 0.5f};
}

} // namespace

bool CFuncKeysTrans::GetValue(f32 t, GmVec3* out, u32* hint, u32 mode) const
{
    // Tested before anything is written, so an unknown mode leaves both out and *hint unchanged.
    if (mode != FuncKeysTrans_Linear && mode != FuncKeysTrans_CatmullRom)
        return false;
    const u32 n = Xs.Count;
    if (Trans.Count != n)
        return false;
    u32 i0 = hint ? *hint : 0;
    u32 i1 = 0;
    f32 f = 0.0f;
    if (!FindSegment(t, &i0, &i1, &f))
        return false;
    if (hint)
        *hint = i0;
    const GmVec3& p0 = Trans[i0];
    const GmVec3& p1 = Trans[i1];
    if (mode == FuncKeysTrans_Linear)
    {
        *out = Mix(p1, f, p0, 1.0f - f);
        return true;
    }
    // A loop treats the last key as a repeat of the first, so the neighbours skip it: with 5 keys,
    // segment 0 to 1 takes key 3 as prev, and segment 3 to 4 takes key 1 as next. Without looping
    // the end key stands in for its missing neighbour, which makes the tangent there half the
    // segment's difference.
    u32 prev = 0;
    if (i0 > 0)
        prev = i0 - 1;
    else if (IsLooping && n >= 2)
        prev = n - 2;
    u32 next = n - 1;
    if (n == 1)
        next = 0;
    else if (i1 < n - 1)
        next = i1 + 1;
    else if (IsLooping)
        next = 1;
    // Key times play no part in the tangents, even when the keys are unevenly spaced. For values
    // 0, 1, 3, 4 and the middle segment both tangents are 1.5; at f = 0.5 the weights are 0.5,
    // 0.5, 0.125 and -0.125, giving 2.
    const GmVec3 m0 = HalfDifference(p1, Trans[prev]);
    const GmVec3 m1 = HalfDifference(Trans[next], p0);
    const f32 t2 = f * f;
    const f32 t3 = t2 * f;
    const f32 h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const f32 h01 = 3.0f * t2 - 2.0f * t3;
    const f32 h10 = t3 - 2.0f * t2 + f;
    const f32 h11 = t3 - t2;
    *out = GmVec3{h00 * p0.x + h01 * p1.x + h10 * m0.x + h11 * m1.x,
                  h00 * p0.y + h01 * p1.y + h10 * m0.y + h11 * m1.y,
                  h00 * p0.z + h01 * p1.z + h10 * m0.z + h11 * m1.z};
    return true;
}

MW_BEGIN_MEMBERS(CFuncKeysTrans)
    MW_MEMBER_ARRAY(0, FastArray, Vec3, "Trans", Trans, MwMemberFlags_ReadWrite, "Trans"),
MW_END_MEMBERS(CFuncKeysTrans);
