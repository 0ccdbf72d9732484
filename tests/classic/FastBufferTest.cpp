#include "FastBuffer.h"

#include "AllocationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

static_assert(!FastItem_IsPlain<TrackedItem>);

struct Vec3
{
    float X, Y, Z;
};
static_assert(FastItem_IsPlain<Vec3>);

// System allocation that records its requests and can be told to fail.
class FastBufferAlloc : public ::testing::Test
{
protected:
    CAllocationRecorder Allocations;
};

} // namespace

TEST(FastBuffer, GrowCapacityFollowsTheThresholds)
{
    struct Case
    {
        u32 Capacity, Needed, ItemSize, Expected;
    };
    const Case cases[] = {
        {0, 1, 4, 1},                    // small buffers grow to exactly the need
        {1, 2, 4, 2},                    // capacity 1: increment 0
        {100, 101, 4, 150},              // a half
        {10, 1000, 4, 1000},             // a need beyond the increment is taken as is
        {0x100000, 0x100001, 4, 0x180000}, // exactly 4 MiB: still a half
        {0x100001, 0x100002, 4, 0x140001}, // just above 4 MiB: a quarter
        {0x200000, 0x200001, 4, 0x280000}, // 8 MiB: a quarter
        {0x400000, 0x400001, 4, 0x500000}, // exactly 16 MiB: still a quarter
        {0x400001, 0x400002, 4, 0x480001}, // just above 16 MiB: an eighth
        {0x800000, 0x800001, 4, 0x900000}, // 32 MiB: an eighth
        {0x200000, 0x200001, 1, 0x300000}, // the thresholds are bytes, not items
        {0, 0x80000000u, 1, 0x80000000u},  // a need 2^31 ahead is still the need
        {0xF0000000u, 0xF0000001u, 1, 0xFFFFFFFFu}, // the sum never wraps below the need
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastBuffer_ComputeGrowCapacity(c.Capacity, c.Needed, c.ItemSize), c.Expected)
            << "capacity " << c.Capacity << " needed " << c.Needed << " item size " << c.ItemSize;
}

TEST(FastBuffer, AddGrowsByTheRuleAndKeepsItems)
{
    CFastBuffer<u32> buffer;
    EXPECT_EQ(buffer.Items, nullptr);
    std::vector<u32> capacities;
    for (u32 i = 0; i < 20; i++)
    {
        ASSERT_TRUE(buffer.Add(i * 3));
        if (capacities.empty() || capacities.back() != buffer.GetCapacity())
            capacities.push_back(buffer.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<u32>{1, 2, 3, 4, 6, 9, 13, 19, 28}));
    for (u32 i = 0; i < 20; i++)
        EXPECT_EQ(buffer[i], i * 3);
    EXPECT_EQ(*buffer.GetLast(), 57u);
    EXPECT_EQ(buffer.IndexOf(30), 10u);
    EXPECT_EQ(buffer.IndexOf(31), 0xFFFFFFFFu);
    // The first of equal items, on both sides of the blocks the search
    // compares at once.
    CFastBuffer<u32> many;
    for (u32 i = 0; i < 40; i++)
        ASSERT_TRUE(many.Add(i % 17));
    for (u32 value : {0u, 5u, 15u, 16u})
        EXPECT_EQ(many.IndexOf(value), value);
    ASSERT_TRUE(many.Add(99));
    EXPECT_EQ(many.IndexOf(99), 40u);
    EXPECT_EQ(many.IndexOf(98), 0xFFFFFFFFu);
}

TEST(FastBuffer, ReserveAndSetCountNeverShrink)
{
    CFastBuffer<u32> buffer;
    ASSERT_TRUE(buffer.Reserve(10));
    u32* const block = buffer.Items;
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    EXPECT_TRUE(buffer.Reserve(10));
    EXPECT_TRUE(buffer.Reserve(3));
    EXPECT_EQ(buffer.Items, block);
    ASSERT_TRUE(buffer.SetCount(8));
    ASSERT_TRUE(buffer.SetCount(2));
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    EXPECT_EQ(buffer.Items, block);
    buffer.Clear();
    EXPECT_EQ(buffer.Count, 0u);
    EXPECT_EQ(buffer.Items, block);
    // Growing past the capacity goes by the rule, not to the request alone.
    ASSERT_TRUE(buffer.SetCount(11));
    EXPECT_EQ(buffer.GetCapacity(), 15u);
    EXPECT_FALSE(buffer.SetCountRaw(16));
    EXPECT_TRUE(buffer.SetCountRaw(15));
    buffer.Free();
    EXPECT_EQ(buffer.Items, nullptr);
    EXPECT_EQ(buffer.Count, 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
}

TEST(FastBuffer, CopyTakesTheSourceCapacity)
{
    CFastBuffer<u32> source;
    ASSERT_TRUE(source.Reserve(10));
    for (u32 v : {7u, 8u, 9u})
        source.Add(v);
    CFastBuffer<u32> copy;
    copy.Add(1);
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetCapacity(), 10u);
    ASSERT_EQ(copy.Count, 3u);
    EXPECT_NE(copy.Items, source.Items);
    EXPECT_EQ(copy[0], 7u);
    EXPECT_EQ(copy[2], 9u);
    CFastBuffer<u32> constructed(source);
    EXPECT_EQ(constructed.GetCapacity(), 10u);
    EXPECT_EQ(constructed[1], 8u);
}

