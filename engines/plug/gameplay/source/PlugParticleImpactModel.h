#pragma once
// CPlugParticleImpactModel: what one impact shows: two nods, a decal, an
// identifier and a few values. What they mean to the game is not this
// program's.

#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ParticleImpactModel = 0x090B6000u;

class CPlugParticleImpactModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleImpactModel, CMwNod)
public:
    CPlugParticleImpactModel();
    ~CPlugParticleImpactModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    CMwNod* ImpactRefA = nullptr; // counted, any class
    CMwNod* ImpactRefB = nullptr; // counted, any class
    CMwNod* Decal = nullptr;      // counted CPlugDecalModel
    CMwId ImpactId;
    f32 DecalImpactSize = 1.0f;
    f32 ImpactReal1 = 1.0f;
    f32 ImpactReal0 = 0.0f;
    u32 ImpactNat0 = 200; // not stored
};
