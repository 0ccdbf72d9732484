// GPU particle classes: the blocks' chunks written by hand, the pair rule, the
// older conversions, the spawn shapes and the texture names read from files.
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "PlugBitmap.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleGpuVortex.h"
#include "support/GameplayDataClassCheck.h"

#include <algorithm>
#include <cmath>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// The null reference as a plain word, so that it can stand among other words in one W call.
constexpr u32 NoRef = 0xFFFFFFFFu;

// The four chunks of a new model at versions 6, 2, 11 and 0.
Bytes NewModelBytes()
{
    // Each chunk starts with its id and version. In the third one, the 0 before NoRef says that
    // the texture is stored as a reference; with 1 there, a name takes the place of the reference.
    return CChunkBytes()
        .W(0x090C6000, 6).R(1.0, 0.0, 0.2, 0.4, 0.0, 0.0, 1.0).W(0, 1)
        .W(0x090C6001, 2).R(-5.0, 1.0).W(0, 0, 0)
        .W(0x090C6002, 11).R(0.1).W(0, NoRef, 0).R(0.2, 1.0, 0.0).W(1, 1).R(1.0, 0.01, 0.75, 0.5, 0.45)
        .W(0, 0, 0, 1).R(0.0).W(NoRef, 0, 0, 0, 0).R(0.5, 1.0).W(0).R(0.0).W(0)
        .W(0x090C6003, 0).R(0.75, 1.0)
        .B;
}

TEST(PlugParticleGpuTest, NewModelWritesItsFourChunksAndReadsBack)
{
    CPlugParticleGpuModel model;
    const Bytes written = RefArchive_WriteChunks(model);
    EXPECT_EQ(written, CatBytes({NewModelBytes(), ChunkStreamEnd}));
    CPlugParticleGpuModel back;
    // Word 20 is spoiled first. Its default, 0.1, opens the third chunk, so the second write can
    // match the first only if the read really put it back.
    back.Model.Words.SetReal(20, 9.0f);
    EXPECT_EQ(RefArchive_ReadChunk(back, NewModelBytes()), 0u);
    EXPECT_EQ(RefArchive_WriteChunks(back), written);
    // Words 29 to 32 are not stored: they keep their defaults.
    EXPECT_FLOAT_EQ(back.Model.Words.Real(29), 0.003f);
    EXPECT_FLOAT_EQ(back.Model.Words.Real(31), 0.015f);
}