TEST(FastBuffer, MoveFromHandsTheOldBlockBack)
{
    CFastBuffer<u32> a, b;
    a.Reserve(4);
    a.Add(1);
    b.Reserve(7);
    b.Add(5);
    b.Add(6);
    u32* const aBlock = a.Items;
    u32* const bBlock = b.Items;
    a.MoveFrom(b);
    EXPECT_EQ(a.Items, bBlock);
    EXPECT_EQ(a.Count, 2u);
    EXPECT_EQ(a.GetCapacity(), 7u);
    EXPECT_EQ(b.Items, aBlock);
    EXPECT_EQ(b.Count, 0u);
    EXPECT_EQ(b.GetCapacity(), 4u);
}

TEST(FastBuffer, CompactFillSortInitReserve)
{
    CFastBuffer<u8> bytes;
    bytes.Reserve(100);
    bytes.Add(1);
    bytes.Add(2);
    ASSERT_TRUE(bytes.Compact());
    EXPECT_EQ(bytes.GetCapacity(), 2u);
    EXPECT_EQ(bytes[1], 2u);
    bytes.Fill(9);
    EXPECT_EQ(bytes[0], 9u);
    bytes.Clear();
    ASSERT_TRUE(bytes.Compact());
    EXPECT_EQ(bytes.Items, nullptr);

    struct Pair
    {
        u32 Key, Value;
    };
    CFastBuffer<Pair> pairs;
    ASSERT_TRUE(pairs.InitReserve(3));
    EXPECT_EQ(pairs.GetCapacity(), 3u);
    EXPECT_EQ(pairs.Count, 0u);
    for (u32 key : {3u, 1u, 2u})
        *pairs.AddSlot() = {key, key * 10};
    pairs.Sort([](const void* a, const void* b) {
        const u32 ka = static_cast<const Pair*>(a)->Key, kb = static_cast<const Pair*>(b)->Key;
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    });
    EXPECT_EQ(pairs[0].Key, 1u);
    EXPECT_EQ(pairs[2].Value, 30u);

    CFastBuffer<Vec3> vectors;
    ASSERT_TRUE(vectors.ReserveExact(5));
    EXPECT_EQ(vectors.GetCapacity(), 5u);
    EXPECT_EQ(vectors.GetLast(), nullptr);
}

TEST(FastBuffer, AddingAnItemOfItsOwnBlockWhileFull)
{
    CFastBuffer<TrackedItem> items;
    items.Add(TrackedItem(4));
    ASSERT_EQ(items.Count, items.GetCapacity());
    items.Add(items[0]);
    EXPECT_EQ(*items[1].Value, 4);
    CFastBuffer<u64> numbers;
    numbers.Add(0x1122334455667788u);
    numbers.Add(numbers[0]);
    EXPECT_EQ(numbers[1], 0x1122334455667788u);
}

// Beyond a megabyte, plain items are resized by the allocator: growing and
// shrinking keep every item, and an item of the block itself can be added.
TEST(FastBuffer, LargePlainBlocksKeepTheirItemsWhenResized)
{
    CFastBuffer<u32> numbers;
    const u32 large = u32(FastBuffer_ResizeInPlaceBytes / 4) + 7;
    for (u32 i = 0; i < large; i++)
        ASSERT_TRUE(numbers.Add(i * 3u));
    ASSERT_TRUE(numbers.Compact());
    ASSERT_EQ(numbers.GetCapacity(), large);
    ASSERT_TRUE(numbers.Add(numbers[5]));
    EXPECT_EQ(numbers[large], 15u);
    ASSERT_TRUE(numbers.Reserve(4 * large));
    ASSERT_TRUE(numbers.SetCount(large / 2));
    ASSERT_TRUE(numbers.Compact());
    ASSERT_EQ(numbers.Count, large / 2);
    for (u32 i = 0; i < numbers.Count; i++)
        ASSERT_EQ(numbers[i], i * 3u) << i;
}

