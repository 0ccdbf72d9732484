// Beam emitter models, the action model's custom bullets and beams, and the
// lens flare array's dirt spots: hand-written chunks of current and older
// versions, the conversions from bullet models, and the spot generation.
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugBulletModel.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"
#include "PlugFxLensDirtGen.h"
#include "PlugFxLensFlareArray.h"
#include "MwClassInfo.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugMaterial.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Adds nothing to its base; it gives these tests their suite name and is the base of the lens
// flare fixture below.
class PlugBeamAndCustomModelTest : public GameplayDataClassTest
{
};

// Calls the chunk's archive step directly, so the result is the chunk body alone, without the
// chunk id in front or an end marker behind. Expected bytes compared with it must start at the
// version.
Bytes WriteChunk(CMwNod& nod, u32 chunkId)
{
    CTestRefArchive writer(true);
    nod.ArchiveChunk(&writer, chunkId);
    return writer.Content();
}

// Steps 1 to 3 of the shape chunk at version 6 or later (no materials).
CChunkBytes& ShapeSteps(CChunkBytes& c, u32 duration = 300)
{
    // Appends to the caller's bytes and returns them, so that a test can go on with the fields
    // that follow. The second word written is the duration, 300 unless given.
    return c.R(1).W(5, duration).R(0, 0).W(0).W(40).R(0.2f, 0.07f, 0.05f, 42, 0).W(5);
}

TEST_F(PlugBeamAndCustomModelTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // The beam emitter model, its sub-model and the lens flare array.
    for (u32 classId : {0x090B4000u, 0x09105000u, 0x090C1000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugBeamAndCustomModelTest, ShapeChunkKeepsTheSecondLightningCopy)
{
    // The lightning fields are stored twice in this chunk. The first copy is given 2 beams and the
    // second 3, so the count of 3 read below can only come from the second.
    CChunkBytes c;
    c.W(11);
    ShapeSteps(c).R(1, 2, 1).W(2).R(-1, 0, 1).W(0, 0);
    c.R(3.1415927f).W(1, 20).R(0.7f, 0.03f, 0.04f, 0.005f, 0.5f, 0.25f).W(6, 6, 0).R(0.005f, 0.07f, 0.1f, 0, 12);
    c.W(3).R(1, 2, 1, -1, 0, 1);
    CPlugBeamEmitterSubModel sub;
    // The body is built without its chunk id, which is put in front here because the reader needs
    // it.
    ASSERT_EQ(RefArchive_ReadChunk(sub, CatBytes({Words({0x09105001}), c.B})), 0u);
    EXPECT_EQ(sub.LightningBeamCount, 3u);

    // A new sub-model writes the same with one beam in both copies.
    CChunkBytes d;
    d.W(11);
    ShapeSteps(d).R(1, 2, 1).W(1).R(-1, 0, 1).W(0, 0);
    d.R(3.1415927f).W(1, 20).R(0.7f, 0.03f, 0.04f, 0.005f, 0.5f, 0.25f).W(6, 6, 0).R(0.005f, 0.07f, 0.1f, 0, 12);
    d.W(1).R(1, 2, 1, -1, 0, 1);
    CPlugBeamEmitterSubModel written;
    // A default sub-model must give the hand-written bytes exactly, so a changed default for a
    // stored field fails here as well as a changed layout.
    EXPECT_EQ(WriteChunk(written, 0x09105001), d.B);
}

TEST_F(PlugBeamAndCustomModelTest, GlowChunkVersionZeroSetsTheEnabledFlags)
{
    CPlugBeamEmitterSubModel sub;
    // Both flags start as the opposite of what is expected. The version 0 stream holds only an
    // intensity and a scale, so the read itself has to switch Sharp on and Bloom off.
    sub.Sharp.Enabled = 0;
    sub.Bloom.Enabled = 1;
    ASSERT_EQ(RefArchive_ReadChunk(sub, CChunkBytes().W(0x09105004, 0).R(4, 0.5f).B), 0u);
    EXPECT_EQ(sub.Sharp.Enabled, 1u);
    EXPECT_EQ(sub.Bloom.Enabled, 0u);
    EXPECT_FLOAT_EQ(sub.Sharp.Intensity, 4.0f);
    EXPECT_FLOAT_EQ(sub.Sharp.Scale, 0.5f);
}

TEST_F(PlugBeamAndCustomModelTest, OlderSingleBeamFileGivesOneSubModel)
{
    CMwNodRef material(new CPlugMaterial());
    // The first chunk gives the material index, the radius 0.3 and the display type 2; the second
    // gives the shape, with 900 as duration, 50 vertices per turn and 3 helixes.
    CChunkBytes c;
    c.W(0x0800D000, 0).R(0.3f).W(2);
    c.W(0x0800D001, 6).R(1.5f).W(7, 900).R(0, 0).W(0).W(50).R(0.3f, 0.1f, 0.08f, 42, 0).W(3);
    CPlugBeamEmitterModel model;
    ASSERT_EQ(RefArchive_ReadChunk(model, c.B, {material.Get()}), 0u);
    // Both chunks must fill the same sub-model; one made for each chunk would give 2.
    ASSERT_EQ(model.SubModels.GetCount(), 1u);
    auto* sub = MwNod_Cast<CPlugBeamEmitterSubModel>(model.SubModels[0]);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Material, material.Get());
    EXPECT_FLOAT_EQ(sub->Radius, 0.3f);
    EXPECT_EQ(sub->DisplayType, 2u);
    EXPECT_EQ(sub->Duration, 900u);
    EXPECT_EQ(sub->Helix_VerticesCountPerTurn, 50u);
    EXPECT_EQ(sub->Helix_MaxHelixCount, 3u);

    // The shape chunk alone still reads through, into nothing.
    CPlugBeamEmitterModel empty;
    CChunkBytes alone;
    alone.W(0x090B4001, 7);
    ShapeSteps(alone).W(0);
    ASSERT_EQ(RefArchive_ReadChunk(empty, alone.B), 0u);
    EXPECT_EQ(empty.SubModels.GetCount(), 0u);
}

TEST_F(PlugBeamAndCustomModelTest, MaxSubModelDurationIsTheLongest)
{
    CPlugBeamEmitterModel model;
    // The maximum is worked out on load. With no sub-models it has to be 0.
    model.OnArchiveLoaded();
    EXPECT_EQ(model.MaxSubModelDuration, 0u);
    // The longest is in the middle, so taking just the first or the last duration would fail.
    for (u32 duration : {300u, 1200u, 50u})
    {
        auto* sub = new CPlugBeamEmitterSubModel();
        sub->Duration = duration;
        MwNodBuffer_AddNod(model.SubModels, sub);
    }
    model.OnArchiveLoaded();
    EXPECT_EQ(model.MaxSubModelDuration, 1200u);
}

TEST_F(PlugBeamAndCustomModelTest, AppendingASubModelThroughTheMemberPathMarksTheList)
{
    CMwNodRef model(new CPlugBeamEmitterModel());
    auto* typed = static_cast<CPlugBeamEmitterModel*>(model.Get());
    CMwNodRef sub(new CPlugBeamEmitterSubModel());
    CMwParamPath path;
    // The path names the list and no index in it, so adding through it appends an element.
    path.PushMember(CMwClassInfo_FindMemberByNameInherited(typed->GetClassInfo(), "SubModels"));
    EXPECT_EQ(CMwNod_AddParamItemByPath(typed, &path, sub.Get()), 0u);
    ASSERT_EQ(typed->SubModels.GetCount(), 1u);
    EXPECT_EQ(typed->SubModels[0], sub.Get());
    // Adding through the path also raises the changed flag, along with putting the nod in the
    // list.
    EXPECT_EQ(typed->SubModelsChanged, 1u);
}

TEST_F(PlugBeamAndCustomModelTest, BeamDamagedStreamsFailTheirRead)
{
    CMwNodRef wrong(new CPlugBulletModel());
    // Each row has a label, the stream, the text expected from the failure and, where the stream
    // refers to a nod, the nods behind its indexes. The versions are just one above the current
    // ones, 12 over 11 and 4 over 3. The last row ends in a huge count with no data behind it.
    const SDamagedStream rows[] = {
        {"version above current", Words({0x09105001, 12}), "ChunkId: 09105001 uses a unknown version 12 (> 11)"},
        {"glow version above current", Words({0x09105004, 4}), "ChunkId: 09105004 uses a unknown version 4 (> 3)"},
        {"material of another class", Words({0x09105000, 0, 0, 0}), "where a 09079000 is expected", {wrong.Get()}},
        {"materials beyond the stream", Words({0x09105001, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0FFFFFFF}),
         "[CrashInfo]"},
    };
    for (const SDamagedStream& row : rows)
    {
        // A new sub-model for each row, so that what one failed read leaves behind cannot affect
        // the next.
        CPlugBeamEmitterSubModel sub;
        ExpectDamagedStreamFails(sub, row);
    }
    // The same check one level up: the list has one entry, and index 0 is a bullet model.
    CPlugBeamEmitterModel model;
    ExpectDamagedStreamFails(model, {"sub-model of another class", Words({0x090B4002, 0, 1, 0}),
                                     "where a 09105000 is expected", {wrong.Get()}});
}

TEST_F(PlugBeamAndCustomModelTest, MaterialNamesThatLeaveTheDataFolderAreRefused)
{
    CPlugBeamEmitterSubModel sub;
    sub.MaterialsByName = 1;
    // Has to be in place before the read, since the refusal is logged during it.
    CLogCapture log;
    CChunkBytes c;
    c.W(0x09105002, 1).S("..\\Outside.Material.Hvk").R(0.2f).W(1);
    CIdBytes ids;
    ids.Unassigned(c.B);
    // A refused name does not fail the read: the chunk still returns 0, the material stays null
    // and the log tells why.
    ASSERT_EQ(RefArchive_ReadChunk(sub, c.B), 0u);
    EXPECT_EQ(sub.Material, nullptr);
    EXPECT_NE(log.Get().find("Refused material name '..\\Outside.Material.Hvk'"), std::string::npos) << log.Get();
}

// The fields of a custom bullet before version 1.
CChunkBytes CustomBulletV0()
{
    // The fifth number, 9, is the life time, and the 13 is the fire bullet count. Most numbers
    // differ from their neighbours, so a field read out of step shows up in the checks.
    CChunkBytes c;
    c.S("Rocket").R(100, 2, 0.5f, 0.1f, 9).W(1, 2, 1, 3).R(4, 5, 6, 7).W(8).R(9, 10, 11).W(1).R(12).W(0, 13).R(14, 15);
    CIdBytes ids;
    ids.Unassigned(c.B);
    ids.Unassigned(c.B);
    ids.Unassigned(c.B);
    c.W(10, 0).W(7, 0); // the second list's leading word is not 10: read all the same
    return c;
}

TEST_F(PlugBeamAndCustomModelTest, CustomBulletReadsItsOlderVersions)
{
    struct SCase
    {
        u32 Version;
        // What the version adds after the fields of version 0.
        Bytes Tail;
        f32 LifeTimeAfterFirstImpact;
        f32 BouncingN;
    };
    // Version 1 has three words, 1, 2 and 3, before the 16 that version 3 no longer has; version 3
    // adds 17 and 18 at the end. Reading version 3 with the layout of version 1 would take 16 for
    // one of those words and miss the life time after the first impact.
    const SCase cases[] = {
        {0, {}, 0.0f, 0.0f},
        {1, CChunkBytes().R(0.5f).W(-3).R(0.25f).W(1, 2, 3).R(16).B, 16.0f, 0.0f},
        {3, CChunkBytes().R(0.5f).W(-3).R(0.25f).R(16).R(17, 18).B, 16.0f, 17.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Version);
        CTestRefArchive reader(false, CatBytes({CustomBulletV0().B, c.Tail}));
        CPlugCustomBulletModel bullet;
        bullet.Archive(&reader, c.Version);
        // The values alone would not show a version that reads too little; the whole stream has to
        // be used up.
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(std::string(bullet.Name.GetText()), "Rocket");
        EXPECT_FLOAT_EQ(bullet.LifeTime, 9.0f);
        EXPECT_EQ(bullet.FireBulletCount, 13u);
        EXPECT_FLOAT_EQ(bullet.LifeTimeAfterFirstImpact, c.LifeTimeAfterFirstImpact);
        EXPECT_FLOAT_EQ(bullet.ImpactBouncingN, c.BouncingN);
        // The damage value comes with version 1. Before that the bullet keeps 0.
        EXPECT_EQ(bullet.ExplosionDamageValue, c.Version >= 1 ? -3 : 0);
    }
}

TEST_F(PlugBeamAndCustomModelTest, CustomBulletCurrentVersionKeepsTheUnstoredFields)
{
    CPlugCustomBulletModel first;
    first.BulletSpeed = 33.0f;
    // The guidance kind and the electro pulse value are not stored. They are set here to something
    // other than their defaults so that the checks after reading can show the loss.
    first.GuidanceKind = PlugGuidance_Mouse;
    first.ExplosionElectroPulseValue = 5.0f;
    first.WardRadius = 7.0f;
    CTestRefArchive writer(true);
    first.Archive(&writer, 3); // writing always writes the current version
    CPlugCustomBulletModel back;
    CTestRefArchive reader(false, writer.Content());
    // The bytes have to be read as the current version, although 3 was passed when writing.
    back.Archive(&reader, PlugCustomBullet_CurrentVersion);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FLOAT_EQ(back.BulletSpeed, 33.0f);
    EXPECT_FLOAT_EQ(back.WardRadius, 7.0f);
    EXPECT_EQ(back.GuidanceKind, PlugGuidance_None);
    EXPECT_FLOAT_EQ(back.ExplosionElectroPulseValue, 0.0f);

    // Two new custom bullets save to the same bytes.
    CPlugCustomBulletModel a, b;
    CTestRefArchive wa(true), wb(true);
    a.Archive(&wa, PlugCustomBullet_CurrentVersion);
    b.Archive(&wb, PlugCustomBullet_CurrentVersion);
    EXPECT_EQ(wa.Content(), wb.Content());

    // A version above the current one reads nothing.
    CLogCapture log;
    // The counter may already have been raised by earlier reads, so it is compared with its value
    // from before and not with zero.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    CPlugCustomBulletModel refused;
    // These bytes read well as the current version, so the number 20 alone causes the refusal. The
    // speed stays 0 although the stream holds 33.
    CTestRefArchive bad(false, writer.Content());
    refused.Archive(&bad, 20);
    EXPECT_NE(ClassicArchive_GetReadFailureCount(), failures);
    EXPECT_FLOAT_EQ(refused.BulletSpeed, 0.0f);
    EXPECT_NE(log.Get().find("CustomBullet uses a unknown version 20 (> 19)"), std::string::npos) << log.Get();
}

TEST_F(PlugBeamAndCustomModelTest, CustomBulletFromABulletModel)
{
    // Bullet types 4, 6 and 7 give guidance 1, 3 and 2; types 0 and 5 give none.
    const struct
    {
        u32 BulletType;
        u32 Guidance;
    } types[] = {{0, 0}, {4, 1}, {5, 0}, {6, 3}, {7, 2}};
    for (const auto& t : types)
    {
        CPlugBulletModel bullet;
        bullet.BulletType = t.BulletType;
        CPlugCustomBulletModel custom;
        custom.InitFromBulletModel(&bullet);
        EXPECT_EQ(custom.GuidanceKind, t.Guidance) << t.BulletType;
    }
    // The tech wall flag needs both an impact count and surface 46. Each of the other two rows
    // breaks one of these conditions: no count, or surface 45.
    const struct
    {
        u32 Count;
        u32 Surface;
        u32 TechWall;
    } walls[] = {{1, 46, 1}, {0, 46, 0}, {1, 45, 0}};
    for (const auto& w : walls)
    {
        CPlugBulletModel bullet;
        bullet.ExplosionOnImpactCount = w.Count;
        bullet.ExplosionOnImpactCountOnlyOnMaterialId = w.Surface;
        bullet.Speed = 42.0f;
        CPlugCustomBulletModel custom;
        custom.InitFromBulletModel(&bullet);
        EXPECT_EQ(custom.ExplosionOnImpactOnlyOnTechWall, w.TechWall) << w.Count << " " << w.Surface;
        EXPECT_FLOAT_EQ(custom.BulletSpeed, 42.0f);
    }
    // A null model is accepted and changes nothing, so the homing period keeps its initial 0.1.
    CPlugCustomBulletModel untouched;
    untouched.InitFromBulletModel(nullptr);
    EXPECT_FLOAT_EQ(untouched.HomingPeriod, 0.1f);
}

TEST_F(PlugBeamAndCustomModelTest, CustomBulletCopiesIdentifiersOnlyThroughWholeChains)
{
    // Sound stand-ins: any nod with an identifier.
    CMwNodRef fire(new CPlugBulletModel());
    static_cast<CPlugBulletModel*>(fire.Get())->Id.SetFromName("Bang");
    CMwNodRef boom(new CPlugBulletModel());
    static_cast<CPlugBulletModel*>(boom.Get())->Id.SetFromName("Boom");
    // The explosion sound is reached in steps: the bullet's ExplosionBullet, the first entry of
    // that impact table, its ImpactRefB, and the identifier there. The fire sound is a single step
    // from the bullet.
    CMwNodRef impacts(new CPlugParticleMaterialImpactModel());
    auto* entry = new CPlugParticleImpactModel();
    MwNod_SetRef(static_cast<CPlugParticleMaterialImpactModel*>(impacts.Get())->ImpactModels[0], entry);
    MwNod_SetRef(entry->ImpactRefB, boom.Get());

    CPlugBulletModel bullet;
    bullet.Id.SetFromName("Rocket");
    MwNod_SetRef(bullet.SoundFire, fire.Get());
    MwNod_SetRef(bullet.ExplosionBullet, impacts.Get());
    CPlugCustomBulletModel custom;
    // No chain in this bullet leads to a bounce sound. The identifier set beforehand has to
    // survive, so a missing link must skip the copy and not clear the target.
    custom.ImpactBounceSoundId.SetFromName("Kept");
    custom.InitFromBulletModel(&bullet);
    EXPECT_EQ(std::string(custom.Name.GetText()), "Rocket");
    EXPECT_EQ(custom.SoundFireId.GetName(), std::string("Bang"));
    EXPECT_EQ(custom.ExplosionSoundId.GetName(), std::string("Boom"));
    EXPECT_EQ(custom.ImpactBounceSoundId.GetName(), std::string("Kept"));
}

TEST_F(PlugBeamAndCustomModelTest, CustomBeamAtVersionZeroHasNameListsAndIds)
{
    CChunkBytes c;
    // The name, then two empty lists, each a leading 10 and a count of 0, then three identifiers
    // of which only the middle one has a name.
    c.S("Laser").W(10, 0).W(10, 0);
    CIdBytes ids;
    ids.Unassigned(c.B);
    ids.Name(c.B, "Hit");
    ids.Unassigned(c.B);
    CTestRefArchive reader(false, c.B);
    CPlugCustomBeamModel beam;
    beam.Archive(&reader, 0);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(std::string(beam.Name.GetText()), "Laser");
    EXPECT_EQ(beam.Id2.GetName(), std::string("Hit"));
    // Real1 and Flag3 are not in the version 0 stream; they show what a beam holds when nothing
    // was stored for them.
    EXPECT_FLOAT_EQ(beam.Real1, -1.0f);
    EXPECT_EQ(beam.Flag3, 1u);
    EXPECT_EQ(CPlugCustomBeamModel::ClassInfo.MemberCount, 2u);
    EXPECT_EQ(CPlugCustomBulletModel::ClassInfo.MemberCount, 1u);

    CLogCapture log;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    // The same bytes as above under version 7: the name at their start must not be taken either.
    CTestRefArchive bad(false, c.B);
    CPlugCustomBeamModel refused;
    refused.Archive(&bad, 7);
    EXPECT_NE(ClassicArchive_GetReadFailureCount(), failures);
    EXPECT_EQ(refused.Name.GetLength(), 0u);
}

class LensFlareSpotsTest : public PlugBeamAndCustomModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture's set-up goes first, before any nod is made.
        PlugBeamAndCustomModelTest::SetUp();
        CMwNodRef bitmap(new CPlugBitmap());
        CMwNodRef atlas(new CPlugBitmapAtlas());
        CMwId dirt;
        dirt.SetFromName("Dirt");
        // "Dirt" is the only sprite in the atlas, so a generator with another name finds nothing.
        static_cast<CPlugBitmapAtlas*>(atlas.Get())->AddEntry(SPlugBitmapAtlasRect(), dirt);
        static_cast<CPlugBitmap*>(bitmap.Get())->Atlas.Set(atlas.Get());
        // The local references end with this method. From then on the flare array holds the
        // bitmap, and the bitmap holds the atlas.
        MwNod_SetRef(Flares.Bitmap, bitmap.Get());
    }

    // Returns the generator so that a test can look at it after the spots are built.
    CPlugFxLensDirtGen* AddGen(const char* atlasId, u32 count)
    {
        auto* gen = new CPlugFxLensDirtGen();
        gen->AtlasId.SetFromName(atlasId);
        gen->Count = count;
        Flares.LensDirtGens.Add(gen);
        return gen;
    }

    CPlugFxLensFlareArray Flares;
};

