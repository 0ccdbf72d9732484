// The LZO compressed block: the header layout against a hand-written block,
// round trips from memory and from streams that are not memory, and corrupt
// blocks refused with their "[CrashInfo] " lines before anything is trusted.
#include "AllocationTestSupport.h"
#include "BufferTestSupport.h"
#include "ClassicBuffer.h"
#include "ClassicBufferMemory.h"
#include "ClassicLzoBlock.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// A stream that is not memory (as a file or a filter is), so that the block
// reader takes its copying path.
class CPlainStream : public CClassicBuffer
{
public:
    explicit CPlainStream(const Bytes& bytes) : Content(bytes) { Mode = ClassicBufferMode_Read; }
    u32 Read(void* out, u32 size) override
    {
        const u32 step = std::min<u32>(size, u32(Content.size()) - Position);
        if (step > 0)
            std::memcpy(out, Content.data() + Position, step);
        Position += step;
        return step;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 GetPosition() const override { return Position; }
    u32 GetSize() const override { return u32(Content.size()); }
    bool Close() override { return true; }

private:
    Bytes Content;
    u32 Position = 0;
};

// A stream that is not memory and keeps what is written to it.
class CCollectingStream : public CClassicBuffer
{
public:
    CCollectingStream() { Mode = ClassicBufferMode_Write; }
    u32 Read(void*, u32) override { return 0; }
    u32 Write(const void* data, u32 size) override
    {
        Content.insert(Content.end(), static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
        return size;
    }
    u32 GetPosition() const override { return u32(Content.size()); }
    u32 GetSize() const override { return u32(Content.size()); }
    bool Close() override { return true; }

    Bytes Content;
};

// Text-like runs mixed with noise: compressible, but not trivially.
Bytes MixedBody(u32 size)
{
    return TextWithNoise(size, 7, 64, "<Material Name=\"Default\"/>\r\n", 28);
}

// "abc" as LZO1X-1 writes a run too short for matches: one literal run (17 + 3),
// the three bytes, and the end marker (a distance-0 match).
const Bytes GoldenAbc = {
    0x03, 0x00, 0x00, 0x00,             // uncompressed size 3
    0x07, 0x00, 0x00, 0x00,             // compressed size 7
    0x14, 'a', 'b', 'c', 0x11, 0x00, 0x00, // literal run of 3, end marker
};

} // namespace

TEST(ClassicLzoBlock, HeaderLayoutMatchesTheHandWrittenBlock)
{
    CClassicBufferMemory plain;
    Fill(plain, {'a', 'b', 'c'});
    CClassicBufferMemory file;
    EXPECT_TRUE(file.WriteCompressedBlock(plain));
    EXPECT_EQ(Content(file), GoldenAbc);

    CClassicBufferMemory stored;
    Fill(stored, GoldenAbc);
    CClassicBufferMemory back;
    ASSERT_TRUE(stored.ReadCompressedBlock(back));
    EXPECT_EQ(Content(back), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(back.Position, 0u);
    EXPECT_EQ(stored.Position, GoldenAbc.size()) << "the stream is left after the block";
}

TEST(ClassicLzoBlock, RoundTripsFromMemoryAndFromOtherStreams)
{
    const Bytes bodies[] = {Bytes(), Bytes{42}, MixedBody(4096), MixedBody(300000),
                            Bytes(4u << 20, 0)}; // zeros: the highest ratio LZO1X-1 reaches
    for (const Bytes& body : bodies)
    {
        // Two blocks back to back: each read leaves the stream at the next one.
        CClassicBufferMemory plain;
        Fill(plain, body);
        CClassicBufferMemory file;
        ASSERT_TRUE(file.WriteCompressedBlock(plain)) << body.size();
        ASSERT_TRUE(file.WriteCompressedBlock(plain)) << body.size();

        file.Rewind();
        CPlainStream other(Content(file));
        for (CClassicBuffer* stream : {static_cast<CClassicBuffer*>(&file), static_cast<CClassicBuffer*>(&other)})
        {
            for (int block = 0; block < 2; block++)
            {
                CClassicBufferMemory back;
                ASSERT_TRUE(stream->ReadCompressedBlock(back)) << body.size();
                EXPECT_EQ(back.Size, body.size());
                EXPECT_TRUE(Content(back) == body) << body.size();
            }
            EXPECT_EQ(stream->GetPosition(), stream->GetSize());
        }
    }
}

TEST(ClassicLzoBlock, ReadsIntoTheBufferItReadsFrom)
{
    CClassicBufferMemory buffer;
    Fill(buffer, GoldenAbc);
    ASSERT_TRUE(buffer.ReadCompressedBlock(buffer));
    EXPECT_EQ(Content(buffer), (Bytes{'a', 'b', 'c'}));
}

TEST(ClassicLzoBlock, AnnouncedSizeIsARoomNotAPromise)
{
    // More room announced than the data fills: the real length is the content.
    Bytes block = GoldenAbc;
    block[0] = 100;
    CClassicBufferMemory stored;
    Fill(stored, block);
    CClassicBufferMemory back;
    ASSERT_TRUE(stored.ReadCompressedBlock(back));
    EXPECT_EQ(Content(back), (Bytes{'a', 'b', 'c'}));
}

TEST(ClassicLzoBlock, CorruptBlocksAreRefusedWithTheirReport)
{
    struct Case
    {
        const char* name;
        Bytes block;
        const char* line;
        bool refusedBySize; // refused from the header alone: nothing may be allocated for it
    };
    auto withHeader = [](u32 plainSize, u32 packedSize, Bytes data) {
        Bytes block = {u8(plainSize), u8(plainSize >> 8), u8(plainSize >> 16), u8(plainSize >> 24),
                       u8(packedSize), u8(packedSize >> 8), u8(packedSize >> 16), u8(packedSize >> 24)};
        block.insert(block.end(), data.begin(), data.end());
        return block;
    };
    const Bytes abcData(GoldenAbc.begin() + 8, GoldenAbc.end());
    const Case cases[] = {
        {"header cut short", {0x03, 0x00, 0x00, 0x00, 0x07, 0x00}, "", true},
        {"uncompressed size at the limit", withHeader(0x40000000u, 7, abcData),
         "[CrashInfo] Corrupted compressed Block? (size = 1 073 741 824, 7)\r\n", true},
        {"uncompressed size more than the data can stand for", withHeader(0x3FFFFFFFu, 7, abcData),
         "[CrashInfo] Corrupted compressed Block? (size = 1 073 741 823, 7)\r\n", true},
        {"compressed size larger than the data", withHeader(3, 8, abcData),
         "[CrashInfo] Could not read all compressed data. (CompressedSize = 8, UncompressedSize=3)\r\n", true},
        {"compressed size far beyond the data", withHeader(3, 0xFFFFFFF0u, abcData),
         "[CrashInfo] Could not read all compressed data. (CompressedSize = -16, UncompressedSize=3)\r\n", true},
        {"truncated body", Bytes(GoldenAbc.begin(), GoldenAbc.end() - 2),
         "[CrashInfo] Could not read all compressed data. (CompressedSize = 7, UncompressedSize=3)\r\n", true},
        {"garbage body", withHeader(1000, 7, Bytes(7, 0xFF)), "[CrashInfo] Corrupted data? LzoRet (-4) != LZO_E_OK\r\n", false},
        {"data longer than announced", withHeader(2, 7, abcData),
         "[CrashInfo] Corrupted data? LzoRet (-5) != LZO_E_OK\r\n", false},
        {"bytes after the end marker", [&] { Bytes d = abcData; d.push_back(0); return withHeader(3, 8, d); }(),
         "[CrashInfo] Corrupted data? LzoRet (-8) != LZO_E_OK\r\n", false},
        {"no data at all", withHeader(0, 0, {}), "[CrashInfo] Corrupted data? LzoRet (-4) != LZO_E_OK\r\n", false},
    };
    for (const Case& c : cases)
    {
        CClassicBufferMemory memory;
        Fill(memory, c.block);
        CPlainStream other(c.block);
        for (CClassicBuffer* stream : {static_cast<CClassicBuffer*>(&memory), static_cast<CClassicBuffer*>(&other)})
        {
            CLogCapture log;
            CClassicBufferMemory back;
            CAllocationRecorder allocations;
            EXPECT_FALSE(stream->ReadCompressedBlock(back)) << c.name;
            if (c.refusedBySize)
            {
                EXPECT_LT(allocations.Largest(), 4096u) << c.name << ": allocated for a size the data cannot back";
            }
            EXPECT_EQ(log.Get(), c.line) << c.name << (stream->IsMemory ? " (memory)" : " (stream)");
            EXPECT_EQ(back.Size, 0u) << c.name;
        }
    }
}

// A memory buffer of its own, written at its end, takes the block in place:
// the same bytes as any other stream gets, behind what it held, and no
// staging copy of the packed bytes (as large as a whole object file). The body
// is noise, which packs to more than its size, and larger than the largest
// pooled temporary buffer, which a staging copy would have to grow.
TEST(ClassicLzoBlock, AMemoryBufferTakesTheBlockInPlace)
{
    const u32 size = 36u << 20;
    Bytes body(size);
    u32 state = 11;
    for (u8& byte : body)
    {
        state = state * 1664525u + 1013904223u;
        byte = u8(state >> 24);
    }
    CClassicBufferMemory plain;
    Fill(plain, body);
    CCollectingStream other;
    const Bytes prefix = {1, 2, 3};
    ASSERT_EQ(other.Write(prefix.data(), 3), 3u);
    ASSERT_TRUE(other.WriteCompressedBlock(plain));

    CClassicBufferMemory file;
    Fill(file, prefix);
    file.SetPosition(ClassicBuffer_End);
    CAllocationRecorder allocations;
    ASSERT_TRUE(file.WriteCompressedBlock(plain));
    const auto large = std::count_if(allocations.Requests.begin(), allocations.Requests.end(),
                                     [&](u32 request) { return request >= size; });
    EXPECT_EQ(large, 1) << "a block besides the buffer's own was asked for";
    EXPECT_TRUE(Content(file) == other.Content) << "the bytes differ from a stream's";

    file.Rewind();
    u8 skipped[3] = {};
    ASSERT_EQ(file.Read(skipped, 3), 3u);
    CClassicBufferMemory back;
    ASSERT_TRUE(file.ReadCompressedBlock(back));
    EXPECT_TRUE(Content(back) == body);
}

TEST(ClassicLzoBlock, WriterRefusesWhatCouldNotBeReadBack)
{
    // A body at the size limit: nothing is written (its bytes are never touched).
    u8 stand[1] = {};
    CClassicBufferMemory huge;
    huge.AttachData(stand, ClassicLzoBlock_PlainLimit);
    CClassicBufferMemory file;
    EXPECT_FALSE(file.WriteCompressedBlock(huge));
    EXPECT_EQ(file.Size, 0u);

    // A stream that takes only part of the block: the writer says so.
    CClassicBufferMemory plain;
    Fill(plain, {'a', 'b', 'c'});
    u8 small[10] = {};
    CClassicBufferMemory full;
    full.AttachData(small, sizeof(small));
    EXPECT_FALSE(full.WriteCompressedBlock(plain));
}
