// The zlib filter: its streams are the zlib format (zlib's own functions read
// and write them interchangeably with the filter), round trips in every step
// size, the read-ahead limit of small reads, truncated and garbage streams, and
// an inner buffer that refuses bytes.
#include "BufferTestSupport.h"
#include "ClassicBufferMemory.h"
#include "ClassicBufferZlib.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Text-like runs mixed with noise: compressible, but not trivially.
// The text's terminating zero is one of the repeated bytes.
Bytes MixedBody(u32 size)
{
    return TextWithNoise(size, 3, 80, "<Item Name=\"Lamp\" Collection=\"Stadium\"/>\r\n", 43);
}

Bytes Deflate(const Bytes& plain, s32 level, u32 step)
{
    CClassicBufferMemory inner;
    CClassicBufferZlib zlib;
    EXPECT_TRUE(zlib.OpenForWrite(&inner, level));
    for (size_t at = 0; at < plain.size(); at += step)
    {
        const u32 n = u32(std::min<size_t>(step, plain.size() - at));
        EXPECT_EQ(zlib.Write(plain.data() + at, n), n);
    }
    EXPECT_EQ(zlib.GetPosition(), plain.size());
    EXPECT_EQ(zlib.Finish(), plain.size());
    zlib.Close();
    return Content(inner);
}

// Reads everything in steps of at most step bytes.
Bytes Inflate(const Bytes& stream, u32 plainSize, u32 step)
{
    CClassicBufferMemory inner;
    Fill(inner, stream);
    CClassicBufferZlib zlib;
    EXPECT_TRUE(zlib.OpenForRead(&inner, plainSize));
    EXPECT_EQ(zlib.GetSize(), plainSize);
    Bytes plain;
    std::vector<u8> chunk(step);
    for (;;)
    {
        const u32 got = zlib.Read(chunk.data(), step);
        plain.insert(plain.end(), chunk.begin(), chunk.begin() + got);
        if (got < step)
            break;
    }
    EXPECT_EQ(zlib.Read(chunk.data(), step), 0u) << "past the end: nothing";
    EXPECT_EQ(zlib.GetPosition(), plain.size());
    return plain;
}

} // namespace

TEST(ClassicBufferZlib, WritesTheZlibFormat)
{
    const Bytes body = MixedBody(100000);
    // The zlib header: deflate with a 32 KiB window (0x78), then the level's
    // flags with the check bits (default 0x9C, fastest 0x01, best 0xDA).
    const struct
    {
        s32 level;
        u8 flags;
    } levels[] = {{-1, 0x9C}, {1, 0x01}, {9, 0xDA}};
    for (const auto& l : levels)
    {
        const Bytes stream = Deflate(body, l.level, 7000);
        ASSERT_GT(stream.size(), 2u);
        EXPECT_EQ(stream[0], 0x78) << l.level;
        EXPECT_EQ(stream[1], l.flags) << l.level;

        // zlib's own reader takes it.
        Bytes plain(body.size());
        uLongf plainLength = uLongf(plain.size());
        ASSERT_EQ(uncompress(plain.data(), &plainLength, stream.data(), uLong(stream.size())), Z_OK);
        EXPECT_EQ(u32(plainLength), body.size());
        EXPECT_TRUE(plain == body);
    }
}

TEST(ClassicBufferZlib, RoundTripsInAnyStepSize)
{
    const Bytes bodies[] = {Bytes(), Bytes{7}, MixedBody(1023), MixedBody(1024), MixedBody(200000)};
    for (const Bytes& body : bodies)
    {
        const Bytes stream = Deflate(body, -1, 4);
        for (u32 step : {1u, 4u, 1000u, 1024u, 5000u})
            EXPECT_TRUE(Inflate(stream, u32(body.size()), step) == body) << body.size() << " step " << step;
    }

    // A stream made by zlib itself reads the same.
    const Bytes body = MixedBody(50000);
    Bytes stream(compressBound(uLong(body.size())));
    uLongf streamLength = uLongf(stream.size());
    ASSERT_EQ(compress2(stream.data(), &streamLength, body.data(), uLong(body.size()), 6), Z_OK);
    stream.resize(streamLength);
    EXPECT_TRUE(Inflate(stream, u32(body.size()), 333) == body);
}