TEST_F(LensFlareSpotsTest, SpotsAreReproducibleAndSkipUnknownSprites)
{
    AddGen("Dirt", 2);
    AddGen("Missing", 5);
    AddGen("Dirt", 0);
    AddGen("Dirt", 1);
    Flares.OnArchiveLoaded();
    // The four generators give 2, 0, 0 and 1 spots: one names no sprite of the atlas and one has a
    // count of zero. Spot 2 therefore belongs to the last generator.
    ASSERT_EQ(Flares.LensDirtSpots.GetCount(), 3u);
    // The first draw from state 0 is -1.
    EXPECT_FLOAT_EQ(Flares.LensDirtSpots[0].X, -1.0f);
    EXPECT_EQ(Flares.LensDirtSpots[2].AtlasId.GetName(), std::string("Dirt"));
    EXPECT_FLOAT_EQ(Flares.LensDirtSpots[1].Color.y, 1.0f);
    const f32 lastY = Flares.LensDirtSpots[2].Y;
    // Loading again must replace the spots, not append to them, and draw the same numbers from the
    // start; otherwise the count would be 6 or the last Y would move.
    Flares.OnArchiveLoaded();
    ASSERT_EQ(Flares.LensDirtSpots.GetCount(), 3u);
    EXPECT_FLOAT_EQ(Flares.LensDirtSpots[2].Y, lastY);
}

