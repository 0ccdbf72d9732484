// Simple location animations: the stored chunk of a new nod, and older inner
// layouts that keep the fields they lack.
#include "PlugAnimLocSimple.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The words in front, the one float and the tail follow the stored field order, so TransY lands
// between TransPeriod and Axis, and the end marker closes the stream. Chunk({0, 2, 700, 300},
// -2.f, {2, 900, 400}) gives the chunk id, four words, the float, three words, then the marker.
Bytes Chunk(std::initializer_list<u32> words, f32 transY, std::initializer_list<u32> tail)
{
    Bytes bytes;
    Word(bytes, 0x090F8000u);
    for (u32 w : words)
        Word(bytes, w);
    Real(bytes, transY);
    for (u32 w : tail)
        Word(bytes, w);
    return CatBytes({bytes, ChunkStreamEnd});
}

} // namespace

TEST(PlugAnimLocSimpleTest, ANewNodSavesItsDefaults)
{
    CPlugAnimLocSimple anim;
    // Version, inner version, RotPeriod, TransPeriod, TransY, Axis, the maxima.
    EXPECT_EQ(WriteChunkStream(anim), Chunk({0, 2, 1000, 0}, 0.f, {1, 0, 0}));
    CMwNod* created = CMwNod_CreateByClassId(PlugClassId_AnimLocSimple);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetClassId(), PlugClassId_AnimLocSimple);
    delete created;
}

TEST(PlugAnimLocSimpleTest, OlderLayoutsKeepWhatTheyLack)
{
    CPlugAnimLocSimple first;
    // Inner version 0 ends at TransY, so the tail is empty and the read must still return 0.
    ASSERT_EQ(ReadChunkStream(first, Chunk({0, 0, 500, 250}, 1.5f, {})), 0u);
    EXPECT_EQ(first.RotPeriod, 500u);
    EXPECT_EQ(first.TransPeriod, 250u);
    EXPECT_EQ(first.TransY, 1.5f);
    // The bytes hold no Axis or maxima, so these stay at the 1, 0 and 0 that a new nod saves.
    EXPECT_EQ(first.Axis, 1u);
    EXPECT_EQ(first.RotPeriodMax, 0u);
    EXPECT_EQ(first.TransPeriodMax, 0u);

    CPlugAnimLocSimple current;
    ASSERT_EQ(ReadChunkStream(current, Chunk({0, 2, 700, 300}, -2.f, {2, 900, 400})), 0u);
    EXPECT_EQ(current.Axis, 2u);
    EXPECT_EQ(current.RotPeriodMax, 900u);
    EXPECT_EQ(current.TransPeriodMax, 400u);
    // Inner version 2 carries every field, so writing the nod back must give the same bytes.
    EXPECT_EQ(WriteChunkStream(current), Chunk({0, 2, 700, 300}, -2.f, {2, 900, 400}));
}
