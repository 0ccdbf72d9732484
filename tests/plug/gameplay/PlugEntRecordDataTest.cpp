// Entity recordings, polylines and paths: their chunks written by hand, the
// recording's allocator and chains, and damaged recordings that must fail.
#include "PlugEntRecordData.h"
#include "PlugPath.h"
#include "PlugPolyLine3.h"
#include "support/GameplayDataClassCheck.h"

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// The first word of every hand-written recording chunk below; the version word comes right after
// it.
constexpr u32 RecordChunk = 0x0911F000u;

// Recording bytes: words, link bytes and byte runs in file order.
class CRecordBytes : public CChunkBytes
{
public:
    // One byte before a chain element: 1 says that another element follows, 0 ends the chain. It
    // returns the derived type so that further calls can be strung on.
    CRecordBytes& L(u8 link)
    {
        B.push_back(link);
        return *this;
    }
    // A byte run is its length as a word and then the bare characters, without a terminator: "ab"
    // becomes the word 2 and two bytes.
    CRecordBytes& Run(const char* text)
    {
        W(u32(std::strlen(text)));
        B.insert(B.end(), text, text + std::strlen(text));
        return *this;
    }
    // Hides the base W so that the expression keeps the type CRecordBytes; after the base's own W,
    // neither L nor Run could follow.
    template <class... T>
    CRecordBytes& W(T... words)
    {
        CChunkBytes::W(words...);
        return *this;
    }
};

// Built from pointer and size, since a run is counted and its bytes need not end in a zero.
std::string RunText(const SEntRecordByteRun& run)
{
    return std::string(reinterpret_cast<const char*>(run.Data), run.Size);
}

class PlugEntRecordDataTest : public GameplayDataClassTest
{
};

TEST_F(PlugEntRecordDataTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x0911F000u, 0x09118000u, 0x09119000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugEntRecordDataTest, EmptyRecordingIsItsValuesAndFourEmptyParts)
{
    CPlugEntRecordData record;
    // After the id and version 4 come the two recording values at their default of 0xFFFFFFFF, an
    // entry count of 0 and an index record count of 0. The two link bytes say that there is no
    // block and no top note: six words and two bytes, 26 in all.
    const Bytes expected = CRecordBytes().W(RecordChunk, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0).L(0).L(0).B;
    EXPECT_EQ(RefArchive_WriteChunks(record), CatBytes({expected, ChunkStreamEnd}));
}

TEST_F(PlugEntRecordDataTest, VersionZeroStartsWithTheEntries)
{
    CPlugEntRecordData record;
    // After version 0 comes the entry count 1 at once, then the entry's four values 7 to 10, its
    // run "ab" and a sample count of 0. The link byte 0 then says that no block follows.
    ASSERT_EQ(RefArchive_ReadChunk(record, CRecordBytes().W(RecordChunk, 0, 1, 7, 8, 9, 10).Run("ab").W(0).L(0).B),
              0u);
    // Version 0 does not store these two values, so they must keep the defaults of a new
    // recording.
    EXPECT_EQ(record.RecordValueA, 0xFFFFFFFFu);
    EXPECT_EQ(record.RecordValueB, 0xFFFFFFFFu);
    ASSERT_EQ(record.Entries.Count, 1u);
    EXPECT_EQ(record.Entries.Items[0].ValueA, 7u);
    EXPECT_EQ(record.Entries.Items[0].ValueD, 10u);
    EXPECT_EQ(RunText(record.Entries.Items[0].Bytes), "ab");
    EXPECT_EQ(record.FirstBlock, nullptr);
}

