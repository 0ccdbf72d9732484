/*
 * Stores three offset vectors in one versioned chunk and passes other chunk ids to the base class.
 * The same calls serve reading and writing, so their order is the file layout.
 */
#include "PlugVehicleCamInternalVisOffset.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugVehicleVisArchive.h"

CPlugVehicleCamInternalVisOffset::CPlugVehicleCamInternalVisOffset()
{
}

CPlugVehicleCamInternalVisOffset::~CPlugVehicleCamInternalVisOffset()
{
}

MW_DEFINE_CLASS(CPlugVehicleCamInternalVisOffset, 0x09110000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCamInternalVisOffset,
    {0x09110000, MwChunk_ReadWrite});

void CPlugVehicleCamInternalVisOffset::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09110000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    // A false return leaves before the vectors are touched, so they keep the values they had.
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugVehicleVis_DoVec3(archive, OffsetVec1);
    PlugVehicleVis_DoVec3(archive, OffsetVec2);
    PlugVehicleVis_DoVec3(archive, OffsetVec3);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCamInternalVisOffset);
