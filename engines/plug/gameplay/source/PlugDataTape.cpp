/*
 * Streams the tape under two chunk identifiers that share their first four fields. The newer chunk
 * puts a version in front and a second number and block behind; the older one is accepted only on
 * reading.
 */
#include "PlugDataTape.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugDataTape::CPlugDataTape()
{
}

CPlugDataTape::~CPlugDataTape()
{
}

MW_DEFINE_CLASS(CPlugDataTape, PlugClassId_DataTape, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugDataTape,
    {0x090CE000, MwChunk_ReadOnly},
    {0x090CE001, MwChunk_ReadWrite});

void CPlugDataTape::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090CE000 && chunkId != 0x090CE001)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    // The old chunk has no version, so the identifier is tested first and no version is taken from
    // its data.
    if (chunkId == 0x090CE001 && !ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&Nat1);
    FastArray_ArchiveRaw(Words1, archive);
    FastArray_ArchiveRaw(Words2, archive);
    FastArray_ArchiveRaw(Data1, archive);
    if (chunkId == 0x090CE000)
    {
        // The old form had no second block.
        Nat2 = 0;
        return;
    }
    archive->DoNat32(&Nat2);
    FastArray_ArchiveRaw(Data2, archive);
}

MW_DEFINE_NO_MEMBERS(CPlugDataTape);
