// The gameplay registry rows: ids, names, parents, creatable or not, default
// file names, and what the class tail answers for them.
#include "PlugGameplayRegistry.h"

#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// What one registry row is expected to say; the cases below compare it with the class record and
// with a nod created from it.
struct SRow
{
    u32 ClassId;
    const char* Name; // as registered ("" for the empty-named)
    u32 ParentId;
    // False for an abstract class: creating it by id gives null.
    bool Creatable;
    // Null where the class has no default file name.
    const char* FileSuffix;
};

// The root class, parent of most rows and an ancestor of all of them.
constexpr u32 Nod = 0x01001000;
// The id of CPlug, the parent of the rows that do not hang directly on the root or on another row.
constexpr u32 PlugId = 0x0902B000;

// The order counts, because the registry is compared with this table index by index. A class that
// serves as parent to other rows stands before them, as 0x0910C000 does before the cameras. A new
// row also changes the expected count of 84 below.
const SRow Rows[] = {
    {0x090B2000, "CPlugParticleEmitterSubModel", Nod, true, "ParticleEmitterSubModel.Hvk"},
    {0x090C5000, "CPlugParticleGpuSpawn", Nod, true, nullptr},
    {0x090C6000, "CPlugParticleGpuModel", Nod, true, nullptr},
    {0x090C4000, "CPlugParticleEmitterSubModelGpu", Nod, true, nullptr},
    {0x090B3000, "CPlugParticleEmitterModel", Nod, true, "ParticleModel.Hvk"},
    {0x090F3000, "CPlugParticleGpuVortex", Nod, true, nullptr},
    {0x090B5000, "CPlugParticleSplashModel", Nod, true, nullptr},
    {0x090B6000, "CPlugParticleImpactModel", Nod, true, nullptr},
    {0x090B7000, "CPlugParticleMaterialImpactModel", Nod, true, nullptr},
    {0x090B4000, "CPlugBeamEmitterModel", Nod, true, "BeamModel.Hvk"},
    {0x09105000, "CPlugBeamEmitterSubModel", Nod, true, "BeamModel.Hvk"},
    {0x090CC000, "CPlugShieldEmitterModel", Nod, true, nullptr},
    {0x090C1000, "CPlugFxLensFlareArray", PlugId, true, nullptr},
    {0x090D8000, "CPlugFxLightning", PlugId, true, nullptr},
    {0x090D9000, "CPlugFxWindOnDecal", PlugId, true, nullptr},
    {0x090E1000, "CPlugFxWindOnTreeSprite", PlugId, true, nullptr},
    {0x090F5000, "CPlugFxHdrScales_Tech3", PlugId, true, nullptr},
    {0x09104000, "CPlugTriggerAction", Nod, false, nullptr},
    {0x0910A000, "CPlugCharVisModelCustom", Nod, true, nullptr},
    {0x090C7000, "CPlugCharVisModel", Nod, true, nullptr},
    {0x090CA000, "CPlugCharPhyMaterial", Nod, true, nullptr},
    {0x090FC000, "CPlugCharPhyModelCustom", Nod, true, nullptr},
    {0x09120000, "CPlugCharModel", Nod, false, nullptr},
    {0x090C9000, "CPlugCharPhyModel", Nod, true, nullptr},
    {0x090FB000, "CPlugCharPhyMaterials", Nod, true, nullptr},
    {0x090E0000, "CPlugCharPhyRecoilModel", Nod, true, nullptr},
    {0x090F2000, "CPlugCharPhySpecialProperty", Nod, true, nullptr},
    {0x090E6000, "CPlugVehicleVisEmitterModel", Nod, true, nullptr},
    {0x090E8000, "CPlugVehicleVisModelShared", Nod, true, nullptr},
    {0x09114000, "CPlugVehicleVisGeomModel", Nod, true, nullptr},
    {0x090E7000, "CPlugVehicleVisModel", Nod, true, nullptr},
    {0x090E9000, "CPlugVehicleMaterialGroup", Nod, true, nullptr},
    {0x0910E000, "", Nod, true, nullptr},
    {0x09117000, "", Nod, false, nullptr},
    {0x090EA000, "", Nod, true, nullptr},
    {0x090EB000, "", Nod, true, nullptr},
    {0x090EC000, "", Nod, true, nullptr},
    {0x090ED000, "", 0x090EB000, true, nullptr},
    {0x09094000, "", Nod, true, nullptr},
    {0x0910C000, "CPlugCamControlModel", Nod, false, nullptr},
    {0x09112000, "CPlugVehicleCameraRaceModel", 0x0910C000, true, nullptr},
    {0x090F6000, "CPlugVehicleCameraRace2Model", 0x0910C000, true, nullptr},
    {0x090EF000, "CPlugVehicleCameraRace3Model", 0x0910C000, true, nullptr},
    {0x090F7000, "CPlugVehicleCameraInternalModel", 0x0910C000, true, nullptr},
    {0x09110000, "CPlugVehicleCamInternalVisOffset", Nod, true, nullptr},
    {0x09113000, "CPlugVehicleCameraHmdExternalModel", 0x0910C000, true, nullptr},
    {0x090F1000, "", Nod, true, nullptr},
    {0x0911E000, "CPlugVehiclePhyModelCustom", Nod, true, "VehiclePhyModelCustom.Hvk"},
    {0x090CD000, "CPlugBulletModel", Nod, true, "Bullet.Hvk"},
    {0x09103000, "CPlugCustomBulletModel", Nod, false, nullptr},
    {0x09107000, "CPlugCustomBeamModel", Nod, false, nullptr},
    {0x090CE000, "CPlugDataTape", Nod, true, nullptr},
    {0x090D4000, "CPlugFogVolume", PlugId, true, nullptr},
    {0x090D5000, "CPlugFogVolumeBox", 0x090D4000, true, nullptr},
    {0x09106000, "CPlugProbe", PlugId, true, "PlugProbe.Hvk"},
    {0x0905D000, "CPlugSimuDump", Nod, true, nullptr},
    {0x090E5000, "CPlugFlockModel", Nod, true, "PlugFlockModel.Hvk"},
    {0x090CF000, "CPlugSpline3D", Nod, true, nullptr},
    {0x090D0000, "CPlugTrafficPathSquares", Nod, true, nullptr},
    {0x090D1000, "CPlugTrafficObjectParams", Nod, true, "PlugTrafficObjectParams.Hvk"},
    {0x090D2000, "CPlugTrafficZoneSquares", Nod, true, nullptr},
    {0x090DD000, "CPlugTrafficShapedTrajectory", Nod, true, nullptr},
    {0x090DE000, "CPlugTrafficFlowDescriptor", Nod, true, nullptr},
    {0x090DF000, "CPlugTrafficGraph", Nod, true, nullptr},
    {0x09100000, "CPlugBodyGraph", Nod, true, nullptr},
    {0x090F0000, "CPlugBodyPath", Nod, true, nullptr},
    {0x090F4000, "CPlugGameSkin", Nod, true, nullptr},
    {0x09093000, "CPlugIconIndex", Nod, true, nullptr},
    {0x090FE000, "CPlugMoodSetting", PlugId, true, nullptr},
    {0x090BD000, "CPlugTimedPixelArray", PlugId, true, nullptr},
    {0x09083000, "CPlugScriptWithSettings", Nod, true, nullptr},
    {0x0910B000, "CPlugCamShakeModel", Nod, true, nullptr},
    {0x0910F000, "CPlugTurret", Nod, true, "Turret.Hvk"},
    {0x09111000, "CPlugShieldModel", Nod, true, "Shield.Hvk"},
    {0x09115000, "CPlugVisEntFxModel", Nod, true, "VisEntFx.Hvk"},
    {0x09118000, "CPlugPolyLine3", Nod, true, nullptr},
    {0x09119000, "CPlugPath", Nod, true, nullptr},
    {0x0911F000, "CPlugEntRecordData", Nod, true, nullptr},
    {0x09123000, "CPlugEntitySpawner", Nod, true, "EntitySpawner.Hvk"},
    {0x090CB000, "CPlugFxLensDirtGen", Nod, true, nullptr},
    {0x090D7000, "CPlugDynaPointModel", Nod, true, nullptr},
    {0x0911B000, "CPlugTrainModel", Nod, true, "Train.Hvk"},
    {0x0911C000, "CPlugTrainWagonModel", Nod, true, "Wagon.hvk"},
    {0x09121000, "CPlugTrainWagonModelCustom", Nod, true, "WagonCustom.Hvk"},
};

