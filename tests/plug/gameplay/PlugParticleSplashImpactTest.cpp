// Splash, impact and material impact models: their chunks written by hand,
// the retired splash id, and the tables of impact entries.
#include "FuncEnvelope.h"
#include "PlugDecalModel.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugParticleSplashModel.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

TEST(PlugParticleSplashImpactTest, SplashWritesItsChunkAndReadsItBack)
{
    CPlugParticleSplashModel splash;
    // Words 11 and 9 get different values because they are not stored in index order: 11 is the
    // third real after the flag and 9 the fifth. With equal values a swap would go unnoticed.
    splash.SplashReal[11] = 11.0f;
    splash.SplashReal[9] = 9.0f;
    const Bytes chunk = CChunkBytes()
                            .W(0x090B5000, 4, 1).R(0, 0, 0).W(0).R(1, 1, 1).W(0).R(0, 0, 0, 0, 0, 0, 1.0).W(1)
                            .R(0, 0, 11.0, 0, 9.0, 0).R(0, 0).W(0).R(0, 0, 0)
                            .B;
    EXPECT_EQ(RefArchive_WriteChunks(splash, {splash.SplashEnvelope}), CatBytes({chunk, ChunkStreamEnd}));
    auto* envelope = static_cast<CFuncEnvelope*>(splash.SplashEnvelope);
    EXPECT_FLOAT_EQ(envelope->KeyFrameValue[3], 1.0f);

    CPlugParticleSplashModel back;
    // The envelope is index 0 in the list, so the read replaces the one this object created for
    // itself with the first object's envelope.
    ASSERT_EQ(RefArchive_ReadChunk(back, chunk, {envelope}), 0u);
    EXPECT_EQ(back.SplashEnvelope, envelope);
    EXPECT_FLOAT_EQ(back.SplashReal[11], 11.0f);
    EXPECT_FLOAT_EQ(back.SplashReal[9], 9.0f);
}

TEST(PlugParticleSplashImpactTest, OldSplashChunkLeavesTheNewerFields)
{
    // Version 0, under the class's retired id: no SplashEnabled, no envelope,
    // no third vector.
    const Bytes chunk = CChunkBytes()
                            .W(0x08010000, 0, 5).R(1, 2, 3).W(6).R(7, 8, 9).R(10, 11, 12, 13, 14, 15, 16).W(0)
                            .R(17, 18, 19, 20, 21, 22)
                            .B;
    CPlugParticleSplashModel splash;
    // Set to the opposite of its default, so that the 1 found after the read shows the field was
    // left alone and not reset.
    splash.SplashEnabled = 1;
    CMwNod* envelope = splash.SplashEnvelope;
    ASSERT_EQ(RefArchive_ReadChunk(splash, chunk), 0u);
    EXPECT_EQ(splash.SplashNat0, 5u);
    EXPECT_EQ(splash.SplashNat1, 6u);
    EXPECT_FLOAT_EQ(splash.SplashVecB.z, 9.0f);
    EXPECT_EQ(splash.SplashEnabled, 1u);
    EXPECT_FLOAT_EQ(splash.SplashReal[6], 16.0f);
    // The flag is 1 on a new object, so this 0 was read from the stream. Together with
    // SplashEnabled it shows which words version 0 has and which it lacks.
    EXPECT_EQ(splash.SplashFlag, 0u);
    EXPECT_FLOAT_EQ(splash.SplashReal[11], 19.0f);
    // The last six reals do not follow the index order: the third, 19, goes to index 11 and the
    // sixth, 22, to index 10.
    EXPECT_FLOAT_EQ(splash.SplashReal[10], 22.0f);
    EXPECT_EQ(splash.SplashEnvelope, envelope);
    EXPECT_FLOAT_EQ(splash.SplashVecC.x, 0.0f);
    // The retired id is read, never written.
    const Bytes written = RefArchive_WriteChunks(splash, {envelope});
    // Ids are stored with the low byte first, so byte 3 is the top byte of the first chunk id:
    // 0x09 for 0x090B5000, where the retired id would give 0x08.
    EXPECT_EQ(written[3], 0x09);
}

