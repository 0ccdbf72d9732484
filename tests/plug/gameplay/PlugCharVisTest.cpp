// The character visual model and its customisation: the older forms of the
// tuning chunk (curves shared or moved, the curve check), the parts list's
// unsaved slot, sprites by path or by nod.
#include "FuncKeysReal.h"
#include "PlugCharVisModel.h"
#include "PlugCharVisModelCustom.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

class PlugCharVisTest : public GameplayDataClassTest
{
};

TEST_F(PlugCharVisTest, BothClassesSurviveAnObjectFileByteForByte)
{
    CheckRoundTrip(PlugClassId_CharVisModel);
    CheckRoundTrip(PlugClassId_CharVisModelCustom);
}

// 0x090C7003 at version v, the way its items lay it out, with every
// reference null but V03Curve11, which takes table entry 0 when asked.
Bytes TuningChunk(u32 v, bool curve11 = false)
{
    // The limits below mirror the reader's. Items were added and removed over the versions, so
    // several versions can share a statement while others, such as 6 and 14, have an item of their
    // own.
    CChunkBytes b;
    b.W(0x090C7003, v);
    if (v < 10) b.W(0);
    b.R(1, 2);
    // Below version 9 this real stands for a curve: the 3 becomes the single key of V03Curve6, and
    // the 6 further down that of V03Curve13.
    if (v < 9) b.R(3);
    if (v >= 13) b.W(150);
    if (v < 10) b.W(0);
    b.R(4, 5);
    if (v < 9) b.R(6);
    if (v >= 1)
    {
        CIdBytes ids;
        ids.Unassigned(b.B);
    }
    if (v >= 2) b.R(0, 0).W(0, 0).R(0, 0).W(0, 0);
    if (v >= 3) b.W(0).R(0, 0);
    if (v >= 4) b.R(0.5f, 0.5f, 0.2f, 1);
    if (v >= 5 && v <= 17) b.W(0).R(0, 0);
    if (v == 6) b.Null();
    // From version 7 there is a reference here, and up to version 20 a real follows it.
    if (v >= 7) { b.Null(); if (v < 21) b.R(0); }
    if (v >= 8) b.R(0, 0, 0);
    // V03Curve11 is the first of four references. Written as 0 it points to the first nod of the
    // table, so a caller that passes true must supply a table.
    if (v >= 9) { curve11 ? b.W(0) : b.Null(); b.Null().Null().Null(); }
    if (v >= 10) b.R(0, 0, 0, 0);
    if (v >= 11) b.Null().Null();
    if (v >= 12) b.R(0.2f, 0.02f);
    if (v == 14) b.W(0);
    if (v >= 16) b.Null().Null();
    if (v >= 17) b.Null();
    if (v >= 19) b.R(0, 0, 0);
    // The groups below add up with the version: 24 ends in 13 null references, 26 in 20 and 27 in
    // 21.
    const auto nulls = [&](u32 n) { for (u32 i = 0; i < n; i++) b.Null(); };
    if (v >= 20) nulls(7);
    if (v >= 22) nulls(2);
    if (v >= 23) nulls(2);
    if (v >= 24) nulls(2);
    if (v >= 25) nulls(6);
    if (v >= 26) nulls(1);
    if (v >= 27) nulls(1);
    return b.B;
}

void ExpectOneKey(CMwNod* nod, f32 x, f32 y)
{
    ASSERT_NE(nod, nullptr);
    const auto* curve = static_cast<CFuncKeysReal*>(nod);
    ASSERT_EQ(curve->Xs.Count, 1u);
    EXPECT_FLOAT_EQ(curve->Xs.Items[0], x);
    EXPECT_FLOAT_EQ(curve->Ys.Items[0], y);
}

