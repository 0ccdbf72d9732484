/*
 * Checks a radix sorter that yields ranks, a sort of records by a float key inside them, and
 * record sorts driven by a comparison callback. Records carry an id that survives sorting, so
 * tests can see which record went where and whether equal keys kept their order. Expected orders
 * are written out or come from std::stable_sort. A guard object swaps in a failing allocator to
 * show that a sort without memory leaves its data as it was.
 */
#include "ClassicMem.h"
#include "ClassicSort.h"
#include "FastRadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
std::vector<u32> RanksOf(const CFastRadixSort& sorter, u32 n)
{
    // Valid only after a sort of at least n keys, because GetRanks() is null on a sorter that has
    // not sorted anything.
    return std::vector<u32>(sorter.GetRanks(), sorter.GetRanks() + n);
}

std::vector<u32> SortedReals(const std::vector<f32>& keys)
{
    // A fresh sorter for each call: a reused one starts from its previous order, which would
    // change how ties come out.
    CFastRadixSort sorter;
    sorter.SortReals(keys.data(), u32(keys.size()));
    return RanksOf(sorter, u32(keys.size()));
}

// Makes every engine allocation fail while it lives.
class CFailingAllocations
{
public:
    // Keeps the allocator it displaces so the destructor can put it back. Tests hold it in an
    // inner block, so the checks and sorts after that block run with normal allocation.
    CFailingAllocations() : Previous(ClassicMem_SetSystemAlloc([](u32) -> void* { return nullptr; })) {}
    ~CFailingAllocations() { ClassicMem_SetSystemAlloc(Previous); }

private:
    ClassicMemSystemAlloc Previous;
};

// A small deterministic generator for the property tests.
u32 NextTestValue(u32& state)
{
    // Unsigned arithmetic wraps by definition, so the same starting state gives the same values on
    // every platform.
    state = state * 1664525u + 1013904223u;
    return state;
}
} // namespace

