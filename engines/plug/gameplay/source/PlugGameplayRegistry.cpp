/*
 * Lists the gameplay classes in registry order and hands them to the class registry, along with a
 * hook that names their ids. Most rows point to the ClassInfo of a class defined elsewhere; two
 * point to records built here by PLUG_GAMEPLAY_RECORD, for classes that have an id and a parent
 * but no C++ type of their own. PlugGameplay_RegisterClasses registers the rows first and installs
 * the hook second. PlugGameplay_GetRegistryRows gives the same array to other code.
 */
#include "PlugGameplayRegistry.h"

#include "MwClassInfo.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBodyGraph.h"
#include "PlugBodyPath.h"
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
#include "PlugDataTape.h"
#include "PlugDynaPointModel.h"
#include "PlugEntRecordData.h"
#include "PlugEntitySpawner.h"
#include "PlugFlockModel.h"
#include "PlugFogVolume.h"
#include "PlugFogVolumeBox.h"
#include "PlugFxHdrScalesTech3.h"
#include "PlugFxLensDirtGen.h"
#include "PlugFxLensFlareArray.h"
#include "PlugFxLightning.h"
#include "PlugFxWindOnDecal.h"
#include "PlugGameSkin.h"
#include "PlugIconIndex.h"
#include "PlugMoodSetting.h"
#include "PlugNameless09094000.h"
#include "PlugNameless090EB000.h"
#include "PlugNameless090EC000.h"
#include "PlugNameless090ED000.h"
#include "PlugNameless090F1000.h"
#include "PlugNameless0910E000.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleGpuVortex.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugParticleSplashModel.h"
#include "PlugPath.h"
#include "PlugPolyLine3.h"
#include "PlugProbe.h"
#include "PlugScriptWithSettings.h"
#include "PlugShieldEmitterModel.h"
#include "PlugShieldModel.h"
#include "PlugSimuDump.h"
#include "PlugSpline3D.h"
#include "PlugTimedPixelArray.h"
#include "PlugTrafficFlowDescriptor.h"
#include "PlugTrafficGraph.h"
#include "PlugTrafficObjectParams.h"
#include "PlugTrafficPathSquares.h"
#include "PlugTrafficShapedTrajectory.h"
#include "PlugTrafficZoneSquares.h"
#include "PlugTrainModel.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "PlugTriggerAction.h"
#include "PlugTurret.h"
#include "PlugVehicleCamInternalVisOffset.h"
#include "PlugVehicleCameraHmdExternalModel.h"
#include "PlugVehicleCameraInternalModel.h"
#include "PlugVehicleCameraRace2Model.h"
#include "PlugVehicleCameraRace3Model.h"
#include "PlugVehicleCameraRaceModel.h"
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehiclePhyModel.h"
#include "PlugVehiclePhyModelCustom.h"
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
    // Base is default-constructed, so the nod starts with its base's default values. The record is
    // passed in because one C++ type serves every record that shares a Base.
    explicit CPlugGameplayRecordNod(CMwClassInfo* info) : Info(info) {}
    // Without this override the nod would answer with the class info of Base, and its own class id
    // would be lost.
    CMwClassInfo* GetClassInfo() const override { return Info; }

private:
    // Points to a record and does not own it; the records made by the macro are globals and
    // outlive their nods.
    CMwClassInfo* Info;
};

// The record is a template argument because a create function takes no parameters. Each record
// thus gets a function of its own that already knows which info to pass on.
template <CMwClassInfo* Info, class Base>
CMwNod* CreateRecordNod()
{
    return new CPlugGameplayRecordNod<Base>(Info);
}

template <CMwClassInfo* Info, class Base, u32 Kind>
constexpr MwClassCreateFunction RecordCreateFunction()
{
    // An abstract record gets a null create function. As the test is made at compile time, the
    // other branch is not instantiated, so no nod type is built for an abstract row.
    if constexpr (Kind == MwClass_Abstract)
        return nullptr;
    else
        return &CreateRecordNod<Info, Base>;
}

// One table shared by all records made here: a null pointer with a count of 0, so a walk over it
// ends at once. It is initialized at compile time, as the records are, so it does not depend on
// the order in which source files are initialized.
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

// The kind is given to the macro as a template argument and must be a compile-time constant. Both
// rows below use this one, so their create functions are null.
constexpr u32 Abstract = MwClass_Abstract;
// The parent record has to match the C++ Base passed beside it: here CMwNod's info goes with
// CMwNod. If they differed, a cast by class id could reach a type the nod is not built from.
constexpr CMwClassInfo* NodInfo = &CMwNod::ClassInfo;

} // namespace

