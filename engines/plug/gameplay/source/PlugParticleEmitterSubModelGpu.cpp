/*
 * Reads the five chunks of the old combined nod into two blocks, Spawn and Model, whose values are
 * addressed by word index. ArchiveChunk picks the layout by chunk id and hands 0x090C4003 to
 * ArchiveLook. Each of the five chunks starts with a version, and when that step fails the blocks
 * keep what they held. Values that the old form stored differently are converted straight after
 * their read.
 */
#include "PlugParticleEmitterSubModelGpu.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugGameplayArchive.h"

CPlugParticleEmitterSubModelGpu::CPlugParticleEmitterSubModelGpu()
{
}

CPlugParticleEmitterSubModelGpu::~CPlugParticleEmitterSubModelGpu()
{
}

MW_DEFINE_CLASS(CPlugParticleEmitterSubModelGpu, PlugClassId_ParticleEmitterSubModelGpu, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleEmitterSubModelGpu,
    {0x090C4000, MwChunk_ReadOnly},
    {0x090C4001, MwChunk_ReadOnly},
    {0x090C4002, MwChunk_ReadOnly},
    {0x090C4003, MwChunk_ReadOnly},
    {0x090C4004, MwChunk_ReadOnly});

void CPlugParticleEmitterSubModelGpu::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 0;
    switch (chunkId)
    {
        case 0x090C4000:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            Spawn.Words.DoNat(archive, 6);
            Model.ArchivePair(archive, 5, 6);
            Model.ArchivePair(archive, 0, 1);
            // Converts word 0 after the pair is in: a stored 3.0 is kept as 1.5. Word 1 stays as
            // read.
            Model.Words.SetReal(0, Model.Words.Real(0) * 0.5f);
            break;
        case 0x090C4001:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                Model.Words.DoReals(archive, 9, 10);
            break;
        case 0x090C4002:
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            // Word 41 joined in version 1, so it follows word 42 in the stream; sorting these
            // reads by index would misplace both.
            Spawn.Words.DoReals(archive, 38, 39, 40, 42);
            if (version >= 1)
                Spawn.Words.DoReal(archive, 41);
            break;
        case 0x090C4003: ArchiveLook(archive); break;
        case 0x090C4004:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                Model.Words.DoReals(archive, 14, 15);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugParticleEmitterSubModelGpu::ArchiveLook(CClassicArchive* archive)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, 0x090C4003, &version))
        return;
    SPlugGpuWords<PlugGpuModel_WordCount>& words = Model.Words;
    words.DoReal(archive, 20);
    Model.ScaleOldSize();
    if (version >= 1)
    {
        PlugGameplay_DoClassRef(archive, Model.Texture, PlugClassId_Bitmap, 0x090C4003);
        words.DoReals(archive, 21, 22);
    }
    if (version >= 2)
    {
        words.DoNat(archive, 18);
        words.DoNat(archive, 19);
        // The old real sits between words 19 and 27 in the stream, so it waits in a local until
        // words 27 and 28 are loaded, then gets converted.
        f32 x = 0.0f;
        archive->DoReal(&x);
        words.DoReals(archive, 27, 28);
        Model.SetFadeFromOldReal(x);
    }
    if (version >= 3)
        words.DoBool(archive, 33);
}

MW_DEFINE_NO_MEMBERS(CPlugParticleEmitterSubModelGpu);
