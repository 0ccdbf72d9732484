#include "PlugEntRecordData.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr u32 RecordChunk = 0x0911F000u;
constexpr u32 RecordVersion = 4;
// The least an entry takes in a binary stream: four values, a run size, a
// count. (Text streams are not measured: their values have no fixed width.)
constexpr u64 EntryBytes = 24;

// The chunk fails: logged, then the read-failure path (which throws in loads).
bool Refuse(const char* what, u64 size)
{
    ClassicLog_LogLinef("[CrashInfo] CPlugEntRecordData: %s (%llu)", what, (unsigned long long)size);
    ClassicArchive_OnReadFailure();
    return false;
}

// A link: one byte, 1 when the next node follows.
bool ReadLink(CClassicArchive* archive)
{
    u8 link = 0;
    archive->ReadNat8(&link);
    return link != 0;
}

void WriteLink(CClassicArchive* archive, const void* node)
{
    archive->WriteNat8(node ? 1 : 0);
}

void WriteByteRun(CClassicArchive* archive, const SEntRecordByteRun& run)
{
    archive->WriteNat32(run.Size);
    if (run.Size)
        archive->WriteData(run.Data, run.Size, false);
}

void WriteNotes(CClassicArchive* archive, const SEntRecordNote* note)
{
    WriteLink(archive, note);
    for (; note; note = note->Next)
    {
        archive->WriteNat32(note->ValueA);
        archive->WriteNat32(note->ValueB);
        WriteByteRun(archive, note->Bytes);
        WriteLink(archive, note->Next);
    }
}

} // namespace

CEntRecordAllocator::~CEntRecordAllocator()
{
    for (u32 i = 0; i < Blocks.Count; i++)
        std::free(Blocks.Items[i].Data);
}

namespace
{

// The room a block offers at an alignment (a power of two).
u64 RoomAt(const CEntRecordAllocator::SBlock& block, u64 mask)
{
    const u64 start = (u64(block.Used) + mask) & ~mask;
    return start <= block.Capacity ? block.Capacity - start : 0;
}

// size bytes from block when it has room at the alignment; otherwise null,
// with largest raised to the room the block has.
void* Carve(CEntRecordAllocator::SBlock& block, u32 size, u64 mask, u64& largest)
{
    const u64 room = RoomAt(block, mask);
    if (room < size)
    {
        largest = std::max(largest, room);
        return nullptr;
    }
    const u32 start = block.Capacity - u32(room);
    block.Used = start + size;
    return block.Data + start;
}

} // namespace

// First fit in block order. Blocks before PrefixEnd are summarised by an upper
// bound of their room at each alignment, so that a request none of them can
// take goes straight to the newer blocks; a scan of the prefix that finds no
// room makes the bound exact. A recording of a million nodes thus costs a
// scan of a block or two per carving, not of every block.
void* CEntRecordAllocator::Alloc(u32 size, u32 alignment)
{
    if (size == 0)
        return nullptr;
    const u64 mask = u64(alignment) - 1;
    u64& prefixRoom = PrefixRoom[alignment > 1 ? 1 : 0];
    if (size <= prefixRoom)
    {
        u64 largest = 0;
        for (u32 i = 0; i < PrefixEnd; i++)
        {
            if (void* at = Carve(Blocks.Items[i], size, mask, largest))
                return at;
        }
        prefixRoom = largest;
    }
    u64 unused = 0;
    for (u32 i = PrefixEnd; i < Blocks.Count; i++)
    {
        if (void* at = Carve(Blocks.Items[i], size, mask, unused))
            return at;
    }
    // A run larger than a block gets a block of its own size.
    const u32 capacity = size > BlockSize ? size : BlockSize;
    u8* data = static_cast<u8*>(std::calloc(capacity, 1));
    if (!data)
        return nullptr;
    if (!Blocks.Reserve(Blocks.Count + 1))
    {
        std::free(data);
        return nullptr;
    }
    // The blocks so far join the prefix.
    for (u32 i = PrefixEnd; i < Blocks.Count; i++)
    {
        PrefixRoom[0] = std::max(PrefixRoom[0], RoomAt(Blocks.Items[i], 0));
        PrefixRoom[1] = std::max(PrefixRoom[1], RoomAt(Blocks.Items[i], alignof(void*) - 1));
    }
    PrefixEnd = Blocks.Count;
    Blocks.SetCountRaw(Blocks.Count + 1);
    Blocks.Items[Blocks.Count - 1] = SBlock{data, size, capacity};
    return data;
}

