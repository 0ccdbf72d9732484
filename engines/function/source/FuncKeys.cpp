/*
 * Keeps the list of key times and the operations that change it, while subclasses hold the values
 * in parallel arrays. ClearKeys, RemoveKey and InsertNeutralValues are virtual, so a change
 * started here also reaches those arrays. Archive wraps the chunk loop and compares the counts
 * only once it has ended, since times and values arrive in different chunks. The parameter methods
 * edit single times through a path and never change the values of existing keys.
 */
#include "FuncKeys.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

CFuncKeys::CFuncKeys()
{
}

CFuncKeys::~CFuncKeys()
{
}

MW_DEFINE_CLASS(CFuncKeys, 0x05002000, MwClass_Abstract, "FuncKey.Hvk");

MW_DEFINE_CHUNKS(CFuncKeys,
    {0x05002000, MwChunk_ReadOnly},
    {0x05002001, MwChunk_ReadWrite},
    {0x05002002, MwChunk_ReadOnly},
    {0x05002003, MwChunk_ReadWrite});

u32 CFuncKeys::Archive(CClassicArchive* archive)
{
    u32 result = 0;
    try
    {
        result = Super::Archive(archive);
    }
    catch (...)
    {
        // A read cut short by the failure path (a corrupt object file throws)
        // may have replaced the times and not yet the values.
        if (!archive->IsWriting)
            ClearKeys();
        throw;
    }
    if (archive->IsWriting || HasOneValuePerKey())
        return result;
    // The count is logged before ClearKeys sets it to zero. The keys are cleared before the
    // failure call because that call may throw, which would leave the mismatched arrays in place.
    ClassicLog_LogLinef("[Func] %s: %u key times without one value each, the keys are dropped",
                        GetClassInfo()->Name, Xs.Count);
    ClearKeys();
    ClassicArchive_OnReadFailure();
    return 1;
}

void CFuncKeys::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05002000:
        {
            // The text has to be consumed although nothing uses it, so that the archive stands at
            // the end of the chunk's data.
            CFastString dropped;
            archive->DoString(&dropped);
            break;
        }
        case 0x05002001: Xs.Archive(archive); break;
        case 0x05002002:
        {
            f32 dropped[2] = {};
            archive->DoReal(&dropped[0]);
            archive->DoReal(&dropped[1]);
            break;
        }
        case 0x05002003: Id.Archive(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeys::ClearKeys()
{
    Xs.Free();
}

void CFuncKeys::RemoveKey(u32 index)
{
    Xs.RemoveRange(index, 1);
}

void CFuncKeys::AddKey(f32 x)
{
    // The neutral values go in only when the time was really added; otherwise the value arrays
    // would become one longer than the times.
    if (Xs.Add(x))
        InsertNeutralValues(Xs.Count - 1);
}

u32 CFuncKeys::InsertKeySorted(f32 x)
{
    constexpr f32 Tolerance = 1e-5f;
    const u32 n = Xs.Count;
    u32 index = n;
    if (n == 0 || x > Xs[n - 1])
        index = n;
    else if (x < Xs[0])
        index = 0;
    else if (n == 1)
    {
        // x equals the single key (a NaN is appended).
        if (x == Xs[0])
        {
            RemoveKey(0);
            index = 0;
        }
    }
    else
    {
        // Finds the first segment that encloses x. With times 0, 1, 2, an x of 1.5 stops at i = 1
        // and goes in at index 2.
        u32 i = 0;
        while (i + 1 < n && !(Xs[i] <= x && x <= Xs[i + 1]))
            i++;
        // Times out of order (AddKey does not sort) may hold no such segment:
        // the key then goes to the end.
        if (i + 1 < n)
        {
            index = i + 1;
            // Removing key i moves the later keys down, so x takes index i; removing key i + 1
            // leaves index i + 1 correct. With times 0, 1, 2, an x of 1.000001 replaces the key at
            // index 1.
            if (x - Xs[i] < Tolerance)
            {
                RemoveKey(i);
                index = i;
            }
            else if (Xs[i + 1] - x < Tolerance)
                RemoveKey(i + 1);
        }
    }
    Xs.InsertAt(index, x);
    return index;
}

bool CFuncKeys::FindSegment(f32 t, u32* i0, u32* i1, f32* frac) const
{
    const GmKeyTimes times = GetKeyTimes();
    if (LoopPeriod > 1e-12f)
        return GmKeyTimes_FindSegmentLooped(times, LoopPeriod, t, i0, i1, frac, true);
    return GmKeyTimes_FindSegment(times, t, i0, i1, frac, true);
}

bool FuncKeys_PopIndex(CMwParamPath* path, u32* index)
{
    // HasMore comes first so that PeekKind is asked only about an entry that exists. On false
    // nothing has been consumed.
    if (!path->HasMore() || path->PeekKind(0) != MwParamPathKind_Index)
        return false;
    *index = u32(path->PopEntry());
    return true;
}

// Members

namespace {

// These numbers repeat those of the member table at the end and must change together with it.
enum : u32
{
    MemberXs = 0,
    MemberReset = 1,
};

} // namespace

u32 CFuncKeys::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!MwMember_Is(member, ClassInfo, MemberXs))
        return Super::SetParam(path, value);
    // Saved before the member is popped, so that a refused index hands the path back as it came
    // in.
    const u8 position = path->Position;
    path->PopMember();
    u32 index = 0;
    if (!FuncKeys_PopIndex(path, &index))
        return MwParam_Ok;
    // An index beyond the keys would write outside the times.
    if (index >= Xs.Count || !value)
    {
        path->Position = position;
        return MwParam_UnknownMember;
    }
    Xs[index] = *static_cast<const f32*>(value);
    return MwParam_Ok;
}

u32 CFuncKeys::AddParamItem(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!MwMember_Is(member, ClassInfo, MemberXs))
        return MwParam_UnknownMember;
    const u8 position = path->Position;
    path->PopMember();
    if (!path->HasMore())
    {
        if (!value)
            return MwParam_BadPath;
        AddKey(*static_cast<const f32*>(value));
        return MwParam_Ok;
    }
    // An index follows, so the path goes back to the member, which SetParam expects to find and
    // pop itself.
    path->Position = position;
    return SetParam(path, value);
}

MW_BEGIN_MEMBERS(CFuncKeys)
    MW_MEMBER_ARRAY(0, FastArray, Real, "Xs", Xs,
                    MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_Add | MwMemberFlag_ClassSet |
                        MwMemberFlag_ClassAdd,
                    "X"),
    MW_MEMBER_ACTION(1, "Reset", ClearKeys),
MW_END_MEMBERS(CFuncKeys);
