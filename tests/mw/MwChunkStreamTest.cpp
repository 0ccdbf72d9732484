// The chunk stream: hand-written byte fixtures of what nods write, what the loop
// reads back, and the failed reads of broken streams.
#include "MwNod.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "MwId.h"
#include "StreamBuf.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = std::vector<u8>;

namespace {

// A nod with one plain chunk holding a number.
class CTestPlainNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestPlainNod, CMwNod)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Counts how often an archive run reports its end. The tests compare it with 1 after a read,
    // so a load that skips this call or makes it twice shows up, for failed streams as well.
    void OnArchiveLoaded() override { LoadedCount++; }

    u32 Value = 0;
    u32 LoadedCount = 0;
};

// Derived from the plain nod: two skippable chunks, one holding a number and a
// second number only read when asked, one writing nothing at all.
class CTestSkipNod : public CTestPlainNod
{
    MW_DECLARE_CLASS(CTestSkipNod, CTestPlainNod)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 Number = 0;
    u32 Second = 0;
    // Matters when reading only: a write stores both numbers whatever this says, so the payload
    // stays 8 bytes. Cleared, it makes the handler stop after 4 of them.
    bool ReadsSecond = true;
    // Goes up on writes as well as reads, since the handler does not look at the direction. Tests
    // therefore check it on a nod that has only been read into.
    u32 EmptyChunkCalls = 0;
};

// Chunks chosen by the R/E filter, a placeholder and a retired chunk.
class CTestFilterNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestFilterNod, CMwNod)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Filled by reading alone; its chunk is listed read-only, so the value does not come back out
    // in a written stream.
    u32 RetiredValue = 0;
};

// Versioned chunks, a header chunk, and an abstract class above it.
class CTestVersionBase : public CMwNod
{
    MW_DECLARE_CLASS(CTestVersionBase, CMwNod)
};

class CTestVersionNod : public CTestVersionBase
{
    MW_DECLARE_CLASS(CTestVersionNod, CTestVersionBase)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 Value = 0;
    // The odd default is a sentinel: if it is still there after a read, the stream had no such
    // field and the handler left it alone.
    u32 Extra = 0xEEEE;  // since version 2
    u32 Skipped = 0;     // of the skippable versioned chunk
    u32 After = 0;       // the chunk after it
    // The version put in front of the first chunk's payload, and at the same time the newest one
    // that chunk accepts when reading.
    u32 WrittenVersion = 2;
};

// Handlers

void CTestPlainNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Each handler answers the ids of its own class and passes the rest to Super. Without the
    // default case a derived nod would lose the chunks of the classes above it.
    switch (chunkId)
    {
        // The same call serves both directions: it stores Value when the archive writes and fills
        // it when the archive reads, so the two layouts cannot drift apart.
        case 0x2D001000: archive->DoNat32(&Value); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CTestSkipNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2D002000:
            archive->DoNat32(&Number);
            if (archive->IsWriting || ReadsSecond)
                archive->DoNat32(&Second);
            break;
        // Moves no bytes at all, which gives a skippable chunk of size 0. The counter is the one
        // trace that the handler was reached.
        case 0x2D002001: EmptyChunkCalls++; break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CTestFilterNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Locals rather than fields: a write always gives the constants 7 and 11, and a read puts the
    // stream's values here, where they are lost on return. The payload alone thus tells which of
    // the two chunks was written.
    u32 seven = 7;
    u32 eleven = 11;
    switch (chunkId)
    {
        case 0x2D003000: archive->DoNat32(&seven); break;
        case 0x2D003001: archive->DoNat32(&eleven); break;
        case 0x2D003002: archive->DoNat32(&RetiredValue); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CTestVersionNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2D005000:
        {
            // Goes in as the newest version known here and, on reading, comes back as the version
            // found in the stream. A stored 1 makes the test below false, so Extra is neither read
            // nor changed; a stored 2 reads both values.
            u32 version = WrittenVersion;
            // A refusal means the fields below must not be touched, because their layout is
            // unknown. The handler just leaves; whether the stream can go on is decided outside
            // it, by whether the chunk is skippable.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&Value);
            if (version >= 2)
                archive->DoNat32(&Extra);
            break;
        }
        case 0x2D005001:
        {
            // Here 1 is the limit, so a stored 3 is refused although the chunk above has a
            // different limit of its own. Versions are counted per chunk, not per class.
            u32 version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&Skipped);
            break;
        }
        case 0x2D005002: archive->DoNat32(&After); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

} // namespace

// Registration (the class pattern's source lines).

MW_DEFINE_CLASS(CTestPlainNod, 0x2D001000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CTestPlainNod, {0x2D001000, MwChunk_ReadWrite});