// Makes a missing text comparable: a std::string must not be built from null, and "(none)" keeps
// null apart from a text without characters.
std::string Text(const char* text)
{
    return text ? text : "(none)";
}

TEST(PlugGameplayRegistryTest, RowsInOrderWithTheirRecords)
{
    u32 count = 0;
    // Returns an array of pointers to class records and puts its length into count.
    CMwClassInfo* const* rows = PlugGameplay_GetRegistryRows(&count);
    // Both lengths are asserted before the loop, since the same index is used for the registry and
    // for the table.
    ASSERT_EQ(count, 84u);
    ASSERT_EQ(sizeof(Rows) / sizeof(Rows[0]), 84u);
    for (u32 i = 0; i < count; i++)
    {
        // Counts from 1, so a failure at index 0 is reported as row 1.
        SCOPED_TRACE(i + 1);
        const SRow& want = Rows[i];
        const CMwClassInfo* info = rows[i];
        EXPECT_EQ(info->ClassId, want.ClassId);
        EXPECT_STREQ(info->Name, want.Name);
        // Asserted and not just expected, because the next line reads through the pointer.
        ASSERT_NE(info->Parent, nullptr);
        EXPECT_EQ(info->Parent->ClassId, want.ParentId);
        EXPECT_EQ(!info->IsAbstract(), want.Creatable);
        EXPECT_EQ(Text(info->FileSuffix), Text(want.FileSuffix));
        // The top byte of a class id names its engine: 0x090B2000 shifted right by 24 bits gives
        // 0x09.
        EXPECT_EQ(info->ClassId >> 24, 0x09u) << "a Plug-engine id";
        EXPECT_TRUE(info->IsRegistered);
    }
}

