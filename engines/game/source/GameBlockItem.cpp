/*
 * Archives the block part of an item as one versioned chunk and gives up its two counted
 * references on destruction. Reading and writing share the same calls, so their order is the file
 * layout and cannot change without breaking existing files.
 */
#include "GameBlockItem.h"

#include "GameArchive.h"
#include "MwMemberTable.h"
#include "PlugCrystal.h"

CGameBlockItem::CGameBlockItem()
{
}

CGameBlockItem::~CGameBlockItem()
{
    MwNod_SetRef(CrystalForEdition, nullptr);
    MwNod_SetRef(BlockRef.Model, nullptr);
}

MW_DEFINE_CLASS(CGameBlockItem, 0x2E025000, MwClass_Creatable, "BlockItem.Hvk");
MW_DEFINE_CHUNKS(CGameBlockItem, {0x2E025000, MwChunk_ReadWrite});

void CGameBlockItem::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x2E025000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    GameArchive_DoTypedRef<CPlugCrystal>(archive, CrystalForEdition);
    BlockRef.Archive(archive);
}

void SGameBlockItemRef::Archive(CClassicArchive* archive)
{
    u32 unused = 0;
    archive->DoNat32(&unused);
    BlockIdent.Archive(archive);
    archive->DoBool(&Flag);
    archive->DoNat32(&Value1);
    archive->DoNat32(&Value2);
    archive->DoNat32(&Value3);
    // Unlike the crystal, this reference is not checked for its class after reading, so test the
    // class before casting it.
    archive->DoNodRef(Model);
}

MW_BEGIN_MEMBERS(CGameBlockItem)
    MW_MEMBER_NODREF(0, "CrystalForEdition", CrystalForEdition, MwMemberFlags_ReadWrite, CPlugCrystal, 0x3F80),
MW_END_MEMBERS(CGameBlockItem);
