#pragma once
// CPlugParticleEmitterSubModel: one layer of a particle effect: how particles
// are spawned, live, move and are drawn, and how their size, colour and
// transparency change over their life. Pure data: the simulation that reads it
// is not part of this program.
//
// The sub-model owns three companion nods that its constructor creates: a GPU
// spawn and a GPU model (CPlugParticleGpuSpawn, CPlugParticleGpuModel) and a
// splash model. Every reference field is counted.
//
// Files: chunks 0x2D to 0x3B are the current form; 0x00 to 0x2C are older
// forms, only read (PlugParticleEmitterSubModelOld.cpp). Files written before
// the class moved carry the ids under 0x0805A000; the chunk loop reads them as
// the current ids.

#include "FastStringInt.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"

#include <cfloat>

constexpr u32 PlugClassId_ParticleEmitterSubModel = 0x090B2000u;
constexpr u32 PlugParticleSubModel_NoEndTime = 0xFFFFFFFFu;

class CPlugParticleEmitterSubModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleEmitterSubModel, CMwNod)
public:
    // The defaults; creates the companion nods, four envelopes and the gradient.
    CPlugParticleEmitterSubModel();
    ~CPlugParticleEmitterSubModel() override;

    CMwId* GetIdPtr() override { return &Id; }
    // ViewDistMax keeps ViewDistMaxSq; a material brings its shader along.
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // The member action: no end time.
    void SpawnEndTimeNull() { SpawnEndTime = PlugParticleSubModel_NoEndTime; }
    void SetViewDistMax(f32 distance);

    CMwId Id;
    // Fields after those of CMwNod, in order.
    u32 IsActive = 1;
    u32 IsSolo = 0;
    u32 ParticleEmitterSubModel = 0;
    u32 MaxParticleCount = 200;
    u32 MultiState_IsAsyncLink = 0;
    u32 PartChain_MaxCount = 256;
    u32 PartChain_MaxPartPerChain = 15;
    u32 PartChain_AddLinkOnDestroy = 1;
    CMwNod* GpuSpawn = nullptr; // counted CPlugParticleGpuSpawn
    CMwNod* GpuModel = nullptr; // counted CPlugParticleGpuModel
    CMwNod* SplashModel = nullptr; // counted CPlugParticleSplashModel
    u32 SpawnStartTime = 0;
    u32 SpawnEndTime = PlugParticleSubModel_NoEndTime;
    u32 SpawnCond = 0;
    f32 SpawnPeriod = 0.05f;
    f32 SpawnMinDist = 2.0f;
    GmIso4 SpawnLocOffset = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    CMwNod* SpawnIntensityFromSpawnNormLife = nullptr; // counted CFuncEnvelope
    f32 Life = 1.0f;
    f32 LifeVariation = 0.0f;
    u32 LifePeriodMs_OnePart = 0;
    f32 WeightBirth = 0.0f;
    f32 WeightBirthVariation = 0.0f;
    u32 FluidFrictionBirthUseIntensity = 0;
    f32 FluidFrictionBirthIntensityBase = 0.0f;
    f32 FluidFrictionBirth = 0.0f;
    f32 FluidFrictionBirthVariation = 0.0f;
    u32 CollisionEnabled = 0;
    f32 CollisionBounce = 1.0f;
    f32 CollisionDamper = 0.5f;
    f32 CollisionRadius = 0.01f;
    u32 RelativeToEmitter = 0;
    u32 StandardRenderMode = 0;
    u32 MultiStateRenderMode = 0;
    u32 SortSprites = 0;
    f32 ViewDistMax = 10000.0f;
    CMwNod* Material = nullptr; // counted CPlugMaterial
    CMwNod* Shader = nullptr; // counted CPlugShader
    CMwNod* Mesh = nullptr; // counted CPlugSolid2Model
    CFastStringInt MeshRef;
    GmIso4 MeshLocOffset = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    u32 MeshLocUseScale = 0;
    u32 MeshLocScaleFromIntensity = 0;
    u32 MeshUseInstancing = 0;
    u32 MeshInstanceType = 0;
    u32 CircularTrailVertPerPartCount = 6;
    u32 LightTrail_Hack_ImmobileEmitter = 0;
    f32 WaterSplashVelY = 1.0f;
    GmVec2 SpritePivotPoint = {0.0f, 0.0f};
    u32 TextureAtlas = 0;
    u32 TextureAtlasDimX = 1;
    u32 TextureAtlasDimY = 1;
    u32 TextureAtlasCount = 0;
    u32 TextureAtlasTopToBottom = 0;
    u32 TextureAtlasFixedIndex = 0;
    u32 TextureAtlasAnimationPeriodMs = 10000;
    u32 TextureAtlasAnimationRandomPhase = 1;
    CMwNod* IntensityFilter = nullptr; // counted CFuncEnvelope
    f32 SizeBirth = 0.5f;
    f32 SizeBirthVariation = 0.0f;
    u32 SizeBirthUseEmissionZone = 0;
    f32 SizeBirthEmissionZoneScale = 1.0f;
    f32 SizeBirthRatioXY = 1.0f;
    u32 SizeBirthUseIntensity = 1;
    CMwNod* SizeOverLife = nullptr; // counted CFuncEnvelope
    u32 SizeUseSizeX = 0;
    CMwNod* SizeXOverLife = nullptr; // counted CFuncEnvelope
    CMwNod* ScaleOverLife = nullptr; // counted CFuncKeysReal
    CMwNod* RampMinOverLife = nullptr; // counted CFuncKeysReal
    CMwNod* RampMaxOverLife = nullptr; // counted CFuncKeysReal
    f32 RollSpeedBirth = 0.0f;
    f32 RollSpeedBirthVariation = 0.0f;
    u32 ColorBirthUseIntensity = 0;
    CMwNod* ColorGradient = nullptr; // counted CFuncColorGradient
    u32 ColorGradientUse = 0;
    u32 ColorModulateWithTransparency = 0;
    u32 ColorType = 0;
    f32 TransparencyBirth = 1.0f;
    f32 TransparencyBirthVariation = 0.0f;
    u32 TransparencyBirthUseIntensity = 0;
    CMwNod* TransparencyOverLife = nullptr; // counted CFuncEnvelope
    f32 UScaleDist = 1.0f;
    f32 VScaleDist = 1.0f;
    f32 BeamLengthMax = 2.0f;
    f32 BeamLengthSpeedScale = 1.0f;
    CMwNod* Light = nullptr; // counted GxLightBall
    CMwNod* LightRadiusOverLife = nullptr; // counted CFuncEnvelope
    CMwNod* LightColorOverLife = nullptr; // counted CFuncColorGradient
    u32 LightUseEmitterHue = 0;
    u32 LightColorModulateWithTransparency = 0;
    f32 ViewDistMaxSq = 0.0f; // ViewDistMax squared, derived
    u32 PrecalcEnabled = 0;
    u32 PrecalcPartCount = 50;
    u32 PrecalcSampleRate = 5;
    u32 SimulatedSmokeLifeSpanMs = 1000;
    f32 SimulatedSmokeInfluenceRadius = FLT_MAX;
    f32 SimulatedSmokeGravity = 0.0f;
    CMwNod* SimulatedSmokeParticleSizeOverLife = nullptr; // counted CFuncKeysReal
    CMwNod* SimulatedSmokeParticleAlphaOverLife = nullptr; // counted CFuncKeysReal
    f32 SimulatedSmokeParticleBaseSize = 3.0f;
    f32 SimulatedSmokeParticleSizeRandomness = 1.5f;
    f32 SimulatedSmokeParticlePositionRandomRadius = 0.0f;
    f32 SimulatedSmokeParticlePositionRandomness = 0.0f;
    GmVec3 SimulatedSmokeParticleBaseColor = {1.0f, 1.0f, 1.0f};
    f32 SimulatedSmokeParticleLifeDistance = 5.0f;
    CMwNod* SimulatedSmokeFilamentStrengthOverLife = nullptr; // counted CFuncKeysReal
    f32 SimulatedSmokeFilamentBaseStrength = 0.6f;
    f32 SimulatedSmokeFilamentPositionRandomRadius = 0.0f;
    f32 SimulatedSmokeFilamentPositionRandomness = 0.0f;
    f32 EmitStateFromImpactDirNormalCoef = 1.0f;
    f32 EmitStateFromImpactDirTangentialCoef = 1.0f;
    GmVec3 ColorCenter = {1.0f, 1.0f, 1.0f};
    GmVec3 ColorBorder = {1.0f, 0.0f, 0.0f};
    f32 ColorLerpPow = 5.0f;
    f32 ColorCenterMultiplier = 2.0f;
    f32 ColorBorderMultiplier = 20.0f;
    f32 Length = 1.0f;
    f32 Radius = 0.1f;

