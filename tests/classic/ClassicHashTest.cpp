#include "ClassicHash.h"
#include "ClassicPrime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// MurmurHash2 written again from the published algorithm, a byte at a time with
// 64-bit arithmetic, to check the engine's word-at-a-time version against.
u32 ReferenceMurmur2(const std::vector<u8>& data, u32 seed)
{
    if (data.empty())
        return 0;
    const u64 m = 0x5BD1E995, mask = 0xFFFFFFFF;
    u64 h = (seed ^ u32(data.size())) & mask;
    size_t i = 0;
    for (; i + 4 <= data.size(); i += 4)
    {
        u64 k = data[i] + (u64(data[i + 1]) << 8) + (u64(data[i + 2]) << 16) + (u64(data[i + 3]) << 24);
        k = (k * m) & mask;
        k ^= k >> 24;
        k = (k * m) & mask;
        h = ((h * m) & mask) ^ k;
    }
    const size_t tail = data.size() - i;
    if (tail > 0)
    {
        for (size_t t = tail; t-- > 0;)
            h ^= u64(data[i + t]) << (8 * t);
        h = (h * m) & mask;
    }
    h ^= h >> 13;
    h = (h * m) & mask;
    h ^= h >> 15;
    return u32(h);
}

u32 HashText(const char* text, u32 seed)
{
    return Classic_MurmurHash2(text, u32(std::strlen(text)), seed);
}
} // namespace

TEST(ClassicMurmurHash2, KnownValues)
{
    struct Case
    {
        const char* Text;
        u32 Seed;
        u32 Expected;
    };
    // Worked out from the published algorithm, outside this code base.
    const Case cases[] = {
        {"abc", 0, 0x13577C9B},                   // the published MurmurHash2 of "abc", seed 0
        {"abc", ClassicHash_Seed, 0x62FB4353},
        {"a", 0, 0x92685F5E},                     // one tail byte
        {"ab", 0, 0x1AA14063},                    // two tail bytes
        {"abcd", 0, 0x26873021},                  // one whole word, no tail
        {"abcde", 0, 0x5F09A8DE},                 // a word and a tail byte
        {"Hello, world!", ClassicHash_Seed, 0xC8EDFF66},
        {"MainThread", ClassicHash_Seed, 0x3A4CF946},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashText(c.Text, c.Seed), c.Expected) << c.Text << " seed " << c.Seed;
}

TEST(ClassicMurmurHash2, EmptyInputIsZeroWhateverTheSeed)
{
    for (u32 seed : {0u, 1u, ClassicHash_Seed, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Classic_MurmurHash2("", 0, seed), 0u);
        EXPECT_EQ(Classic_MurmurHash2(nullptr, 0, seed), 0u);
    }
}

TEST(ClassicMurmurHash2, MatchesReferenceForEveryTailAndHighBytes)
{
    // Bytes above 0x7F catch a tail read through signed chars; unaligned starts
    // catch word reads that assume alignment.
    std::vector<u8> pool(64 + 3);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = u8(0x80 + i * 37);
    for (u32 start = 0; start < 3; ++start)
    {
        for (u32 length = 0; length <= 64; ++length)
        {
            std::vector<u8> bytes(pool.begin() + start, pool.begin() + start + length);
            EXPECT_EQ(Classic_MurmurHash2(pool.data() + start, length, ClassicHash_Seed),
                      ReferenceMurmur2(bytes, ClassicHash_Seed))
                << "start " << start << " length " << length;
        }
    }
}

TEST(ClassicPrime, PrimeSizeCandidates)
{
    struct Case
    {
        u32 N;
        bool Expected;
    };
    const Case cases[] = {
        {3, false},  {7, false},  {9, false},  {10, false}, // at most 10: never a candidate
        {11, true},  {13, true},  {15, false}, {25, false}, // squares of primes must be rejected
        {49, false}, {121, false}, {169, false}, {137, true},
        {26669, true}, {26667, false},
        {4293001441u, false}, // 65521 squared: the divisor's square needs 64 bits
        {4294967291u, true},  // the largest 32-bit prime
        {12, false},          // even numbers are not prime
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classic_IsPrimeSizeCandidate(c.N), c.Expected) << c.N;
}

TEST(ClassicPrime, HashTableSizes)
{
    struct Case
    {
        u32 N;
        u32 Expected;
    };
    const Case cases[] = {
        {0, 11},   {8, 11},           // small tables
        {9, 13},   {20, 29},          // 26 | 1 = 27 is not prime
        {100, 137},                   // 133 = 7 x 19, 135, then 137
        {20000, 26669},               // identifier table pages
        {18, 29},                     // 24 | 1 = 25 must be skipped as 5 x 5
        {3u * (1u << 30) + 5, 11},    // only the low 30 bits count
        {(1u << 30) + 9, 13},         // 4 x n wraps in 32 bits
        {(1u << 30) - 1, 1431655777}, // largest request
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastHashTable_ComputeSize(c.N), c.Expected) << c.N;
}
