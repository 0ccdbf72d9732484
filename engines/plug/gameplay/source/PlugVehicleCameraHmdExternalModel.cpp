/*
 * Registers a creatable camera model whose own chunk carries no data: ArchiveChunk accepts that id
 * and touches nothing, leaving the header's defaults in place, and hands other ids to the base
 * class.
 */
#include "PlugVehicleCameraHmdExternalModel.h"

#include "MwMemberTable.h"

CPlugVehicleCameraHmdExternalModel::CPlugVehicleCameraHmdExternalModel()
{
}

CPlugVehicleCameraHmdExternalModel::~CPlugVehicleCameraHmdExternalModel()
{
}

MW_DEFINE_CLASS(CPlugVehicleCameraHmdExternalModel, 0x09113000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCameraHmdExternalModel,
    {0x09113000, MwChunk_ReadWrite});

void CPlugVehicleCameraHmdExternalModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Its own chunk is empty.
    if (chunkId != 0x09113000)
        Super::ArchiveChunk(archive, chunkId);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCameraHmdExternalModel);
