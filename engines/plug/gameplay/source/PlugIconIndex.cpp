/*
 * Reads and writes a small icon record through one cumulative path: the chunk id is split into a
 * class and an index, and the index decides how many groups of fields follow the common start. The
 * archive's calls serve both directions, so the order of the statements is the stored layout.
 */
#include "PlugIconIndex.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"

namespace {

// The order the six values are stored in.
constexpr u32 StoredValueOrder[PlugIconIndex_Count] = {0, 2, 4, 1, 3, 5};

} // namespace

CPlugIconIndex::CPlugIconIndex()
{
    for (u32& value : Values)
        value = 0xFFFFFFFFu;
}

MW_DEFINE_CLASS(CPlugIconIndex, 0x09093000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CPlugIconIndex,
                 {0x09093000, MwChunk_ReadOnly},
                 {0x09093001, MwChunk_ReadOnly},
                 {0x09093002, MwChunk_ReadOnly},
                 {0x09093003, MwChunk_ReadWrite},
                 {0x0702B000, MwChunk_ReadOnly}, // the same chunks under the older numbering
                 {0x0702B001, MwChunk_ReadOnly},
                 {0x0702B002, MwChunk_ReadOnly},
                 {0x0702B003, MwChunk_ReadOnly});

void CPlugIconIndex::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    const u32 index = MwClassId_GetIndex(chunkId);
    const u32 classId = MwClassId_GetClass(chunkId);
    if ((classId != 0x09093000 && classId != 0x0702B000) || index > 3)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Each later chunk is the one before it with more fields behind.
    Id.Archive(archive);
    // The second number stored lands in Values[2] and the fourth in Values[1]; another order would
    // misplace the values of existing files.
    for (u32 slot : StoredValueOrder)
        archive->DoNat32(&Values[slot]);
    if (index >= 1)
        archive->DoNat32(&Nat1);
    if (index >= 2)
    {
        archive->DoNat32(&Nat2);
        archive->DoReal(&Real1);
        archive->DoReal(&Real2);
    }
    // Index 3 has passed both tests above, so Nat1, Nat2 and the reals come before these.
    if (index >= 3)
        for (CMwId& id : Ids)
            id.Archive(archive);
}

MW_DEFINE_NO_MEMBERS(CPlugIconIndex);
