/*
 * Reads and writes an emitter's references, placement and reals chunk by chunk. ArchiveChunk sends
 * the three placement forms to ArchivePlacement, which ends in ArchiveTail, and handles the
 * single-field chunks itself. ArchiveOldRecord stands apart from the chunks and is called directly
 * on an emitter. The references are counted, and the destructor gives them back.
 */
#include "PlugVehicleVisEmitterModel.h"

#include "ClassicArchive.h"
#include "GmArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugVehicleVisArchive.h"

CPlugVehicleVisEmitterModel::CPlugVehicleVisEmitterModel()
{
    Location.SetIdentity();
}

CPlugVehicleVisEmitterModel::~CPlugVehicleVisEmitterModel()
{
    MwNod_SetRef(EmitterRef4, nullptr);
    for (CMwNod*& ref : EmitterRefs)
        MwNod_SetRef(ref, nullptr);
}

// Files of the class's retired id 0x0A010000 are read through the same chunks.
MW_DEFINE_CLASS(CPlugVehicleVisEmitterModel, PlugClassId_VehicleVisEmitterModel, MwClass_Creatable);

// Forms 0x090E6000 and 0x090E6001 are read but not written, so their branches in ArchivePlacement
// only have to fill in what those forms leave out.
MW_DEFINE_CHUNKS(CPlugVehicleVisEmitterModel,
    {0x090E6000, MwChunk_ReadOnly},
    {0x090E6001, MwChunk_ReadOnly},
    {0x090E6002, MwChunk_ReadWrite},
    {0x090E6003, MwChunk_ReadWrite},
    {0x090E6004, MwChunk_ReadWrite},
    {0x090E6005, MwChunk_ReadWrite},
    {0x090E6006, MwChunk_ReadWrite});

void CPlugVehicleVisEmitterModel::ArchiveTail(CClassicArchive* archive)
{
    archive->DoReal(&EmitterReal1);
    PlugVehicleVis_DoVec3(archive, EmitterVec1);
    archive->DoReal(&EmitterReal2);
    PlugVehicleVis_DoVec3(archive, EmitterVec2);
    PlugVehicleVis_DoVec3(archive, EmitterVec3);
    PlugVehicleVis_DoVec3(archive, EmitterVec4);
}

// The common body of 0x090E6000, 0x090E6001 and 0x090E6004: the references,
// the index and flag, and the location, whose translation also starts Range
// (the first form stores the translation only).
void CPlugVehicleVisEmitterModel::ArchivePlacement(CClassicArchive* archive, u32 chunkId)
{
    PlugVehicleVis_DropNaturals(archive, 1);
    if (chunkId == 0x090E6004)
        PlugVehicleVis_DoRefs(archive, EmitterRefs, 3);
    else
    {
        archive->DoNodRef(EmitterRefs[1]);
        // These forms store one reference for two slots. Slot 2 takes a counted reference of its
        // own, since the destructor releases both; slot 0 is left as it was.
        MwNod_SetRef(EmitterRefs[2], EmitterRefs[1]);
    }
    PlugVehicleVis_DropNaturals(archive, 2);
    archive->DoNat32(&EmitterIndex);
    archive->DoBool(&EmitterFlag1);
    for (u32 i = 0; i < 2; i++)
    {
        u32 dropped = 0;
        archive->DoBool(&dropped);
    }
    if (chunkId == 0x090E6000)
    {
        // This form stores no rotation, so a leftover one is cleared; Range is not touched.
        Location.rot.SetIdentity();
        PlugVehicleVis_DoVec3(archive, Location.trans);
    }
    else
    {
        Location.Archive(*archive);
        Range[0] = Location.trans.x;
        Range[1] = Location.trans.y;
        Range[2] = Location.trans.z;
    }
    ArchiveTail(archive);
}

void CPlugVehicleVisEmitterModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E6000:
        case 0x090E6001:
        case 0x090E6004: ArchivePlacement(archive, chunkId); break;
        case 0x090E6002: archive->DoBool(&EmitterFlag3); break;
        // Replaces all six reals, including the three that a placement chunk read earlier took
        // from the translation.
        case 0x090E6003: PlugVehicleVis_DoReals(archive, Range, 6); break;
        case 0x090E6005: archive->DoBool(&EmitterFlag2); break;
        case 0x090E6006: archive->DoNodRef(EmitterRef4); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugVehicleVisEmitterModel::ArchiveOldRecord(CClassicArchive* archive)
{
    // Same order as the start of ArchivePlacement in its one-reference form, but the record ends
    // after the flag: no location and no tail follow.
    PlugVehicleVis_DropNaturals(archive, 1);
    archive->DoNodRef(EmitterRefs[1]);
    MwNod_SetRef(EmitterRefs[2], EmitterRefs[1]);
    PlugVehicleVis_DropNaturals(archive, 2);
    archive->DoNat32(&EmitterIndex);
    archive->DoBool(&EmitterFlag1);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleVisEmitterModel);
