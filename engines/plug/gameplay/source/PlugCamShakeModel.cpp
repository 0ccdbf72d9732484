/*
 * Archives the parameters of a camera shake as one versioned chunk and hands other chunk ids to
 * the base class.
 */
#include "PlugCamShakeModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugCamShakeModel::CPlugCamShakeModel()
{
}

CPlugCamShakeModel::~CPlugCamShakeModel()
{
}

MW_DEFINE_CLASS(CPlugCamShakeModel, PlugClassId_CamShakeModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCamShakeModel,
    {0x0910B000, MwChunk_ReadWrite});

void CPlugCamShakeModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0910B000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // The version to write; a read replaces it with the one in the file, which the test below
    // depends on.
    u32 version = 2;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&ShakeNat1);
    archive->DoNat32(&ShakeNat2);
    // The stream pairs the reals the other way round from the fields.
    archive->DoReal(&ShakeReal2);
    archive->DoReal(&ShakeReal1);
    archive->DoReal(&ShakeReal4);
    archive->DoReal(&ShakeReal3);
    // A chunk of version 0 or 1 ends before this value, so ShakeReal5 keeps its 0.75.
    if (version >= 2)
        archive->DoReal(&ShakeReal5);
}

MW_DEFINE_NO_MEMBERS(CPlugCamShakeModel);
