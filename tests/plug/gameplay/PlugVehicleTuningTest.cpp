// The vehicle tuning classes: every class through an object file and back to
// the same bytes, what a saved tuning set holds, and the conversions older
// chunk versions need, pinned by hand-written bytes.
#include "FuncKeysReal.h"
#include "PlugNameless09094000.h"
#include "PlugNameless090EB000.h"
#include "PlugNameless090EC000.h"
#include "PlugNameless090ED000.h"
#include "PlugVehicleCameraInternalModel.h"
#include "SystemFid.h"
#include "support/GameplayDataClassCheck.h"

#include <cstring>

#include <utility>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Most tests here feed one hand-built chunk to a fresh object: the chunk id first, then the body,
// with W appending integer words, R reals and Null an absent reference. A reference to another nod
// is written as its position in the list passed beside the bytes, so 0 means the first nod of that
// list. The read returns 0 on success, which is checked before the fields are.
class PlugVehicleTuningTest : public GameplayDataClassTest
{
};

// Gives null when the nod is not a real-valued key curve, so callers have to test the result
// before they use it.
CFuncKeysReal* Keys(CMwNod* curve)
{
    return MwNod_Cast<CFuncKeysReal>(curve);
}

// The curve's keys as (time, value) pairs.
std::vector<std::pair<f32, f32>> KeysOf(CMwNod* curve)
{
    // A missing curve and a curve without keys both give an empty list. A test that has to tell
    // them apart must compare the pointer as well.
    std::vector<std::pair<f32, f32>> keys;
    const CFuncKeysReal* k = Keys(curve);
    if (k)
        for (u32 i = 0; i < k->Xs.Count; i++)
            keys.push_back({k->Xs.Items[i], k->Ys.Items[i]});
    return keys;
}

// The returned reference keeps the curve alive. Tests pass on only the raw pointer from Get(), so
// they must hold this reference until their last check.
CMwNodRef CurveWith(std::initializer_list<std::pair<f32, f32>> keys)
{
    CMwNodRef curve(new CFuncKeysReal());
    for (const auto& key : keys)
        static_cast<CFuncKeysReal*>(curve.Get())->SetKeyValue(key.first, key.second);
    return curve;
}

using KeyList = std::vector<std::pair<f32, f32>>;

