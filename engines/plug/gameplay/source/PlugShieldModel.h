#pragma once
// CPlugShieldModel: a shield an item can raise: its armour, duration, place,
// shape, visual, sounds and particle effect. The sounds and the particle
// effect default to paths of the game's own media; their nods stay null until
// the owner resolves them.

#include "GmVec.h"
#include "MwNod.h"
#include "PathNodRef.h"

constexpr u32 PlugClassId_ShieldModel = 0x09111000u;

class CPlugShieldModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugShieldModel, CMwNod)
public:
    CPlugShieldModel();
    ~CPlugShieldModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 IsBouncing = 0;
    u32 NeedActivation = 1;
    u32 ShieldDuration = 0;
    u32 ShieldArmor = 300;
    GmVec3 RelativePos = {0.0f, 1.2f, 0.5f};
    u32 TextureNotches = 3;
    u32 ShieldValue44 = 2000;
    u32 ShieldValue48 = 3000;
    f32 ShieldValue52 = 0.5f;
    f32 ShieldValue56 = 1.0f;
    f32 ShieldValue60 = 0.075f;
    u32 ShieldFlag64 = 1;
    u32 ShieldFlag68 = 1;
    PathNodRef Shape;              // CPlugSurface
    PathNodRef ShieldVisModel;     // CPlugSolid2Model
    PathNodRef ShieldActiveSound;  // CPlugSound
    PathNodRef ShieldTouchSound;   // CPlugSound
    PathNodRef ShieldDestroySound; // CPlugSound
    PathNodRef ShieldTouchParticle; // CPlugParticleEmitterModel
};