MW_DEFINE_CLASS(CTestSkipNod, 0x2D002000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CTestSkipNod, {0x2D002000, MwChunk_SkippableReadWrite}, {0x2D002001, MwChunk_SkippableReadWrite});

MW_DEFINE_CLASS(CTestFilterNod, 0x2D003000, MwClass_Creatable);
// 0x07 and 0x0B share bits 0 and 1 and differ in bit 2 against bit 3, and those two bits pick the
// filter side. With FilterR at 1 only 0x2D003001 is written, with 0 only 0x2D003000. The
// placeholder still takes up an index in the list.
MW_DEFINE_CHUNKS(CTestFilterNod,
                 {0x2D003000, 0x07},                         // left out with FilterR set
                 {0x2D003001, 0x0B},                         // left out with FilterR clear
                 {MwChunk_NoChunk, MwChunk_NoChunkFlags},    // a placeholder
                 {0x2D003002, MwChunk_ReadOnly});            // retired

MW_DEFINE_CLASS(CTestVersionBase, 0x2D004000, MwClass_Abstract);
// A class without chunks adds nothing to the lists of the classes below it, but it remains a link
// in the chain that the lookups walk through.
MW_DEFINE_NO_CHUNKS(CTestVersionBase);

MW_DEFINE_CLASS(CTestVersionNod, 0x2D005000, MwClass_Creatable);
// 0x2D005000 stands here twice on purpose, once for the body and once for the header. The two
// listings are kept apart: the header entry neither adds to the body count nor changes the body
// flags.
MW_DEFINE_CHUNKS(CTestVersionNod,
                 {0x2D005000, MwChunk_ReadWrite},
                 {0x2D005001, MwChunk_SkippableReadWrite},
                 {0x2D005002, MwChunk_ReadWrite},
                 {0x2D005000, MwChunk_HeaderOnly});

namespace {

// A class that answers its own chunk list: only the parent's empty skippable
// chunk, whatever the tables say.
class CTestOwnListNod : public CTestSkipNod
{
    MW_DECLARE_CLASS(CTestOwnListNod, CTestSkipNod)
public:
    // Overriding the count and the ids is enough to change what is saved. The flags are not
    // overridden, so 0x2D002001 still gets its skippable form from the parent's table.
    u32 GetChunkCount() const override { return 1; }
    u32 GetChunkId(u32 index) const override { return index == 0 ? 0x2D002001u : MwChunk_NoChunk; }
};

} // namespace

MW_DEFINE_CLASS(CTestOwnListNod, 0x2D007000, MwClass_Creatable);
// This entry is bait: a save that walked the tables instead of asking the virtual methods would
// write 0x2D007000 and the parents' chunks, and the byte comparison would fail.
MW_DEFINE_CHUNKS(CTestOwnListNod, {0x2D007000, MwChunk_ReadWrite});

namespace {

// Classes that list again the chunks of the classes above them, and their own
// twice: the last listing down the chain decides the flags.
class CTestRelistNod : public CTestSkipNod
{
    MW_DECLARE_CLASS(CTestRelistNod, CTestSkipNod)
};

class CTestRelistAgainNod : public CTestRelistNod
{
    MW_DECLARE_CLASS(CTestRelistAgainNod, CTestRelistNod)
};

} // namespace

MW_DEFINE_CLASS(CTestRelistNod, 0x2D008000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CTestRelistNod,
                 {0x2D001000, MwChunk_ReadOnly},  // the grandparent's chunk, retired here
                 {0x2D008000, MwChunk_ReadWrite},
                 {0x2D008000, MwChunk_SkippableReadWrite});

MW_DEFINE_CLASS(CTestRelistAgainNod, 0x2D009000, MwClass_Creatable);
// Lists chunks of two different ancestors again, 0x2D002000 from CTestSkipNod and 0x2D008000 from
// CTestRelistNod, to show that the override works across more than one level.
MW_DEFINE_CHUNKS(CTestRelistAgainNod, {0x2D002000, MwChunk_ReadOnly}, {0x2D008000, MwChunk_ReadOnly});

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CMwTestEnvironment({&CTestPlainNod::ClassInfo, &CTestSkipNod::ClassInfo, &CTestFilterNod::ClassInfo,
                            &CTestVersionBase::ClassInfo, &CTestVersionNod::ClassInfo,
                            &CTestOwnListNod::ClassInfo, &CTestRelistNod::ClassInfo,
                            &CTestRelistAgainNod::ClassInfo}));

