// The number lists of Collada texts: a text cut into chunks of every size and
// converted on one or several threads reads exactly as it does on one thread
// uncut, whatever it holds (numbers a cut could split, blanks at its ends, a
// bad, signed, too large or non-finite token in a later chunk, more or fewer
// values than asked).
#include "ColladaTextLists.h"

#include "PlugModelMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// The one-thread uncut read.
constexpr SColladaTextSplit Serial = {~u64(0), 1, 1};

// Every cut from one byte up (or the given ones), on one, three and eight
// threads.
std::vector<SColladaTextSplit> Splits(std::initializer_list<u32> chunkSizes = {1u, 2u, 3u, 5u, 7u, 16u, 1000u})
{
    std::vector<SColladaTextSplit> splits;
    for (u32 chunkBytes : chunkSizes)
        for (u32 threads : {1u, 3u, 8u})
            splits.push_back({0, chunkBytes, threads});
    return splits;
}

std::string Describe(const SColladaTextSplit& split)
{
    return "chunks of " + std::to_string(split.ChunkBytes) + " on " + std::to_string(split.Threads) + " threads";
}

struct SRealsCase
{
    const char* Text;
    u32 Count;
};

TEST(ColladaTextListsTest, RealsReadAlikeHoweverTheTextIsCut)
{
    const SRealsCase cases[] = {
        {"1 2 3 4 5 6", 6},
        {"  1.5\t-2.25\r\n3e2   ", 3},
        {"123456789.125 0.000001 -0.0 7", 4},
        {"1 2 x 3", 3},                      // a token that is no real is skipped
        {"1 2 3 4 5 6 7 8 bad 9", 10},       // ... in a later chunk
        {"1 2 3 4 5 6 7 8 9", 6},            // more values than asked
        {"1 2 3", 6},                        // fewer
        {"1 2 3 4 5 6 7 8 inf 10", 10},      // not finite in a later chunk
        {"1 2 3 4 5 6 7 1e400", 8},          // beyond the double range
        {"1 2 3 4 5 6 7 -1e39", 8},          // beyond the float range
        {"1 2 3 4 5 6 7 nan", 7},            // not finite, but past the count
        {"1 2 3 4 1e-50 6", 6},              // too small for a float: unwritten
        {"0,5 1,25 3 4,5,6 7", 5},           // decimal commas
        {"+1 .5 -.5 0x1p3 12abc", 5},        // forms beyond the plain decimal
        {"   ", 2},
        {"5", 0},
    };
    for (const SRealsCase& c : cases)
    {
        CFastBuffer<f32> expected;
        const SColladaTextReals serial = ColladaText_ReadReals(c.Text, c.Count, expected, Serial);
        for (const SColladaTextSplit& split : Splits())
        {
            CFastBuffer<f32> got;
            got.Add(99.f); // replaced, not appended to
            const SColladaTextReals read = ColladaText_ReadReals(c.Text, c.Count, got, split);
            const std::string where = std::string("\"") + c.Text + "\", " + Describe(split);
            EXPECT_EQ(read.Extra, serial.Extra) << where;
            EXPECT_EQ(read.Finite, serial.Finite) << where;
            ASSERT_EQ(got.Count, expected.Count) << where;
            EXPECT_TRUE(got.Count == 0 || std::memcmp(got.Items, expected.Items, got.Count * sizeof(f32)) == 0)
                << where;
        }
    }
}

// The reals read alike on the cuts and thread counts.
void ExpectRealsReadAlike(const std::string& text, u32 count, const std::vector<SColladaTextSplit>& splits)
{
    CFastBuffer<f32> expected;
    const SColladaTextReals serial = ColladaText_ReadReals(text.c_str(), count, expected, Serial);
    for (const SColladaTextSplit& split : splits)
    {
        CFastBuffer<f32> got;
        const SColladaTextReals read = ColladaText_ReadReals(text.c_str(), count, got, split);
        const std::string where = "\"" + text + "\", " + Describe(split);
        ASSERT_EQ(read.Extra, serial.Extra) << where;
        ASSERT_EQ(read.Finite, serial.Finite) << where;
        ASSERT_EQ(got.Count, expected.Count) << where;
        ASSERT_TRUE(got.Count == 0 || std::memcmp(got.Items, expected.Items, got.Count * sizeof(f32)) == 0) << where;
    }
}

