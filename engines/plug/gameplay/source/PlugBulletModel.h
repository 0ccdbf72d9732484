#pragma once
// CPlugBulletModel: one kind of projectile or ray a weapon fires: its kind,
// its flight, what it does on impact and at the end of its life, how the
// weapon fires it, its sounds, effects and crosshairs. Nothing here simulates
// bullets: the class holds the data and reads every older form of it.
//
// Older chunks held impact sounds, particles and decals in fields of their
// own; reading them moves each into entry 0 of the impact models.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugLibMaterial.h"

constexpr u32 PlugClassId_BulletModel = 0x090CD000u;

enum EPlugBulletType : u32
{
    PlugBulletType_Projectile = 0,
    PlugBulletType_Laser = 1,
    PlugBulletType_Beam = 2,
    PlugBulletType_TriLaser = 3,
    PlugBulletType_ProjectileHoming = 4,
    PlugBulletType_Spear = 5,
    PlugBulletType_ProjectileGuidedMouse = 6,
    PlugBulletType_ProjectileGuidedKeyboard = 7,
};

class CPlugBulletModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugBulletModel, CMwNod)
public:
    CPlugBulletModel();
    ~CPlugBulletModel() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    // The energy curve and the two sound-alive curves.
    void SetDefaultContent() override;

    CMwId Id;
    u32 BulletType = PlugBulletType_Projectile;
    f32 BulletRadius = 0.0f;
    f32 BulletVsRadiusMargin = 0.2f;
    u32 BulletVsMinAgeMs = 500;
    f32 Speed = 10.0f;
    f32 GunSpeedCoef = 0.0f;
    f32 GunSpeedCoefRatioMin = 0.2f;
    f32 GunSpeedCoefRatioMax = 2.0f;
    f32 RestSpeed = 1.0f;
    f32 Mass = 0.0f;
    f32 FluidFriction = 0.0f;
    f32 ImpactBouncingN = 0.0f;
    f32 ImpactBouncingT = 0.0f;
    f32 LifeTime = 5.0f;
    f32 LifeTimeAfterFirstImpact = 5.0f;
    f32 TrajectoryUTurnDistance = -1.0f;
    f32 BeamMaxLength = 50.0f;
    CMwNod* SpeedFromHorizonAngle = nullptr; // counted CFuncKeysReal
    u32 ExplosionOnImpactCount = 1;
    u32 ExplosionOnImpactCountOnlyOnMaterialId = PlugSurfaceId_Null;
    u32 ExplosionOnSurfaceMaterialId = PlugSurfaceId_Null;
    u32 ExplosionOnEndLife = 1;
    f32 ExplosionDetectionRadius_Resting = -1.0f;
    f32 ExplosionDetectionRadius_Flying = -1.0f;
    u32 ExplosionOnAllPlayers = 0; // a Real member stored through the bool primitive: kept as its bits
    u32 ExplosionOccultationTest = 0;
    f32 ExplosionEnergyWhenOccluded = 0.0f;
    CMwNod* ExplosionEnergyFromLifeTime = nullptr; // counted CFuncKeysReal
    u32 FireBulletCount = 1;
    f32 FireBulletDispersionAngleDeg = 0.0f;
    f32 FireBulletCountSpeedCoef = 1.0f;
    CFastBuffer<GmVec3> FireBulletSpreads;
    u32 FireBulletPattern_Mode = 0;
    u32 FireBulletPattern_OnlyVisual = 0;
    f32 FireBulletPattern_InitialBlendDuration = 0.0f;
    u32 FireBulletPattern_SpiralHatchetNet_BulletCount = 1;
    f32 FireBulletPattern_SpiralHatchetNet_Radius = 1.0f;
    f32 FireBulletPattern_SpiralHatchetNet_SpinPerSecond = 1.0f;
    CFastBuffer<GmVec3> FireBulletPattern_GrowingOffset_Offsets;
    u32 FireBulletPattern_RotateOddBulletsCounterClockwise = 0;
    u32 FireBulletPattern_ApexRegroup = 0;
    f32 FireBulletPattern_ApexRegroup_MinApexTime = 0.5f;
    u32 FireBulletPattern_ChaosSpiral_Spin = 0;              // not stored
    CFastBuffer<f32> FireBulletPattern_ChaosSpiral_Offsets; // not stored
    f32 HomingDist = 10.0f;
    // Below its member range (0.1 to 1): files hold it, so it is kept.
    f32 HomingPeriod = 0.05f;
    f32 HomingMaxAnglularSpeed = 90.0f;
    u32 HomingLockDuration = 500;
    f32 GuidedAngularSpeed = 90.0f;
    u32 GuidedMinLifeTime = 500;
    f32 GuidedRollAngleMax = 0.785398f;
    f32 TriLaserRadiusAtOneMeter_Zoom0 = 0.01f;
    f32 TriLaserRadiusAtOneMeter_Zoom1 = 0.01f;
    f32 TriLaserNearMissDist = 1.0f;
    f32 ProjectileNearMissDist = 0.0f;
    f32 ProjectileNearMissDelay = 1.0f;
    u32 ChargeDurationFull = 1000;
    u32 ChargeDurationStop = 300;
    f32 SpearLockDist = 1.0f;
    u32 IsFlare = 0;
    f32 FlareAttractionRadius = 50.0f;
    f32 FlareExplosionRadius = 2.0f;
    u32 IsWard = 0;
    f32 WardRadius = 50.0f;
    u32 MultiSphereDetection = 0;
    f32 ExplosionBlowValue = 10.0f;
    f32 ExplosionBlowRadius = 0.0f;
    f32 ExplosionBlowRadiusAttenuation = 0.0f;
    f32 ExplosionBlowVerticalScale = 1.0f;
    s32 ExplosionDamageValue = 1;
    f32 ExplosionDamageRadius = 0.0f;
    f32 ExplosionDamageRadiusAttenuation = 0.0f;
    f32 ExplosionElectroPulseValue = 0.0f;
    CMwNod* ExplosionRadiusCoefFromLifeTime = nullptr; // counted CFuncKeysReal
    u32 EndLifeWithoutExplosionOnMaterialId = PlugSurfaceId_Null;
    u32 FirePeriod = 100;
    u32 FireEnergyCost = 1000;
    u32 FireMaxEnergyStorage = 10000;
    u32 EnergyGainDelay = 0;
    u32 DefuserFirePeriod = 0;
    u32 DefuserMissAmmoLoss = 500;
    u32 Dq_AutoAim = 0;
    f32 Dq_AimIntertia = 0.0f;
    u32 HoldTriggerToPower = 0;
    CMwNod* SpeedFromTriggerDuration = nullptr; // counted CFuncKeysReal
    u32 AmmoCostDuringTriggerDuration = 0;
    CMwNod* SpreadCoefFormChargeDuration = nullptr; // counted CFuncKeysReal
    u32 Dq_ThisHitOtherBulletBonusDuration = 500;
    f32 Dq_ThisHitOtherBulletBonusAmmoCount = 1.0f;
    u32 Dq_OtherHitThisBulletBonusDuration = 0;
    f32 Dq_OtherHitThisBulletBonusAmmoCount = 0.0f;
    CMwId Dq_SpModelName;
    u32 Dq_SpChargeDuration = 5000;
    u32 Dq_SpInactivityDelayBeforeCharge = 1000;
    u32 Dq_FirstPersonCam = 0;
    GmVec3 Dq_FirstPersonCamOffset = {0.0f, 0.0f, 0.0f};
    f32 Dq_FirstPersonCamFov = -1.0f;
    u32 Dq_ProtectDuration = 0;
    u32 ShowImpactPos = 0;
    u32 Flag61 = 1;
    u32 Flag64 = 1;
    f32 HiddenDist = 0.0f;
    CMwNod* ImpactBounce = nullptr;    // counted CPlugParticleMaterialImpactModel
    CMwNod* ExplosionBullet = nullptr; // counted CPlugParticleMaterialImpactModel
    CMwNod* ExplosionSurface = nullptr; // counted CPlugParticleMaterialImpactModel
    CMwNod* SoundReloading = nullptr;  // counted CPlugSound
    CMwNod* SoundGauge = nullptr;      // counted CPlugSound
    CMwNod* SoundFire = nullptr;       // counted CPlugSound
    CMwNod* SoundAlive = nullptr;      // counted CPlugSound
    CMwNod* SoundIsHoming = nullptr;   // counted CPlugSound
    CMwNod* SoundAliveVolumeFromRemainingLifeTime = nullptr; // counted CFuncKeysReal
    CMwNod* SoundAlivePitchFromRemainingLifeTime = nullptr;  // counted CFuncKeysReal
    CMwNod* SoundFireVolumeFromRemainingAmmo = nullptr;      // counted CFuncKeysReal
    CMwNod* SoundFirePitchFromRemainingAmmo = nullptr;       // counted CFuncKeysReal
    GmVec3 SoundFireOffset = {0.0f, 0.0f, 1.0f};
    CMwNod* ParticleModelFire = nullptr;  // counted CPlugParticleEmitterModel
    CMwNod* ParticleModelAlive = nullptr; // counted CPlugParticleEmitterModel
    CMwNod* BeamVisualModel = nullptr;    // counted CPlugBeamEmitterModel
    GmVec3 VisualOffsetFirstPerson = {0.0f, 0.0f, 0.0f};
    f32 VisualOffsetDuration = 0.2f;
    f32 VisualOffsetDerivTimeOffset = 0.04f; // not stored
    u32 WarmUp = 1;                          // not stored
    CFastStringInt Name;
    CMwNod* BitmapLasersight = nullptr;        // counted CPlugBitmap
    CMwNod* BitmapCrosshair = nullptr;         // counted CPlugBitmap
    CMwNod* BitmapCrosshairTriLaser = nullptr; // counted CPlugBitmap
    CMwNod* Icon = nullptr;                    // counted CPlugBitmap
    f32 SizeXScreenPercent = 0.06f;
    f32 SizeYScreenPercent = 0.06f;
    f32 SizeXScreenPercentMax = 0.105f;
    f32 SizeYScreenPercentMax = 0.105f;

private:
    void ArchiveMain(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveMainFiring(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveMainLate(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveSounds(CClassicArchive* archive, u32 version, u32 chunkId);
    void ReadOldDecals(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveParticles(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveBeam(CClassicArchive* archive, u32 version, u32 chunkId);
    void ArchiveDq(CClassicArchive* archive, u32 version);
    void ArchiveCrosshair(CClassicArchive* archive, u32 version, u32 chunkId);
    // Entry 0 of an impact field, made (with the field) when missing.
    CMwNod* ImpactEntry0(CMwNod*& field);
    void ReadDroppedChunk(CClassicArchive* archive, u32 index, u32 version);
};
