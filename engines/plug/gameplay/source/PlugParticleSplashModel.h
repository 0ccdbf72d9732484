#pragma once
// CPlugParticleSplashModel: the splash settings every particle emitter
// sub-model owns. What the values mean to the game is not this program's:
// they are stored, defaulted and filled by the sub-model's older forms.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ParticleSplashModel = 0x090B5000u;

class CPlugParticleSplashModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleSplashModel, CMwNod)
public:
    // Creates the envelope (four key values 1).
    CPlugParticleSplashModel();
    ~CPlugParticleSplashModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    u32 SplashNat0 = 1;
    GmVec3 SplashVecA = {0.0f, 0.0f, 0.0f};
    u32 SplashNat1 = 0;
    u32 SplashEnabled = 0;
    f32 SplashReal[15] = {0, 0, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0}; // SplashReal0 to SplashReal14
    u32 SplashFlag = 1;
    GmVec3 SplashVecB = {1.0f, 1.0f, 1.0f};
    GmVec3 SplashVecC = {0.0f, 0.0f, 0.0f};
    CMwNod* SplashEnvelope = nullptr; // counted CFuncEnvelope
};

// A new envelope whose four key values are value, referenced once into ref.
void PlugParticle_SetNewEnvelope(CMwNod*& ref, f32 value);
