/*
 * Loads and saves one versioned chunk made of two raw arrays, and leaves other chunk ids to the
 * base class.
 */
#include "PlugBodyPath.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugBodyPath::CPlugBodyPath()
{
}

CPlugBodyPath::~CPlugBodyPath()
{
}

MW_DEFINE_CLASS(CPlugBodyPath, PlugClassId_BodyPath, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugBodyPath,
    {0x090F0000, MwChunk_ReadWrite});

void CPlugBodyPath::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090F0000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Records precede Words in the stream, so these calls must keep their order.
    FastArray_ArchiveRaw(Records, archive);
    FastArray_ArchiveRaw(Words, archive);
}

MW_DEFINE_NO_MEMBERS(CPlugBodyPath);
