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

// The access report: a handler or a class that refuses an access for a reason
// the caller should see sets it (MwParam_ReportAccessError / Warning); a by-path
// operation whose answer is not 0 then answers 8. The caller reads the texts and
// clears the report (MwParam_ClearAccessReport) before its next access.
struct SMwParamAccessReport
{
    CFastStringInt Error;
    CFastStringInt Warning;
    u32 Failed = 0;
};
SMwParamAccessReport& MwParam_GetAccessReport();
void MwParam_ClearAccessReport();
void MwParam_ReportAccessError(const char* text);
void MwParam_ReportAccessWarning(const char* text);
