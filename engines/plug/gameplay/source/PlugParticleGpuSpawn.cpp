/*
 * Archives one spawn block, written whole through the first chunk. The three read-only chunks take
 * in single words or small groups from older files, and all four fill the same word array. Words
 * that no chunk supplies keep the defaults set when the block was built.
 */
#include "PlugParticleGpuSpawn.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugParticleGpuSpawn::CPlugParticleGpuSpawn()
{
}

CPlugParticleGpuSpawn::~CPlugParticleGpuSpawn()
{
}

MW_DEFINE_CLASS(CPlugParticleGpuSpawn, PlugClassId_ParticleGpuSpawn, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleGpuSpawn,
    {0x090C5000, MwChunk_ReadWrite},
    {0x090C5001, MwChunk_ReadOnly},
    {0x090C5002, MwChunk_ReadOnly},
    {0x090C5003, MwChunk_ReadOnly});

void CPlugParticleGpuSpawn::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 0;
    switch (chunkId)
    {
        case 0x090C5000:
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            // Two versions are nested here: the chunk's own, and from chunk version 1 on the one
            // the block stores for itself. Chunk version 0 holds just word 0.
            if (version >= 1)
                Spawn.Archive(archive, chunkId);
            else
                Spawn.Words.DoNat(archive, 0);
            break;
        case 0x090C5001:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                Spawn.Words.DoNat(archive, 6);
            break;
        case 0x090C5002:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                Spawn.Words.DoReals(archive, 38, 39, 40, 42, 41);
            break;
        case 0x090C5003:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                Spawn.Words.DoReal(archive, 7);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugParticleGpuSpawn);