TEST_F(PlugVehicleTuningTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // These are the base entry, the tuning set, the block a tuning set holds and the tuning list,
    // in that order. A new tuning class needs its id added here to be covered.
    for (u32 classId : {0x090EB000u, 0x090ED000u, 0x09094000u, 0x090EC000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugVehicleTuningTest, ANewTuningSetHoldsItsDefaults)
{
    // Nothing is loaded in this test, so the values come from the constructor alone. They matter
    // beyond new objects: a chunk that is absent or skipped leaves its fields at these defaults.
    CPlugNameless090ED000 tuning;
    EXPECT_EQ(tuning.EntryReal, 0.0f);
    EXPECT_EQ(tuning.WheelSurfaceId, 9u);
    EXPECT_EQ(tuning.BodyMass, 800.0f);
    EXPECT_EQ(tuning.T0ENat1, 2u);
    EXPECT_EQ(tuning.T8BFlag1, 1u);
    EXPECT_EQ(KeysOf(tuning.T24Curve1), (KeyList{{-100, 50}, {0, 50}, {100, 1}, {200, 0}, {300, 0}, {400, 0}}));
    EXPECT_EQ(KeysOf(tuning.T8BCurve8), (KeyList{{5, 1}, {8, 0}}));
    ASSERT_EQ(tuning.T5DList3.GetCount(), 7u);
    EXPECT_EQ(tuning.T5DList3[3], 0.53125f);
    // The set creates its own block, so the cast must succeed on a new object. The assertion stops
    // the test before a null block could be dereferenced.
    auto* block = MwNod_Cast<CPlugNameless09094000>(tuning.Block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->BlockList.GetCount(), 7u);
    EXPECT_EQ(block->BlockList[0], 338.0f);
    // The entry is identified by its own name field, so the very address is compared and not just
    // an equal value.
    EXPECT_EQ(tuning.GetIdPtr(), &tuning.EntryName);
}

// The stream of a tuning set is the root chunk, the two base chunks and the
// current chunks in increasing order, each as its own handler writes it (the
// reference archive leaves the root's developer name out).
TEST_F(PlugVehicleTuningTest, ASavedTuningSetHoldsTheCurrentChunksInOrder)
{
    CPlugNameless090ED000 tuning;
    // The count covers the root chunk, two base chunks and the 0x9D (157) chunk numbers of the
    // tuning set: 1 + 2 + 157 = 160. Retired numbers are counted too, although they are not
    // written.
    EXPECT_EQ(tuning.GetChunkCount(), 160u);
    EXPECT_EQ(tuning.GetChunkId(0), 0x01001000u);
    // The root chunk is left out of this list because the stream compared below does not contain
    // it. Of the 95 ids expected in the end, 2 are these base chunks and 93 are current tuning
    // chunks. Adding or retiring a chunk changes that total.
    std::vector<u32> expected = {0x090EB000, 0x090EB001};
    for (u32 n = 0; n < 0x9D; n++)
        if (VehicleTuning_IsCurrentChunk(n))
            expected.push_back(0x090ED000 + n);
    EXPECT_EQ(expected.size(), 95u);
    CTestRefArchive byHand(true);
    for (u32 id : expected)
    {
        // The id goes in front of each body because ArchiveChunk is called for the body only. The
        // end marker after the loop completes the stream, so the comparison covers order, ids and
        // bodies at once.
        byHand.WriteNat32(id);
        tuning.ArchiveChunk(&byHand, id);
    }
    byHand.WriteNat32(0xFACADE01);
    EXPECT_EQ(RefArchive_WriteChunks(tuning), byHand.Content());
}

TEST_F(PlugVehicleTuningTest, FixedValuesAndTheInternalCameraAreNotStored)
{
    CMwNodRef tuning(new CPlugNameless090ED000());
    auto* typed = static_cast<CPlugNameless090ED000*>(tuning.Get());
    // Both fields get values that differ from the ones they are expected to have after loading, 1
    // and 500. If either were stored, 123 or 7 would come back.
    typed->TFixedReal1 = 123.0f;
    typed->TFixedNat4 = 7;
    MwNod_SetRef(typed->InternalCamera, new CPlugNameless090EB000());
    // This is the control value: an ordinary field changed in the same way must survive, which
    // shows that the set was really saved and loaded and not simply built anew.
    typed->BodyMass = 1200.0f;
    CMwNodRef back = LoadFromMemory(SaveToMemory(tuning.Get()));
    auto* loaded = MwNod_Cast<CPlugNameless090ED000>(back.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->TFixedReal1, 1.0f);
    EXPECT_EQ(loaded->TFixedNat4, 500u);
    EXPECT_EQ(loaded->InternalCamera, nullptr);
    EXPECT_EQ(loaded->BodyMass, 1200.0f);
}

// Versions up to 4 need the conversion and version 5 does not, so the two rows sit on either side
// of the limit. Key times are multiplied by 3.6 while key values stay: with version 4, (10, 1)
// becomes (36, 1) and (20, 2) becomes (72, 2).
TEST_F(PlugVehicleTuningTest, OldCurveKeyTimesAreScaledToKilometresPerHour)
{
    struct SRow
    {
        u32 Version;
        KeyList Keys;
    } rows[] = {{4, {{36, 1}, {72, 2}}}, {5, {{10, 1}, {20, 2}}}};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.Version);
        // The curve is built anew for each row because the conversion changes the given nod in
        // place. A curve shared by the rows would reach the second one with its times already
        // scaled.
        CMwNodRef curve = CurveWith({{10, 1}, {20, 2}});
        CPlugNameless090ED000 tuning;
        // The zero after the version refers to the curve. Two of the reals are stored twice, as 9
        // then 9.5 and as 13 then 13.5; the copies differ so that the checks can tell which one is
        // kept.
        const Bytes chunk = CChunkBytes().W(0x090ED089, row.Version, 0).R(1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5, 10, 11, 12, 13, 13.5).B;
        EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk, {curve.Get()}), 0u);
        EXPECT_EQ(tuning.T89Curve1, curve.Get());
        EXPECT_EQ(KeysOf(tuning.T89Curve1), row.Keys);
        EXPECT_EQ(tuning.T89Real9, 9.5f) << "the second copy is kept";
        EXPECT_EQ(tuning.T89Real13, 13.5f);
    }
}

