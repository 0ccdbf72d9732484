// The stream buffer base (Skip, AppendFrom, CompareContent), the memory buffer
// and the pool of temporary buffers.
#include "AllocationTestSupport.h"
#include "BufferTestSupport.h"
#include "ClassicBufferMemory.h"
#include "ClassicBufferMemoryTemp.h"
#include "ClassicMem.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// The pool serves the main thread only: the whole program runs as one.
::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

std::vector<u8> Pattern(u32 size)
{
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; i++)
        bytes[i] = u8(i * 7 + 3);
    return bytes;
}

// A memory stream that can pretend not to be seekable, hands out at most
// MaxStep bytes per ReadSome, and counts the calls that Skip may make.
class CTestStream : public CClassicBufferMemory
{
public:
    explicit CTestStream(const std::vector<u8>& bytes)
    {
        Write(bytes.data(), u32(bytes.size()));
        Rewind();
    }

    bool IsSeekable() const override { return Seekable; }
    void SetPosition(u32 position) override
    {
        SetPositionCalls++;
        CClassicBufferMemory::SetPosition(position);
    }
    u32 ReadSome(void* out, u32 size) override
    {
        ReadSomeCalls++;
        return Read(out, size < MaxStep ? size : MaxStep);
    }

    bool Seekable = true;
    u32 MaxStep = 0xFFFFFFFFu;
    u32 SetPositionCalls = 0;
    u32 ReadSomeCalls = 0;
};

} // namespace

// Memory buffer: reads, writes, positions.

TEST(ClassicBufferMemory, StartsEmptyOwningAndReadWrite)
{
    CClassicBufferMemory buffer;
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Size, 0u);
    EXPECT_EQ(buffer.Position, 0u);
    EXPECT_EQ(buffer.Capacity, 0u);
    EXPECT_EQ(buffer.GrowStep, 32u);
    EXPECT_EQ(buffer.Mode, 3u);
    EXPECT_EQ(buffer.IsMemory, 1u);
    EXPECT_EQ(buffer.DiscardWrites, 0u);
    EXPECT_TRUE(buffer.IsSeekable());
    EXPECT_EQ(buffer.GetFileName(), nullptr);
}

TEST(ClassicBufferMemory, GrowsByDoublingSteps)
{
    struct Case
    {
        u32 writtenTo;
        u32 capacity;
        u32 growStep;
    };
    // Written one byte at a time from empty: the step follows the capacity.
    const Case cases[] = {{1, 32, 32}, {32, 32, 32}, {33, 64, 64}, {64, 64, 64}, {65, 128, 128}, {129, 256, 256}};
    for (const Case& c : cases)
    {
        CClassicBufferMemory buffer;
        for (u32 i = 0; i < c.writtenTo; i++)
        {
            const u8 byte = u8(i);
            ASSERT_EQ(buffer.Write(&byte, 1), 1u);
        }
        EXPECT_EQ(buffer.Size, c.writtenTo);
        EXPECT_EQ(buffer.Capacity, c.capacity) << "written to " << c.writtenTo;
        EXPECT_EQ(buffer.GrowStep, c.growStep) << "written to " << c.writtenTo;
    }
}

TEST(ClassicBufferMemory, ExplicitReserveMakesLargeSteps)
{
    CClassicBufferMemory buffer;
    ASSERT_TRUE(buffer.Reserve(1000));
    EXPECT_EQ(buffer.Capacity, 1000u);
    EXPECT_EQ(buffer.GrowStep, 1000u);
    const std::vector<u8> bytes = Pattern(1001);
    ASSERT_EQ(buffer.Write(bytes.data(), 1001), 1001u);
    EXPECT_EQ(buffer.Capacity, 2000u); // (1001 / 1000 + 1) x 1000
    EXPECT_EQ(Content(buffer), bytes);
    // Reserve never shrinks.
    ASSERT_TRUE(buffer.Reserve(10));
    EXPECT_EQ(buffer.Capacity, 2000u);
}

