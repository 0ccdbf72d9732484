// The Foundations engine's own classes: created (or refused) by class id, the
// reference buffer and the selection with their filters and counted nods, their
// chunks written and read (against hand-written bytes), the class viewer, and
// the retired script blocks read from old streams.
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "GoldenBytesTestSupport.h"
#include "MwClassInfoViewer.h"
#include "MwCmdBlock.h"
#include "MwCmdBlockMain.h"
#include "MwCmdBufferCore.h"
#include "MwEngine.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwRefBuffer.h"
#include "MwRefBufferSelect.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment());

// An archive that carries nod references as 1-based numbers into a table of
// the test's nods (0 for null), as the object-file archive carries indexes.
class CTestNodArchive : public CClassicArchive
{
public:
    // Given bytes are written into the memory first, and the rewind then puts the position back to
    // 0, so a reading archive starts at the first of them. The mode is set last and decides which
    // way DoNodPtr works.
    CTestNodArchive(bool writing, const Bytes& bytes = {})
    {
        if (!bytes.empty())
            Memory.Write(bytes.data(), u32(bytes.size()));
        Memory.Rewind();
        AttachBuffer(&Memory);
        IsWriting = writing;
    }
    void DoNodPtr(CMwNod** nod) override
    {
        if (IsWriting)
        {
            u32 number = 0;
            if (*nod)
            {
                // The search stops at the first match, so a nod written twice gets the same number
                // both times.
                for (u32 i = 0; i < Nods.size() && !number; i++)
                    if (Nods[i] == *nod)
                        number = i + 1;
                if (!number)
                {
                    Nods.push_back(*nod);
                    // The size after the push is the 1-based number of the new entry: the first
                    // nod gets 1, which leaves 0 free for null.
                    number = u32(Nods.size());
                }
            }
            WriteNat32(number);
            return;
        }
        // A reading archive starts with an empty table, so a test has to copy the writer's Nods
        // into it before reading, or every number comes back as null. A number beyond the table
        // also gives null and does not fail the read.
        u32 number = 0;
        ReadNat32(&number);
        *nod = number && number <= Nods.size() ? Nods[number - 1] : nullptr;
    }
    Bytes Content() const { return Bytes(Memory.Data, Memory.Data + Memory.Size); }
    // Checked after a read to show that no bytes were left over, which the values read would not
    // reveal.
    bool AtEnd() const { return Memory.Position == Memory.Size; }

    std::vector<CMwNod*> Nods;
    CClassicBufferMemory Memory;
};

// Nods made by the test, each kept alive by the test's own reference (so the
// counts below are one above what the buffers hold) and released at the end.
struct CNods
{
    // The new nod starts with no references and the entry in Held gives it the first, so RefCount
    // is 1 before any buffer sees it. The returned pointer stays valid as long as this CNods does.
    template <class T>
    T* Make()
    {
        T* nod = new T();
        Held.emplace_back(nod);
        return nod;
    }
    std::vector<CMwNodRef> Held;
};

// Classes by id.

TEST(MwFoundationsClasses, CreatedByClassIdOrRefusedWhenAbstract)
{
    struct
    {
        u32 ClassId;
        u32 ParentId;
        const char* Name;
        bool Creatable;
    } const cases[] = {
        {0x01005000, 0x01001000, "CMwCmd", false},
        {0x01012000, 0x01005000, "CMwCmdFastCall", false},
        {0x0101C000, 0x01001000, "CMwCmdBuffer", true},
        {0x0101E000, 0x01005000, "CMwCmdFiber", false},
        {0x01020000, 0x01001000, "CMwCmdBufferCore", true},
        {0x01022000, 0x01001000, "CMwClassInfoViewer", true},
        {0x01026000, 0x01001000, "CMwRefBuffer", true},
        {0x01030000, 0x01001000, "CMwCmdBlock", true},
        {0x01067000, 0x01030000, "CMwCmdBlockMain", true},
        {0x010C0000, 0x01005000, "CMwCmdFastCallUser", false},
        {0x010C1000, 0x01001000, "", true},
        {0x010C4000, 0x01005000, "CMwCmdFastCallStatic", false},
        {0x010C5000, 0x01005000, "CMwCmdFastCallStaticParam", false},
    };
    for (const auto& c : cases)
    {
        // The lookup also finds the classes that cannot be created; only the creation below tells
        // the two kinds apart, by answering null.
        const CMwClassInfo* info = CMwEngineManager_FindClassInfo(c.ClassId);
        ASSERT_NE(info, nullptr) << std::hex << c.ClassId;
        EXPECT_STREQ(info->Name, c.Name);
        ASSERT_NE(info->Parent, nullptr);
        EXPECT_EQ(info->Parent->ClassId, c.ParentId) << std::hex << c.ClassId;
        CMwNod* nod = CMwNod_CreateByClassId(c.ClassId);
        EXPECT_EQ(nod != nullptr, c.Creatable) << std::hex << c.ClassId;
        if (!nod)
            continue;
        EXPECT_EQ(nod->GetClassId(), c.ClassId);
        EXPECT_TRUE(nod->IsA(c.ParentId));
        // A created nod has no reference yet, so nothing else owns it and a plain delete is the
        // right end for it.
        EXPECT_EQ(nod->RefCount, 0u);
        delete nod;
    }
    EXPECT_STREQ(CMwRefBuffer::ClassInfo.FileSuffix, "RefBuffer.Hvk");
    EXPECT_STREQ(CMwCmdBlockMain::ClassInfo.FileSuffix, "Script.Hvk");
}

