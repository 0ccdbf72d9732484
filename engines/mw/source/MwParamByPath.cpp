/*
 * Carries out reads, writes, additions, removals and checks of a value named by a path that starts
 * at some nod. Each walk takes one member entry at a time and either hands the access to the nod's
 * own class function, hands it to the member's handler, or moves to the nod the member refers to
 * and repeats. The caller's path is consumed on the way, so its position always tells the next
 * step where to go on. Failures come back as result codes, and a reason may be left in the shared
 * access report, which the outermost call clears.
 */
#include "MwParamByPath.h"

#include "MwNodRef.h"

#include <cstring>

namespace {

// A non-zero answer becomes 8 when a handler or class left its reason in the
// access report.
u32 Finish(u32 result)
{
    // Success is never changed, even when a report was left. For example, a handler that answers 2
    // after calling MwParam_ReportAccessError yields 8, while a 2 without a report stays 2.
    if (result != MwParam_Ok && result != MwParam_Reported && MwParam_GetAccessReport().Failed)
        return MwParam_Reported;
    return result;
}

// The by-path operations call one another on their way down; the report
// belongs to the outermost one, which starts it empty, so that what an earlier
// access left never changes the answer of this one.
thread_local u32 AccessDepth = 0;

class CAccessScope
{
public:
    CAccessScope()
    {
        // The depth is raised whether or not the report is cleared. A write through a read-only
        // reference goes from 0 to 1 and clears; the read it makes to find the next nod goes from
        // 1 to 2 and keeps what is there.
        if (AccessDepth++ == 0)
            MwParam_ClearAccessReport();
    }
    ~CAccessScope() { AccessDepth--; }
    // A copy would lower the depth when destroyed without ever having raised it.
    CAccessScope(const CAccessScope&) = delete;
    CAccessScope& operator=(const CAccessScope&) = delete;
};

// True when no member entry follows the position: the rest of the path stays
// inside the current member's own value (its components or items).
bool StaysInsideValue(const CMwParamPath* path)
{
    // The member itself must already be popped, or its own entry would be found here. With the
    // position after the member, a rest of one index gives true, an index followed by a member
    // gives false, and an empty rest gives true.
    for (u32 i = path->Position; i < path->Count; i++)
        if (path->GetEntry(i)->Kind == MwParamPathKind_Member)
            return false;
    return true;
}

// Readable and not writable: a write through it goes on in the nod it names.
bool IsReadOnlyReference(const CMwMemberInfo* member)
{
    return (member->Flags & (MwMemberFlag_Read | MwMemberFlag_ClassGet)) &&
           !(member->Flags & (MwMemberFlag_Write | MwMemberFlag_ClassSet));
}

// The arrays of nods whose items a write may pass through (not strided views).
bool IsListOfNods(u32 type)
{
    return type == MwMemberType_FastArrayOf(MwMemberType_Class) ||
           type == MwMemberType_FastBufferOf(MwMemberType_Class) ||
           type == MwMemberType_FastBufferCatOf(MwMemberType_Class);
}

} // namespace

u32 CMwNod_GetParamByPath(CMwNod* nod, CMwParamPath* path, CMwParamValue* out)
{
    CAccessScope access;
    // Cleared before any check, so a refused read leaves null: CMwNod_GetParamById takes the value
    // over whatever the result is.
    out->Value = nullptr;
    if (!nod || !path)
        return MwParam_BadPath;
    const CMwMemberInfo* member = path->PopMember();
    if (!member)
        return MwParam_BadPath;
    if (member->Flags & MwMemberFlag_ClassGet)
    {
        // The class function finds out from the path which member is meant, so the position goes
        // back onto the member entry just popped.
        path->Position--;
        return Finish(nod->GetParam(path, out));
    }
    if (!member->Handler)
        return MwParam_UnknownMember;
    return Finish(member->Handler->Get(member->GetField(nod), path, out));
}