TEST(FastBuffer, ConstructedSlotsLiveAsLongAsTheBlock)
{
    ASSERT_EQ(TrackedItem::Live, 0);
    {
        CFastBuffer<TrackedItem> items;
        for (int i = 0; i < 5; i++)
            ASSERT_TRUE(items.Add(TrackedItem(i)));
        // Every slot of the block is constructed, spare ones included.
        EXPECT_EQ(TrackedItem::Live, int(items.GetCapacity()));
        EXPECT_EQ(items.IndexOf(TrackedItem(3)), 3u);
        // A spare slot keeps what it held until it is reused.
        items.SetCount(2);
        items.SetCount(4);
        EXPECT_EQ(*items[3].Value, 3);
        // New slots beyond the old capacity are default-constructed.
        items.SetCount(20);
        EXPECT_EQ(*items[3].Value, 3);
        EXPECT_EQ(*items[19].Value, -1);
        EXPECT_EQ(TrackedItem::Live, int(items.GetCapacity()));

        CFastBuffer<TrackedItem> copy;
        copy.Copy(items);
        EXPECT_EQ(*copy[3].Value, 3);
        *copy[3].Value = 30;
        EXPECT_EQ(*items[3].Value, 3);
        copy.MoveFrom(items);
        EXPECT_EQ(*copy[3].Value, 3);
        items.Compact();
        EXPECT_EQ(items.Items, nullptr);
        copy.Free();
        EXPECT_EQ(TrackedItem::Live, 0);
        copy.Add(TrackedItem(1));
    }
    EXPECT_EQ(TrackedItem::Live, 0);
}

namespace {
struct FakeId
{
    u32 Value;
    bool operator==(const FakeId& other) const { return Value == other.Value; }
};
struct FakeNod
{
    FakeId Id;
    int Refs = 1;
    void Release() { Refs--; }
    const FakeId* GetIdPtr() const { return &Id; }
};
} // namespace

// Counted pointers are kept in constructed (null) slots, as the object model's are.
template <>
inline constexpr bool FastItem_IsPlain<FakeNod*> = false;

TEST(FastBuffer, NodPointersTruncateAndFindById)
{
    FakeNod a{{10}}, b{{20}}, c{{30}};
    CFastBuffer<FakeNod*> nods;
    for (FakeNod* nod : {&a, &b, static_cast<FakeNod*>(nullptr), &c})
        nods.Add(nod);
    EXPECT_EQ(nods.IndexOfId(FakeId{30}), 3u);
    EXPECT_EQ(nods.IndexOfId(FakeId{99}), 0xFFFFFFFFu);
    ASSERT_TRUE(nods.Truncate(1));
    EXPECT_EQ(nods.Count, 1u);
    EXPECT_EQ(a.Refs, 1);
    EXPECT_EQ(b.Refs, 0);
    EXPECT_EQ(c.Refs, 0);
    EXPECT_EQ(nods.Items[1], nullptr);
    // Slots beyond the count are null, also fresh ones.
    ASSERT_TRUE(nods.Reserve(10));
    for (u32 i = nods.Count; i < nods.GetCapacity(); i++)
        EXPECT_EQ(nods.Items[i], nullptr);
}

TEST_F(FastBufferAlloc, OverflowingByteSizeIsRefusedNeverShort)
{
    CFastBuffer<u64> buffer;
    buffer.Add(5);
    Allocations.Requests.clear();
    // 0x20000000 items of 8 bytes are 4 GiB: requested as 0xFFFFFFFF and refused
    // before the system is asked.
    EXPECT_FALSE(buffer.SetCount(0x20000000));
    EXPECT_FALSE(buffer.Reserve(0xFFFFFFFFu));
    EXPECT_TRUE(Allocations.Requests.empty());
    EXPECT_EQ(buffer.Count, 1u);
    EXPECT_EQ(buffer.GetCapacity(), 1u);
    EXPECT_EQ(buffer[0], 5u);

    CFastBuffer<Vec3> vectors;
    EXPECT_FALSE(vectors.SetCount(0x15555556)); // 12 x 0x15555556 passes 2^32 by 8
    EXPECT_TRUE(Allocations.Requests.empty());
    EXPECT_EQ(vectors.Items, nullptr);
}

TEST_F(FastBufferAlloc, FailedGrowthLeavesTheBufferAsItWas)
{
    CFastBuffer<TrackedItem> items;
    items.Add(TrackedItem(1));
    Allocations.FailuresLeft = 4; // the first try and the retry, twice
    EXPECT_FALSE(items.Add(TrackedItem(2)));
    EXPECT_EQ(items.AddSlot(), nullptr);
    EXPECT_EQ(items.Count, 1u);
    EXPECT_EQ(*items[0].Value, 1);
    EXPECT_TRUE(items.Add(TrackedItem(2)));
    EXPECT_EQ(*items[1].Value, 2);
}
