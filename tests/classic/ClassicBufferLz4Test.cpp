// The LZ4 filter: the block framing against hand-written blocks (one of them
// reaching into the preset dictionary), the block boundaries of 4096, 4097 and
// 8192 byte streams, round trips through the ring with every compressor, and
// streams that are corrupt or cut, including a short block in mid-stream.
#include "BufferTestSupport.h"
#include "ClassicBufferLz4.h"
#include "ClassicBufferMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Text-like runs mixed with noise: compressible, but not trivially.
// The text's terminating zero is one of the repeated bytes.
Bytes MixedBody(u32 size)
{
    return TextWithNoise(size, 11, 96, "float4 main(float4 Pos : POSITION)\r\n", 37);
}

// The compressed sizes of the blocks of a stream, in order.
std::vector<u32> BlockSizes(const Bytes& stream)
{
    std::vector<u32> sizes;
    for (size_t at = 0; at + 2 <= stream.size();)
    {
        const u32 size = u32(stream[at]) | u32(stream[at + 1]) << 8;
        sizes.push_back(size);
        at += 2 + size;
    }
    return sizes;
}

// The filter holds its ring and state (about 330 KiB): on the heap.
std::unique_ptr<CClassicBufferLz4> NewFilter()
{
    return std::make_unique<CClassicBufferLz4>();
}

Bytes Compress(const Bytes& plain, s32 kind)
{
    CClassicBufferMemory inner;
    auto lz4 = NewFilter();
    EXPECT_TRUE(lz4->OpenForWrite(&inner, kind));
    EXPECT_EQ(lz4->Write(plain.data(), u32(plain.size())), plain.size());
    EXPECT_EQ(lz4->Finish(), plain.size());
    lz4->Close();
    return Content(inner);
}

// Reads everything in steps of at most step bytes.
Bytes Decompress(const Bytes& stream, u32 plainSize, u32 step)
{
    CClassicBufferMemory inner;
    Fill(inner, stream);
    auto lz4 = NewFilter();
    EXPECT_TRUE(lz4->OpenForRead(&inner, plainSize));
    Bytes plain;
    std::vector<u8> chunk(step);
    for (;;)
    {
        const u32 got = lz4->Read(chunk.data(), step);
        plain.insert(plain.end(), chunk.begin(), chunk.begin() + got);
        if (got < step)
            break;
    }
    EXPECT_EQ(lz4->Read(chunk.data(), step), 0u) << "a read past the last block delivers nothing";
    EXPECT_EQ(lz4->GetPosition(), plain.size());
    return plain;
}

// A block of literals only, as LZ4 writes incompressible bytes: the token holds
// the literal count (15 and extension bytes beyond 14), no match follows.
Bytes LiteralBlock(u32 count, u8 value)
{
    Bytes data;
    if (count < 15)
        data.push_back(u8(count << 4));
    else
    {
        data.push_back(0xF0);
        u32 rest = count - 15;
        for (; rest >= 255; rest -= 255)
            data.push_back(255);
        data.push_back(u8(rest));
    }
    data.insert(data.end(), count, value);
    Bytes block = {u8(data.size()), u8(data.size() >> 8)};
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

const s32 Kinds[] = {ClassicLz4Kind_Fast, ClassicLz4Kind_HighDefault, -1};

} // namespace

TEST(ClassicBufferLz4, BlockFramingMatchesHandWrittenBlocks)
{
    // Too short for a match: one token with three literals, after its u16 size.
    for (s32 kind : Kinds)
        EXPECT_EQ(Compress({'a', 'b', 'c'}, kind), (Bytes{0x04, 0x00, 0x30, 'a', 'b', 'c'})) << kind;
    EXPECT_EQ(Decompress({0x04, 0x00, 0x30, 'a', 'b', 'c'}, 3, 16), (Bytes{'a', 'b', 'c'}));

    // A first block that copies the dictionary's last 8 bytes (a match of
    // length 8 at distance 8, before any plain byte), then the five literals
    // that end every LZ4 block.
    const Bytes fromDictionary = {0x09, 0x00, 0x04, 0x08, 0x00, 0x50, '-', 'c', 'o', 'p', 'y'};
    const std::string tail(reinterpret_cast<const char*>(ClassicLz4Dictionary) + ClassicLz4Dictionary_Bytes - 8, 8);
    EXPECT_EQ(tail, "ials.xml");
    const Bytes plain = Decompress(fromDictionary, 13, 16);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "ials.xml-copy");
}

