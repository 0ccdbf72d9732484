/*
 * Checks that CFastIndexPool hands out rising indices, reuses freed ones last first through a list
 * threaded through Slots, and ignores a free of an index not in use.
 */
#include "FastIndexPool.h"

#include <gtest/gtest.h>

TEST(FastIndexPool, FreedIndicesAreReusedLastFirst)
{
    CFastIndexPool pool;
    EXPECT_EQ(pool.Alloc(), 0u);
    EXPECT_EQ(pool.Alloc(), 1u);
    EXPECT_EQ(pool.Alloc(), 2u);
    u32 index = 1;
    pool.Free(&index);
    // Free overwrites the caller's index, so the same variable cannot release the slot twice.
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_EQ(pool.GetUsedCount(), 2u);
    EXPECT_EQ(pool.Alloc(), 1u);

    u32 a = 0, b = 2;
    pool.Free(&a);
    pool.Free(&b);
    EXPECT_EQ(pool.FreeHead, 2);
    EXPECT_EQ(pool.Slots[2], 0); // the free list runs 2 -> 0 -> end
    EXPECT_EQ(pool.Slots[0], -1);
    EXPECT_EQ(pool.Alloc(), 2u);
    EXPECT_EQ(pool.Alloc(), 0u);
    // The free list is used up, so the pool grows by a new index.
    EXPECT_EQ(pool.Alloc(), 3u);
    EXPECT_EQ(pool.GetUsedCount(), 4u);
}

TEST(FastIndexPool, FreeingAnIndexNotInUseChangesNothing)
{
    CFastIndexPool pool;
    pool.Alloc();
    pool.Alloc();
    u32 first = 0, again = 0, outside = 9, cleared = 0xFFFFFFFFu;
    pool.Free(&first);
    pool.Free(&again); // a second free must not loop the free list
    pool.Free(&outside);
    pool.Free(&cleared);
    EXPECT_EQ(again, 0xFFFFFFFFu);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
    EXPECT_EQ(pool.Alloc(), 0u);
    // Index 0 was listed only once despite two frees, so the next one is new.
    EXPECT_EQ(pool.Alloc(), 2u);
}
