/*
 * Checks two kinds of random generator, one seeded per thread and one whose state the caller
 * holds, along with the byte fillers. Fixed seeds make the sequences repeatable, so known values
 * can be compared exactly, while range checks draw thousands of values. Buffers carry extra marked
 * bytes to reveal writes past the requested length.
 */
#include "ClassicMd5.h"
#include "ClassicRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

TEST(ClassicRandom, FifteenBitGeneratorSequence)
{
    // The published first values of the 214013 / 2531011 generator from seed 1.
    ClassicRandom_Seed(1);
    for (u32 expected : {41u, 18467u, 6334u, 26500u, 19169u})
        EXPECT_EQ(ClassicRandom_Rand(), expected);

    // Bytes (41 / 128), (18467 / 128), (6334 / 128), (26500 / 128) = 00 90 31 CF.
    ClassicRandom_Seed(1);
    // Dividing by 128 keeps the top 8 of 15 bits, and the first value drawn becomes the most
    // significant byte.
    EXPECT_EQ(Classic_RandomNat32(), 0x009031CFu);
}

TEST(ClassicRandom, EachThreadHasItsOwnGenerator)
{
    // If the generator were shared, the new thread would continue from seed 777 instead of giving
    // 41.
    ClassicRandom_Seed(777);
    u32 first = 0;
    std::thread other([&first] { first = ClassicRandom_Rand(); });
    other.join();
    EXPECT_EQ(first, 41u); // a thread starts from seed 1
}

TEST(ClassicRandom, CallerStateFollowsTheCStandardGenerator)
{
    // The C standard's example rand() from seed 1 gives 16838, 5758, 10113, ...;
    // over the full 15-bit range the mapping returns those values unchanged.
    u32 state = 1;
    for (s32 expected : {16838, 5758, 10113, 17515, 31051})
        EXPECT_EQ(GmRandom_Int(&state, 0, 32767), expected);
    // The state stays within 31 bits.
    EXPECT_LT(state, 0x80000000u);
}

TEST(ClassicRandom, ValuesStayInTheirRanges)
{
    struct Range
    {
        s32 Lo;
        s32 Hi;
    };
    // The full s32 range is the hard case: it holds 2^32 values, a count that itself wraps to 0 in
    // 32 bits.
    const Range ranges[] = {{5, 5}, {0, 1}, {-3, 3}, {-1000, -990}, {INT_MIN, INT_MAX}, {0, 100000}};
    for (const Range& r : ranges)
    {
        u32 state = 42;
        ClassicRandom_Seed(42);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 4000; ++i)
        {
            const s32 a = GmRandom_Int(&state, r.Lo, r.Hi);
            const s32 b = GmRandom_IntC(r.Lo, r.Hi);
            EXPECT_GE(a, r.Lo);
            EXPECT_LE(a, r.Hi);
            EXPECT_GE(b, r.Lo);
            EXPECT_LE(b, r.Hi);
            sawLo |= a == r.Lo;
            sawHi |= a == r.Hi;
        }
        // Widened first, since INT_MAX - INT_MIN overflows s32. The range -1000 to -990 differs by
        // exactly 10 and is not held to this check.
        if (s64(r.Hi) - r.Lo < 10) // small ranges reach both ends
        {
            EXPECT_TRUE(sawLo && sawHi) << r.Lo << ".." << r.Hi;
        }
    }

    // Near 1e9 neighbouring floats are 64 apart, so the last range has just three values and a
    // careless rounding would step outside it.
    const f32 realRanges[][2] = {{2.5f, 2.5f}, {0.1f, 0.3f}, {-1e-10f, 1.0f}, {-7.0f, -6.0f}, {1e9f, 1e9f + 128.0f}};
    for (const auto& r : realRanges)
    {
        u32 state = 9;
        ClassicRandom_Seed(9);
        for (int i = 0; i < 4000; ++i)
        {
            const f32 a = GmRandom_Real(&state, r[0], r[1]);
            const f32 b = GmRandom_RealC(r[0], r[1]);
            EXPECT_GE(a, r[0]);
            EXPECT_LE(a, r[1]);
            EXPECT_GE(b, r[0]);
            EXPECT_LE(b, r[1]);
        }
    }
    u32 state = 3;
    EXPECT_EQ(GmRandom_Real(&state, 2.5f, 2.5f), 2.5f);
}

TEST(ClassicRandom, FillBytesWritesExactlyTheLength)
{
    // Eight marker bytes follow the 20 requested ones.
    std::vector<u8> first(20 + 8, 0xEE), second(20 + 8, 0xEE);
    ClassicRandom_FillBytes(first.data(), 20);
    ClassicRandom_FillBytes(second.data(), 20);
    for (u32 i = 20; i < first.size(); ++i)
        EXPECT_EQ(first[i], 0xEE) << "byte " << i << " written past the end";
    EXPECT_NE(std::memcmp(first.data(), second.data(), 20), 0); // 160 random bits do not repeat
    ClassicRandom_FillBytes(nullptr, 0);
}

TEST(ClassicRandom, SeededBytesAreDigestsOfGeneratorBytes)
{
    // 20 bytes: one whole digest and the first 4 bytes of the next one.
    u32 state = 0x1234;
    // The state runs on from the first block into the second, so the second digest covers
    // generator bytes 32 to 63.
    u8 block[2][32];
    for (auto& b : block)
        for (u8& byte : b)
        {
            state = (1103515245u * state + 12345u) & 0x7FFFFFFF;
            // The top 8 bits of the 31-bit state.
            byte = u8(state >> 23);
        }
    u8 digests[2][16];
    ASSERT_TRUE(ClassicMd5_Compute(block[0], 32, digests[0]));
    ASSERT_TRUE(ClassicMd5_Compute(block[1], 32, digests[1]));

    std::vector<u8> bytes(24, 0xEE);
    ClassicRandom_FillBytesFromSeed(bytes.data(), 20, 0x1234);
    EXPECT_EQ(std::memcmp(bytes.data(), digests[0], 16), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, digests[1], 4), 0);
    EXPECT_EQ(bytes[20], 0xEE);
}
