/*
 * Archives an ordered list of nods of any class and releases them with the path. Versions 0 and 1
 * are read alike, as one list of references.
 */
#include "PlugPath.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

CPlugPath::CPlugPath()
{
}

CPlugPath::~CPlugPath()
{
    MwNodBuffer_ReleaseAll(Pieces);
}

MW_DEFINE_CLASS(CPlugPath, PlugClassId_Path, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugPath,
    {0x09119000, MwChunk_ReadWrite});

void CPlugPath::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09119000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The result can be ignored because nothing follows the list in this chunk.
    PlugGameplay_ArchiveClassRefs(archive, Pieces, MwClassId_None, chunkId);
}

MW_DEFINE_NO_MEMBERS(CPlugPath);