// Shared by all tests of the fixture. SetUp clears it, and a test that checks several streams has
// to clear it again between them.
u32 ReadFailures = 0;
// Returns normally, so the code that hit the failed read carries on. That lets the tests see how
// the loop winds down, which the throwing hook below does not.
u32 CountReadFailure()
{
    ReadFailures++;
    return 0;
}

// An empty type of its own, so that EXPECT_THROW cannot mistake some other exception for the one
// raised by the hook.
struct SThrownReadFailure
{
};
u32 ThrowReadFailure()
{
    throw SThrownReadFailure();
}

// Returns a copy of the whole log so far, including what earlier tests left in it. A test that
// must find its own message notes the size first and searches from that offset.
std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

// Archives the nod into a fresh memory buffer and returns a copy of the bytes. The copy is needed
// because the buffer is a local and is gone when the function returns. A nonzero answer from
// Archive fails the calling test, but the bytes are still returned.
Bytes WriteOnce(CMwNod& nod, u32 filterR, bool text, bool cursor)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.IsText = text;
    archive.FilterR = filterR;
    archive.AllowWriteCursor(cursor);
    EXPECT_EQ(nod.Archive(&archive), 0u);
    archive.DetachBuffer(false);
    return Bytes(memory.Data, memory.Data + memory.Size);
}

// Every stream is written twice, the second time through the archive's write
// cursor (as object files are), which must give the same bytes.
Bytes Write(CMwNod& nod, u32 filterR = 1, bool text = false)
{
    // The nod is archived twice per call, so counters in its handlers go up by two: after one
    // Write of a CTestSkipNod its EmptyChunkCalls is 2.
    const Bytes bytes = WriteOnce(nod, filterR, text, false);
    EXPECT_EQ(WriteOnce(nod, filterR, text, true), bytes) << "through the write cursor";
    return bytes;
}

std::string WriteText(CMwNod& nod)
{
    const Bytes bytes = Write(nod, 1, true);
    return std::string(bytes.begin(), bytes.end());
}

// Reads nod from bytes; the answer of Archive. *left receives the bytes the
// loop did not read.
u32 Read(CMwNod& nod, const Bytes& bytes, u32* left = nullptr, bool text = false)
{
    // The input is const while the buffer gets a mutable pointer, hence the copy. It is declared
    // before the buffer so that it outlives it.
    Bytes copy = bytes;
    CClassicBufferMemory memory;
    // An empty stream is handed over as a null pointer with size 0, since data() of an empty
    // vector promises no usable pointer.
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsText = text;
    const u32 result = nod.Archive(&archive);
    // Checked on every read, failed ones included: while a skippable chunk is handled the archive
    // may be working on something other than this buffer, and it has to be back here afterwards.
    EXPECT_EQ(archive.Buffer, &memory) << "the archive is back on its own buffer";
    if (left)
        *left = memory.Size - memory.Position;
    return result;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The word 0xFACADE01 with its low byte first. In text streams the same marker appears as
// "facade01".
const Bytes End = {0x01, 0xDE, 0xCA, 0xFA};
// The marker that follows the id of a skippable chunk, ahead of the payload size. Read as a
// little-endian number it is 0x534B4950, or 1397442896, which is how text streams show it.
const Bytes Piks = {0x50, 0x49, 0x4B, 0x53};

class MwChunkStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReadFailures = 0;
        // The hook is global to the process, so the former one is kept and put back in TearDown. A
        // test may therefore install another hook halfway and leave it there, even when it ends
        // early on a failed assertion.
        PreviousHook = ClassicArchive_SetReadFailureHook(CountReadFailure);
    }
    void TearDown() override { ClassicArchive_SetReadFailureHook(PreviousHook); }

    ClassicArchiveReadFailureHook PreviousHook = nullptr;
};

} // namespace

// Writing

TEST_F(MwChunkStreamTest, BareNodWritesTheEndMarkerAloneAndReadsItBack)
{
    // The root class does list a chunk, the developer name, but as read-only, which is why nothing
    // comes before the end marker.
    CMwNod nod;
    EXPECT_EQ(Write(nod), End);
    EXPECT_EQ(WriteText(nod), "facade01\r\n");

    CTestPlainNod plain;
    plain.Value = 9;
    // A stream without the chunk is a valid one: Value keeps the 9 it had before, and the load is
    // still reported once.
    EXPECT_EQ(Read(plain, End), 0u);
    EXPECT_EQ(plain.LoadedCount, 1u);
    EXPECT_EQ(plain.Value, 9u);
    EXPECT_EQ(ReadFailures, 0u);
}

