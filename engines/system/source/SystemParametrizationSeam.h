#pragma once
// The parametrization sets as the file layer sees them before the sets
// themselves exist: the current set, which is always the empty set (null, as
// for a fid's ParamSet), and the process-wide list of classes whose nods take
// no parametrization. The parametrization sets replace this file with the real
// stack of sets; the list and its operations stay as they are.
//
// Main thread only: the list is filled at start-up (the Plug engine appends its
// classes, PlugSeams.h) and read by loads; it takes no lock.

#include "ClassicTypes.h"

class CSystemParametrization;

// The set loads run under: null, the empty set.
const CSystemParametrization* CSystemParametrization_GetCurrent();

// Appends a class id to the list (once; MwClassId_None is refused).
void SystemParametrization_AddNonParametrizedClass(u32 classId);
// True when classId or one of its registered ancestors is listed.
bool SystemParametrization_IsNonParametrizedClass(u32 classId);
u32 SystemParametrization_GetNonParametrizedClassCount();
// Empties the list (end of the run, tests).
void SystemParametrization_ClearNonParametrizedClasses();
