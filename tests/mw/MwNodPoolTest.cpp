// The nod pool: blocks by size class, reuse without new slabs, nods made
// together lying together after any order of freeing, frees from other
// threads, and the nods' own storage.
#include "MwNodPool.h"

#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// Many more blocks than one slab holds, so that every test crosses slabs.
constexpr u32 ManyBlocks = 3 * MwNodPool_SlabBytes / 64;

std::vector<void*> AllocateMany(std::size_t size, u32 count)
{
    std::vector<void*> blocks;
    for (u32 i = 0; i < count; i++)
        blocks.push_back(CMwNodPool::Allocate(size));
    return blocks;
}

void FreeAll(const std::vector<void*>& blocks, std::size_t size)
{
    for (void* block : blocks)
        CMwNodPool::Free(block, size);
}

std::set<std::uintptr_t> SlabsOf(const std::vector<void*>& blocks)
{
    std::set<std::uintptr_t> slabs;
    for (void* block : blocks)
        slabs.insert(std::uintptr_t(block) & ~std::uintptr_t(MwNodPool_SlabBytes - 1));
    return slabs;
}

// Steps where the next block lies below the one before.
u32 CountDescents(const std::vector<void*>& blocks)
{
    u32 descents = 0;
    for (size_t i = 1; i < blocks.size(); i++)
        descents += std::uintptr_t(blocks[i]) < std::uintptr_t(blocks[i - 1]) ? 1 : 0;
    return descents;
}

TEST(MwNodPoolTest, BlocksAreDistinctAlignedWholeAndReusedWithoutNewSlabs)
{
    constexpr std::size_t size = 56; // the 64-byte class: a small nod's size
    std::vector<void*> blocks = AllocateMany(size, ManyBlocks);
    const u32 slabs = CMwNodPool::GetSlabCount(size);
    EXPECT_GE(slabs, 3u);
    // Each block is its own: filled with its number, every one reads back.
    for (u32 i = 0; i < ManyBlocks; i++)
    {
        EXPECT_EQ(std::uintptr_t(blocks[i]) % 64, 0u) << i;
        std::memset(blocks[i], int(i & 0xFF), size);
    }
    for (u32 i = 0; i < ManyBlocks; i++)
    {
        const u8* bytes = static_cast<const u8*>(blocks[i]);
        ASSERT_TRUE(std::all_of(bytes, bytes + size, [&](u8 b) { return b == u8(i & 0xFF); })) << i;
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());

    const u32 freeBefore = CMwNodPool::GetFreeCount(size);
    FreeAll(blocks, size);
    EXPECT_EQ(CMwNodPool::GetFreeCount(size), freeBefore + ManyBlocks);
    // The same number again comes from the same slabs (the walk goes on from
    // where it stood, so not necessarily from the same blocks).
    const std::vector<void*> again = AllocateMany(size, ManyBlocks);
    EXPECT_EQ(CMwNodPool::GetSlabCount(size), slabs);
    EXPECT_EQ(SlabsOf(again), SlabsOf(blocks));
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
    FreeAll(again, size);
}

// Blocks taken after a tree went in any order lie in address order, slab by
// slab, as the first ones did: a load's nods stay together in memory.
TEST(MwNodPoolTest, BlocksTakenAfterShuffledFreesFollowTheAddressOrder)
{
    constexpr std::size_t size = 48;
    std::vector<void*> blocks = AllocateMany(size, ManyBlocks);
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    FreeAll(blocks, size);
    const std::vector<void*> again = AllocateMany(size, ManyBlocks);
    // A descent only where the walk passes to another slab or starts the
    // chain again.
    EXPECT_LE(CountDescents(again), CMwNodPool::GetSlabCount(size) + 1);
    FreeAll(again, size);
}

