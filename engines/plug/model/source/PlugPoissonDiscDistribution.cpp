/*
 * Stores and loads the nod through the single chunk 0x090AE000, with the radius first, then the
 * flag, then the points, an order that saved files depend on; any other chunk id goes to the base
 * class.
 */
#include "PlugPoissonDiscDistribution.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugPoissonDiscDistribution::CPlugPoissonDiscDistribution()
{
}

CPlugPoissonDiscDistribution::~CPlugPoissonDiscDistribution()
{
}

MW_DEFINE_CLASS(CPlugPoissonDiscDistribution, PlugClassId_PoissonDiscDistribution, MwClass_Creatable, "PoissonDiscDistribution.Hvk");

MW_DEFINE_CHUNKS(CPlugPoissonDiscDistribution,
    {0x090AE000, MwChunk_ReadWrite});

void CPlugPoissonDiscDistribution::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090AE000:
            archive->DoReal(&Radius);
            archive->DoBool(&IsSet);
            Points.Archive(archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugPoissonDiscDistribution);
