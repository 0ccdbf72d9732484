// Particle emitter models: the solo rule through the member path, the GPU
// spawn box, the deep copy with GPU nods of their own, and the vortex chunk at
// its older versions.
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "Plug.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugGameplayLoaders.h"
#include "PlugParticleGpuSpawn.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

using CModel = CPlugParticleEmitterModel;
using CSubModel = CPlugParticleEmitterSubModel;

// The returned pointer is only for looking at and changing the sub-model; the tests reach it
// through the model's list and never release it.
CSubModel* AddSubModel(CModel& model)
{
    CSubModel* sub = new CSubModel();
    MwNodBuffer_AddNod(model.ParticleEmitterSubModels, sub);
    return sub;
}

// ParticleEmitterSubModels[index].IsSolo = value through the by-path set.
u32 SetSolo(CModel& model, u32 index, u32 value)
{
    // Three steps: the list, the entry, the flag. A plain assignment to IsSolo would change that
    // one field and leave IsActive of the other sub-models as it was.
    CMwParamPath path;
    // Members are picked by their position in the class table, here and for the flag below, so
    // inserting a member ahead of them makes the path lead elsewhere.
    EXPECT_TRUE(path.PushMember(CModel::ClassInfo.Members[1]));
    EXPECT_TRUE(path.PushIndex(index));
    EXPECT_TRUE(path.PushMember(CSubModel::ClassInfo.Members[1]));
    // Takes the address of the value; the answer 0 means success.
    return CMwNod_SetParamByPath(&model, &path, &value);
}

TEST(PlugParticleEmitterModelTest, SoloRuleOnThreeSubModels)
{
    CModel model;
    // The initialisers run from left to right, so subs[i] is also entry i of the list.
    CSubModel* subs[3] = {AddSubModel(model), AddSubModel(model), AddSubModel(model)};
    // A null entry among them is passed over.
    MwNodBuffer_AddNod(model.ParticleEmitterSubModels, nullptr);
    // Solo on the middle one switches the other two off; taking it away below makes all three
    // active again, not just the middle one.
    ASSERT_EQ(SetSolo(model, 1, 1), 0u);
    for (u32 i = 0; i < 3; i++)
    {
        EXPECT_EQ(subs[i]->IsActive, i == 1 ? 1u : 0u) << i;
        EXPECT_EQ(subs[i]->IsSolo, i == 1 ? 1u : 0u) << i;
    }
    ASSERT_EQ(SetSolo(model, 1, 0), 0u);
    for (CSubModel* sub : subs)
    {
        EXPECT_EQ(sub->IsActive, 1u);
        EXPECT_EQ(sub->IsSolo, 0u);
    }
}

TEST(PlugParticleEmitterModelTest, GpuSpawnBoxIsTheUnionOfTheShapes)
{
    CModel model;
    GmBox box;
    CModel::GetGpuSpawnBox(&model, &box);
    // With no sub-models the box is empty, which is marked by a half size of -1.
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FLOAT_EQ(box.HalfSize.y, -1.0f);

    // Reads through GpuSpawn without a check, so it relies on a new sub-model already having a
    // spawn nod.
    auto spawnOf = [](CSubModel* sub) { return &static_cast<CPlugParticleGpuSpawn*>(sub->GpuSpawn)->Spawn.Words; };
    auto* sphere = spawnOf(AddSubModel(model));
    // Shape 1 is the sphere; radius 2 around the origin covers -2 to 2 on each axis.
    sphere->Bits[PlugGpuSpawn_Shape] = 1;
    sphere->SetReal(PlugGpuSpawn_SphereRadius, 2.0f);
    auto* boxed = spawnOf(AddSubModel(model));
    boxed->Bits[PlugGpuSpawn_Shape] = 3;
    // The centre followed by the half sizes, so on x this box covers 9 to 11.
    const f32 stored[6] = {10, 0, 0, 1, 1, 1};
    for (u32 i = 0; i < 6; i++)
        boxed->SetReal(PlugGpuSpawn_BoxFirst + i, stored[i]);
    // A sub-model without a spawn nod and a shape without a box add nothing.
    CSubModel* bare = AddSubModel(model);
    MwNod_SetRef(bare->GpuSpawn, nullptr);
    spawnOf(AddSubModel(model))->Bits[PlugGpuSpawn_Shape] = 4;

    // The same box is passed again, so the empty result of the first call has to be replaced. The
    // union runs from the sphere's -2 to the box's 11 on x, and the sphere alone sets the limits
    // on y and z.
    CModel::GetGpuSpawnBox(&model, &box);
    EXPECT_FLOAT_EQ(box.GetMin().x, -2.0f);
    EXPECT_FLOAT_EQ(box.GetMax().x, 11.0f);
    EXPECT_FLOAT_EQ(box.GetMin().y, -2.0f);
    EXPECT_FLOAT_EQ(box.GetMax().z, 2.0f);
}

