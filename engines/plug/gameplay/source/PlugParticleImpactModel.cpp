/*
 * Archives what an impact shows and holds counted references to its three nods, which the
 * destructor gives up. The stream order differs from the field order: ImpactRefB comes before
 * ImpactRefA, and ImpactReal1 comes last.
 */
#include "PlugParticleImpactModel.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugDecalModel.h"
#include "PlugGameplayArchive.h"

CPlugParticleImpactModel::CPlugParticleImpactModel()
{
}

CPlugParticleImpactModel::~CPlugParticleImpactModel()
{
    MwNod_SetRef(ImpactRefA, nullptr);
    MwNod_SetRef(ImpactRefB, nullptr);
    MwNod_SetRef(Decal, nullptr);
}

MW_DEFINE_CLASS(CPlugParticleImpactModel, PlugClassId_ParticleImpactModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleImpactModel,
    {0x090B6000, MwChunk_ReadWrite});

void CPlugParticleImpactModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090B6000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugGameplay_DoClassRef(archive, ImpactRefB, MwClassId_None, chunkId);
    PlugGameplay_DoClassRef(archive, ImpactRefA, MwClassId_None, chunkId);
    PlugGameplay_DoClassRef(archive, Decal, PlugClassId_DecalModel, chunkId);
    if (version >= 1)
        archive->DoReal(&ImpactReal0);
    // Before version 2 the size is taken from the decal, which is why the decal has to be read
    // first; the cast relies on the class requested for it above. Without a decal the size keeps
    // its value, 1 in a new nod.
    if (version >= 2)
    {
        ImpactId.Archive(archive);
        archive->DoReal(&DecalImpactSize);
    }
    else if (Decal)
        DecalImpactSize = static_cast<CPlugDecalModel*>(Decal)->ImpactSize;
    if (version >= 3)
        archive->DoReal(&ImpactReal1);
}

MW_DEFINE_NO_MEMBERS(CPlugParticleImpactModel);
