/*
 * Archives five reals, a location and a flag in one chunk without a version word, so the order of
 * the calls is the whole layout. The constructor starts the location as identity and creates the
 * shake.
 */
#include "PlugVehicleCameraRaceModel.h"

#include "ClassicArchive.h"
#include "GmArchive.h"
#include "MwMemberTable.h"

CPlugVehicleCameraRaceModel::CPlugVehicleCameraRaceModel()
{
    RaceLocation.SetIdentity();
    CreateShake();
}

CPlugVehicleCameraRaceModel::~CPlugVehicleCameraRaceModel()
{
}

MW_DEFINE_CLASS(CPlugVehicleCameraRaceModel, 0x09112000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleCameraRaceModel,
    {0x09112000, MwChunk_ReadWrite});

void CPlugVehicleCameraRaceModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09112000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    archive->DoReal(&RaceReal1);
    RaceLocation.Archive(*archive);
    archive->DoBool(&RaceFlag);
    archive->DoReal(&RaceReal2);
    archive->DoReal(&RaceReal3);
    archive->DoReal(&RaceReal4);
    // RaceReal0 comes last in the file despite its number; moving it up would misread existing
    // files.
    archive->DoReal(&RaceReal0);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleCameraRaceModel);
