/*
 * Keeps a list of surface ids, stored in one chunk, and a 0 or 1 table indexed by id. Loading ends
 * in RebuildMask, which derives the table from the list. Code that changes SurfaceIds by hand has
 * to call RebuildMask before SurfaceMask matches again.
 */
#include "PlugVehicleMaterialGroup.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "PlugGameplayArchive.h"

CPlugVehicleMaterialGroup::CPlugVehicleMaterialGroup()
{
}

CPlugVehicleMaterialGroup::~CPlugVehicleMaterialGroup()
{
}

// Files of the class's retired id 0x0A015000 are read through the same chunk.
MW_DEFINE_CLASS(CPlugVehicleMaterialGroup, PlugClassId_VehicleMaterialGroup, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleMaterialGroup,
    {0x090E9000, MwChunk_ReadWrite});

void CPlugVehicleMaterialGroup::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090E9000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    ArchiveSurfaceIds(archive);
}

bool CPlugVehicleMaterialGroup::ArchiveSurfaceIds(CClassicArchive* archive)
{
    return PlugGameplay_ArchiveNaturals(archive, SurfaceIds);
}

void CPlugVehicleMaterialGroup::OnArchiveLoaded()
{
    RebuildMask();
}

void CPlugVehicleMaterialGroup::RebuildMask()
{
    // Cleared first, so marks of an earlier list do not linger. Duplicates mark the same entry
    // twice: ids 3, 3 and 70 set entry 3 and count one outside.
    for (u32& entry : SurfaceMask)
        entry = 0;
    u32 outside = 0;
    for (u32 i = 0; i < SurfaceIds.GetCount(); i++)
    {
        if (SurfaceIds[i] < PlugVehicle_SurfaceCount)
            SurfaceMask[SurfaceIds[i]] = 1;
        else
            outside++;
    }
    if (outside)
        ClassicLog_LogLinef("[Plug] CPlugVehicleMaterialGroup: %u surface ids of %u or more have no mask entry",
                            outside, PlugVehicle_SurfaceCount);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleMaterialGroup);
