// Bullet models: the current main chunk byte for byte, the older forms as one
// table, the conversions of older impact fields, the tri-laser crosshair rule
// and damaged streams.
#include "FuncKeysReal.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugBulletModel.h"
#include "PlugDecalModel.h"
#include "PlugDynaPointModel.h"
#include "PlugMaterial.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "support/GameplayDataClassCheck.h"

#include <limits>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Checks CPlugBulletModel in both directions: what it writes is compared with hand-built bytes,
// and hand-built chunks are read into it before its fields are checked. CChunkBytes assembles the
// streams, and WriteChunk and ReadChunk move single chunks. Nodes that a chunk refers to are
// handed over beside it, so a reference word of 0 means the first of them. OldMainChunk builds the
// older main chunks for a table of expected results. The tests share no model, and the global
// environment is registered during static initialization, before the first test runs.
class PlugBulletModelTest : public GameplayDataClassTest
{
};

// The handler's bytes for one chunk (without the chunk id).
Bytes WriteChunk(CMwNod& nod, u32 chunkId)
{
    // ArchiveChunk is called directly, not through the chunk loop, which is why the id is absent.
    // To read the result back, a caller has to put the id in front, as the main chunk test does.
    CTestRefArchive writer(true);
    nod.ArchiveChunk(&writer, chunkId);
    return writer.Content();
}

// One chunk read through the chunk loop; the loop's answer.
u32 ReadChunk(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {})
{
    // The tests take an answer of 0 as success. The chunk must begin with its id, and the empty
    // default list suits chunks whose references are all null.
    return RefArchive_ReadChunk(nod, chunk, nods);
}

void Byte(Bytes& bytes, u8 value)
{
    bytes.push_back(value);
}

TEST_F(PlugBulletModelTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    CheckRoundTrip(0x090CD000u);
}

TEST_F(PlugBulletModelTest, ClassDeclaresItsMembersAndEnumerations)
{
    EXPECT_EQ(CPlugBulletModel::ClassInfo.MemberCount, 129u);
    ASSERT_EQ(CPlugBulletModel::ClassInfo.EnumCount, 3u);
    EXPECT_STREQ(CPlugBulletModel::ClassInfo.Enums[0].Name, "EBulletType");
    EXPECT_STREQ(CPlugBulletModel::ClassInfo.Enums[2].Labels[5], "ChaosSpiral");
}

TEST_F(PlugBulletModelTest, MainChunkAtTheCurrentVersionByteForByte)
{
    CChunkBytes c;
    CIdBytes ids;
    c.W(73, 0);
    ids.Unassigned(c.B);
    // A new model's values in stream order. Nothing in the stream marks a field, so a changed
    // default differs only at its own bytes, while an added or dropped field shifts all that
    // follows.
    c.R(10, 0, 1.0, 5, 0).W(100).R(0).W(1).R(0).R(0, 0).R(0, 0, 1, 0, 0, 10).Null().W(1000, 10000).W(0)
        .W(0).Null().W(0).Null().R(10, 0.05f, 90).R(0, 0.2f, 2).R(1, 0).R(0.01f, 0.01f).W(1000, 300).R(1).W(0)
        .W(0).R(-1).W(0).Null().R(-1, -1).W(1, 1).R(5).R(0, 0).R(0.2f).W(500).W(0, 500).R(1).W(500).W(0)
        .R(1, 0).W(0, 0).R(0).W(1).R(1, 1);
    Byte(c.B, 255);
    Byte(c.B, 255);
    c.W(0, 0).R(0.5f).R(0, 1);
    Byte(c.B, 255);
    c.W(1).R(1).Null().W(1).W(0).W(0).R(50, 2).R(0).R(90).W(500).W(0).R(50).W(0).W(500).W(0).R(0.785398f);
    CPlugBulletModel bullet;
    EXPECT_EQ(WriteChunk(bullet, 0x090CD001), c.B);

    // Read back into a model whose values all differ, it takes the file's.
    CPlugBulletModel back;
    // Both fields are moved off their defaults first; otherwise a read that skipped them would
    // still find the expected values.
    back.ExplosionOnSurfaceMaterialId = 3;
    back.HomingPeriod = 0.5f;
    ASSERT_EQ(ReadChunk(back, CatBytes({Words({0x090CD001}), c.B})), 0u);
    EXPECT_EQ(back.ExplosionOnSurfaceMaterialId, PlugSurfaceId_Null); // the byte 255
    EXPECT_FLOAT_EQ(back.HomingPeriod, 0.05f);
    EXPECT_EQ(WriteChunk(back, 0x090CD001), c.B);
}