// Each version adds a part: v1 the values, v2 index records and block notes,
// v3 the top note chain, v4 the index records' first value.
TEST_F(PlugEntRecordDataTest, EachVersionReadsItsParts)
{
    // Values 5 and 6, no entries, then link 1 opens a block with the values 1 to 4. Its item chain
    // holds key 42 with "xyz" and ends on 0; the last 0 says that there is no next block.
    const Bytes v1 = CRecordBytes().W(RecordChunk, 1, 5, 6, 0).L(1).W(1, 2, 3, 4).L(1).W(42).Run("xyz").L(0).L(0).B;
    CPlugEntRecordData one;
    ASSERT_EQ(RefArchive_ReadChunk(one, v1), 0u);
    EXPECT_EQ(one.RecordValueA, 5u);
    ASSERT_NE(one.FirstBlock, nullptr);
    EXPECT_EQ(one.FirstBlock->ValueD, 4u);
    ASSERT_NE(one.FirstBlock->FirstItem, nullptr);
    EXPECT_EQ(one.FirstBlock->FirstItem->Key, 42u);
    EXPECT_EQ(RunText(one.FirstBlock->FirstItem->Bytes), "xyz");
    EXPECT_EQ(one.FirstBlock->FirstNote, nullptr);

    // The index record holds only 11 and 12 here. Within the block the order is values, item
    // chain, link to the next block, then the note chain, so the two zeros before the note end the
    // items and the blocks.
    const Bytes v2 =
        CRecordBytes().W(RecordChunk, 2, 5, 6, 0, 1, 11, 12).L(1).W(1, 2, 3, 4).L(0).L(0).L(1).W(8, 9).Run("n").L(0).B;
    CPlugEntRecordData two;
    ASSERT_EQ(RefArchive_ReadChunk(two, v2), 0u);
    ASSERT_EQ(two.IndexRecords.Count, 1u);
    EXPECT_EQ(two.IndexRecords.Items[0].ValueE, 11u);
    EXPECT_EQ(two.IndexRecords.Items[0].ValueB, 12u);
    // The fields that version 2 does not store stay at their defaults, which differ: 0 for ValueA,
    // 0xFFFFFFFF for ValueD.
    EXPECT_EQ(two.IndexRecords.Items[0].ValueA, 0u);
    EXPECT_EQ(two.IndexRecords.Items[0].ValueD, 0xFFFFFFFFu);
    ASSERT_NE(two.FirstBlock->FirstNote, nullptr);
    EXPECT_EQ(two.FirstBlock->FirstNote->ValueB, 9u);
    EXPECT_EQ(RunText(two.FirstBlock->FirstNote->Bytes), "n");
    // The note read above belongs to the block; the recording's own chain starts with version 3
    // and must stay empty here.
    EXPECT_EQ(two.FirstNote, nullptr);

    // Link 0 leaves out the blocks, so the two notes that follow hang on the recording itself and
    // not on a block.
    const Bytes v3 = CRecordBytes().W(RecordChunk, 3, 5, 6, 0, 1, 11, 12).L(0).L(1).W(3, 4).Run("").L(1).W(5, 6)
                         .Run("top").L(0).B;
    CPlugEntRecordData three;
    ASSERT_EQ(RefArchive_ReadChunk(three, v3), 0u);
    EXPECT_EQ(three.IndexRecords.Items[0].ValueA, 0u);
    ASSERT_NE(three.FirstNote, nullptr);
    EXPECT_EQ(three.FirstNote->Bytes.Size, 0u);
    ASSERT_NE(three.FirstNote->Next, nullptr);
    EXPECT_EQ(RunText(three.FirstNote->Next->Bytes), "top");

    // Written at version 4: the index record gains its first value.
    const Bytes written = CRecordBytes().W(RecordChunk, 4, 5, 6, 0, 1, 11, 12, 0).L(0).L(1).W(3, 4).Run("").L(1)
                              .W(5, 6).Run("top").L(0).B;
    EXPECT_EQ(RefArchive_WriteChunks(three), CatBytes({written, ChunkStreamEnd}));
}

