// Particle emitter sub-models: the current chunks written by hand, the render
// and look chunks at older versions, the old chunks as one table (also under
// the retired class id) and the members that keep derived values.
#include "FuncColorGradient.h"
#include "FuncEnvelope.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugMaterial.h"
#include "PlugParticleSplashModel.h"
#include "PlugShaderApply.h"
#include "PlugSolid2Model.h"
#include "support/GameplayDataClassCheck.h"

#include <cfloat>
#include <cstring>
#include <functional>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

using CSubModel = CPlugParticleEmitterSubModel;

// The nods a new sub-model holds, in the order its chunks index them.
std::vector<CMwNod*> HeldNods(CSubModel& s)
{
    // The streams in these tests store a reference as its index in the nod list given to the
    // archive, with 0xFFFFFFFF for null. So 0 and 1 in chunk 0x3A are GpuSpawn and GpuModel, 2 in
    // 0x2E is the splash model, 3 in 0x2D the intensity filter, and 4 to 7 in 0x33 the size,
    // colour and transparency curves. Reordering this list breaks the expected bytes even if the
    // class has not changed.
    return {s.GpuSpawn, s.GpuModel, s.SplashModel, s.IntensityFilter, s.SizeOverLife, s.SizeXOverLife,
            s.ColorGradient, s.TransparencyOverLife};
}

// The end marker is left out on purpose: the same bytes serve as input for a read and, with
// ChunkStreamEnd appended, as the expected output of a write.
Bytes NewSubModelBytes()
{
    CChunkBytes b;
    b.W(0x090B202D, 3, 0, 0, 0xFFFFFFFF, 200, 0, 256, 15, 1, 3, 0xFFFFFFFF);
    b.W(0x090B202E, 0, 2);
    b.W(0x090B202F, 2, 0).R(0.05, 2.0).Identity().Null();
    b.W(0x090B2030, 0).R(1.0, 0.0).W(0);
    // Version 13 stores the plain view distance, 10000, and not its square. The two nulls after it
    // are the material and the shader. The 0 that follows is the length of an empty mesh name,
    // which is why a mesh reference, null here, comes next.
    b.W(0x090B2031, 13, 0, 0, 0).R(10000.0).Null().Null().W(0).Null().Identity().R(0, 0).W(6).R(1.0, 1.0, 2.0)
        .W(0, 0, 0, 0, 0).Null().Null().Null();
    b.W(0x090B2032, 0, 0, 1, 1, 0, 0, 0, 10000, 1);
    b.W(0x090B2033, 3).R(0.5, 0.0).W(0).R(1.0, 1.0).W(1, 4, 0, 5).R(0, 0).W(0, 6, 0, 0, 0).R(1.0, 0.0).W(0, 7)
        .R(1.0, 1.0);
    b.W(0x090B2034, 2).Null().Null().Null().W(0, 0);
    b.W(0x090B2035, 1);
    b.W(0x090B2036, 0, 0, 50, 5);
    b.W(0x090B2037, 0, 1000).R(FLT_MAX, 0.0).Null().Null().R(3.0, 1.5, 0, 0, 1, 1, 1, 5.0).W(0).Null().R(0.6, 0, 0);
    b.W(0x090B2038, 0).R(1.0, 1.0);
    b.W(0x090B2039, 0).R(0, 0).W(0).R(0, 0, 0).W(0).R(1.0, 0.5, 0.01).W(0);
    b.W(0x090B203A, 1, 0, 1);
    b.W(0x090B203B, 1).R(1, 0, 0, 1, 1, 1, 2.0, 20.0, 1.0, 0.1, 5.0);
    return b.B;
}