// A large content that doubles is moved by the system (which remaps its
// pages) instead of being copied into a second block: a saved body of some
// hundred megabytes is never held twice. Smaller ones are copied.
TEST(ClassicBufferMemory, LargeContentGrowsWithoutASecondBlock)
{
    for (const u32 size : {ClassicBufferMemory_MoveLargeBytes - 1, ClassicBufferMemory_MoveLargeBytes})
    {
        const std::vector<u8> bytes = Pattern(size);
        CClassicBufferMemory buffer;
        ASSERT_TRUE(buffer.Reserve(size));
        ASSERT_EQ(buffer.Write(bytes.data(), size), size);
        CAllocationRecorder allocations;
        const u8 more = 9;
        ASSERT_EQ(buffer.Write(&more, 1), 1u);
        EXPECT_EQ(buffer.Capacity, 2 * size);
        const bool large = size >= ClassicBufferMemory_MoveLargeBytes;
        EXPECT_EQ(allocations.Requests, large ? std::vector<u32>() : std::vector<u32>{2 * size}) << size;
        ASSERT_EQ(buffer.Size, size + 1);
        EXPECT_EQ(std::memcmp(buffer.Data, bytes.data(), size), 0) << size;
        EXPECT_EQ(buffer.Data[size], more);
    }
}

TEST(ClassicBufferMemory, ReadsWhatIsLeft)
{
    CClassicBufferMemory buffer;
    const std::vector<u8> bytes = Pattern(8);
    buffer.Write(bytes.data(), 8);
    buffer.SetPosition(4);
    u8 out[10] = {};
    EXPECT_EQ(buffer.Read(out, 10), 4u);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 4, 4), 0);
    EXPECT_EQ(buffer.Read(out, 10), 0u);
    EXPECT_EQ(buffer.Position, 8u);

    // A position beyond the content reads nothing.
    buffer.SetPosition(100);
    EXPECT_EQ(buffer.Read(out, 1), 0u);
    EXPECT_EQ(buffer.Position, 100u);
}

TEST(ClassicBufferMemory, FourByteTransfersAndPositions)
{
    CClassicBufferMemory buffer;
    const u32 value = 0xA1B2C3D4u;
    buffer.Write(&value, 4);
    EXPECT_EQ(buffer.GetPosition(), 4u);
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_TRUE(buffer.Close());
    EXPECT_EQ(buffer.Position, 0u);
    u32 back = 0;
    EXPECT_TRUE(buffer.ReadExact(&back, 4));
    EXPECT_EQ(back, value);
    EXPECT_FALSE(buffer.ReadExact(&back, 4));
}

TEST(ClassicBufferMemory, EndPositionAppends)
{
    CClassicBufferMemory buffer;
    buffer.Write("abc", 3);
    buffer.SetPosition(0);
    buffer.SetPosition(ClassicBuffer_End);
    EXPECT_EQ(buffer.Position, 3u);
    buffer.Write("de", 2);
    EXPECT_EQ(buffer.Size, 5u);
    EXPECT_EQ(std::memcmp(buffer.Data, "abcde", 5), 0);
}

TEST(ClassicBufferMemory, WriteBeyondTheEndFillsTheGapWithZeros)
{
    CClassicBufferMemory buffer;
    buffer.Write("ab", 2);
    buffer.SetPosition(6);
    buffer.Write("z", 1);
    const std::vector<u8> expected = {'a', 'b', 0, 0, 0, 0, 'z'};
    EXPECT_EQ(Content(buffer), expected);
}

TEST(ClassicBufferMemory, DiscardWritesAcceptsAndStoresNothing)
{
    CClassicBufferMemory buffer;
    buffer.Write("abc", 3);
    buffer.DiscardWrites = 1;
    EXPECT_EQ(buffer.Write("0123456789", 10), 10u);
    EXPECT_EQ(buffer.Size, 3u);
    EXPECT_EQ(buffer.Position, 3u);
    EXPECT_EQ(buffer.Capacity, 32u);
}

