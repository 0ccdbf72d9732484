/*
 * Archives a list of x positions with counted curves and edits it by path, for whichever family
 * hands in its SFuncCurvesKeyList view. FuncCurvesKeyList_Serve recognises the member, pops it and
 * passes the rest of the path to one of four functions, one per operation. They work directly on
 * the family's key storage, so an index is checked against the key count before a key is touched.
 */
#include "FuncCurvesKeyList.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastArray.h"
#include "FuncKeys.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

namespace {

// A curve of the family's class, or none.
bool IsCurveOfClass(const SFuncCurvesKeyList& list, const CMwNod* nod)
{
    // Null passes because a key without a curve is a valid state: an add to "Xs" makes such keys.
    // IsA also lets derived curve classes through.
    return !nod || nod->IsA(list.CurveClass.ClassId);
}

// The key index that follows the member, when it names a key.
bool PopKeyIndex(const SFuncCurvesKeyList& list, CMwParamPath* path, u32* index)
{
    // With 4 keys, indexes 0 to 3 pass and 4 fails. After a false answer the callers must not use
    // *index.
    return FuncKeys_PopIndex(path, index) && *index < list.Keys.GetKeyCount();
}

} // namespace

void FuncCurvesKeyList_Archive(const SFuncCurvesKeyList& list, CClassicArchive* archive)
{
    CFuncCurveNodKeys& keys = list.Keys;
    u32 count = keys.GetKeyCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // A key is at least its x and a reference word.
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 8) ||
            !keys.Recreate(count))
        {
            // A failed check stops before Recreate(count) runs, with the old keys still in place,
            // so the list is emptied here.
            keys.Recreate(0);
            return;
        }
    }
    for (u32 i = 0; i < count; i++)
    {
        SFuncCurveKey<CMwNod*>& key = keys.Keys.Items[i];
        archive->DoReal(&key.X);
        // When reading, Recreate has made this slot null, so no counted curve is overwritten.
        archive->DoNodRef(key.Value);
        if (archive->IsWriting || IsCurveOfClass(list, key.Value))
            continue;
        // The class name is taken before Drop, which may release the last reference to the nod.
        // Drop then makes the slot null, while the key keeps its x and its place.
        ClassicLog_LogLinef("[Func] %s: key %u holds a %s where a %s belongs", list.Owner.Name, i,
                            key.Value->GetClassInfo()->Name, list.CurveClass.Name);
        SFuncCurveValue<CMwNod*>::Drop(key.Value);
        ClassicArchive_OnReadFailure();
    }
}

namespace {

u32 ServeGet(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, CMwParamValue* out)
{
    u32 index = 0;
    if (!PopKeyIndex(list, path, &index))
        return MwParam_UnknownMember;
    SFuncCurveKey<CMwNod*>& key = list.Keys.Keys.Items[index];
    if (xs)
    {
        // The answer points into the key storage and is no copy, so it holds only until keys are
        // added or removed.
        out->Value = &key.X;
        return MwParam_Ok;
    }
    return CMwParamNodRef_GetByPath(&key.Value, path, out);
}

u32 ServeSet(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value)
{
    u32 index = 0;
    if (!PopKeyIndex(list, path, &index))
        return MwParam_UnknownMember;
    SFuncCurveKey<CMwNod*>& key = list.Keys.Keys.Items[index];
    if (xs)
    {
        if (!value)
            return MwParam_BadPath;
        key.X = *static_cast<const f32*>(value);
        return MwParam_Ok;
    }
    // With more path left, the value belongs to something inside the curve and must not be taken
    // for a nod, so this test comes before the cast.
    if (path->HasMore())
        return CMwParamNodRef_SetByPath(&key.Value, path, value);
    CMwNod* curve = static_cast<CMwNod*>(const_cast<void*>(value));
    if (!IsCurveOfClass(list, curve))
        return MwParam_UnknownMember;
    // SetValue exchanges the key's counted reference for the new curve; a null value leaves the
    // key without one.
    list.Keys.SetValue(index, curve);
    return MwParam_Ok;
}

u32 ServeAdd(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value)
{
    if (!value)
        return MwParam_BadPath;
    const f32 x = *static_cast<const f32*>(value);
    // The same real is a position for a new key or an offset for an existing one: adding 0.25 to a
    // key at 0.5 moves it to 0.75.
    if (xs && !path->HasMore())
        return list.Keys.AppendKey(x) ? MwParam_Ok : MwParam_UnknownMember;
    u32 index = 0;
    if (!PopKeyIndex(list, path, &index))
        return MwParam_UnknownMember;
    list.Keys.Keys.Items[index].X += x;
    return MwParam_Ok;
}

u32 ServeRemove(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value)
{
    if (xs)
    {
        // "Xs" alone: the value is the index of the key to remove.
        if (path->HasMore() || !value || *static_cast<const u32*>(value) >= list.Keys.GetKeyCount())
            return MwParam_UnknownMember;
        // RemoveKey releases the curve and moves the later keys down, so after removing key 1 of 4
        // the former key 2 answers to index 1.
        list.Keys.RemoveKey(*static_cast<const u32*>(value));
        return MwParam_Ok;
    }
    u32 index = 0;
    if (!PopKeyIndex(list, path, &index))
        return MwParam_UnknownMember;
    return CMwParamNodRef_RemoveByPath(&list.Keys.Keys.Items[index].Value, path, value);
}

} // namespace

bool FuncCurvesKeyList_Serve(const SFuncCurvesKeyList& list, EFuncCurvesOperation operation, CMwParamPath* path,
                             const void* value, CMwParamValue* out, u32* result)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Comparing with the owner's class lets one pair of member indexes serve both families.
    const bool xs = MwMember_Is(member, list.Owner, FuncCurves_MemberXs);
    if (!xs && !MwMember_Is(member, list.Owner, FuncCurves_MemberCurves))
        return false;
    // Saved before the pop, so that a failure can hand the path back still standing at the member.
    const u8 position = path->Position;
    path->PopMember();
    switch (operation)
    {
        case FuncCurvesOperation_Get: *result = ServeGet(list, xs, path, out); break;
        case FuncCurvesOperation_Set: *result = ServeSet(list, xs, path, value); break;
        case FuncCurvesOperation_Add: *result = ServeAdd(list, xs, path, value); break;
        default: *result = ServeRemove(list, xs, path, value); break;
    }
    if (*result != MwParam_Ok)
        path->Position = position;
    // True says that the member was recognised, even when *result is a failure, so the family does
    // not go on to ask its parent.
    return true;
}
