/*
 * Checks CFastArray, whose block is resized to the exact count, with plain numbers, pointers and
 * TrackedItem, whose Live counter shows how many items exist. The tests cover resizing, removing,
 * inserting, copying and freeing, along with requests that must be refused without changing the
 * array. Several results depend on earlier calls in the same test, so the order of the steps
 * matters.
 */
#include "FastArray.h"

#include "AllocationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u32> Values(const CFastArray<u32>& array)
{
    // The range covers Count items, so comparing the result checks the count as well as the
    // values.
    return std::vector<u32>(array.begin(), array.end());
}

CFastArray<u32> MakeArray(std::initializer_list<u32> values)
{
    CFastArray<u32> array;
    for (u32 v : values)
        array.Add(v);
    return array;
}

} // namespace

TEST(FastArray, SetCountIsExact)
{
    CFastArray<u32> array;
    ASSERT_TRUE(array.SetCount(3));
    for (u32 i = 0; i < 3; i++)
        array[i] = i + 1;
    u32* const block = array.Items;
    EXPECT_TRUE(array.SetCount(3)); // same count: nothing happens
    EXPECT_EQ(array.Items, block);
    ASSERT_TRUE(array.SetCount(5));
    EXPECT_EQ(array.Count, 5u);
    EXPECT_EQ(array[2], 3u);
    ASSERT_TRUE(array.SetCount(2));
    EXPECT_EQ(Values(array), (std::vector<u32>{1, 2}));
    ASSERT_TRUE(array.SetCount(0));
    // An empty array holds no block at all.
    EXPECT_EQ(array.Items, nullptr);
    u32* first = array.GrowBy(2);
    ASSERT_NE(first, nullptr);
    // The array was empty, so the first new item is also the first of the block.
    EXPECT_EQ(first, array.Items);
    // Null here means that nothing was added, not that memory ran out: the array still has its two
    // items.
    EXPECT_EQ(array.GrowBy(0), nullptr);
}

TEST(FastArray, RemoveRangeKeepsTheOthersInOrder)
{
    struct Case
    {
        u32 Start, N;
        std::vector<u32> Expected;
    };
    const Case cases[] = {
        {1, 2, {10, 40, 50}},   // two from the middle
        {0, 1, {20, 30, 40, 50}},
        {4, 1, {10, 20, 30, 40}},
        {3, 9, {10, 20, 30}},   // a range past the end is cut at the end
        {5, 1, {10, 20, 30, 40, 50}}, // starting at the end removes nothing
        {2, 0, {10, 20, 30, 40, 50}},
    };
    for (const Case& c : cases)
    {
        CFastArray<u32> array = MakeArray({10, 20, 30, 40, 50});
        // Succeeds also when the range is empty or starts at the end.
        ASSERT_TRUE(array.RemoveRange(c.Start, c.N));
        EXPECT_EQ(Values(array), c.Expected) << "start " << c.Start << " n " << c.N;
    }
    CFastArray<u32> array = MakeArray({10, 20, 30, 40, 50});
    ASSERT_TRUE(array.RemoveRange(0, 5));
    // Removing every item gives the block up, as SetCount(0) does.
    EXPECT_EQ(array.Items, nullptr);
    EXPECT_EQ(array.Count, 0u);
}

TEST(FastArray, InsertOpenSlotIndexOf)
{
    CFastArray<u32> array = MakeArray({1, 2, 3});
    ASSERT_TRUE(array.InsertAt(0, 0));
    // Position 4 equals the count after the first insert, so this appends. The slot opened at 2
    // then moves 2, 3 and 4 up by one.
    ASSERT_TRUE(array.InsertAt(4, 4));
    *array.OpenSlotAt(2) = 9;
    EXPECT_EQ(Values(array), (std::vector<u32>{0, 1, 9, 2, 3, 4}));
    // A position beyond the count is refused and changes nothing.
    EXPECT_EQ(array.OpenSlotAt(7), nullptr);
    EXPECT_FALSE(array.InsertAt(100, 1));
    EXPECT_EQ(array.Count, 6u);
    // Adding an item of the array itself.
    ASSERT_TRUE(array.Add(array[2]));
    // The argument refers into the block that has to grow for it, so its value must survive the
    // move.
    EXPECT_EQ(array[6], 9u);
    // The fill value is itself one of the items being overwritten.
    array.Fill(array[0]);
    EXPECT_EQ(Values(array), (std::vector<u32>(7, 0)));

    int a = 0, b = 0;
    CFastArray<int*> pointers;
    pointers.Add(&a);
    pointers.Add(&b);
    EXPECT_EQ(pointers.IndexOf(&b), 1u);
    EXPECT_EQ(pointers.IndexOf(nullptr), 0xFFFFFFFFu);
}

TEST(FastArray, ConstructedItemsAreNeverLeaked)
{
    ASSERT_EQ(TrackedItem::Live, 0);
    {
        CFastArray<TrackedItem> array;
        ASSERT_TRUE(array.SetCount(3));
        EXPECT_EQ(*array[2].Value, -1); // new items are default-constructed
        EXPECT_EQ(TrackedItem::Live, 3);
        for (int i = 0; i < 3; i++)
            *array[i].Value = i;
        // Gives 0, 7, 1, 2; removing index 2 then takes out the 1. The temporary is gone by the
        // end of its statement, so three items live.
        array.InsertAt(1, TrackedItem(7));
        array.RemoveRange(2, 1);
        EXPECT_EQ(TrackedItem::Live, 3);
        EXPECT_EQ(*array[0].Value, 0);
        EXPECT_EQ(*array[1].Value, 7);
        EXPECT_EQ(*array[2].Value, 2);
        CFastArray<TrackedItem> copy(array);
        EXPECT_EQ(TrackedItem::Live, 6);
        EXPECT_EQ(*copy[1].Value, 7);
        // Shrinking destroys the two items cut off at once: 6 - 2 = 4.
        copy.SetCount(1);
        EXPECT_EQ(TrackedItem::Live, 4);
        array.Free();
        EXPECT_EQ(TrackedItem::Live, 1);
    }
    EXPECT_EQ(TrackedItem::Live, 0);
}

TEST(FastArray, DeleteAllDeletesOwnedObjects)
{
    ASSERT_EQ(TrackedItem::Live, 0);
    CFastArray<TrackedItem*> owned;
    owned.Add(new TrackedItem(1));
    // A null entry must be passed over by DeleteAll.
    owned.Add(nullptr);
    owned.Add(new TrackedItem(2));
    EXPECT_EQ(TrackedItem::Live, 2);
    owned.DeleteAll();
    EXPECT_EQ(TrackedItem::Live, 0);
    EXPECT_EQ(owned.Items, nullptr);
    EXPECT_EQ(owned.Count, 0u);
}

TEST(FastArray, OverflowingByteSizeIsRefused)
{
    CAllocationRecorder allocations;
    CFastArray<u64> array;
    array.SetCount(2);
    // Forgets the request of the valid SetCount, so that any entry found later comes from the
    // refused calls.
    allocations.Requests.clear();
    EXPECT_FALSE(array.SetCount(0x20000000)); // 4 GiB of 8-byte items
    // 2 + 0xFFFFFFFF wraps to 1 in 32 bits, which would pass for a shrink.
    EXPECT_EQ(array.GrowBy(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(allocations.Requests.empty());
    EXPECT_EQ(array.Count, 2u);
}
