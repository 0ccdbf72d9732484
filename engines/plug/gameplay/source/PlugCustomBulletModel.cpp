/*
 * Makes a reduced copy of a full bullet model and streams it in a versioned layout.
 * InitFromBulletModel takes plain values as they are, but folds the impact surface into a flag,
 * the bullet type into a guidance kind, and sounds into identifiers. Archive then reads or writes
 * those values, accepting older layouts on reading. The list and version helpers at the top also
 * serve the custom beam, so a change to them alters both formats.
 */
#include "PlugCustomBulletModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugBulletModel.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"

#include <cstring>

namespace
{

// The surface the custom bullet's tech-wall flag stands for.
constexpr u32 TechWallSurfaceId = 46;
constexpr u32 NodListMarker = 10;

// The identifier of nod, when there is one.
void CopyIdOf(CMwId& out, CMwNod* nod)
{
    // Both the nod and its identifier may be missing; out is written only when both are there.
    if (nod)
        if (CMwId* id = nod->GetIdPtr())
            out = *id;
}

// The sound of entry 0 of an impact model, or null.
CMwNod* Entry0Sound(CMwNod* impacts)
{
    // An impact model of another type, or one without entries, counts as having no sound, so entry
    // 0 is touched only after the count test.
    auto* typed = MwNod_Cast<CPlugParticleMaterialImpactModel>(impacts);
    if (!typed || typed->ImpactModels.GetCount() == 0)
        return nullptr;
    auto* entry = MwNod_Cast<CPlugParticleImpactModel>(typed->ImpactModels[0]);
    return entry ? entry->ImpactRefB : nullptr;
}

// Streams one guidance kind as a yes/no value. A true flag sets kind on reading; a false one
// leaves it alone, so that several flags read in turn can share the same kind without one erasing
// another. With flags 0, 1, 0 for homing, mouse and keyboard, kind ends as 3.
void ArchiveBoolSetting(CClassicArchive* archive, u32& kind, u32 whenTrue)
{
    u32 flag = kind == whenTrue;
    archive->DoBool(&flag);
    if (!archive->IsWriting && flag)
        kind = whenTrue;
}

} // namespace

bool PlugCustomModel_ArchiveNodList(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods)
{
    u32 marker = NodListMarker;
    archive->DoNat32(&marker);
    // The list's own size when writing; on reading, the stream's count replaces it.
    u32 count = nods.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The old references go before the slots are resized and nulled, or their counts would
        // never be given back. A read that fails below therefore leaves the former contents gone.
        MwNodBuffer_ReleaseAll(nods);
        // Each nod is taken as at least 4 bytes. The product is made in 64 bits because a count of
        // 0x40000000 would wrap to 0 in 32 bits and pass the check.
        if (!archive->CheckSizeRead(u64(count) * 4) || !nods.SetCount(count))
            return false;
        nods.Fill(nullptr);
    }
    // Each slot is null before it is read, so the counted read takes the
    // list's one reference on its nod.
    for (u32 i = 0; i < count; i++)
        archive->DoNodRef(nods[i]);
    return true;
}

bool PlugCustomModel_CheckVersion(u32 version, u32 current, const char* what)
{
    // Older versions pass; the Archive methods sort out which fields they hold. With current at
    // 19, version 19 passes and 20 is refused.
    if (version <= current)
        return true;
    ClassicLog_LogLinef("[CrashInfo] %s uses a unknown version %u (> %u)", what, version, current);
    // If this call returns, the false result makes the Archive methods leave before they touch a
    // field.
    ClassicArchive_OnReadFailure();
    return false;
}

u32 PlugCustomBullet_GuidanceOfBulletType(u32 bulletType)
{
    // Any type not listed, including a number outside the enumeration, gives an unguided bullet.
    switch (bulletType)
    {
        case PlugBulletType_ProjectileHoming:
            return PlugGuidance_Homing;
        case PlugBulletType_ProjectileGuidedKeyboard:
            return PlugGuidance_Keyboard;
        case PlugBulletType_ProjectileGuidedMouse:
            return PlugGuidance_Mouse;
        default:
            return PlugGuidance_None;
    }
}

