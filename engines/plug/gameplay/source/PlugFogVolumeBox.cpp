/*
 * Adds one chunk of two reals to the fog volume and leaves other chunks to the base class.
 */
#include "PlugFogVolumeBox.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugFogVolumeBox::CPlugFogVolumeBox()
{
}

CPlugFogVolumeBox::~CPlugFogVolumeBox()
{
}

MW_DEFINE_CLASS(CPlugFogVolumeBox, PlugClassId_FogVolumeBox, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFogVolumeBox,
    {0x090D5000, MwChunk_ReadWrite});

void CPlugFogVolumeBox::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090D5000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // No version precedes the values, so the chunk always holds exactly these two.
    archive->DoReal(&Param1);
    archive->DoReal(&Param2);
}

MW_DEFINE_NO_MEMBERS(CPlugFogVolumeBox);