TEST_F(PlugVehicleTuningTest, AnOldVersionWithoutACurveScalesNothing)
{
    CPlugNameless090ED000 tuning;
    // Version 4 asks for the scaling, but the reference is null, so the conversion must pass over
    // the missing curve and still read the reals that follow it.
    const Bytes chunk = CChunkBytes().W(0x090ED089, 4).Null().R(1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5, 10, 11, 12, 13, 13.5).B;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk), 0u);
    EXPECT_EQ(tuning.T89Curve1, nullptr);
    EXPECT_EQ(tuning.T89Real4, 4.0f);
}

// The old class id had chunks up to 0x0A029096: a later one is no current
// chunk and is skipped by its marker.
TEST_F(PlugVehicleTuningTest, ARetiredIdPastTheLastOldChunkIsNotReadAsCurrent)
{
    CPlugNameless090ED000 tuning;
    // After the marker comes the body size, 8 bytes, which is exactly the word 2 and the real 9.
    // The reader has to step over them, so T97Real1 keeps its default 0.8 and does not become 9.
    const Bytes chunk = CChunkBytes().W(0x0A029097, 0x534B4950, 8, 2).R(9).B;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk), 0u);
    EXPECT_EQ(tuning.T97Real1, 0.8f);
    // The last old id, 0x0A029096, is the other side of the limit: it carries no marker or size
    // and its body is read into the current fields. Here a T96 field and a T5D list are both
    // filled from the one chunk.
    CPlugNameless090ED000 current;
    EXPECT_EQ(RefArchive_ReadChunk(current, CatBytes({CChunkBytes().W(0x0A029096, 5).R(1, 2, 3, 4, 0, 0, 0, 0, 0).B,
                                                      CChunkBytes().R(0, 0, 0, 0, 0, 0, 0).W(1, 0, 0, 0).B,
                                                      CChunkBytes().R(0).W(1).R(0).B})),
              0u);
    EXPECT_EQ(current.T96Real1, 1.0f);
    EXPECT_EQ(current.T5DList1.GetCount(), 1u);
}

TEST_F(PlugVehicleTuningTest, OldRealsBecomeOneKeyCurves)
{
    CPlugNameless090ED000 tuning;
    // The single real 2.5 at the end stands for two curves. Each gets one key at time 0 with that
    // value, and they must be separate nods, or a later edit of one would change the other as
    // well.
    const Bytes chunk = CChunkBytes().W(0x090ED08A, 1).R(1, 2, 3, 4).Null().Null().Null().Null().R(2.5).B;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk), 0u);
    EXPECT_EQ(KeysOf(tuning.T8ACurve5), (KeyList{{0, 2.5}}));
    EXPECT_EQ(KeysOf(tuning.T8ACurve6), (KeyList{{0, 2.5}}));
    EXPECT_NE(tuning.T8ACurve5, tuning.T8ACurve6);
    EXPECT_EQ(tuning.T8AReal4, 4.0f);
}

// Version 7 of 0x090ED08B, step by step.
Bytes Chunk8BVersion7(u32 firstKey)
{
    return CChunkBytes()
        .W(0x090ED08B, 7)
        .R(0).Null().R(0).Null() // steps 2 to 4
        .R(1.5)                  // T8BReal1
        .R(0).Null()             // steps 6 and 7
        .W(1)                    // T8BFlag1
        .R(0, 0).Null()          // step 9, T8BCurve1
        .W(firstKey, 0)          // step 11
        .Null().R(0)             // T8BCurve4, step 17
        .B;
}