TEST(CFastRadixSort, RealOrders)
{
    struct Case
    {
        std::vector<f32> Keys;
        // Ranks[i] is the index of the key that comes i-th. For {3, -1, 2, -5} the smallest key is
        // at index 3, then 1, 2 and 0.
        std::vector<u32> Ranks;
    };
    const Case cases[] = {
        {{3, -1, 2, -5}, {3, 1, 2, 0}},
        {{-2, -1}, {0, 1}},                       // all negative, last byte differs
        {{-1, -3, -2}, {1, 2, 0}},                // all negative, same last byte
        {{0, -1, -1}, {1, 2, 0}},                 // equal negative keys keep their order
        {{-1, 2, -1, 2}, {0, 2, 1, 3}},           // ties on both sides of zero
        {{0.0f, -0.0f}, {0, 1}},                  // equal as floats: already in order
        {{1, 0.0f, -0.0f}, {2, 1, 0}},            // a real sort puts -0 before +0
        {{1e30f, -1e30f, 1e-30f, -1e-30f}, {1, 3, 2, 0}},
        {{5}, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedReals(c.Keys), c.Ranks);
}

TEST(CFastRadixSort, IntegerOrders)
{
    // As unsigned, 0xFFFFFFFF is the largest value and comes last; as signed it is -1 and comes
    // before 1.
    const u32 keys[] = {0xFFFFFFFF, 1};
    CFastRadixSort sorter;
    sorter.SortNat32(keys, 2, false);
    EXPECT_EQ(RanksOf(sorter, 2), (std::vector<u32>{1, 0}));
    CFastRadixSort signedSorter;
    signedSorter.SortNat32(keys, 2, true);
    EXPECT_EQ(RanksOf(signedSorter, 2), (std::vector<u32>{0, 1}));

    // Read as signed these are -2147483648, 2147483647, 0, -1 and 256.
    const u32 mixed[] = {0x80000000, 0x7FFFFFFF, 0, 0xFFFFFFFF, 0x100};
    CFastRadixSort mixedSorter;
    mixedSorter.SortNat32(mixed, 5, true);
    EXPECT_EQ(RanksOf(mixedSorter, 5), (std::vector<u32>{0, 3, 2, 4, 1}));
}

TEST(CFastRadixSort, RemembersTheLastOrder)
{
    CFastRadixSort sorter;
    const f32 keys[] = {3, -1, 2, -5};
    sorter.SortReals(keys, 4);
    // The remembered order already fits the same keys, so this call counts as a hit.
    sorter.SortReals(keys, 4);
    EXPECT_EQ(RanksOf(sorter, 4), (std::vector<u32>{3, 1, 2, 0}));
    EXPECT_EQ(sorter.GetTotalCalls(), 2u);
    EXPECT_EQ(sorter.GetHits(), 1u);

    // Same count, changed keys: equal keys come out in the previous order,
    // not in input order.
    const f32 reversed[] = {2, 1, 0};
    // The previous order is 2, 1, 0. Walking the new keys in that order meets index 1 before index
    // 0, and as both hold 0 they stay that way round, giving 1, 0, 2.
    const f32 changed[] = {0, 0, 1};
    CFastRadixSort coherent;
    coherent.SortReals(reversed, 3);
    coherent.SortReals(changed, 3);
    EXPECT_EQ(RanksOf(coherent, 3), (std::vector<u32>{1, 0, 2}));
    EXPECT_EQ(coherent.GetHits(), 0u);

    // A new count forgets the order.
    const f32 equal[] = {7, 7};
    coherent.SortReals(equal, 2);
    EXPECT_EQ(RanksOf(coherent, 2), (std::vector<u32>{0, 1}));
    EXPECT_EQ(coherent.GetHits(), 1u); // identity order was already sorted
}

TEST(CFastRadixSort, EmptyInputDoesNothing)
{
    CFastRadixSort sorter;
    const f32 keys[] = {1};
    sorter.SortReals(nullptr, 3);
    sorter.SortReals(keys, 0);
    // Neither a null key array nor a zero count allocates ranks or counts as a call.
    EXPECT_EQ(sorter.GetRanks(), nullptr);
    EXPECT_EQ(sorter.GetTotalCalls(), 0u);
}

TEST(CFastRadixSort, FailedAllocationLeavesTheSorterUnchanged)
{
    CFastRadixSort sorter;
    const f32 two[] = {2, 1};
    const f32 three[] = {3, 1, 2};
    sorter.SortReals(two, 2);
    {
        CFailingAllocations failing;
        sorter.SortReals(three, 3); // needs larger rank arrays
    }
    EXPECT_EQ(RanksOf(sorter, 2), (std::vector<u32>{1, 0}));
    // The failed sort is not counted as a call either, and the old ranks for two keys remain
    // readable.
    EXPECT_EQ(sorter.GetTotalCalls(), 1u);
    // The sorter is still usable: the same request succeeds once memory is available.
    sorter.SortReals(three, 3);
    EXPECT_EQ(RanksOf(sorter, 3), (std::vector<u32>{1, 2, 0}));
}

TEST(CFastRadixSort, MatchesAStableSortOfManyKeys)
{
    // Few distinct values so that ties are common, both signs, and -0 and +0.
    u32 state = 12345;
    std::vector<f32> reals(2000);
    std::vector<u32> ints(2000);
    for (size_t i = 0; i < reals.size(); ++i)
    {
        const u32 r = NextTestValue(state);
        // The top byte gives 256 values from -32 to 31.75, so 2000 keys must contain many ties.
        reals[i] = f32(s32(r >> 24) - 128) * 0.25f;
        // Zero arises when the top byte is 128; the lowest bit then decides whether it becomes -0.
        if (reals[i] == 0 && (r & 1))
            reals[i] = -0.0f;
        // Bit 8 selects either the full 32-bit value, which may be negative when read as signed,
        // or its top 12 bits, a small number from 0 to 4095.
        ints[i] = (r & 0x100) ? r : (r >> 20);
    }

    // Builds the reference ranks: indices 0 to n - 1, stably sorted by the keys they point to, so
    // ties stay in index order.
    const auto expect = [](u32 n, auto before) {
        std::vector<u32> ranks(n);
        std::iota(ranks.begin(), ranks.end(), 0u);
        std::stable_sort(ranks.begin(), ranks.end(), before);
        return ranks;
    };
    const u32 n = u32(reals.size());
    EXPECT_EQ(SortedReals(reals), expect(n, [&](u32 a, u32 b) {
                  if (reals[a] != reals[b])
                      return reals[a] < reals[b];
                  // The two zeros compare equal as floats, so the sign bit has to place -0 before
                  // +0 as the radix sort does.
                  return std::signbit(reals[a]) && !std::signbit(reals[b]);
              }));

    CFastRadixSort unsignedSorter, signedSorter;
    unsignedSorter.SortNat32(ints.data(), n, false);
    signedSorter.SortNat32(ints.data(), n, true);
    EXPECT_EQ(RanksOf(unsignedSorter, n), expect(n, [&](u32 a, u32 b) { return ints[a] < ints[b]; }));
    EXPECT_EQ(RanksOf(signedSorter, n), expect(n, [&](u32 a, u32 b) { return s32(ints[a]) < s32(ints[b]); }));
}

namespace
{
// The key sits behind the id and is followed by padding, so a sort that ignored the key offset or
// the record size would fail.
struct SVertex
{
    u32 Id;
    f32 X;
    u8 Padding[4];
};

std::vector<u32> IdsOf(const std::vector<SVertex>& records)
{
    std::vector<u32> ids;
    for (const SVertex& v : records)
        ids.push_back(v.Id);
    return ids;
}
} // namespace

TEST(ClassicSortStridedKeys, PermutesRecordsAndReportsMoves)
{
    struct Case
    {
        std::vector<f32> Keys;
        // From[j] is the old index of the record now at j, and To[i] is the new place of old
        // record i. For keys {2, 0, 1}, place 0 is filled from index 1, and old record 0 goes to
        // place 2.
        std::vector<u32> From;
        std::vector<u32> To;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const Case cases[] = {
        {{2, 0, 1}, {1, 2, 0}, {2, 0, 1}},
        {{1, 1, 0, 1}, {2, 0, 1, 3}, {1, 2, 0, 3}},      // equal keys keep their order
        {{nan, 1, nan, -1}, {3, 1, 0, 2}, {2, 1, 3, 0}}, // NaN keys last, in order
        {{4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<SVertex> records;
        // The id is 100 plus the input index, so it tells where a record came from after the sort.
        for (u32 i = 0; i < c.Keys.size(); ++i)
            records.push_back({100 + i, c.Keys[i], {}});
        std::vector<SClassicSortMove> moves(records.size());
        ASSERT_TRUE(Classic_SortStridedKeys(records.data(), u32(records.size()), sizeof(SVertex),
                                            offsetof(SVertex, X), moves.data()));
        for (u32 j = 0; j < records.size(); ++j)
        {
            EXPECT_EQ(moves[j].From, c.From[j]) << "position " << j;
            EXPECT_EQ(moves[j].To, c.To[j]) << "position " << j;
            EXPECT_EQ(records[j].Id, 100 + c.From[j]) << "position " << j;
        }
    }
}

TEST(ClassicSortStridedKeys, MovesAreOptionalAndBadLayoutsFail)
{
    std::vector<SVertex> records = {{0, 2, {}}, {1, 0, {}}, {2, 1, {}}};
    EXPECT_TRUE(Classic_SortStridedKeys(records.data(), 3, sizeof(SVertex), offsetof(SVertex, X), nullptr));
    EXPECT_EQ(IdsOf(records), (std::vector<u32>{1, 2, 0}));

    // The key would reach past the record: refused, records untouched.
    EXPECT_FALSE(Classic_SortStridedKeys(records.data(), 3, sizeof(SVertex), sizeof(SVertex) - 2, nullptr));
    EXPECT_FALSE(Classic_SortStridedKeys(nullptr, 3, sizeof(SVertex), 0, nullptr));
    EXPECT_EQ(IdsOf(records), (std::vector<u32>{1, 2, 0}));
    // With no records there is nothing to do, and that succeeds even with a null pointer and a
    // zero record size.
    EXPECT_TRUE(Classic_SortStridedKeys(nullptr, 0, 0, 0, nullptr));
}

namespace
{
struct SItem
{
    s32 Key;
    u32 Id;
};

s32 CompareKeys(const void* a, const void* b)
{
    const s32 ka = static_cast<const SItem*>(a)->Key;
    const s32 kb = static_cast<const SItem*>(b)->Key;
    // Gives -1, 0 or 1. Returning ka - kb instead could overflow for keys far apart.
    return (ka > kb) - (ka < kb);
}

// context: +1 ascending, -1 descending.
s32 CompareKeysDirected(void* context, const void* a, const void* b)
{
    // Negating leaves 0 as 0, so equal keys remain ties in descending order too.
    return *static_cast<const s32*>(context) * CompareKeys(a, b);
}

// Sorts a small list of its own inside every comparison: a sort that kept its
// comparison in shared state would lose the outer one here.
s32 CompareWithNestedSort(void* context, const void* a, const void* b)
{
    SItem inner[] = {{3, 0}, {1, 1}, {2, 2}};
    s32 descending = -1;
    // A wrong inner result is counted in the outer context, because a comparison has no other way
    // to report it; the test expects the count to stay 0.
    if (Classic_SortRecordsStable(inner, 3, sizeof(SItem), CompareKeysDirected, &descending) != 0 ||
        inner[0].Key != 3 || inner[2].Key != 1)
        ++*static_cast<u32*>(context);
    return CompareKeys(a, b);
}

std::vector<u32> IdsOf(const std::vector<SItem>& items)
{
    std::vector<u32> ids;
    for (const SItem& item : items)
        ids.push_back(item.Id);
    return ids;
}

// The id is the input position. Key 0 has id 3, key 1 has ids 1 and 4, and key 2 has ids 0, 2 and
// 5. Tests sort copies.
const std::vector<SItem> TiedItems = {{2, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}, {2, 5}};
} // namespace

TEST(ClassicSortRecords, EqualRecordsKeepTheirOrder)
{
    std::vector<SItem> items = TiedItems;
    ASSERT_EQ(Classic_SortRecords(items.data(), u32(items.size()), sizeof(SItem), CompareKeys), 0);
    EXPECT_EQ(IdsOf(items), (std::vector<u32>{3, 1, 4, 0, 2, 5}));

    struct Case
    {
        s32 Direction;
        std::vector<u32> Ids;
    };
    // Descending gives 0, 2, 5, 1, 4, 3: the key groups are reversed but the ids within a group
    // still rise, unlike in a plain reversal.
    for (const Case& c : {Case{1, {3, 1, 4, 0, 2, 5}}, Case{-1, {0, 2, 5, 1, 4, 3}}})
    {
        std::vector<SItem> stable = TiedItems;
        s32 direction = c.Direction;
        ASSERT_EQ(Classic_SortRecordsStable(stable.data(), u32(stable.size()), sizeof(SItem), CompareKeysDirected,
                                            &direction),
                  0);
        EXPECT_EQ(IdsOf(stable), c.Ids) << "direction " << c.Direction;
    }
}

TEST(ClassicSortRecords, NestedSortsDoNotDisturbEachOther)
{
    std::vector<SItem> items = TiedItems;
    u32 innerFailures = 0;
    ASSERT_EQ(Classic_SortRecordsStable(items.data(), u32(items.size()), sizeof(SItem), CompareWithNestedSort,
                                        &innerFailures),
              0);
    EXPECT_EQ(innerFailures, 0u);
    EXPECT_EQ(IdsOf(items), (std::vector<u32>{3, 1, 4, 0, 2, 5}));
}

TEST(ClassicSortRecords, ComparisonThatIsNotAnOrderStaysInBounds)
{
    // NaN counted equal to everything makes "equal" intransitive; the sort must
    // still produce a permutation of the records.
    std::vector<f32> values;
    for (u32 i = 0; i < 300; ++i)
        values.push_back(i % 7 == 0 ? std::numeric_limits<f32>::quiet_NaN() : f32((i * 37) % 101));
    const auto compare = [](void*, const void* a, const void* b) -> s32 {
        const f32 x = *static_cast<const f32*>(a), y = *static_cast<const f32*>(b);
        // Both tests are false when either side is NaN, so the pair is reported as equal.
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    std::vector<f32> sorted = values;
    ASSERT_EQ(Classic_SortRecordsStable(sorted.data(), u32(sorted.size()), sizeof(f32), compare, nullptr), 0);
    const auto isNan = [](f32 v) { return v != v; };
    // NaN differs even from itself, so vector equality cannot match it; NaNs are counted here and
    // the other values compared separately.
    EXPECT_EQ(std::count_if(sorted.begin(), sorted.end(), isNan), std::count_if(values.begin(), values.end(), isNan));
    std::vector<f32> a, b;
    std::copy_if(values.begin(), values.end(), std::back_inserter(a), [&](f32 v) { return !isNan(v); });
    std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(b), [&](f32 v) { return !isNan(v); });
    // The final order is not specified for such a comparison, so both sides are sorted and only
    // their contents are compared.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST(ClassicSortRecords, FailedTemporariesLeaveRecordsUnchanged)
{
    std::vector<SItem> items = TiedItems;
    std::vector<SVertex> vertices = {{0, 2, {}}, {1, 0, {}}, {2, 1, {}}};
    s32 ascending = 1;
    {
        CFailingAllocations failing;
        // The record sorts report failure as -1 and success as 0, while the strided sort returns a
        // bool, so the two must not be tested the same way.
        EXPECT_EQ(Classic_SortRecords(items.data(), u32(items.size()), sizeof(SItem), CompareKeys), -1);
        EXPECT_EQ(Classic_SortRecordsStable(items.data(), u32(items.size()), sizeof(SItem), CompareKeysDirected,
                                            &ascending),
                  -1);
        EXPECT_FALSE(Classic_SortStridedKeys(vertices.data(), 3, sizeof(SVertex), offsetof(SVertex, X), nullptr));
    }
    EXPECT_EQ(IdsOf(items), IdsOf(TiedItems));
    EXPECT_EQ(IdsOf(vertices), (std::vector<u32>{0, 1, 2}));
}

TEST(ClassicSortRecords, TrivialAndMissingArguments)
{
    SItem one = {5, 9};
    EXPECT_EQ(Classic_SortRecords(&one, 1, sizeof(SItem), CompareKeys), 0);
    EXPECT_EQ(Classic_SortRecords(nullptr, 0, sizeof(SItem), CompareKeys), 0);
    // Null records are accepted only together with a count of 0.
    EXPECT_EQ(Classic_SortRecords(nullptr, 4, sizeof(SItem), CompareKeys), -1);
    // A missing comparison is refused even for a single record, which would never need comparing.
    EXPECT_EQ(Classic_SortRecords(&one, 1, sizeof(SItem), nullptr), -1);
    EXPECT_EQ(one.Key, 5);
}