CPlugCustomBulletModel::CPlugCustomBulletModel()
{
}

CPlugCustomBulletModel::~CPlugCustomBulletModel()
{
    // The owner released the references (ReleaseLists); only the storage is
    // left.
}

void CPlugCustomBulletModel::ReleaseLists()
{
    MwNodBuffer_ReleaseAll(AliveParticleEmitterSubModels);
    MwNodBuffer_ReleaseAll(ExplosionParticleEmitterSubModels);
}

// Overwrites the values in place and can be called again. ExtraFlag and ExtraReal have no source
// in the bullet model and keep what they had.
void CPlugCustomBulletModel::InitFromBulletModel(const CPlugBulletModel* bullet)
{
    if (!bullet)
        return;
    const CPlugBulletModel& b = *bullet;
    // A null name is replaced by an empty one before it reaches Set.
    const char* name = b.Id.GetName();
    Name.Set(name ? name : "");
    BulletSpeed = b.Speed;
    Mass = b.Mass;
    BulletRadius = b.BulletRadius;
    FluidFriction = b.FluidFriction;
    LifeTime = b.LifeTime;
    LifeTimeAfterFirstImpact = b.LifeTimeAfterFirstImpact;
    ExplosionOnEndLife = b.ExplosionOnEndLife;
    ExplosionOnImpactCount = b.ExplosionOnImpactCount;
    // Two source fields become one flag. An impact count of 2 limited to surface 46 gives 1; a
    // count of 2 limited to another surface gives 0, as does a count of 0 whatever the surface.
    ExplosionOnImpactOnlyOnTechWall =
        b.ExplosionOnImpactCount != 0 && b.ExplosionOnImpactCountOnlyOnMaterialId == TechWallSurfaceId;
    ImpactBouncingN = b.ImpactBouncingN;
    ImpactBouncingT = b.ImpactBouncingT;
    Flag61 = b.Flag61;
    Flag64 = b.Flag64;
    FireBulletPattern_Mode = b.FireBulletPattern_Mode;
    ExplosionDetectionRadius_Resting = b.ExplosionDetectionRadius_Resting;
    ExplosionOnAllPlayers = b.ExplosionOnAllPlayers;
    ExplosionBlowValue = b.ExplosionBlowValue;
    ExplosionBlowRadius = b.ExplosionBlowRadius;
    ExplosionBlowRadiusAttenuation = b.ExplosionBlowRadiusAttenuation;
    ExplosionBlowVerticalScale = b.ExplosionBlowVerticalScale;
    ExplosionDamageValue = b.ExplosionDamageValue;
    ExplosionDamageRadius = b.ExplosionDamageRadius;
    ExplosionDamageRadiusAttenuation = b.ExplosionDamageRadiusAttenuation;
    ExplosionElectroPulseValue = b.ExplosionElectroPulseValue;
    FireBulletPattern_SpiralHatchetNet_BulletCount = b.FireBulletPattern_SpiralHatchetNet_BulletCount;
    FireBulletPattern_SpiralHatchetNet_Radius = b.FireBulletPattern_SpiralHatchetNet_Radius;
    FireBulletPattern_SpiralHatchetNet_SpinPerSecond = b.FireBulletPattern_SpiralHatchetNet_SpinPerSecond;
    FireBulletPattern_InitialBlendDuration = b.FireBulletPattern_InitialBlendDuration;
    FireBulletPattern_ApexRegroup = b.FireBulletPattern_ApexRegroup;
    FireBulletPattern_ApexRegroup_MinApexTime = b.FireBulletPattern_ApexRegroup_MinApexTime;
    FireBulletPattern_RotateOddBulletsCounterClockwise = b.FireBulletPattern_RotateOddBulletsCounterClockwise;
    FireBulletCount = b.FireBulletCount;
    FireBulletDispersionAngleDeg = b.FireBulletDispersionAngleDeg;
    FireBulletCountSpeedCoef = b.FireBulletCountSpeedCoef;
    // The bullet type itself is not kept, only the steering it implies:
    // PlugBulletType_ProjectileGuidedMouse becomes PlugGuidance_Mouse.
    GuidanceKind = PlugCustomBullet_GuidanceOfBulletType(b.BulletType);
    HomingDist = b.HomingDist;
    HomingMaxAnglularSpeed = b.HomingMaxAnglularSpeed;
    HomingPeriod = b.HomingPeriod;
    HomingLockDuration = b.HomingLockDuration;
    GuidedAngularSpeed = b.GuidedAngularSpeed;
    GuidedMinLifeTime = b.GuidedMinLifeTime;
    IsFlare = b.IsFlare;
    FlareAttractionRadius = b.FlareAttractionRadius;
    FlareExplosionRadius = b.FlareExplosionRadius;
    IsWard = b.IsWard;
    WardRadius = b.WardRadius;
    // Only identifiers are copied, so this object holds no reference on the sounds. The explosion
    // and bounce sounds come from entry 0 of their impact models, the other three straight from
    // the bullet. On a second call, a bullet without a fire sound leaves the earlier SoundFireId
    // in place.
    CopyIdOf(SoundAliveId, b.SoundAlive);
    CopyIdOf(ExplosionSoundId, Entry0Sound(b.ExplosionBullet));
    CopyIdOf(SoundFireId, b.SoundFire);
    CopyIdOf(ImpactBounceSoundId, Entry0Sound(b.ImpactBounce));
    CopyIdOf(SoundIsHomingId, b.SoundIsHoming);
}