// Rows without their data yet, in registry order. Classes that register the
// empty name keep this program's name in the variable.
PLUG_GAMEPLAY_RECORD(CharModel_Record, 0x09120000, NodInfo, CMwNod, "CPlugCharModel", Abstract, nullptr);
// The class has an empty name, so a search by name cannot tell it from others without one; its id
// 0x09117000 is what identifies it.
PLUG_GAMEPLAY_RECORD(Nameless09117000_Record, 0x09117000, NodInfo, CMwNod, "", Abstract, nullptr);

// Both ids are defined here without a name and receive it in NameGameplayIds. Code that compares
// sockets with them has to run after that.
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
    &CPlugNameless0910E000::ClassInfo,
    &Nameless09117000_Record,
    &CPlugVehiclePhyModel::ClassInfo,               // 35
    &CPlugNameless090EB000::ClassInfo,
    &CPlugNameless090EC000::ClassInfo,
    &CPlugNameless090ED000::ClassInfo,
    &CPlugNameless09094000::ClassInfo,
    &CPlugCamControlModel::ClassInfo,               // 40
    &CPlugVehicleCameraRaceModel::ClassInfo,
    &CPlugVehicleCameraRace2Model::ClassInfo,
    &CPlugVehicleCameraRace3Model::ClassInfo,
    &CPlugVehicleCameraInternalModel::ClassInfo,
    &CPlugVehicleCamInternalVisOffset::ClassInfo,   // 45
    &CPlugVehicleCameraHmdExternalModel::ClassInfo,
    &CPlugNameless090F1000::ClassInfo,
    &CPlugVehiclePhyModelCustom::ClassInfo,
    &CPlugBulletModel::ClassInfo,
    &CPlugCustomBulletModel::ClassInfo,             // 50
    &CPlugCustomBeamModel::ClassInfo,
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
    &CPlugIconIndex::ClassInfo,
    &CPlugMoodSetting::ClassInfo,
    &CPlugTimedPixelArray::ClassInfo,               // 70
    &CPlugScriptWithSettings::ClassInfo,
    &CPlugCamShakeModel::ClassInfo,
    &CPlugTurret::ClassInfo,
    &CPlugShieldModel::ClassInfo,
    &CPlugVisEntFxModel::ClassInfo,                 // 75
    &CPlugPolyLine3::ClassInfo,
    &CPlugPath::ClassInfo,
    &CPlugEntRecordData::ClassInfo,
    &CPlugEntitySpawner::ClassInfo,
    &CPlugFxLensDirtGen::ClassInfo,                 // 80
    &CPlugDynaPointModel::ClassInfo,
    &CPlugTrainModel::ClassInfo,
    &CPlugTrainWagonModel::ClassInfo,
    &CPlugTrainWagonModelCustom::ClassInfo,
};

// Has static storage because it is passed by reference on installation and may be needed long
// after PlugGameplay_RegisterClasses returns.
SMwIdStaticInitHook GameplayIdsHook;

// Does not look at start but passes it on unchanged, so one list of names serves every value the
// hook is called with. A further gameplay id needs its line here, or it stays unnamed.
void NameGameplayIds(s32 start)
{
    Plug_NameId(PlugCharVisModel_SocketDiffEnergy, "Diff_Energy", start);
    Plug_NameId(PlugCharVisModel_SocketWeaponMuzzle, "WeaponMuzzle", start);
    // The vehicle part names are kept in their own source file but share this hook, so they are
    // named together with the two sockets.
    PlugVehicleVis_NameParts(start);
}

} // namespace

// The count comes from the array's own size, 84 for the rows above, so adding a row needs no
// second edit. count is written without a test and must not be null. The array is static: the
// caller reads it and does not free it.
CMwClassInfo* const* PlugGameplay_GetRegistryRows(u32* count)
{
    *count = u32(sizeof(Rows) / sizeof(Rows[0]));
    return Rows;
}

void PlugGameplay_RegisterClasses()
{
    // A class takes part in this registration only through its row; defining its ClassInfo is not
    // enough. The rows are passed in array order, so moving one changes the registry order.
    CMwClassInfo_RegisterList(Rows, u32(sizeof(Rows) / sizeof(Rows[0])));
    // Only the function and its storage are handed over here. The names themselves are set when
    // NameGameplayIds is called.
    Plug_InstallIdHook(GameplayIdsHook, &NameGameplayIds);
}