TEST_F(PlugEntRecordDataTest, ThreeBlocksAreLinkedOneOneOneNought)
{
    CRecordBytes chunk;
    chunk.W(RecordChunk, 4, 0, 0, 0, 0).L(1);
    // A block's link to its successor stands between its items and its notes. With the leading 1
    // the block links read 1, 1, 1, 0, and each block's own chains are empty.
    for (u32 i = 0; i < 3; i++)
        chunk.W(i, i, i, i).L(0).L(i < 2 ? 1 : 0).L(0);
    // Ends the top note chain, which comes after all blocks.
    chunk.L(0);
    CPlugEntRecordData record;
    ASSERT_EQ(RefArchive_ReadChunk(record, chunk.B), 0u);
    ASSERT_NE(record.FirstBlock->Next->Next, nullptr);
    EXPECT_EQ(record.FirstBlock->Next->Next->ValueA, 2u);
    EXPECT_EQ(record.FirstBlock->Next->Next->Next, nullptr);
    EXPECT_EQ(RefArchive_WriteChunks(record), CatBytes({chunk.B, ChunkStreamEnd}));
}

TEST_F(PlugEntRecordDataTest, SampleCountCarvesZeroedRoomAndReadsNothing)
{
    CPlugEntRecordData record;
    // One entry with the values 1 to 4, a run of size 0 and a sample count of 5. The next word is
    // already the index record count 0, so no sample bytes lie between them.
    const Bytes chunk = CRecordBytes().W(RecordChunk, 4, 0, 0, 1, 1, 2, 3, 4, 0, 5, 0).L(0).L(0).B;
    ASSERT_EQ(RefArchive_ReadChunk(record, chunk), 0u);
    const SEntRecordEntry& entry = record.Entries.Items[0];
    ASSERT_EQ(entry.SampleCount, 5u);
    ASSERT_NE(entry.Samples, nullptr);
    // The far end of the last sample: word 21 closes 88 bytes when counted in words of 4, so the
    // whole room must have been zeroed.
    EXPECT_EQ(entry.Samples[4].Words[21], 0u);
    // SampleRoom adds up the bytes reserved for samples, here 5 * 88 = 440. This is the sum that
    // the 256 MiB limit in the damaged rows is about.
    EXPECT_EQ(record.SampleRoom, 5u * 88u);
    EXPECT_EQ(RefArchive_WriteChunks(record), CatBytes({chunk, ChunkStreamEnd}));
}

TEST_F(PlugEntRecordDataTest, AllocatorCarvesFromTheFirstBlockWithRoom)
{
    CEntRecordAllocator allocator;
    u8* first = static_cast<u8*>(allocator.Alloc(100 * 1024));
    u8* second = static_cast<u8*>(allocator.Alloc(100 * 1024));
    u8* third = static_cast<u8*>(allocator.Alloc(100 * 1024));
    // Two carvings of 100 KiB leave 56 KiB of the first 256 KiB block, too little for the third,
    // which opens a second block at its start.
    ASSERT_EQ(allocator.Blocks.Count, 2u);
    EXPECT_EQ(second, first + 100 * 1024);
    EXPECT_EQ(third, allocator.Blocks.Items[1].Data);
    // A small carving still fits the first block's remaining 56 KiB.
    EXPECT_EQ(allocator.Alloc(1024), first + 200 * 1024);
    // A run beyond the block size gets a block of its own size.
    EXPECT_NE(allocator.Alloc(EntRecord_BlockSize + 1), nullptr);
    ASSERT_EQ(allocator.Blocks.Count, 3u);
    EXPECT_EQ(allocator.Blocks.Items[2].Capacity, EntRecord_BlockSize + 1);
}