TEST(MwFoundationsClasses, ClassInfoViewerShowsTheIdOfItsClass)
{
    CMwClassInfoViewer viewer;
    EXPECT_EQ(viewer.GetViewedClassId(), MwClassId_None);
    viewer.SetViewedClass(&CMwRefBuffer::ClassInfo);
    EXPECT_EQ(viewer.GetViewedClassId(), 0x01026000u);
}

// CMwRefBuffer.

TEST(MwRefBuffer, FilterDecidesWhatIsAddedAndWhatIsRemoved)
{
    // Declared before the buffer and so destroyed after it: the buffer lets go of its nods while
    // the test's references still hold them.
    CNods nods;
    CMwRefBuffer buffer;
    CMwNod* plain = nods.Make<CMwNod>();
    CMwCmdBlock* block = nods.Make<CMwCmdBlock>();
    CMwCmdBlockMain* main = nods.Make<CMwCmdBlockMain>();

    // A new buffer accepts any nod, but no null.
    buffer.AddNod(plain);
    buffer.AddNod(nullptr);
    buffer.AddNod(block);
    EXPECT_EQ(buffer.GetCount(), 2u);
    // One reference from the test and one from the buffer.
    EXPECT_EQ(plain->RefCount, 2u);

    // A new filter leaves the entries already held alone. The plain nod stays until
    // RemoveNotOfClass, so the count of 3 below is plain, block and main.
    buffer.SetClassFilter(0x01030000); // CMwCmdBlock and its subclasses
    buffer.AddNod(plain);
    buffer.AddNod(main);
    EXPECT_EQ(buffer.GetCount(), 3u) << "plain refused, the subclass accepted";
    EXPECT_EQ(plain->RefCount, 2u);

    buffer.Nods.Add(nullptr); // a null entry, as a read may leave
    // Of the four entries the plain nod and the null go, and the other two keep their order. The
    // answer tells whether anything was removed, so the second call below answers false.
    EXPECT_TRUE(buffer.RemoveNotOfClass());
    ASSERT_EQ(buffer.GetCount(), 2u);
    EXPECT_EQ(buffer.GetNod(0), block);
    EXPECT_EQ(buffer.GetNod(1), main);
    EXPECT_EQ(plain->RefCount, 1u);
    EXPECT_FALSE(buffer.RemoveNotOfClass());

    // Filter 0: everything goes in, and everything is "not of the class".
    buffer.SetClassFilter(0);
    buffer.AddNod(plain);
    EXPECT_EQ(buffer.GetCount(), 3u);
    EXPECT_TRUE(buffer.RemoveNotOfClass());
    EXPECT_EQ(buffer.GetCount(), 0u);
    EXPECT_EQ(block->RefCount, 1u);
}