// Each turn of the loop settles one member. A class setter, an action, a procedure or a handler
// ends the walk; only a read-only reference, or an item of a read-only list of nods, starts
// another turn with the nod found there. The class setter is asked first, so it also takes
// precedence over an action or procedure.
u32 CMwNod_SetParamByPath(CMwNod* nod, CMwParamPath* path, const void* value)
{
    CAccessScope access;
    if (!path)
        return MwParam_BadPath;
    for (;;)
    {
        // Also reached after a turn that followed an empty reference: the read succeeds with null,
        // and the path is refused here.
        if (!nod)
            return MwParam_BadPath;
        const CMwMemberInfo* member = path->PopMember();
        if (!member)
            return MwParam_BadPath;
        if (member->Flags & MwMemberFlag_ClassSet)
        {
            path->Position--;
            return Finish(nod->SetParam(path, value));
        }
        if (member->Type == MwMemberType_Action)
        {
            if (!member->Tail.Action.Action)
                return MwParam_UnknownMember;
            // An action gets neither the value nor the rest of the path, and has no result to pass
            // on.
            member->Tail.Action.Action(nod);
            return MwParam_Ok;
        }
        if (member->Type == MwMemberType_Proc)
        {
            if (!member->Tail.Proc.Proc)
                return MwParam_UnknownMember;
            // The path stands just after the procedure's own entry. The value is not passed on.
            return Finish(member->Tail.Proc.Proc(nod, path));
        }
        if (member->Type == MwMemberType_Class && IsReadOnlyReference(member))
        {
            // A read-only reference: the write goes on in the nod it names.
            if (!path->HasMore())
                return MwParam_BadPath;
            CMwNod* next = nullptr;
            // The read builds a path of its own, so the caller's path still stands at the first
            // entry to be looked up in the next nod.
            if (const u32 result = CMwNod_GetParamById(nod, &next, member))
                return Finish(result);
            nod = next;
            continue;
        }
        // Two entries are needed: the item selector and at least one entry inside the item. A path
        // ending at the selector would replace an item of the read-only list, and is refused. For
        // list, index 3, member: the position is 1 after the list is popped, item 3 is looked up
        // through a copy, and the step to 2 leaves the member for the next turn.
        if (IsListOfNods(member->Type) && IsReadOnlyReference(member))
        {
            // The same through an item of a read-only array of nods.
            if (path->GetRemaining() < 2)
                return MwParam_BadPath;
            CMwNod* next = nullptr;
            if (const u32 result = CMwNod_GetArrayParamById(nod, &next, member, path))
                return Finish(result);
            path->Position++;
            nod = next;
            continue;
        }
        // Without the write flag, the member's own value cannot be changed, neither whole nor by
        // component or item. A path that names a further member is let through to the handler,
        // because it leaves this value.
        if (!(member->Flags & MwMemberFlag_Write) && (!path->HasMore() || StaysInsideValue(path)))
            return MwParam_BadPath;
        if (!member->Handler)
            return MwParam_UnknownMember;
        return Finish(member->Handler->Set(member->GetField(nod), path, value));
    }
}

namespace {

enum EItemOperation
{
    ItemOperation_Add,
    ItemOperation_Remove,
};

// Additions and removals: the write loop without actions, procs and arrays of
// nods; only a Class member whose path goes on descends.
u32 AddOrRemoveByPath(CMwNod* nod, CMwParamPath* path, const void* value, EItemOperation operation)
{
    if (!path)
        return MwParam_BadPath;
    // The direction picks both the class flag tested here and the function called below; the two
    // must stay paired, or a class would be asked for an operation it did not claim.
    const u32 classFlag = operation == ItemOperation_Add ? MwMemberFlag_ClassAdd : MwMemberFlag_ClassRemove;
    for (;;)
    {
        if (!nod)
            return MwParam_BadPath;
        const CMwMemberInfo* member = path->PopMember();
        if (!member)
            return MwParam_BadPath;
        if (member->Flags & classFlag)
        {
            path->Position--;
            return Finish(operation == ItemOperation_Add ? nod->AddParamItem(path, value)
                                                         : nod->RemoveParamItem(path, value));
        }
        // Unlike in the write loop, a writable reference is followed too, as long as the path goes
        // on. When the path ends at the reference, its handler gets the operation.
        if (member->Type == MwMemberType_Class && (member->Flags & (MwMemberFlag_Read | MwMemberFlag_ClassGet)) &&
            path->HasMore())
        {
            CMwNod* next = nullptr;
            if (const u32 result = CMwNod_GetParamById(nod, &next, member))
                return Finish(result);
            nod = next;
            continue;
        }
        if (!member->Handler)
            return MwParam_UnknownMember;
        void* field = member->GetField(nod);
        return Finish(operation == ItemOperation_Add ? member->Handler->Add(field, path, value)
                                                     : member->Handler->Sub(field, path, value));
    }
}

} // namespace