// Holes left in older blocks are still taken first, in block order.
TEST_F(PlugEntRecordDataTest, AllocatorFillsOlderBlocksFirst)
{
    CEntRecordAllocator allocator;
    // Set before the first carving, so that a few bytes are enough to fill a block.
    allocator.BlockSize = 64;
    u8* blocks[3];
    // Each run takes 60 of 64 bytes and leaves a hole of 4, so the next 60 need a new block. The
    // loop variable is a reference because the addresses are compared later.
    for (u8*& block : blocks)
        block = static_cast<u8*>(allocator.Alloc(60, 1));
    ASSERT_EQ(allocator.Blocks.Count, 3u);
    // A node of 8 bytes fits none of the 4-byte holes and opens a block.
    void* node = allocator.Alloc(8);
    ASSERT_EQ(allocator.Blocks.Count, 4u);
    EXPECT_EQ(node, allocator.Blocks.Items[3].Data);
    for (u8* block : blocks)
        EXPECT_EQ(allocator.Alloc(4, 1), block + 60);
    // The three holes are used up by now, so this run goes behind the 8-byte node in the fourth
    // block.
    void* run = allocator.Alloc(4, 1);
    EXPECT_EQ(run, allocator.Blocks.Items[3].Data + 8);
    EXPECT_EQ(allocator.Blocks.Count, 4u);
}

// Byte runs pack tight; the node after an odd run still starts aligned.
TEST_F(PlugEntRecordDataTest, NodesAfterAnOddRunAreAligned)
{
    CEntRecordAllocator allocator;
    u8* run = static_cast<u8*>(allocator.Alloc(3, 1));
    u8* tight = static_cast<u8*>(allocator.Alloc(2, 1));
    EXPECT_EQ(tight, run + 3);
    // The two runs end at offset 5. A node with an alignment of 8, for example, has to skip to
    // offset 8 instead of starting where the bytes end.
    SEntRecordBlock* block = allocator.New<SEntRecordBlock>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(SEntRecordBlock), 0u);
    // A fresh node must have a null link, because the chains are walked until they meet null.
    EXPECT_EQ(block->Next, nullptr);
}

// A chain of a million items reads, writes and frees by loops.
TEST_F(PlugEntRecordDataTest, MillionLinkChainCostsNoStack)
{
    constexpr u32 Items = 1000000;
    CRecordBytes chunk;
    chunk.W(RecordChunk, 4, 0, 0, 0, 0).L(1).W(0, 0, 0, 0);
    // Each item: link 1, its key, an empty run.
    const size_t start = chunk.B.size();
    // Each item takes 9 bytes: 1 for the link, 4 for the key and 4 for the run size. The buffer is
    // sized once and filled in place, 9,000,000 bytes in all.
    chunk.B.resize(start + size_t(Items) * 9);
    for (u32 i = 0; i < Items; i++)
    {
        u8* at = chunk.B.data() + start + size_t(i) * 9;
        at[0] = 1;
        // Copied byte by byte because the key starts one byte into the item and is mostly not
        // aligned for a u32.
        std::memcpy(at + 1, &i, 4);
        std::memset(at + 5, 0, 4);
    }
    // These end the items, the blocks, the block's notes and the top notes, in that order.
    chunk.L(0).L(0).L(0).L(0);
    CPlugEntRecordData record;
    ASSERT_EQ(RefArchive_ReadChunk(record, chunk.B), 0u);
    u32 count = 0;
    for (const SEntRecordItem* item = record.FirstBlock->FirstItem; item; item = item->Next)
        count++;
    EXPECT_EQ(count, Items);
    // Few allocations: the items fill whole blocks.
    EXPECT_LE(record.Allocator.Blocks.Count, Items * sizeof(SEntRecordItem) / EntRecord_BlockSize + 2);
    EXPECT_EQ(RefArchive_WriteChunks(record), CatBytes({chunk.B, ChunkStreamEnd}));
}

