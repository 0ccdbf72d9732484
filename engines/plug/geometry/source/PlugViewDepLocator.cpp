/*
 * Archives a pair of heights and a switch through two chunk layouts and exposes the same three
 * values as readable and writable members.
 */
#include "PlugViewDepLocator.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugViewDepLocator::CPlugViewDepLocator()
{
}

CPlugViewDepLocator::~CPlugViewDepLocator()
{
}

MW_DEFINE_CLASS(CPlugViewDepLocator, 0x090A0000, MwClass_Creatable, "ViewDepLocator.Hvk");

// Both are written: readers of either layout find the band.
MW_DEFINE_CHUNKS(CPlugViewDepLocator,
    {0x090A0000, MwChunk_ReadWrite}, {0x090A0001, MwChunk_ReadWrite});

void CPlugViewDepLocator::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // This layout is the one below with the switch put in front, hence the fallthrough:
        // UseWaterY goes first, then the two heights, in the same order for reading and writing.
        case 0x090A0001:
            archive->DoBool(&UseWaterY);
            [[fallthrough]];
        case 0x090A0000:
            archive->DoReal(&MinY);
            archive->DoReal(&MaxY);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

MW_BEGIN_MEMBERS(CPlugViewDepLocator)
    MW_MEMBER(0, Real, "MinY", MinY, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "MaxY", MaxY, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Bool, "UseWaterY", UseWaterY, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugViewDepLocator);
