#pragma once
// CPlugCustomBulletModel: the compact copy of a bullet model that an item's
// action model keeps: only the values a weapon needs. The action model
// creates, stores (Archive, with the version it writes in front of its list)
// and releases them; the class has no chunk of its own.
//
// The nod lists hold counted references, but the destructor frees only their
// storage: the owner calls ReleaseLists first.

#include "FastBuffer.h"
#include "FastString.h"
#include "MwId.h"
#include "MwNod.h"

class CPlugBulletModel;

constexpr u32 PlugClassId_CustomBulletModel = 0x09103000u;
constexpr u32 PlugCustomBullet_CurrentVersion = 19;

// What steers a bullet after it is fired.
enum EPlugGuidanceKind : u32
{
    PlugGuidance_None = 0,
    PlugGuidance_Homing = 1,
    PlugGuidance_Keyboard = 2,
    PlugGuidance_Mouse = 3,
};

// A list of counted nods in a custom model's stream: u32 10 (not checked when
// read), u32 count, then the nods. Reading releases what the list held; false
// when the count cannot be read or the stream cannot hold it.
bool PlugCustomModel_ArchiveNodList(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods);
// Whether version is one this program reads (at most current); otherwise a
// line is logged naming what and the read-failure path is taken.
bool PlugCustomModel_CheckVersion(u32 version, u32 current, const char* what);

class CPlugCustomBulletModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCustomBulletModel, CMwNod)
public:
    CPlugCustomBulletModel();
    ~CPlugCustomBulletModel() override;

    // Copies the bullet model's values (nothing for null). The lists are not
    // touched; an identifier whose chain of nods is incomplete is kept.
    void InitFromBulletModel(const CPlugBulletModel* bullet);
    // Reads or writes the fields at version (19 when writing). A version above
    // 19 fails the read, leaving the fields as they were.
    void Archive(CClassicArchive* archive, u32 version);
    void ReleaseLists();

    CFastString Name;
    // The fields the constructor of the game leaves unset start at 0 here, so
    // that two saves of a new custom bullet are byte-identical.
    f32 BulletSpeed = 0.0f;
    f32 Mass = 0.0f;
    f32 BulletRadius = 0.0f;
    f32 FluidFriction = 0.0f;
    f32 LifeTime = 0.0f;
    f32 LifeTimeAfterFirstImpact = 0.0f;
    u32 ExplosionOnEndLife = 0;
    u32 ExplosionOnImpactCount = 0;
    u32 ExplosionOnImpactOnlyOnTechWall = 0;
    f32 ImpactBouncingN = 0.0f;
    f32 ImpactBouncingT = 0.0f;
    u32 Flag61 = 1;
    u32 ExtraFlag = 1;
    u32 Flag64 = 1;
    u32 FireBulletPattern_Mode = 0;
    f32 ExplosionDetectionRadius_Resting = 0.0f;
    u32 ExplosionOnAllPlayers = 0; // the bullet model's real, kept as its 4 bytes
    f32 ExplosionBlowValue = 0.0f;
    f32 ExplosionBlowRadius = 0.0f;
    f32 ExplosionBlowRadiusAttenuation = 0.0f;
    f32 ExplosionBlowVerticalScale = 1.0f;
    s32 ExplosionDamageValue = 0;
    f32 ExplosionDamageRadius = 0.0f;
    f32 ExplosionDamageRadiusAttenuation = 0.0f;
    f32 ExplosionElectroPulseValue = 0.0f;
    u32 FireBulletPattern_SpiralHatchetNet_BulletCount = 0;
    f32 FireBulletPattern_SpiralHatchetNet_Radius = 0.0f;
    f32 FireBulletPattern_SpiralHatchetNet_SpinPerSecond = 0.0f;
    f32 FireBulletPattern_InitialBlendDuration = 0.0f;
    u32 FireBulletPattern_ApexRegroup = 0;
    f32 FireBulletPattern_ApexRegroup_MinApexTime = 0.0f;
    u32 FireBulletPattern_RotateOddBulletsCounterClockwise = 0;
    u32 FireBulletCount = 0;
    f32 FireBulletDispersionAngleDeg = 0.0f;
    f32 FireBulletCountSpeedCoef = 0.0f;
    u32 GuidanceKind = PlugGuidance_None;
    f32 HomingDist = 0.0f;
    f32 HomingMaxAnglularSpeed = 90.0f;
    f32 HomingPeriod = 0.1f;
    u32 HomingLockDuration = 500;
    f32 GuidedAngularSpeed = 90.0f;
    u32 GuidedMinLifeTime = 500;
    u32 IsFlare = 0;
    f32 FlareAttractionRadius = 50.0f;
    f32 FlareExplosionRadius = 2.0f;
    u32 IsWard = 0;
    f32 WardRadius = 50.0f;
    CMwId SoundAliveId;
    CMwId ExplosionSoundId;
    CMwId SoundFireId;
    CMwId ImpactBounceSoundId;
    CMwId SoundIsHomingId;
    f32 ExtraReal[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}; // ExtraReal0 to ExtraReal4
    CFastBuffer<CMwNod*> AliveParticleEmitterSubModels;
    CFastBuffer<CMwNod*> ExplosionParticleEmitterSubModels;
};

// The guidance a bullet type gives a custom bullet.
u32 PlugCustomBullet_GuidanceOfBulletType(u32 bulletType);
