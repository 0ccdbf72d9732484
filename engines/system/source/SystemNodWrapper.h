#pragma once
// CSystemNodWrapper: the base of nods that stand for another nod in a file (the
// Plug engine's high-level bitmap derives from it). A file whose root is a
// wrapper is known by the class it wraps: a wrapper class tells its wrapped
// class once, at its engine's start-up (SystemNodWrapper_SetWrappedClass), and
// the fids' class lookup (SystemFid_SetWrappedClassFunction) asks
// SystemNodWrapper_GetWrappedClassId.
//
// The base wraps nothing: both of its operations answer null.

#include "MwNod.h"

constexpr u32 SystemClassId_NodWrapper = 0x0B017000u;

class CSystemNodWrapper : public CMwNod
{
    MW_DECLARE_CLASS(CSystemNodWrapper, CMwNod)
public:
    CSystemNodWrapper();
    ~CSystemNodWrapper() override;

    // Virtual operations after those of CMwNod, in slot order.
    // The wrapped nod, still the wrapper's; null here.
    virtual CMwNod* GetWrappedNod();
    // The wrapped nod handed over with one reference for the caller (the
    // wrapper keeps none); null here.
    virtual CMwNod* TakeWrappedNod();
};

// Records that the nods of wrapperClassId (a class derived from
// CSystemNodWrapper) stand for nods of wrappedClassId. A second call for the
// same wrapper replaces the first.
void SystemNodWrapper_SetWrappedClass(u32 wrapperClassId, u32 wrappedClassId);
// For a class derived from CSystemNodWrapper: the wrapped class recorded for it
// or its nearest recorded ancestor. Any other class (and a wrapper with nothing
// recorded) answers itself.
u32 SystemNodWrapper_GetWrappedClassId(u32 classId);
// Forgets every record (end of the run, tests).
void SystemNodWrapper_ClearWrappedClasses();