TEST_F(LensFlareSpotsTest, AHugeCountBuildsALimitedNumberOfSpots)
{
    CPlugFxLensDirtGen* gen = AddGen("Dirt", 1000000);
    CLogCapture log;
    Flares.OnArchiveLoaded();
    EXPECT_EQ(Flares.LensDirtSpots.GetCount(), PlugFxLensFlare_MaxSpotsPerGen);
    // The limit applies to the spots only. The generator keeps its count, so the stored value is
    // not changed by loading.
    EXPECT_EQ(gen->Count, 1000000u);
    EXPECT_NE(log.Get().find("Dirt count 1000000 limited to 65536 spots"), std::string::npos) << log.Get();
}

TEST_F(LensFlareSpotsTest, NoAtlasNoSpots)
{
    AddGen("Dirt", 2);
    // The bitmap stays and only its atlas goes. Without it no sprite name can be found, so the
    // list is left empty.
    static_cast<CPlugBitmap*>(Flares.Bitmap)->Atlas.Set(nullptr);
    Flares.OnArchiveLoaded();
    EXPECT_EQ(Flares.LensDirtSpots.GetCount(), 0u);
}

TEST_F(LensFlareSpotsTest, GeneratorsAreStoredAsTheirChunkStreams)
{
    AddGen("Dirt", 3);
    // The generator is written inside the array's chunk as a chunk stream of its own, closed by
    // its own end marker. The 50 and 1 after that marker belong to the array again.
    Bytes expected = Words({1, 1, 0x090CB000, 0});
    CIdBytes ids;
    ids.Name(expected, "Dirt");
    expected = CatBytes({expected, CChunkBytes().W(3).R(0.02f, 0.05f, 0.5f, 1.0f).W(0xFACADE01).R(50, 1).B});
    EXPECT_EQ(WriteChunk(Flares, 0x090C1001), expected);

    // Through the chunk loop (the chunk is skippable: it carries its size).
    CMwNodRef bitmap(Flares.Bitmap);
    Bytes stream = RefArchive_WriteChunks(Flares, {bitmap.Get()});
    // Cuts off the last word, the end marker that closes the written chunks; the other streams
    // given to RefArchive_ReadChunk here have none either.
    stream.resize(stream.size() - 4);
    CPlugFxLensFlareArray back;
    ASSERT_EQ(RefArchive_ReadChunk(back, stream, {bitmap.Get()}), 0u);
    ASSERT_EQ(back.LensDirtGens.GetCount(), 1u);
    EXPECT_EQ(back.LensDirtGens[0]->Count, 3u);
}

} // namespace
