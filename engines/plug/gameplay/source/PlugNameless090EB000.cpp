/*
 * Stores a named entry in two chunks. The flag has a chunk of its own, so a file with only the
 * first leaves EntryFlag as it was.
 */
#include "PlugNameless090EB000.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

CPlugNameless090EB000::CPlugNameless090EB000()
{
}

CPlugNameless090EB000::~CPlugNameless090EB000()
{
    // The pointer is raw and counted, so the reference must be given back here.
    MwNod_SetRef(EntryRef, nullptr);
}

MW_DEFINE_NAMELESS_CLASS(CPlugNameless090EB000, PlugClassId_Nameless090EB000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugNameless090EB000,
    {0x090EB000, MwChunk_ReadWrite},
    {0x090EB001, MwChunk_ReadWrite});

void CPlugNameless090EB000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
    case 0x090EB000:
        EntryName.Archive(archive);
        // MwClassId_None asks for no particular class.
        PlugGameplay_DoClassRef(archive, EntryRef, MwClassId_None, chunkId);
        archive->DoReal(&EntryReal);
        break;
    case 0x090EB001:
        archive->DoBool(&EntryFlag);
        break;
    default:
        Super::ArchiveChunk(archive, chunkId);
        break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugNameless090EB000);
