// Screen effects, shield emitter, lens dirt generator, camera shake and the
// dynamic point model: defaults, hand-written chunks and damaged streams.
#include "PlugCamShakeModel.h"
#include "PlugDynaPointModel.h"
#include "PlugFxHdrScalesTech3.h"
#include "PlugFxLensDirtGen.h"
#include "PlugFxLightning.h"
#include "PlugFxWindOnDecal.h"
#include "PlugShieldEmitterModel.h"
#include "support/GameplayDataClassCheck.h"

#include <cmath>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Adds nothing to the base fixture; it only groups the tests under their own name.
class PlugScreenEffectsTest : public GameplayDataClassTest
{
};

TEST_F(PlugScreenEffectsTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x090CC000u, 0x090D8000u, 0x090D9000u, 0x090E1000u, 0x090F5000u, 0x090CB000u, 0x0910B000u,
                        0x090D7000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugScreenEffectsTest, ShieldEmitterDerivesItsAngleAndStoresOnlyItsReference)
{
    CPlugShieldEmitterModel shield;
    // The angle is computed, not stored: the arcsine of 0.5 is about 0.5236 radians, or 30
    // degrees. The tolerance allows for rounding in that computation.
    EXPECT_NEAR(shield.ShieldAngle, std::asin(0.5f), 1e-6f);
    CMwNodRef held(new CPlugCamShakeModel());
    // The whole chunk is an id, version 0 and one reference, index 0 in the list.
    const Bytes chunk = Words({0x090CC000, 0, 0});
    CPlugShieldEmitterModel back;
    // A value other than the default shows two things: the read does not touch this field, and the
    // write does not store it, since the bytes written at the end are the same three words.
    back.ShieldNat3 = 7;
    ASSERT_EQ(RefArchive_ReadChunk(back, chunk, {held.Get()}), 0u);
    EXPECT_EQ(back.ShieldRef, held.Get());
    EXPECT_EQ(back.ShieldNat3, 7u);
    EXPECT_EQ(RefArchive_WriteChunks(back, {held.Get()}), CatBytes({chunk, ChunkStreamEnd}));
}

TEST_F(PlugScreenEffectsTest, CameraShakeStoresItsRealsPairedTheOtherWay)
{
    CPlugCamShakeModel shake;
    // The reals go out in the order 2, 1, 4, 3, 5, so 12 is ShakeReal2 and 0.05 is ShakeReal1.
    // Sorting the calls by field number would swap the values in existing data.
    const Bytes current = CChunkBytes().W(0x0910B000, 2, 150, 150).R(12.0, 0.05, 10.0, 1.0, 0.75).B;
    EXPECT_EQ(RefArchive_WriteChunks(shake), CatBytes({current, ChunkStreamEnd}));

    // Version 1 has no fifth real.
    CPlugCamShakeModel old;
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x0910B000, 1, 1, 2).R(3, 4, 5, 6).B), 0u);
    EXPECT_EQ(old.ShakeNat2, 2u);
    EXPECT_FLOAT_EQ(old.ShakeReal2, 3.0f);
    EXPECT_FLOAT_EQ(old.ShakeReal1, 4.0f);
    EXPECT_FLOAT_EQ(old.ShakeReal4, 5.0f);
    EXPECT_FLOAT_EQ(old.ShakeReal3, 6.0f);
    // The stream ends after four reals, so the fifth keeps the default that the current version
    // writes above.
    EXPECT_FLOAT_EQ(old.ShakeReal5, 0.75f);
}

TEST_F(PlugScreenEffectsTest, DynaPointWritesFrictionBeforeRestitution)
{
    CPlugDynaPointModel model;
    CTestRefArchive writer(true);
    // The model is archived inside its owner's data, so there is no chunk id and no end marker,
    // only one leading word and seven reals.
    model.ArchiveInline(&writer);
    EXPECT_EQ(writer.Content(), CChunkBytes().W(0).R(0, 0, 0, 0.5, 0.8, 0.5, 1.0).B);

    CPlugDynaPointModel back;
    // The leading word is 0 when written, but 9 is accepted here and the same seven reals follow.
    // Each real has its own value, so a swap of friction and restitution would show.
    CTestRefArchive reader(false, CChunkBytes().W(9).R(1, 2, 3, 4, 5, 6, 7).B);
    back.ArchiveInline(&reader);
    EXPECT_FLOAT_EQ(back.Center.z, 3.0f);
    EXPECT_FLOAT_EQ(back.Radius, 4.0f);
    EXPECT_FLOAT_EQ(back.Friction, 5.0f);
    EXPECT_FLOAT_EQ(back.Restitution, 6.0f);
    EXPECT_FLOAT_EQ(back.GravityCoef, 7.0f);
}