u32 CMwNod_AddParamItemByPath(CMwNod* nod, CMwParamPath* path, const void* value)
{
    CAccessScope access;
    return AddOrRemoveByPath(nod, path, value, ItemOperation_Add);
}

u32 CMwNod_RemoveParamItemByPath(CMwNod* nod, CMwParamPath* path, const void* value)
{
    CAccessScope access;
    return AddOrRemoveByPath(nod, path, value, ItemOperation_Remove);
}

u32 CMwNod_GetParamById(CMwNod* nod, CMwNod** out, const CMwMemberInfo* member)
{
    *out = nullptr;
    // A path of one entry sends the read through the usual route, so members read by their class
    // work as well. The value is then taken as a nod pointer, so the member must be a reference to
    // a nod. Success with null means an empty reference.
    CMwParamPath path;
    if (!path.PushMember(member))
        return MwParam_BadPath;
    CMwParamValue value;
    const u32 result = CMwNod_GetParamByPath(nod, &path, &value);
    *out = static_cast<CMwNod*>(const_cast<void*>(value.Value));
    return result;
}

u32 CMwNod_GetArrayParamById(CMwNod* nod, CMwNod** out, const CMwMemberInfo* member, CMwParamPath* path)
{
    *out = nullptr;
    CMwParamPath itemPath;
    // The new path is the member followed by everything from the caller's position on, since the
    // caller has already popped the member and GetSubNod expects to stand on it. The caller's path
    // does not move, so the caller has to step over the selector itself.
    if (!itemPath.PushMember(member) || !itemPath.PushEntries(*path, path->Position))
        return MwParam_BadPath;
    itemPath.Position = 0;
    if (!member->Handler)
        return MwParam_UnknownMember;
    return member->Handler->GetSubNod(nod, &itemPath, out);
}

u32 CMwNod_GetParamFromStart(CMwNod* nod, const CMwParamPath* path, CMwParamValue* out)
{
    CMwParamPath read;
    if (!read.CopyFrom(*path, 0))
        return MwParam_BadPath;
    // The read starts at the first entry wherever the given path stands, and the given path keeps
    // its position.
    read.Position = 0;
    return CMwNod_GetParamByPath(nod, &read, out);
}

u32 CMwNod_FindInArrayById(CMwNod* const* items, u32 count, CMwId id)
{
    // Null items and items without an id are passed over, and the first of several equal ids wins.
    // The answer for no match is never below a count, so a plain index test refuses it.
    for (u32 i = 0; i < count; i++)
    {
        CMwId* itemId = items[i] ? items[i]->GetIdPtr() : nullptr;
        if (itemId && *itemId == id)
            return i;
    }
    return 0xFFFFFFFFu;
}

// The access report

SMwParamAccessReport& MwParam_GetAccessReport()
{
    static SMwParamAccessReport report;
    return report;
}

void MwParam_ClearAccessReport()
{
    SMwParamAccessReport& report = MwParam_GetAccessReport();
    report.Error.Clear();
    report.Warning.Clear();
    report.Failed = 0;
}

void MwParam_ReportAccessError(const char* text)
{
    // A later error replaces the text of an earlier one. The flag has an effect only when the
    // operation also answers non-zero, so whoever reports must return a failure too.
    SMwParamAccessReport& report = MwParam_GetAccessReport();
    report.Error.SetUtf8(text, 0xFFFFFFFFu);
    report.Failed = 1;
}

// Checking a path before use

