#pragma once
// CPlugVehicleMaterialGroup: a set of surface identifiers, with the
// per-surface mask rebuilt from it after loading.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_VehicleMaterialGroup = 0x090E9000u;
// One mask entry per name of the engine's surface table.
constexpr u32 PlugVehicle_SurfaceCount = 69;

class CPlugVehicleMaterialGroup : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleMaterialGroup, CMwNod)
public:
    CPlugVehicleMaterialGroup();
    ~CPlugVehicleMaterialGroup() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // The stored list (u32 count, the identifiers); false when the read failed.
    bool ArchiveSurfaceIds(CClassicArchive* archive);
    // The mask from the list. An identifier of 69 or more has no entry: it is
    // logged and kept in the list.
    void RebuildMask();

    CFastBuffer<u32> SurfaceIds;
    u32 SurfaceMask[PlugVehicle_SurfaceCount] = {}; // derived, never stored
};