TEST(PlugParticleGpuTest, OldMotionChunkGoesThroughThePairRule)
{
    CPlugParticleGpuModel model;
    // The first four reals are two pairs. 2 and 1 become words 5 and 6, 3 and 1 become words 0 and
    // 1, and the last two reals go unchanged to words 3 and 4.
    const Bytes chunk = CChunkBytes().W(0x090C6000, 2).R(2.0, 1.0, 3.0, 1.0, 7.0, 8.0).B;
    ASSERT_EQ(RefArchive_ReadChunk(model, chunk), 0u);
    const auto& words = model.Model.Words;
    EXPECT_FLOAT_EQ(words.Real(5), 3.0f);
    EXPECT_FLOAT_EQ(words.Real(6), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(words.Real(0), 4.0f);
    EXPECT_FLOAT_EQ(words.Real(1), 0.5f);
    EXPECT_FLOAT_EQ(words.Real(3), 7.0f);
    EXPECT_FLOAT_EQ(words.Real(4), 8.0f);

    struct SPair
    {
        f32 X, Y, S, R;
    };
    // The rows fit this rule: y is raised to at least 0, s is x + y, and r is (s - low) / s, where
    // low is x - y but at least 0.01. For 2 and 1, s is 3, low is 1 and r is 2/3. For 1 and -3, y
    // counts as 0, so s and low are both 1 and r is 0.
    const SPair pairs[] = {
        {2.0f, 1.0f, 3.0f, 2.0f / 3.0f},
        {1.0f, 5.0f, 6.0f, PlugParticleGpu_RatioMax}, // (6 - 0.01) / 6 is beyond the bound
        {1.0f, -3.0f, 1.0f, 0.0f},                    // a negative y counts as 0
    };
    for (const SPair& pair : pairs)
    {
        f32 s = 0.0f;
        f32 r = 0.0f;
        PlugParticleGpu_PairRule(pair.X, pair.Y, &s, &r);
        EXPECT_FLOAT_EQ(s, pair.S);
        EXPECT_FLOAT_EQ(r, pair.R);
    }

    // Version 0: the chunk ends after the pairs, and word 0 is halved.
    CPlugParticleGpuModel oldest;
    ASSERT_EQ(RefArchive_ReadChunk(oldest, CChunkBytes().W(0x090C6000, 0).R(2.0, 1.0, 3.0, 1.0).B), 0u);
    // The pair 3 and 1 gives 4 by the rule, and at this version half of that is kept. Version 2
    // above keeps the full 4.
    EXPECT_FLOAT_EQ(oldest.Model.Words.Real(0), 2.0f);
}

TEST(PlugParticleGpuTest, OldLookChunkDerivesTheFadeWords)
{
    struct SCase
    {
        f32 X, Word24, Word25;
    };
    // Only words 24 and 25 depend on the stored x. The other checks expect the same result for
    // both rows.
    for (const SCase& c : {SCase{4.0f, 0.75f, 1.0f}, SCase{0.1f, 0.01f, 6.0f}})
    {
        SCOPED_TRACE(c.X);
        CPlugParticleGpuModel model;
        const Bytes chunk = CChunkBytes()
                                .W(0x090C6002, 1).R(0.5).Null().R(2.0, 3.0).W(4, 5).R(c.X).R(0.6, 0.7).W(1)
                                .B;
        ASSERT_EQ(RefArchive_ReadChunk(model, chunk), 0u);
        const auto& words = model.Model.Words;
        EXPECT_FLOAT_EQ(words.Real(23), 0.01f);
        EXPECT_FLOAT_EQ(words.Real(24), c.Word24);
        EXPECT_FLOAT_EQ(words.Real(25), c.Word25);
        EXPECT_EQ(words.Bits[18], 4u);
        EXPECT_EQ(words.Bits[33], 1u);
        EXPECT_EQ(words.Bits[36], 1u);
        EXPECT_FLOAT_EQ(words.Real(20), 0.5f);
    }
}

TEST(PlugParticleGpuTest, LoadingClampsTheRatios)
{
    CPlugParticleGpuModel model;
    // The second real of each of the first two pairs is the ratio: 2 goes to word 6 and is cut to
    // the maximum, -1 goes to word 1 and is raised to 0.
    const Bytes chunk = CChunkBytes().W(0x090C6000, 4).R(1.0, 2.0, 0.2, -1.0).R(0.0, 0.0, 1.0).B;
    ASSERT_EQ(RefArchive_ReadChunk(model, chunk), 0u);
    EXPECT_FLOAT_EQ(model.Model.Words.Real(6), PlugParticleGpu_RatioMax);
    EXPECT_FLOAT_EQ(model.Model.Words.Real(1), 0.0f);
    // A NaN compares false with both bounds, so a clamp made only of two comparisons could let it
    // through. It has to come out as 0.
    EXPECT_FLOAT_EQ(PlugParticleGpu_ClampRatio(std::nanf("")), 0.0f);
}

TEST(PlugParticleGpuTest, UnsafeTextureNamesAreRefused)
{
    struct SName
    {
        const char* Text;
        bool Safe;
    };
    // A name is refused when it is empty, starts with a separator, carries a drive or a root
    // between colons, or has ".." as a whole path component, even in the middle. The last row is
    // accepted because its dots are only the beginning of a file name.
    const SName names[] = {
        {"Media\\Texture\\Spark.dds", true},   {"..\\Spark.dds", false}, {"Media\\..\\..\\Spark.dds", false},
        {"\\Spark.dds", false},                {"/Spark.dds", false},    {"C:\\Spark.dds", false},
        {":user:\\Spark.dds", false},          {"", false},              {"Media\\..Spark.dds", true},
    };
    for (const SName& name : names)
    {
        SCOPED_TRACE(name.Text);
        CFastStringInt text;
        text.SetAscii(name.Text, 0xFFFFFFFFu);
        EXPECT_EQ(PlugGameplay_IsSafeRelativeName(text), name.Safe);
    }

    // A model read with such a name logs one line and has no texture.
    CLogCapture log;
    CPlugParticleGpuModel model;
    const Bytes chunk = CChunkBytes().W(0x090C6002, 7).R(0.1).W(1).S("..\\..\\Spark.dds?v=2").R(1.0, 0.0).W(1, 1)
                            .R(1.0, 0.01, 0.75, 0.5, 0.45).W(0, 0, 0, 1).R(0.0).B;
    // A refused name is not a read error: the read still returns 0 and the rest of the chunk is
    // used.
    ASSERT_EQ(RefArchive_ReadChunk(model, chunk), 0u) << log.Get();
    EXPECT_EQ(model.Model.Texture, nullptr);
    // The flag keeps the stored 1, so it tells how the texture was given, not whether one was
    // found. Code that uses the texture has to test the pointer.
    EXPECT_EQ(model.Model.Words.Bits[PlugGpuModel_TextureByName], 1u);
    const std::string text = log.Get();
    // The logged name has lost its "?v=2", so the query is removed before the name is reported.
    EXPECT_NE(text.find("\"..\\..\\Spark.dds\" leaves the data folder"), std::string::npos) << text;
}

class PlugParticleGpuFileTest : public GameplayDataClassTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the disk roots are added. The test below needs both,
        // because it saves a real file under the data root.
        GameplayDataClassTest::SetUp();
        SetDiskRoots();
    }
};