TEST(MwRefBuffer, IndexAccessAndOrderedRemoval)
{
    CNods nods;
    CMwRefBuffer buffer;
    CMwNod* a = nods.Make<CMwNod>();
    CMwNod* b = nods.Make<CMwNod>();
    CMwNod* c = nods.Make<CMwNod>();
    for (CMwNod* nod : {a, b, c})
        buffer.AddNod(nod);
    EXPECT_EQ(buffer.GetNod(3), nullptr);
    // An index equal to the count is ignored, so all three entries are still there for the next
    // removal, which moves b to index 0.
    buffer.RemoveAt(3);
    buffer.RemoveAt(0);
    ASSERT_EQ(buffer.GetCount(), 2u);
    EXPECT_EQ(buffer.GetNod(0), b);
    EXPECT_EQ(buffer.GetNod(1), c);
    EXPECT_EQ(a->RefCount, 1u);

    // An uncounted buffer leaves the counts alone.
    CMwRefBuffer plain;
    // Set before the first AddNod so that adding and removing agree. Were only the removal
    // counted, the count of a would fall from 1 to 0.
    plain.UseAddRefRelease = 0;
    plain.AddNod(a);
    plain.RemoveAt(0);
    EXPECT_EQ(a->RefCount, 1u);
}

TEST(MwRefBuffer, DestructorReleasesItsNods)
{
    CMwNod* kept = new CMwNod();
    // This second reference keeps the nod alive after the buffer is deleted, so its count can
    // still be read.
    CMwNodRef hold(kept);
    CMwRefBuffer* buffer = new CMwRefBuffer();
    buffer->AddNod(kept);
    EXPECT_EQ(kept->RefCount, 2u);
    delete buffer;
    EXPECT_EQ(kept->RefCount, 1u);
}

// The stream of a named buffer without nods, spelled out.
Bytes EmptyNamedBufferStream()
{
    Bytes bytes;
    Word(bytes, 0x01026000); // chunk: filter, counting flag, nods
    Word(bytes, 0x01030000); //   NodClassId
    Word(bytes, 1);          //   UseAddRefRelease
    Word(bytes, 10);         //   the nods' form
    Word(bytes, 0);          //   count
    Word(bytes, 0x01026001); // chunk: the name
    // The version goes ahead of the first identifier of an archive only; further identifiers would
    // follow without it.
    Word(bytes, 3);          //   identifier table version
    // The kind bits with a zero index announce that the text follows. A repeat of the name would
    // be written as 0x40000001, without text.
    Word(bytes, 0x40000000); //   a name, first use
    String(bytes, "Refs");
    Word(bytes, 0xFACADE01); // end
    return bytes;
}

TEST(MwRefBuffer, ChunksMatchTheirHandWrittenForm)
{
    CMwRefBuffer buffer;
    buffer.SetClassFilter(0x01030000);
    buffer.Name.SetFromName("Refs");
    CTestNodArchive out(true);
    // Archive answers 0 on success and 1 for a failed read, as the test with the oversized count
    // shows.
    ASSERT_EQ(buffer.Archive(&out), 0u);
    EXPECT_EQ(out.Content(), EmptyNamedBufferStream());

    CMwRefBuffer read;
    CTestNodArchive in(false, EmptyNamedBufferStream());
    ASSERT_EQ(read.Archive(&in), 0u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.NodClassId, 0x01030000u);
    // Names are interned, so the one read from the stream gets the same value as the one set by
    // hand.
    EXPECT_EQ(read.Name, buffer.Name);
    EXPECT_EQ(read.GetIdPtr()->GetName(), std::string("Refs"));
}

TEST(MwRefBuffer, ThreeNodsWrittenAndReadBackGainOneReferenceEach)
{
    CNods nods;
    CMwRefBuffer buffer;
    CMwNod* a = nods.Make<CMwNod>();
    CMwNod* b = nods.Make<CMwNod>();
    CMwNod* c = nods.Make<CMwNod>();
    for (CMwNod* nod : {a, b, c})
        buffer.AddNod(nod);
    CTestNodArchive out(true);
    buffer.Archive(&out);

    CMwRefBuffer read;
    CTestNodArchive in(false, out.Content());
    // The stream holds only the numbers 1, 2 and 3; the writer's table turns them back into a, b
    // and c.
    in.Nods = out.Nods;
    ASSERT_EQ(read.Archive(&in), 0u);
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(read.GetNod(0), a);
    EXPECT_EQ(read.GetNod(1), b);
    EXPECT_EQ(read.GetNod(2), c);
    // Three references each: the test's, the written buffer's and the read buffer's.
    for (CMwNod* nod : {a, b, c})
        EXPECT_EQ(nod->RefCount, 3u);

    // Read again into the same buffer: the nods it held are let go first.
    CTestNodArchive again(false, out.Content());
    again.Nods = out.Nods;
    ASSERT_EQ(read.Archive(&again), 0u);
    // Still 3: had the second read kept the old entries or dropped them without a release, the
    // counts would be 4.
    for (CMwNod* nod : {a, b, c})
        EXPECT_EQ(nod->RefCount, 3u);
}