TEST(ClassicBufferLz4, SecondBlockCopiesFromTheFirstThroughTheRing)
{
    // Block 1: 4096 plain bytes as literals only (token 0xF0, then 4096 - 15 =
    // 4081 = 16 x 255 + 1 as the count's extension bytes).
    const std::string first = "Once upon a ring, " + std::string(4096 - 18, '.');
    Bytes stream = {0x12, 0x10, 0xF0}; // 4114 = 1 + 17 + 4096 compressed bytes
    stream.insert(stream.end(), 16, 255);
    stream.push_back(1);
    stream.insert(stream.end(), first.begin(), first.end());

    // Block 2: six literals "Twice ", then a match of 11 ("upon a ring", token
    // nibble 11 - 4 = 7) at distance 4102 - 5 = 4097 (0x1001), back into block 1;
    // the five literals " too." end it.
    const Bytes second = {0x0F, 0x00, 0x67, 'T', 'w', 'i', 'c', 'e', ' ', 0x01, 0x10,
                          0x50, ' ', 't', 'o', 'o', '.'};
    stream.insert(stream.end(), second.begin(), second.end());

    const std::string expected = first + "Twice upon a ring too.";
    for (u32 step : {1u, 4096u, 5000u})
    {
        const Bytes plain = Decompress(stream, u32(expected.size()), step);
        EXPECT_EQ(std::string(plain.begin(), plain.end()), expected) << "step " << step;
    }
}

TEST(ClassicBufferLz4, BlocksGoOutAsTheyFillAndTheTailOnClose)
{
    struct Case
    {
        u32 size;
        size_t blocksAfterWrite;
        size_t blocksAfterClose;
    };
    const Case cases[] = {{4096, 1, 1}, {4097, 1, 2}, {8192, 2, 2}};
    const Bytes body = MixedBody(8192);
    for (s32 kind : Kinds)
    {
        for (const Case& c : cases)
        {
            CClassicBufferMemory inner;
            auto lz4 = NewFilter();
            ASSERT_TRUE(lz4->OpenForWrite(&inner, kind));
            EXPECT_EQ(lz4->Write(body.data(), c.size), c.size);
            EXPECT_EQ(BlockSizes(Content(inner)).size(), c.blocksAfterWrite) << c.size << " kind " << kind;
            EXPECT_EQ(lz4->GetSize(), c.size);
            EXPECT_EQ(lz4->GetPosition(), c.size);
            lz4->Close();
            const Bytes stream = Content(inner);
            EXPECT_EQ(BlockSizes(stream).size(), c.blocksAfterClose) << c.size << " kind " << kind;
            if (c.size == 4097)
            {
                // The last block holds the one byte left: a single literal.
                const Bytes last(stream.end() - 4, stream.end());
                EXPECT_EQ(last, (Bytes{0x02, 0x00, 0x10, body[4096]})) << kind;
            }
            EXPECT_TRUE(Decompress(stream, c.size, 4096) == Bytes(body.begin(), body.begin() + c.size)) << c.size;
        }
    }
}

TEST(ClassicBufferLz4, RoundTripsThroughTheRingInAnyStepSize)
{
    // Several turns of the ring, so blocks refer to history across its end.
    const Bytes body = MixedBody(5 * ClassicLz4_RingBytes + 1234);
    for (s32 kind : Kinds)
    {
        const Bytes stream = Compress(body, kind);
        EXPECT_LT(stream.size(), body.size()) << kind;
        for (u32 step : {1u, 4u, 1000u, 5000u, u32(body.size()) + 1})
            EXPECT_TRUE(Decompress(stream, u32(body.size()), step) == body) << "kind " << kind << " step " << step;
    }
}

