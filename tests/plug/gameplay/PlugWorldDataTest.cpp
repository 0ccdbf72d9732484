// Timed pixel arrays, body paths and the traffic data: their chunks written by
// hand, their computed members, and damaged streams that must fail.
#include "PlugBodyPath.h"
#include "PlugTimedPixelArray.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

class PlugWorldDataTest : public GameplayDataClassTest
{
};

TEST_F(PlugWorldDataTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x090BD000u, 0x090F0000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugWorldDataTest, TimedPixelArrayStoresEveryPixelAndSkippableWords)
{
    CPlugTimedPixelArray array;
    array.PixelCount = 2;
    array.Pixels[99] = 0xABCDu;
    array.Word1 = 7;
    CChunkBytes pixels;
    pixels.W(0x090BD000, 2);
    for (u32 i = 0; i < 99; i++)
        pixels.W(0);
    pixels.W(0xABCDu);
    ASSERT_EQ(pixels.B.size(), 4u + 404u);
    const Bytes words = Words({0x090BD001, MwChunk_SkipMarker, 8, 7, 0});
    EXPECT_EQ(RefArchive_WriteChunks(array), CatBytes({pixels.B, words, ChunkStreamEnd}));

    CPlugTimedPixelArray back;
    ASSERT_EQ(RefArchive_ReadChunk(back, CatBytes({pixels.B, words})), 0u);
    EXPECT_EQ(back.Pixels[99], 0xABCDu);
    EXPECT_EQ(back.Word1, 7u);
}

// A reader without the words' chunk steps over it by its size.
TEST_F(PlugWorldDataTest, ReaderWithoutTheWordsChunkStepsOverIt)
{
    CPlugBodyPath path;
    const Bytes chunks = CatBytes({Words({0x090BD001, MwChunk_SkipMarker, 8, 7, 9}), Words({0x090F0000, 0, 1, 1, 2, 3, 0})});
    ASSERT_EQ(RefArchive_ReadChunk(path, chunks), 0u);
    ASSERT_EQ(path.Records.Count, 1u);
    EXPECT_EQ(path.Records.Items[0].Words[2], 3u);
}

TEST_F(PlugWorldDataTest, EmptyBodyPathIsItsVersionAndTwoCounts)
{
    CPlugBodyPath path;
    EXPECT_EQ(RefArchive_WriteChunks(path), CatBytes({Words({0x090F0000, 0, 0, 0}), ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, DamagedStreamsFailTheirRead)
{
    const SDamagedStream bodyPathRows[] = {
        {"records beyond the stream", Words({0x090F0000, 0, 100}), "[CrashInfo]"},
        {"body path version above current", Words({0x090F0000, 1, 0, 0}),
         "ChunkId: 090F0000 uses a unknown version 1 (> 0)"},
    };
    for (const SDamagedStream& row : bodyPathRows)
    {
        CPlugBodyPath path;
        ExpectDamagedStreamFails(path, row);
    }
}

} // namespace
