#include "FastPtrStack.h"

#include "ClassicMem.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(FastPtrStack, CommitTurnsOffsetsIntoAddresses)
{
    struct Record20
    {
        u8 Bytes[20];
    };
    CFastPtrStack stack;
    u32* numbers = reinterpret_cast<u32*>(std::uintptr_t(stack.Total));
    ASSERT_TRUE(stack.Push(&numbers, 3 * 4));
    Record20* records = reinterpret_cast<Record20*>(std::uintptr_t(stack.Total));
    ASSERT_TRUE(stack.Push(&records, 2 * 20));
    EXPECT_EQ(stack.Total, 52u);
    void* block = nullptr;
    void* committed = stack.Commit(&block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(committed, block);
    EXPECT_EQ(static_cast<void*>(numbers), block);
    EXPECT_EQ(reinterpret_cast<u8*>(records), static_cast<u8*>(block) + 12);
    records[1].Bytes[19] = 1; // the whole layout lies inside the block
    ClassicMem_Free(block);

    stack.Clear();
    EXPECT_EQ(stack.Total, 0u);
    EXPECT_EQ(stack.RecordCount, 0u);
    EXPECT_EQ(stack.Commit(&block), nullptr);
    EXPECT_EQ(block, nullptr);
}

TEST(FastPtrStack, LimitsAreRefused)
{
    CFastPtrStack stack;
    void* pointers[33] = {};
    for (u32 i = 0; i < 32; i++)
        ASSERT_TRUE(stack.Push(&pointers[i], 1));
    EXPECT_FALSE(stack.Push(&pointers[32], 1));
    EXPECT_EQ(stack.RecordCount, 32u);

    CFastPtrStack big;
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_TRUE(big.Push(&first, 0xFFFFFFF0u));
    EXPECT_FALSE(big.Push(&second, 0x20)); // the total would wrap
    EXPECT_EQ(big.Total, 0xFFFFFFF0u);
    // A block that cannot be had leaves null pointers, not offsets.
    first = reinterpret_cast<void*>(std::uintptr_t(16));
    EXPECT_EQ(big.Commit(nullptr), nullptr);
    EXPECT_EQ(first, nullptr);
}
