#include "PlugGameplayRegistry.h"

#include "MwClassInfo.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleGpuVortex.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugGameSkin.h"
#include "PlugParticleSplashModel.h"
#include "PlugTrafficObjectParams.h"
#include "PlugEntitySpawner.h"
#include "PlugFlockModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainModel.h"
#include "PlugBodyGraph.h"
#include "PlugTrafficGraph.h"
#include "PlugTrafficFlowDescriptor.h"
#include "PlugTrafficShapedTrajectory.h"
#include "PlugTrafficZoneSquares.h"
#include "PlugTrafficPathSquares.h"
#include "PlugSpline3D.h"
#include "PlugSimuDump.h"
#include "PlugDataTape.h"
#include "PlugProbe.h"
#include "PlugFogVolume.h"
#include "PlugFogVolumeBox.h"
#include "PlugBodyPath.h"
#include "PlugTimedPixelArray.h"
#include "PlugEntRecordData.h"
#include "PlugPath.h"
#include "PlugPolyLine3.h"

namespace
{

// A nod of a class that has its record only: it answers the record it was made
// for, and carries no field besides its base's. Base is the C++ class of the
// nearest built ancestor, so that a cast by class id to that ancestor is sound.
template <class Base>
class CPlugGameplayRecordNod final : public Base
{
public:
    explicit CPlugGameplayRecordNod(CMwClassInfo* info) : Info(info) {}
    CMwClassInfo* GetClassInfo() const override { return Info; }

private:
    CMwClassInfo* Info;
};

template <CMwClassInfo* Info, class Base>
CMwNod* CreateRecordNod()
{
    return new CPlugGameplayRecordNod<Base>(Info);
}

template <CMwClassInfo* Info, class Base, u32 Kind>
constexpr MwClassCreateFunction RecordCreateFunction()
{
    if constexpr (Kind == MwClass_Abstract)
        return nullptr;
    else
        return &CreateRecordNod<Info, Base>;
}

constinit const SMwChunkTable NoChunks = {nullptr, 0};

} // namespace

// One record: Var is the record, Base the C++ class its nods are made of.
// Records answer the chunk protocol from their (empty) tables.
#define PLUG_GAMEPLAY_RECORD(Var, classId, parentInfo, Base, name, kind, suffix)                              \
    extern CMwClassInfo Var;                                                                                  \
    constinit CMwClassInfo Var(classId, parentInfo, name, RecordCreateFunction<&Var, Base, kind>(), &NoChunks, \
                               suffix, nullptr, true)

namespace
{

constexpr u32 Creatable = MwClass_Creatable;
constexpr u32 Abstract = MwClass_Abstract;
CMwClassInfo* const NodInfo = &CMwNod::ClassInfo;
CMwClassInfo* const PlugInfo = &CPlug::ClassInfo;

} // namespace

