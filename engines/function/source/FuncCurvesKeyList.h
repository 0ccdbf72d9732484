#pragma once
// What the two curve families share: a key list of counted curves along x
// (CFuncCurveNodKeys), archived as a count then {x, curve} per key, and served
// as two members, the key positions ("Xs") and the curves.
//
// The members, with a key index i after the member:
// - "Xs"[i]: reads and sets key i's x (without sorting again); an add adds the
//   value to it. "Xs" alone: an add appends a key at the value with no curve
//   (without sorting); a remove takes the key whose index is the value (u32).
// - The curves [i]: reads and sets key i's curve (counted), or goes on inside it
//   when the path continues; an add moves key i by the value.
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

// The member operations a family serves itself.
enum EFuncCurvesOperation : u32
{
    FuncCurvesOperation_Get,
    FuncCurvesOperation_Set,
    FuncCurvesOperation_Add,
    FuncCurvesOperation_Remove,
};
// The members' indexes in both families' tables.
constexpr u32 FuncCurves_MemberXs = 1;
constexpr u32 FuncCurves_MemberCurves = 2;

// When the path's position names "Xs" or the curves of the family, runs the
// operation (value is the value given, out the read's answer) and answers
// true with the by-path result in *result; the path's position is kept on a
// failure. False for any other member, which the family hands to its parent.
bool FuncCurvesKeyList_Serve(const SFuncCurvesKeyList& list, EFuncCurvesOperation operation, CMwParamPath* path,
                             const void* value, CMwParamValue* out, u32* result);
