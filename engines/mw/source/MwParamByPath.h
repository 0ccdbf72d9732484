#pragma once
// Member access by path: the four operations on nods that every read, write,
// addition and removal of a member goes through.
//
// Each takes a nod and a path positioned at a member of that nod, consumes
// entries as it descends (a member entry selects a descriptor of the current
// nod, and the member's handler consumes what belongs to its value, including the
// rest of the path inside a referenced nod), and answers:
//   0  done
//   1  unknown member (a class's own virtuals do not know it)
//   2  bad path (no member entry where one is needed, a null nod on the way, an
//      index outside an array or a value, a write to a read-only member)
//   8  a handler or class refused and left its reason in the access report
// Members whose flags route an operation to the class (0x10 reads, 0x20 writes,
// 0x40 additions, 0x80 removals) are handed to the nod's CMwNod::GetParam,
// SetParam, AddParamItem or RemoveParamItem with the path positioned back at the
// member; a class that does not serve such a member answers 1.
//
// A read-only member (flags without 0x02) stays read-only through a component or
// item index: a write whose remaining entries stay inside the member's own value
// answers 2. Only a path that goes on into a referenced nod may pass through it.
//
// The operations trust the path's member entries: paths built from outside input
// are checked first (CMwNod::CanEvalParamPath). Main thread only.

#include "FastArray.h"
#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwParam.h"

u32 CMwNod_GetParamByPath(CMwNod* nod, CMwParamPath* path, CMwParamValue* out);
u32 CMwNod_SetParamByPath(CMwNod* nod, CMwParamPath* path, const void* value);
u32 CMwNod_AddParamItemByPath(CMwNod* nod, CMwParamPath* path, const void* value);
u32 CMwNod_RemoveParamItemByPath(CMwNod* nod, CMwParamPath* path, const void* value);

// Reads member of nod through a one-entry path: *out is the value it gives as a
// nod (the referenced nod of a Class member). Answers the read's result.
u32 CMwNod_GetParamById(CMwNod* nod, CMwNod** out, const CMwMemberInfo* member);
// The item nod of an array-of-nods member that the path's current entry names
// (an index or an identifier), through the container's GetSubNod; the entry is
// not consumed. 2 when the entry names no item.
u32 CMwNod_GetArrayParamById(CMwNod* nod, CMwNod** out, const CMwMemberInfo* member, CMwParamPath* path);

// Reads the value a whole path names on nod, from the path's first entry; the
// path itself is left as it is.
u32 CMwNod_GetParamFromStart(CMwNod* nod, const CMwParamPath* path, CMwParamValue* out);

// The index of the first item that is a non-null nod whose GetIdPtr identifier
// is id, or 0xFFFFFFFF.
u32 CMwNod_FindInArrayById(CMwNod* const* items, u32 count, CMwId id);

// Member-access functions for classes: what a class's own member virtuals
// (GetParam, SetParam, AddParamItem, RemoveParamItem) use for the nod
// references and arrays of nods they serve. Each takes the member's storage and
// the path positioned after the member; when the path continues it goes on in
// the nod (or item) the storage names, when it ends there it acts on the storage.
// A null nod on the way, or an item selector that names no item, answers 2.

// A nod pointer. Get: the nod itself. Set: stores the nod, adding a reference to
// it and releasing the old one (the field holds one reference); NoRef stores the
// pointer only. Add and Remove do nothing on the field itself.
u32 CMwParamNodRef_GetByPath(CMwNod* const* slot, CMwParamPath* path, CMwParamValue* out);
u32 CMwParamNodRef_SetByPath(CMwNod** slot, CMwParamPath* path, const void* value);
u32 CMwParamNodRef_SetByPathNoRef(CMwNod** slot, CMwParamPath* path, const void* value);
u32 CMwParamNodRef_AddByPath(CMwNod* const* slot, CMwParamPath* path, const void* value);
u32 CMwParamNodRef_RemoveByPath(CMwNod* const* slot, CMwParamPath* path, const void* value);

