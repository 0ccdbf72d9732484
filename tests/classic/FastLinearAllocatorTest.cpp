/*
 * Checks CFastLinearAllocator, which serves requests one behind the other from a block the caller
 * supplies, and CFastLinearAllocatorScope, which takes the allocator back to where the scope
 * began. The fixture's block is only 64 bytes, so offsets can be compared exactly and a full block
 * is easy to reach. Typed arrays come back as spans that are either complete or empty. Cleanups
 * recorded in a scope run when it ends, before their memory is given back.
 */
#include "FastLinearAllocator.h"
#include "GmVec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An allocator over a 64-byte block of its own.
class LinearAllocator : public ::testing::Test
{
protected:
    alignas(8) u8 Block[64] = {};
    // Must stay below Block, whose address it takes.
    CFastLinearAllocator Allocator{Block, sizeof(Block)};
};

bool IsAligned4(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 3) == 0;
}

} // namespace

TEST_F(LinearAllocator, SizesRoundUpToFourAndKeepAlignment)
{
    struct Case
    {
        u32 Size, Advance;
    };
    // The zero-size request returns the current position, offset 16, without using anything, so
    // the 7 bytes after it start at the same place.
    const Case cases[] = {{5, 8}, {1, 4}, {4, 4}, {0, 0}, {7, 8}, {12, 12}};
    u32 used = 0;
    for (const Case& c : cases)
    {
        void* p = Allocator.Alloc(c.Size);
        ASSERT_NE(p, nullptr) << c.Size;
        EXPECT_EQ(p, Block + used);
        EXPECT_TRUE(IsAligned4(p));
        used += c.Advance;
        EXPECT_EQ(Allocator.GetUsedSize(), used) << "after " << c.Size;
    }
    EXPECT_EQ(Allocator.GetCapacity(), 64u);
}

TEST_F(LinearAllocator, OverflowReturnsNullAndChangesNothing)
{
    ASSERT_NE(Allocator.Alloc(60), nullptr);
    EXPECT_EQ(Allocator.Alloc(5), nullptr); // 60 + 8 > 64
    EXPECT_EQ(Allocator.GetUsedSize(), 60u);
    EXPECT_EQ(Allocator.Alloc(0xFFFFFFFFu), nullptr); // must not wrap to a small size
    // Rounding up adds 3: 0xFFFFFFFD + 3 wraps to 0 in 32 bits and would look like an empty
    // request.
    EXPECT_EQ(Allocator.Alloc(0xFFFFFFFDu), nullptr);
    EXPECT_EQ(Allocator.GetUsedSize(), 60u);
    EXPECT_EQ(Allocator.Alloc(4), Block + 60); // exactly to the end still fits
    EXPECT_EQ(Allocator.GetUsedSize(), 64u);
    Allocator.Reset();
    EXPECT_EQ(Allocator.GetUsedSize(), 0u);
    EXPECT_EQ(Allocator.Alloc(64), Block);
}

TEST_F(LinearAllocator, Vec3ArraysAreWholeOrEmpty)
{
    SFastSpan<GmVec3> five, more, huge;
    Allocator.AllocVec3Array(five, 5);
    EXPECT_EQ(static_cast<void*>(five.Items), Block);
    EXPECT_EQ(five.Count, 5u);
    // Five vectors of 12 bytes leave 4 of the 64.
    EXPECT_EQ(Allocator.GetUsedSize(), 60u);
    Allocator.AllocVec3Array(more, 1); // 12 bytes > the 4 left
    EXPECT_EQ(more.Items, nullptr);
    EXPECT_EQ(more.Count, 0u);
    Allocator.Reset();
    // 12 x 0x40000000 is 3 x 2^32, whose low 32 bits are 0.
    Allocator.AllocVec3Array(huge, 0x40000000u); // the byte count must not wrap
    EXPECT_EQ(huge.Items, nullptr);
    EXPECT_EQ(huge.Count, 0u);
    EXPECT_EQ(Allocator.GetUsedSize(), 0u);
}

TEST(LinearAllocatorEmpty, ServesNothingUntilGivenABlock)
{
    CFastLinearAllocator allocator;
    EXPECT_EQ(allocator.Alloc(4), nullptr);
    EXPECT_EQ(allocator.GetCapacity(), 0u);
    alignas(4) u8 block[16];
    allocator.Init(block, sizeof(block));
    EXPECT_EQ(allocator.Alloc(4), block);
    // Without arguments, Init lets go of the block, and requests fail again.
    allocator.Init();
    EXPECT_EQ(allocator.GetBlock(), nullptr);
    EXPECT_EQ(allocator.Alloc(4), nullptr);
}

TEST_F(LinearAllocator, ScopesRewindToWhereTheyStarted)
{
    // Use from before the scope, so that the rewind must stop at 8 and not at 0.
    Allocator.Alloc(8);
    {
        CFastLinearAllocatorScope outer(Allocator);
        SFastSpan<u32> numbers;
        outer.AllocNat32Array(numbers, 3);
        ASSERT_NE(numbers.Items, nullptr);
        EXPECT_EQ(numbers.Count, 3u);
        EXPECT_EQ(reinterpret_cast<u8*>(numbers.Items), Block + 8);
        {
            CFastLinearAllocatorScope inner(Allocator);
            SFastSpan<u8> bytes;
            inner.AllocBytes(bytes, 5);
            EXPECT_EQ(bytes.Count, 5u);
            // 8 + 3 x 4 = 20 for the outer scope, then 5 bytes rounded up to 8.
            EXPECT_EQ(Allocator.GetUsedSize(), 28u);
        }
        // The inner scope gave back its own 8 bytes and left the outer array alone.
        EXPECT_EQ(Allocator.GetUsedSize(), 20u);
        // A request that does not fit gives an empty span and leaves the use as it was.
        SFastSpan<u32> tooMany;
        outer.AllocNat32Array(tooMany, 100);
        EXPECT_EQ(tooMany.Items, nullptr);
        EXPECT_EQ(tooMany.Count, 0u);
        outer.AllocNat32Array(tooMany, 0x40000000); // 4 GiB: the byte size must not wrap
        EXPECT_EQ(tooMany.Items, nullptr);
        EXPECT_EQ(Allocator.GetUsedSize(), 20u);
    }
    EXPECT_EQ(Allocator.GetUsedSize(), 8u);
}

namespace {
// Global because a cleanup receives nothing but its payload; a test clears it before use.
std::vector<int> g_Cleaned;
void RecordCleanup(void* payload)
{
    g_Cleaned.push_back(*static_cast<int*>(payload));
}
} // namespace

TEST_F(LinearAllocator, CleanupsRunNewestFirstBeforeTheRewind)
{
    g_Cleaned.clear();
    {
        CFastLinearAllocatorScope scope(Allocator);
        for (int i = 1; i <= 2; i++)
        {
            // Returns the payload's storage, which is filled in afterwards: the callback reads it
            // only when the scope ends.
            int* payload = static_cast<int*>(scope.AddCleanup(RecordCleanup, sizeof(int)));
            ASSERT_NE(payload, nullptr);
            EXPECT_TRUE(IsAligned4(payload));
            *payload = i;
        }
        // A record left behind by this failed call would run a cleanup without a payload.
        EXPECT_EQ(scope.AddCleanup(RecordCleanup, 64), nullptr); // does not fit: not recorded
        EXPECT_TRUE(g_Cleaned.empty());
    }
    // The values are intact, so both cleanups ran while their payloads were still in place.
    EXPECT_EQ(g_Cleaned, (std::vector<int>{2, 1}));
    EXPECT_EQ(Allocator.GetUsedSize(), 0u);
}
