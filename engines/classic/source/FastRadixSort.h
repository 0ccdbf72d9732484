#pragma once
// Least-significant-byte radix sort of 32-bit keys that produces ranks (input
// indices in ascending key order) instead of moving the keys. The sorter keeps
// its ranks between calls: when the keys come in the same count and are already
// in the remembered order (data that changes little from one call to the next),
// the sort ends after one sweep. The sorter owns its two rank arrays; it is used
// by one owner at a time.

#include "ClassicTypes.h"

class CFastRadixSort
{
public:
    CFastRadixSort();
    ~CFastRadixSort();
    CFastRadixSort(const CFastRadixSort&) = delete;
    CFastRadixSort& operator=(const CFastRadixSort&) = delete;

    // Sort n keys. Equal keys keep the order they had in the previous ranks (the
    // input order after a change of count). Keys already in that order by their
    // own comparison are left as they are; otherwise floats are ordered by value
    // with -0 before +0 and NaNs at the ends by their bits. A null key pointer or
    // n = 0 does nothing, and so does a failed allocation of the rank arrays.
    void SortReals(const f32* keys, u32 n);
    void SortNat32(const u32* keys, u32 n, bool isSigned);

    // Valid for the count of the last sort; owned by the sorter.
    const u32* GetRanks() const { return Ranks; }
    // Sorts of non-empty input, and those that found the input already in order.
    u32 GetTotalCalls() const { return TotalCalls; }
    u32 GetHits() const { return Hits; }

private:
    enum class EKeyKind
    {
        Unsigned,
        Signed,
        Real
    };

    void Sort(const void* keys, u32 n, EKeyKind kind);
    bool ResetRanks(u32 n);
    bool IsInRankedOrder(const void* keys, u32 n, EKeyKind kind, u32 (&histograms)[4][256]) const;

    u32 Capacity;      // entries of each rank array
    u32 PreviousCount; // count of the last sort
    u32* Ranks;        // after a sort: input indices in ascending key order
    u32* Ranks2;       // scratch of the passes
    u32 OwnsRanks;
    u32 TotalCalls;
    u32 Hits;
};