void ExpectNaturalsReadAlike(const std::string& text, const std::vector<SColladaTextSplit>& splits)
{
    CFastBuffer<u32> expected;
    ColladaText_ReadNaturals(text.c_str(), 0, expected, Serial);
    for (const SColladaTextSplit& split : splits)
    {
        CFastBuffer<u32> got;
        ColladaText_ReadNaturals(text.c_str(), 0, got, split);
        const std::string where = "\"" + text + "\", " + Describe(split);
        ASSERT_EQ(got.Count, expected.Count) << where;
        ASSERT_TRUE(got.Count == 0 || std::memcmp(got.Items, expected.Items, got.Count * sizeof(u32)) == 0) << where;
    }
}

// A token the threads leave to the one-thread read, put in turn at every
// place of a list (its first token, its last, and each between), with the
// count of the list, one less and one more.
TEST(ColladaTextListsTest, AnOddTokenAtAnyPlaceReadsAsOnOneThread)
{
    const char* const odd[] = {"x", "inf", "nan", "1e400", "1e-50", "0,5", "+1", "0x1p3", "12abc", "-", "."};
    constexpr u32 Tokens = 12;
    // Cuts inside one token and between a few.
    const std::vector<SColladaTextSplit> splits = Splits({2u, 9u});
    for (const char* token : odd)
        for (u32 at = 0; at < Tokens; at++)
        {
            std::string text;
            for (u32 i = 0; i < Tokens; i++)
                text += (i == at ? std::string(token) : std::to_string(i) + ".5") + (i % 4 == 3 ? "\n" : " ");
            for (u32 count : {Tokens - 1, Tokens, Tokens + 1})
                ExpectRealsReadAlike(text, count, splits);
            ExpectNaturalsReadAlike(text, splits);
        }
}

// The reals as strtod reads them: beyond the float range an infinity, and
// too small for a float unwritten (false).
bool StrtodReal(const std::string& token, f32* out)
{
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    *out = value > FLT_MAX ? HUGE_VALF : value < -FLT_MAX ? -HUGE_VALF : f32(value);
    return *out != 0.f || value == 0.0;
}

// Decimals of every size and power of ten, the edges of a double's exact
// integers and powers among them: each reads as strtod reads it.
TEST(ColladaTextListsTest, DecimalsReadAsStrtodReadsThem)
{
    std::vector<std::string> tokens = {
        "0", "-0", "-0.0", "0.1", ".5", "-.5", "1.", "1.e3", "1e+05", "1E5", "7e-1", "0e5",
        "9007199254740992", "9007199254740993", "-9007199254740993", "900719925474099.3", "0.9007199254740993",
        "1e22", "1e23", "1e-22", "1e-23", "4.5e21", "123456789012345678", "1234567890123456789",
        "12345678901234567890123", "0.00000000000000000000000001", "00000000000000000000001.5",
        "3.4028234e38", "3.4028235e38", "3.40282357e38", "3.4028236e38", "1.17549435e-38", "1.4e-45",
        "7e-46", "1e-0005", "2.5e0022", "8388608.5", "16777217", "0.333333333333333333333",
    };
    // A spread of digits, points and exponents.
    u64 seed = 12345;
    for (u32 i = 0; i < 5000; i++)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const u32 digits = 1 + u32(seed >> 59) % 20;
        std::string token = (seed >> 58) & 1 ? "-" : "";
        for (u32 d = 0; d < digits; d++)
            token += char('0' + (seed >> (3 * d % 60)) % 10);
        if (const u32 point = u32(seed >> 20) % (digits + 2); point <= digits)
            token.insert(token.size() - point, ".");
        if ((seed >> 30) & 1)
            token += "e" + std::to_string(int((seed >> 32) % 61) - 30);
        tokens.push_back(token);
    }
    for (const std::string& token : tokens)
    {
        f32 expected = 0.f, got = 0.f;
        const bool written = StrtodReal(token, &expected);
        ASSERT_EQ(ColladaText_ParseReal(token.data(), token.data() + token.size(), &got), written) << token;
        EXPECT_TRUE(!written || std::memcmp(&got, &expected, sizeof(f32)) == 0)
            << token << ": " << got << ", not " << expected;
    }
}