TEST(MwRefBuffer, CountBeyondTheStreamFailsTheRead)
{
    Bytes bytes;
    Word(bytes, 0x01026000);
    Word(bytes, 0x01001000);
    Word(bytes, 1);
    Word(bytes, 10);
    Word(bytes, 0x20000000); // beyond any archived count
    CMwRefBuffer read;
    CTestNodArchive in(false, bytes);
    EXPECT_EQ(read.Archive(&in), 1u);
    // The refused count leaves the buffer empty, not filled with null entries.
    EXPECT_EQ(read.GetCount(), 0u);
}

// CMwRefBufferSelect.

// Named elements (a reference buffer has a name).
CMwRefBuffer* Named(CNods& nods, const char* name)
{
    // Any class with a name would do as an element. The test's reference is in place before the
    // nod is added anywhere.
    CMwRefBuffer* nod = nods.Make<CMwRefBuffer>();
    nod->Name.SetFromName(name);
    return nod;
}

TEST(MwRefBufferSelect, SelectByName)
{
    CNods nods;
    CMwRefBufferSelect select;
    for (const char* name : {"First", "Second", "Third"})
        ASSERT_TRUE(select.AddNod(Named(nods, name)));
    // The answer is 0 for this unknown name and for "Second" below, so it does not tell whether a
    // name was found. Cur does: it stays 0 here and becomes 1 there.
    EXPECT_EQ(select.Select("Nobody"), 0u);
    EXPECT_EQ(select.Cur, 0u);
    EXPECT_EQ(select.Select("Second"), 0u);
    EXPECT_EQ(select.Cur, 1u);
    EXPECT_EQ(select.GetCur(), select.Nods.Items[1]);
    // A null name answers 2 and leaves the selection where it was.
    EXPECT_EQ(select.Select(nullptr), 2u);
    EXPECT_EQ(select.Cur, 1u);
    EXPECT_STREQ(select.GetCrc(), "");
}

TEST(MwRefBufferSelect, RemovalMovesASelectionPastTheEndBack)
{
    CNods nods;
    CMwRefBufferSelect select;
    EXPECT_EQ(select.GetCur(), nullptr) << "empty selection";
    CMwRefBuffer* a = Named(nods, "A");
    CMwRefBuffer* b = Named(nods, "B");
    select.AddNod(a);
    select.AddNod(b);
    select.Cur = 1;
    // Removing the last entry leaves index 0 as the only valid one, so Cur goes from 1 to 0 and
    // the selection passes from b to a.
    select.RemoveAt(1);
    EXPECT_EQ(select.Cur, 0u);
    EXPECT_EQ(b->RefCount, 1u);
    select.RemoveAt(0);
    EXPECT_EQ(select.Cur, 0u) << "a selection at 0 stays";
    // With no entries left Cur is still 0, so GetCur has to check the index against the count
    // before it uses it.
    EXPECT_EQ(select.GetCur(), nullptr);
}

TEST(MwRefBufferSelect, FilterAndElementWritesCount)
{
    CNods nods;
    CMwRefBufferSelect select;
    CMwNod* plain = nods.Make<CMwNod>();
    CMwRefBuffer* a = Named(nods, "A");
    select.NodClassId = 0x01026000;
    EXPECT_FALSE(select.AddNod(plain));
    EXPECT_FALSE(select.AddNod(nullptr));
    EXPECT_TRUE(select.AddNod(a));
    // SetNodAt does not ask the filter: the nod AddNod has just refused goes in here. The nod it
    // replaces loses its reference and the new one gains one.
    EXPECT_TRUE(select.SetNodAt(0, plain));
    EXPECT_EQ(a->RefCount, 1u);
    EXPECT_EQ(plain->RefCount, 2u);
    // Index 1 equals the count, and a write there is refused rather than taken as an append.
    EXPECT_FALSE(select.SetNodAt(1, a));
    // The opposite of CMwRefBuffer, whose AddNod accepts any nod when the filter is 0.
    select.NodClassId = 0;
    EXPECT_FALSE(select.AddNod(a)) << "filter 0: no nod is of that class";
}