TEST(ClassicBufferZlib, SmallReadsDecodeOneWindowAheadLargeOnesDirectly)
{
    const Bytes body(20000, 'z');
    CClassicBufferMemory inner;
    Fill(inner, Deflate(body, -1, 20000));
    CClassicBufferZlib zlib;
    ASSERT_TRUE(zlib.OpenForRead(&inner, u32(body.size())));

    u8 one = 0;
    EXPECT_EQ(zlib.ReadSome(&one, 1), 1u);
    EXPECT_EQ(one, 'z');
    EXPECT_LE(u32(zlib.Stream.total_out), ClassicBufferZlib_WindowBytes);
    // The rest of the window is served before anything more is decoded.
    Bytes rest(ClassicBufferZlib_WindowBytes);
    EXPECT_EQ(zlib.ReadSome(rest.data(), u32(rest.size())), ClassicBufferZlib_WindowBytes - 1);

    // An empty window and a large read: one step fills all of it.
    Bytes large(5000);
    EXPECT_EQ(zlib.ReadSome(large.data(), 5000), 5000u);
    EXPECT_EQ(u32(zlib.Stream.total_out), ClassicBufferZlib_WindowBytes + 5000);
    EXPECT_EQ(zlib.GetPosition(), ClassicBufferZlib_WindowBytes + 5000);
}

TEST(ClassicBufferZlib, TruncatedAndGarbageStreamsComeUpShort)
{
    const Bytes body = MixedBody(30000);
    const Bytes stream = Deflate(body, -1, 30000);
    for (u32 step : {1u, 700u, 4096u})
    {
        // Cut: what decodes is delivered, then nothing.
        const Bytes cut(stream.begin(), stream.begin() + stream.size() / 2);
        const Bytes plain = Inflate(cut, u32(body.size()), step);
        EXPECT_GT(plain.size(), 0u);
        EXPECT_LT(plain.size(), body.size());
        EXPECT_TRUE(plain == Bytes(body.begin(), body.begin() + plain.size())) << step;

        // Damaged after a good start: the good part, then nothing.
        Bytes damaged = stream;
        for (size_t i = stream.size() / 2; i < stream.size(); i++)
            damaged[i] = u8(i * 37);
        const Bytes some = Inflate(damaged, u32(body.size()), step);
        EXPECT_LT(some.size(), body.size());

        // Not a zlib stream at all.
        EXPECT_EQ(Inflate(Bytes(300, 0xEE), u32(body.size()), step).size(), 0u);
        EXPECT_EQ(Inflate(Bytes(), u32(body.size()), step).size(), 0u);
    }
}

TEST(ClassicBufferZlib, RefusedBytesFailTheStream)
{
    // Enough for deflate to emit blocks while writing, not only on Finish.
    const Bytes body = MixedBody(300000);
    u8 small[100] = {};
    CClassicBufferMemory inner;
    inner.AttachData(small, sizeof(small));
    CClassicBufferZlib zlib;
    ASSERT_TRUE(zlib.OpenForWrite(&inner, -1));
    EXPECT_LT(zlib.Write(body.data(), u32(body.size())), body.size());
    EXPECT_EQ(zlib.Finish(), 0u) << "the stream lost bytes: it cannot be finished as good";
    EXPECT_EQ(zlib.Write(body.data(), 10), 0u);
    EXPECT_TRUE(zlib.Close());

    // Only the tail refused: Finish says so.
    CClassicBufferMemory tiny;
    u8 two[2] = {};
    tiny.AttachData(two, sizeof(two));
    ASSERT_TRUE(zlib.OpenForWrite(&tiny, -1));
    EXPECT_EQ(zlib.Write("abc", 3), 3u);
    EXPECT_EQ(zlib.Finish(), 0u);
}

TEST(ClassicBufferZlib, DirectionAndDiscardedWrites)
{
    CClassicBufferZlib zlib;
    u8 byte = 0;
    EXPECT_EQ(zlib.Read(&byte, 1), 0u) << "closed";
    EXPECT_EQ(zlib.Write("x", 1), 0u) << "closed";
    EXPECT_FALSE(zlib.OpenForWrite(nullptr, -1));
    CClassicBufferMemory inner;
    EXPECT_FALSE(zlib.OpenForWrite(&inner, 12)) << "no such level";

    ASSERT_TRUE(zlib.OpenForWrite(&inner, -1));
    EXPECT_EQ(zlib.Read(&byte, 1), 0u) << "a writer does not read";
    zlib.DiscardWrites = 1;
    EXPECT_EQ(zlib.Write("abcdef", 6), 6u);
    zlib.DiscardWrites = 0;
    EXPECT_EQ(inner.DiscardWrites, 0u);
    EXPECT_EQ(inner.Size, 0u);
    EXPECT_EQ(zlib.GetSize(), 0u);
    zlib.Close();
    EXPECT_TRUE(Inflate(Content(inner), 0, 16).empty()) << "an empty stream";
}