TEST(PlugParticleSplashImpactTest, OldImpactTakesItsSizeFromTheDecal)
{
    CMwNodRef decal(new CPlugDecalModel());
    static_cast<CPlugDecalModel*>(decal.Get())->ImpactSize = 3.5f;
    CPlugParticleImpactModel withDecal;
    // Version 1 has three references, the decal being the last, and then one real. It stores no
    // decal size, so the size is taken from the decal that was just read, 3.5 here.
    ASSERT_EQ(RefArchive_ReadChunk(withDecal, CChunkBytes().W(0x090B6000, 1).Null().Null().W(0).R(0.25).B,
                                   {decal.Get()}),
              0u);
    EXPECT_EQ(withDecal.Decal, decal.Get());
    EXPECT_FLOAT_EQ(withDecal.DecalImpactSize, 3.5f);
    EXPECT_FLOAT_EQ(withDecal.ImpactReal0, 0.25f);

    CPlugParticleImpactModel without;
    ASSERT_EQ(RefArchive_ReadChunk(without, CChunkBytes().W(0x090B6000, 1).Null().Null().Null().R(0.25).B), 0u);
    // With no decal to ask, the size stays at the default of 1.
    EXPECT_FLOAT_EQ(without.DecalImpactSize, 1.0f);

    // The current form: B, A, decal, the values, the identifier.
    CMwNodRef a(new CPlugDecalModel());
    CPlugParticleImpactModel impact;
    // Only reference A is set, so the single index 0 in second place shows that B is written
    // before A.
    MwNod_SetRef(impact.ImpactRefA, a.Get());
    CIdBytes ids;
    Bytes expected = CChunkBytes().W(0x090B6000, 3).Null().W(0).Null().R(0.0).B;
    // The identifier has its own encoding and is appended by the helper. It must be added at this
    // point, between the first real and the last two.
    ids.Unassigned(expected);
    Real(expected, 1.0f);
    Real(expected, 1.0f);
    EXPECT_EQ(RefArchive_WriteChunks(impact, {a.Get()}), CatBytes({expected, ChunkStreamEnd}));
}

TEST(PlugParticleSplashImpactTest, MaterialImpactTablesHoldEveryMaterial)
{
    CPlugParticleMaterialImpactModel fresh;
    EXPECT_EQ(fresh.ImpactModels.GetCount(), PlugParticle_MaterialIdCount);

    CMwNodRef impact(new CPlugParticleImpactModel());
    for (u32 stored : {10u, 80u})
    {
        SCOPED_TRACE(stored);
        CChunkBytes chunk;
        // The 0 at the end is the first table entry, the index of the impact model. The loop
        // starts at 1 for that reason and fills the rest with nulls.
        chunk.W(0x090B7000, 1, stored, 0);
        for (u32 i = 1; i < stored; i++)
            chunk.Null();
        // This value comes right after the table, so reading it back as 42 proves that exactly the
        // stored number of entries was consumed.
        chunk.W(42);
        CPlugParticleMaterialImpactModel model;
        ASSERT_EQ(RefArchive_ReadChunk(model, chunk.B, {impact.Get()}), 0u);
        // A stored table shorter than the number of materials is filled up with nulls, and a
        // longer one keeps its length. Any material id can therefore index the table without a
        // check of its size.
        EXPECT_EQ(model.ImpactModels.GetCount(), std::max(stored, PlugParticle_MaterialIdCount));
        EXPECT_EQ(model.ImpactModels[0], impact.Get());
        EXPECT_EQ(model.ImpactModels[stored - 1], nullptr);
        EXPECT_EQ(model.ImpactModels[PlugParticle_MaterialIdCount - 1], nullptr);
        EXPECT_EQ(model.MaterialImpactNat0, 42u);
    }
}

} // namespace
