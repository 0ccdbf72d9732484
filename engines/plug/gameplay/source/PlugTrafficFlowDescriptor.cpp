/*
 * Loads and saves one versioned chunk of traffic flow settings and lists the same six values as
 * read-write members. ArchiveChunk hands other chunk ids to the base class, then takes the fields
 * in file order. The member table keeps an order of its own, so a new field has to be added to
 * both lists.
 */
#include "PlugTrafficFlowDescriptor.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugTrafficFlowDescriptor::CPlugTrafficFlowDescriptor()
{
}

CPlugTrafficFlowDescriptor::~CPlugTrafficFlowDescriptor()
{
}

MW_DEFINE_CLASS(CPlugTrafficFlowDescriptor, PlugClassId_TrafficFlowDescriptor, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTrafficFlowDescriptor,
    {0x090DE000, MwChunk_ReadWrite});

void CPlugTrafficFlowDescriptor::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090DE000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Version 0 holds only speed, density and direction; the seed, offset and spacing then keep
    // what they had, on a fresh nod 42, 0 and 2.
    if (version >= 1)
    {
        archive->DoNat32(&InitialRandSeed);
        archive->DoReal(&InitialOffset);
        archive->DoReal(&MinVehiclesSpacing);
    }
    archive->DoReal(&Speed);
    archive->DoReal(&Density);
    archive->DoBool(&DrivingDirection);
}

MW_BEGIN_MEMBERS(CPlugTrafficFlowDescriptor)
    MW_MEMBER(0x0, Natural, "InitialRandSeed", InitialRandSeed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x1, Real, "InitialOffset", InitialOffset, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x2, Real, "Speed", Speed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x3, Real, "Density", Density, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x4, Real, "MinVehiclesSpacing", MinVehiclesSpacing, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x5, Bool, "DrivingDirection", DrivingDirection, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTrafficFlowDescriptor);