TEST(MwRefBufferSelect, ChunksCarryNodsSelectionAndName)
{
    CNods nods;
    CMwRefBufferSelect select;
    CMwRefBuffer* a = Named(nods, "A");
    CMwRefBuffer* b = Named(nods, "B");
    select.AddNod(a);
    select.AddNod(b);
    // Not the initial 0, so the check on the read side would notice a selection that was never
    // restored.
    select.Cur = 1;
    select.Name.SetFromName("Sel");
    CTestNodArchive out(true);
    select.Archive(&out);

    Bytes expected;
    // Unlike the chunk of CMwRefBuffer, this one has no words for a filter or a counting flag; Cur
    // follows the nods directly.
    Word(expected, 0x010C1000);
    Word(expected, 10); // the nods' form
    Word(expected, 2);
    Word(expected, 1); // a, then b, as the test archive numbers them
    Word(expected, 2);
    Word(expected, 1); // Cur
    Word(expected, 0x010C1001);
    Word(expected, 3);
    Word(expected, 0x40000000);
    String(expected, "Sel");
    Word(expected, 0xFACADE01);
    EXPECT_EQ(out.Content(), expected);

    CMwRefBufferSelect read;
    CTestNodArchive in(false, expected);
    in.Nods = out.Nods;
    ASSERT_EQ(read.Archive(&in), 0u);
    EXPECT_EQ(read.GetCur(), b);
    // One reference each from the test, the written selection and the read one.
    EXPECT_EQ(b->RefCount, 3u);
    EXPECT_EQ(read.Name, select.Name);
}

// Retired script blocks.

Bytes BlockMainStream(bool withScript)
{
    Bytes bytes;
    // This chunk has no content, so the next word is already the id of the following chunk.
    Word(bytes, 0x01067000); // an empty chunk
    Word(bytes, 0x01067005);
    Word(bytes, 3);
    Word(bytes, 0x40000000);
    String(bytes, "Main");
    Word(bytes, 7);
    // The script part has no marker of its own in the stream. Whether it is expected depends on
    // FilterR alone, so the caller has to pair the two: true with 0, false with 1.
    if (withScript)
    {
        String(bytes, "print");
        Word(bytes, 1); // a flag read and dropped
    }
    Word(bytes, 0xFACADE01);
    return bytes;
}

TEST(MwCmdBlockMain, ScriptTextIsReadOnlyWithoutFilterR)
{
    {
        CMwCmdBlockMain block;
        CTestNodArchive in(false, BlockMainStream(false));
        // Set before Archive, which consults it while reading the chunk.
        in.FilterR = 1;
        ASSERT_EQ(block.Archive(&in), 0u);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(block.GetIdPtr()->GetName(), std::string("Main"));
        EXPECT_EQ(block.Number, 7u);
        EXPECT_TRUE(block.ScriptText.IsEmpty());
    }
    {
        CMwCmdBlockMain block;
        CTestNodArchive in(false, BlockMainStream(true));
        in.FilterR = 0;
        ASSERT_EQ(block.Archive(&in), 0u);
        // The dropped flag leaves no trace in the block; reaching the end is what shows that it
        // was read.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_STREQ(block.ScriptText.GetText(), "print");
    }
}

TEST(MwCmdBlock, ReadsItsEmptyChunksAndWritesNothing)
{
    Bytes bytes;
    Word(bytes, 0x01030000);
    Word(bytes, 0x01030004);
    Word(bytes, 0xFACADE01);
    CMwCmdBlock block;
    CTestNodArchive in(false, bytes);
    ASSERT_EQ(block.Archive(&in), 0u);
    EXPECT_TRUE(in.AtEnd());

    // The first nod lives on the stack and the second on the heap, hence the delete for the second
    // alone at the end of the loop.
    for (CMwNod* nod : {static_cast<CMwNod*>(&block), static_cast<CMwNod*>(new CMwCmdBlockMain())})
    {
        CTestNodArchive out(true);
        nod->Archive(&out);
        Bytes end;
        // The end word is written even without chunks, so the result is still a complete stream.
        Word(end, 0xFACADE01);
        EXPECT_EQ(out.Content(), end);
        if (nod != &block)
            delete nod;
    }
}

} // namespace