// Rows without their data yet, in registry order. Classes that register the
// empty name keep this program's name in the variable.
PLUG_GAMEPLAY_RECORD(BeamEmitterModel_Record, 0x090B4000, NodInfo, CMwNod, "CPlugBeamEmitterModel", Creatable, "BeamModel.Hvk");
PLUG_GAMEPLAY_RECORD(BeamEmitterSubModel_Record, 0x09105000, NodInfo, CMwNod, "CPlugBeamEmitterSubModel", Creatable, "BeamModel.Hvk");
PLUG_GAMEPLAY_RECORD(ShieldEmitterModel_Record, 0x090CC000, NodInfo, CMwNod, "CPlugShieldEmitterModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FxLensFlareArray_Record, 0x090C1000, PlugInfo, CPlug, "CPlugFxLensFlareArray", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FxLightning_Record, 0x090D8000, PlugInfo, CPlug, "CPlugFxLightning", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FxWindOnDecal_Record, 0x090D9000, PlugInfo, CPlug, "CPlugFxWindOnDecal", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FxWindOnTreeSprite_Record, 0x090E1000, PlugInfo, CPlug, "CPlugFxWindOnTreeSprite", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FxHdrScalesTech3_Record, 0x090F5000, PlugInfo, CPlug, "CPlugFxHdrScales_Tech3", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TriggerAction_Record, 0x09104000, NodInfo, CMwNod, "CPlugTriggerAction", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(CharVisModelCustom_Record, 0x0910A000, NodInfo, CMwNod, "CPlugCharVisModelCustom", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharVisModel_Record, 0x090C7000, NodInfo, CMwNod, "CPlugCharVisModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhyMaterial_Record, 0x090CA000, NodInfo, CMwNod, "CPlugCharPhyMaterial", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhyModelCustom_Record, 0x090FC000, NodInfo, CMwNod, "CPlugCharPhyModelCustom", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharModel_Record, 0x09120000, NodInfo, CMwNod, "CPlugCharModel", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhyModel_Record, 0x090C9000, NodInfo, CMwNod, "CPlugCharPhyModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhyMaterials_Record, 0x090FB000, NodInfo, CMwNod, "CPlugCharPhyMaterials", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhyRecoilModel_Record, 0x090E0000, NodInfo, CMwNod, "CPlugCharPhyRecoilModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CharPhySpecialProperty_Record, 0x090F2000, NodInfo, CMwNod, "CPlugCharPhySpecialProperty", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleVisEmitterModel_Record, 0x090E6000, NodInfo, CMwNod, "CPlugVehicleVisEmitterModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleVisModelShared_Record, 0x090E8000, NodInfo, CMwNod, "CPlugVehicleVisModelShared", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleVisGeomModel_Record, 0x09114000, NodInfo, CMwNod, "CPlugVehicleVisGeomModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleVisModel_Record, 0x090E7000, NodInfo, CMwNod, "CPlugVehicleVisModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleMaterialGroup_Record, 0x090E9000, NodInfo, CMwNod, "CPlugVehicleMaterialGroup", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless0910E000_Record, 0x0910E000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless09117000_Record, 0x09117000, NodInfo, CMwNod, "", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(VehiclePhyModel_Record, 0x090EA000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090EB000_Record, 0x090EB000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090EC000_Record, 0x090EC000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090ED000_Record, 0x090ED000, &Nameless090EB000_Record, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless09094000_Record, 0x09094000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CamControlModel_Record, 0x0910C000, NodInfo, CMwNod, "CPlugCamControlModel", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCameraRaceModel_Record, 0x09112000, &CamControlModel_Record, CMwNod, "CPlugVehicleCameraRaceModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCameraRace2Model_Record, 0x090F6000, &CamControlModel_Record, CMwNod, "CPlugVehicleCameraRace2Model", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCameraRace3Model_Record, 0x090EF000, &CamControlModel_Record, CMwNod, "CPlugVehicleCameraRace3Model", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCameraInternalModel_Record, 0x090F7000, &CamControlModel_Record, CMwNod, "CPlugVehicleCameraInternalModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCamInternalVisOffset_Record, 0x09110000, NodInfo, CMwNod, "CPlugVehicleCamInternalVisOffset", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehicleCameraHmdExternalModel_Record, 0x09113000, &CamControlModel_Record, CMwNod, "CPlugVehicleCameraHmdExternalModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090F1000_Record, 0x090F1000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehiclePhyModelCustom_Record, 0x0911E000, NodInfo, CMwNod, "CPlugVehiclePhyModelCustom", Creatable, "VehiclePhyModelCustom.Hvk");
PLUG_GAMEPLAY_RECORD(BulletModel_Record, 0x090CD000, NodInfo, CMwNod, "CPlugBulletModel", Creatable, "Bullet.Hvk");
PLUG_GAMEPLAY_RECORD(CustomBulletModel_Record, 0x09103000, NodInfo, CMwNod, "CPlugCustomBulletModel", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(CustomBeamModel_Record, 0x09107000, NodInfo, CMwNod, "CPlugCustomBeamModel", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(IconIndex_Record, 0x09093000, NodInfo, CMwNod, "CPlugIconIndex", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(MoodSetting_Record, 0x090FE000, PlugInfo, CPlug, "CPlugMoodSetting", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(ScriptWithSettings_Record, 0x09083000, NodInfo, CMwNod, "CPlugScriptWithSettings", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(CamShakeModel_Record, 0x0910B000, NodInfo, CMwNod, "CPlugCamShakeModel", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Turret_Record, 0x0910F000, NodInfo, CMwNod, "CPlugTurret", Creatable, "Turret.Hvk");
PLUG_GAMEPLAY_RECORD(ShieldModel_Record, 0x09111000, NodInfo, CMwNod, "CPlugShieldModel", Creatable, "Shield.Hvk");
PLUG_GAMEPLAY_RECORD(VisEntFxModel_Record, 0x09115000, NodInfo, CMwNod, "CPlugVisEntFxModel", Creatable, "VisEntFx.Hvk");
PLUG_GAMEPLAY_RECORD(FxLensDirtGen_Record, 0x090CB000, NodInfo, CMwNod, "CPlugFxLensDirtGen", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(DynaPointModel_Record, 0x090D7000, NodInfo, CMwNod, "CPlugDynaPointModel", Creatable, nullptr);

CMwId PlugCharVisModel_SocketDiffEnergy;
CMwId PlugCharVisModel_SocketWeaponMuzzle;

namespace
{

// The registry order. The Plug engine's own list is in class-id order; these
// rows follow it in their own order. No two rows share a non-empty name, so a
// search by name finds the same class whichever order the lists take.
CMwClassInfo* const Rows[] = {
    &CPlugParticleEmitterSubModel::ClassInfo,       // 1
    &CPlugParticleGpuSpawn::ClassInfo,
    &CPlugParticleGpuModel::ClassInfo,
    &CPlugParticleEmitterSubModelGpu::ClassInfo,
    &CPlugParticleEmitterModel::ClassInfo,          // 5
    &CPlugParticleGpuVortex::ClassInfo,
    &CPlugParticleSplashModel::ClassInfo,
    &CPlugParticleImpactModel::ClassInfo,
    &CPlugParticleMaterialImpactModel::ClassInfo,
    &BeamEmitterModel_Record,              // 10
    &BeamEmitterSubModel_Record,
    &ShieldEmitterModel_Record,
    &FxLensFlareArray_Record,
    &FxLightning_Record,
    &FxWindOnDecal_Record,                 // 15
    &FxWindOnTreeSprite_Record,
    &FxHdrScalesTech3_Record,
    &TriggerAction_Record,
    &CharVisModelCustom_Record,
    &CharVisModel_Record,                  // 20
    &CharPhyMaterial_Record,
    &CharPhyModelCustom_Record,
    &CharModel_Record,
    &CharPhyModel_Record,
    &CharPhyMaterials_Record,              // 25
    &CharPhyRecoilModel_Record,
    &CharPhySpecialProperty_Record,
    &VehicleVisEmitterModel_Record,
    &VehicleVisModelShared_Record,
    &VehicleVisGeomModel_Record,           // 30
    &VehicleVisModel_Record,
    &VehicleMaterialGroup_Record,
    &Nameless0910E000_Record,
    &Nameless09117000_Record,
    &VehiclePhyModel_Record,               // 35
    &Nameless090EB000_Record,
    &Nameless090EC000_Record,
    &Nameless090ED000_Record,
    &Nameless09094000_Record,
    &CamControlModel_Record,               // 40
    &VehicleCameraRaceModel_Record,
    &VehicleCameraRace2Model_Record,
    &VehicleCameraRace3Model_Record,
    &VehicleCameraInternalModel_Record,
    &VehicleCamInternalVisOffset_Record,   // 45
    &VehicleCameraHmdExternalModel_Record,
    &Nameless090F1000_Record,
    &VehiclePhyModelCustom_Record,
    &BulletModel_Record,
    &CustomBulletModel_Record,             // 50
    &CustomBeamModel_Record,
    &CPlugDataTape::ClassInfo,
    &CPlugFogVolume::ClassInfo,
    &CPlugFogVolumeBox::ClassInfo,
    &CPlugProbe::ClassInfo,                         // 55
    &CPlugSimuDump::ClassInfo,
    &CPlugFlockModel::ClassInfo,
    &CPlugSpline3D::ClassInfo,
    &CPlugTrafficPathSquares::ClassInfo,
    &CPlugTrafficObjectParams::ClassInfo,          // 60
    &CPlugTrafficZoneSquares::ClassInfo,
    &CPlugTrafficShapedTrajectory::ClassInfo,
    &CPlugTrafficFlowDescriptor::ClassInfo,
    &CPlugTrafficGraph::ClassInfo,
    &CPlugBodyGraph::ClassInfo,                     // 65
    &CPlugBodyPath::ClassInfo,
    &CPlugGameSkin::ClassInfo,
    &IconIndex_Record,
    &MoodSetting_Record,
    &CPlugTimedPixelArray::ClassInfo,               // 70
    &ScriptWithSettings_Record,
    &CamShakeModel_Record,
    &Turret_Record,
    &ShieldModel_Record,
    &VisEntFxModel_Record,                 // 75
    &CPlugPolyLine3::ClassInfo,
    &CPlugPath::ClassInfo,
    &CPlugEntRecordData::ClassInfo,
    &CPlugEntitySpawner::ClassInfo,
    &FxLensDirtGen_Record,                 // 80
    &DynaPointModel_Record,
    &CPlugTrainModel::ClassInfo,
    &CPlugTrainWagonModel::ClassInfo,
    &CPlugTrainWagonModelCustom::ClassInfo,
};

SMwIdStaticInitHook GameplayIdsHook;

void NameGameplayIds(s32 start)
{
    Plug_NameId(PlugCharVisModel_SocketDiffEnergy, "Diff_Energy", start);
    Plug_NameId(PlugCharVisModel_SocketWeaponMuzzle, "WeaponMuzzle", start);
}

} // namespace

CMwClassInfo* const* PlugGameplay_GetRegistryRows(u32* count)
{
    *count = u32(sizeof(Rows) / sizeof(Rows[0]));
    return Rows;
}

void PlugGameplay_RegisterClasses()
{
    CMwClassInfo_RegisterList(Rows, u32(sizeof(Rows) / sizeof(Rows[0])));
    Plug_InstallIdHook(GameplayIdsHook, &NameGameplayIds);
}
