// Timed pixel arrays, body paths and the traffic data: their chunks written by
// hand, their computed members, and damaged streams that must fail.
#include "PlugBodyPath.h"
#include "PlugDataTape.h"
#include "PlugFogVolumeBox.h"
#include "PlugProbe.h"
#include "PlugSimuDump.h"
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
    for (u32 classId : {0x090BD000u, 0x090F0000u, 0x090D4000u, 0x090D5000u, 0x09106000u, 0x090CE000u, 0x0905D000u})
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

TEST_F(PlugWorldDataTest, FogVolumeStoresANullNodOnlyWithoutAnIdentifier)
{
    CPlugFogVolumeBox box;
    CIdBytes ids;
    Bytes unnamed = Words({0x090D4001, 0});
    ids.Unassigned(unnamed);
    Word(unnamed, 0xFFFFFFFFu);
    const Bytes boxChunk = CChunkBytes().W(0x090D5000).R(0, 8).B;
    EXPECT_EQ(RefArchive_WriteChunks(box), CatBytes({unnamed, boxChunk, ChunkStreamEnd}));

    CPlugFogVolume named;
    named.Id.SetName("Mist", 4);
    CIdBytes namedIds;
    Bytes expected = Words({0x090D4001, 0});
    namedIds.Name(expected, "Mist");
    EXPECT_EQ(RefArchive_WriteChunks(named), CatBytes({expected, ChunkStreamEnd}));
    CPlugFogVolume back;
    ASSERT_EQ(RefArchive_ReadChunk(back, expected), 0u);
    EXPECT_STREQ(back.Id.GetText().GetText(), "Mist");
}

TEST_F(PlugWorldDataTest, ProbeStoresItsVectorAndValues)
{
    CPlugProbe probe;
    const Bytes chunk = CChunkBytes().W(0x09106000, 0).R(0, 0, 0).R(0.2, 0.2, 0.2, 0.2, 0.2, 0.2).B;
    EXPECT_EQ(RefArchive_WriteChunks(probe), CatBytes({chunk, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, DataTapeOldChunkHasNoSecondBlock)
{
    CPlugDataTape tape;
    tape.Nat2 = 9;
    const Bytes old = CatBytes({Words({0x090CE000, 5, 1, 7, 0, 3}), Bytes{'a', 'b', 'c'}});
    ASSERT_EQ(RefArchive_ReadChunk(tape, old), 0u);
    EXPECT_EQ(tape.Nat1, 5u);
    ASSERT_EQ(tape.Words1.Count, 1u);
    EXPECT_EQ(tape.Data1.Count, 3u);
    EXPECT_EQ(tape.Nat2, 0u);
    const Bytes current = CatBytes({Words({0x090CE001, 0, 5, 1, 7, 0, 3}), Bytes{'a', 'b', 'c'}, Words({0, 0})});
    EXPECT_EQ(RefArchive_WriteChunks(tape), CatBytes({current, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, SimuDumpIsWrittenAtVersionOneAndKeepsItsEntries)
{
    CChunkBytes v1;
    v1.W(0x090CD000, 1, 6, 1).R(1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6).R(7, 8, 9).W(1, 0, 1, 0).R(10, 11);
    CPlugSimuDump dump;
    ASSERT_EQ(RefArchive_ReadChunk(dump, v1.B), 0u);
    ASSERT_EQ(dump.Entries.Count, 1u);
    EXPECT_EQ(dump.Nat1, 6u);
    EXPECT_FLOAT_EQ(dump.Entries.Items[0].Location.trans.z, 6.0f);
    EXPECT_EQ(dump.Entries.Items[0].Flags[2], 1u);
    EXPECT_FLOAT_EQ(dump.Entries.Items[0].Value4, 11.0f);
    EXPECT_EQ(RefArchive_WriteChunks(dump), CatBytes({v1.B, ChunkStreamEnd}));

    // Version 3 stores nothing after the version: the entries stay.
    ASSERT_EQ(RefArchive_ReadChunk(dump, Words({0x090CD000, 3})), 0u);
    EXPECT_EQ(dump.Entries.Count, 1u);

    // Version 0 has no fourth value.
    CChunkBytes v0;
    v0.W(0x090CD000, 0, 6, 1).R(1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6).R(7, 8, 9).W(1, 0, 1, 0).R(10);
    CPlugSimuDump old;
    ASSERT_EQ(RefArchive_ReadChunk(old, v0.B), 0u);
    EXPECT_FLOAT_EQ(old.Entries.Items[0].Value1, 10.0f);
    EXPECT_FLOAT_EQ(old.Entries.Items[0].Value4, 0.0f);
}

TEST_F(PlugWorldDataTest, DamagedStreamsFailTheirRead)
{
    const SDamagedStream tapeRows[] = {
        {"tape block beyond the stream", Words({0x090CE001, 0, 0, 0, 0, 0x7FFFFFFF}), "[CrashInfo] ReadAll failed"},
        {"tape version above current", Words({0x090CE001, 1}), "ChunkId: 090CE001 uses a unknown version 1 (> 0)"},
    };
    for (const SDamagedStream& row : tapeRows)
    {
        CPlugDataTape tape;
        ExpectDamagedStreamFails(tape, row);
    }
    const SDamagedStream dumpRows[] = {
        {"dump entries beyond the stream", Words({0x090CD000, 1, 0, 1000}), "[CrashInfo] ReadAll failed"},
        {"corrupt dump count", Words({0x090CD000, 1, 0, 0x10000001u}), "CPlugSimuDump: corrupt entry count"},
        {"dump version above current", Words({0x090CD000, 4}), "ChunkId: 090CD000 uses a unknown version 4 (> 3)"},
    };
    for (const SDamagedStream& row : dumpRows)
    {
        CPlugSimuDump dump;
        ExpectDamagedStreamFails(dump, row);
    }
    CPlugFogVolume fog;
    ExpectDamagedStreamFails(fog, {"fog version above current", Words({0x090D4001, 1}),
                                   "ChunkId: 090D4001 uses a unknown version 1 (> 0)"});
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
