/*
 * Keeps a table of impact models indexed by material id and archives it as a list of counted
 * references. The constructor fills the table with null entries, and each read tops it up again,
 * because a stored list may be shorter than the number of materials.
 */
#include "PlugParticleMaterialImpactModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleImpactModel.h"

CPlugParticleMaterialImpactModel::CPlugParticleMaterialImpactModel()
{
    FillToMaterialCount();
}

CPlugParticleMaterialImpactModel::~CPlugParticleMaterialImpactModel()
{
    MwNodBuffer_ReleaseAll(ImpactModels);
}

// A list of 3 gains 66 null entries; one of 69 or more is left alone. Stopping when an entry
// cannot be added keeps the loop from running forever.
void CPlugParticleMaterialImpactModel::FillToMaterialCount()
{
    while (ImpactModels.GetCount() < PlugParticle_MaterialIdCount)
        if (!MwNodBuffer_AddNod(ImpactModels, nullptr))
            return;
}

MW_DEFINE_CLASS(CPlugParticleMaterialImpactModel, PlugClassId_ParticleMaterialImpactModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleMaterialImpactModel,
    {0x090B7000, MwChunk_ReadWrite});

void CPlugParticleMaterialImpactModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090B7000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Filled whichever way the read ends, a throwing read-failure hook included.
    struct SFillOnExit
    {
        CPlugParticleMaterialImpactModel* Model;
        ~SFillOnExit() { Model->FillToMaterialCount(); }
    } fill{this};
    // If the list fails, the number after it is not read, but the guard still fills the table.
    const bool listRead = PlugGameplay_ArchiveClassRefs(archive, ImpactModels, PlugClassId_ParticleImpactModel,
                                                        chunkId);
    if (listRead && version >= 1)
        archive->DoNat32(&MaterialImpactNat0);
}

MW_DEFINE_NO_MEMBERS(CPlugParticleMaterialImpactModel);
