#pragma once

#include "ClassicTypes.h"

// Where the last segment search ended, so that the next one can start there.
// The callers own it through a pointer the key classes fill on first use;
// callers without one share a record that every call resets.
struct SFuncKeySegmentCache
{
    u32 I0 = 0;
    u32 I1 = 0;
};

// The caller's record, made when the slot is empty; the shared one (reset)
// when there is no slot.
SFuncKeySegmentCache* FuncKeys_GetSegmentCache(SFuncKeySegmentCache** cache);
