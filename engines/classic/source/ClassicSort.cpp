#include "ClassicSort.h"

#include "ClassicMem.h"

#include <algorithm>
#include <cstring>

namespace
{
// A record's key with the record's index, so that equal keys still compare
// unequal: the order of the pairs is total and no sort can reorder ties.
struct SSortPair
{
    u32 KeyBits;
    u32 Index;
};

f32 KeyOf(const SSortPair& pair)
{
    f32 key;
    std::memcpy(&key, &pair.KeyBits, 4);
    return key;
}

// Float order, NaNs after every number, then the index. -0 and +0 are equal keys.
bool PairBefore(const SSortPair& a, const SSortPair& b)
{
    const f32 keyA = KeyOf(a);
    const f32 keyB = KeyOf(b);
    const bool nanA = keyA != keyA;
    const bool nanB = keyB != keyB;
    if (nanA != nanB)
        return nanB;
    if (!nanA)
    {
        if (keyA < keyB)
            return true;
        if (keyB < keyA)
            return false;
    }
    return a.Index < b.Index;
}

// The temporary blocks of one sort, freed together when the sort returns. Every
// block is requested before the records are touched, so a failure leaves them as
// they were.
class CSortTemps
{
public:
    CSortTemps() = default;
    CSortTemps(const CSortTemps&) = delete;
    CSortTemps& operator=(const CSortTemps&) = delete;
    ~CSortTemps()
    {
        for (u32 i = 0; i < Used; ++i)
            ClassicMem_Free(Blocks[i]);
    }

    template <class T>
    T* Make(u32 count, u32 itemSize = sizeof(T))
    {
        void* block = ClassicMem_Alloc(ClassicMem_ArrayBytes(count, itemSize));
        if (block == nullptr)
            Failed = true;
        else
            Blocks[Used++] = block;
        return static_cast<T*>(block);
    }
    bool AllMade() const { return !Failed; }

private:
    void* Blocks[4] = {};
    u32 Used = 0;
    bool Failed = false;
};

// Puts the record that was at moves[j].From at position j, one cycle of the
// permutation at a time, through a temporary of one record. done[] marks the
// positions already filled.
void PermuteRecords(u8* records, u32 count, u32 stride, const SClassicSortMove* moves, u8* done, u8* temp)
{
    std::memset(done, 0, count);
    for (u32 start = 0; start < count; ++start)
    {
        if (done[start] || moves[start].From == start)
            continue;
        std::memcpy(temp, records + u64(start) * stride, stride);
        u32 position = start;
        for (;;)
        {
            done[position] = 1;
            const u32 source = moves[position].From;
            if (source == start)
            {
                std::memcpy(records + u64(position) * stride, temp, stride);
                break;
            }
            std::memcpy(records + u64(position) * stride, records + u64(source) * stride, stride);
            position = source;
        }
    }
}

// Bottom-up merge sort of indices: stable, and it never steps outside the arrays
// whatever the comparison answers (a comparison that is not a strict order, such
// as one that counts NaN equal to everything, only gives an odd order).
template <class Before>
void MergeSortIndices(u32* indices, u32* scratch, u32 count, Before before)
{
    u32* from = indices;
    u32* to = scratch;
    for (u64 width = 1; width < count; width *= 2)
    {
        for (u64 left = 0; left < count; left += 2 * width)
        {
            const u64 middle = std::min<u64>(left + width, count);
            const u64 right = std::min<u64>(left + 2 * width, count);
            u64 i = left, j = middle, k = left;
            // Take from the right run only when strictly before: ties stay in order.
            while (i < middle && j < right)
                to[k++] = before(from[j], from[i]) ? from[j++] : from[i++];
            while (i < middle)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != indices)
        std::memcpy(indices, from, u64(count) * sizeof(u32));
}

// Shared body of the record sorts: sorts an index list with before(a, b) on the
// record addresses, then copies the records through a temporary block.
template <class Before>
s32 SortRecordsBy(void* records, u32 count, u32 recordSize, Before before)
{
    if (count < 2 || recordSize == 0)
        return 0;
    if (records == nullptr)
        return -1;

    CSortTemps temps;
    u32* indices = temps.Make<u32>(count);
    u32* scratch = temps.Make<u32>(count);
    u8* sorted = temps.Make<u8>(count, recordSize);
    if (!temps.AllMade())
        return -1;

    u8* base = static_cast<u8*>(records);
    for (u32 i = 0; i < count; ++i)
        indices[i] = i;
    MergeSortIndices(indices, scratch, count, [&](u32 a, u32 b) {
        return before(base + u64(a) * recordSize, base + u64(b) * recordSize);
    });
    for (u32 i = 0; i < count; ++i)
        std::memcpy(sorted + u64(i) * recordSize, base + u64(indices[i]) * recordSize, recordSize);
    std::memcpy(base, sorted, u64(count) * recordSize);
    return 0;
}
} // namespace

bool Classic_SortStridedKeys(void* records, u32 count, u32 stride, u32 keyOffset, SClassicSortMove* moves)
{
    if (count == 0)
        return true;
    if (records == nullptr || u64(keyOffset) + 4 > stride)
        return false;

    CSortTemps temps;
    SSortPair* pairs = temps.Make<SSortPair>(count);
    if (moves == nullptr)
        moves = temps.Make<SClassicSortMove>(count);
    u8* done = temps.Make<u8>(count);
    u8* temp = temps.Make<u8>(1, stride);
    if (!temps.AllMade())
        return false;

    u8* base = static_cast<u8*>(records);
    for (u32 i = 0; i < count; ++i)
    {
        std::memcpy(&pairs[i].KeyBits, base + u64(i) * stride + keyOffset, 4);
        pairs[i].Index = i;
    }
    std::sort(pairs, pairs + count, PairBefore);

    for (u32 j = 0; j < count; ++j)
    {
        moves[j].From = pairs[j].Index;
        moves[pairs[j].Index].To = j;
    }
    PermuteRecords(base, count, stride, moves, done, temp);
    return true;
}

s32 Classic_SortRecords(void* records, u32 count, u32 recordSize, ClassicSortCompare compare)
{
    if (compare == nullptr)
        return -1;
    return SortRecordsBy(records, count, recordSize,
                         [compare](const void* a, const void* b) { return compare(a, b) < 0; });
}

s32 Classic_SortRecordsStable(void* records, u32 count, u32 recordSize, ClassicSortCompareWithContext compare,
                              void* context)
{
    if (compare == nullptr)
        return -1;
    // The merge sort keeps records that compare equal in their order before the
    // sort, which is the tie-break by position.
    return SortRecordsBy(records, count, recordSize, [compare, context](const void* a, const void* b) {
        return compare(context, a, b) < 0;
    });
}