CPlugEntRecordData::CPlugEntRecordData()
{
}

// The allocator frees every block, then the tables go.
CPlugEntRecordData::~CPlugEntRecordData()
{
}

MW_DEFINE_CLASS(CPlugEntRecordData, PlugClassId_EntRecordData, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugEntRecordData,
    {0x0911F000, MwChunk_ReadWrite});

MW_DEFINE_NO_MEMBERS(CPlugEntRecordData);

void CPlugEntRecordData::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != RecordChunk)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = RecordVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (archive->IsWriting)
        WriteRecording(archive);
    else
        ReadRecording(archive, version);
}

bool CPlugEntRecordData::Carved(const void* at)
{
    return at || Refuse("no memory for the recording", Allocator.BlockSize);
}

bool CPlugEntRecordData::ReadByteRun(CClassicArchive* archive, SEntRecordByteRun& run)
{
    run = SEntRecordByteRun();
    u32 size = 0;
    if (!archive->ReadNat32(&size) || !archive->CheckSizeRead(size))
        return false;
    if (size == 0)
        return true;
    run.Data = static_cast<u8*>(Allocator.Alloc(size, 1));
    if (!Carved(run.Data))
        return false;
    run.Size = size;
    return archive->ReadData(run.Data, size, false);
}

// Only the count is stored: the room is carved (zero-filled) and left so.
bool CPlugEntRecordData::ReadSamples(CClassicArchive* archive, SEntRecordEntry& entry)
{
    u32 count = 0;
    if (!archive->ReadNat32(&count))
        return false;
    if (count == 0)
        return true;
    const u64 bytes = u64(count) * sizeof(SEntRecordSample);
    if (SampleRoom + bytes > EntRecord_MaxSampleRoom)
        return Refuse("sample room passes 256 MiB", SampleRoom + bytes);
    auto* samples = static_cast<SEntRecordSample*>(Allocator.Alloc(u32(bytes)));
    if (!Carved(samples))
        return false;
    SampleRoom += bytes;
    entry.Samples = samples;
    entry.SampleCount = count;
    return true;
}

bool CPlugEntRecordData::ReadEntries(CClassicArchive* archive)
{
    Entries.Free();
    u32 count = 0;
    if (!archive->ReadNat32(&count))
        return false;
    if (count > FastArray_MaxArchivedCount)
        return Refuse("corrupt entry count", count);
    if (!FastArray_CheckArchivedBytes(archive, count, u32(EntryBytes)))
        return false;
    if (!Entries.SetCount(count))
        return Refuse("no memory for the entries", count * sizeof(SEntRecordEntry));
    for (u32 i = 0; i < count; i++)
    {
        SEntRecordEntry& entry = Entries.Items[i];
        archive->ReadNat32(&entry.ValueA);
        archive->ReadNat32(&entry.ValueB);
        archive->ReadNat32(&entry.ValueC);
        archive->ReadNat32(&entry.ValueD);
        if (!ReadByteRun(archive, entry.Bytes) || !ReadSamples(archive, entry))
            return false;
    }
    return true;
}

bool CPlugEntRecordData::ReadIndexRecords(CClassicArchive* archive, u32 version)
{
    IndexRecords.Free();
    const u64 recordBytes = version >= 4 ? 12 : 8;
    u32 count = 0;
    if (!archive->ReadNat32(&count))
        return false;
    if (count > FastArray_MaxArchivedCount)
        return Refuse("corrupt index record count", count);
    if (!FastArray_CheckArchivedBytes(archive, count, u32(recordBytes)))
        return false;
    if (!IndexRecords.SetCount(count))
        return Refuse("no memory for the index records", count * sizeof(SEntRecordIndex));
    for (u32 i = 0; i < count; i++)
    {
        SEntRecordIndex& record = IndexRecords.Items[i];
        archive->ReadNat32(&record.ValueE);
        archive->ReadNat32(&record.ValueB);
        if (version >= 4)
            archive->ReadNat32(&record.ValueA);
    }
    return true;
}