TEST_F(PlugParticleGpuFileTest, TextureNamesAreLookedUpBelowTheDataRootWithoutTheirQuery)
{
    {
        CPlugBitmap* bitmap = new CPlugBitmap();
        // The test holds its own reference while the bitmap is being saved. It then detaches the
        // bitmap from its file entry and releases it, so that the later lookup has to load it from
        // disk instead of finding this object.
        bitmap->AddRef();
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":data:\\Media\\Spark.Texture.Hvk").GetView());
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, bitmap, 0, false));
        Engine->DetachNodFromItsFid(bitmap);
        bitmap->Release();
    }
    // Builds the same version 7 look chunk each time, with only the texture name changing.
    auto look = [](const char* name) {
        CChunkBytes b;
        b.W(0x090C6002, 7).R(0.1).W(1).S(name).R(1.0, 0.0).W(1, 1).R(1.0, 0.01, 0.75, 0.5, 0.45).W(0, 0, 0, 1).R(0.0);
        return b.B;
    };
    CPlugParticleGpuModel model;
    // The file was saved without a query, so this read finds it only if "?v=2" is cut off before
    // the lookup.
    ASSERT_EQ(RefArchive_ReadChunk(model, look("Media\\Spark.Texture.Hvk?v=2")), 0u);
    ASSERT_NE(MwNod_Cast<CPlugBitmap>(model.Model.Texture), nullptr);
    // Written back as its name below the data root.
    const Bytes written = RefArchive_WriteChunks(model);
    // The searched bytes include the length in front of the text, so a name written with its root
    // or its query would not match. A search is used because the chunk is written at the current
    // version and differs from the version 7 input elsewhere.
    const Bytes name = CChunkBytes().S("Media\\Spark.Texture.Hvk").B;
    EXPECT_NE(std::search(written.begin(), written.end(), name.begin(), name.end()), written.end());

    CPlugParticleGpuModel missing;
    ASSERT_EQ(RefArchive_ReadChunk(missing, look("Media\\None.Texture.Hvk")), 0u);
    EXPECT_EQ(missing.Model.Texture, nullptr);
}

