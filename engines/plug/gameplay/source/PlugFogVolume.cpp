#include "PlugFogVolume.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugGameplayArchive.h"

CPlugFogVolume::CPlugFogVolume()
{
}

CPlugFogVolume::~CPlugFogVolume()
{
}

MW_DEFINE_CLASS(CPlugFogVolume, PlugClassId_FogVolume, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFogVolume,
    {0x090D4000, MwChunk_ReadOnly},
    {0x090D4001, MwChunk_ReadWrite});

void CPlugFogVolume::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090D4000:
            // The old form named its volume by a nod nothing reads any more.
            PlugGameplay_DoDroppedRef(archive);
            return;
        case 0x090D4001:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            Id.Archive(archive);
            // A volume without a name stands where the old nod stood.
            if (Id.IsUnassigned())
                PlugGameplay_DoDroppedRef(archive);
            return;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugFogVolume);