// The slot of items[0..count) that the path's next entry names (an index, or an
// identifier: the first nod whose GetIdPtr equals it), consumed; null (the entry
// still consumed) when it names none.
CMwNod** CMwParamPath_GetNodArrayItemPtr(CMwNod** items, u32 count, CMwParamPath* path);

// Arrays of nod pointers, not counted: TArray is CFastArray<CMwNod*> or
// CFastBuffer<CMwNod*> (both begin {Items; Count}).
// Get: continuing, the address of the named slot; ending, the array itself.
template <class TArray>
u32 CMwParamNodArray_GetByPath(TArray* array, CMwParamPath* path, CMwParamValue* out)
{
    if (!path->HasMore())
    {
        out->Value = array;
        return MwParam_Ok;
    }
    CMwNod** slot = CMwParamPath_GetNodArrayItemPtr(array->Items, array->Count, path);
    out->Value = slot;
    return slot ? MwParam_Ok : MwParam_BadPath;
}
u32 MwParamNodArray_SetInSlot(CMwNod** slot, CMwParamPath* path, const void* value);
u32 MwParamNodArray_ForwardToItem(CMwNod** slot, CMwParamPath* path, const void* value, bool add);
// Set: into the named slot (the item's own member when more entries follow, else
// the pointer itself); ending at the array, nothing.
template <class TArray>
u32 CMwParamNodArray_SetByPath(TArray* array, CMwParamPath* path, const void* value)
{
    if (!path->HasMore())
        return MwParam_Ok;
    return MwParamNodArray_SetInSlot(CMwParamPath_GetNodArrayItemPtr(array->Items, array->Count, path), path,
                                     value);
}
// Add: on the named item's member when entries follow the selector; ending at
// the array, appends the pointer (no reference added).
u32 CMwParamNodArray_AddByPath(CFastArray<CMwNod*>* array, CMwParamPath* path, const void* value);
u32 MwParamPath_SetNodOrAdd(CFastBuffer<CMwNod*>* array, CMwParamPath* path, const void* value);
// Remove: on the named item's member when entries follow the selector; ending at
// the array, removes the item whose index *value is (2, nothing removed, at or
// beyond the count).
template <class TArray>
u32 CMwParamNodArray_RemoveItemByPath(TArray* array, CMwParamPath* path, const void* value)
{
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(array->Items, array->Count, path),
                                             path, value, false);
    if (!value || *static_cast<const u32*>(value) >= array->Count)
        return MwParam_BadPath;
    const u32 index = *static_cast<const u32*>(value);
    for (u32 k = index; k + 1 < array->Count; k++)
        array->Items[k] = array->Items[k + 1];
    array->Items[array->Count - 1] = nullptr;
    return array->SetCount(array->Count - 1) ? MwParam_Ok : MwParam_BadPath;
}

// A GmVec3 (three f32): continuing, the component the index names (0 to 2; any
// other index answers 2); ending, the whole vector.
u32 MwParam_SetVec3(void* storage, CMwParamPath* path, const void* value);

// Releases every non-null nod of an array that holds one reference per item,
// then frees the items (count 0). (The array's archive form is
// MwNodArray_Archive, MwNodRef.h.)
void MwNodArray_ReleaseAll(CFastArray<CMwNod*>& nods);

// An 8-byte value of two 32-bit components: continuing, the component the index
// names (0 or 1; any other index answers 2); ending, the whole value.
u32 MwParamPath_SetValue8(void* storage, CMwParamPath* path, const void* value);

// The access report: a handler or a class that refuses an access for a reason
// the caller should see sets it (MwParam_ReportAccessError / Warning); a by-path
// operation whose answer is not 0 then answers 8. The outermost by-path
// operation clears the report as it begins; the caller reads the texts after it.
struct SMwParamAccessReport
{
    CFastStringInt Error;
    CFastStringInt Warning;
    u32 Failed = 0;
};
SMwParamAccessReport& MwParam_GetAccessReport();
void MwParam_ClearAccessReport();
void MwParam_ReportAccessError(const char* text);