TEST_F(MwChunkStreamTest, PlainChunkIsItsIdThenItsPayload)
{
    CTestPlainNod nod;
    // Four different bytes, so a wrong byte order cannot go unnoticed. The text form prints ids in
    // hexadecimal and values in decimal: 0x11223344 becomes 287454020.
    nod.Value = 0x11223344;
    const Bytes expected = {0x00, 0x10, 0x00, 0x2D, 0x44, 0x33, 0x22, 0x11, 0x01, 0xDE, 0xCA, 0xFA};
    EXPECT_EQ(Write(nod), expected);
    EXPECT_EQ(WriteText(nod), "2d001000\r\n287454020\r\nfacade01\r\n");

    CTestPlainNod back;
    EXPECT_EQ(Read(back, expected), 0u);
    EXPECT_EQ(back.Value, 0x11223344u);
    EXPECT_EQ(back.LoadedCount, 1u);
}

TEST_F(MwChunkStreamTest, SkippableChunksCarryTheMarkerAndTheirSize)
{
    CTestSkipNod nod;
    nod.Value = 1;
    nod.Number = 5;
    nod.Second = 6;
    const Bytes expected = Cat({{0x00, 0x10, 0x00, 0x2D, 0x01, 0x00, 0x00, 0x00},      // the parent's chunk first
                                {0x00, 0x20, 0x00, 0x2D}, Piks, {0x08, 0x00, 0x00, 0x00}, // 8 bytes of payload
                                {0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00},
                                {0x01, 0x20, 0x00, 0x2D}, Piks, {0x00, 0x00, 0x00, 0x00}, // empty: nothing more
                                End});
    EXPECT_EQ(Write(nod), expected);
    // The size counts what the payload takes up in the stream, so it differs by format: two
    // numbers are 8 bytes in binary, but "5\r\n6\r\n" is 6 characters, and 6 is what the text
    // stream announces.
    EXPECT_EQ(WriteText(nod), "2d001000\r\n1\r\n"
                              "2d002000\r\n1397442896\r\n6\r\n5\r\n6\r\n"
                              "2d002001\r\n1397442896\r\n0\r\n"
                              "facade01\r\n");

    CTestSkipNod back;
    EXPECT_EQ(Read(back, expected), 0u);
    EXPECT_EQ(back.Value, 1u);
    EXPECT_EQ(back.Number, 5u);
    EXPECT_EQ(back.Second, 6u);
    // Size 0 does not mean that the chunk is passed over: its handler is still called on reading.
    EXPECT_EQ(back.EmptyChunkCalls, 1u);

    const std::string text = WriteText(nod);
    CTestSkipNod textBack;
    EXPECT_EQ(Read(textBack, Bytes(text.begin(), text.end()), nullptr, true), 0u);
    EXPECT_EQ(textBack.Number, 5u);
    EXPECT_EQ(textBack.Second, 6u);
}

TEST_F(MwChunkStreamTest, FilterChoosesTheChunksWrittenAndPlaceholdersAndRetiredChunksNeverAre)
{
    CTestFilterNod nod;
    const Bytes withR = Cat({{0x01, 0x30, 0x00, 0x2D, 0x0B, 0x00, 0x00, 0x00}, End});
    const Bytes withE = Cat({{0x00, 0x30, 0x00, 0x2D, 0x07, 0x00, 0x00, 0x00}, End});
    EXPECT_EQ(Write(nod, 1), withR);
    EXPECT_EQ(Write(nod, 0), withE);

    // One entry from the root class plus the four of this class. Index 0 is the root's, so the
    // placeholder, third in its table, is found at index 3.
    EXPECT_EQ(nod.GetChunkCount(), 5u);
    EXPECT_EQ(nod.GetChunkId(0), 0x01001000u);
    EXPECT_EQ(nod.GetChunkId(3), MwChunk_NoChunk);
    EXPECT_EQ(nod.GetChunkFlags(MwChunk_NoChunk), MwChunk_NoChunkFlags);
    EXPECT_EQ(nod.GetChunkFlags(0x2D003002), 1u);
    EXPECT_EQ(nod.GetChunkFlags(0x01001000), 1u);
    // An id that no table lists gets its own answer, distinct from the flags of the placeholder.
    EXPECT_EQ(nod.GetChunkFlags(0x2D003003), MwChunk_UnknownFlags);
}

// Reading

TEST_F(MwChunkStreamTest, RetiredChunksAndTheDeveloperNameAreReadAndTheNameDropped)
{
    const Bytes stream = Cat({{0x00, 0x10, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}, // developer name
                              {0x02, 0x30, 0x00, 0x2D, 0x2A, 0x00, 0x00, 0x00},               // retired chunk
                              End});
    CTestFilterNod nod;
    // Starts at a value the read cannot produce here, so the 0 checked below must have been set by
    // Read.
    u32 left = 99;
    EXPECT_EQ(Read(nod, stream, &left), 0u);
    EXPECT_EQ(nod.RetiredValue, 42u);
    EXPECT_EQ(left, 0u);

    CMwNod bare;
    EXPECT_EQ(Write(bare), End) << "the developer name is never written";
}

