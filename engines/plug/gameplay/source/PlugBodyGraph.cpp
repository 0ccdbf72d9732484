#include "PlugBodyGraph.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugWorldArchive.h"

namespace
{

constexpr u32 GraphChunk = 0x09100000u;

// The old form's record, read and dropped.
struct SOldRecord
{
    u32 Words[10];
};

// Nods read only to be let go, released however the read ends (a failed
// read throws through the chunk handler).
struct SDroppedNods
{
    ~SDroppedNods() { MwNodBuffer_ReleaseAll(Nods); }
    CFastBuffer<CMwNod*> Nods;
};

// Raw records of a type with defaults: count and bytes, each read record
// replacing its defaults whole.
template <class T>
void ArchiveRecords(CClassicArchive* archive, CFastBuffer<T>& records)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(records.Count);
        if (records.Count)
            archive->WriteData(records.Items, u32(u64(records.Count) * sizeof(T)), false);
        return;
    }
    records.Free();
    u32 count = 0;
    if (!archive->ReadNat32(&count) || !FastArray_CheckArchivedCount(count) ||
        !archive->CheckSizeRead(u64(count) * sizeof(T)))
        return;
    if (!records.SetCount(count))
    {
        ClassicArchive_OnReadFailure();
        return;
    }
    if (count)
        archive->ReadData(records.Items, u32(u64(count) * sizeof(T)), false);
}

} // namespace

CPlugBodyGraph::CPlugBodyGraph()
{
}

CPlugBodyGraph::~CPlugBodyGraph()
{
    MwNodBuffer_ReleaseAll(Bodies);
}

MW_DEFINE_CLASS(CPlugBodyGraph, PlugClassId_BodyGraph, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugBodyGraph,
    {0x09100000, MwChunk_ReadWrite});

void CPlugBodyGraph::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != GraphChunk)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (version == 0)
    {
        // The old form's nods and records are read into temporaries and let go:
        // the graph stays empty.
        SDroppedNods dropped;
        CFastBuffer<SOldRecord> records;
        if (PlugWorld_ArchiveNodArray(archive, dropped.Nods, MwClassId_None, chunkId))
            FastArray_ArchiveRaw(records, archive);
        return;
    }
    ArchiveRecords(archive, Nodes);
    ArchiveRecords(archive, Links);
    PlugWorld_ArchiveNodArray(archive, Bodies, MwClassId_None, chunkId);
}

MW_DEFINE_NO_MEMBERS(CPlugBodyGraph);