private:
    // The material's shader for the current quality, when there is a material.
    void TakeShaderFromMaterial();
    void ArchiveCurrentChunk(CClassicArchive* archive, u32 chunk);
    void ArchiveKind(CClassicArchive* archive);
    void ArchiveSpawn(CClassicArchive* archive);
    void ArchiveRender(CClassicArchive* archive);
    void ArchiveMaterialAndShader(CClassicArchive* archive, u32 chunkId);
    void ArchiveTextureAtlas(CClassicArchive* archive);
    void ArchiveLook(CClassicArchive* archive);
    void ArchiveLight(CClassicArchive* archive, u32 chunkId);
    void ArchiveSmoke(CClassicArchive* archive);
    void ArchiveGpu(CClassicArchive* archive);
    void ArchiveEnergy(CClassicArchive* archive);
    void ArchiveMotion(CClassicArchive* archive);
    // The older forms (PlugParticleEmitterSubModelOld.cpp).
    void ReadOldChunk(CClassicArchive* archive, u32 chunk);
    void ReadOldBirthEnvelopes(CClassicArchive* archive, u32 chunkId, bool pivotAfterFirst);
    void ReadOldBody(CClassicArchive* archive, u32 chunkId);
    void ReadOldAdditions(CClassicArchive* archive, u32 chunkId, u32 lastChunk);
    void ReadOldSmoke(CClassicArchive* archive, u32 chunkId);
    void CopyOldGpu(CMwNod* oldGpu);
};

// Archives an isometry as twelve reals: the rotation row by row, then the
// translation.
void PlugParticle_DoIso4(CClassicArchive* archive, GmIso4& iso);
