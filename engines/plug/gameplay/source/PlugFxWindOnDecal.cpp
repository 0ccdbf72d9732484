/*
 * Registers the two wind effects and stores the decal one as a version and eight reals. The
 * tree-sprite class has no chunk table entries and no ArchiveChunk of its own, so nothing here
 * reads or writes its record.
 */
#include "PlugFxWindOnDecal.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugFxWindOnDecal::CPlugFxWindOnDecal()
{
}

CPlugFxWindOnDecal::~CPlugFxWindOnDecal()
{
}

MW_DEFINE_CLASS(CPlugFxWindOnDecal, PlugClassId_FxWindOnDecal, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFxWindOnDecal,
    {0x090D9000, MwChunk_ReadWrite});

void CPlugFxWindOnDecal::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090D9000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A version above the current one fails the load, as every chunk does.
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The reals are stored in index order with no count in front, so the array's length is part of
    // the chunk's layout and cannot change within this version.
    for (f32& real : Wind.WindReal)
        archive->DoReal(&real);
}

MW_DEFINE_NO_MEMBERS(CPlugFxWindOnDecal);

CPlugFxWindOnTreeSprite::CPlugFxWindOnTreeSprite()
{
}

CPlugFxWindOnTreeSprite::~CPlugFxWindOnTreeSprite()
{
}

MW_DEFINE_CLASS(CPlugFxWindOnTreeSprite, PlugClassId_FxWindOnTreeSprite, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFxWindOnTreeSprite);

MW_DEFINE_NO_MEMBERS(CPlugFxWindOnTreeSprite);