TEST_F(PlugVehicleTuningTest, AnOldWordSetsTheFirstKeyOfItsCurve)
{
    CPlugNameless090ED000 tuning;
    // The set already owns a curve here. The pointer is remembered to show that the old word
    // changes that curve in place and does not put a new one in the field.
    CMwNod* curve = tuning.T8BCurve2;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, Chunk8BVersion7(300)), 0u);
    EXPECT_EQ(tuning.T8BCurve2, curve);
    EXPECT_EQ(KeysOf(tuning.T8BCurve2), (KeyList{{0, 300}}));
    EXPECT_EQ(tuning.T8BReal1, 1.5f);
}

TEST_F(PlugVehicleTuningTest, AnOldWordMakesACurveWhereThereIsNone)
{
    CMwNodRef empty(new CFuncKeysReal());
    // The word has to give the same one-key curve whether the field is null or holds a curve
    // without any key to change. Only the keys are compared, so the test does not settle whether
    // the empty curve is reused.
    for (CMwNod* replaced : {static_cast<CMwNod*>(nullptr), empty.Get()})
    {
        CPlugNameless090ED000 tuning;
        MwNod_SetRef(tuning.T8BCurve2, replaced);
        EXPECT_EQ(RefArchive_ReadChunk(tuning, Chunk8BVersion7(300)), 0u);
        EXPECT_EQ(KeysOf(tuning.T8BCurve2), (KeyList{{0, 300}}));
    }
}

TEST_F(PlugVehicleTuningTest, TheSharedCurveOfChunk2AIsReplacedAloneByChunk8B)
{
    CMwNodRef first = CurveWith({{0, 2}});
    CMwNodRef second = CurveWith({{0, 3}});
    CPlugNameless090ED000 tuning;
    // This chunk stores one reference but fills two fields, so T2ACurve1 and T8BCurve11 point to
    // the same nod afterwards.
    EXPECT_EQ(RefArchive_ReadChunk(tuning, Words({0x090ED02A, 0}), {first.Get()}), 0u);
    EXPECT_EQ(tuning.T2ACurve1, first.Get());
    EXPECT_EQ(tuning.T8BCurve11, first.Get());
    // The reference at the end is 1, the second curve of the list. Reading it must redirect
    // T8BCurve11 only; T2ACurve1 keeps the first curve. The real written in the place of T8BCurve3
    // turns into a curve with the single key (0, 1).
    const Bytes chunk = CChunkBytes()
                            .W(0x090ED08B, 16)
                            .R(0).W(0)                 // T8BReal1, T8BFlag1
                            .Null().Null().R(1).R(0)   // T8BCurve1, 2, the one-key T8BCurve3, T8BReal2
                            .Null().R(0)               // T8BCurve4, dropped
                            .Null().Null().Null()      // T8BCurve5 to 7
                            .R(0, 0, 0, 0, 0).Null()   // T8BReal3 to 7, T8BCurve8
                            .R(0).Null().Null()        // T8BReal8, T8BCurve9, 10
                            .W(1)                      // T8BCurve11
                            .B;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk, {first.Get(), second.Get()}), 0u);
    EXPECT_EQ(tuning.T2ACurve1, first.Get());
    EXPECT_EQ(tuning.T8BCurve11, second.Get());
    EXPECT_EQ(KeysOf(tuning.T8BCurve3), (KeyList{{0, 1}}));
}

