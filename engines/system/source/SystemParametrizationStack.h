#pragma once
// The process-wide state of the parametrization sets:
// - the base set (empty, KeepNeutral 0): the current set when nothing is
//   pushed, and always the current set off the main thread;
// - the default set (empty, KeepNeutral 1): what every new fid's ParamSet
//   stands for (a fid keeps null for it, SystemFid.h) and what a nod loaded
//   without any set leaves there;
// - the stack of sets that loads run under; the top is the current set;
// - the list of classes whose nods take no parametrization (the Plug engine
//   adds its own at start-up): sets are emptied for them and their nods stay
//   on the plain fid;
// - the counter that numbers new variant fids ("a.Mesh.hvk?0", "?1", ...).
//
// Ownership: the stack owns its sets (each pushed set is a new set of its own,
// so a pointer to the current set stays valid until that set is popped). The
// sets of fids are owned by the fids; the hooks installed here make, copy and
// delete them.
//
// Threads: main thread only and unguarded; pushes and pops do nothing off the
// main thread, where GetCurrent always gives the base set.

#include "ClassicTypes.h"

class CSystemFid;
class CSystemParametrization;

// The room the start-up reserves in the stack.
constexpr u32 SystemParametrization_StackReserve = 200;

// Start-up: reserves the stack and makes the fids keep their sets through this
// module. Shut-down: frees the stack (whatever was left pushed).
void SystemParametrization_StaticInit();
void SystemParametrization_StaticShutdown();

// The set loads run under: the top of the stack on the main thread, else the
// base set. Never null.
const CSystemParametrization* CSystemParametrization_GetCurrent();
// Main thread only. A new top: with merge, a copy of the current top (or the
// base set) into which set's entries are added; without merge, a copy of set
// into which the previous top's entries are added. The new top then has
// KeepNeutral 0 and no neutral entries. A null set is the default set.
void CSystemParametrization_PushCurrent(const CSystemParametrization* set, bool merge);
// Main thread with a non-empty stack only: a copy of the top filtered for the
// class is pushed.
void CSystemParametrization_PushForClass(u32 classId);
// Main thread only: the base set is pushed.
void CSystemParametrization_PushDefault();
// Main thread only: the top is removed (nothing on an empty stack).
void CSystemParametrization_PopCurrent();
// The pop that matches PushForClass: only when the stack is not empty.
void CSystemParametrization_PopForClass();
u32 CSystemParametrization_GetStackDepth();

const CSystemParametrization& SystemParametrization_GetBaseSet();
const CSystemParametrization& SystemParametrization_GetDefaultSet();
// fid's ParamSet becomes a copy of set (null: the default set, which the fid
// keeps as null).
void SystemParametrization_SetFidSet(CSystemFid* fid, const CSystemParametrization* set);

// The classes whose nods take no parametrization.
// Appends a class id to the list (once; MwClassId_None is refused).
void SystemParametrization_AddNonParametrizedClass(u32 classId);
// True when classId or one of its registered ancestors is listed.
bool SystemParametrization_IsNonParametrizedClass(u32 classId);
u32 SystemParametrization_GetNonParametrizedClassCount();
// Empties the list (end of the run, tests).
void SystemParametrization_ClearNonParametrizedClasses();

// The variant counter: the number the next variant fid gets, then raised.
u32 SystemParametrization_TakeVariantNumber();
u32 SystemParametrization_GetVariantCounter();
