// The data-class check of the particle classes: every class through an object
// file and back to the same bytes, and damaged streams that must fail.
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugParticleSplashModel.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Adds nothing to the base, but gives these tests a suite name of their own.
class PlugParticleDataClassTest : public GameplayDataClassTest
{
};

TEST_F(PlugParticleDataClassTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // The check works from the class id alone, so a new particle class is covered only once its id
    // is added here.
    for (u32 classId : {0x090B2000u, 0x090C5000u, 0x090C6000u, 0x090B3000u, 0x090F3000u, 0x090B5000u, 0x090B6000u,
                        0x090B7000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugParticleDataClassTest, AModelWithSubModelsSurvivesAnObjectFile)
{
    // The reference keeps the model alive; typed is only a second view of the same object and must
    // not outlive it.
    CMwNodRef model(new CPlugParticleEmitterModel());
    auto* typed = static_cast<CPlugParticleEmitterModel*>(model.Get());
    // Two entries, so the check on index 1 below shows that the list is read past its first
    // element.
    for (int i = 0; i < 2; i++)
        MwNodBuffer_AddNod(typed->ParticleEmitterSubModels, new CPlugParticleEmitterSubModel());
    typed->ParticleEmitterSubModelsInLibrary.Add(7);
    const Bytes first = SaveToMemory(model.Get());
    CMwNodRef back = LoadFromMemory(first);
    auto* loaded = MwNod_Cast<CPlugParticleEmitterModel>(back.Get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->ParticleEmitterSubModels.GetCount(), 2u);
    EXPECT_NE(MwNod_Cast<CPlugParticleEmitterSubModel>(loaded->ParticleEmitterSubModels[1]), nullptr);
    ASSERT_EQ(loaded->ParticleEmitterSubModelsInLibrary.GetCount(), 1u);
    EXPECT_EQ(loaded->ParticleEmitterSubModelsInLibrary[0], 7u);
    // Saving the loaded model again must give the same bytes, which also catches a stored field
    // that was lost on reading and that no check above names.
    EXPECT_EQ(SaveToMemory(back.Get()), first);
}

TEST_F(PlugParticleDataClassTest, DamagedStreamsFailTheirRead)
{
    // A valid nod of a class that none of the references below accept. The rows that use it list
    // it as their only nod, and index 0 in their words refers to it.
    CMwNodRef wrongClass(new CPlugParticleSplashModel());
    // Each row gives a name, the bytes, a text expected from the failed read and, where needed,
    // the nods the stream refers to. The bytes start with the chunk id; in the version rows the
    // next word is one above the newest known version.
    const SDamagedStream subModelRows[] = {
        {"truncated chunk", CatBytes({Words({0x090B2030, 0}), Reals({1.0f})}), "[CrashInfo]"},
        {"plain version above current", Words({0x090B2030, 1, 0, 0, 0}), "ChunkId: 090B2030 uses a unknown version 1 (> 0)"},
        {"checked version above current", Words({0x090B2038, 1, 0, 0}), "ChunkId: 090B2038 uses a unknown version 1 (> 0)"},
        {"unknown chunk without skip marker", Words({0x090B2050, 0}), "Unknown ChunkId: 090B2050"},
        {"wrong-class reference", Words({0x090B202F, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "ChunkId: 090B202F holds a CPlugParticleSplashModel", {wrongClass.Get()}},
    };
    for (const SDamagedStream& row : subModelRows)
    {
        // A new object for each row, so that whatever a failed read has already filled in can't
        // affect the next one.
        CPlugParticleEmitterSubModel subModel;
        ExpectDamagedStreamFails(subModel, row);
    }
    // The count rows promise entries that the stream does not hold, 1000 in the first, so the read
    // has to fail when the data runs out.
    const SDamagedStream modelRows[] = {
        {"count beyond the stream", Words({0x090B3000, 1000}), "[CrashInfo]"},
        {"library count beyond the stream", Words({0x090B3003, 0, 0x0FFFFFFF}), "[CrashInfo]"},
        {"vortex version above current", Words({0x090B3004, 4}), "ChunkId: 090B3004 uses a unknown version 4 (> 3)"},
        {"wrong-class sub-model", Words({0x090B3000, 1, 0}), "where a 090B2000 is expected", {wrongClass.Get()}},
    };
    for (const SDamagedStream& row : modelRows)
    {
        CPlugParticleEmitterModel model;
        ExpectDamagedStreamFails(model, row);
    }
    // Two versions follow each other here: the chunk's own, 1, is accepted, and the 5 of the block
    // inside it is the one reported.
    const SDamagedStream spawnRows[] = {
        {"spawn block version above current", Words({0x090C5000, 1, 5}), "ChunkId: 090C5000 uses a unknown version 5 (> 4)"},
    };
    for (const SDamagedStream& row : spawnRows)
    {
        CPlugParticleGpuSpawn spawn;
        ExpectDamagedStreamFails(spawn, row);
    }
    const SDamagedStream impactRows[] = {
        {"impact entry of another class", Words({0x090B7000, 1, 1, 0, 0}), "where a 090B6000 is expected",
         {wrongClass.Get()}},
        {"decal of another class", Words({0x090B6000, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0}), "where a 090A7000 is expected",
         {wrongClass.Get()}},
    };
    // The two rows belong to different classes, so they are picked by index instead of run in a
    // loop; their order in the table matters.
    CPlugParticleMaterialImpactModel materialImpact;
    ExpectDamagedStreamFails(materialImpact, impactRows[0]);
    CPlugParticleImpactModel impact;
    ExpectDamagedStreamFails(impact, impactRows[1]);
}

} // namespace