TEST_F(PlugVehicleTuningTest, ARetiredChunkIdIsReadAsTheCurrentOne)
{
    CPlugNameless090ED000 tuning;
    // The numbers mostly rise so that a field read one place too early or late shows up. The zero
    // between 7 and 8, for example, must be consumed without landing in T5DReal8. Near the end,
    // the word 2 is the length of the list that holds 1.5 and 2.5.
    Bytes chunk = CChunkBytes().W(0x0A029050).Null().R(3, 4, 5, 6, 7, 0, 8, 9, 10, 11).W(12).R(13, 14).W(15).R(16, 17, 18, 19).Null().Null().R(20, 21, 22, 23, 24, 0, 0).W(2).R(1.5, 2.5).Null().R(0).B;
    EXPECT_EQ(RefArchive_ReadChunk(tuning, chunk), 0u);
    EXPECT_EQ(tuning.T5DReal3, 3.0f);
    EXPECT_EQ(tuning.T5DReal8, 8.0f);
    EXPECT_EQ(tuning.T5DNat1, 12u);
    EXPECT_EQ(tuning.T5DNat2, 15u);
    EXPECT_EQ(tuning.T5DReal22, 24.0f);
    ASSERT_EQ(tuning.T5DList1.GetCount(), 2u);
    EXPECT_EQ(tuning.T5DList1[1], 2.5f);
    EXPECT_EQ(tuning.T5DCurve2, nullptr);
}

