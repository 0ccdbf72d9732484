/*
 * Archives a train's three motion reals and its list of wagon models, and releases the references
 * both hold. The reals go through STrainMotion, which the wagon model uses too, so a change to
 * ArchiveReals changes both formats.
 */
#include "PlugTrainModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugTrainWagonModel.h"
#include "PlugWorldArchive.h"

STrainMotion::~STrainMotion()
{
    // Setting the reference to null gives back the count held on the curve.
    MwNod_SetRef(AccelCurve, nullptr);
}

void STrainMotion::ArchiveReals(CClassicArchive* archive)
{
    archive->DoReal(&Speed);
    archive->DoReal(&Value2);
    archive->DoReal(&Value3);
}

CPlugTrainModel::CPlugTrainModel()
{
}

CPlugTrainModel::~CPlugTrainModel()
{
    MwNodBuffer_ReleaseAll(Wagons);
}

MW_DEFINE_CLASS(CPlugTrainModel, PlugClassId_TrainModel, MwClass_Creatable, "Train.Hvk");

MW_DEFINE_CHUNKS(CPlugTrainModel,
    {0x0911B000, MwChunk_ReadWrite});

void CPlugTrainModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0911B000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 2;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    Motion.ArchiveReals(archive);
    // Versions 0 and 1 have a fourth real before the wagons; it is read and dropped so that the
    // list starts at the right place.
    if (version < 2)
    {
        f32 dropped = 0.0f;
        archive->DoReal(&dropped);
    }
    PlugWorld_ArchiveNodArray(archive, Wagons, PlugClassId_TrainWagonModel, chunkId);
}

MW_BEGIN_MEMBERS(CPlugTrainModel)
    MW_MEMBER_NODREF_ARRAY(0x0, FastBuffer, "Wagons", Wagons, MwMemberFlags_Array, "Wagon", CPlugTrainWagonModel),
MW_END_MEMBERS(CPlugTrainModel);