TEST(PlugGameplayRegistryTest, CreatedByIdTheNodAnswersItsClass)
{
    for (const SRow& row : Rows)
    {
        SCOPED_TRACE(row.ClassId);
        // The reference holder keeps the nod for one turn of the loop. For a class that cannot be
        // created it holds null, which the next branch checks.
        CMwNodRef nod(CMwNod_CreateByClassId(row.ClassId));
        if (!row.Creatable)
        {
            EXPECT_EQ(nod.Get(), nullptr);
            // Without a nod there is nothing more to ask, and the calls below would go through
            // null.
            continue;
        }
        ASSERT_NE(nod.Get(), nullptr);
        EXPECT_EQ(nod->GetClassId(), row.ClassId);
        // A nod has to answer for its whole line of ancestors, so the root must be accepted even
        // where the direct parent is another class.
        EXPECT_TRUE(nod->IsA(Nod));
        EXPECT_TRUE(nod->IsA(row.ParentId));
        // Chunk 0 is the root's chunk for each creatable class, whatever the class's own id.
        EXPECT_EQ(nod->GetChunkId(0), 0x01001000u);
    }
}

TEST(PlugGameplayRegistryTest, EmptyNamesAreFoundByIdNeverByName)
{
    EXPECT_EQ(CMwClassInfo_FindByName("", 0), nullptr);
    // A class registered with a name is found by it and gives the same id as its row in the table.
    const CMwClassInfo* found = CMwClassInfo_FindByName("CPlugVehicleCameraRaceModel", 0xFFFFFFFFu);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ClassId, 0x09112000u);
    // Reached by its id alone, the nod still knows its parent 0x090EB000, which is one of the
    // other rows.
    CMwNodRef nameless(CMwNod_CreateByClassId(0x090ED000));
    ASSERT_NE(nameless.Get(), nullptr);
    EXPECT_TRUE(nameless->IsA(0x090EB000));
}

TEST(PlugGameplayRegistryTest, CameraClassesDeriveFromTheControlModel)
{
    // One camera class and one class that only sounds like a camera: 0x09110000 has the root as
    // its parent, so the second check below must be false.
    CMwNodRef race(CMwNod_CreateByClassId(0x09112000));
    CMwNodRef offset(CMwNod_CreateByClassId(0x09110000));
    ASSERT_NE(race.Get(), nullptr);
    ASSERT_NE(offset.Get(), nullptr);
    EXPECT_TRUE(race->IsA(0x0910C000));
    EXPECT_FALSE(offset->IsA(0x0910C000));
    // A nod of a record derived from CPlug is a CPlug.
    CMwNodRef probe(CMwNod_CreateByClassId(0x09106000));
    ASSERT_NE(probe.Get(), nullptr);
    // The cast follows the registered parent: 0x09106000 hangs under CPlug and not directly under
    // the root, so the result must not be null.
    EXPECT_NE(MwNod_Cast<CPlug>(probe.Get()), nullptr);
}

TEST(PlugGameplayRegistryTest, MemberIdsStartAtTheClassId)
{
    // A class with the number of its members and the name of the first one.
    struct SMembers
    {
        u32 ClassId;
        u32 Count;
        const char* First;
    };
    // Two classes with many members are enough to check the numbering at both ends of a member
    // list.
    for (const SMembers& row : {SMembers{0x090B2000, 118, "IsActive"}, SMembers{0x090B3000, 13, "IsSplashMode"}})
    {
        // The lookup goes by name, so the id of the row is turned into the name under which the
        // class is registered.
        const CMwClassInfo* info = CMwClassInfo_FindByName(
            row.ClassId == 0x090B2000 ? "CPlugParticleEmitterSubModel" : "CPlugParticleEmitterModel", 0xFFFFFFFFu);
        ASSERT_NE(info, nullptr);
        // Has to hold before the last member is read, because the index used there comes from the
        // expected count.
        ASSERT_EQ(info->MemberCount, row.Count);
        // Members are numbered from the class id upwards, so member 0 has the id of the class
        // itself.
        EXPECT_EQ(info->Members[0]->MemberId, row.ClassId);
        EXPECT_STREQ(info->Members[0]->Name, row.First);
        // The last id shows that the numbering has neither gaps nor repeats at the end: with 118
        // members it is 0x090B2000 + 117 = 0x090B2075, with 13 it is 0x090B300C.
        EXPECT_EQ(info->Members[row.Count - 1]->MemberId, row.ClassId + row.Count - 1);
    }
}

TEST(PlugGameplayRegistryTest, SocketNamesAreNamed)
{
    // Compared as text, since the socket's name is spelt differently from the variable:
    // "Diff_Energy" has an underscore.
    EXPECT_STREQ(PlugCharVisModel_SocketDiffEnergy.GetName(), "Diff_Energy");
    EXPECT_STREQ(PlugCharVisModel_SocketWeaponMuzzle.GetName(), "WeaponMuzzle");
}

} // namespace