TEST_F(MwChunkStreamTest, UnknownSkippableChunkOfANewerVersionIsSteppedOver)
{
    // 0x2D0FF000 is listed by no class in the chain. Its size of 3 is deliberately no multiple of
    // four: a step of any other length would misplace the next chunk id, and Number and Second
    // would not arrive.
    const Bytes stream = Cat({{0x00, 0x10, 0x00, 0x2D, 0x07, 0x00, 0x00, 0x00},
                              {0x00, 0xF0, 0x0F, 0x2D}, Piks, {0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC},
                              {0x00, 0x20, 0x00, 0x2D}, Piks, {0x08, 0x00, 0x00, 0x00},
                              {0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00},
                              End});
    CTestSkipNod nod;
    EXPECT_EQ(Read(nod, stream), 0u);
    EXPECT_EQ(nod.Value, 7u);
    EXPECT_EQ(nod.Number, 5u);
    EXPECT_EQ(nod.Second, 6u);
    EXPECT_EQ(ReadFailures, 0u);
}

TEST_F(MwChunkStreamTest, PayloadLeftUnreadByAHandlerIsDropped)
{
    CTestSkipNod source;
    source.Value = 3;
    source.Number = 5;
    source.Second = 6;
    CTestSkipNod nod;
    // The payload holds 8 bytes and the handler now takes 4. If the loop went on from where the
    // handler stopped, the unread 6 would be taken for a chunk id.
    nod.ReadsSecond = false;
    u32 left = 99;
    EXPECT_EQ(Read(nod, Write(source), &left), 0u);
    EXPECT_EQ(nod.Number, 5u);
    EXPECT_EQ(nod.Second, 0u);
    EXPECT_EQ(nod.EmptyChunkCalls, 1u) << "the next chunk is read after the whole payload";
    EXPECT_EQ(left, 0u);
}

TEST_F(MwChunkStreamTest, VersionedChunkReadsBackAndOlderVersionsStillRead)
{
    CTestVersionNod nod;
    nod.Value = 10;
    nod.Extra = 20;
    nod.Skipped = 30;
    nod.After = 40;
    // The version is part of the payload. The skippable chunk therefore announces 8 bytes: 4 for
    // version 1 and 4 for the value 30.
    const Bytes expected = Cat({{0x00, 0x50, 0x00, 0x2D, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00},
                                {0x01, 0x50, 0x00, 0x2D}, Piks, {0x08, 0x00, 0x00, 0x00},
                                {0x01, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00},
                                {0x02, 0x50, 0x00, 0x2D, 0x28, 0x00, 0x00, 0x00},
                                End});
    EXPECT_EQ(Write(nod), expected);

    CTestVersionNod back;
    EXPECT_EQ(Read(back, expected), 0u);
    EXPECT_EQ(back.Value, 10u);
    EXPECT_EQ(back.Extra, 20u);
    EXPECT_EQ(back.Skipped, 30u);
    EXPECT_EQ(back.After, 40u);

    // Version 1 has no Extra.
    const Bytes version1 = Cat({{0x00, 0x50, 0x00, 0x2D, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00}, End});
    CTestVersionNod old;
    EXPECT_EQ(Read(old, version1), 0u);
    EXPECT_EQ(old.Value, 11u);
    EXPECT_EQ(old.Extra, 0xEEEEu);
}

TEST_F(MwChunkStreamTest, SkippableChunkOfAnUnknownVersionIsDroppedAndTheStreamGoesOn)
{
    const Bytes stream = Cat({{0x01, 0x50, 0x00, 0x2D}, Piks, {0x08, 0x00, 0x00, 0x00},
                              {0x03, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00}, // version 3 > 1
                              {0x02, 0x50, 0x00, 0x2D, 0x28, 0x00, 0x00, 0x00},
                              End});
    // Taken before the read, so that the search below cannot match the same message logged by an
    // earlier test.
    const size_t logged = LogText().size();
    CTestVersionNod nod;
    EXPECT_EQ(Read(nod, stream), 0u);
    // A dropped chunk is no error: the read answers 0, the field keeps its default, and the chunk
    // behind it is still found because the announced 8 bytes are passed as a whole.
    EXPECT_EQ(nod.Skipped, 0u);
    EXPECT_EQ(nod.After, 40u);
    EXPECT_NE(LogText().find("ChunkId: 2D005001 uses a unknown version 3 (> 1)", logged), std::string::npos);
}