// An older main chunk, item by item up to version 56.
struct SOldMain
{
    // Rows always give the version. Members left out of a row's braces keep the values below, so
    // {25, 1} means mode 1, damage 1.0 and surface 69.
    u32 Version;
    u32 Mode = 0;
    f32 Damage = 1.0f;
    u32 Surface = 69; // the u32 surface of versions 50 to 56
};

// Begins with the chunk id, so the result can go straight to ReadChunk. The order of the blocks is
// the format itself, and an upper bound marks a value that later versions no longer hold. Version
// 25, for example, has neither the type (from 30) nor the identifier (from 26), so the reals
// follow the version at once.
Bytes OldMainChunk(const SOldMain& o)
{
    const u32 v = o.Version;
    CChunkBytes c;
    CIdBytes ids;
    c.W(0x090CD001, v);
    if (v >= 30)
        c.W(3); // TriLaser
    if (v >= 26)
        ids.Unassigned(c.B);
    c.R(20, 2, o.Damage, 6);
    if (v >= 1)
        c.R(0);
    if (v >= 2)
        c.W(200);
    if (v >= 3)
        c.R(4);
    if (v >= 4)
        c.W(3).R(7);
    if (v >= 5)
        c.R(0.5f);
    if (v >= 6)
        c.R(0.25f);
    if (v >= 7 && v <= 41)
        c.W(o.Mode);
    if (v >= 8)
        c.R(0.75f);
    for (u32 since = 9; since <= 13; since++)
        if (v >= since)
            c.R(f32(since));
    if (v >= 14)
        c.Null();
    if (v >= 15)
        c.W(1500);
    if (v >= 16)
        c.W(15000);
    if (v >= 17 && v <= 21)
        c.Null();
    if (v >= 18)
        c.W(1);
    if (v >= 19)
        c.W(1).Null();
    if (v >= 20)
        c.W(1);
    if (v >= 21)
        c.Null();
    if (v >= 22 && v <= 43)
        c.W(0); // damage radius follows the blow radius
    if (v >= 23)
        c.R(11, 0.5f);
    if (v >= 24)
        c.R(100);
    if (v >= 27)
        c.R(1, 0.5f, 3);
    if (v >= 28)
        c.R(2);
    if (v >= 29)
        c.R(0.5f);
    // Version 31 has a single radius, which the read must give to both zoom levels. Version 30 has
    // none and leaves both at 0.01; from 32 on there are two, 0.03 and 0.04.
    if (v == 31)
        c.R(0.03f);
    if (v >= 32)
        c.R(0.03f, 0.04f);
    if (v >= 33)
        c.W(2000, 400);
    if (v >= 34)
        c.R(2);
    if (v >= 35)
        c.W(5);
    // Only version 36 stores spreads as pairs: a count of 2, then (1, 2) and (3, 4), with z
    // becoming 1 on reading. From 37 on an entry is a triple.
    if (v == 36)
        c.W(2).R(1, 2, 3, 4);
    if (v >= 37)
        c.W(1).R(1, 2, 3);
    if (v >= 38)
        c.R(-2);
    if (v >= 39)
        c.W(7).Null();
    if (v >= 40)
        c.R(3);
    if (v >= 41)
        c.R(4);
    if (v >= 42)
        c.W(0, 1);
    if (v >= 43)
        c.R(8);
    if (v >= 44)
        c.R(9, 0.5f);
    if (v >= 45)
        c.R(0.3f);
    if (v >= 46)
        c.W(600);
    if (v >= 46 && v <= 53)
        c.R(0);
    if (v >= 47)
        c.W(1);
    if (v >= 48)
        c.W(2);
    if (v >= 50 && v <= 56)
        c.W(o.Surface);
    if (v >= 51)
        c.R(2);
    if (v >= 52)
        c.W(600);
    if (v >= 53)
        c.W(3);
    if (v == 53)
        c.R(0);
    if (v >= 55)
        c.R(1, 2);
    if (v >= 56)
        c.W(0).W(2).R(0).W(3).R(1, 1);
    return c.B;
}