// A note chain: its first link, then each note and the link after it. A short
// stream reads links 0, so the loop ends at the stream's end.
bool CPlugEntRecordData::ReadNotes(CClassicArchive* archive, SEntRecordNote*& first)
{
    first = nullptr;
    SEntRecordNote** link = &first;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    while (ReadLink(archive) && ClassicArchive_GetReadFailureCount() == failures)
    {
        SEntRecordNote* note = Allocator.New<SEntRecordNote>();
        if (!Carved(note))
            return false;
        *link = note;
        link = &note->Next;
        archive->ReadNat32(&note->ValueA);
        archive->ReadNat32(&note->ValueB);
        if (!ReadByteRun(archive, note->Bytes))
            return false;
    }
    return ClassicArchive_GetReadFailureCount() == failures;
}

bool CPlugEntRecordData::ReadBlocks(CClassicArchive* archive, u32 version)
{
    FirstBlock = nullptr;
    SEntRecordBlock** blockLink = &FirstBlock;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    bool more = ReadLink(archive);
    while (more && ClassicArchive_GetReadFailureCount() == failures)
    {
        SEntRecordBlock* block = Allocator.New<SEntRecordBlock>();
        if (!Carved(block))
            return false;
        *blockLink = block;
        blockLink = &block->Next;
        archive->ReadNat32(&block->ValueA);
        archive->ReadNat32(&block->ValueB);
        archive->ReadNat32(&block->ValueC);
        archive->ReadNat32(&block->ValueD);
        SEntRecordItem** itemLink = &block->FirstItem;
        while (ReadLink(archive) && ClassicArchive_GetReadFailureCount() == failures)
        {
            SEntRecordItem* item = Allocator.New<SEntRecordItem>();
            if (!Carved(item))
                return false;
            *itemLink = item;
            itemLink = &item->Next;
            archive->ReadNat32(&item->Key);
            if (!ReadByteRun(archive, item->Bytes))
                return false;
        }
        // The next block's link comes before this block's notes.
        more = ReadLink(archive);
        if (version >= 2 && !ReadNotes(archive, block->FirstNote))
            return false;
    }
    return ClassicArchive_GetReadFailureCount() == failures;
}

bool CPlugEntRecordData::ReadRecording(CClassicArchive* archive, u32 version)
{
    // Nodes of a former recording stay carved until the object goes.
    FirstBlock = nullptr;
    FirstNote = nullptr;
    if (version >= 1)
    {
        archive->ReadNat32(&RecordValueA);
        archive->ReadNat32(&RecordValueB);
    }
    if (!ReadEntries(archive))
        return false;
    if (version >= 2 && !ReadIndexRecords(archive, version))
        return false;
    if (!ReadBlocks(archive, version))
        return false;
    return version < 3 || ReadNotes(archive, FirstNote);
}

void CPlugEntRecordData::WriteRecording(CClassicArchive* archive)
{
    archive->WriteNat32(RecordValueA);
    archive->WriteNat32(RecordValueB);
    archive->WriteNat32(Entries.Count);
    for (u32 i = 0; i < Entries.Count; i++)
    {
        const SEntRecordEntry& entry = Entries.Items[i];
        archive->WriteNat32(entry.ValueA);
        archive->WriteNat32(entry.ValueB);
        archive->WriteNat32(entry.ValueC);
        archive->WriteNat32(entry.ValueD);
        WriteByteRun(archive, entry.Bytes);
        archive->WriteNat32(entry.SampleCount);
    }
    archive->WriteNat32(IndexRecords.Count);
    for (u32 i = 0; i < IndexRecords.Count; i++)
    {
        archive->WriteNat32(IndexRecords.Items[i].ValueE);
        archive->WriteNat32(IndexRecords.Items[i].ValueB);
        archive->WriteNat32(IndexRecords.Items[i].ValueA);
    }
    WriteLink(archive, FirstBlock);
    for (const SEntRecordBlock* block = FirstBlock; block; block = block->Next)
    {
        archive->WriteNat32(block->ValueA);
        archive->WriteNat32(block->ValueB);
        archive->WriteNat32(block->ValueC);
        archive->WriteNat32(block->ValueD);
        WriteLink(archive, block->FirstItem);
        for (const SEntRecordItem* item = block->FirstItem; item; item = item->Next)
        {
            archive->WriteNat32(item->Key);
            WriteByteRun(archive, item->Bytes);
            WriteLink(archive, item->Next);
        }
        WriteLink(archive, block->Next);
        WriteNotes(archive, block->FirstNote);
    }
    WriteNotes(archive, FirstNote);
}
