/*
 * Saves and loads an id, a natural and two reals through one chunk, and hands other chunk ids to
 * the base class.
 */
#include "PlugCharPhyRecoilModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugCharPhyRecoilModel::CPlugCharPhyRecoilModel() = default;

CPlugCharPhyRecoilModel::~CPlugCharPhyRecoilModel() = default;

MW_DEFINE_CLASS(CPlugCharPhyRecoilModel, PlugClassId_CharPhyRecoilModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharPhyRecoilModel,
    {0x090E0000, MwChunk_ReadWrite});

void CPlugCharPhyRecoilModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090E0000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // No version is archived here, so this order and these types are the whole format.
    Id.Archive(archive);
    archive->DoNat32(&NatParam);
    archive->DoReal(&RealParamA);
    archive->DoReal(&RealParamB);
}

MW_DEFINE_NO_MEMBERS(CPlugCharPhyRecoilModel);
