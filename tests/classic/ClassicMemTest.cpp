#include "ClassicMem.h"

#include "AllocationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<u32> g_HookCalls;
void RecordingHook(u32 size)
{
    g_HookCalls.push_back(size);
}

// The system allocator stands in recorded: it fails on demand, and never
// really hands out gigabytes.
class ClassicMemAlloc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_HookCalls.clear();
        PreviousHook = ClassicMem_SetOutOfMemoryHook(RecordingHook);
    }
    void TearDown() override { ClassicMem_SetOutOfMemoryHook(PreviousHook); }
    CAllocationRecorder Allocations;
    ClassicMemOutOfMemoryHook PreviousHook = nullptr;
};

// The first and one-past-last address of the process's mapping (one line of
// /proc/self/maps) that holds address; {0, 0} when none does.
std::pair<uintptr_t, uintptr_t> MappingOf(const void* address)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        std::istringstream fields(line);
        uintptr_t start = 0, end = 0;
        char dash = 0;
        fields >> std::hex >> start >> dash >> end;
        if (at >= start && at < end)
            return {start, end};
    }
    return {0, 0};
}

} // namespace

TEST(ClassicMem, ArrayBytesSaturateAt32Bits)
{
    EXPECT_EQ(ClassicMem_ArrayBytes(3, 4), 12u);
    EXPECT_EQ(ClassicMem_ArrayBytes(0x40000000, 4), 0xFFFFFFFFu);
    EXPECT_EQ(ClassicMem_ArrayBytes(0x3FFFFFFF, 4), 0xFFFFFFFCu);
    EXPECT_EQ(ClassicMem_ArrayBytes(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
    EXPECT_EQ(ClassicMem_ArrayBytes(0x15555556, 12), 0xFFFFFFFFu);
}

TEST_F(ClassicMemAlloc, RequestsFrom0xC0000000AreRefusedUnasked)
{
    EXPECT_EQ(ClassicMem_Alloc(0xC0000000u), nullptr);
    EXPECT_EQ(ClassicMem_Alloc(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(Allocations.Requests.empty());
    EXPECT_TRUE(g_HookCalls.empty());
    // Just below the limit the system is asked (and here says no, twice).
    Allocations.FailuresLeft = 2;
    EXPECT_EQ(ClassicMem_Alloc(0xBFFFFFFFu), nullptr);
    EXPECT_EQ(Allocations.Requests, (std::vector<u32>{0xBFFFFFFFu, 0xBFFFFFFFu}));
}

TEST_F(ClassicMemAlloc, OneRetryAfterTheHook)
{
    Allocations.FailuresLeft = 1;
    void* block = ClassicMem_Alloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_HookCalls, (std::vector<u32>{64}));
    EXPECT_EQ(Allocations.Requests.size(), 2u);
    ClassicMem_Free(block);

    Allocations.Requests.clear();
    g_HookCalls.clear();
    Allocations.FailuresLeft = 3;
    EXPECT_EQ(ClassicMem_Alloc(64), nullptr); // a second failure is final
    EXPECT_EQ(Allocations.Requests.size(), 2u);
    EXPECT_EQ(g_HookCalls.size(), 1u);
}

TEST_F(ClassicMemAlloc, WithoutHookTheRetryStillHappens)
{
    ClassicMem_SetOutOfMemoryHook(nullptr);
    Allocations.FailuresLeft = 1;
    void* block = ClassicMem_Alloc(8);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(Allocations.Requests.size(), 2u);
    ClassicMem_Free(block);
}

TEST(ClassicMem, ZeroBytesAndReallocAndFree)
{
    void* empty = ClassicMem_Alloc(0);
    EXPECT_NE(empty, nullptr);
    ClassicMem_Free(empty);
    ClassicMem_Free(nullptr);

    char* text = static_cast<char*>(ClassicMem_Realloc(nullptr, 4));
    ASSERT_NE(text, nullptr);
    text[0] = 'a';
    text = static_cast<char*>(ClassicMem_Realloc(text, 4000));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(ClassicMem_Realloc(text, 0xC0000000u), nullptr); // the old block stays
    EXPECT_EQ(text[0], 'a');
    ClassicMem_Free(text);
}

// A large block is offered for huge pages as a whole: advice on part of it
// would split its mapping, and growing it by realloc would then copy it (for a
// moment twice its size) instead of remapping its pages.
TEST(ClassicMem, ALargeBlockStaysOneMapping)
{
    const u32 sizes[] = {(64u << 20) + 100, (128u << 20) + 4000};
    u8* block = static_cast<u8*>(ClassicMem_Alloc(sizes[0]));
    ASSERT_NE(block, nullptr);
    for (u32 i = 0; i < 2; i++)
    {
        if (i == 1)
        {
            block = static_cast<u8*>(ClassicMem_Realloc(block, sizes[1]));
            ASSERT_NE(block, nullptr);
        }
        const auto first = MappingOf(block);
        ASSERT_NE(first.second, 0u) << "no mapping holds the block";
        EXPECT_EQ(MappingOf(block + sizes[i] - 1), first) << "the block of " << sizes[i] << " bytes is split";
    }
    ClassicMem_Free(block);
}
