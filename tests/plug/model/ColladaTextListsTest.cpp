// The number lists of Collada texts: a text cut into chunks of every size and
// converted on one or several threads reads exactly as it does on one thread
// uncut, whatever it holds (numbers a cut could split, blanks at its ends, a
// bad, signed, too large or non-finite token in a later chunk, more or fewer
// values than asked).
#include "ColladaTextLists.h"

#include "PlugModelMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The one-thread uncut read.
constexpr SColladaTextSplit Serial = {~u64(0), 1, 1};

// Every cut from one byte up, on one thread and on four.
std::vector<SColladaTextSplit> Splits()
{
    std::vector<SColladaTextSplit> splits;
    for (u32 chunkBytes : {1u, 2u, 3u, 5u, 7u, 16u, 1000u})
        for (u32 threads : {1u, 4u})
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
    const u32 count = 200000;
    for (u32 i = 0; i < count; i++)
    {
        reals += std::to_string(i * 0.37) + (i % 7 ? " " : "\n");
        naturals += std::to_string(i * 2654435761u % 1000003u) + " ";
    }
    ASSERT_GT(reals.size(), ColladaText_DefaultSplit.MinBytes * 4);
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
