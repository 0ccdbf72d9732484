// The enciphering filter: round trips of every kind across the unit
// boundaries, the clear vector and whole units on the inner buffer, seeking in
// the counter kinds, dropped writes, and streams that are cut or refused.
#include "BufferTestSupport.h"
#include "ClassicBufferCrypted.h"
#include "ClassicBufferMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Sends plain text through four filter kinds and back: Encipher writes it over a memory buffer and
// returns the stream, and Decipher reads such a stream through a fresh filter. A stream is an
// 8-byte vector followed by units of 256 bytes, so the lengths and cuts are chosen around those
// sizes. Closing a writer puts out a partial last unit, so the content is taken after that. Kinds
// 2 and 4 are expected to seek, while in kinds 1 and 3 earlier bytes can affect later ones.
constexpr u8 Key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The kind is a template argument, so loops over run-time numbers need this switch. Any value
// other than 1, 2 or 3 gives kind 4.
std::unique_ptr<CClassicBufferCrypted> NewFilter(u32 kind)
{
    switch (kind)
    {
        case 1: return std::make_unique<CClassicBufferCryptedImplem<1>>();
        case 2: return std::make_unique<CClassicBufferCryptedImplem<2>>();
        case 3: return std::make_unique<CClassicBufferCryptedImplem<3>>();
        default: return std::make_unique<CClassicBufferCryptedImplem<4>>();
    }
}

Bytes Plain(u32 size)
{
    return TextWithNoise(size, 5, 40, "the quick brown fox ", 20);
}

Bytes Encipher(u32 kind, const Bytes& plain, u32 ivLow = 0x11223344, u32 ivHigh = 0x55667788)
{
    // Declared before the filter, so that it is destroyed after the filter opened over it.
    CClassicBufferMemory inner;
    auto filter = NewFilter(kind);
    EXPECT_TRUE(filter->OpenForWrite(&inner, Key, ivLow, ivHigh));
    EXPECT_EQ(filter->Write(plain.data(), u32(plain.size())), plain.size());
    // Size and position count plain bytes, without vector or padding: for 1 byte both are 1,
    // though the closed stream has 264.
    EXPECT_EQ(filter->GetSize(), plain.size());
    EXPECT_EQ(filter->GetPosition(), plain.size());
    EXPECT_TRUE(filter->Close());
    return Content(inner);
}

// Reads size bytes in steps of at most step.
Bytes Decipher(u32 kind, const Bytes& stream, u32 size, u32 step)
{
    CClassicBufferMemory inner;
    Fill(inner, stream);
    auto filter = NewFilter(kind);
    // The stream holds whole units, so the plain size has to come from the caller; it keeps the
    // padding out of the result.
    EXPECT_TRUE(filter->OpenForRead(&inner, Key, size));
    Bytes out;
    u8 part[600];
    for (;;)
    {
        // Limited to the local array, so a step above 600 acts as 600. The loop ends on an empty
        // read, so a broken stream shows up as a shorter result rather than as a failure here.
        const u32 got = filter->Read(part, std::min<u32>(step, sizeof(part)));
        out.insert(out.end(), part, part + got);
        if (got == 0)
            break;
    }
    return out;
}

TEST(ClassicBufferCrypted, RoundTripsEveryKindAcrossUnits)
{
    for (u32 kind = 1; kind <= 4; kind++)
        for (u32 length : {0u, 1u, 255u, 256u, 257u, 1000u})
        {
            const Bytes plain = Plain(length);
            const Bytes stream = Encipher(kind, plain);
            // The clear vector, then whole units.
            ASSERT_EQ(stream.size(), 8 + (length + 255) / 256 * 256) << kind << " " << length;
            // The low half comes first, each half with its lowest byte first: 0x11223344 is stored
            // as 44 33 22 11.
            EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 8),
                      (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
            // Shorter plain texts do not have the 8 bytes that the comparison reads.
            if (length >= 8)
            {
                EXPECT_NE(0, std::memcmp(stream.data() + 8, plain.data(), 8));
            }
            // Steps of 1 and 100 leave reads ending inside a unit, 256 matches the units, and 600
            // spans more than two of them in one call.
            for (u32 step : {1u, 100u, 256u, 600u})
                EXPECT_EQ(Decipher(kind, stream, length, step), plain) << kind << " " << length << " " << step;
        }
}