TEST_F(PlugBulletModelTest, OlderMainChunksReadAsTheirVersionSays)
{
    struct SCase
    {
        SOldMain Old;
        u32 BulletType;
        s32 Damage;
        f32 Zoom0;
        f32 Zoom1;
        u32 EndLife;
        u32 ImpactCount;
        u32 Surface;
        u32 SpreadCount;
    };
    // Damage is a real in the stream but an integer in the model. The fraction is cut toward zero
    // (7.9 gives 7, -7.9 gives -7), NaN gives 0, and values out of range stop at the nearest end.
    // The lowest integer is spelled as a subtraction because 2147483648 does not fit an int before
    // the minus applies.
    const SCase cases[] = {
        {{30}, 3, 1, 0.01f, 0.01f, 1, 0, 69, 0},
        {{31}, 3, 1, 0.03f, 0.03f, 1, 0, 69, 0},
        {{36}, 3, 1, 0.03f, 0.04f, 1, 0, 69, 2},
        {{25, 1}, 0, 1, 0.01f, 0.01f, 1, 1, 69, 0},
        {{25, 2}, 0, 1, 0.01f, 0.01f, 0, 0, 69, 0},
        // Mode 3 leaves both as they were (the test's model starts at 1, 7).
        {{25, 3}, 0, 1, 0.01f, 0.01f, 1, 7, 69, 0},
        {{25, 0, 7.9f}, 0, 7, 0.01f, 0.01f, 1, 0, 69, 0},
        {{25, 0, -7.9f}, 0, -7, 0.01f, 0.01f, 1, 0, 69, 0},
        {{25, 0, std::numeric_limits<f32>::quiet_NaN()}, 0, 0, 0.01f, 0.01f, 1, 0, 69, 0},
        {{25, 0, 1e20f}, 0, 2147483647, 0.01f, 0.01f, 1, 0, 69, 0},
        {{25, 0, -1e20f}, 0, -2147483647 - 1, 0.01f, 0.01f, 1, 0, 69, 0},
        {{56, 0, 1.0f, 12}, 3, 1, 0.03f, 0.04f, 0, 1, 12, 1},
        {{56, 0, 1.0f, 70}, 3, 1, 0.03f, 0.04f, 0, 1, 69, 1},
        {{56, 0, 1.0f, 0xFFFFFFFF}, 3, 1, 0.03f, 0.04f, 0, 1, 69, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.Old.Version << " mode " << c.Old.Mode << " damage "
                                        << c.Old.Damage << " surface " << c.Old.Surface);
        CPlugBulletModel bullet;
        // None of the modes in the table sets a count of 7, so an untouched count can be told from
        // one set to 0 or 1.
        bullet.ExplosionOnImpactCount = 7;
        CLogCapture log;
        ASSERT_EQ(ReadChunk(bullet, OldMainChunk(c.Old)), 0u);
        EXPECT_EQ(bullet.BulletType, c.BulletType);
        EXPECT_EQ(bullet.ExplosionDamageValue, c.Damage);
        EXPECT_FLOAT_EQ(bullet.TriLaserRadiusAtOneMeter_Zoom0, c.Zoom0);
        EXPECT_FLOAT_EQ(bullet.TriLaserRadiusAtOneMeter_Zoom1, c.Zoom1);
        EXPECT_EQ(bullet.ExplosionOnEndLife, c.EndLife);
        // Mode 0 must clear the 7 set above. From version 42 on the mode word is gone and the
        // stream holds the values 0 and 1 themselves, so the count is 1 although the row's Mode is
        // 0.
        if (c.Old.Version < 42 && c.Old.Mode == 0)
            EXPECT_EQ(bullet.ExplosionOnImpactCount, 0u);
        else
            EXPECT_EQ(bullet.ExplosionOnImpactCount, c.ImpactCount);
        EXPECT_EQ(bullet.ExplosionOnSurfaceMaterialId, c.Surface);
        // A surface above 69 does not fail the read: 70 and 0xFFFFFFFF become 69 and are logged,
        // while 12 and 69 must pass without a message.
        EXPECT_EQ(log.Get().find("out of range") != std::string::npos, c.Old.Surface > 69 && c.Old.Surface != 69);
        ASSERT_EQ(bullet.FireBulletSpreads.GetCount(), c.SpreadCount);
        if (c.Old.Version == 36)
        {
            EXPECT_FLOAT_EQ(bullet.FireBulletSpreads[1].x, 3.0f);
            EXPECT_FLOAT_EQ(bullet.FireBulletSpreads[1].y, 4.0f);
            EXPECT_FLOAT_EQ(bullet.FireBulletSpreads[1].z, 1.0f);
        }
        // The energy curve of files before version 14 is the default one.
        ASSERT_NE(bullet.ExplosionEnergyFromLifeTime == nullptr, c.Old.Version < 14);
    }
}

