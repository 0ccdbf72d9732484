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
#include "GameObjectArchive.h"
#include "FastString.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "MwNod.h"
#include "PathNodRef.h"

class CGameObjectPhyModel;
class CSystemFid;

constexpr u32 GameClassId_ObjectVisModel = 0x2E007000u;
constexpr u32 GameObjectVisModel_SoundCount = 5;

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
    void ArchiveSounds(CClassicArchive* archive);
};