TEST_F(PlugScreenEffectsTest, LensDirtGenIsNamedByItsAtlasId)
{
    CPlugFxLensDirtGen gen;
    // Naming the generator writes into AtlasId, so the name and the stored identifier are one
    // value.
    ASSERT_TRUE(gen.SetIdName("Spot"));
    EXPECT_EQ(gen.AtlasId.GetName(), std::string("Spot"));
    gen.Count = 3;
    Bytes expected = Words({0x090CB000, 0});
    CIdBytes ids;
    // The identifier is not a plain string in the stream, so its bytes come from the helper. They
    // stand between the version and the count.
    ids.Name(expected, "Spot");
    EXPECT_EQ(RefArchive_WriteChunks(gen),
              CatBytes({expected, CChunkBytes().W(3).R(0.02, 0.05, 0.5, 1.0).B, ChunkStreamEnd}));
}

TEST_F(PlugScreenEffectsTest, OlderEffectChunksKeepTheNewerValues)
{
    CPlugFxLightning lightning;
    lightning.LightningReal4 = 9.0f;
    // The 0 after the null reference is the length of an empty list. Version 0 has four reals and
    // nothing after them, so LightningReal4 keeps the 9 set above and LightningVec its default.
    ASSERT_EQ(RefArchive_ReadChunk(lightning, CChunkBytes().W(0x090D8000, 0).Null().W(0).R(1, 2, 3, 4).B), 0u);
    EXPECT_FLOAT_EQ(lightning.LightningReal[3], 4.0f);
    EXPECT_FLOAT_EQ(lightning.LightningReal4, 9.0f);
    EXPECT_FLOAT_EQ(lightning.LightningVec.z, 1.0f);

    CPlugFxHdrScales_Tech3 hdr;
    ASSERT_EQ(RefArchive_ReadChunk(hdr, CChunkBytes().W(0x090F5000, 0).R(2, 3, 4).B), 0u);
    EXPECT_FLOAT_EQ(hdr.HdrScale[0], 2.0f);
    // The three stored reals pass over HdrScale[1], which keeps its default of 1. The last of
    // them, 4, lands in HdrScale[3].
    EXPECT_FLOAT_EQ(hdr.HdrScale[1], 1.0f);
    EXPECT_FLOAT_EQ(hdr.HdrScale[3], 4.0f);

    // The tree-sprite wind stores nothing of its own.
    CPlugFxWindOnTreeSprite tree;
    // The output is the bare end marker, so the wind values, such as the 50 checked next, exist
    // only in memory.
    EXPECT_EQ(RefArchive_WriteChunks(tree), ChunkStreamEnd);
    EXPECT_FLOAT_EQ(tree.Wind.WindReal[5], 50.0f);
}

TEST_F(PlugScreenEffectsTest, DamagedStreamsFailTheirRead)
{
    // A version above the current one has to fail with a message naming the chunk, the version
    // found and the highest known one. The last two rows have a valid version but too few bytes:
    // one stops before its first field, the other announces 1000 list entries that are not there.
    const SDamagedStream rows[] = {
        {"shield emitter version above current", Words({0x090CC000, 1, 0}), "ChunkId: 090CC000 uses a unknown version 1 (> 0)"},
        {"camera shake version above current", Words({0x0910B000, 3}), "ChunkId: 0910B000 uses a unknown version 3 (> 2)"},
        {"lightning version above current", Words({0x090D8000, 2}), "ChunkId: 090D8000 uses a unknown version 2 (> 1)"},
        {"wind version above current", Words({0x090D9000, 1}), "ChunkId: 090D9000 uses a unknown version 1 (> 0)"},
        {"hdr version above current", Words({0x090F5000, 2}), "ChunkId: 090F5000 uses a unknown version 2 (> 1)"},
        {"lens dirt truncated", Words({0x090CB000, 0}), "[CrashInfo]"},
        {"lightning list beyond the stream", Words({0x090D8000, 1, 0xFFFFFFFF, 1000}), "[CrashInfo]"},
    };
    for (const SDamagedStream& row : rows)
    {
        // The class id is rebuilt from the first four bytes of the row, low byte first, and the
        // mask removes the chunk number. 00 B0 10 09 gives 0x0910B000. A new row therefore needs
        // no class of its own, but its stream must start with a chunk id of the class to create.
        const u32 classId = (u32(row.Chunks[0]) | u32(row.Chunks[1]) << 8 | u32(row.Chunks[2]) << 16 |
                             u32(row.Chunks[3]) << 24) & 0xFFFFF000u;
        CMwNodRef nod(CMwNod_CreateByClassId(classId));
        // Creation by id yields null for a class that is not registered, and the next line
        // dereferences the nod.
        ASSERT_NE(nod.Get(), nullptr);
        ExpectDamagedStreamFails(*nod.Get(), row);
    }
}

} // namespace