TEST_F(PlugVehicleTuningTest, OldChunks)
{
    // The nod that the "7E nod" row refers to by position 0. It is passed with all rows, and the
    // holder keeps it alive for the whole loop.
    CMwNodRef other(new CPlugNameless090EB000());
    struct SRow
    {
        const char* Name;
        Bytes Chunk;
        // A plain function pointer, so the checks cannot capture anything; what a check needs
        // beyond the loaded set it must create itself, as the "4C" row does with its fresh set.
        void (*Check)(const CPlugNameless090ED000&);
    } rows[] = {
        {"0C true", Words({0x090ED00C, 1}), [](const CPlugNameless090ED000& t) { EXPECT_EQ(t.T0ENat1, 0u); }},
        {"0C false", Words({0x090ED00C, 0}), [](const CPlugNameless090ED000& t) { EXPECT_EQ(t.T0ENat1, 1u); }},
        {"0F", CChunkBytes().W(0x090ED00F).R(4).B,
         [](const CPlugNameless090ED000& t) { EXPECT_EQ(KeysOf(t.T30Curve1), (KeyList{{0, 4}})); }},
        {"4C", Words({0x090ED04C}),
         [](const CPlugNameless090ED000& t) {
             CPlugNameless090ED000 fresh;
             EXPECT_EQ(KeysOf(t.T30Curve1), KeysOf(fresh.T30Curve1));
             EXPECT_EQ(t.T0ENat1, 2u);
         }},
        {"7E null", CChunkBytes().W(0x090ED07E).Null().B,
         [](const CPlugNameless090ED000& t) { EXPECT_EQ(t.T8ERefs1.GetCount(), 0u); }},
        {"7E nod", Words({0x090ED07E, 0}),
         [](const CPlugNameless090ED000& t) { EXPECT_EQ(t.T8ERefs1.GetCount(), 1u); }},
        {"08", CChunkBytes().W(0x090ED008).R(1, 7).B,
         [](const CPlugNameless090ED000& t) { EXPECT_EQ(t.T94Real2, 7.0f); }},
        {"93 v1", CChunkBytes().W(0x090ED093, 1).R(0).Null().Null().Null().W(0).R(0).W(1).B,
         [](const CPlugNameless090ED000&) {}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // Each row starts from a new set, because values converted by one old chunk would
        // otherwise hide what the next one does.
        CPlugNameless090ED000 tuning;
        EXPECT_EQ(RefArchive_ReadChunk(tuning, row.Chunk, {other.Get()}), 0u);
        row.Check(tuning);
    }
}

TEST_F(PlugVehicleTuningTest, DamagedStreamsFailTheirRead)
{
    CMwNodRef wrongClass(new CPlugNameless090EB000());
    // Each row gives a name, the stream, a piece of the expected log text and, where needed, the
    // nods it refers to. The version rows use the first number above the limit, 8 over 7 and 5
    // over 4. A row that raises a chunk's limit has to move with it.
    const SDamagedStream rows[] = {
        {"plain version above current", Words({0x090ED089, 8}), "ChunkId: 090ED089 uses a unknown version 8 (> 7)"},
        {"strict version above current", Words({0x090ED09C, 5}), "ChunkId: 090ED09C uses a unknown version 5 (> 4)"},
        {"curve of another class", Words({0x090ED024, 0}), "where a 0501A000 is expected", {wrongClass.Get()}},
        {"list beyond the stream", Words({0x090ED054, 0x20000000}), "[CrashInfo]"},
        {"shape override of another class", Words({0x090ED099, 0, 0}), "where a 0910E000 is expected",
         {wrongClass.Get()}},
        {"truncated", Words({0x090ED002, 0}), "[CrashInfo]"},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugNameless090ED000 tuning;
        ExpectDamagedStreamFails(tuning, row);
    }
    const SDamagedStream listRows[] = {
        // The count alone fails the read; nothing more is logged.
        {"count beyond the stream", Words({0x090EC000, 10, 0x10000001}), ""},
    };
    CPlugNameless090EC000 list;
    ExpectDamagedStreamFails(list, listRows[0]);
}

TEST_F(PlugVehicleTuningTest, ATuningListSurvivesAnObjectFile)
{
    CMwNodRef list(new CPlugNameless090EC000());
    auto* typed = static_cast<CPlugNameless090EC000*>(list.Get());
    MwNodBuffer_AddNod(typed->Entries, new CPlugNameless090ED000());
    // The second entry is of the base class, so the file must keep each entry's own class and not
    // treat them all as tuning sets.
    MwNodBuffer_AddNod(typed->Entries, new CPlugNameless090EB000());
    typed->SelectedIndex = 1;
    const Bytes first = SaveToMemory(list.Get());
    CMwNodRef back = LoadFromMemory(first);
    auto* loaded = MwNod_Cast<CPlugNameless090EC000>(back.Get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Entries.GetCount(), 2u);
    EXPECT_NE(MwNod_Cast<CPlugNameless090ED000>(loaded->Entries[0]), nullptr);
    EXPECT_EQ(loaded->Entries[1]->GetClassId(), 0x090EB000u);
    EXPECT_EQ(loaded->SelectedIndex, 1u);
    // Saving the loaded list again also catches a loss in fields that the checks above do not
    // name.
    EXPECT_EQ(SaveToMemory(back.Get()), first);
}

// The list's chunk written by hand from its layout, with values that differ
// from each other and from the list marker: the entries, then the selection.
TEST_F(PlugVehicleTuningTest, TheListChunkStoresItsEntriesThenTheSelection)
{
    CMwNodRef first(new CPlugNameless090ED000());
    CMwNodRef second(new CPlugNameless090EB000());
    // After the id come the list marker 10, the count 2, the references 1 and 0, and the selection
    // 7. The entries are added in the reverse of the reference list, so that entry order and
    // reference number cannot be mixed up. The selection is beyond the two entries and must still
    // be stored and loaded unchanged.
    const Bytes expected = Words({0x090EC000, 10, 2, 1, 0, 7});
    CPlugNameless090EC000 list;
    MwNodBuffer_AddNod(list.Entries, second.Get());
    MwNodBuffer_AddNod(list.Entries, first.Get());
    list.SelectedIndex = 7;
    EXPECT_EQ(RefArchive_WriteChunks(list, {first.Get(), second.Get()}), CatBytes({expected, ChunkStreamEnd}));

    CPlugNameless090EC000 back;
    ASSERT_EQ(RefArchive_ReadChunk(back, expected, {first.Get(), second.Get()}), 0u);
    ASSERT_EQ(back.Entries.GetCount(), 2u);
    EXPECT_EQ(back.Entries[0], second.Get());
    EXPECT_EQ(back.Entries[1], first.Get());
    EXPECT_EQ(back.SelectedIndex, 7u);
}

// The row of the vehicle a file name names: the whole vehicle name must begin
// it.
TEST(PlugVehicleTuningList, TheFileNameMustBeginWithTheWholeVehicleName)
{
    // A row of -1 means no vehicle. The match is case-sensitive and needs the full name: "Marsk"
    // is too short and "marskcar.hvk" differs in case. What follows the name does not matter, so
    // "DolmereCarX" still gives row 1.
    const struct
    {
        const char* Name;
        s32 Row;
    } rows[] = {{"", -1},          {"Marsk", -1},     {"MarskCar", 2},         {"MarskCar.Tunings.hvk", 2},
                {"MesquarCar", 0}, {"DolmereCarX", 1}, {"ArenolCar.hvk", 3},    {"marskcar.hvk", -1},
                {"Truck.hvk", -1}};
    for (const auto& row : rows)
    {
        // The name is passed as 16-bit units with a length and no terminating zero. For the empty
        // name the length is 0 and data() may be null, so the function must go by the length.
        std::vector<u16> wide(row.Name, row.Name + std::strlen(row.Name));
        EXPECT_EQ(VehicleTuningList_VehicleOfFileName(wide.data(), u32(wide.size())), row.Row) << row.Name;
    }
}

// Adds real files to the tests, because the vehicle is recognised by the name of the file the list
// is loaded from, which the in-memory round trips do not give.
class PlugVehicleTuningListFileTest : public PlugVehicleTuningTest
{
protected:
    void SetUp() override
    {
        PlugVehicleTuningTest::SetUp();
        SetDiskRoots();
    }

    // A list of a tuning set and a base entry saved as path, loaded back.
    CMwNodRef SavedAndLoaded(const char* path)
    {
        auto* list = new CPlugNameless090EC000();
        MwNodBuffer_AddNod(list->Entries, new CPlugNameless090ED000());
        MwNodBuffer_AddNod(list->Entries, new CPlugNameless090EB000());
        // The order of the entries matters to the callers: they expect the tuning set at 0 and the
        // base entry at 1.
        CSystemFid* fid = SavedNod(path, list);
        CMwNod* nod = nullptr;
        EXPECT_TRUE(CSystemArchiveNod_LoadNodFromFidParametrized(&nod, fid, SystemLoadMode_Full));
        return CMwNodRef(nod);
    }
};

TEST_F(PlugVehicleTuningListFileTest, AKnownVehicleGetsItsInternalCamera)
{
    // The name begins with "MarskCar", a known vehicle. The camera found below cannot come from
    // the file, since a tuning set does not store it; it is made after loading.
    CMwNodRef held = SavedAndLoaded(":user:\\MarskCar.VehicleTunings.hvk");
    auto* list = MwNod_Cast<CPlugNameless090EC000>(held.Get());
    ASSERT_NE(list, nullptr);
    auto* tuning = MwNod_Cast<CPlugNameless090ED000>(list->Entries[0]);
    ASSERT_NE(tuning, nullptr);
    auto* camera = MwNod_Cast<CPlugVehicleCameraInternalModel>(tuning->InternalCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->InternalFlag, 0u);
    EXPECT_EQ(camera->InternalPos.y, 1.2839f);
    EXPECT_EQ(camera->InternalPos.z, 1.7151f);
    EXPECT_EQ(camera->InternalVec2.x, 10.019f);
    EXPECT_EQ(camera->InternalVec2.y, 180.0f);
    EXPECT_EQ(camera->InternalReal, 60.0f);
    EXPECT_EQ(list->Entries[1]->GetClassId(), 0x090EB000u) << "a base entry gets none";
    // A second run of the fix-up keeps the camera the first one made.
    list->OnArchiveLoaded();
    EXPECT_EQ(tuning->InternalCamera, camera);
}

TEST_F(PlugVehicleTuningListFileTest, AnotherVehicleGetsNoCamera)
{
    // No vehicle name begins "Truck", so the lookup gives -1 and the field stays null.
    CMwNodRef held = SavedAndLoaded(":user:\\Truck.VehicleTunings.hvk");
    auto* list = MwNod_Cast<CPlugNameless090EC000>(held.Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<CPlugNameless090ED000*>(list->Entries[0])->InternalCamera, nullptr);
}

} // namespace