TEST(ClassicBufferLz4, BrokenStreamsEndTheRead)
{
    const Bytes good = Compress(MixedBody(4096 + 100), ClassicLz4Kind_Fast);
    const u32 firstBlock = 2 + BlockSizes(good)[0];
    struct Case
    {
        const char* name;
        Bytes stream;
        u32 readable; // plain bytes delivered before the read ends
    };
    auto oversized = [&] {
        Bytes stream(good.begin(), good.begin() + firstBlock);
        const Bytes big = {0x21, 0x10}; // 4129: one more than any block can take
        stream.insert(stream.end(), big.begin(), big.end());
        stream.insert(stream.end(), 4129, 0);
        return stream;
    };
    auto garbage = [&] {
        Bytes stream = good;
        std::memset(stream.data() + firstBlock + 2, 0xFF, stream.size() - firstBlock - 2);
        return stream;
    };
    const Case cases[] = {
        {"block size above 4128", oversized(), 4096},
        {"block size 0", {0x00, 0x00, 0x10, 'a'}, 0},
        {"size cut", Bytes(good.begin(), good.begin() + firstBlock + 1), 4096},
        {"block cut", Bytes(good.begin(), good.end() - 1), 4096},
        {"garbage block", garbage(), 4096},
        {"match before the dictionary", {0x03, 0x00, 0x04, 0xFF, 0xFF}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decompress(c.stream, 8192, 512).size(), c.readable) << c.name;
}

TEST(ClassicBufferLz4, AShortBlockInMidStreamEndsIt)
{
    // Blocks of 4095 bytes: had decoding gone on, every block would have
    // started one byte further off the grid, the nineteenth past the ring's end.
    Bytes stream;
    for (int block = 0; block < 20; block++)
    {
        const Bytes one = LiteralBlock(4095, u8('a' + block));
        stream.insert(stream.end(), one.begin(), one.end());
    }
    const Bytes plain = Decompress(stream, 20 * 4095, 1000);
    EXPECT_EQ(plain.size(), 4095u);
    EXPECT_TRUE(plain == Bytes(4095, 'a'));
}

TEST(ClassicBufferLz4, FinishEndsTheStreamAndReportsFailures)
{
    const Bytes body = MixedBody(5000);
    {
        // After the partial block, the stream is over: later writes are refused.
        CClassicBufferMemory inner;
        auto lz4 = NewFilter();
        ASSERT_TRUE(lz4->OpenForWrite(&inner, ClassicLz4Kind_Fast));
        EXPECT_EQ(lz4->Write(body.data(), 100), 100u);
        EXPECT_EQ(lz4->Finish(), 100u);
        EXPECT_EQ(lz4->Finish(), 100u) << "nothing is pending any more";
        EXPECT_EQ(lz4->Write(body.data(), 10), 0u);
        lz4->Close();
        EXPECT_EQ(BlockSizes(Content(inner)).size(), 1u);
    }
    {
        // An inner buffer that takes only part of a block: the write and the
        // finish fail, and closing adds nothing.
        u8 small[64] = {};
        CClassicBufferMemory inner;
        inner.AttachData(small, sizeof(small));
        auto lz4 = NewFilter();
        ASSERT_TRUE(lz4->OpenForWrite(&inner, ClassicLz4Kind_Fast));
        EXPECT_LT(lz4->Write(body.data(), 5000), 5000u);
        EXPECT_EQ(lz4->Finish(), 0u);
        lz4->Close();
    }
}

TEST(ClassicBufferLz4, DirectionAndDiscardedWrites)
{
    CClassicBufferMemory inner;
    auto lz4 = NewFilter();
    u8 byte = 0;
    EXPECT_EQ(lz4->Write("x", 1), 0u) << "closed";
    EXPECT_EQ(lz4->Read(&byte, 1), 0u) << "closed";
    EXPECT_FALSE(lz4->OpenForRead(nullptr, 0));

    ASSERT_TRUE(lz4->OpenForWrite(&inner, ClassicLz4Kind_Fast));
    EXPECT_EQ(lz4->Read(&byte, 1), 0u) << "a writer does not read";
    // Discarded writes pass to the bottom of the stack, which drops them.
    lz4->DiscardWrites = 1;
    EXPECT_EQ(lz4->Write("abcdef", 6), 6u);
    lz4->DiscardWrites = 0;
    EXPECT_EQ(inner.DiscardWrites, 0u);
    EXPECT_EQ(inner.Size, 0u);
    EXPECT_EQ(lz4->GetSize(), 0u);
    lz4->Close();
    EXPECT_EQ(inner.Size, 0u);

    Fill(inner, {0x04, 0x00, 0x30, 'a', 'b', 'c'});
    ASSERT_TRUE(lz4->OpenForRead(&inner, 3));
    EXPECT_EQ(lz4->Write("x", 1), 0u) << "a reader does not write";
    EXPECT_EQ(lz4->GetSize(), 3u);
}
