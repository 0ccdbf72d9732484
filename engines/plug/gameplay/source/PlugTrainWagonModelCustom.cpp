/*
 * Archives three reals for a customised wagon in one versioned chunk and lists them as read-write
 * members.
 */
#include "PlugTrainWagonModelCustom.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugTrainWagonModelCustom::CPlugTrainWagonModelCustom()
{
}

CPlugTrainWagonModelCustom::~CPlugTrainWagonModelCustom()
{
}

MW_DEFINE_CLASS(CPlugTrainWagonModelCustom, PlugClassId_TrainWagonModelCustom, MwClass_Creatable,
                "WagonCustom.Hvk");

MW_DEFINE_CHUNKS(CPlugTrainWagonModelCustom,
    {0x09121000, MwChunk_ReadWrite});

void CPlugTrainWagonModelCustom::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09121000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The file has the acceleration before the speed, while the member table lists the speed
    // first. Swapping these lines to match the table would exchange the two values in existing
    // files. The version read above changes nothing in this layout.
    archive->DoReal(&Accel);
    archive->DoReal(&Speed);
    archive->DoReal(&Mass);
}

MW_BEGIN_MEMBERS(CPlugTrainWagonModelCustom)
    MW_MEMBER(0x0, Real, "Speed", Speed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x1, Real, "Accel", Accel, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x2, Real, "Mass", Mass, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTrainWagonModelCustom);
