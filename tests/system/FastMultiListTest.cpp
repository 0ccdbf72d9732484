// CFastMultiList: lists kept contiguous in one flat array, items added, moved
// and removed across list boundaries, and the lookups over them.
#include "FastMultiList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// The tests compare these pointers and do not dereference them, so small made-up numbers serve as
// identities. P(0) is the null pointer, the same value Add expects in a new slot;
// MovesRemovesAndFindsItems stores it as an ordinary item.
const void* P(uintptr_t n)
{
    return reinterpret_cast<const void*>(n);
}

// The pointers of one list, sorted (the order inside a list is not kept by
// every operation).
std::vector<uintptr_t> Sorted(const CFastMultiList<SFastMultiListItem>& multi, u32 list)
{
    std::vector<uintptr_t> out;
    for (u32 p = 0; p < multi.GetCount(list); p++)
        out.push_back(reinterpret_cast<uintptr_t>(multi.Get(list, p).Pointer));
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the stored order, for the checks where the position inside the list is part of the
// expectation.
std::vector<uintptr_t> InOrder(const CFastMultiList<SFastMultiListItem>& multi, u32 list)
{
    std::vector<uintptr_t> out;
    for (u32 p = 0; p < multi.GetCount(list); p++)
        out.push_back(reinterpret_cast<uintptr_t>(multi.Get(list, p).Pointer));
    return out;
}

// Every list starts where the one before it ends, and the last ends the array.
void ExpectContiguous(const CFastMultiList<SFastMultiListItem>& multi)
{
    // The running sum of the counts. Counts of 3, 2 and 3 must give First values of 0, 3 and 5 and
    // a total of 8; an empty list adds nothing, so the list after it has the same First.
    u32 next = 0;
    for (u32 l = 0; l < multi.GetListCount(); l++)
    {
        EXPECT_EQ(multi.Lists.Items[l].First, next) << "list " << l;
        next += multi.Lists.Items[l].Count;
    }
    EXPECT_EQ(next, multi.GetTotalCount());
}

void Add(CFastMultiList<SFastMultiListItem>& multi, u32 list, uintptr_t value)
{
    SFastMultiListItem* item = multi.AddItem(list);
    // Guards the writes through item below. In a helper, ASSERT leaves Add alone: the calling test
    // goes on.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Pointer, nullptr) << "a new slot is cleared";
    item->Pointer = P(value);
    // The same number goes into both fields, so a test can see that they move together.
    item->Value = u32(value);
}

} // namespace

TEST(FastMultiListTest, AddedItemsJoinTheEndOfTheirList)
{
    CFastMultiList<SFastMultiListItem> multi;
    ASSERT_TRUE(multi.SetListCount(3));
    // In an order that makes every add cross boundaries.
    const struct
    {
        u32 List;
        uintptr_t Value;
    } adds[] = {{2, 20}, {2, 21}, {0, 1}, {1, 10}, {0, 2}, {2, 22}, {1, 11}, {0, 3}};
    for (const auto& add : adds)
        Add(multi, add.List, add.Value);
    ExpectContiguous(multi);
    EXPECT_EQ(InOrder(multi, 0), (std::vector<uintptr_t>{1, 2, 3})) << "adding keeps a list's order";
    // Only list 0 is checked in order, because nothing is added to a list before it. Adds to
    // earlier lists may reorder lists 1 and 2, so those are compared sorted.
    EXPECT_EQ(Sorted(multi, 1), (std::vector<uintptr_t>{10, 11}));
    EXPECT_EQ(Sorted(multi, 2), (std::vector<uintptr_t>{20, 21, 22}));
    EXPECT_EQ(multi.Get(0, 2).Value, 3u) << "the item's value travels with it";
    EXPECT_EQ(multi.AddItem(3), nullptr) << "no such list";
}

TEST(FastMultiListTest, AddingToTheFirstOfManyListsMovesOneItemPerList)
{
    CFastMultiList<SFastMultiListItem> multi;
    ASSERT_TRUE(multi.SetListCount(1000));
    for (u32 l = 0; l < 1000; l++)
        Add(multi, l, 1000 + l);
    // One more item in list 0 pushes the start of the other 999 lists along by one. Each of those
    // holds a single item, so its content can be compared exactly.
    Add(multi, 0, 1);
    ExpectContiguous(multi);
    EXPECT_EQ(InOrder(multi, 0), (std::vector<uintptr_t>{1000, 1}));
    for (u32 l = 1; l < 1000; l++)
        ASSERT_EQ(InOrder(multi, l), std::vector<uintptr_t>{1000 + l}) << "list " << l;
}