namespace {

// The index that may follow a member: below its item count (containers) or its
// component count (struct values), or a vector's length.
u32 CheckIndexAfterMember(CMwNod* nod, const CMwMemberInfo* member, u32 index)
{
    CMwParamValue value;
    CMwParamPath one;
    // The member is read alone, without the index, because the handler counts the items or
    // components of the value so obtained. The handler must not be null; CheckPath has tested
    // that.
    if (!one.PushMember(member))
        return MwParam_BadPath;
    if (const u32 result = CMwNod_GetParamByPath(nod, &one, &value))
        return result;
    CMwParam* handler = member->Handler;
    if (index == MwParamPath_LengthIndex &&
        (member->Type == MwMemberType_Vec2 || member->Type == MwMemberType_Vec3 || member->Type == MwMemberType_Vec4))
        return MwParam_Ok;
    // With three components, index 2 passes and 3 is refused; an empty container or a value
    // without components has limit 0 and refuses every index.
    const u32 limit = handler->IsContainer() ? handler->GetItemCount(&value) : handler->GetComponentCount(&value);
    return index < limit ? MwParam_Ok : MwParam_BadPath;
}

// The walk behind CMwNod::CanEvalParamPath; consumes the path.
u32 CheckPath(CMwNod* nod, CMwParamPath* path)
{
    for (;;)
    {
        if (!path->HasMore())
            return MwParam_Ok;
        const CMwMemberInfo* member = path->PeekMember();
        // A member's field lies at its offset only in nods of the class it belongs to, so a member
        // of another class is refused before its handler is given the nod.
        if (!member || !member->Handler || !nod->IsA(MwClassId_GetClass(member->MemberId)))
            return MwParam_BadPath;
        const u32 at = path->Position;
        CMwNod* sub = nullptr;
        if (const u32 result = member->Handler->GetSubNod(nod, path, &sub))
            return result;
        if (sub)
        {
            // The position is not moved here: the handler's GetSubNod must have consumed the
            // entries that led to this nod, and the walk goes on from where it stopped.
            nod = sub;
            continue;
        }
        // GetSubNod may have moved the position although it found no nod, so it is set anew to the
        // entry after the member.
        path->Position = u8(at + 1);
        if (member->Type == MwMemberType_Proc)
        {
            const u32 rest = path->GetRemaining();
            const u32 argCount = member->Tail.Proc.ArgCount;
            const bool oneArgument = rest == 1 && path->PeekKind(0) == MwParamPathKind_Index &&
                                     u32(path->PeekEntry(0)) < argCount;
            // A procedure may be named alone, with the index of one argument, or with as many
            // entries as it has arguments. With three arguments, no entry, a single index from 0
            // to 2, or three entries pass; two entries or a single index 3 do not.
            return rest == 0 || oneArgument || rest == argCount ? MwParam_Ok : MwParam_BadPath;
        }
        if (path->HasMore() && path->PeekKind(0) == MwParamPathKind_Index)
            return CheckIndexAfterMember(nod, member, u32(path->PeekEntry(0)));
        return MwParam_Ok;
    }
}

} // namespace

u32 CMwNod::CanEvalParamPath(CMwParamPath* path)
{
    if (!path)
        return MwParam_BadPath;
    CMwParamPathPositionSaver saver(path);
    // A handler that throws on the way refuses the path like any other.
    try
    {
        return CheckPath(this, path);
    }
    catch (...)
    {
        return MwParam_BadPath;
    }
}

// Member-access functions for classes

u32 CMwParamNodRef_GetByPath(CMwNod* const* slot, CMwParamPath* path, CMwParamValue* out)
{
    if (path->HasMore())
        return *slot ? CMwNod_GetParamByPath(*slot, path, out) : MwParam_BadPath;
    // The pointer goes out without a reference added, so a caller that keeps the nod has to add
    // its own.
    out->Value = *slot;
    return MwParam_Ok;
}

u32 CMwParamNodRef_SetByPath(CMwNod** slot, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return *slot ? CMwNod_SetParamByPath(*slot, path, value) : MwParam_BadPath;
    // The value is the nod pointer itself, not the address of one, and null empties the slot. The
    // slot owns a reference: the new nod gains one and the old nod loses one.
    MwNod_SetRef(*slot, static_cast<CMwNod*>(const_cast<void*>(value)));
    return MwParam_Ok;
}

// For slots that own no reference: the pointer is simply replaced, and neither the old nor the new
// nod is counted. On a counted slot this would upset the counts of both.
u32 CMwParamNodRef_SetByPathNoRef(CMwNod** slot, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return *slot ? CMwNod_SetParamByPath(*slot, path, value) : MwParam_BadPath;
    *slot = static_cast<CMwNod*>(const_cast<void*>(value));
    return MwParam_Ok;
}

u32 CMwParamNodRef_AddByPath(CMwNod* const* slot, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return *slot ? CMwNod_AddParamItemByPath(*slot, path, value) : MwParam_BadPath;
    // A single reference has nothing to add to, so a path that ends here succeeds without effect.
    // MwParamNodArray_ForwardToItem refuses the same case for an array item.
    return MwParam_Ok;
}

