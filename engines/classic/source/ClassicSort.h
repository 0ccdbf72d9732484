#pragma once
// Record sorts of the mesh tools, collision builders and script arrays. Their
// results reach files, so none of them depends on how a C library sorts equal
// keys: equal keys are ordered by position. None keeps state outside the call,
// so sorts may run at the same time on different threads.

#include "ClassicTypes.h"

// Where a record went: From = the index, before the sort, of the record now at
// this position; To = the position after the sort of the record that was here.
struct SClassicSortMove
{
    u32 From;
    u32 To;
};

// Negative, zero or positive as record a sorts before, with or after record b.
typedef s32 (*ClassicSortCompare)(const void* a, const void* b);
typedef s32 (*ClassicSortCompareWithContext)(void* context, const void* a, const void* b);

// Sorts count records, stride bytes apart, in place by the float at keyOffset in
// each record, ascending; equal keys keep their order, NaN keys go last. When
// moves is given it receives count entries. False when the arguments cannot
// describe the records (the key does not fit in the stride) or a temporary
// cannot be allocated; the records are then unchanged.
bool Classic_SortStridedKeys(void* records, u32 count, u32 stride, u32 keyOffset, SClassicSortMove* moves);

// Sorts count records of recordSize bytes in place, ascending by compare, by
// copying them into sorted order through a temporary block. Records that
// compare equal keep their order. 0, or -1 when a temporary cannot be allocated
// or an argument is missing (the records are then unchanged).
s32 Classic_SortRecords(void* records, u32 count, u32 recordSize, ClassicSortCompare compare);

// The same with a comparison that receives the caller's context; ties are broken
// by the records' positions before the sort, so the sort is stable.
s32 Classic_SortRecordsStable(void* records, u32 count, u32 recordSize, ClassicSortCompareWithContext compare,
                              void* context);
