#pragma once
// CPlugEntRecordData: a recording of entities kept as a compact stream: a table
// of entries, a table of index records, and a chain of blocks of items and
// notes. This program reads and writes the recording unchanged; nothing here
// gives the values a meaning.
//
// Nodes, byte runs and sample rooms are carved from a block allocator the
// recording owns, so that a large recording costs few allocations and is freed
// at once. Chains are walked by loops, never by recursion: a chain of a million
// links costs no stack.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_EntRecordData = 0x0911F000u;

// The allocator's default block size.
constexpr u32 EntRecord_BlockSize = 0x40000u;
// Sample rooms of one recording together may not pass this: no byte of a file
// backs them, so a damaged count must not become an allocation of gigabytes.
constexpr u64 EntRecord_MaxSampleRoom = 256ull << 20;

// Carves memory out of blocks it owns; nothing carved is freed by itself, every
// block goes when the allocator does. Carved bytes are zero-filled.
class CEntRecordAllocator
{
public:
    struct SBlock
    {
        u8* Data = nullptr;
        u32 Used = 0;
        u32 Capacity = 0;
    };

    CEntRecordAllocator() = default;
    ~CEntRecordAllocator();
    CEntRecordAllocator(const CEntRecordAllocator&) = delete;
    CEntRecordAllocator& operator=(const CEntRecordAllocator&) = delete;

    // size bytes from the first block (in block order) with room, else from a
    // new block of the block size. A request larger than the block size gets a block of its own
    // size. Null when the memory cannot be had (and for size 0). Nodes are
    // carved at their alignment; byte runs pass 1 and pack tight.
    void* Alloc(u32 size, u32 alignment = alignof(void*));
    template <class T>
    T* New()
    {
        void* at = Alloc(u32(sizeof(T)));
        return at ? new (at) T() : nullptr;
    }

    u32 BlockSize = EntRecord_BlockSize;
    CFastBuffer<SBlock> Blocks;

private:
    // The blocks before PrefixEnd offer at most PrefixRoom bytes, for byte
    // runs [0] and for aligned nodes [1].
    u32 PrefixEnd = 0;
    u64 PrefixRoom[2] = {0, 0};
};

struct SEntRecordByteRun
{
    u8* Data = nullptr;
    u32 Size = 0;
};

// One sample item: 22 words nothing stores.
struct SEntRecordSample
{
    u32 Words[22];
};

struct SEntRecordEntry
{
    u32 ValueA = 0;
    u32 ValueB = 0;
    u32 ValueC = 0xFFFFFFFFu;
    SEntRecordByteRun Bytes;
    SEntRecordSample* Samples = nullptr;
    u32 SampleCount = 0;
    u32 ValueD = 0xFFFFFFFFu;
    u32 Unstored[5] = {};
};

struct SEntRecordIndex
{
    u32 ValueA = 0;
    u32 ValueB = 0xFFFFFFFFu;
    u32 ValueC = 0;
    u32 ValueD = 0xFFFFFFFFu;
    u32 ValueE = 0xFFFFFFFFu;
    u32 ValueF = 0;
};

struct SEntRecordItem
{
    SEntRecordItem* Next = nullptr;
    u32 Key = 0;
    SEntRecordByteRun Bytes;
};

struct SEntRecordNote
{
    u32 ValueA = 0;
    u32 ValueB = 0;
    SEntRecordByteRun Bytes;
    SEntRecordNote* Next = nullptr;
};

struct SEntRecordBlock
{
    u32 ValueA = 0;
    u32 ValueB = 0;
    u32 ValueC = 0;
    u32 ValueD = 0;
    SEntRecordItem* FirstItem = nullptr;
    SEntRecordNote* FirstNote = nullptr;
    SEntRecordBlock* Next = nullptr;
};

class CPlugEntRecordData : public CMwNod
{
    MW_DECLARE_CLASS(CPlugEntRecordData, CMwNod)
public:
    CPlugEntRecordData();
    ~CPlugEntRecordData() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    u32 RecordValueA = 0xFFFFFFFFu;
    u32 RecordValueB = 0xFFFFFFFFu;
    CFastBuffer<SEntRecordEntry> Entries;
    CFastBuffer<SEntRecordIndex> IndexRecords;
    SEntRecordBlock* FirstBlock = nullptr;
    SEntRecordNote* FirstNote = nullptr;
    CEntRecordAllocator Allocator;
    u32 RecordWordC = 0;
    u32 RecordWordD = 0;
    // The sample room carved so far (bounded by EntRecord_MaxSampleRoom).
    u64 SampleRoom = 0;

private:
    bool ReadRecording(CClassicArchive* archive, u32 version);
    void WriteRecording(CClassicArchive* archive);
    bool ReadEntries(CClassicArchive* archive);
    bool ReadIndexRecords(CClassicArchive* archive, u32 version);
    bool ReadBlocks(CClassicArchive* archive, u32 version);
    bool ReadNotes(CClassicArchive* archive, SEntRecordNote*& first);
    bool ReadByteRun(CClassicArchive* archive, SEntRecordByteRun& run);
    bool ReadSamples(CClassicArchive* archive, SEntRecordEntry& entry);
    bool Carved(const void* at);
};
