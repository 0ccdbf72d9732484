#include "PlugGameplayRegistry.h"

#include "MwClassInfo.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBulletModel.h"
#include "PlugCamControlModel.h"
#include "PlugCamShakeModel.h"
#include "PlugCharPhyMaterial.h"
#include "PlugCharPhyMaterials.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharPhyRecoilModel.h"
#include "PlugCharPhySpecialProperty.h"
#include "PlugCharVisModel.h"
#include "PlugCharVisModelCustom.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"
#include "PlugDynaPointModel.h"
#include "PlugFxHdrScalesTech3.h"
#include "PlugFxLensDirtGen.h"
#include "PlugFxLensFlareArray.h"
#include "PlugFxLightning.h"
#include "PlugFxWindOnDecal.h"
#include "PlugGameSkin.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleGpuVortex.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBulletModel.h"
#include "PlugCamShakeModel.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"
#include "PlugDynaPointModel.h"
#include "PlugFxHdrScalesTech3.h"
#include "PlugFxLensDirtGen.h"
#include "PlugFxLensFlareArray.h"
#include "PlugFxLightning.h"
#include "PlugFxWindOnDecal.h"
#include "PlugGameSkin.h"
#include "PlugIconIndex.h"
#include "PlugMoodSetting.h"
#include "PlugParticleSplashModel.h"
#include "PlugScriptWithSettings.h"
#include "PlugShieldEmitterModel.h"
#include "PlugShieldModel.h"
#include "PlugTrafficObjectParams.h"
#include "PlugTriggerAction.h"
#include "PlugTurret.h"
#include "PlugVehicleCamInternalVisOffset.h"
#include "PlugVehicleCameraHmdExternalModel.h"
#include "PlugVehicleCameraInternalModel.h"
#include "PlugVehicleCameraRace2Model.h"
#include "PlugVehicleCameraRace3Model.h"
#include "PlugVehicleCameraRaceModel.h"
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehicleVisEmitterModel.h"
#include "PlugVehicleVisGeomModel.h"
#include "PlugVehicleVisModel.h"
#include "PlugVehicleVisModelShared.h"
#include "PlugVehicleVisPartNames.h"
#include "PlugVisEntFxModel.h"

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
PLUG_GAMEPLAY_RECORD(CharModel_Record, 0x09120000, NodInfo, CMwNod, "CPlugCharModel", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless0910E000_Record, 0x0910E000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless09117000_Record, 0x09117000, NodInfo, CMwNod, "", Abstract, nullptr);
PLUG_GAMEPLAY_RECORD(VehiclePhyModel_Record, 0x090EA000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090EB000_Record, 0x090EB000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090EC000_Record, 0x090EC000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090ED000_Record, 0x090ED000, &Nameless090EB000_Record, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless09094000_Record, 0x09094000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Nameless090F1000_Record, 0x090F1000, NodInfo, CMwNod, "", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(VehiclePhyModelCustom_Record, 0x0911E000, NodInfo, CMwNod, "CPlugVehiclePhyModelCustom", Creatable, "VehiclePhyModelCustom.Hvk");
PLUG_GAMEPLAY_RECORD(DataTape_Record, 0x090CE000, NodInfo, CMwNod, "CPlugDataTape", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FogVolume_Record, 0x090D4000, PlugInfo, CPlug, "CPlugFogVolume", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FogVolumeBox_Record, 0x090D5000, &FogVolume_Record, CPlug, "CPlugFogVolumeBox", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Probe_Record, 0x09106000, PlugInfo, CPlug, "CPlugProbe", Creatable, "PlugProbe.Hvk");
PLUG_GAMEPLAY_RECORD(SimuDump_Record, 0x0905D000, NodInfo, CMwNod, "CPlugSimuDump", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(FlockModel_Record, 0x090E5000, NodInfo, CMwNod, "CPlugFlockModel", Creatable, "PlugFlockModel.Hvk");
PLUG_GAMEPLAY_RECORD(Spline3D_Record, 0x090CF000, NodInfo, CMwNod, "CPlugSpline3D", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TrafficPathSquares_Record, 0x090D0000, NodInfo, CMwNod, "CPlugTrafficPathSquares", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TrafficZoneSquares_Record, 0x090D2000, NodInfo, CMwNod, "CPlugTrafficZoneSquares", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TrafficShapedTrajectory_Record, 0x090DD000, NodInfo, CMwNod, "CPlugTrafficShapedTrajectory", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TrafficFlowDescriptor_Record, 0x090DE000, NodInfo, CMwNod, "CPlugTrafficFlowDescriptor", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TrafficGraph_Record, 0x090DF000, NodInfo, CMwNod, "CPlugTrafficGraph", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(BodyGraph_Record, 0x09100000, NodInfo, CMwNod, "CPlugBodyGraph", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(BodyPath_Record, 0x090F0000, NodInfo, CMwNod, "CPlugBodyPath", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(TimedPixelArray_Record, 0x090BD000, PlugInfo, CPlug, "CPlugTimedPixelArray", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(PolyLine3_Record, 0x09118000, NodInfo, CMwNod, "CPlugPolyLine3", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(Path_Record, 0x09119000, NodInfo, CMwNod, "CPlugPath", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(EntRecordData_Record, 0x0911F000, NodInfo, CMwNod, "CPlugEntRecordData", Creatable, nullptr);
PLUG_GAMEPLAY_RECORD(EntitySpawner_Record, 0x09123000, NodInfo, CMwNod, "CPlugEntitySpawner", Creatable, "EntitySpawner.Hvk");
PLUG_GAMEPLAY_RECORD(TrainModel_Record, 0x0911B000, NodInfo, CMwNod, "CPlugTrainModel", Creatable, "Train.Hvk");
PLUG_GAMEPLAY_RECORD(TrainWagonModel_Record, 0x0911C000, NodInfo, CMwNod, "CPlugTrainWagonModel", Creatable, "Wagon.hvk");
PLUG_GAMEPLAY_RECORD(TrainWagonModelCustom_Record, 0x09121000, NodInfo, CMwNod, "CPlugTrainWagonModelCustom", Creatable, "WagonCustom.Hvk");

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
    &CPlugBeamEmitterModel::ClassInfo,              // 10
    &CPlugBeamEmitterSubModel::ClassInfo,
    &CPlugShieldEmitterModel::ClassInfo,
    &CPlugFxLensFlareArray::ClassInfo,
    &CPlugFxLightning::ClassInfo,
    &CPlugFxWindOnDecal::ClassInfo,                 // 15
    &CPlugFxWindOnTreeSprite::ClassInfo,
    &CPlugFxHdrScales_Tech3::ClassInfo,
    &CPlugTriggerAction::ClassInfo,
    &CPlugCharVisModelCustom::ClassInfo,
    &CPlugCharVisModel::ClassInfo,                  // 20
    &CPlugCharPhyMaterial::ClassInfo,
    &CPlugCharPhyModelCustom::ClassInfo,
    &CharModel_Record,
    &CPlugCharPhyModel::ClassInfo,
    &CPlugCharPhyMaterials::ClassInfo,              // 25
    &CPlugCharPhyRecoilModel::ClassInfo,
    &CPlugCharPhySpecialProperty::ClassInfo,
    &CPlugVehicleVisEmitterModel::ClassInfo,
    &CPlugVehicleVisModelShared::ClassInfo,
    &CPlugVehicleVisGeomModel::ClassInfo,           // 30
    &CPlugVehicleVisModel::ClassInfo,
    &CPlugVehicleMaterialGroup::ClassInfo,
    &Nameless0910E000_Record,
    &Nameless09117000_Record,
    &VehiclePhyModel_Record,               // 35
    &Nameless090EB000_Record,
    &Nameless090EC000_Record,
    &Nameless090ED000_Record,
    &Nameless09094000_Record,
    &CPlugCamControlModel::ClassInfo,               // 40
    &CPlugVehicleCameraRaceModel::ClassInfo,
    &CPlugVehicleCameraRace2Model::ClassInfo,
    &CPlugVehicleCameraRace3Model::ClassInfo,
    &CPlugVehicleCameraInternalModel::ClassInfo,
    &CPlugVehicleCamInternalVisOffset::ClassInfo,   // 45
    &CPlugVehicleCameraHmdExternalModel::ClassInfo,
    &Nameless090F1000_Record,
    &VehiclePhyModelCustom_Record,
    &CPlugBulletModel::ClassInfo,
    &CPlugCustomBulletModel::ClassInfo,             // 50
    &CPlugCustomBeamModel::ClassInfo,
    &DataTape_Record,
    &FogVolume_Record,
    &FogVolumeBox_Record,
    &Probe_Record,                         // 55
    &SimuDump_Record,
    &FlockModel_Record,
    &Spline3D_Record,
    &TrafficPathSquares_Record,
    &CPlugTrafficObjectParams::ClassInfo,          // 60
    &TrafficZoneSquares_Record,
    &TrafficShapedTrajectory_Record,
    &TrafficFlowDescriptor_Record,
    &TrafficGraph_Record,
    &BodyGraph_Record,                     // 65
    &BodyPath_Record,
    &CPlugGameSkin::ClassInfo,
    &CPlugIconIndex::ClassInfo,
    &CPlugMoodSetting::ClassInfo,
    &TimedPixelArray_Record,               // 70
    &CPlugScriptWithSettings::ClassInfo,
    &CPlugCamShakeModel::ClassInfo,
    &CPlugTurret::ClassInfo,
    &CPlugShieldModel::ClassInfo,
    &CPlugVisEntFxModel::ClassInfo,                 // 75
    &PolyLine3_Record,
    &Path_Record,
    &EntRecordData_Record,
    &EntitySpawner_Record,
    &CPlugFxLensDirtGen::ClassInfo,                 // 80
    &CPlugDynaPointModel::ClassInfo,
    &TrainModel_Record,
    &TrainWagonModel_Record,
    &TrainWagonModelCustom_Record,
};

SMwIdStaticInitHook GameplayIdsHook;

void NameGameplayIds(s32 start)
{
    Plug_NameId(PlugCharVisModel_SocketDiffEnergy, "Diff_Energy", start);
    Plug_NameId(PlugCharVisModel_SocketWeaponMuzzle, "WeaponMuzzle", start);
    PlugVehicleVis_NameParts(start);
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
