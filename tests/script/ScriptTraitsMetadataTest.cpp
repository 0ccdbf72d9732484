// The traits metadata nod: its chunk in every version against hand-written
// bytes, its members, and its budget.
#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "ScriptTestEnvironment.h"
#include "ScriptTraitsMetadata.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// The chunk shares its number with the class id that the creation test passes in.
constexpr u32 Chunk = 0x11002000;

// Returns void because a fatal gtest assertion needs it; a failure leaves this helper but not the
// calling test.
void AddInteger(CScriptTraitsMetadata& nod, const char* name, s32 value)
{
    CScriptStoredValue stored;
    CScriptType type;
    type.Init(ScriptType_Integer);
    // The default has to come before the payload, since it sets the type and fills the payload
    // words.
    stored.SetDefault(type);
    stored.Payload[0] = u32(value);
    ASSERT_TRUE(nod.Traits.List.Add(name, u32(std::strlen(name)), stored));
}

// Returns how many read failures were counted, and can also tell whether the chunk used up its
// bytes. The two answers are separate: a refused version stops early, a corrupt one raises the
// count.
u32 ReadChunk(CScriptTraitsMetadata& nod, const Bytes& bytes, u32 chunkId = Chunk, bool* atEnd = nullptr)
{
    // Exists before the archive so that it is in place for the whole read.
    CReadFailureCounter failures;
    CArchiveOver in(false, false, bytes);
    nod.ArchiveChunk(&in.Archive, chunkId);
    if (atEnd)
        *atEnd = in.AtEnd();
    return failures.Calls();
}

// Serves both directions: with a pointer it writes and returns the status, without one it reads
// and returns the member's 32-bit value. A result of 0 thus means success in one case and a value
// in the other.
u32 Member(CMwNod* nod, const char* name, const void* write = nullptr)
{
    CMwParamPath path;
    const CFastString text(name);
    EXPECT_EQ(path.SetFromText(MwClassId_None, nod, &text), 0u);
    path.Position = 0;
    if (write)
        return CMwNod_SetParamByPath(nod, &path, write);
    CMwParamValue out;
    EXPECT_EQ(CMwNod_GetParamByPath(nod, &path, &out), 0u);
    return *out.As<u32>();
}

TEST(ScriptTraitsMetadata, IsCreatedEmptyByItsClassId)
{
    CMwNod* created = CMwNod_CreateByClassId(0x11002000);
    ASSERT_NE(created, nullptr);
    auto* nod = static_cast<CScriptTraitsMetadata*>(created);
    EXPECT_TRUE(nod->IsEmpty());
    // The budget is 128 * 1024 = 131072.
    EXPECT_EQ(nod->Traits.List.MaxSize, 131072u);
    EXPECT_EQ(Member(nod, "MetadataTraitsCount"), 0u);
    EXPECT_TRUE(nod->IsA(0x01001000));
    // The chunk of the base class comes first, then the class's own.
    EXPECT_EQ(nod->GetChunkId(0), 0x01001000u);
    EXPECT_EQ(nod->GetChunkId(1), Chunk);
    // The two older identifiers are still known to the class; the version 2 test reads the same
    // payload through them.
    EXPECT_EQ(nod->GetChunkFlags(0x11001000), 1u);
    EXPECT_EQ(nod->GetChunkFlags(0x0313C000), 1u);
    // The created nod belongs to the caller here.
    delete nod;
    // Settings are made by their owners only.
    EXPECT_EQ(CMwNod_CreateByClassId(0x11000000), nullptr);
}

TEST(ScriptTraitsMetadata, CountsAndClearsThroughItsMembers)
{
    CScriptTraitsMetadata nod;
    AddInteger(nod, "a", 1);
    AddInteger(nod, "b", 2);
    EXPECT_EQ(Member(&nod, "MetadataTraitsCount"), 2u);
    // Any non-null pointer takes Member down its write branch, and it is the write that clears the
    // list; 0 is the status, not a count.
    EXPECT_EQ(Member(&nod, "ClearMetadata", "run"), 0u);
    EXPECT_TRUE(nod.IsEmpty());
    EXPECT_EQ(nod.Traits.List.UsedSize, 0u);
}

// Compares the written chunk with bytes put together by hand, then feeds those same bytes to the
// reader, so both directions are tied to one fixed layout.
TEST(ScriptTraitsMetadata, Version2IsTheList)
{
    CScriptTraitsMetadata nod;
    AddInteger(nod, "Arr", 0);
    // Empties the list again, so that the array below is its single entry although the name was
    // used before.
    nod.Traits.List.Clear();
    CScriptStoredValue array;
    CScriptType type;
    type.Init(ScriptType_Array);
    type.GetElementType()->Init(ScriptType_Integer);
    // A Void key type makes this an array without keys; the elements are then known by position.
    type.GetKeyType()->Init(ScriptType_Void);
    array.SetDefault(type);
    array.AddElement()->Value->Payload[0] = 5;
    // Negative values travel as their two's complement word, here 0xFFFFFFFD.
    array.AddElement()->Value->Payload[0] = u32(-3);
    ASSERT_TRUE(nod.Traits.List.Add("Arr", 3, array));

    Bytes expected;
    Word(expected, 2); // version
    Word(expected, 1);
    String(expected, "Arr");
    Word(expected, 7);
    Word(expected, 0);
    Word(expected, 2);
    Word(expected, 2);
    // The elements close the payload in the order they were added, 5 and then -3.
    Word(expected, 5);
    Word(expected, u32(-3));
    CArchiveOver out(true, false);
    nod.ArchiveChunk(&out.Archive, Chunk);
    EXPECT_EQ(out.Content(), expected);

    // The older identifiers read the same payload.
    for (u32 chunkId : {Chunk, 0x11001000u, 0x0313C000u})
    {
        // A new nod for each identifier, so the count of 1 cannot come from the round before.
        CScriptTraitsMetadata back;
        bool atEnd = false;
        EXPECT_EQ(ReadChunk(back, expected, chunkId, &atEnd), 0u);
        // Reaching the end shows that the reader consumed exactly what the writer produced.
        EXPECT_TRUE(atEnd);
        ASSERT_EQ(back.Traits.List.GetCount(), 1u);
        EXPECT_EQ(back.Traits.List.GetEntry(0).Value.Elements.Count, 2u);
        // The nod starts empty, so this size was worked out while reading and not carried over.
        EXPECT_EQ(back.Traits.List.UsedSize, 19u);
    }
}

