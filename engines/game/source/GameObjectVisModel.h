#pragma once
// CGameObjectVisModel: how an item looks: its solid, a simple location
// animation, one light, its sounds, the particle emitter of the "Alive" slot,
// sprites and the file reference it shares with its physics model.
//
// Chunks: 0x2E007000 (read only: the mesh nod, then a dropped nod), 0x2E007001
// (version 18 written: the body, see ArchiveBody), 0x2E007002 (skippable: the
// five sound texts and the permanent sound's location), 0x2E007003 (skippable,
// read only: a dropped nod). The class of the old id 0x090E4000 reads as this.

#include "FastBuffer.h"
#include "FastString.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "MwNod.h"
#include "PathNodRef.h"

class CGameObjectPhyModel;
class CSystemFid;

constexpr u32 GameClassId_ObjectVisModel = 0x2E007000u;
constexpr u32 GameObjectVisModel_SoundCount = 5;

// The item's one light.
struct SGameLightBall
{
    GmVec3 Pos = {0.f, 0.f, 0.f};
    f32 Radius = 1.f;
    GmVec3 Color = {1.f, 1.f, 1.f};
};

// Five values per record, kept as they are.
struct SGameVisParam
{
    f32 Real1 = 0.f;
    f32 Real2 = 0.f;
    f32 Real3 = 0.f;
    u32 Bool = 0;
    f32 Real4 = 0.f;
};

class CGameObjectVisModel : public CMwNod
{
    MW_DECLARE_CLASS(CGameObjectVisModel, CMwNod)
public:
    CGameObjectVisModel();
    ~CGameObjectVisModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;
    // Appends the files this model's nods come from (each only when it has one).
    virtual void CollectDependencies(CFastBuffer<CSystemFid*>& fids);

    PathNodRef Mesh;          // CPlugSolid2Model
    PathNodRef SharedFileRef;
    CMwNod* LocAnim = nullptr; // counted CPlugAnimLocSimple
    SGameLightBall LightBall;  // room for one light
    u32 LightBallCount = 0;    // 0 or 1
    CFastStringInt SoundRefs[GameObjectVisModel_SoundCount];
    CMwNod* Sounds[GameObjectVisModel_SoundCount] = {}; // counted CPlugSound
    GmIso4 SoundLoc_Permanent;
    CFastStringInt ParticlePathAlive;
    CMwNod* ParticleModel_Alive = nullptr; // counted CPlugParticleEmitterModel
    GmVec3 ParticleModelPos_Alive = {0.f, 0.f, 0.f};
    CFastBuffer<PathNodRef> Sprites; // CPlugFileImg
    CFastBuffer<SGameVisParam> VisParams;
    CGameObjectPhyModel* PhyCompanion = nullptr; // not counted, not saved
    CMwNod* MeshShaded = nullptr;                // counted CPlugSolid2Model
    CFastStringInt SmashParticleRef;
    CMwNod* DestroyParticleModel = nullptr; // counted CPlugParticleEmitterModel

private:
    void ArchiveBody(CClassicArchive* archive, u32 version);
    void ArchiveLocAnim(CClassicArchive* archive, u32 version);
    bool ArchiveLights(CClassicArchive* archive);
    void ArchiveParticleAlive(CClassicArchive* archive, u32 version);
    bool ArchiveSpritesAndParams(CClassicArchive* archive);
    void ArchiveSounds(CClassicArchive* archive);
};