TEST(PlugParticleEmitterModelTest, VortexChunkAtOlderVersions)
{
    const SPlugParticleVortexEmitter& defaults = PlugParticleEmitterModel_GetVortexDefaults();
    CModel off;
    // Version 0 with the emitter switched off: the nine words behind the flag are read but not
    // kept, so the radius stays at its default instead of taking a value from the stream.
    ASSERT_EQ(RefArchive_ReadChunk(off, CChunkBytes().W(0x090B3004, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9).B), 0u);
    EXPECT_EQ(off.EnableVortexEmitter, 0u);
    EXPECT_FLOAT_EQ(off.Vortex.Radius, defaults.Radius);
    EXPECT_EQ(off.Vortex.EmitPeriod, 500u);

    CModel on;
    // One word longer than version 0, the last being EmitPeriod. The words 100 to 102 stand before
    // the settings and are not checked.
    const Bytes chunk = CChunkBytes().W(0x090B3004, 1, 1, 100, 101, 102).R(3.0).W(16).R(5.0).W(2000).R(1.5, 0.7).W(250).B;
    ASSERT_EQ(RefArchive_ReadChunk(on, chunk), 0u);
    EXPECT_EQ(on.EnableVortexEmitter, 1u);
    EXPECT_FLOAT_EQ(on.Vortex.Radius, 3.0f);
    EXPECT_EQ(on.Vortex.VortexCountPerCircle, 16u);
    EXPECT_FLOAT_EQ(on.Vortex.Strength, 5.0f);
    EXPECT_EQ(on.Vortex.LifeTime, 2000u);
    EXPECT_FLOAT_EQ(on.Vortex.Randomness, 0.7f);
    EXPECT_EQ(on.Vortex.EmitPeriod, 250u);

    // The current form, written; the settings chunk under the retired id.
    CModel model;
    CIdBytes ids;
    // Built in stages, because the unassigned id has to be appended directly behind the 0x090B3001
    // chunk id.
    Bytes expected = CChunkBytes().W(0x090B3000, 0, 0x090B3001).B;
    ids.Unassigned(expected);
    expected = CatBytes({expected, CChunkBytes().W(0x090B3002, 4, 0).R(0.0).W(0x090B3003, 0, 0)
                                       .W(0x090B3004, 3).R(0.5).W(8).R(4.0).W(10000).R(1.0, 0.2).W(0, 500, 0).B,
                         ChunkStreamEnd});
    // Compares the whole stream, so the order of the chunks, their versions and the default values
    // are all fixed by this line.
    EXPECT_EQ(RefArchive_WriteChunks(model), expected);
    CModel old;
    // The retired id leads to the settings that are now written as 0x090B3002. Version 3 has six
    // reals between the splash flag and the texel size, which version 4 above no longer writes;
    // they must be skipped for 0.125 to arrive.
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x0805B002, 3, 1).R(1, 2, 3, 4, 5, 6).R(0.125).B), 0u);
    EXPECT_EQ(old.IsSplashMode, 1u);
    EXPECT_FLOAT_EQ(old.ShadowMapTexelSize, 0.125f);
}

TEST(PlugParticleEmitterModelTest, NoVisualFlagDropsTheSubModelList)
{
    CMwNodRef sub(new CSubModel());
    const Bytes chunk = CChunkBytes().W(0x090B3000, 1, 0).B;
    CModel kept;
    ASSERT_EQ(RefArchive_ReadChunk(kept, chunk, {sub.Get()}), 0u);
    EXPECT_EQ(kept.ParticleEmitterSubModels.GetCount(), 1u);

    // A global shared with the other tests, so it is set only around the two calls that need it.
    Plug_NoVisualFlag = 1;
    CModel dropped;
    // The answer is kept and checked later: a failing ASSERT here would leave the test with the
    // flag still set.
    const u32 answer = RefArchive_ReadChunk(dropped, chunk, {sub.Get()});
    // The kept model still holds its sub-model, yet with the flag set its list is written with a
    // count of 0.
    const Bytes written = RefArchive_WriteChunks(kept, {sub.Get()});
    Plug_NoVisualFlag = 0;
    ASSERT_EQ(answer, 0u);
    EXPECT_EQ(dropped.ParticleEmitterSubModels.GetCount(), 0u);
    // One reference is the test's own and one the kept model's; a third would mean that the
    // dropped list still holds the nod.
    EXPECT_EQ(sub->RefCount, 2u) << "only the kept model holds it";
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), CChunkBytes().W(0x090B3000, 0).B);
}