// The one-thread read itself, on the cases above whose answer matters most.
TEST(ColladaTextListsTest, RealsOfTheOneThreadRead)
{
    CFastBuffer<f32> out;
    SColladaTextReals read = ColladaText_ReadReals("1 2 x 3 4", 3, out, Serial);
    ASSERT_EQ(out.Count, 3u);
    EXPECT_EQ(out[2], 3.f);
    EXPECT_EQ(read.Extra, 1u);
    read = ColladaText_ReadReals("0,5 inf", 2, out, Serial);
    EXPECT_FALSE(read.Finite);
    ASSERT_EQ(out.Count, 1u);
    EXPECT_EQ(out[0], 0.5f);
}

TEST(ColladaTextListsTest, NaturalsReadAlikeHoweverTheTextIsCut)
{
    const char* const cases[] = {
        "0 1 2 3 4294967295 4294967296 -1 +2",
        "  7\n8\t9  ",
        "1 2 x 3 4",                                       // a token without digits is skipped
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 junk 17",  // ... in a later chunk
        "12abc 5 99999999999999999999 1",
        "",
        " \r\n",
    };
    for (const char* text : cases)
    {
        CFastBuffer<u32> expected;
        ColladaText_ReadNaturals(text, 8, expected, Serial);
        for (const SColladaTextSplit& split : Splits())
        {
            CFastBuffer<u32> got;
            got.Add(99);
            ColladaText_ReadNaturals(text, 8, got, split);
            const std::string where = std::string("\"") + text + "\", " + Describe(split);
            ASSERT_EQ(got.Count, expected.Count) << where;
            for (u32 i = 0; i < got.Count; i++)
                EXPECT_EQ(got[i], expected[i]) << where << ", value " << i;
        }
    }
    CFastBuffer<u32> out;
    ColladaText_ReadNaturals("12abc -3 x 4294967296 7", 0, out, Serial);
    ASSERT_EQ(out.Count, 4u);
    EXPECT_EQ(out[0], 12u);
    EXPECT_EQ(out[1], PlugMesh_NoValue);
    EXPECT_EQ(out[2], PlugMesh_NoValue);
    EXPECT_EQ(out[3], 7u);
}

// A text long enough for the default cut, read on every thread the machine
// gives, against the one-thread read.
TEST(ColladaTextListsTest, LongTextsReadAlikeOnTheDefaultCut)
{
    std::string reals, naturals;
    u32 count = 0;
    for (; naturals.size() <= ColladaText_DefaultSplit.MinBytes * 2; count++)
    {
        reals += std::to_string(count * 0.37) + (count % 7 ? " " : "\n");
        naturals += std::to_string(count * 2654435761u % 1000003u) + " ";
    }
    CFastBuffer<f32> realsSerial, realsThreads;
    ColladaText_ReadReals(reals.c_str(), count, realsSerial, Serial);
    ColladaText_ReadReals(reals.c_str(), count, realsThreads);
    ASSERT_EQ(realsThreads.Count, count);
    EXPECT_EQ(std::memcmp(realsThreads.Items, realsSerial.Items, count * sizeof(f32)), 0);
    CFastBuffer<u32> naturalsSerial, naturalsThreads;
    ColladaText_ReadNaturals(naturals.c_str(), count, naturalsSerial, Serial);
    ColladaText_ReadNaturals(naturals.c_str(), count, naturalsThreads);
    ASSERT_EQ(naturalsThreads.Count, count);
    EXPECT_EQ(std::memcmp(naturalsThreads.Items, naturalsSerial.Items, count * sizeof(u32)), 0);
}

} // namespace
