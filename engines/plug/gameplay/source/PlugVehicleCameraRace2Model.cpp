/*
 * Builds the second race camera's default tunings and curves and archives them in three chunks.
 * Ids of the older class are first mapped to the current ones, both for the flags and for the
 * reading, so one switch serves both. The object holds a count on each of its three curves until
 * the destructor.
 */
#include "PlugVehicleCameraRace2Model.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugVehicleVisArchive.h"

namespace
{

constexpr u32 OldClassId = 0x0A026000u;
constexpr u32 ClassId = 0x090F6000u;

u32 CurrentChunkOf(u32 chunkId)
{
    // Keeps the offset within the class: 0x0A026001 becomes 0x090F6001. Just these two old ids are
    // mapped; 0x0A026002 comes back unchanged and ends in the base class.
    return chunkId == OldClassId || chunkId == OldClassId + 1 ? chunkId - OldClassId + ClassId : chunkId;
}

} // namespace

CPlugVehicleCameraRace2Model::CPlugVehicleCameraRace2Model()
{
    const SPlugCamTuning triples[15] = {
        {1.0f, 2000, 1000},  {-0.7f, 750, 1000},  {-0.8f, 2000, 1500}, {10.5f, 1000, 1400}, {-0.6f, 1000, 1400},
        {-0.35f, 500, 2000}, {-0.4f, 2000, 1500}, {1.0f, 2000, 1500},  {2.0f, 3000, 2500},  {4.0f, 3000, 2500},
        {-0.2f, 3000, 2500}, {1.0f, 2000, 1200},  {1.0f, 2000, 1200},  {1.0f, 2500, 1500},  {1.0f, 2000, 1500},
    };
    for (u32 i = 0; i < 15; i++)
        Race2Triples[i] = triples[i];
    // The numbers go in pairs with a rising first item, here 0, 1, 5, 10, 20, 40, 60, so add or
    // remove them two at a time.
    PlugCam_SetNewCurve(Race2Curve1, {0, 0, 1, 0, 5, -0.05f, 10, -0.1f, 20, -0.3f, 40, -0.45f, 60, -0.6f});
    PlugCam_SetNewCurve(Race2Curve2, {-10, 2, 0, 0, 50, 2, 100, 4, 200, 8, 400, 14});
    PlugCam_SetNewCurve(Race2Curve3, {-10, 1, 0, 0, 50, 1, 100, 2, 200, 2.5f, 400, 3});
    CreateShake();
}

CPlugVehicleCameraRace2Model::~CPlugVehicleCameraRace2Model()
{
    // Setting the reference to null gives up this object's count on the curve.
    MwNod_SetRef(Race2Curve1, nullptr);
    MwNod_SetRef(Race2Curve2, nullptr);
    MwNod_SetRef(Race2Curve3, nullptr);
}

MW_DEFINE_CLASS(CPlugVehicleCameraRace2Model, 0x090F6000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCameraRace2Model,
    {0x090F6000, MwChunk_ReadWrite},
    {0x090F6001, MwChunk_ReadWrite},
    {0x090F6002, MwChunk_ReadWrite});

u32 CPlugVehicleCameraRace2Model::GetChunkFlags(u32 chunkId) const
{
    return Super::GetChunkFlags(CurrentChunkOf(chunkId));
}

void CPlugVehicleCameraRace2Model::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (CurrentChunkOf(chunkId))
    {
        case 0x090F6000:
        {
            // This chunk has no version word: adding, dropping or moving a field would shift all
            // that follows it in existing files.
            for (SPlugCamTuning& triple : Race2Triples)
                PlugCam_DoTuning(archive, triple);
            archive->DoReal(&Race2Real16);
            archive->DoReal(&Race2Real17);
            // The first two words are stored swapped.
            for (u32 i : {1u, 0u, 2u, 3u, 4u, 5u})
                archive->DoNat32(&Race2Nats[i]);
            archive->DoReal(&Race2Real18);
            archive->DoReal(&Race2Real19);
            // The curves get the id as it came, so for an old file this is 0x0A026000, not the
            // mapped one.
            PlugCam_DoCurve(archive, Race2Curve1, chunkId);
            PlugCam_DoCurve(archive, Race2Curve2, chunkId);
            PlugCam_DoCurve(archive, Race2Curve3, chunkId);
            archive->DoReal(&Race2Real20);
            archive->DoReal(&Race2Real21);
            archive->DoReal(&Race2Real22);
            archive->DoReal(&Race2Real23);
            break;
        }
        case 0x090F6001: archive->DoBool(&Race2Flag); break;
        case 0x090F6002:
        {
            u32 version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            CamName.Archive(archive);
            PlugVehicleVis_DoReals(archive, Race2Reals, 5);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCameraRace2Model);