TEST(ClassicBufferMemory, ResetRewindRelease)
{
    CClassicBufferMemory buffer;
    buffer.Write("abcdef", 6);
    buffer.Rewind();
    EXPECT_EQ(buffer.Position, 0u);
    EXPECT_EQ(buffer.Size, 6u);
    buffer.Reset();
    EXPECT_EQ(buffer.Size, 0u);
    EXPECT_EQ(buffer.Capacity, 32u); // the allocation stays
    buffer.Reserve(500);
    buffer.Release();
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Capacity, 0u);
    EXPECT_EQ(buffer.GrowStep, 32u);
}

// Attached data belongs to someone else: never freed, never grown.

TEST(ClassicBufferMemory, AttachedDataIsShownNotOwned)
{
    u8 outside[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CClassicBufferMemory buffer;
    buffer.Write("xyz", 3); // an owned block, freed by the attach
    buffer.AttachData(outside, 8);
    EXPECT_EQ(buffer.Data, outside);
    EXPECT_EQ(buffer.Size, 8u);
    EXPECT_EQ(buffer.Capacity, 8u);
    EXPECT_EQ(buffer.Position, 0u);
    EXPECT_EQ(buffer.GrowStep, 0u);
    EXPECT_FALSE(buffer.OwnsData());

    u8 out[8];
    EXPECT_EQ(buffer.Read(out, 8), 8u);
    EXPECT_EQ(std::memcmp(out, outside, 8), 0);

    // Writes stay within the attached bytes; the rest is refused, not a
    // division by the zero step or a reallocation of memory it does not own.
    buffer.SetPosition(6);
    EXPECT_EQ(buffer.Write("ABCD", 4), 2u);
    EXPECT_EQ(outside[6], 'A');
    EXPECT_EQ(outside[7], 'B');
    EXPECT_EQ(buffer.Write("C", 1), 0u);
    EXPECT_FALSE(buffer.Reserve(9));
    EXPECT_TRUE(buffer.Reserve(8));
    EXPECT_EQ(buffer.GrowStep, 0u); // still not owning
    EXPECT_EQ(buffer.Data, outside);

    // Release and the destructor leave the memory alone (the sanitizer would
    // report a free of this stack array).
    buffer.Release();
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_TRUE(buffer.OwnsData());
    buffer.AttachData(outside, 8);
}

TEST(ClassicBufferMemory, AttachNullAndDetach)
{
    u8 outside[4] = {};
    CClassicBufferMemory buffer;
    buffer.AttachData(outside, 4);
    buffer.AttachData(nullptr, 0);
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.GrowStep, 32u);
    EXPECT_EQ(buffer.Write("ab", 2), 2u); // owning again: it grows

    void* block = buffer.DetachData();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Size, 0u);
    EXPECT_EQ(buffer.Capacity, 0u);
    EXPECT_EQ(buffer.GrowStep, 32u);
    ClassicMem_Free(block); // the caller took it over
}

// Skip.

TEST(ClassicBuffer, SkipReadsShortDistancesAndSeeksLongOnes)
{
    const std::vector<u8> bytes = Pattern(100);
    {
        CTestStream stream(bytes);
        EXPECT_EQ(stream.Skip(32), 32u);
        EXPECT_EQ(stream.Position, 32u);
        EXPECT_EQ(stream.SetPositionCalls, 0u);
        EXPECT_GE(stream.ReadSomeCalls, 1u);
    }
    {
        CTestStream stream(bytes);
        EXPECT_EQ(stream.Skip(33), 33u);
        EXPECT_EQ(stream.Position, 33u);
        EXPECT_EQ(stream.SetPositionCalls, 1u);
        EXPECT_EQ(stream.ReadSomeCalls, 0u);
    }
}

TEST(ClassicBuffer, SkipAnswersTheDistanceReallyPassed)
{
    struct Case
    {
        bool seekable;
        u32 start;
        u32 size;
        u32 skipped;
        u32 position;
    };
    const Case cases[] = {
        {true, 10, 200, 90, 100},              // a seek stops at the end
        {true, 100, 50, 0, 100},               // nothing left
        {true, 90, 0xFFFFFFF0u, 10, 100},      // no wrap of the position
        {false, 10, 200, 90, 100},             // reading stops at the end
        {false, 0, 9000, 100, 100},            // steps of 4096 stop early
    };
    for (const Case& c : cases)
    {
        CTestStream stream(Pattern(100));
        stream.Seekable = c.seekable;
        stream.Position = c.start;
        EXPECT_EQ(stream.Skip(c.size), c.skipped) << c.start << " + " << c.size;
        EXPECT_EQ(stream.Position, c.position) << c.start << " + " << c.size;
    }
}

