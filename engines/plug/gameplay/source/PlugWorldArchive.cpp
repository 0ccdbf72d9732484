/*
 * Puts the world data's leading word ahead of a reference list that PlugGameplay_ArchiveClassRefs
 * then archives.
 */
#include "PlugWorldArchive.h"

#include "ClassicArchive.h"
#include "PlugGameplayArchive.h"

bool PlugWorld_ArchiveNodArray(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods, u32 classId, u32 chunkId)
{
    u32 marker = 10;
    archive->DoNat32(&marker);
    return PlugGameplay_ArchiveClassRefs(archive, nods, classId, chunkId);
}