u32 CMwParamNodRef_RemoveByPath(CMwNod* const* slot, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return *slot ? CMwNod_RemoveParamItemByPath(*slot, path, value) : MwParam_BadPath;
    return MwParam_Ok;
}

CMwNod** CMwParamPath_GetNodArrayItemPtr(CMwNod** items, u32 count, CMwParamPath* path)
{
    // Taken before PopEntry moves past the entry it belongs to.
    const u32 kind = path->PeekKind(0);
    if (!path->HasMore())
        return nullptr;
    const u32 value = u32(path->PopEntry());
    u32 index = 0xFFFFFFFFu;
    if (kind == MwParamPathKind_Index)
        index = value;
    else if (kind == MwParamPathKind_Id)
        index = CMwNod_FindInArrayById(items, count, CMwId(value));
    // A selector of another kind, or an id that no item has, leaves the index at its highest value
    // and gives null. With four items, index 3 gives the last slot and 4 gives null. The selector
    // is consumed in either case, and the slot lies inside the caller's array.
    return index < count ? items + index : nullptr;
}

u32 MwParamNodArray_SetInSlot(CMwNod** slot, CMwParamPath* path, const void* value)
{
    if (!slot)
        return MwParam_BadPath;
    return CMwParamNodRef_SetByPathNoRef(slot, path, value);
}

u32 MwParamNodArray_ForwardToItem(CMwNod** slot, CMwParamPath* path, const void* value, bool add)
{
    // Only a member of the item can take the addition or removal.
    if (!slot || !*slot || !path->HasMore())
        return MwParam_BadPath;
    return add ? CMwNod_AddParamItemByPath(*slot, path, value) : CMwNod_RemoveParamItemByPath(*slot, path, value);
}

namespace {

// The nod appended to the array, or, when the path goes on, the addition
// handed to the item it names.
template <class TArray>
u32 AddNodOrForward(TArray* array, CMwParamPath* path, const void* value)
{
    // Finding the item consumes the selector, so the forwarding function sees only what follows
    // it. A path of just a selector is refused there, as is an empty item.
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(array->Items, array->Count, path), path,
                                             value, true);
    return array->Add(static_cast<CMwNod*>(const_cast<void*>(value))) ? MwParam_Ok : MwParam_BadPath;
}

} // namespace

u32 CMwParamNodArray_AddByPath(CFastArray<CMwNod*>* array, CMwParamPath* path, const void* value)
{
    return AddNodOrForward(array, path, value);
}

u32 MwParamPath_SetNodOrAdd(CFastBuffer<CMwNod*>* array, CMwParamPath* path, const void* value)
{
    return AddNodOrForward(array, path, value);
}

namespace {

// A value of count 32-bit words, whole or one word that the path's index names.
u32 SetWords(void* storage, CMwParamPath* path, const void* value, u32 count)
{
    // Refusals come before any write, so storage is then unchanged.
    if (!value)
        return MwParam_BadPath;
    u32* words = static_cast<u32*>(storage);
    if (path->HasMore())
    {
        u32 index = 0;
        if (!MwParam_TakeIndex(path, &index) || index >= count)
            return MwParam_BadPath;
        // With an index, the value points at that one word and not at the whole. For three words,
        // index 2 overwrites bytes 8 to 11 with the first four bytes of the value, and index 3 is
        // refused. Copying bytes keeps the bits of a real number as they are.
        std::memcpy(&words[index], value, 4);
        return MwParam_Ok;
    }
    std::memcpy(words, value, count * 4u);
    return MwParam_Ok;
}

} // namespace

u32 MwParamPath_SetValue8(void* storage, CMwParamPath* path, const void* value)
{
    return SetWords(storage, path, value, 2);
}

u32 MwParam_SetVec3(void* storage, CMwParamPath* path, const void* value)
{
    return SetWords(storage, path, value, 3);
}

void MwNodArray_ReleaseAll(CFastArray<CMwNod*>& nods)
{
    // One reference is released for each non-null item, so the array must own one on each of them.
    for (u32 i = 0; i < nods.Count; i++)
        if (CMwNod* nod = nods.Items[i])
        {
            // The slot is emptied first because the release may destroy the nod, and code run by
            // that must not find its pointer still in the array.
            nods.Items[i] = nullptr;
            nod->Release();
        }
    nods.Free();
}