TEST(ScriptTraitsMetadata, OlderVersionsAreReadAndNewerOnesRefused)
{
    Bytes version0;
    Word(version0, 0);
    Word(version0, 2);
    String(version0, "a");
    String(version0, "b");
    Word(version0, 2);
    Word(version0, 7);
    String(version0, "c");
    String(version0, "d");
    Word(version0, 5);
    String(version0, "hi");
    CScriptTraitsMetadata zero;
    bool atEnd = false;
    EXPECT_EQ(ReadChunk(zero, version0, Chunk, &atEnd), 0u);
    // The old payload is walked to its last byte even though none of it is kept, so data following
    // it would still be read from the right place.
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(zero.IsEmpty());

    Bytes version1;
    Word(version1, 1);
    Word(version1, 2);
    String(version1, "first");
    Word(version1, 1);
    String(version1, "A");
    Word(version1, 2);
    Word(version1, 1);
    String(version1, "second");
    Word(version1, 1);
    String(version1, "B");
    Word(version1, 1);
    Word(version1, 1);
    CScriptTraitsMetadata one;
    EXPECT_EQ(ReadChunk(one, version1, Chunk, &atEnd), 0u);
    EXPECT_TRUE(atEnd);
    // Of the two groups in the payload, "first" with "A" and "second" with "B", just the entry of
    // the second survives.
    ASSERT_EQ(one.Traits.List.GetCount(), 1u);
    EXPECT_TRUE(one.Traits.List.GetEntry(0).Name.IsEqual("B", 1));

    Bytes version3;
    Word(version3, 3);
    Word(version3, 0xFFFFFFFF);
    CScriptTraitsMetadata three;
    // Gives the refused read something to lose: the entry must still be there afterwards.
    AddInteger(three, "kept", 1);
    ReadChunk(three, version3, Chunk, &atEnd);
    // The reader stops ahead of the word that follows the version.
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(three.Traits.List.GetCount(), 1u);

    Bytes absurd;
    Word(absurd, 2);
    // Stands where the one-entry list above has its 1, with no entries behind it. The read must
    // report one failure and leave the list empty.
    Word(absurd, 0x10000001);
    CScriptTraitsMetadata corrupt;
    EXPECT_EQ(ReadChunk(corrupt, absurd), 1u);
    EXPECT_TRUE(corrupt.IsEmpty());
}

// Goes through Archive instead of a single chunk, so finding and ending the chunks is covered too.
// The order of the entries and the used size must survive.
TEST(ScriptTraitsMetadata, SavesAndLoadsThroughTheChunkLoop)
{
    CScriptTraitsMetadata nod;
    AddInteger(nod, "one", 1);
    AddInteger(nod, "two", 2);
    AddInteger(nod, "three", 3);
    CArchiveOver out(true, false);
    EXPECT_EQ(nod.Archive(&out.Archive), 0u);
    CArchiveOver in(false, false, out.Content());
    CScriptTraitsMetadata back;
    EXPECT_EQ(back.Archive(&in.Archive), 0u);
    ASSERT_EQ(back.Traits.List.GetCount(), 3u);
    EXPECT_TRUE(back.Traits.List.GetEntry(2).Name.IsEqual("three", 5));
    EXPECT_EQ(back.Traits.List.UsedSize, nod.Traits.List.UsedSize);
}

TEST(ScriptTraitsMetadata, AddsBeyondTheBudgetFail)
{
    CScriptTraitsMetadata nod;
    CScriptType type;
    type.Init(ScriptType_Text);
    CScriptStoredValue big;
    big.SetDefault(type);
    // The entry costs 9 beside its characters, which leaves 131063 for the text. Each 'x' counts
    // as one although it is held as a 16-bit unit.
    big.TextValue.SetLength(131072 - 4 - 4 - 1, true, u16('x'));
    ASSERT_TRUE(nod.Traits.List.Add("a", 1, big)); // exactly the budget
    CScriptStoredValue one;
    one.SetDefault(type);
    // Even an empty text with a one-letter name has a cost, and nothing is left for it.
    EXPECT_FALSE(nod.Traits.List.Add("b", 1, one));
    EXPECT_EQ(nod.Traits.List.GetCount(), 1u);
    // A refused add changes neither the count nor the used size.
    EXPECT_EQ(nod.Traits.List.UsedSize, 131072u);
}

} // namespace