TEST(ClassicBuffer, SkipOfAStreamThatCannotSeekReadsInSteps)
{
    CTestStream stream(Pattern(10000));
    stream.Seekable = false;
    EXPECT_EQ(stream.Skip(9000), 9000u);
    EXPECT_EQ(stream.Position, 9000u);
    EXPECT_EQ(stream.ReadSomeCalls, 3u); // 4096 + 4096 + 808
}

// AppendFrom.

TEST(ClassicBuffer, AppendFromCopiesAllOrACount)
{
    const std::vector<u8> bytes = Pattern(10000);
    CTestStream src(bytes);
    CClassicBufferMemory dst;
    dst.Write("<", 1);
    ASSERT_TRUE(dst.AppendFrom(src, ClassicBuffer_All));
    ASSERT_EQ(dst.Size, 10001u);
    EXPECT_EQ(dst.Capacity, 10001u); // reserved once, up front
    EXPECT_EQ(std::memcmp(dst.Data + 1, bytes.data(), 10000), 0);

    src.Rewind();
    CClassicBufferMemory part;
    ASSERT_TRUE(part.AppendFrom(src, 5));
    EXPECT_EQ(Content(part), std::vector<u8>(bytes.begin(), bytes.begin() + 5));
}

TEST(ClassicBuffer, AppendFromCountsTheBytesThatReallyCame)
{
    const std::vector<u8> bytes = Pattern(5000);
    {
        // Small steps are no failure: the copy goes on until all came.
        CTestStream src(bytes);
        src.MaxStep = 100;
        CClassicBufferMemory dst;
        EXPECT_TRUE(dst.AppendFrom(src, ClassicBuffer_All));
        EXPECT_EQ(Content(dst), bytes);
    }
    {
        // The count comes from the size but the copy from the position: 100
        // bytes are missing at the end, and that is no success.
        CTestStream src(bytes);
        src.Position = 100;
        CClassicBufferMemory dst;
        EXPECT_FALSE(dst.AppendFrom(src, ClassicBuffer_All));
        EXPECT_EQ(dst.Size, 4900u);
    }
}

TEST(ClassicBuffer, AppendFromFailsWhenTheTargetRefusesBytes)
{
    u8 outside[10] = {};
    CClassicBufferMemory dst;
    dst.AttachData(outside, 10);
    CTestStream src(Pattern(20));
    EXPECT_FALSE(dst.AppendFrom(src, ClassicBuffer_All));
    EXPECT_EQ(std::memcmp(outside, Pattern(10).data(), 10), 0);
}

// CompareContent.

TEST(ClassicBuffer, CompareContentCases)
{
    struct Case
    {
        std::vector<u8> a;
        std::vector<u8> b;
        u32 maxSize;
        bool same;
    };
    const std::vector<u8> big = Pattern(9000);
    std::vector<u8> bigChangedLate = big;
    bigChangedLate[8999] ^= 1;
    const Case cases[] = {
        {{}, {}, ClassicBuffer_All, true},
        {{1, 2, 3}, {1, 2, 3}, ClassicBuffer_All, true},
        {{1, 2, 3}, {1, 2, 4}, ClassicBuffer_All, false},
        {{1, 2, 3}, {1, 2, 3, 4}, ClassicBuffer_All, false},
        {{1, 2, 3}, {1, 2, 3, 4}, 3, true},
        {{1, 2, 3, 9}, {1, 2, 3, 4}, 3, true},
        {big, big, ClassicBuffer_All, true},
        {big, bigChangedLate, ClassicBuffer_All, false},
        {big, bigChangedLate, 8999, true},
    };
    for (const Case& c : cases)
    {
        CTestStream a(c.a);
        CTestStream b(c.b);
        EXPECT_EQ(a.CompareContent(b, c.maxSize), c.same) << c.a.size() << " / " << c.b.size() << " / " << c.maxSize;
    }
}

