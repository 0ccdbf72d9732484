/*
 * Archives the two model references of an entity item and publishes its fields through a member
 * table. ArchiveChunk makes the same calls for reading and writing, and the destructor drops the
 * references the item still counts.
 */
#include "GameCommonItemEntityModel.h"

#include "ClassicArchive.h"
#include "GameCommonItemEntityModelEdition.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

CGameCommonItemEntityModel::CGameCommonItemEntityModel() = default;

CGameCommonItemEntityModel::~CGameCommonItemEntityModel()
{
    MwNod_SetRef(PhyModel, nullptr);
    MwNod_SetRef(VisModel, nullptr);
}

MW_DEFINE_CLASS(CGameCommonItemEntityModel, GameClassId_CommonItemEntityModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CGameCommonItemEntityModel, {0x2E027000, MwChunk_ReadWrite});

void CGameCommonItemEntityModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x2E027000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The stream carries no field names, so the order of these two calls is the format: swapped,
    // they would load each model into the other's field. A version that fails returns above,
    // before either reference is touched.
    archive->DoNodRef(PhyModel);
    archive->DoNodRef(VisModel);
}

MW_BEGIN_MEMBERS(CGameCommonItemEntityModel)
    MW_MEMBER_NODREF(0x00, "VisModel", VisModel, MwMemberFlags_ReadWrite, CMwNod, 0x2FA0),
    MW_MEMBER_NODREF(0x01, "PhyModel", PhyModel, MwMemberFlags_ReadWrite, CMwNod, 0x2FA0),
    MW_MEMBER(0x02, StringInt, "Name", Name, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(0x03, StringInt, "Description", Description, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(0x04, Natural, "Occupation", Occupation, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER_ENUM(0x05, "InventoryItemClass", InventoryItemClass, MwMemberFlags_ReadWrite,
                   GameInventoryItemClassEnum, 0x2F80),
MW_END_MEMBERS(CGameCommonItemEntityModel);