TEST_F(PlugEntRecordDataTest, DamagedRecordingsFailTheirRead)
{
    // Each row stops at or soon after its damaged field. A count of 1000 is plausible and fails
    // only when the bytes run out, whereas 0x10000001 is refused as a count, so the expected
    // messages differ.
    const SDamagedStream rows[] = {
        {"sample count 0xFFFFFFFF", CRecordBytes().W(RecordChunk, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0xFFFFFFFFu).B,
         "CPlugEntRecordData: sample room passes 256 MiB"},
        {"run size beyond the stream", CRecordBytes().W(RecordChunk, 4, 0, 0, 1, 0, 0, 0, 0, 1000).B,
         "[CrashInfo] ReadAll failed"},
        {"item run beyond the stream", CRecordBytes().W(RecordChunk, 4, 0, 0, 0, 0).L(1).W(0, 0, 0, 0).L(1).W(0, 50).B,
         "[CrashInfo] ReadAll failed"},
        {"entry count beyond the stream", CRecordBytes().W(RecordChunk, 4, 0, 0, 1000).B, "[CrashInfo] ReadAll failed"},
        {"corrupt entry count", CRecordBytes().W(RecordChunk, 4, 0, 0, 0x10000001u).B, "CPlugEntRecordData: corrupt entry count"},
        {"corrupt index count", CRecordBytes().W(RecordChunk, 4, 0, 0, 0, 0x10000001u).B,
         "CPlugEntRecordData: corrupt index record count"},
        {"version above current", Words({RecordChunk, 5, 0}), "ChunkId: 0911F000 uses a unknown version 5 (> 4)"},
    };
    for (const SDamagedStream& row : rows)
    {
        // A new recording for each row, so that nothing left by a failed read reaches the next
        // one.
        CPlugEntRecordData record;
        ExpectDamagedStreamFails(record, row);
    }
}

TEST_F(PlugEntRecordDataTest, PolylineStoresItsPointsAsRawBytes)
{
    CPlugPolyLine3 line;
    EXPECT_EQ(RefArchive_WriteChunks(line), CatBytes({Words({0x09118000, 1, 0}), ChunkStreamEnd}));
    line.Poss.Add({0, 0, 0});
    line.Poss.Add({1, 2, 3});
    // Version 1 and two points, then six reals without any framing per point: 12 bytes of words
    // and 24 bytes of coordinates.
    const Bytes chunk = CChunkBytes().W(0x09118000, 1, 2).R(0, 0, 0, 1, 2, 3).B;
    EXPECT_EQ(RefArchive_WriteChunks(line), CatBytes({chunk, ChunkStreamEnd}));
    CPlugPolyLine3 back;
    ASSERT_EQ(RefArchive_ReadChunk(back, chunk), 0u);
    ASSERT_EQ(back.Poss.Count, 2u);
    EXPECT_FLOAT_EQ(back.Poss.Items[1].y, 2.0f);
    CPlugPolyLine3 damaged;
    // The count promises five points, 60 bytes, but the stream ends right after it.
    ExpectDamagedStreamFails(damaged, {"points beyond the stream", Words({0x09118000, 0, 5}), "[CrashInfo]"});
}

TEST_F(PlugEntRecordDataTest, PathHoldsEachElementAndItsNulls)
{
    CMwNodRef piece(new CPlugPolyLine3());
    // The count with only this test's reference; the checks below measure the path's share against
    // it.
    const u32 held = piece->RefCount;
    // Version 1 and three elements: index 0 into the list of external nods twice, then 0xFFFFFFFF,
    // which stands for null.
    const Bytes chunk = Words({0x09119000, 1, 3, 0, 0, 0xFFFFFFFFu});
    {
        CPlugPath path;
        ASSERT_EQ(RefArchive_ReadChunk(path, chunk, {piece.Get()}), 0u);
        ASSERT_EQ(path.Pieces.Count, 3u);
        EXPECT_EQ(path.Pieces.Items[1], piece.Get());
        EXPECT_EQ(path.Pieces.Items[2], nullptr);
        // The same nod fills two elements and each holds its own reference, hence two more; the
        // null element adds none.
        EXPECT_EQ(piece->RefCount, held + 2);
        EXPECT_EQ(RefArchive_WriteChunks(path, {piece.Get()}), CatBytes({chunk, ChunkStreamEnd}));
    }
    // The path went out of scope above and must have given back both references.
    EXPECT_EQ(piece->RefCount, held);
}

} // namespace