TEST(ClassicBufferCrypted, KindsAndVectorsGiveDifferentStreams)
{
    const Bytes plain = Plain(300);
    const Bytes one = Encipher(1, plain);
    EXPECT_NE(one, Encipher(2, plain));
    EXPECT_NE(one, Encipher(3, plain));
    EXPECT_NE(one, Encipher(1, plain, 1, 2));
    // A zero vector is drawn from the random source.
    const Bytes randomA = Encipher(2, plain, 0, 0);
    const Bytes randomB = Encipher(2, plain, 0, 0);
    EXPECT_NE(Bytes(randomA.begin(), randomA.begin() + 8), Bytes(randomB.begin(), randomB.begin() + 8));
    // The reader is given the key but no vector; it takes the drawn one from the head of the
    // stream.
    EXPECT_EQ(Decipher(2, randomA, 300, 256), plain);
}

TEST(ClassicBufferCrypted, DefaultSizeIsWhatFollowsTheVector)
{
    const Bytes plain = Plain(100);
    const Bytes stream = Encipher(1, plain);
    const Bytes all = Decipher(1, stream, ClassicBuffer_All, 600);
    // 100 plain bytes fill one unit, so the stream has 264 bytes and 256 follow the vector. The
    // check has to stop the test, as the lines below index up to that size.
    ASSERT_EQ(all.size(), 256u);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 100), plain);
    for (size_t i = 100; i < all.size(); i++)
        EXPECT_EQ(all[i], ClassicBufferCrypted_Filler);
}

TEST(ClassicBufferCrypted, CounterKindsSeek)
{
    const Bytes plain = Plain(1000);
    for (u32 kind : {2u, 4u})
    {
        CClassicBufferMemory inner;
        Fill(inner, Encipher(kind, plain));
        auto filter = NewFilter(kind);
        ASSERT_TRUE(filter->OpenForRead(&inner, Key, 1000));
        EXPECT_TRUE(filter->IsSeekable());
        u8 got[200];
        // The targets go forwards and backwards, to a unit's first byte (256), a unit's last byte
        // (511) and the last plain byte (999). From 511, the read of 200 runs on into the next
        // unit.
        for (u32 target : {300u, 0u, 256u, 999u, 511u})
        {
            filter->SetPosition(target);
            EXPECT_EQ(filter->GetPosition(), target);
            // Reads are clipped at the plain size: from 999 a single byte is left.
            const u32 want = std::min(200u, 1000 - target);
            ASSERT_EQ(filter->Read(got, 200), want) << kind << " " << target;
            EXPECT_EQ(0, std::memcmp(got, plain.data() + target, want)) << kind << " " << target;
            EXPECT_EQ(filter->GetPosition(), target + want);
        }
        filter->SetPosition(ClassicBuffer_End);
        // The end is the size given on opening, not the 1024 bytes of the four padded units.
        EXPECT_EQ(filter->GetPosition(), 1000u);
        EXPECT_EQ(filter->Read(got, 1), 0u);
    }
}

TEST(ClassicBufferCrypted, ChainedKindsDoNotSeek)
{
    const Bytes plain = Plain(600);
    CClassicBufferMemory inner;
    Fill(inner, Encipher(3, plain));
    auto filter = NewFilter(3);
    ASSERT_TRUE(filter->OpenForRead(&inner, Key, 600));
    EXPECT_FALSE(filter->IsSeekable());
    u8 got[10];
    ASSERT_EQ(filter->Read(got, 10), 10u);
    // The request is ignored, not reported: the position stays at 10 and the next read goes on
    // with bytes 10 to 19.
    filter->SetPosition(400);
    EXPECT_EQ(filter->GetPosition(), 10u);
    ASSERT_EQ(filter->Read(got, 10), 10u);
    EXPECT_EQ(0, std::memcmp(got, plain.data() + 10, 10));
}