TEST_F(PlugBulletModelTest, DamageIsWrittenAsAReal)
{
    CPlugBulletModel bullet;
    bullet.ExplosionDamageValue = 7;
    const Bytes main = WriteChunk(bullet, 0x090CD001);
    // Version, type, the identifier (table version and unassigned), speed,
    // mass: then the damage.
    EXPECT_EQ(Bytes(main.begin() + 24, main.begin() + 28), Reals({7.0f}));
}

TEST_F(PlugBulletModelTest, OldImpactFieldsMoveIntoEntryZero)
{
    CMwNodRef diffuse(new CPlugDynaPointModel());
    // 0x090CD004 with an old decal and a null ExplosionBullet.
    CPlugBulletModel bullet;
    // The words are version 0 and reference 0, then the size 2.5. With no impact models present,
    // the read has to create them, entry 0 and its decal before it can place either value.
    ASSERT_EQ(ReadChunk(bullet, CChunkBytes().W(0x090CD004, 0, 0).R(2.5f).B, {diffuse.Get()}), 0u);
    auto* impacts = MwNod_Cast<CPlugParticleMaterialImpactModel>(bullet.ExplosionBullet);
    ASSERT_NE(impacts, nullptr);
    auto* entry = MwNod_Cast<CPlugParticleImpactModel>(impacts->ImpactModels[0]);
    ASSERT_NE(entry, nullptr);
    auto* decal = MwNod_Cast<CPlugDecalModel>(entry->Decal);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->DiffuseA.Nod, diffuse.Get());
    EXPECT_EQ(decal->FadeNormalAndZ, 1u);
    EXPECT_FLOAT_EQ(entry->DecalImpactSize, 2.5f);

    // Sounds chunk version 1: the old explosion and bounce sounds.
    CMwNodRef sound(new CPlugDynaPointModel());
    CPlugBulletModel sounds;
    // Sounds must be of the sound class: a dyna point model is refused.
    CLogCapture log;
    // Taken before the read, because only a change in the counter tells that this read failed.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    ReadChunk(sounds, CChunkBytes().W(0x090CD003, 1).Null().W(0).Null().Null().B, {sound.Get()});
    EXPECT_NE(ClassicArchive_GetReadFailureCount(), failures);
    EXPECT_EQ(sounds.ExplosionBullet, nullptr);
}

