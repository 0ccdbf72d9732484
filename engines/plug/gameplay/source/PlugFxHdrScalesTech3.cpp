/*
 * Stores four scale values in one versioned chunk and passes other chunks to the base class.
 */
#include "PlugFxHdrScalesTech3.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugFxHdrScales_Tech3::CPlugFxHdrScales_Tech3()
{
}

CPlugFxHdrScales_Tech3::~CPlugFxHdrScales_Tech3()
{
}

MW_DEFINE_CLASS(CPlugFxHdrScales_Tech3, PlugClassId_FxHdrScalesTech3, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFxHdrScales_Tech3,
    {0x090F5000, MwChunk_ReadWrite});

void CPlugFxHdrScales_Tech3::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090F5000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A version above the current one fails the load, as every chunk does.
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoReal(&HdrScale[0]);
    // Version 0 holds only three reals, for elements 0, 2 and 3. Element 1 then keeps what it had,
    // 1.0 on a fresh nod, and the later two still land in their own places.
    if (version >= 1)
        archive->DoReal(&HdrScale[1]);
    archive->DoReal(&HdrScale[2]);
    archive->DoReal(&HdrScale[3]);
}

MW_DEFINE_NO_MEMBERS(CPlugFxHdrScales_Tech3);