TEST(ClassicBufferCrypted, DroppedWritesAndTheCheck)
{
    const Bytes plain = Plain(300);
    const Bytes dropped = Plain(17);
    for (u32 kind = 1; kind <= 4; kind++)
        for (u32 noCheck : {0u, 1u})
        {
            CClassicBufferMemory inner;
            auto filter = NewFilter(kind);
            ASSERT_TRUE(filter->OpenForWrite(&inner, Key, 7, 9));
            filter->NoCheck = noCheck;
            filter->DiscardWrites = 1;
            // A dropped write still reports its full count, so the caller cannot tell it from a
            // real one; the size below stays 0.
            EXPECT_EQ(filter->Write(dropped.data(), 17), 17u);
            filter->DiscardWrites = 0;
            EXPECT_EQ(filter->GetSize(), 0u);
            EXPECT_EQ(filter->Write(plain.data(), 300), 300u);
            EXPECT_TRUE(filter->Close());
            // Without the check, or for a counter kind, the stream reads as
            // if the dropped bytes had never been offered.
            const bool folded = (kind == 1 || kind == 3) && !noCheck;
            // With the check on, kinds 1 and 3 let the dropped 17 bytes influence what is
            // enciphered after them. The reader has not seen those bytes, so its text must differ
            // from the plain one.
            EXPECT_EQ(Decipher(kind, Content(inner), 300, 600) == plain, !folded) << kind << " " << noCheck;
        }
}

TEST(ClassicBufferCrypted, CutStreamsAndRefusedUnits)
{
    const Bytes plain = Plain(600);
    Bytes stream = Encipher(2, plain);
    stream.resize(8 + 256 + 100); // the second unit is cut
    // Nothing of the cut unit is delivered: its 100 bytes are there, but the read ends at 256.
    EXPECT_EQ(Decipher(2, stream, 600, 600), Bytes(plain.begin(), plain.begin() + 256));

    CClassicBufferMemory tooShort;
    Fill(tooShort, Bytes{1, 2, 3});
    auto reader = NewFilter(1);
    // Three bytes cannot hold the 8-byte vector, so opening fails, and the filter then reads as
    // empty.
    EXPECT_FALSE(reader->OpenForRead(&tooShort, Key, ClassicBuffer_All));
    u8 byte;
    EXPECT_EQ(reader->Read(&byte, 1), 0u);
    EXPECT_FALSE(reader->OpenForRead(nullptr, Key, 0));

    // An inner buffer with room for the vector and 100 bytes: the first unit
    // is refused, and the writer says so.
    u8 room[108];
    CClassicBufferMemory fixed;
    fixed.AttachData(room, sizeof(room));
    fixed.Reset();
    auto writer = NewFilter(1);
    ASSERT_TRUE(writer->OpenForWrite(&fixed, Key, 1, 1));
    // The vector takes 8 of the 108 bytes, and a unit of 256 does not fit into the remaining 100.
    EXPECT_LT(writer->Write(plain.data(), 600), 600u);
    // The failure lasts: even a single byte, which would not complete a unit, is refused until the
    // filter is opened again.
    EXPECT_EQ(writer->Write(plain.data(), 1), 0u);
    EXPECT_FALSE(writer->Close());

    // A partial last unit that cannot be written fails the close.
    fixed.Reset();
    // Opening again clears the earlier failure, as the next write is accepted.
    ASSERT_TRUE(writer->OpenForWrite(&fixed, Key, 1, 1));
    // Ten bytes do not fill a unit, so the write succeeds and the lack of room shows first in
    // Close, which has to put out a whole padded unit.
    EXPECT_EQ(writer->Write(plain.data(), 10), 10u);
    EXPECT_FALSE(writer->Close());
}

} // namespace