TEST(ClassicBuffer, CompareContentRewindsOrRefuses)
{
    const std::vector<u8> bytes = Pattern(50);
    {
        CTestStream a(bytes);
        CTestStream b(bytes);
        a.Position = 20;
        b.Position = 50;
        EXPECT_TRUE(a.CompareContent(b, ClassicBuffer_All));
    }
    {
        CTestStream a(bytes);
        CTestStream b(bytes);
        b.Seekable = false;
        b.Position = 1;
        EXPECT_FALSE(a.CompareContent(b, ClassicBuffer_All));
    }
    {
        // Sizes that differ: false without reading a byte.
        CTestStream a(bytes);
        CTestStream b(Pattern(51));
        EXPECT_FALSE(a.CompareContent(b, ClassicBuffer_All));
        EXPECT_EQ(a.ReadSomeCalls, 0u);
    }
    {
        // Steps that come back short are compared as they come.
        CTestStream a(Pattern(9000));
        CTestStream b(Pattern(9000));
        a.MaxStep = 1000;
        EXPECT_TRUE(a.CompareContent(b, ClassicBuffer_All));
    }
}

// The pool of temporary buffers.

TEST(ClassicBufferMemoryTemp, MainThreadTakesThePoolInOrderThenTheHeap)
{
    CClassicBufferMemory* first = ClassicBufferMemory_GetTemp();
    CClassicBufferMemory* second = ClassicBufferMemory_GetTemp();
    CClassicBufferMemory* third = ClassicBufferMemory_GetTemp();
    CClassicBufferMemory* fourth = ClassicBufferMemory_GetTemp();
    EXPECT_EQ(first->Capacity, 0x2000000u);
    EXPECT_EQ(second->Capacity, 0x100000u);
    EXPECT_EQ(third->Capacity, 0x80000u);
    EXPECT_EQ(fourth->Capacity, 0u); // a new heap buffer
    EXPECT_EQ(first->Size, 0u);
    // Giving back the heap one deletes it (the sanitizer checks).
    ClassicBufferMemory_ReleaseTemp(fourth);
    ClassicBufferMemory_ReleaseTemp(third);
    ClassicBufferMemory_ReleaseTemp(second);

    // A given-back pool buffer comes again, emptied.
    first->Write("abc", 3);
    ClassicBufferMemory_ReleaseTemp(first);
    EXPECT_EQ(first->Size, 0u);
    CClassicBufferMemory* again = ClassicBufferMemory_GetTemp();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Size, 0u);
    EXPECT_EQ(again->Position, 0u);
    ClassicBufferMemory_ReleaseTemp(again);
    ClassicBufferMemory_ReleaseTemp(nullptr);
}

TEST(ClassicBufferMemoryTemp, GrownPoolBufferIsCutBackToItsNominalSize)
{
    CClassicBufferMemoryTemp temp;
    ASSERT_TRUE(temp->Reserve(40u << 20));
    EXPECT_EQ(temp->Capacity, 40u << 20);
    CClassicBufferMemory* buffer = temp.Get();
    ClassicBufferMemory_ReleaseTemp(buffer);
    EXPECT_EQ(buffer->Capacity, 0x2000000u);
    EXPECT_EQ(buffer->GrowStep, 0x2000000u);
    // The holder gives back what it holds: take it again for it.
    EXPECT_EQ(ClassicBufferMemory_GetTemp(), buffer);
}

TEST(ClassicBufferMemoryTemp, OtherThreadsGetHeapBuffers)
{
    CClassicBufferMemory* first = ClassicBufferMemory_GetTemp();
    ClassicBufferMemory_ReleaseTemp(first);
    bool fromPool = true;
    std::thread worker([&] {
        CClassicBufferMemoryTemp temp;
        fromPool = temp.Get() == first || temp->Capacity != 0;
        temp->Write("work", 4);
    });
    worker.join();
    EXPECT_FALSE(fromPool);
    // The pool was not touched.
    EXPECT_EQ(ClassicBufferMemory_GetTemp(), first);
    ClassicBufferMemory_ReleaseTemp(first);
}