TEST_F(MwChunkStreamTest, PlainChunkOfAnUnknownVersionFailsTheReadOnce)
{
    // After the refused version come bytes that look like a whole chunk and the
    // end marker: reading on would take them for the stream and call it good.
    const Bytes stream = Cat({{0x00, 0x50, 0x00, 0x2D, 0x03, 0x00, 0x00, 0x00}, // version 3 > 2
                              {0x02, 0x50, 0x00, 0x2D, 0x28, 0x00, 0x00, 0x00},
                              End});
    const size_t logged = LogText().size();
    CTestVersionNod nod;
    u32 left = 0;
    EXPECT_EQ(Read(nod, stream, &left), 1u);
    EXPECT_EQ(ReadFailures, 1u);
    EXPECT_EQ(nod.After, 0u) << "nothing after the refused chunk is read";
    // The stream is 20 bytes long. The id and the refused version use up 8, so 12 remain: the 8 of
    // the next chunk and the 4 of the end marker.
    EXPECT_EQ(left, 12u);
    EXPECT_NE(LogText().find("[CrashInfo] Unknown version in a chunk that cannot be skipped: 2D005000", logged),
              std::string::npos);

    // A refusal inside a skippable chunk before it does not reach the plain
    // chunk after it.
    const Bytes skippableFirst = Cat({{0x01, 0x50, 0x00, 0x2D}, Piks, {0x04, 0x00, 0x00, 0x00}, {0x03, 0x00, 0x00, 0x00},
                                      {0x00, 0x50, 0x00, 0x2D, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00},
                                      End});
    // The first half of the test left the counter at 1; without the reset the check for 0 below
    // would fail.
    ReadFailures = 0;
    CTestVersionNod other;
    EXPECT_EQ(Read(other, skippableFirst), 0u);
    EXPECT_EQ(ReadFailures, 0u);
    EXPECT_EQ(other.Value, 11u);
}

// Failed reads: each is answered 1, goes through the read-failure path, and
// still ends with OnArchiveLoaded.
TEST_F(MwChunkStreamTest, BrokenStreamsAreFailedReads)
{
    // What labels the failing case in the test output, as all streams run through the same three
    // checks.
    struct SCase
    {
        const char* What;
        Bytes Stream;
    };
    const SCase cases[] = {
        {"ends before the end marker", {0x00, 0x10, 0x00, 0x2D, 0x07, 0x00, 0x00, 0x00}},
        {"ends inside a chunk id", {0x00, 0x10, 0x00}},
        {"empty", {}},
        {"unknown chunk without the skip marker",
         Cat({{0x00, 0xF0, 0x0F, 0x2D, 0x07, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x2D, 0x07, 0x00, 0x00, 0x00}, End})},
        {"unknown skippable chunk larger than what remains", Cat({{0x00, 0xF0, 0x0F, 0x2D}, Piks, {0x40, 0x00, 0x00, 0x00}, End})},
        {"known skippable chunk larger than what remains",
         Cat({{0x00, 0x20, 0x00, 0x2D}, Piks, {0xFF, 0xFF, 0xFF, 0x7F}, {0x05, 0x00, 0x00, 0x00}, End})},
        {"ends inside a skippable chunk's header", Cat({{0x00, 0x20, 0x00, 0x2D}, Piks})},
        // The payload announces 4 bytes and the handler wants 8: the stream
        // itself is whole, only the handler's read fails.
        {"handler reads past its skippable chunk",
         Cat({{0x00, 0x20, 0x00, 0x2D}, Piks, {0x04, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00}, End})},
    };
    for (const SCase& c : cases)
    {
        ReadFailures = 0;
        CTestSkipNod nod;
        EXPECT_EQ(Read(nod, c.Stream), 1u) << c.What;
        // At least one rather than exactly one: the counting hook returns, so a single broken
        // stream may run into further failed reads before the loop gives up.
        EXPECT_GE(ReadFailures, 1u) << c.What;
        EXPECT_EQ(nod.LoadedCount, 1u) << c.What;
    }
    // Searches the whole log without an offset, since two of the cases above contain that id and
    // either may have logged the line.
    EXPECT_NE(LogText().find("[CrashInfo] Unknown ChunkId: 2D0FF000"), std::string::npos);
}

