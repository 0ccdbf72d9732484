// Timed pixel arrays, body paths and the traffic data: their chunks written by
// hand, their computed members, and damaged streams that must fail.
#include "PlugBodyPath.h"
#include "PlugDataTape.h"
#include "PlugFogVolumeBox.h"
#include "PlugProbe.h"
#include "PlugSimuDump.h"
#include "FuncKeysTrans.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBodyGraph.h"
#include "PlugSpline3D.h"
#include "PlugTimedPixelArray.h"
#include "PlugTrafficFlowDescriptor.h"
#include "PlugTrafficGraph.h"
#include "PlugTrafficObjectParams.h"
#include "PlugTrafficShapedTrajectory.h"
#include "PlugTrafficZoneSquares.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Adds nothing to its base. The base brings the engine, CheckRoundTrip and the in-memory save and
// load; the class gives the tests below a suite of their own.
class PlugWorldDataTest : public GameplayDataClassTest
{
};

// The member at index of the nod's own class, read through the by-path get.
template <class T>
T GetMember(CMwNod& nod, u32 index)
{
    // The path is one step deep, and index counts in the class's own Members table. Reordering
    // that table changes what the plain numbers in the tests below refer to.
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(nod.GetClassInfo()->Members[index]));
    CMwParamValue out;
    EXPECT_EQ(CMwNod_GetParamByPath(&nod, &path, &out), 0u);
    // A get that yields no value reads as T(), so a test expecting 0 relies on the EXPECT above to
    // tell a real 0 from a missing one. T must be the type the member hands out, since this helper
    // does not compare them.
    return out.Value ? *out.As<T>() : T();
}

// Counterpart of GetMember: value points at data of the member's own type. The answer of the
// by-path set goes back to the caller, where 0 means it succeeded.
u32 SetMember(CMwNod& nod, u32 index, const void* value)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(nod.GetClassInfo()->Members[index]));
    return CMwNod_SetParamByPath(&nod, &path, value);
}

