/*
 * Drives the Archive methods of CFastArray and CFastBuffer over a memory buffer and checks the
 * exact bytes, the stream position and the number of reported read failures. A plain array travels
 * as a four-byte little-endian count followed by its items, while the count-only forms move just
 * the count. A read first checks the count, so a corrupt one leaves the container empty. The
 * fixture attaches the buffer before each test, and StartWriting or StartReading sets the
 * direction before each Archive call.
 */
#include "ArchiveTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FastArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A binary archive over a memory buffer, with a read-failure hook that returns.
// One buffer serves both directions: a test writes, then reads what it wants.
class FastArrayArchive : public ::testing::Test
{
protected:
    void SetUp() override { Archive.AttachBuffer(&Buffer); }
    // Archive and Buffer are both fixture members, so they are parted here, before either is
    // destroyed.
    void TearDown() override { Archive.DetachBuffer(false); }
    void StartWriting() { Archive.IsWriting = 1; }
    void StartReading(const std::vector<u8>& bytes)
    {
        Fill(Buffer, bytes);
        Archive.IsWriting = 0;
    }
    std::vector<u8> Written() const { return Content(Buffer); }

    // Declared first and so destroyed last. The count runs on through a whole test, which is why a
    // second failing read expects 2.
    CReadFailureCounter Failures;
    CClassicBufferMemory Buffer;
    CClassicArchive Archive;
};

// The count 3, then 1, 0x0A0B0C0D and 0xFFFFFFFF, each with its low byte first.
const std::vector<u8> ThreeNumbers = {0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                      0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

struct GmVec3Like
{
    f32 X, Y, Z;
};

TEST_F(FastArrayArchive, ThreeNumbersAreSixteenBytes)
{
    CFastArray<u32> array;
    for (u32 v : {1u, 0x0A0B0C0Du, 0xFFFFFFFFu})
        array.Add(v);
    StartWriting();
    array.Archive(&Archive);
    EXPECT_EQ(Written(), ThreeNumbers);

    CFastBuffer<u32> buffer;
    buffer.Add(7);
    StartWriting();
    // Drops the sixteen bytes of the first array, so that Written returns this one alone.
    Buffer.Reset();
    buffer.Archive(&Archive);
    EXPECT_EQ(Written(), (std::vector<u8>{1, 0, 0, 0, 7, 0, 0, 0}));
}

TEST_F(FastArrayArchive, ReadingGivesTheItemsBack)
{
    StartReading(ThreeNumbers);
    CFastArray<u32> array;
    // Reading must replace this item, not append to it: the count becomes 3, not 4.
    array.Add(99);
    array.Archive(&Archive);
    ASSERT_EQ(array.Count, 3u);
    EXPECT_EQ(array[1], 0x0A0B0C0Du);
    EXPECT_EQ(array[2], 0xFFFFFFFFu);

    StartReading(ThreeNumbers);
    CFastBuffer<u32> buffer;
    buffer.Archive(&Archive);
    ASSERT_EQ(buffer.Count, 3u);
    EXPECT_EQ(buffer[0], 1u);
    // 4 bytes of count and 3 x 4 bytes of items: the whole stream is used up.
    EXPECT_EQ(Buffer.GetPosition(), 16u);
    EXPECT_EQ(Failures.Calls(), 0u);

    StartReading({0, 0, 0, 0});
    buffer.Archive(&Archive);
    EXPECT_EQ(buffer.Count, 0u);
}

TEST_F(FastArrayArchive, CorruptCountEmptiesTheArrayAndReadsNoItem)
{
    // 0x10000001 items followed by bytes that must stay unread.
    const std::vector<u8> corrupt = {0x01, 0x00, 0x00, 0x10, 0xAA, 0xBB, 0xCC, 0xDD};
    StartReading(corrupt);
    CFastArray<u32> array;
    array.Add(5);
    array.Archive(&Archive);
    EXPECT_EQ(Failures.Calls(), 1u);
    EXPECT_EQ(array.Count, 0u);
    EXPECT_EQ(array.Items, nullptr);
    // Only the count was consumed; the four bytes behind it were not taken as an item.
    EXPECT_EQ(Buffer.GetPosition(), 4u);

    StartReading(corrupt);
    CFastBuffer<u32> buffer;
    buffer.Add(5);
    buffer.Archive(&Archive);
    EXPECT_EQ(Failures.Calls(), 2u);
    EXPECT_EQ(buffer.Count, 0u);
    EXPECT_EQ(Buffer.GetPosition(), 4u);
}

TEST_F(FastArrayArchive, CountBeyondWhatTheStreamHoldsFailsWithoutAllocating)
{
    // 0x10000000 bytes is within the count limit, but the stream holds two: the
    // read fails through the hook before any block is sized for the count.
    StartReading({0x00, 0x00, 0x00, 0x10, 0x61, 0x62});
    CFastArray<u8> bytes;
    bytes.Archive(&Archive);
    EXPECT_EQ(Failures.Calls(), 1u);
    EXPECT_EQ(bytes.Count, 0u);
    EXPECT_EQ(bytes.Items, nullptr);

    // Items of 12 bytes: the byte size is measured in 64 bits, never wrapped.
    StartReading({0x00, 0x00, 0x00, 0x10});
    // 0x10000000 items of 12 bytes are 0xC0000000 bytes, and nothing is left in the stream behind
    // the count.
    CFastBuffer<GmVec3Like> vectors;
    vectors.Archive(&Archive);
    EXPECT_EQ(Failures.Calls(), 2u);
    EXPECT_EQ(vectors.Count, 0u);
}

TEST_F(FastArrayArchive, CountOnlyFormsLeaveTheItemsToTheCaller)
{
    struct Vec3
    {
        f32 X, Y, Z;
    };
    CFastBuffer<Vec3> vectors;
    *vectors.AddSlot() = {1, 2, 3};
    *vectors.AddSlot() = {4, 5, 6};
    StartWriting();
    vectors.ArchiveItems12(&Archive);
    // Two items are stored, yet only their count is written.
    EXPECT_EQ(Written(), (std::vector<u8>{2, 0, 0, 0}));

    StartReading({2, 0, 0, 0});
    vectors.ArchiveItems12(&Archive);
    ASSERT_EQ(vectors.Count, 2u);
    EXPECT_EQ(vectors.GetCapacity(), 2u);
    // The slot held 6 before the read; it comes back zeroed, for the caller to fill.
    EXPECT_EQ(vectors[1].Z, 0.0f);

    // The count-only form applies the count limit too, and the two items held before are given up.
    StartReading({0x01, 0x00, 0x00, 0x10});
    vectors.ArchiveObjects(&Archive);
    EXPECT_EQ(Failures.Calls(), 1u);
    EXPECT_EQ(vectors.Count, 0u);
}
