#pragma once
// What the two curve families share: a key list of counted curves along x
// (CFuncCurveNodKeys), archived as a count then {x, curve} per key, and served
// as two members, the key positions ("Xs") and the curves.
//
// Every curve a family holds is of its curve class: a read that meets another
// class fails, and a member write of one is refused (1). Member indexes at or
// beyond the key count, and a read of "Xs" as a whole (the storage holds keys,
// not plain reals), answer 1.

#include "FuncCurveKeys.h"

class CClassicArchive;
class CMwClassInfo;
class CMwMemberInfo;
class CMwParamPath;
class CMwParamValue;

// One family's view of its key list.
struct SFuncCurvesKeyList
{
    CFuncCurveNodKeys& Keys;
    const CMwClassInfo& CurveClass; // the class every curve is
    const CMwClassInfo& Owner;      // the family's class, for messages
};

// Writing: the count, then each key's x and curve (DoNodRef). Reading: the old
// curves are released, the count checked (corrupt counts and counts the stream
// cannot hold go through the read-failure path and leave no key), then the
// keys are read into new null slots.
void FuncCurvesKeyList_Archive(const SFuncCurvesKeyList& list, CClassicArchive* archive);

// The member operations for the members "Xs" (xsMember) and the curves
// (curvesMember), the path positioned after the member. Their answers are
// by-path results.
u32 FuncCurvesKeyList_Get(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, CMwParamValue* out);
u32 FuncCurvesKeyList_Set(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value);
u32 FuncCurvesKeyList_Add(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value);
u32 FuncCurvesKeyList_Remove(const SFuncCurvesKeyList& list, bool xs, CMwParamPath* path, const void* value);

// Which of the two members the path's position names (0 "Xs", 1 the curves),
// or -1 for another member; the member is consumed when it is one of them.
s32 FuncCurvesKeyList_PopMember(CMwParamPath* path, const CMwClassInfo& owner, u32 xsIndex, u32 curvesIndex);
