/*
 * Checks CFastHashTable, an open-addressing map from u32 keys to u32 values. A key starts at its
 * remainder by the slot count and moves on to the next slot, wrapping at the end, until it is
 * found or a free slot stops the search. The tests use small tables, mostly of 11 slots, so that
 * the collisions can be worked out by hand. They also follow the pairs through rehashing,
 * resetting and rebuilding, which change where a key belongs.
 */
#include "FastHashTable.h"

#include "ClassicPrime.h"

#include <gtest/gtest.h>

TEST(FastHashTable, SlotCountsComeFromTheExpectedCount)
{
    EXPECT_EQ(CFastHashTable(0).GetSlotCount(), 11u);
    EXPECT_EQ(CFastHashTable(8).GetSlotCount(), 11u);
    // The expected count stays below three quarters of the slots, so filling up to it needs no
    // rehash: 30 x 4 = 120 is less than 41 x 3 = 123.
    EXPECT_EQ(CFastHashTable(30).GetSlotCount(), 41u);
    EXPECT_EQ(CFastHashTable(100).GetSlotCount(), 137u);
    CFastHashTable empty;
    EXPECT_EQ(empty.GetSlotCount(), 0u);
    EXPECT_EQ(empty.Slots, nullptr);
}

TEST(FastHashTable, EmptyTableFindsNothing)
{
    CFastHashTable empty;
    u32 value = 77;
    EXPECT_FALSE(empty.Find(5, &value));
    // A miss leaves the caller's value untouched.
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(empty.FindSlot(5), 0xFFFFFFFFu);
    CFastHashTable sized(4);
    // Key 0 is an ordinary key and must not match a slot that is free.
    EXPECT_EQ(sized.FindSlot(0), 0xFFFFFFFFu);
}

TEST(FastHashTable, CollidingKeysProbeToTheNextSlot)
{
    CFastHashTable table(0); // 11 slots
    ASSERT_TRUE(table.Insert(5, 50));
    ASSERT_TRUE(table.Insert(16, 160)); // 16 mod 11 = 5: lands in slot 6
    ASSERT_TRUE(table.Insert(10, 100)); // slot 10; the probe of 21 wraps to 0
    ASSERT_TRUE(table.Insert(21, 210));
    EXPECT_EQ(table.FindSlot(5), 5u);
    EXPECT_EQ(table.FindSlot(16), 6u);
    EXPECT_EQ(table.FindSlot(21), 0u);
    EXPECT_EQ(table.FindSlot(27), 0xFFFFFFFFu); // 27 mod 11 = 5: stops at slot 7, free
    u32 value = 0;
    EXPECT_TRUE(table.Find(16, &value));
    EXPECT_EQ(value, 160u);
    EXPECT_TRUE(table.Find(21, &value));
    EXPECT_EQ(value, 210u);
    // Duplicates are not looked for: the first along the probe is found.
    ASSERT_TRUE(table.Insert(5, 51));
    // The second 5 passes slots 5 and 6 and settles in slot 7, so it counts as a pair of its own.
    EXPECT_EQ(table.GetCount(), 5u);
    EXPECT_TRUE(table.Find(5, &value));
    EXPECT_EQ(value, 50u);
}

TEST(FastHashTable, RehashesAtThreeQuartersFull)
{
    CFastHashTable table(0);
    for (u32 key = 0; key < 9; key++)
        ASSERT_TRUE(table.Insert(key * 7, key));
    // The ninth insert was made while 8 were stored: no rehash (32 < 33).
    EXPECT_EQ(table.GetSlotCount(), 11u);
    // The tenth, made while 9 are stored, first rehashes to ComputeSize (20).
    ASSERT_TRUE(table.Insert(1000, 99));
    // 9 x 4 = 36 has passed 11 x 3 = 33, so the slots are replaced before the new pair goes in.
    EXPECT_EQ(table.GetSlotCount(), 29u);
    EXPECT_EQ(table.GetCount(), 10u);
    // Each old pair must have been placed anew: 56 starts at slot 1 of 11 but at slot 27 of 29.
    for (u32 key = 0; key < 9; key++)
    {
        u32 value = 0;
        EXPECT_TRUE(table.Find(key * 7, &value));
        EXPECT_EQ(value, key);
    }
    // A default table makes its slots on the first insert.
    CFastHashTable lazy;
    ASSERT_TRUE(lazy.Insert(3, 4));
    // The size is asked for twice the count after the insert: 2 x (0 + 1) = 2 here, 2 x (9 + 1) =
    // 20 above.
    EXPECT_EQ(lazy.GetSlotCount(), FastHashTable_ComputeSize(2));
}

