/*
 * Builds the third race camera's defaults and archives them in six chunks. The main body has two
 * forms that share ArchiveBody and ArchiveCurves: 0x090EF000, which is only read, and 0x090EF005,
 * which puts a version first. Small chunks between them carry the name, two flags and three reals.
 * The object holds a count on each of its three curves until the destructor.
 */
#include "PlugVehicleCameraRace3Model.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugVehicleVisArchive.h"

namespace
{

// The tuning block's defaults: words 0, 1 and 4 are naturals, the rest reals.
void SetRace3Block(SPlugCamTuningBlock& block)
{
    const f32 reals[41] = {0,   0,   100, 150, 0,   40,  20, 1.5f, 20, 10, 40,  10,   0.5f, 90,
                           1,   1.5f, 20, 0.1f, 4,  5,   120, 0.3f, 0.3f, 20, 540, 5,    120,  1,
                           5,   90,  120, 60,  200, 5,   65,  40,   1,  45, 0.5f, 60,  1};
    // The loop fills all 41 words as reals, so the naturals must be assigned after it; in the
    // other order word 4 would lose its 6 to the table's 0.
    for (u32 i = 0; i < 41; i++)
        block.SetReal(i, reals[i]);
    block.Words[0] = 1;
    block.Words[1] = 1;
    block.Words[4] = 6;
}

} // namespace

CPlugVehicleCameraRace3Model::CPlugVehicleCameraRace3Model()
{
    const SPlugCamTuning triples[17] = {
        {1.0f, 2000, 2000},  {1.0f, 2000, 2000},  {1.0f, 2000, 1000},  {1.0f, 2000, 2000},  {1.0f, 1000, 1000},
        {1.0f, 1000, 1000},  {-0.2f, 3000, 2500}, {3.0f, 3000, 2500},  {1.0f, 2000, 1000},  {0.3f, 2000, 1000},
        {-0.7f, 750, 1000},  {-0.8f, 2000, 1500}, {10.5f, 1000, 1400}, {-0.6f, 1000, 1400}, {-0.35f, 500, 2000},
        {-0.4f, 2000, 1500}, {1.0f, 2000, 1500},
    };
    for (u32 i = 0; i < 17; i++)
        Race3RunTriples[i] = triples[i];
    PlugCam_SetNewCurve(Race3Curve1, {-100, 1.5f, -50, 1.2f, 0, 1, 250, 1.5f, 500, 2, 700, 3});
    PlugCam_SetNewCurve(Race3Curve2, {0, 0, 1, 0, 5, -0.3f, 10, -0.35f, 20, -0.4f, 40, -0.45f, 60, -0.5f});
    PlugCam_SetNewCurve(Race3Curve3,
                        {0, 0, 1, 0, 1.1f, 0.03f, 1.3f, 0.1f, 2, 0.3f, 10, 0.35f, 20, 0.4f, 40, 0.5f, 60, 0.6f});
    SetRace3Block(Race3Block);
    CreateShake();
}

CPlugVehicleCameraRace3Model::~CPlugVehicleCameraRace3Model()
{
    // Setting the reference to null gives up this object's count on the curve.
    MwNod_SetRef(Race3Curve1, nullptr);
    MwNod_SetRef(Race3Curve2, nullptr);
    MwNod_SetRef(Race3Curve3, nullptr);
}

// Files of the class's retired id 0x0A01F000 are read through the same chunks.
MW_DEFINE_CLASS(CPlugVehicleCameraRace3Model, 0x090EF000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCameraRace3Model,
    {0x090EF000, MwChunk_ReadOnly},
    {0x090EF001, MwChunk_ReadWrite},
    {0x090EF002, MwChunk_ReadWrite},
    {0x090EF003, MwChunk_ReadWrite},
    {0x090EF004, MwChunk_ReadWrite},
    {0x090EF005, MwChunk_ReadWrite});

u32 CPlugVehicleCameraRace3Model::GetChunkFlags(u32 chunkId) const
{
    u32 flags = 0;
    // The helper fills flags when it returns true, and that answer then stands; otherwise the base
    // class looks the chunk up.
    return PlugVehicleVis_IsUnreadOldChunk(chunkId, 0x0A01F004u, &flags) ? flags : Super::GetChunkFlags(chunkId);
}

// The body's order. Items of Race3Reals1 are counted from 0 here. The old form
// always loads 100 into the first word of Race3Nats.
void CPlugVehicleCameraRace3Model::ArchiveBody(CClassicArchive* archive, bool oldForm)
{
    // The list gives the order in the file, the numbers in it the places in the array.
    const auto reals = [&](std::initializer_list<u32> items) {
        for (u32 i : items)
            archive->DoReal(&Race3Reals1[i]);
    };
    const auto triples = [&](std::initializer_list<u32> items) {
        for (u32 i : items)
            PlugCam_DoTuning(archive, Race3RunTriples[i]);
    };
    // The first real in the file goes to Race3Reals1[4], the next two to items 0 and 1. Sorting
    // these lists would load values into the wrong items.
    reals({4, 0, 1});
    archive->DoNat32(&Race3Nats[0]);
    // The stored word is still read above, so that the next fields line up, and only then
    // replaced. After an old-form load the word is 100, neither the file's value nor the default
    // 1.
    if (oldForm && !archive->IsWriting)
        Race3Nats[0] = 100;
    archive->DoNat32(&Race3Nats[1]);
    archive->DoNat32(&Race3Nats[2]);
    reals({2, 3});
    triples({0, 1, 2, 3});
    archive->DoReal(&Race3RunReals[0]);
    triples({4});
    reals({5});
    archive->DoReal(&Race3RunReals[1]);
    triples({5, 6});
    archive->DoReal(&Race3RunReals[2]);
    triples({7});
    archive->DoReal(&Race3RunReals[3]);
    reals({7, 8, 9, 10});
    // Index 9 is left out, so that triple keeps the constructor's {0.3f, 2000, 1000} after a load.
    triples({8, 10, 11, 12, 13, 14, 15, 16});
}

void CPlugVehicleCameraRace3Model::ArchiveCurves(CClassicArchive* archive, u32 chunkId)
{
    PlugCam_DoCurve(archive, Race3Curve1, chunkId);
    PlugCam_DoCurve(archive, Race3Curve2, chunkId);
    PlugCam_DoCurve(archive, Race3Curve3, chunkId);
}

void CPlugVehicleCameraRace3Model::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090EF000:
            // No version precedes the body in this form, so its first real is read at once.
            ArchiveBody(archive, true);
            ArchiveCurves(archive, chunkId);
            break;
        // A file without this chunk leaves the item at its default 0.
        case 0x090EF001: archive->DoReal(&Race3Reals1[11]); break;
        case 0x090EF002:
            archive->DoReal(&Race3RealA);
            archive->DoReal(&Race3RealB);
            break;
        case 0x090EF003:
            archive->DoBool(&Race3Flag1);
            archive->DoBool(&Race3Flag2);
            break;
        case 0x090EF004: CamName.Archive(archive); break;
        case 0x090EF005:
        {
            u32 version = 1;
            // The version comes before the body; on a false return neither body nor curves are
            // touched.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            ArchiveBody(archive, false);
            ArchiveCurves(archive, chunkId);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCameraRace3Model);
