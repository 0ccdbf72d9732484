/*
 * Streams one ordered point array as a single versioned chunk and passes other chunk ids to the
 * base class.
 */
#include "PlugPolyLine3.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugPolyLine3::CPlugPolyLine3()
{
}

CPlugPolyLine3::~CPlugPolyLine3()
{
}

MW_DEFINE_CLASS(CPlugPolyLine3, PlugClassId_PolyLine3, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugPolyLine3,
    {0x09118000, MwChunk_ReadWrite});

// The points as a count and their raw bytes, 12 per point.
void CPlugPolyLine3::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09118000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // The version is not tested again below: each one that ArchiveChunkVersion accepts has the
    // same body, the points.
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    FastArray_ArchiveRaw(Poss, archive);
}

MW_BEGIN_MEMBERS(CPlugPolyLine3)
    MW_MEMBER_ARRAY(0x0, FastBuffer, Vec3, "Poss", Poss, MwMemberFlags_Array, "Pos", 0x2F80),
MW_END_MEMBERS(CPlugPolyLine3);