TEST(PlugParticleEmitterSubModelTest, NewSubModelWritesTheCurrentChunksAndReadsThemBack)
{
    CSubModel subModel;
    // Index 0 is the base class chunk and the sub-model's own chunks follow it: 0x00 to 0x3B are
    // 60 ids, 61 in all, which puts 0x3B at index 60. Adding a chunk changes these numbers.
    EXPECT_EQ(subModel.GetChunkCount(), 61u);
    EXPECT_EQ(subModel.GetChunkId(0), 0x01001000u);
    EXPECT_EQ(subModel.GetChunkId(60), 0x090B203Bu);
    EXPECT_EQ(subModel.GetChunkFlags(0x090B2028), 0x11u);
    EXPECT_EQ(subModel.GetChunkFlags(0x090B2027), 1u);
    EXPECT_EQ(subModel.GetChunkFlags(0x090B203A), 3u);
    // The square is already in place on a new object, before any read or set: 10000 x 10000 =
    // 1.0e8.
    EXPECT_FLOAT_EQ(subModel.ViewDistMaxSq, 1.0e8f);
    const auto* ramp = static_cast<const CFuncEnvelope*>(subModel.IntensityFilter);
    EXPECT_FLOAT_EQ(ramp->KeyFrameValue[2], 0.8f);

    const Bytes expected = CatBytes({NewSubModelBytes(), ChunkStreamEnd});
    EXPECT_EQ(RefArchive_WriteChunks(subModel, HeldNods(subModel)), expected);

    CSubModel back;
    // The second model is read with the first one's nods, so the indices resolve to those objects
    // and replace the ones it created for itself. The final write therefore has to use this same
    // list to produce the same indices.
    std::vector<CMwNod*> nods = HeldNods(subModel);
    ASSERT_EQ(RefArchive_ReadChunk(back, NewSubModelBytes(), nods), 0u);
    EXPECT_EQ(back.GpuSpawn, subModel.GpuSpawn);
    EXPECT_EQ(back.ColorGradient, subModel.ColorGradient);
    EXPECT_EQ(RefArchive_WriteChunks(back, nods), expected);
}

TEST(PlugParticleEmitterSubModelTest, ViewDistanceKeepsItsSquare)
{
    CSubModel subModel;
    CMwParamPath path;
    // Members are picked by their index in the class table, so inserting one earlier in the table
    // shifts every index used in these tests.
    ASSERT_TRUE(path.PushMember(CSubModel::ClassInfo.Members[0x19]));
    const f32 distance = 100.0f;
    EXPECT_EQ(CMwNod_SetParamByPath(&subModel, &path, &distance), 0u);
    EXPECT_FLOAT_EQ(subModel.ViewDistMax, 100.0f);
    // Setting the distance through the table also updates the square, 100 x 100 = 10000. Code that
    // assigns ViewDistMax directly has to keep ViewDistMaxSq in step itself.
    EXPECT_FLOAT_EQ(subModel.ViewDistMaxSq, 10000.0f);
    // A plain member through the table, and the action.
    CMwParamPath count;
    ASSERT_TRUE(count.PushMember(CSubModel::ClassInfo.Members[0x03]));
    const u32 particles = 64;
    EXPECT_EQ(CMwNod_SetParamByPath(&subModel, &count, &particles), 0u);
    EXPECT_EQ(subModel.MaxParticleCount, 64u);
    // A recognisable value is put in first, so that the 0xFFFFFFFF found afterwards can only come
    // from the action. An action takes no value, hence the null pointer.
    subModel.SpawnEndTime = 5;
    CMwParamPath action;
    ASSERT_TRUE(action.PushMember(CSubModel::ClassInfo.Members[0x0D]));
    EXPECT_EQ(CMwNod_SetParamByPath(&subModel, &action, nullptr), 0u);
    EXPECT_EQ(subModel.SpawnEndTime, 0xFFFFFFFFu);
    // 118 is 0x76, so 0x75 is the last valid index. The count and the last name together pin the
    // end of the table.
    EXPECT_EQ(CSubModel::ClassInfo.MemberCount, 118u);
    EXPECT_STREQ(CSubModel::ClassInfo.Members[0x75]->Name, "ColorBorderMultiplier");
}

