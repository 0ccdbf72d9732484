#include "ClassicMem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Stand-in for the system allocator: records requests, fails on demand, and
// never really hands out gigabytes.
std::vector<u32> g_Requests;
int g_FailuresLeft = 0;
void* ScriptedAlloc(u32 size)
{
    g_Requests.push_back(size);
    if (g_FailuresLeft > 0)
    {
        g_FailuresLeft--;
        return nullptr;
    }
    return std::malloc(size);
}

std::vector<u32> g_HookCalls;
void RecordingHook(u32 size)
{
    g_HookCalls.push_back(size);
}

class ClassicMemAlloc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Requests.clear();
        g_HookCalls.clear();
        g_FailuresLeft = 0;
        PreviousAlloc = ClassicMem_SetSystemAlloc(ScriptedAlloc);
        PreviousHook = ClassicMem_SetOutOfMemoryHook(RecordingHook);
    }
    void TearDown() override
    {
        ClassicMem_SetSystemAlloc(PreviousAlloc);
        ClassicMem_SetOutOfMemoryHook(PreviousHook);
    }
    ClassicMemSystemAlloc PreviousAlloc = nullptr;
    ClassicMemOutOfMemoryHook PreviousHook = nullptr;
};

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
    EXPECT_TRUE(g_Requests.empty());
    EXPECT_TRUE(g_HookCalls.empty());
    // Just below the limit the system is asked (and here says no, twice).
    g_FailuresLeft = 2;
    EXPECT_EQ(ClassicMem_Alloc(0xBFFFFFFFu), nullptr);
    EXPECT_EQ(g_Requests, (std::vector<u32>{0xBFFFFFFFu, 0xBFFFFFFFu}));
}

TEST_F(ClassicMemAlloc, OneRetryAfterTheHook)
{
    g_FailuresLeft = 1;
    void* block = ClassicMem_Alloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_HookCalls, (std::vector<u32>{64}));
    EXPECT_EQ(g_Requests.size(), 2u);
    ClassicMem_Free(block);

    g_Requests.clear();
    g_HookCalls.clear();
    g_FailuresLeft = 3;
    EXPECT_EQ(ClassicMem_Alloc(64), nullptr); // a second failure is final
    EXPECT_EQ(g_Requests.size(), 2u);
    EXPECT_EQ(g_HookCalls.size(), 1u);
}

TEST_F(ClassicMemAlloc, WithoutHookTheRetryStillHappens)
{
    ClassicMem_SetOutOfMemoryHook(nullptr);
    g_FailuresLeft = 1;
    void* block = ClassicMem_Alloc(8);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(g_Requests.size(), 2u);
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
