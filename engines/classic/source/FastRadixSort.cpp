#include "FastRadixSort.h"

#include "ClassicAssert.h"
#include "ClassicMem.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
u32 ReadKeyBits(const void* keys, u32 index)
{
    u32 bits;
    std::memcpy(&bits, static_cast<const u8*>(keys) + u64(index) * 4, 4);
    return bits;
}

// Maps the key's bits so that unsigned order of the result is the key order:
// signed integers get their sign bit flipped; negative floats get all their bits
// flipped (a larger magnitude must come first), positive ones their sign bit.
// Sorting these in plain unsigned passes gives the same order as laying negative
// floats out backwards in the last pass, but keeps equal negative keys in their
// previous order instead of reversing them.
u32 SortableBits(u32 bits, bool isSigned, bool isReal)
{
    if (isReal)
        return (bits & 0x80000000) ? ~bits : (bits ^ 0x80000000);
    if (isSigned)
        return bits ^ 0x80000000;
    return bits;
}

// The order used to recognise input that is already sorted: the keys' own
// comparison (float, signed or unsigned).
bool IsNotAfter(u32 previous, u32 current, bool isSigned, bool isReal)
{
    if (isReal)
    {
        f32 a, b;
        std::memcpy(&a, &previous, 4);
        std::memcpy(&b, &current, 4);
        return a <= b;
    }
    if (isSigned)
        return s32(previous) <= s32(current);
    return previous <= current;
}

void CountBytes(u32 sortable, u32 (&histograms)[4][256])
{
    for (u32 pass = 0; pass < 4; ++pass)
        ++histograms[pass][(sortable >> (8 * pass)) & 0xFF];
}

// The invariant of a sort: ranks name every input index once, in ascending
// order of the sortable bits (which the passes sort by).
[[maybe_unused]] bool IsSortedPermutation(const u32* ranks, const void* keys, u32 n, bool isSigned, bool isReal)
{
    std::vector<bool> seen(n, false);
    for (u32 i = 0; i < n; ++i)
    {
        if (ranks[i] >= n || seen[ranks[i]])
            return false;
        seen[ranks[i]] = true;
        if (i > 0
            && SortableBits(ReadKeyBits(keys, ranks[i - 1]), isSigned, isReal)
                   > SortableBits(ReadKeyBits(keys, ranks[i]), isSigned, isReal))
            return false;
    }
    return true;
}
} // namespace

CFastRadixSort::CFastRadixSort()
    : Capacity(0)
    , PreviousCount(0)
    , Ranks(nullptr)
    , Ranks2(nullptr)
    , OwnsRanks(1)
    , TotalCalls(0)
    , Hits(0)
{
}

CFastRadixSort::~CFastRadixSort()
{
    if (OwnsRanks)
    {
        ClassicMem_Free(Ranks);
        ClassicMem_Free(Ranks2);
    }
}

void CFastRadixSort::SortReals(const f32* keys, u32 n)
{
    Sort(keys, n, EKeyKind::Real);
}

void CFastRadixSort::SortNat32(const u32* keys, u32 n, bool isSigned)
{
    Sort(keys, n, isSigned ? EKeyKind::Signed : EKeyKind::Unsigned);
}

// A new count forgets the remembered order: ranks restart as 0, 1, ..., n - 1.
bool CFastRadixSort::ResetRanks(u32 n)
{
    if (n > Capacity)
    {
        // Arrays the sorter does not own cannot grow.
        if (!OwnsRanks)
            return false;
        u32* ranks = static_cast<u32*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(n, sizeof(u32))));
        u32* ranks2 = static_cast<u32*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(n, sizeof(u32))));
        if (ranks == nullptr || ranks2 == nullptr)
        {
            ClassicMem_Free(ranks);
            ClassicMem_Free(ranks2);
            return false;
        }
        ClassicMem_Free(Ranks);
        ClassicMem_Free(Ranks2);
        Ranks = ranks;
        Ranks2 = ranks2;
        Capacity = n;
    }
    for (u32 i = 0; i < n; ++i)
        Ranks[i] = i;
    PreviousCount = n;
    return true;
}

// One sweep in rank order both checks whether the keys are already sorted and
// counts the four byte histograms; once the order breaks, the rest is only
// counted.
bool CFastRadixSort::IsInRankedOrder(const void* keys, u32 n, EKeyKind kind, u32 (&histograms)[4][256]) const
{
    const bool isSigned = kind == EKeyKind::Signed;
    const bool isReal = kind == EKeyKind::Real;

    u32 previous = ReadKeyBits(keys, Ranks[0]);
    CountBytes(SortableBits(previous, isSigned, isReal), histograms);
    u32 i = 1;
    for (; i < n; ++i)
    {
        const u32 current = ReadKeyBits(keys, Ranks[i]);
        if (!IsNotAfter(previous, current, isSigned, isReal))
            break;
        CountBytes(SortableBits(current, isSigned, isReal), histograms);
        previous = current;
    }
    if (i == n)
        return true;
    for (; i < n; ++i)
        CountBytes(SortableBits(ReadKeyBits(keys, Ranks[i]), isSigned, isReal), histograms);
    return false;
}

void CFastRadixSort::Sort(const void* keys, u32 n, EKeyKind kind)
{
    if (keys == nullptr || n == 0)
        return;
    if (n != PreviousCount && !ResetRanks(n))
        return;
    ++TotalCalls;

    u32 histograms[4][256] = {};
    if (IsInRankedOrder(keys, n, kind, histograms))
    {
        ++Hits;
        return;
    }

    const bool isSigned = kind == EKeyKind::Signed;
    const bool isReal = kind == EKeyKind::Real;
    const u32 firstKey = SortableBits(ReadKeyBits(keys, 0), isSigned, isReal);
    for (u32 pass = 0; pass < 4; ++pass)
    {
        const u32 shift = 8 * pass;
        const u32* counts = histograms[pass];
        // Every key has the same byte here: this pass would not move anything.
        if (counts[(firstKey >> shift) & 0xFF] == n)
            continue;

        u32 offsets[256];
        offsets[0] = 0;
        for (u32 b = 1; b < 256; ++b)
            offsets[b] = offsets[b - 1] + counts[b - 1];

        for (u32 i = 0; i < n; ++i)
        {
            const u32 index = Ranks[i];
            const u32 byte = (SortableBits(ReadKeyBits(keys, index), isSigned, isReal) >> shift) & 0xFF;
            Ranks2[offsets[byte]++] = index;
        }
        std::swap(Ranks, Ranks2);
    }
    CLASSIC_INVARIANT(IsSortedPermutation(Ranks, keys, n, isSigned, isReal));
}