TEST_F(PlugCharVisTest, VersionTwentyFourKeepsTheNullsItReads)
{
    CPlugCharVisModel model;
    // A new model has no V03Curve1 yet, so without the default content a null after the read would
    // prove nothing. Here the nulls have to come from the stream and stay, without the curve check
    // that version 8 runs.
    model.SetDefaultContent();
    ASSERT_EQ(RefArchive_ReadChunk(model, TuningChunk(24)), 0u);
    for (CMwNod* curve : {model.V03Curve1, model.V03Curve2, model.V03Curve3, model.V03Curve4})
        EXPECT_EQ(curve, nullptr);
}

TEST_F(PlugCharVisTest, VersionEightSharesCurvesAndRunsTheCurveCheck)
{
    CPlugCharVisModel model;
    ASSERT_EQ(model.V03Curve1, nullptr);
    ASSERT_EQ(RefArchive_ReadChunk(model, TuningChunk(8)), 0u);
    ExpectOneKey(model.V03Curve6, 0, 3);
    ExpectOneKey(model.V03Curve13, 0, 6);
    ASSERT_NE(model.V03Curve20, nullptr);
    // These are comparisons of pointers: the fields share one nod, so a change made through one of
    // them shows in the other. V03Curve23 is a nod of its own.
    EXPECT_EQ(model.V03Curve22, model.V03Curve20);
    EXPECT_EQ(model.V03Curve9, model.V03Curve7);
    EXPECT_EQ(model.V03Curve16, model.V03Curve14);
    EXPECT_NE(model.V03Curve23, model.V03Curve20);
    // The references to these four are not part of version 8, so the curve check creates them with
    // the key (0, 1).
    for (CMwNod* curve : {model.V03Curve1, model.V03Curve2, model.V03Curve3, model.V03Curve4})
        ExpectOneKey(curve, 0, 1);
}

TEST_F(PlugCharVisTest, VersionTwentySixMovesTheEleventhCurve)
{
    CMwNodRef read(new CFuncKeysReal());
    CPlugCharVisModel model;
    ASSERT_EQ(RefArchive_ReadChunk(model, TuningChunk(26, true), {read.Get()}), 0u);
    EXPECT_EQ(model.V03Curve12, read.Get());
    // The field whose curve has moved on to V03Curve12 is not left null: it gets another curve
    // with the key (0, 0).
    ExpectOneKey(model.V03Curve11, 0, 0);
}

TEST_F(PlugCharVisTest, TheSeventeenthPartIsNeverSaved)
{
    CMwNodRef a(new CFuncKeysReal());
    CMwNodRef b(new CFuncKeysReal());
    CPlugCharVisModel model;
    MwNod_SetRef(model.Nods3[16], a.Get());
    // Index 17 is the slot that is not written. Its neighbour 16 and the much later 41 are filled
    // too, to show that leaving it out does not shift the parts around it.
    MwNod_SetRef(model.Nods3[17], b.Get());
    MwNod_SetRef(model.Nods3[41], a.Get());
    const Bytes chunks = RefArchive_WriteChunks(model, {a.Get(), b.Get()});
    CPlugCharVisModel back;
    CTestRefArchive reader(false, chunks);
    // The table needs the same nods in the same order as for the writing, since the stream holds
    // only indexes.
    reader.Nods = {a.Get(), b.Get()};
    ASSERT_EQ(back.Archive(&reader), 0u);
    EXPECT_EQ(back.Nods3[16], a.Get());
    EXPECT_EQ(back.Nods3[41], a.Get());
    EXPECT_EQ(back.Nods3[17], nullptr);

    // Version 9 of the parts list: the parts added later take the part they
    // split from.
    CPlugCharVisModel old;
    CChunkBytes parts;
    // After the version, the word 0 refers to a. The sixteen nulls bring the count to index 16,
    // and index 17 has no item of its own.
    parts.W(0x090C7007, 9).W(0);
    for (u32 i = 1; i <= 16; i++)
        parts.Null();
    // The word 1 is the chunk's only reference to b, and index 36 has to end up with it.
    parts.Null().Null().Null().Null().Null().Null().W(1, 0, 0, 0, 0, 0);
    ASSERT_EQ(RefArchive_ReadChunk(old, parts.B, {a.Get(), b.Get()}), 0u);
    EXPECT_EQ(old.Nods3[27], a.Get());
    EXPECT_EQ(old.Nods3[36], b.Get());
    EXPECT_EQ(old.Nods3[32], a.Get());
    EXPECT_EQ(old.Nods3[24], nullptr);
}