void CPlugCustomBulletModel::Archive(CClassicArchive* archive, u32 version)
{
    if (archive->IsWriting)
        version = PlugCustomBullet_CurrentVersion;
    else if (!PlugCustomModel_CheckVersion(version, PlugCustomBullet_CurrentVersion, "CustomBullet"))
        return;
    // The order of the calls is the stream's layout, and it differs from the order of the members:
    // ExplosionBlowRadius comes before ExplosionBlowValue here. Fields up to the two lists are
    // present in every version.
    archive->DoString(&Name);
    archive->DoReal(&BulletSpeed);
    archive->DoReal(&Mass);
    archive->DoReal(&BulletRadius);
    archive->DoReal(&FluidFriction);
    archive->DoReal(&LifeTime);
    archive->DoBool(&ExplosionOnEndLife);
    archive->DoNat32(&ExplosionOnImpactCount);
    archive->DoBool(&ExplosionOnImpactOnlyOnTechWall);
    archive->DoNat32(&FireBulletPattern_Mode);
    archive->DoReal(&ExplosionDetectionRadius_Resting);
    archive->DoReal(&ExplosionBlowRadius);
    archive->DoReal(&ExplosionBlowValue);
    archive->DoReal(&ExplosionDamageRadius);
    archive->DoNat32(&FireBulletPattern_SpiralHatchetNet_BulletCount);
    archive->DoReal(&FireBulletPattern_SpiralHatchetNet_Radius);
    archive->DoReal(&FireBulletPattern_SpiralHatchetNet_SpinPerSecond);
    archive->DoReal(&FireBulletPattern_InitialBlendDuration);
    archive->DoBool(&FireBulletPattern_ApexRegroup);
    archive->DoReal(&FireBulletPattern_ApexRegroup_MinApexTime);
    archive->DoBool(&FireBulletPattern_RotateOddBulletsCounterClockwise);
    archive->DoNat32(&FireBulletCount);
    archive->DoReal(&FireBulletDispersionAngleDeg);
    archive->DoReal(&FireBulletCountSpeedCoef);
    SoundAliveId.Archive(archive);
    ExplosionSoundId.Archive(archive);
    SoundFireId.Archive(archive);
    // The lists stand between the common fields and the versioned ones. When one fails, the fields
    // above are already replaced and those below keep their values.
    if (!PlugCustomModel_ArchiveNodList(archive, AliveParticleEmitterSubModels) ||
        !PlugCustomModel_ArchiveNodList(archive, ExplosionParticleEmitterSubModels))
        return;
    if (version >= 1)
    {
        archive->DoReal(&ExplosionBlowRadiusAttenuation);
        archive->DoInteger(&ExplosionDamageValue);
        archive->DoReal(&ExplosionDamageRadiusAttenuation);
        // Versions 1 and 2 hold three more numbers here that have no field. They must still be
        // consumed, or LifeTimeAfterFirstImpact would be read from the first of them.
        if (version <= 2)
            for (int i = 0; i < 3; i++)
            {
                u32 dropped = 0;
                archive->DoNat32(&dropped);
            }
        archive->DoReal(&LifeTimeAfterFirstImpact);
    }
    if (version >= 2)
    {
        archive->DoReal(&ImpactBouncingN);
        archive->DoReal(&ImpactBouncingT);
    }
    if (version >= 4)
    {
        // Versions 4 to 18 store guidance as separate flags. Writing uses version 19, so these
        // flags are met only when reading older streams.
        if (version <= 18)
            ArchiveBoolSetting(archive, GuidanceKind, PlugGuidance_Homing);
        archive->DoReal(&HomingDist);
        archive->DoReal(&HomingMaxAnglularSpeed);
        archive->DoReal(&HomingPeriod);
    }
    if (version >= 5)
        archive->DoBool(&Flag61);
    if (version >= 6)
        archive->DoReal(&ExplosionBlowVerticalScale);
    if (version >= 7)
        ImpactBounceSoundId.Archive(archive);
    // ExtraReal arrives in two parts: four values here and the fifth from version 14. A version-10
    // stream leaves ExtraReal[4] as it was.
    if (version >= 8)
        for (int i = 0; i < 4; i++)
            archive->DoReal(&ExtraReal[i]);
    if (version >= 9)
        archive->DoBool(&ExtraFlag);
    if (version >= 10)
        archive->DoBool(&Flag64);
    if (version >= 11)
        archive->DoBool(&ExplosionOnAllPlayers);
    if (version >= 12)
        archive->DoBool(&IsFlare);
    if (version >= 13)
    {
        archive->DoReal(&FlareAttractionRadius);
        archive->DoReal(&FlareExplosionRadius);
    }
    if (version >= 14)
    {
        SoundIsHomingId.Archive(archive);
        archive->DoReal(&ExtraReal[4]);
    }
    if (version >= 15)
    {
        // Read after the homing flag, so mouse guidance wins if a stream sets both.
        if (version <= 18)
            ArchiveBoolSetting(archive, GuidanceKind, PlugGuidance_Mouse);
        archive->DoReal(&GuidedAngularSpeed);
    }
    if (version >= 16)
        archive->DoNat32(&HomingLockDuration);
    if (version >= 17)
    {
        archive->DoBool(&IsWard);
        archive->DoReal(&WardRadius);
    }
    // Version 18 is the first with a keyboard flag and the last with any guidance flag, hence a
    // test for equality rather than a range. Being read last, this flag overrides the other two.
    if (version >= 18)
    {
        // The game's own format does not store the guidance at version 19:
        // a version-19 list keeps the kind the object had.
        if (version == 18)
            ArchiveBoolSetting(archive, GuidanceKind, PlugGuidance_Keyboard);
        archive->DoNat32(&GuidedMinLifeTime);
    }
}

MW_DEFINE_CLASS(CPlugCustomBulletModel, PlugClassId_CustomBulletModel, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugCustomBulletModel);

MW_BEGIN_MEMBERS(CPlugCustomBulletModel)
    MW_MEMBER(0, Real, "BulletSpeed", BulletSpeed, MwMemberFlags_ReadWrite, 0x2F80),
MW_END_MEMBERS(CPlugCustomBulletModel);