// The render chunk from its version to just before its mesh, with no material.
CChunkBytes RenderHead(u32 version)
{
    CChunkBytes b;
    // Version 0 stores the squared distance, so 400 there and 20 in later versions both mean a
    // view distance of 20. The two nulls are the material and the shader; the shader slot is
    // present only because the material is null.
    b.W(0x090B2031, version, 4, 2, 1).R(version == 0 ? 400.0 : 20.0).Null().Null();
    return b;
}

TEST(PlugParticleEmitterSubModelTest, RenderChunkAtOlderVersions)
{
    // This is the only nod in the list given to the read, so a mesh index of 0 in the cases below
    // resolves to it.
    CMwNodRef mesh(new CPlugSolid2Model());
    struct SCase
    {
        const char* Name;
        Bytes Chunk;
        std::function<void(CSubModel&)> Check;
    };
    const SCase cases[] = {
        {"v0: the squared view distance", RenderHead(0).Null().R(0.5, 0.5).W(3).R(1.5, 2.5).B,
         [](CSubModel& s) {
             // Both fields come from the one stored real: 400 is kept as the square and its root,
             // 20, becomes the distance.
             EXPECT_FLOAT_EQ(s.ViewDistMax, 20.0f);
             EXPECT_FLOAT_EQ(s.ViewDistMaxSq, 400.0f);
             EXPECT_EQ(s.StandardRenderMode, 4u);
             EXPECT_EQ(s.CircularTrailVertPerPartCount, 3u);
             EXPECT_EQ(s.MeshUseInstancing, 1u);
         }},
        {"v4: a mesh, no instancing flag", RenderHead(4).Null().W(0).R(0, 0).W(6).R(1, 1, 7.0).W(1).B,
         [&](CSubModel& s) {
             // The 0 after the null is the mesh index. The chunk ends with the light trail flag,
             // so the instancing value checked below does not come from the stream.
             EXPECT_EQ(s.Mesh, mesh.Get());
             EXPECT_FLOAT_EQ(s.BeamLengthMax, 7.0f);
             EXPECT_EQ(s.LightTrail_Hack_ImmobileEmitter, 1u);
             EXPECT_EQ(s.MeshUseInstancing, 1u);
         }},
        {"v7 with a mesh name", RenderHead(7).S("Media\\Spark.Solid2").R(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7).R(0, 0)
                                    .W(6).R(1, 1, 2).W(0, 1).B,
         [](CSubModel& s) {
             // The stored name has 18 characters and the read puts a backslash in front of it,
             // which makes 19. When a name is present no mesh index follows it, so Mesh stays null
             // although the list holds a mesh.
             EXPECT_EQ(s.MeshRef.GetLength(), 19u);
             EXPECT_EQ(s.MeshRef.GetText()[0], u16('\\'));
             EXPECT_EQ(s.Mesh, nullptr);
             EXPECT_FLOAT_EQ(s.MeshLocOffset.trans.z, 7.0f);
             EXPECT_EQ(s.MeshUseInstancing, 1u);
         }},
        {"v7 without a mesh name", RenderHead(7).W(0, 0).Identity().R(0, 0).W(6).R(1, 1, 2).W(0, 0).B,
         [&](CSubModel& s) {
             // A name of length 0 is followed by a mesh index. This is the other branch of the
             // same version, and the two differ in which words they consume.
             EXPECT_EQ(s.MeshRef.GetLength(), 0u);
             EXPECT_EQ(s.Mesh, mesh.Get());
         }},
        {"v13 keeps the name", RenderHead(13).S("Spark.Solid2").Identity().R(0, 0).W(6).R(1, 1, 2).W(0, 0, 1, 1, 1)
                                   .Null().Null().Null().B,
         [](CSubModel& s) {
             // No backslash is added at this version: the 12 characters stay 12 and the text still
             // starts with its own first letter.
             EXPECT_EQ(s.MeshRef.GetLength(), 12u);
             EXPECT_EQ(s.MeshRef.GetText()[0], u16('S'));
             EXPECT_EQ(s.MeshInstanceType, 1u);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CSubModel subModel;
        subModel.MeshInstanceType = 1;
        ASSERT_EQ(RefArchive_ReadChunk(subModel, c.Chunk, {mesh.Get()}), 0u);
        c.Check(subModel);
    }
}

TEST(PlugParticleEmitterSubModelTest, AMaterialBringsItsShader)
{
    CMwNodRef shader(new CPlugShaderApply());
    CMwNodRef material(new CPlugMaterial(static_cast<CPlugShader*>(shader.Get())));
    // The comparison uses what the material returns, not the shader handed to its constructor,
    // because the sub-model is expected to hold the material's choice.
    CMwNod* expected = static_cast<CPlugMaterial*>(material.Get())->GetShaderForQuality();
    // A new sub-model has no shader, so with a null here the comparisons below would pass even if
    // the shader were never set.
    ASSERT_NE(expected, nullptr);

    // The render chunk stores no shader after a material.
    CSubModel subModel;
    // The 0 after the distance is the material's index and the next word already belongs to the
    // reals. A reader that still expected a shader index would take that word for it and shift
    // every later field by four bytes.
    const Bytes chunk = CChunkBytes().W(0x090B2031, 1, 0, 0, 0).R(50.0).W(0).R(0, 0).W(6).R(1, 1, 2).B;
    ASSERT_EQ(RefArchive_ReadChunk(subModel, chunk, {material.Get()}), 0u);
    EXPECT_EQ(subModel.Material, material.Get());
    EXPECT_EQ(subModel.Shader, expected);

    // Setting the member does the same.
    CSubModel set;
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(CSubModel::ClassInfo.Members[0x1A]));
    // For a reference member the value argument is the nod pointer itself, unlike the number
    // members above, which take the address of the value.
    EXPECT_EQ(CMwNod_SetParamByPath(&set, &path, material.Get()), 0u);
    EXPECT_EQ(set.Material, material.Get());
    EXPECT_EQ(set.Shader, expected);
}

TEST(PlugParticleEmitterSubModelTest, OldLookChunkDerivesTheColourType)
{
    struct SCase
    {
        u32 A, B, ColorType;
    };
    // The second flag alone gives type 2, the first alone gives type 1, and neither gives 0.
    for (const SCase& c : {SCase{0, 1, 2}, SCase{1, 0, 1}, SCase{0, 0, 0}})
    {
        CSubModel subModel;
        const std::vector<CMwNod*> nods = HeldNods(subModel);
        // Version 2 stores two flag words where version 3 has a single word. The held nods are
        // needed because the chunk refers to indices 4 to 7.
        const Bytes chunk = CChunkBytes()
                                .W(0x090B2033, 2).R(0.5, 0.0).W(0).R(1.0, 1.0).W(1, 4, 0, 5).R(0, 0).W(0, 6, 0, 0)
                                .W(c.A, c.B).R(1.0, 0.0).W(0, 7).R(1.0, 1.0)
                                .B;
        ASSERT_EQ(RefArchive_ReadChunk(subModel, chunk, nods), 0u);
        EXPECT_EQ(subModel.ColorType, c.ColorType);
    }
}

TEST(PlugParticleEmitterSubModelTest, OldGpuChunkCopiesTheCombinedBlocks)
{
    CMwNodRef old(new CPlugParticleEmitterSubModelGpu());
    auto* oldGpu = static_cast<CPlugParticleEmitterSubModelGpu*>(old.Get());
    // 77 and 9 differ from the defaults of these words, 10 and 0.1, so finding them later proves
    // that the blocks were copied.
    oldGpu->Spawn.Words.Bits[6] = 77;
    oldGpu->Model.Words.SetReal(20, 9.0f);
    CSubModel subModel;
    CMwNod* spawn = subModel.GpuSpawn;
    ASSERT_EQ(RefArchive_ReadChunk(subModel, CChunkBytes().W(0x090B203A, 0, 0).B, {old.Get()}), 0u);
    // The values go into the GpuSpawn the sub-model already owns. The test stops here if that nod
    // was replaced, since the next line reads through the pointer taken before the read.
    ASSERT_EQ(subModel.GpuSpawn, spawn);
    EXPECT_EQ(static_cast<CPlugParticleGpuSpawn*>(spawn)->Spawn.Words.Bits[6], 77u);
    EXPECT_FLOAT_EQ(static_cast<CPlugParticleGpuModel*>(subModel.GpuModel)->Model.Words.Real(20), 9.0f);

    // A null old nod leaves both blocks as they are.
    CSubModel untouched;
    ASSERT_EQ(RefArchive_ReadChunk(untouched, CChunkBytes().W(0x090B203A, 0).Null().B), 0u);
    EXPECT_EQ(static_cast<CPlugParticleGpuSpawn*>(untouched.GpuSpawn)->Spawn.Words.Bits[6], 10u);
}

// The old chunks: each row is read under the current id and under the retired
// one (0x0805A000), with the same result.
TEST(PlugParticleEmitterSubModelTest, OldChunksFillTheCurrentFields)
{
    // Every key has the same value, so a field sampled from this envelope becomes 2.5 whatever
    // time it is sampled at.
    CMwNodRef constant(new CFuncEnvelope());
    for (f32& key : static_cast<CFuncEnvelope*>(constant.Get())->KeyFrameValue)
        key = 2.5f;
    CMwNodRef kept(new CFuncEnvelope());
    // List E: the constant envelope first, kept as the 16th, nothing else.
    auto listE = [](CChunkBytes& b) {
        // 0 and 1 are the positions of the constant and the kept envelope in the list given to the
        // read. The loop counter starts at 2 because the constant is the first entry, which makes
        // 21 references in all.
        b.W(0);
        for (u32 i = 2; i <= 21; i++)
            b.W(i == 16 ? 1u : 0xFFFFFFFFu);
    };
    // The content of chunk 0x05 with its splash block.
    auto body05 = [](CChunkBytes& b) {
        // Most values are distinct so that a check can tell which slot it came from: 1.5 is
        // SizeBirthRatioXY, 14 ends up in SplashReal[3], 300 is the particle count and the 2 near
        // the end is ParticleEmitterSubModel.
        b.Null().R(1.5, 0.1, 0.2).R(11, 12, 13, 14).Null().W(1, 0, 300).R(0.1, 3.0, 0.5, 0.7, 0.9, 0, 0, 1, 2, 3, 4, 5, 6)
            .Null().Null().W(2, 0);
    };
    struct SRow
    {
        const char* Name;
        u32 Chunk;
        std::function<void(CChunkBytes&)> Payload;
        std::function<void(CSubModel&)> Check;
    };
    const SRow rows[] = {
        {"0x00 birth envelopes", 0x00, [&](CChunkBytes& b) { b.Null().R(0, 0, 0); listE(b); },
         [&](CSubModel& s) {
             // The old list treats its entries in two ways: the first is sampled into a plain
             // number, while the 16th stays a curve and is kept by reference.
             EXPECT_FLOAT_EQ(s.Life, 2.5f);
             EXPECT_EQ(s.SizeOverLife, kept.Get());
             EXPECT_FLOAT_EQ(s.SpawnPeriod, 0.05f) << "a null envelope keeps the field";
         }},
        {"0x02 pivot after the first envelope", 0x02,
         [&](CChunkBytes& b) {
             // The two pivot reals sit between the first envelope and the other twenty. Reading
             // the whole list first would take them for references and shift everything behind
             // them.
             b.Null().R(2.0).W(0).R(0.25, 0.75);
             for (u32 i = 2; i <= 21; i++)
                 b.Null();
         },
         [](CSubModel& s) {
             EXPECT_FLOAT_EQ(s.SizeBirthRatioXY, 2.0f);
             EXPECT_FLOAT_EQ(s.SpritePivotPoint.y, 0.75f);
             EXPECT_FLOAT_EQ(s.Life, 2.5f);
         }},
        {"0x05 the body and its splash block", 0x05, body05,
         [](CSubModel& s) {
             auto* splash = static_cast<CPlugParticleSplashModel*>(s.SplashModel);
             EXPECT_EQ(splash->SplashEnabled, 1u);
             EXPECT_FLOAT_EQ(splash->SplashReal[3], 14.0f);
             EXPECT_EQ(s.MaxParticleCount, 300u);
             EXPECT_FLOAT_EQ(s.RollSpeedBirthVariation, 4.0f);
             EXPECT_EQ(s.ParticleEmitterSubModel, 2u);
         }},
        {"0x07 reads one more word than 0x06", 0x07, [&](CChunkBytes& b) { body05(b); b.W(5, 99); },
         [](CSubModel& s) { EXPECT_EQ(s.MultiStateRenderMode, 5u); }},
        {"0x08 keeps a spawn condition of 7", 0x08, [&](CChunkBytes& b) { body05(b); b.W(5, 99, 7).R(3.0); },
         [](CSubModel& s) {
             // The stored 7 passes through unchanged here. The conversion shown in the 0x11 row
             // belongs to that chunk's reader, not to the field.
             EXPECT_EQ(s.SpawnCond, 7u);
             EXPECT_FLOAT_EQ(s.SpawnMinDist, 3.0f);
         }},
        {"0x11 turns a spawn condition of 7 into None", 0x11,
         [&](CChunkBytes& b) {
             // This chunk opens with two references of its own, so the single null that opens the
             // shared body, four bytes long, is cut off before the body is appended.
             b.Null().Null();
             CChunkBytes body;
             body05(body);
             b.B.insert(b.B.end(), body.B.begin() + 4, body.B.end()); // from SizeBirthRatioXY on
             b.W(5, 99, 7).R(3.0).W(0, 0).R(8.0).W(1).R(9.0).R(0.1, 0.2).Null().W(1).W(1, 12, 0);
         },
         [](CSubModel& s) {
             EXPECT_EQ(s.SpawnCond, 3u);
             EXPECT_FLOAT_EQ(s.UScaleDist, 8.0f);
             EXPECT_FLOAT_EQ(s.VScaleDist, 9.0f);
             EXPECT_EQ(s.SizeUseSizeX, 1u);
             EXPECT_EQ(s.CircularTrailVertPerPartCount, 12u);
         }},
        {"0x1C the atlas count", 0x1C, [](CChunkBytes& b) { b.W(2, 4, 2, 1); },
         [](CSubModel& s) { EXPECT_EQ(s.TextureAtlasCount, 8u); }},
        {"0x1E the squared view distance", 0x1E, [](CChunkBytes& b) { b.R(400.0); },
         [](CSubModel& s) {
             EXPECT_FLOAT_EQ(s.ViewDistMax, 20.0f);
             EXPECT_FLOAT_EQ(s.ViewDistMaxSq, 400.0f);
         }},
        {"0x2B v0 the splash block S5", 0x2B, [](CChunkBytes& b) { b.W(0).R(6.5); },
         [](CSubModel& s) { EXPECT_FLOAT_EQ(static_cast<CPlugParticleSplashModel*>(s.SplashModel)->SplashReal[6], 6.5f); }},
        {"0x2C v0 the chain", 0x2C, [](CChunkBytes& b) { b.W(0, 33, 44); },
         [](CSubModel& s) {
             EXPECT_EQ(s.PartChain_MaxCount, 33u);
             EXPECT_EQ(s.PartChain_AddLinkOnDestroy, 1u);
         }},
    };
    // The low 12 bits of an id are the chunk number and the rest is the class, so 0x1E becomes
    // 0x090B201E in the first pass and 0x0805A01E in the second.
    for (u32 classPart : {0x090B2000u, 0x0805A000u})
        for (const SRow& row : rows)
        {
            SCOPED_TRACE(row.Name);
            SCOPED_TRACE(classPart);
            CChunkBytes bytes;
            bytes.W(classPart | row.Chunk);
            row.Payload(bytes);
            // Each row gets a fresh object, because some checks rely on a field still having its
            // default, such as the SpawnPeriod of 0.05.
            CSubModel subModel;
            ASSERT_EQ(RefArchive_ReadChunk(subModel, bytes.B, {constant.Get(), kept.Get()}), 0u);
            row.Check(subModel);
        }
}

} // namespace