TEST_F(PlugCharVisTest, CustomVersionZeroIsEmpty)
{
    CPlugCharVisModelCustom custom;
    ASSERT_EQ(RefArchive_ReadChunk(custom, CChunkBytes().W(0x0910A000, 0).B), 0u);
    EXPECT_EQ(custom.Flag, 0u);
    EXPECT_EQ(custom.Sprites.GetCount(), 0u);
    EXPECT_EQ(custom.Entries.GetCount(), 0u);
}

TEST_F(PlugCharVisTest, ASpriteWithAPathStoresNoNod)
{
    CMwNodRef sprite(new CPlugCharVisModel());
    CPlugCharVisModelCustom custom;
    custom.Flag = 1;
    custom.Sprites.SetCount(2);
    // Loaded from its path: the nod first, since holding a nod directly empties the path.
    custom.Sprites[0].SetNod(sprite.Get());
    custom.Sprites[0].Text.SetAscii("Skins/A.dds", 11);
    // No path is set here, so this sprite has to be stored through its reference instead.
    custom.Sprites[1].SetNod(sprite.Get());
    custom.Entries.SetCount(1);
    custom.Entries[0] = {1, 2, 3, 1, 4};
    // After the version come the flag 1 and the count 2. The first sprite is its path alone, with
    // no reference behind it. The second is the pair 0, 0: no text, then index 0 of the table. One
    // entry follows, whose fourth member is a word between the reals.
    const Bytes expected = CChunkBytes().W(0x0910A000, 1, 1, 2).S("Skins/A.dds").W(0, 0).W(1).R(1, 2, 3).W(1).R(4).B;
    EXPECT_EQ(RefArchive_WriteChunks(custom, {sprite.Get()}), CatBytes({expected, ChunkStreamEnd}));

    CPlugCharVisModelCustom back;
    ASSERT_EQ(RefArchive_ReadChunk(back, expected, {sprite.Get()}), 0u);
    ASSERT_EQ(back.Sprites.GetCount(), 2u);
    // Reading a path does not load anything: the nod stays null until something resolves the path.
    EXPECT_EQ(back.Sprites[0].Nod, nullptr);
    EXPECT_EQ(back.Sprites[1].Nod, sprite.Get());
    EXPECT_FLOAT_EQ(back.Entries[0].Real4, 4);

    CPlugCharVisModel model;
    model.ApplyCustom(back);
    EXPECT_EQ(model.CustomFlag, 1u);
    ASSERT_EQ(model.CustomSprites.GetCount(), 2u);
    EXPECT_EQ(model.CustomSprites[1].Nod, sprite.Get());
    ASSERT_EQ(model.CustomEntries.GetCount(), 1u);
    EXPECT_FLOAT_EQ(model.CustomEntries[0].Real3, 3);
}

TEST_F(PlugCharVisTest, DamagedStreamsFailWithAMessage)
{
    CMwNodRef curve(new CFuncKeysReal());
    // The first chunk is one version above the highest known, 27. The second announces 1000
    // sprites and then ends, so the reader has to fail when the data runs out and not trust the
    // count.
    const SDamagedStream rows[] = {
        {"a tuning chunk above its version", CChunkBytes().W(0x090C7003, 28).B, "uses a unknown version 28 (> 27)"},
        {"a sprite count beyond the stream", CChunkBytes().W(0x0910A000, 1, 0, 1000).B, ""},
    };
    CPlugCharVisModel model;
    ExpectDamagedStreamFails(model, rows[0]);
    CPlugCharVisModelCustom custom;
    ExpectDamagedStreamFails(custom, rows[1]);
}

} // namespace