TEST_F(PlugBulletModelTest, OldBeamChunkSetsTheBulletType)
{
    CMwNodRef beam(new CPlugBeamEmitterModel());
    // Up to version 3 a word selects the beam type: 0 gives 1 and 1 gives 2. Version 4 lacks that
    // word, so the type stays at 0.
    struct SCase
    {
        u32 Version;
        u32 OldBeamBool;
        u32 Expected;
    } cases[] = {{2, 0, 1}, {2, 1, 2}, {4, 0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Version);
        CChunkBytes bytes;
        bytes.W(0x090CD006, c.Version);
        if (c.Version <= 3)
            bytes.W(c.OldBeamBool);
        bytes.R(60).W(0).R(1, 2, 3);
        if (c.Version >= 3)
            bytes.R(0.5f);
        CPlugBulletModel bullet;
        ASSERT_EQ(ReadChunk(bullet, bytes.B, {beam.Get()}), 0u);
        EXPECT_EQ(bullet.BulletType, c.Expected);
        EXPECT_EQ(bullet.BeamVisualModel, beam.Get());
        EXPECT_FLOAT_EQ(bullet.BeamMaxLength, 60.0f);
    }

    // Version 0: a width and a material make a beam model of one layer.
    CMwNodRef material(new CPlugMaterial());
    CPlugBulletModel old;
    // The stream gives a width of 0.4 while the layer holds a radius, hence the 0.2 expected
    // below.
    ASSERT_EQ(ReadChunk(old, CChunkBytes().W(0x090CD006, 0, 0).R(60, 0.4f).W(0).B, {material.Get()}), 0u);
    auto* model = MwNod_Cast<CPlugBeamEmitterModel>(old.BeamVisualModel);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->SubModels.GetCount(), 1u);
    auto* sub = MwNod_Cast<CPlugBeamEmitterSubModel>(model->SubModels[0]);
    EXPECT_EQ(sub->Material, material.Get());
    EXPECT_FLOAT_EQ(sub->Radius, 0.2f);
}

TEST_F(PlugBulletModelTest, TriLaserCrosshairNeedsAnAtlasWithSprites)
{
    // An atlas without entries must cost the model its crosshair on load, and one entry is enough
    // to keep it. The bitmap after the loop has no atlas at all.
    for (u32 sprites : {0u, 1u})
    {
        SCOPED_TRACE(sprites);
        CMwNodRef bitmap(new CPlugBitmap());
        auto* typed = static_cast<CPlugBitmap*>(bitmap.Get());
        CMwNodRef atlas(new CPlugBitmapAtlas());
        if (sprites)
            static_cast<CPlugBitmapAtlas*>(atlas.Get())->AddEntry(SPlugBitmapAtlasRect(), CMwId());
        typed->Atlas.Set(atlas.Get());
        CPlugBulletModel bullet;
        MwNod_SetRef(bullet.BitmapCrosshairTriLaser, bitmap.Get());
        bullet.OnArchiveLoaded();
        EXPECT_EQ(bullet.BitmapCrosshairTriLaser != nullptr, sprites != 0);
    }
    CMwNodRef bare(new CPlugBitmap());
    CPlugBulletModel bullet;
    MwNod_SetRef(bullet.BitmapCrosshairTriLaser, bare.Get());
    bullet.OnArchiveLoaded();
    EXPECT_EQ(bullet.BitmapCrosshairTriLaser, nullptr);
}

TEST_F(PlugBulletModelTest, DamagedStreamsFailTheirRead)
{
    CMwNodRef wrong(new CPlugDynaPointModel());
    // 0xFFFFFFFF is a null reference and 0 names the wrong node, so the two 0x090CD008 rows swap
    // them to reach one reference each. In the beam row the reference is the second word after the
    // version; the other zeros are valid reals of 0.0.
    const SDamagedStream rows[] = {
        {"main version above current", Words({0x090CD001, 74}), "ChunkId: 090CD001 uses a unknown version 74 (> 73)"},
        {"former id version above current", Words({0x03015003, 8}), "ChunkId: 03015003 uses a unknown version 8 (> 7)"},
        {"truncated main chunk", Words({0x090CD001, 73, 0}), "[CrashInfo]"},
        {"impact bounce of another class", Words({0x090CD008, 0, 0, 0xFFFFFFFF}), "where a 090B7000 is expected",
         {wrong.Get()}},
        {"explosion bullet of another class", Words({0x090CD008, 0, 0xFFFFFFFF, 0}), "where a 090B7000 is expected",
         {wrong.Get()}},
        {"beam visual of another class", Words({0x090CD006, 4, 0, 0, 0, 0, 0, 0}), "where a 090B4000 is expected",
         {wrong.Get()}},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugBulletModel bullet;
        ExpectDamagedStreamFails(bullet, row);
    }
}

} // namespace
