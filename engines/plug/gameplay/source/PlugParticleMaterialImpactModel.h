#pragma once
// CPlugParticleMaterialImpactModel: one impact model per surface material
// identifier. The table always holds an entry for every material id; a longer
// table read from a file is kept as it is.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ParticleMaterialImpactModel = 0x090B7000u;
// The surface material identifiers.
constexpr u32 PlugParticle_MaterialIdCount = 69;

class CPlugParticleMaterialImpactModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleMaterialImpactModel, CMwNod)
public:
    CPlugParticleMaterialImpactModel();
    ~CPlugParticleMaterialImpactModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    CFastBuffer<CMwNod*> ImpactModels; // counted CPlugParticleImpactModel, by material id
    u32 MaterialImpactNat0 = 0;

private:
    void FillToMaterialCount();
};