TEST(FastMultiListTest, MovesRemovesAndFindsItems)
{
    CFastMultiList<SFastMultiListItem> multi;
    ASSERT_TRUE(multi.SetListCount(4));
    for (u32 l = 0; l < 4; l++)
        for (u32 i = 0; i < 3; i++)
            ASSERT_TRUE(multi.AddValue({P(10 * l + i), 0}, l));
    ExpectContiguous(multi);
    EXPECT_EQ(Sorted(multi, 0), (std::vector<uintptr_t>{0, 1, 2}));

    // Towards a later list it becomes that list's first item.
    EXPECT_EQ(multi.MoveItem(1, 0, 3), 0u);
    EXPECT_EQ(multi.Get(3, 0).Pointer, P(1));
    // Towards an earlier one, that list's last.
    const u32 at = multi.MoveItem(0, 3, 1);
    // List 1 had three items and now has four, so the expected position is 3.
    EXPECT_EQ(at, multi.GetCount(1) - 1);
    EXPECT_EQ(multi.Get(1, at).Pointer, P(1));
    ExpectContiguous(multi);
    EXPECT_EQ(Sorted(multi, 0), (std::vector<uintptr_t>{0, 2}));
    EXPECT_EQ(Sorted(multi, 1), (std::vector<uintptr_t>{1, 10, 11, 12}));
    EXPECT_EQ(Sorted(multi, 3), (std::vector<uintptr_t>{30, 31, 32}));

    // 9 is no valid list or position here, so the checks below pass only if FindValue wrote both
    // outputs.
    u32 list = 9;
    u32 position = 9;
    ASSERT_TRUE(multi.FindValue(P(11), &list, &position));
    EXPECT_EQ(list, 1u);
    EXPECT_EQ(multi.Get(list, position).Pointer, P(11));
    // The position comes before the list, as in MoveItem.
    multi.RemoveItem(position, list);
    EXPECT_FALSE(multi.FindValue(P(11), &list, &position));
    multi.RemoveItem(0, 3);
    ExpectContiguous(multi);
    // Twelve items were added and two removed; the two moves leave the total alone.
    EXPECT_EQ(multi.GetTotalCount(), 10u);
    EXPECT_EQ(Sorted(multi, 1), (std::vector<uintptr_t>{1, 10, 12}));
    EXPECT_EQ(multi.GetCount(3), 2u);
    EXPECT_FALSE(multi.AddValue({P(99), 0}, 4));
}

TEST(FastMultiListTest, ResizingClearingAndTheCursor)
{
    CFastMultiList<SFastMultiListItem> multi;
    EXPECT_EQ(multi.AddItem(0), nullptr) << "no lists yet";
    ASSERT_TRUE(multi.SetListCount(3));
    Add(multi, 0, 1);
    Add(multi, 1, 2);
    Add(multi, 2, 3);
    // Dropped lists' items join the new last list.
    ASSERT_TRUE(multi.SetListCount(2));
    EXPECT_EQ(Sorted(multi, 1), (std::vector<uintptr_t>{2, 3}));
    ASSERT_TRUE(multi.SetListCount(4));
    EXPECT_EQ(multi.GetCount(3), 0u) << "new lists are empty";
    Add(multi, 3, 4);
    ExpectContiguous(multi);
    EXPECT_EQ(multi.ResetCursor(), 4u);
    // After a reset the cursor holds position 0 and the no-list marker, not list 0.
    EXPECT_EQ(multi.CursorPosition, 0u);
    EXPECT_EQ(multi.CursorList, FastMultiList_NoList);

    // Clear drops the items but keeps the four lists, so the add to list 2 below needs no new
    // SetListCount.
    multi.Clear();
    EXPECT_EQ(multi.GetListCount(), 4u);
    EXPECT_EQ(multi.GetTotalCount(), 0u);
    ExpectContiguous(multi);
    Add(multi, 2, 5);
    EXPECT_EQ(InOrder(multi, 2), std::vector<uintptr_t>{5});
}