TEST(FastHashTable, TheFreeKeyCannotBeStored)
{
    CFastHashTable table(0);
    // This key marks a free slot, so a pair stored under it could not be told from an empty place.
    EXPECT_FALSE(table.Insert(0xFFFFFFFFu, 1));
    EXPECT_EQ(table.GetCount(), 0u);
    u32 value = 0;
    // The free slots hold this very key, yet the search must not report one as a hit.
    EXPECT_FALSE(table.Find(0xFFFFFFFFu, &value));
}

TEST(FastHashTable, ResetShrinksButNeverGrows)
{
    CFastHashTable table(100);
    for (u32 key = 0; key < 50; key++)
        table.Insert(key, key);
    // 0xFFFFFFFF asks for no new size: the pairs go and the slots stay.
    table.Reset(0xFFFFFFFFu);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetSlotCount(), 137u);
    u32 value = 0;
    EXPECT_FALSE(table.Find(3, &value));
    table.Reset(1000); // larger: keeps the storage
    EXPECT_EQ(table.GetSlotCount(), 137u);
    table.Insert(3, 30);
    table.Reset(5);
    EXPECT_EQ(table.GetSlotCount(), 11u);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_FALSE(table.Find(3, &value));
    // The smaller storage must be ready for use, with every slot marked free.
    EXPECT_TRUE(table.Insert(3, 31));
    EXPECT_TRUE(table.Find(3, &value));
    EXPECT_EQ(value, 31u);
}

TEST(FastHashTable, ValuePointerIsNullForAnAbsentKey)
{
    CFastHashTable empty;
    EXPECT_EQ(empty.GetValuePtr(5), nullptr);
    EXPECT_FALSE(empty.Contains(5));
    CFastHashTable table(0);
    ASSERT_TRUE(table.Insert(5, 50));
    ASSERT_TRUE(table.Insert(16, 160));
    EXPECT_EQ(table.GetValuePtr(27), nullptr); // same probe start, not stored
    // Points at the value inside the slot, so a write through it changes what Find returns. A
    // rehash moves the pairs, so don't keep the pointer across an insert.
    u32* const value = table.GetValuePtr(16);
    ASSERT_NE(value, nullptr);
    *value = 161;
    u32 found = 0;
    EXPECT_TRUE(table.Find(16, &found));
    EXPECT_EQ(found, 161u);
    table.Clear();
    EXPECT_FALSE(table.Contains(5));
    EXPECT_EQ(table.GetSlotCount(), 11u);
}

TEST(FastHashTable, RebuildKeepsEveryPairOverTheNewSlots)
{
    CFastHashTable source(0);
    // 5, 16 and 27 all start at slot 5 of 11, so the source holds a run of collisions.
    for (u32 key : {5u, 16u, 27u, 3u})
        ASSERT_TRUE(source.Insert(key, key * 10));
    CFastHashTable copy;
    // 0xFFFFFFFF lets the table choose its size from the four pairs of the source.
    ASSERT_TRUE(copy.RebuildFrom(source, 0xFFFFFFFFu));
    EXPECT_EQ(copy.GetSlotCount(), FastHashTable_ComputeSize(4));
    EXPECT_EQ(copy.GetCount(), 4u);
    // Too few slots for the pairs, or a table rebuilt from itself: refused, unchanged.
    EXPECT_FALSE(copy.RebuildFrom(source, 4));
    EXPECT_FALSE(copy.RebuildFrom(copy, 0xFFFFFFFFu));
    ASSERT_TRUE(source.Grow(100));
    EXPECT_EQ(source.GetSlotCount(), 137u);
    for (CFastHashTable* table : {&copy, &source})
        for (u32 key : {5u, 16u, 27u, 3u})
        {
            u32 value = 0;
            EXPECT_TRUE(table->Find(key, &value));
            EXPECT_EQ(value, key * 10);
        }
}