TEST_F(PlugWorldDataTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // CheckRoundTrip compares two images made by the same code, so it shows that they agree but
    // not how a field is laid out; the hand-written chunks below pin that. Its ASSERTs leave just
    // the helper, so the loop goes on to the next id after a failure.
    for (u32 classId : {0x090BD000u, 0x090F0000u, 0x090D4000u, 0x090D5000u, 0x09106000u, 0x090CE000u, 0x0905D000u, 0x090CF000u,
                        0x090D0000u, 0x090D2000u, 0x090D1000u, 0x090DD000u, 0x090DE000u, 0x090DF000u, 0x09100000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugWorldDataTest, TimedPixelArrayStoresEveryPixelAndSkippableWords)
{
    CPlugTimedPixelArray array;
    // A count of 2 beside a value in the last slot shows that the chunk writes its 100 pixels
    // whatever PixelCount says.
    array.PixelCount = 2;
    array.Pixels[99] = 0xABCDu;
    array.Word1 = 7;
    CChunkBytes pixels;
    pixels.W(0x090BD000, 2);
    for (u32 i = 0; i < 99; i++)
        pixels.W(0);
    pixels.W(0xABCDu);
    // 4 bytes of chunk id, then 404 of body: 4 for the count and 100 pixels of 4 bytes.
    ASSERT_EQ(pixels.B.size(), 4u + 404u);
    // The size 8 after the skip marker covers the two words, 7 and 0, and not the id, the marker
    // or itself.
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
    // The size 8 carries the reader past the words 7 and 9 and onto 090F0000. That body is version
    // 0, a count of 1, the record 1, 2, 3 and a second count of 0.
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
    // The null reference stands here because the identifier is unassigned. The named volume below
    // ends right after its identifier, so a reader has to look at the identifier before it expects
    // a reference.
    Word(unnamed, 0xFFFFFFFFu);
    // The box writes the 090D4001 chunk first and its own chunk after it. Nothing was set on the
    // box, so 0 and 8 are its defaults.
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
    // The probe is untouched, so these bytes pin its defaults as well as its layout. R casts to
    // f32, so 0.2 gives the bytes of 0.2f.
    const Bytes chunk = CChunkBytes().W(0x09106000, 0).R(0, 0, 0).R(0.2, 0.2, 0.2, 0.2, 0.2, 0.2).B;
    EXPECT_EQ(RefArchive_WriteChunks(probe), CatBytes({chunk, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, DataTapeOldChunkHasNoSecondBlock)
{
    CPlugDataTape tape;
    // Set so that the reset shows: the old chunk carries nothing for Nat2, and reading it must
    // give 0 instead of keeping the 9.
    tape.Nat2 = 9;
    const Bytes old = CatBytes({Words({0x090CE000, 5, 1, 7, 0, 3}), Bytes{'a', 'b', 'c'}});
    ASSERT_EQ(RefArchive_ReadChunk(tape, old), 0u);
    EXPECT_EQ(tape.Nat1, 5u);
    ASSERT_EQ(tape.Words1.Count, 1u);
    EXPECT_EQ(tape.Data1.Count, 3u);
    EXPECT_EQ(tape.Nat2, 0u);
    // The old body again, now between a version word of 0 and two closing zero words. A tape read
    // from 090CE000 is thus written back as 090CE001.
    const Bytes current = CatBytes({Words({0x090CE001, 0, 5, 1, 7, 0, 3}), Bytes{'a', 'b', 'c'}, Words({0, 0})});
    EXPECT_EQ(RefArchive_WriteChunks(tape), CatBytes({current, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, SimuDumpIsWrittenAtVersionOneAndKeepsItsEntries)
{
    CChunkBytes v1;
    // After the version come Nat1 = 6 and a count of 1. The entry is a location of 12 reals ending
    // in the translation 4, 5, 6, then three reals, four flag words, and the reals 10 and 11 that
    // land in Value1 and Value4.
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

TEST_F(PlugWorldDataTest, SplineKeyTimesFollowItsPositions)
{
    // A version 1 chunk ends with an identifier and holds no indices, while version 3, written
    // below, has an index count in that place.
    Bytes chunk = CChunkBytes().W(0x090CF001, 1, 0, 4).R(0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0).B;
    CIdBytes ids;
    ids.Unassigned(chunk);
    CPlugSpline3D fresh;
    // Marked valid beforehand to show that reading new positions clears the flag, as lengths
    // measured on the old ones no longer apply.
    fresh.ArcLengthsValid = 1;
    ASSERT_EQ(RefArchive_ReadChunk(fresh, chunk), 0u);
    ASSERT_EQ(fresh.Keys->Xs.Count, 4u);
    EXPECT_FLOAT_EQ(fresh.Keys->Xs.Items[3], 3.0f);
    EXPECT_EQ(fresh.Indices.Count, 0u);
    EXPECT_EQ(fresh.ArcLengthsValid, 0u);

    CPlugSpline3D kept;
    // Two times against four positions: the read keeps 5 and 6 and fills in just the missing ones.
    // The third becomes 2 and does not carry on from 6, so the times need not rise after such a
    // read.
    kept.Keys->Xs.Add(5.0f);
    kept.Keys->Xs.Add(6.0f);
    ASSERT_EQ(RefArchive_ReadChunk(kept, chunk), 0u);
    ASSERT_EQ(kept.Keys->Xs.Count, 4u);
    EXPECT_FLOAT_EQ(kept.Keys->Xs.Items[1], 6.0f);
    EXPECT_FLOAT_EQ(kept.Keys->Xs.Items[2], 2.0f);

    // Written at version 3: no identifier, the indices.
    const Bytes written = CChunkBytes().W(0x090CF001, 3, 0, 4).R(0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0).W(0).B;
    const Bytes all = RefArchive_WriteChunks(kept);
    // The chunk is searched for inside the whole stream, so the test says nothing about other
    // chunks written beside it.
    EXPECT_NE(std::search(all.begin(), all.end(), written.begin(), written.end()), all.end());
}

TEST_F(PlugWorldDataTest, SplineMembersMeasureAndTranslate)
{
    CPlugSpline3D spline;
    EXPECT_FLOAT_EQ(GetMember<f32>(spline, 0), 0.0f);
    // The first numbers are running lengths: member 0 answers the last one, 7, and not the sum 10.
    // With ArcLengthsValid set they are taken as they stand, although the spline has no keys yet.
    spline.ArcLengths.Add({3.0f, 0.0f});
    spline.ArcLengths.Add({7.0f, 1.0f});
    spline.ArcLengthsValid = 1;
    EXPECT_FLOAT_EQ(GetMember<f32>(spline, 0), 7.0f);

    // Two key times, three positions: only the two with a time move.
    spline.Keys->Xs.Add(0.0f);
    spline.Keys->Xs.Add(1.0f);
    for (int i = 0; i < 3; i++)
        spline.Keys->Trans.Add({1.0f, 1.0f, 1.0f});
    const GmVec3 by = {1.0f, 2.0f, 3.0f};
    // Setting member 1 adds the vector to the positions instead of storing it: z of position 1
    // goes from 1 to 1 + 3 = 4, while position 2, which has no time, stays at 1.
    EXPECT_EQ(SetMember(spline, 1, &by), 0u);
    EXPECT_FLOAT_EQ(spline.Keys->Trans.Items[1].z, 4.0f);
    EXPECT_FLOAT_EQ(spline.Keys->Trans.Items[2].z, 1.0f);
    // Position 2 stayed behind, so the spline's shape changed and the measured lengths must not be
    // used again.
    EXPECT_EQ(spline.ArcLengthsValid, 0u);
}

TEST_F(PlugWorldDataTest, ObjectParamsOlderVersionsTakeTheUsualRates)
{
    CPlugTrafficObjectParams fresh;
    EXPECT_FLOAT_EQ(fresh.DefaultAcceleration, 15.0f);
    EXPECT_FLOAT_EQ(fresh.DefaultDecceleration, 30.0f);

    CChunkBytes v4;
    v4.W(0x090D1001, 4).R(2).W(1, 3).Identity().W(9);
    CPlugTrafficObjectParams four;
    // Both rates are moved off their defaults first; otherwise the 15 and 30 left by the
    // constructor would pass for values set by the read.
    four.DefaultAcceleration = 1.0f;
    four.DefaultDecceleration = 1.0f;
    ASSERT_EQ(RefArchive_ReadChunk(four, v4.B), 0u);
    EXPECT_FLOAT_EQ(four.DefaultSpeed, 2.0f);
    EXPECT_EQ(four.TrafficModel, 3u);
    EXPECT_EQ(four.PointDelay, 9u);
    EXPECT_FLOAT_EQ(four.DefaultAcceleration, 15.0f);
    EXPECT_FLOAT_EQ(four.DefaultDecceleration, 30.0f);

    CChunkBytes v5;
    // Version 5 adds the acceleration and version 6 the deceleration. Here 4.5 comes from the
    // stream, and the missing deceleration still falls back to 30.
    v5.W(0x090D1001, 5).R(2).W(1, 3).Identity().W(9).R(4.5);
    CPlugTrafficObjectParams five;
    five.DefaultDecceleration = 1.0f;
    ASSERT_EQ(RefArchive_ReadChunk(five, v5.B), 0u);
    EXPECT_FLOAT_EQ(five.DefaultAcceleration, 4.5f);
    EXPECT_FLOAT_EQ(five.DefaultDecceleration, 30.0f);

    CChunkBytes written;
    // Two chunks are written: 090D1000 repeats the speed and the word after it, then 090D1001
    // holds the full set at version 6.
    written.W(0x090D1000).R(2).W(1).W(0x090D1001, 6).R(2).W(1, 3).Identity().W(9).R(4.5, 30);
    EXPECT_EQ(RefArchive_WriteChunks(five), CatBytes({written.B, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, TrajectoryLengthClosesOverItsLastStep)
{
    CPlugTrafficShapedTrajectory trajectory;
    EXPECT_FLOAT_EQ(GetMember<f32>(trajectory, 3), 0.0f);
    for (f32 d : {0.0f, 10.0f, 25.0f})
        trajectory.Points.Add({d, {}});
    EXPECT_FLOAT_EQ(GetMember<f32>(trajectory, 3), 25.0f);
    // Closing repeats the last step: 25 + (25 - 10) = 40. The gap between the end points is not
    // measured, as the points here share one default position and would give 0.
    trajectory.Closed = 1;
    EXPECT_FLOAT_EQ(GetMember<f32>(trajectory, 3), 40.0f);
    EXPECT_EQ(GetMember<u32>(trajectory, 1), 3u);
}

TEST_F(PlugWorldDataTest, ZoneShowsItsSpeedPerSecondAndItsName)
{
    CPlugTrafficZoneSquares zone;
    // The stored speed is per millisecond, and member 8 shows it times 1000: 0.025 reads as 25.
    zone.CurrentSpeed = 0.025f;
    EXPECT_FLOAT_EQ(GetMember<f32>(zone, 8), 25.0f);

    CPlugTrafficZoneSquares other;
    zone.Id.SetName("North", 5);
    other.Id.SetName("South", 5);
    // South was set last, so reading North here shows that the name comes from the zone asked.
    // GetMember returns a copy, which the second get cannot change.
    const CFastString north = GetMember<CFastString>(zone, 1);
    const CFastString south = GetMember<CFastString>(other, 1);
    EXPECT_STREQ(north.GetText(), "North");
    EXPECT_STREQ(south.GetText(), "South");
}

TEST_F(PlugWorldDataTest, OldBodyGraphLeavesTheGraphEmpty)
{
    CMwNodRef body(new CPlugBodyPath());
    const u32 held = body->RefCount;
    CPlugBodyGraph graph;
    // Version 0 names the nod at index 0 and carries 40 bytes at its end. The read has to step
    // over them exactly to reach the end marker, yet leaves both lists empty.
    const Bytes v0 = CatBytes({Words({0x09100000, 0, 10, 1, 0, 1}), Bytes(40, 0)});
    ASSERT_EQ(RefArchive_ReadChunk(graph, v0, {body.Get()}), 0u);
    EXPECT_EQ(graph.Bodies.Count, 0u);
    EXPECT_EQ(graph.Nodes.Count, 0u);
    // A reference taken while stepping over the old body must be given back, or the nod would
    // never be freed.
    EXPECT_EQ(body->RefCount, held);

    // In version 1 the node comes first, with its words 1 to 6, and the body's reference is the
    // last word. Writing with the same nod table gives index 0 again, so the bytes match.
    const Bytes v1 = CatBytes({Words({0x09100000, 1, 1, 1, 2, 3, 4, 5, 6, 0, 10, 1, 0})});
    ASSERT_EQ(RefArchive_ReadChunk(graph, v1, {body.Get()}), 0u);
    ASSERT_EQ(graph.Nodes.Count, 1u);
    EXPECT_EQ(graph.Nodes.Items[0].Words[5], 6u);
    EXPECT_EQ(graph.Bodies.Items[0], body.Get());
    EXPECT_EQ(RefArchive_WriteChunks(graph, {body.Get()}), CatBytes({v1, ChunkStreamEnd}));
}

TEST_F(PlugWorldDataTest, TrafficGraphHoldsSplinesAndFlows)
{
    CMwNodRef spline(new CPlugSpline3D());
    CMwNodRef flow(new CPlugTrafficFlowDescriptor());
    // References index the table passed to the read: 0 is the spline, 1 the flow and 0xFFFFFFFF
    // null. The null keeps its slot, so two splines are counted.
    const Bytes chunk = Words({0x090DF000, 0, 10, 2, 0, 0xFFFFFFFFu, 10, 1, 1});
    CPlugTrafficGraph graph;
    ASSERT_EQ(RefArchive_ReadChunk(graph, chunk, {spline.Get(), flow.Get()}), 0u);
    ASSERT_EQ(graph.Splines.Count, 2u);
    EXPECT_EQ(graph.Splines.Items[1], nullptr);
    EXPECT_EQ(graph.FlowDescriptors.Items[0], flow.Get());
    EXPECT_EQ(RefArchive_WriteChunks(graph, {spline.Get(), flow.Get()}), CatBytes({chunk, ChunkStreamEnd}));
    CPlugTrafficGraph wrong;
    // The single spline reference is index 1, the flow. The log line names the class id the list
    // wanted, not the one it got.
    ExpectDamagedStreamFails(wrong, {"flow as a spline", Words({0x090DF000, 0, 10, 1, 1, 10, 0}),
                                     "where a 090CF000 is expected", {spline.Get(), flow.Get()}});
}

TEST_F(PlugWorldDataTest, DamagedStreamsFailTheirRead)
{
    // The version rows sit one above the current version and quote it in their text, so raising a
    // chunk's version means changing its row too. The other rows announce 1000 items with no bytes
    // behind them.
    const SDamagedStream trafficRows[] = {
        {"spline version above current", Words({0x090CF001, 4, 0}), "ChunkId: 090CF001 uses a unknown version 4 (> 3)"},
        {"object params version above current", Words({0x090D1001, 7}),
         "ChunkId: 090D1001 uses a unknown version 7 (> 6)"},
        {"spline positions beyond the stream", Words({0x090CF001, 1, 0, 1000}), "[CrashInfo]"},
        {"squares beyond the stream", Words({0x090D2000, 0xFFFFFFFFu, 1000}), "[CrashInfo]"},
    };
    CPlugSpline3D spline;
    ExpectDamagedStreamFails(spline, trafficRows[0]);
    CPlugTrafficObjectParams params;
    ExpectDamagedStreamFails(params, trafficRows[1]);
    CPlugSpline3D shortSpline;
    ExpectDamagedStreamFails(shortSpline, trafficRows[2]);
    CPlugTrafficZoneSquares zone;
    ExpectDamagedStreamFails(zone, trafficRows[3]);
    const SDamagedStream tapeRows[] = {
        {"tape block beyond the stream", Words({0x090CE001, 0, 0, 0, 0, 0x7FFFFFFF}), "[CrashInfo] ReadAll failed"},
        {"tape version above current", Words({0x090CE001, 1}), "ChunkId: 090CE001 uses a unknown version 1 (> 0)"},
    };
    for (const SDamagedStream& row : tapeRows)
    {
        // A new nod for each row, so that nothing a failed read leaves behind reaches the next
        // one.
        CPlugDataTape tape;
        ExpectDamagedStreamFails(tape, row);
    }
    // The first two rows stop at different places: 1000 entries pass the count check and run out
    // of bytes, while 0x10000001 is refused by the check itself, with its own message.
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

// The damaged world files side by side: each class made by id reads its row
// and fails with the row's line.
TEST_F(PlugWorldDataTest, DamagedWorldFilesFailWithTheirMessage)
{
    struct SRow
    {
        // The class to create, which need not equal the chunk id that opens the stream: 090CE000
        // reads a 090CE001 chunk.
        u32 ClassId;
        SDamagedStream Stream;
    };
    // The first two rows share a class but not a cause: 0xFFFFFFFF samples are refused for the
    // room they would take, and the run size 0x7FFFFFFF because the stream ends first.
    const SRow rows[] = {
        {0x0911F000, {"sample count 0xFFFFFFFF", Words({0x0911F000, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0xFFFFFFFFu}),
                      "CPlugEntRecordData: sample room passes 256 MiB"}},
        {0x0911F000, {"run size beyond the stream", Words({0x0911F000, 4, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF}),
                      "[CrashInfo] ReadAll failed"}},
        {0x090CE000, {"tape block beyond the stream", Words({0x090CE001, 0, 0, 0, 0, 0x7FFFFFFF}),
                      "[CrashInfo] ReadAll failed"}},
        {0x090E5000, {"flock v5", Words({0x090E5000, 5}), "ChunkId: 090E5000 uses a unknown version 5 (> 4)"}},
        {0x0911C000, {"wagon v7", Words({0x0911C000, 7}), "ChunkId: 0911C000 uses a unknown version 7 (> 6)"}},
        {0x090CF000, {"spline v4", Words({0x090CF001, 4}), "ChunkId: 090CF001 uses a unknown version 4 (> 3)"}},
    };
    for (const SRow& row : rows)
    {
        CMwNodRef nod(CMwNod_CreateByClassId(row.ClassId));
        // Guards the dereference below. It leaves the whole test, so the rows after a class that
        // cannot be created are not run.
        ASSERT_NE(nod.Get(), nullptr);
        ExpectDamagedStreamFails(*nod.Get(), row.Stream);
    }
}

// Files written before the flock moved carry its chunks under the old ids.
TEST_F(PlugWorldDataTest, FlockReadsItsRetiredChunkIds)
{
    CMwNodRef flock(CMwNod_CreateByClassId(0x090E5000));
    ASSERT_NE(flock.Get(), nullptr);
    for (u32 chunkId : {0x08050001u, 0x0A06A001u})
    {
        // The trace prints the id in decimal, so 0x08050001 shows up as 134545409.
        SCOPED_TRACE(chunkId);
        ASSERT_EQ(RefArchive_ReadChunk(*flock.Get(), Words({chunkId, 1, 0xFFFFFFFFu, 75})), 0u);
    }
    const Bytes written = RefArchive_WriteChunks(*flock.Get());
    // The old chunks were version 1. The same two words come back under the current id at version
    // 2, so saving moves the flock off its old ids.
    const Bytes animPeriod = Words({0x090E5001, 2, 0xFFFFFFFFu, 75});
    EXPECT_NE(std::search(written.begin(), written.end(), animPeriod.begin(), animPeriod.end()), written.end());
}

} // namespace