TEST(PlugParticleGpuTest, SpawnShapesStoreTheirWordsOnly)
{
    CPlugParticleGpuSpawn spawn;
    // Shape 7 has no parameters, so after the common words the chunk holds only the shape number
    // and then the stream ends.
    spawn.Spawn.Words.Bits[PlugGpuSpawn_Shape] = 7;
    const Bytes head = CChunkBytes().W(0x090C5000, 1, 4, 0, 0, 10).R(10.0, 1.0).W(0).R(100.0, 300.0, 30.0)
                           .R(1.0, 7.0, 0.0, 90.0, 0.0).B;
    EXPECT_EQ(RefArchive_WriteChunks(spawn), CatBytes({head, CChunkBytes().W(7).B, ChunkStreamEnd}));

    // A box (shape 3) reads its centre and half size; older block versions
    // read fewer words.
    CPlugParticleGpuSpawn box;
    // Two versions follow the id: 1 for the chunk and 0 for the block inside it. The 3 after the
    // five reals is the shape number, and the last six reals are the centre and the half size.
    const Bytes boxChunk = CChunkBytes().W(0x090C5000, 1, 0, 3, 6).R(2.0).R(1, 2, 3, 4, 5).W(3).R(10, 0, 0, 1, 1, 1).B;
    ASSERT_EQ(RefArchive_ReadChunk(box, boxChunk), 0u);
    EXPECT_EQ(box.Spawn.Words.Bits[0], 3u);
    EXPECT_EQ(box.Spawn.Words.Bits[6], 6u);
    const GmBox shape = box.Spawn.GetShapeBox();
    EXPECT_FLOAT_EQ(shape.Center.x, 10.0f);
    EXPECT_FLOAT_EQ(shape.HalfSize.z, 1.0f);
    EXPECT_FLOAT_EQ(box.Spawn.Words.Real(42), 4.0f); // stored 38, 39, 40, 42, 41
    EXPECT_FLOAT_EQ(box.Spawn.Words.Real(41), 5.0f);
}

TEST(PlugParticleGpuTest, OldCombinedClassFillsBothBlocks)
{
    CPlugParticleEmitterSubModelGpu old;
    // The motion values follow the version 0 rule of the separate model class: 3 and 1 give 4 and
    // 0.5, and the 4 is halved to 2. The five spawn reals also keep their swapped last two words.
    const Bytes chunks = CChunkBytes()
                             .W(0x090C4000, 0, 12).R(2.0, 1.0, 3.0, 1.0)
                             .W(0x090C4002, 1).R(1, 2, 3, 4, 5)
                             .W(0x090C4003, 3).R(2.0).Null().R(0.3, 0.4).W(8, 9).R(4.0, 0.6, 0.7).W(1)
                             .B;
    ASSERT_EQ(RefArchive_ReadChunk(old, chunks), 0u);
    EXPECT_EQ(old.Spawn.Words.Bits[6], 12u);
    EXPECT_FLOAT_EQ(old.Spawn.Words.Real(42), 4.0f);
    EXPECT_FLOAT_EQ(old.Spawn.Words.Real(41), 5.0f);
    const auto& model = old.Model.Words;
    EXPECT_FLOAT_EQ(model.Real(0), 2.0f);
    EXPECT_FLOAT_EQ(model.Real(1), 0.5f);
    // The old look chunk of the separate class passes its first real unchanged into word 20. Here
    // the stored 2 is converted and comes out as 3.
    EXPECT_FLOAT_EQ(model.Real(20), 3.0f); // (1 - 0.5 x 0.5) x 2 x 2
    EXPECT_EQ(model.Bits[19], 9u);
    EXPECT_FLOAT_EQ(model.Real(24), 0.75f);
    EXPECT_EQ(model.Bits[33], 1u);
    // The old class is never written.
    EXPECT_EQ(RefArchive_WriteChunks(old), ChunkStreamEnd);

    CPlugParticleGpuVortex vortex;
    EXPECT_FLOAT_EQ(vortex.Vortex.Real(0), 7.0f);
    EXPECT_EQ(vortex.Vortex.Bits[6], 1u);
    EXPECT_EQ(vortex.Vortex.Bits[31], 512u);
    EXPECT_EQ(vortex.GetChunkCount(), 1u);
}

} // namespace