TEST(MwNodPoolTest, SizesFallIntoTheirClassesAndLargerOnesPassThrough)
{
    struct SCase
    {
        std::size_t Size;
        std::size_t SameClassAs; // a size of the same class
    };
    const SCase cases[] = {{0, 16}, {1, 16}, {16, 1}, {17, 32}, {33, 48}, {500, 512}};
    for (const SCase& c : cases)
    {
        void* block = CMwNodPool::Allocate(c.Size);
        const u32 freeOfClass = CMwNodPool::GetFreeCount(c.SameClassAs);
        CMwNodPool::Free(block, c.Size);
        EXPECT_EQ(CMwNodPool::GetFreeCount(c.SameClassAs), freeOfClass + 1) << c.Size;
    }
    // 16 and 17 bytes are different classes: freeing one leaves the other.
    void* small = CMwNodPool::Allocate(16);
    const u32 free32 = CMwNodPool::GetFreeCount(32);
    CMwNodPool::Free(small, 16);
    EXPECT_EQ(CMwNodPool::GetFreeCount(32), free32);
    // Beyond the largest class: operator new's blocks, usable whole.
    for (std::size_t size : {std::size_t(MwNodPool_LargestBytes + 1), std::size_t(4096)})
    {
        void* large = CMwNodPool::Allocate(size);
        ASSERT_NE(large, nullptr);
        std::memset(large, 0x5A, size);
        EXPECT_EQ(CMwNodPool::GetFreeCount(size), 0u);
        CMwNodPool::Free(large, size);
    }
    CMwNodPool::Free(nullptr, 64); // nothing
}

TEST(MwNodPoolTest, ABlockFreedTwiceIsFreeOnce)
{
    void* block = CMwNodPool::Allocate(80);
    const u32 free = CMwNodPool::GetFreeCount(80);
    CMwNodPool::Free(block, 80);
    CMwNodPool::Free(block, 80);
    EXPECT_EQ(CMwNodPool::GetFreeCount(80), free + 1);
}

// Blocks made on one thread and freed on another, both ways, are free once
// each and taken again.
TEST(MwNodPoolTest, BlocksCrossThreadsBothWays)
{
    constexpr std::size_t size = 112;
    const std::vector<void*> made = AllocateMany(size, ManyBlocks / 2);
    const u32 freeBefore = CMwNodPool::GetFreeCount(size);
    std::vector<void*> madeThere;
    std::thread worker([&] {
        FreeAll(made, size);
        madeThere = AllocateMany(size, ManyBlocks / 2);
    });
    worker.join();
    EXPECT_EQ(CMwNodPool::GetFreeCount(size), freeBefore);
    FreeAll(madeThere, size);
    EXPECT_EQ(CMwNodPool::GetFreeCount(size), freeBefore + ManyBlocks / 2);
    const std::vector<void*> again = AllocateMany(size, ManyBlocks);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
    FreeAll(again, size);
}

class CPoolTestNod : public CMwNod
{
    MW_DECLARE_CLASS(CPoolTestNod, CMwNod)
public:
    u8 Payload[40] = {};
};

} // namespace

MW_DEFINE_CLASS(CPoolTestNod, 0x2D0E1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CPoolTestNod);
MW_DEFINE_NO_MEMBERS(CPoolTestNod);

namespace {

// A nod's storage is a block of its own class's size, given back when the
// nod goes (the sanitizer builds keep nods on operator new instead).
TEST(MwNodPoolTest, NodsLiveInThePoolWhereItServesThem)
{
    if (!CMwNodPool_ServesNods)
        GTEST_SKIP() << "nods stay on operator new in sanitizer builds";
    const u32 slabs = CMwNodPool::GetSlabCount(sizeof(CPoolTestNod));
    CMwNod* nod = new CPoolTestNod();
    nod->AddRef();
    const u32 freeWhileAlive = CMwNodPool::GetFreeCount(sizeof(CPoolTestNod));
    EXPECT_GE(CMwNodPool::GetSlabCount(sizeof(CPoolTestNod)), std::max(slabs, 1u));
    EXPECT_TRUE(CMwNod_IsValidNod(nod));
    nod->Release();
    EXPECT_EQ(CMwNodPool::GetFreeCount(sizeof(CPoolTestNod)), freeWhileAlive + 1);
}

} // namespace
