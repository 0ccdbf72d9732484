#include "PlugFogMatter.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugFogMatter::CPlugFogMatter()
{
}

CPlugFogMatter::~CPlugFogMatter()
{
}

MW_DEFINE_CLASS(CPlugFogMatter, PlugClassId_FogMatter, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFogMatter, {0x090D3000, MwChunk_ReadWrite});

void CPlugFogMatter::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090D3000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A version word that no reader has ever looked at: 0 goes out, any
    // value comes in.
    u32 version = 0;
    archive->DoNat32(&version);
    archive->DoReal(&Density);
    for (f32& c : Color)
        archive->DoReal(&c);
}

MW_DEFINE_NO_MEMBERS(CPlugFogMatter);
