/*
 * Sets up the in-car camera's defaults and archives its one chunk, whose content grows with the
 * version. The constructor fills the tuning block and creates the shake; a load then replaces just
 * the fields that the file's version has.
 */
#include "PlugVehicleCameraInternalModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugVehicleVisArchive.h"

namespace
{

// Words 0 and 4 are naturals (1), word 1 a natural 0; the other set words are
// reals; the words without a default stay 0.
void SetInternalBlock(SPlugCamTuningBlock& block)
{
    const std::pair<u32, f32> reals[] = {
        {2, 100},  {5, 40},   {6, 20},    {7, 0},    {8, 0},    {13, 0},   {14, 1},  {19, 5},  {20, 90},
        {21, 0.3f}, {22, 0.8f}, {23, 100}, {24, 360}, {25, 0},  {26, 90},  {27, 5},  {29, 90}, {30, 120},
        {31, 60},  {38, 0},   {39, 0},    {40, 1},
    };
    for (const auto& [index, value] : reals)
        block.SetReal(index, value);
    // These words hold naturals, so they are assigned as integers and not through SetReal.
    block.Words[0] = 1;
    block.Words[1] = 0;
    block.Words[4] = 1;
}

} // namespace

CPlugVehicleCameraInternalModel::CPlugVehicleCameraInternalModel()
{
    SetInternalBlock(InternalBlock);
    CreateShake();
}

CPlugVehicleCameraInternalModel::~CPlugVehicleCameraInternalModel()
{
}

MW_DEFINE_CLASS(CPlugVehicleCameraInternalModel, 0x090F7000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCameraInternalModel,
    {0x090F7000, MwChunk_ReadWrite});

void CPlugVehicleCameraInternalModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090F7000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 4;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    CamName.Archive(archive);
    if (version >= 2)
    {
        PlugVehicleVis_DoVec3(archive, InternalPos);
        archive->DoReal(&InternalReal);
    }
    // A load below version 3 copies InternalPos, so this must follow its read. A version 1 file
    // has no position either: in a new object InternalVec4 becomes (0, 1.5, 0.7), not its own
    // default (0, 1.15, 0.35).
    if (version >= 3)
        PlugVehicleVis_DoVec3(archive, InternalVec4);
    else if (!archive->IsWriting)
        InternalVec4 = InternalPos;
    if (version >= 4)
    {
        archive->DoBool(&InternalFlag);
        PlugVehicleVis_DoVec3(archive, InternalVec2);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCameraInternalModel);