TEST_F(MwChunkStreamTest, AThrowingReadFailureInsideASkippableChunkLeavesTheArchiveOnItsOwnBuffer)
{
    // The payload announces 4 bytes, the handler wants 8.
    Bytes stream = Cat({{0x00, 0x20, 0x00, 0x2D}, Piks, {0x04, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00}, End});
    ClassicArchive_SetReadFailureHook(ThrowReadFailure);
    // The archive is set up by hand instead of through Read, whose local archive would already be
    // destroyed once the exception reached the test.
    CClassicBufferMemory memory;
    memory.AttachData(stream.data(), u32(stream.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    CTestSkipNod nod;
    EXPECT_THROW(nod.Archive(&archive), SThrownReadFailure);
    EXPECT_EQ(archive.Buffer, &memory);
    // Shows where the exception came from: the first 4 bytes were read into Number, and the
    // request for the second number is what ran out of payload.
    EXPECT_EQ(nod.Number, 5u);
}

// Header chunks and copies

TEST_F(MwChunkStreamTest, HeaderChunksComeFromTheTablesRootFirst)
{
    CMwNod bare;
    // The root's developer name counts as a header chunk and as a body chunk, so both lists of a
    // bare nod have one entry with the same id.
    EXPECT_EQ(bare.GetHeaderChunkCount(), 1u);
    EXPECT_EQ(bare.GetHeaderChunkId(0), 0x01001000u);
    EXPECT_EQ(bare.GetChunkCount(), 1u);

    CTestVersionNod nod;
    EXPECT_EQ(nod.GetHeaderChunkCount(), 2u);
    EXPECT_EQ(nod.GetHeaderChunkId(0), 0x01001000u);
    EXPECT_EQ(nod.GetHeaderChunkId(1), 0x2D005000u);
    EXPECT_EQ(nod.GetChunkCount(), 4u) << "header entries are not body chunks";
    // The header entry comes last in the table and still does not win. The rule that the last
    // listing decides holds among body entries only.
    EXPECT_EQ(nod.GetChunkFlags(0x2D005000), MwChunk_ReadWrite);
}

TEST_F(MwChunkStreamTest, AChunkListedAgainDownTheChainTakesTheFlagsOfItsLastListing)
{
    struct SCase
    {
        const CMwNod* Nod;
        u32 ChunkId;
        u32 Flags;
    };
    const CTestSkipNod skip;
    const CTestRelistNod relist;
    const CTestRelistAgainNod again;
    // The same ids are asked of three classes along one chain. 0x2D001000 is read-write for the
    // top one and read-only for the two below, so the answer depends on the class of the nod, not
    // on the id alone.
    const SCase cases[] = {
        {&skip, 0x2D001000, MwChunk_ReadWrite}, // a class below never changes its parent's list
        {&skip, 0x2D002000, MwChunk_SkippableReadWrite},
        {&relist, 0x2D001000, MwChunk_ReadOnly},
        {&relist, 0x2D002000, MwChunk_SkippableReadWrite},
        {&relist, 0x2D008000, MwChunk_SkippableReadWrite},
        {&again, 0x2D001000, MwChunk_ReadOnly},
        {&again, 0x2D002000, MwChunk_ReadOnly},
        {&again, 0x2D008000, MwChunk_ReadOnly},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.Nod->GetChunkFlags(c.ChunkId), c.Flags)
            << c.Nod->GetClassInfo()->Name << " " << std::hex << c.ChunkId;
    // Every listing keeps its place in the list.
    EXPECT_EQ(again.GetChunkCount(), skip.GetChunkCount() + 5);
}

TEST_F(MwChunkStreamTest, CopyByArchiveCopiesEveryValueOfTheStream)
{
    CTestVersionNod source;
    source.Value = 1;
    source.Extra = 2;
    source.Skipped = 3;
    source.After = 4;
    // Starts with the default values, all different from the source's. Extra turning from 0xEEEE
    // into 2 also shows that the copy carries the version 2 layout.
    CTestVersionNod copy;
    EXPECT_TRUE(copy.CopyByArchive(&source));
    EXPECT_EQ(copy.Value, 1u);
    EXPECT_EQ(copy.Extra, 2u);
    EXPECT_EQ(copy.Skipped, 3u);
    EXPECT_EQ(copy.After, 4u);
}

// Chunks a class writes but no longer reads: one skippable, one plain.
namespace {

constexpr u32 UnreadSkippableChunkId = 0x2D006000;
constexpr u32 UnreadPlainChunkId = 0x2D006001;

class CTestUnreadNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestUnreadNod, CMwNod)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        switch (chunkId)
        {
            case UnreadSkippableChunkId:
                SkippableCalls++;
                archive->DoNat32(&SkippableValue);
                break;
            case UnreadPlainChunkId:
                PlainCalls++;
                archive->DoNat32(&PlainValue);
                break;
            default: Super::ArchiveChunk(archive, chunkId); break;
        }
    }

    u32 SkippableValue = 0;
    u32 PlainValue = 0;
    // The call counts tell a handler that was never entered from one that ran and read a zero,
    // which the values alone could not.
    u32 SkippableCalls = 0;
    u32 PlainCalls = 0;
};

} // namespace

