/*
 * Loads and saves an item's physics customisation as one versioned chunk and lists the same fields
 * in a member table. One method serves reading and writing, so the order of its calls is the file
 * layout. A file of a lower version ends earlier, and the fields it lacks keep what the object
 * held, which for a new object is the defaults in the header. Chunks with any other number go to
 * the base class.
 */
#include "PlugCharPhyModelCustom.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugCharPhyModelCustom::CPlugCharPhyModelCustom() = default;

CPlugCharPhyModelCustom::~CPlugCharPhyModelCustom() = default;

MW_DEFINE_CLASS(CPlugCharPhyModelCustom, PlugClassId_CharPhyModelCustom, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharPhyModelCustom,
    {0x090FC000, MwChunk_ReadWrite});

void CPlugCharPhyModelCustom::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090FC000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 5;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoReal(&EyesHeight);
    archive->DoReal(&Radius);
    archive->DoReal(&SpeedCoef);
    // Versions 0 and 1 hold just the three reals above, so AggroRadius stays 10 and ShootPeriod
    // 1000 on a new object.
    if (version < 2)
        return;
    archive->DoReal(&AggroRadius);
    archive->DoReal(&DisengageDistance);
    archive->DoReal(&Accuracy);
    // Reaction is stored before ShootPeriod, the reverse of their declaration. Both are u32, so
    // swapping these calls would still compile but exchange the two values of existing files.
    archive->DoNat32(&Reaction);
    archive->DoNat32(&ShootPeriod);
    if (version == 2)
    {
        // Before the shooting radius had its own value it was the aggro radius.
        ShootRadius = AggroRadius;
        return;
    }
    archive->DoReal(&ShootRadius);
    archive->DoReal(&TargetMinDistance);
    // A version 4 file ends after ArmorMax and leaves Fov as it was, 120 on a new object.
    if (version >= 4)
        archive->DoNat32(&ArmorMax);
    if (version >= 5)
        archive->DoNat32(&Fov);
}

MW_BEGIN_MEMBERS(CPlugCharPhyModelCustom)
    MW_MEMBER(0x00, Real, "EyesHeight", EyesHeight, MwMemberFlags_ReadWrite, 0, "EyesHeight"),
    MW_MEMBER(0x01, Real, "Radius", Radius, MwMemberFlags_ReadWrite, 0, "Radius"),
    MW_MEMBER(0x02, Real, "SpeedCoef", SpeedCoef, MwMemberFlags_ReadWrite, 0, "SpeedCoef"),
    MW_MEMBER(0x03, Real, "AggroRadius", AggroRadius, MwMemberFlags_ReadWrite, 0, "AggroRadius"),
    MW_MEMBER(0x04, Real, "ShootRadius", ShootRadius, MwMemberFlags_ReadWrite, 0, "ShootRadius"),
    MW_MEMBER(0x05, Real, "TargetMinDistance", TargetMinDistance, MwMemberFlags_ReadWrite, 0, "TargetMinDistance"),
    MW_MEMBER(0x06, Real, "DisengageDistance", DisengageDistance, MwMemberFlags_ReadWrite, 0, "DisengageDistance"),
    MW_MEMBER_REAL_RANGE(0x07, "Accuracy", Accuracy, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0, "Accuracy"),
    // Entries stand at their index; the fields keep their order.
    MW_MEMBER(0x08, Natural, "Reaction", Reaction, MwMemberFlags_ReadWrite, 0, "ReactionTime"),
    MW_MEMBER(0x09, Natural, "ShootPeriod", ShootPeriod, MwMemberFlags_ReadWrite, 0, "ShootPeriod"),
    MW_MEMBER(0x0A, Natural, "ArmorMax", ArmorMax, MwMemberFlags_ReadWrite, 0, "ArmorMax"),
    MW_MEMBER(0x0B, Natural, "Fov", Fov, MwMemberFlags_ReadWrite, 0, "Fov"),
MW_END_MEMBERS(CPlugCharPhyModelCustom);
