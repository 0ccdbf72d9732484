/*
 * Archives the values of a simple location animation and lists them as members. ArchiveChunk
 * handles the chunk's own version and leaves the body to ArchiveValues, which has a second, inner
 * version and can therefore also be called without a chunk.
 */
#include "PlugAnimLocSimple.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

namespace
{

constexpr u32 ChunkVersion = 0;
// The layout inside the chunk: 1 added the axis, 2 the maximum periods.
constexpr u32 InnerVersion = 2;

} // namespace

CPlugAnimLocSimple::CPlugAnimLocSimple()
{
}

CPlugAnimLocSimple::~CPlugAnimLocSimple()
{
}

MW_DEFINE_CLASS(CPlugAnimLocSimple, PlugClassId_AnimLocSimple, MwClass_Creatable, "AnimLocSimple.Hvk");

MW_DEFINE_CHUNKS(CPlugAnimLocSimple, {0x090F8000, MwChunk_ReadWrite});

void CPlugAnimLocSimple::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Chunks other than this class's own belong to the base class.
    if (chunkId != 0x090F8000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = ChunkVersion;
    // On false the body is not archived and the values stay as they are.
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    ArchiveValues(archive);
}

void CPlugAnimLocSimple::ArchiveValues(CClassicArchive* archive)
{
    // Fields the stored layout lacks keep their values.
    u32 inner = InnerVersion;
    // Writing stores 2 and therefore every field. Reading replaces inner with the stored number,
    // which decides what follows: with 1, Axis is read and both maximum periods keep their values.
    archive->DoNat32(&inner);
    archive->DoNat32(&RotPeriod);
    archive->DoNat32(&TransPeriod);
    archive->DoReal(&TransY);
    if (inner >= 1)
        archive->DoNat32(&Axis);
    if (inner >= 2)
    {
        archive->DoNat32(&RotPeriodMax);
        archive->DoNat32(&TransPeriodMax);
    }
}

MW_BEGIN_MEMBERS(CPlugAnimLocSimple)
    MW_MEMBER(0, Natural, "Axis", Axis, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Natural, "RotPeriod", RotPeriod, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Natural, "RotPeriodMax", RotPeriodMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "TransPeriod", TransPeriod, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Natural, "TransPeriodMax", TransPeriodMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "TransY", TransY, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugAnimLocSimple);