class PlugParticleEmitterModelCopyTest : public GameplayDataClassTest
{
};

TEST_F(PlugParticleEmitterModelCopyTest, DeepCopyGivesEachSubModelItsOwnGpuNods)
{
    CMwNodRef ref(new CModel());
    CModel& model = *static_cast<CModel*>(ref.Get());
    CSubModel* first = AddSubModel(model);
    CSubModel* second = AddSubModel(model);
    // Both sub-models now share one spawn nod. A copy that kept the sharing would fail the check
    // below that the two copies have different nods.
    MwNod_SetRef(second->GpuSpawn, first->GpuSpawn);
    // Set through the first but visible through the second as well, so finding 42 in the second
    // copy shows that the contents were copied too.
    static_cast<CPlugParticleGpuSpawn*>(first->GpuSpawn)->Spawn.Words.Bits[0] = 42;
    MwNodBuffer_AddNod(model.ParticleEmitterSubModels, nullptr);

    // The clone call points ref at the copy. This second reference keeps the original alive, as
    // model, first and second are still used afterwards.
    CMwNodRef original(ref.Get());
    ASSERT_TRUE(ParticleEmitterModel_CloneWithGpu(ref));
    ASSERT_NE(ref.Get(), &model);
    CModel* copy = MwNod_Cast<CModel>(ref.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->ParticleEmitterSubModels.GetCount(), 3u);
    auto* a = MwNod_Cast<CSubModel>(copy->ParticleEmitterSubModels[0]);
    auto* b = MwNod_Cast<CSubModel>(copy->ParticleEmitterSubModels[1]);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, first);
    ASSERT_TRUE(a->GpuSpawn && b->GpuSpawn);
    EXPECT_NE(a->GpuSpawn, b->GpuSpawn);
    EXPECT_NE(a->GpuModel, b->GpuModel);
    EXPECT_NE(a->GpuSpawn, first->GpuSpawn);
    EXPECT_EQ(static_cast<CPlugParticleGpuSpawn*>(b->GpuSpawn)->Spawn.Words.Bits[0], 42u);
    // The null entry keeps its place, so indices into the list mean the same in the copy.
    EXPECT_EQ(copy->ParticleEmitterSubModels[2], nullptr);
}

// The loaders the item code uses for its particle and sound paths keep a nod
// only of their own class, and re-point the reference in every case.
TEST_F(PlugParticleEmitterModelCopyTest, TheParticleAndSoundLoadersKeepOnlyTheirClass)
{
    SetDiskRoots();
    CSystemFid* fid = SavedNod(":user:\\Out\\a.ParticleEmitter.hvk", new CPlugParticleEmitterModel());
    // A bare pointer that the loaders treat as a counted reference: they let go of the old nod and
    // store the new one in it.
    CMwNod* ref = nullptr;
    ASSERT_TRUE(CPlugParticleEmitterModel_LoadFromFid(ref, fid, 7));
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->IsA(CPlugParticleEmitterModel::ClassInfo.ClassId));
    // Only ref holds the loaded nod, so the loader leaves no reference of its own behind.
    EXPECT_EQ(ref->RefCount, 1u);
    EXPECT_FALSE(CPlugSound_LoadFromFid(ref, fid, 7));
    EXPECT_EQ(ref, nullptr) << "the emitter is not a sound: the reference is let go";
    // Without a file both loaders answer false, and the reference, already null, stays so.
    EXPECT_FALSE(CPlugParticleEmitterModel_LoadFromFid(ref, nullptr, 7));
    EXPECT_FALSE(CPlugSound_LoadFromFid(ref, nullptr, 7));
    EXPECT_EQ(ref, nullptr);
}

} // namespace