MW_DEFINE_CLASS(CTestUnreadNod, 0x2D006000, MwClass_Creatable);
// Bit 1 is set in both, 0x12 being bits 4 and 1, and it is what gets the chunks written. The
// missing bit 0 affects reading alone.
MW_DEFINE_CHUNKS(CTestUnreadNod,
                 {UnreadSkippableChunkId, 0x12}, // bit 4 without bit 0: stepped over by its size
                 {UnreadPlainChunkId, 0x02});    // neither bit 0 nor bit 4: still read in place

TEST_F(MwChunkStreamTest, SkippableChunkWithoutTheReadBitIsSteppedOverAndAPlainOneIsReadInPlace)
{
    CTestUnreadNod source;
    source.SkippableValue = 0x0A0B0C0D;
    source.PlainValue = 7;
    const Bytes written = Cat({{0x00, 0x60, 0x00, 0x2D}, Piks, {0x04, 0x00, 0x00, 0x00}, {0x0D, 0x0C, 0x0B, 0x0A},
                               {0x01, 0x60, 0x00, 0x2D}, {0x07, 0x00, 0x00, 0x00},
                               End});
    // Writing does not depend on the read bit: both chunks come out in full, the skippable one
    // with its marker and its size of 4.
    EXPECT_EQ(Write(source), written);

    // The skippable chunk carries 8 bytes its handler would not expect: they
    // are stepped over whole, the handler never sees them.
    const Bytes stream = Cat({{0x00, 0x60, 0x00, 0x2D}, Piks, {0x08, 0x00, 0x00, 0x00},
                              {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
                              {0x01, 0x60, 0x00, 0x2D}, {0x2A, 0x00, 0x00, 0x00},
                              End});
    CTestUnreadNod nod;
    u32 left = 99;
    EXPECT_EQ(Read(nod, stream, &left), 0u);
    EXPECT_EQ(nod.SkippableCalls, 0u);
    EXPECT_EQ(nod.SkippableValue, 0u);
    EXPECT_EQ(nod.PlainCalls, 1u);
    EXPECT_EQ(nod.PlainValue, 42u);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(ReadFailures, 0u);

    // Without its skip marker the unread skippable chunk cannot be stepped
    // over: the stream ends there, one word past the id.
    const Bytes unmarked = Cat({{0x00, 0x60, 0x00, 0x2D}, {0x05, 0x00, 0x00, 0x00},
                                {0x01, 0x60, 0x00, 0x2D}, {0x2A, 0x00, 0x00, 0x00},
                                End});
    CTestUnreadNod cut;
    // Set again because the first read left 0 here, which would hide a Read that does not report
    // its remainder.
    left = 99;
    EXPECT_EQ(Read(cut, unmarked, &left), 1u);
    EXPECT_EQ(cut.SkippableCalls, 0u);
    EXPECT_EQ(cut.PlainCalls, 0u);
    // 20 bytes in all: 4 for the id and 4 for the word read where the marker should be leave 12.
    // The plain chunk behind them is whole, yet it is not looked for.
    EXPECT_EQ(left, 12u);
}

TEST_F(MwChunkStreamTest, AClassThatAnswersItsOwnChunkListIsSavedByIt)
{
    CTestOwnListNod nod;
    EXPECT_EQ(Write(nod), Cat({{0x01, 0x20, 0x00, 0x2D}, Piks, {0x00, 0x00, 0x00, 0x00}, End}));
    // The pattern's own answers list the chain, root class first.
    CTestSkipNod plain;
    // The qualified call bypasses virtual dispatch, so this compares what the nod answers with
    // what the root's own implementation gives for the same object.
    ASSERT_EQ(plain.GetChunkCount(), plain.CMwNod::GetChunkCount());
    const u32 count = plain.GetChunkCount();
    // Guards the unsigned subtraction below: with fewer than three entries, count - 3 would wrap
    // around to a huge index.
    ASSERT_GE(count, 3u);
    EXPECT_EQ(plain.GetChunkId(count - 3), 0x2D001000u);
    EXPECT_EQ(plain.GetChunkId(count - 1), 0x2D002001u);
    // Indices run from 0 to count - 1. One past the end is a permitted question and is answered
    // with the placeholder id.
    EXPECT_EQ(plain.GetChunkId(count), MwChunk_NoChunk);
    EXPECT_EQ(plain.GetChunkFlags(0x2D002000), MwChunk_SkippableReadWrite);
    EXPECT_EQ(plain.GetChunkFlags(0x2D0FF000), MwChunk_UnknownFlags);
}
