// The operator-model record's stored form against bytes written by hand: the
// index-list forms of each version bit, packed normals, quantised texture
// coordinates, node lists stored once per node, and damaged lists.
#include "PlugOpModel.h"
#include "PlugOpModelData.h"

#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Appends a 16-bit value low byte first, with no count and no padding, so a run of these lies
// packed as the 16-bit index lists do.
void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

CFastBuffer<u32> List(std::initializer_list<u32> values)
{
    CFastBuffer<u32> list;
    for (u32 v : values)
        list.Add(v);
    return list;
}

// Passes the list's own Count as the expected count, so a stored count word always agrees with the
// caller here. The disagreeing cases are built by hand in Damaged16BitLists.
Bytes WriteList(CFastBuffer<u32> list, u32 bound, bool hasBound, u32 version)
{
    CArchiveOver out(true, false);
    PlugOpModel_ArchiveIndexList(list, list.Count, bound, hasBound, version, &out.Archive);
    return out.Content();
}

// The caller supplies count because the raw form stores none. The AtEnd check catches a form that
// takes too few bytes even when the values it returned look right.
CFastBuffer<u32> ReadList(const Bytes& bytes, u32 count, u32 bound, bool hasBound, u32 version)
{
    CArchiveOver in(false, false, bytes);
    CFastBuffer<u32> list;
    PlugOpModel_ArchiveIndexList(list, count, bound, hasBound, version, &in.Archive);
    EXPECT_TRUE(in.AtEnd());
    return list;
}

// One stored form, checked in both directions: Stored is what writing must give and what reading
// is fed.
struct SListForm
{
    const char* Name;
    u32 Bound;
    bool HasBound;
    u32 Version;
    Bytes Stored;
};

TEST(PlugOpModelData, IndexListFormsByVersion)
{
    // All four byte strings hold the list 3, 5, 4. As differences from the previous entry,
    // starting at 0, that is 3, +2, -1; the -1 wraps to 0xFFFF in 16 bits and to 0xFFFFFFFF in 32.
    Bytes deltas16, deltas32, plain16, raw;
    Word(deltas16, 3);
    for (u16 v : {u16(3), u16(2), u16(0xFFFF)})
        Half(deltas16, v);
    Word(deltas32, 3);
    for (u32 v : {3u, 2u, 0xFFFFFFFFu})
        Word(deltas32, v);
    Word(plain16, 3);
    for (u16 v : {u16(3), u16(5), u16(4)})
        Half(plain16, v);
    // No count word comes first here, unlike the other three. Two rows below share these bytes:
    // version 0, whatever the bound, and version 1 with a bound too large for 16 bits.
    for (u32 v : {3u, 5u, 4u})
        Word(raw, v);
    // Each row changes the bound, its presence or the version. 65536 is the bound that tips a list
    // to 32 bits, and version 1 against 15 separates plain values from differences.
    const SListForm forms[] = {
        {"16-bit differences", 100, true, 15, deltas16},
        {"bound too large for 16 bits", 65536, true, 15, deltas32},
        {"no bound never takes 16 bits", 0, false, 15, deltas32},
        {"16-bit without differences", 100, true, 1, plain16},
        {"version 0: raw run without a count", 100, true, 0, raw},
        {"32 bits without differences", 65536, true, 1, raw},
    };
    for (const SListForm& form : forms)
    {
        SCOPED_TRACE(form.Name);
        EXPECT_EQ(WriteList(List({3, 5, 4}), form.Bound, form.HasBound, form.Version), form.Stored);
        CFastBuffer<u32> back = ReadList(form.Stored, 3, form.Bound, form.HasBound, form.Version);
        // Stops before the entries are indexed if the list came back with another size.
        ASSERT_EQ(back.Count, 3u);
        EXPECT_EQ(back[0], 3u);
        EXPECT_EQ(back[1], 5u);
        EXPECT_EQ(back[2], 4u);
    }
}

TEST(PlugOpModelData, Damaged16BitLists)
{
    // The count word says 4 while the caller below expects 3. The read must report a failure and
    // leave the list empty rather than keep the first three entries.
    Bytes longer;
    Word(longer, 4);
    for (u16 v : {u16(1), u16(1), u16(1), u16(1)})
        Half(longer, v);
    {
        CReadFailureCounter failures;
        // ReadList is not used here, since it also demands that the archive ends exactly after the
        // list.
        CArchiveOver in(false, false, longer);
        CFastBuffer<u32> list;
        PlugOpModel_ArchiveIndexList(list, 3, 100, true, 15, &in.Archive);
        EXPECT_GE(failures.Calls(), 1u);
        EXPECT_EQ(list.Count, 0u);
    }
    // Two entries are stored where four are expected. The differences 7 and 1 give 7 and 8; the
    // missing entries become 0 and do not carry on the running sum, which would repeat 8.
    Bytes shorter;
    Word(shorter, 2);
    Half(shorter, 7);
    Half(shorter, 1);
    CFastBuffer<u32> list = ReadList(shorter, 4, 100, true, 15);
    ASSERT_EQ(list.Count, 4u);
    EXPECT_EQ(list[0], 7u);
    EXPECT_EQ(list[1], 8u);
    EXPECT_EQ(list[2], 0u);
    EXPECT_EQ(list[3], 0u);
}

TEST(PlugOpModelData, PackedNormalsClampBeforePacking)
{
    // Each component is scaled by 511 into ten bits, x lowest: 1 gives 0x1FF, 0 gives 0, and -1
    // gives -511, which is 0x201 in ten bits and lands at bit 20. Together they make 0x201001FF.
    EXPECT_EQ(PlugOpModel_PackNormal(GmVec3{1.f, 0.f, -1.f}), 0x201001FFu);
    // Beyond [-1, 1] a component would wrap its 10-bit field.
    EXPECT_EQ(PlugOpModel_PackNormal(GmVec3{3.f, 0.f, -1.5f}), 0x201001FFu);
    const GmVec3 back = PlugOpModel_UnpackNormal(0x201001FFu);
    EXPECT_EQ(back.x, 1.f);
    EXPECT_EQ(back.y, 0.f);
    EXPECT_EQ(back.z, -1.f);
}

// One element: three positions, two normals, two texture coordinates, one
// triangle with its per-triangle value; streams 0, 1 and 3.
TEST(PlugOpModelData, ElementStoredForm)
{
    SPlugOpModelElement element;
    element.TriangleCount = 1;
    // Bits 0, 1 and 3, so 11 in the stored header. Every set bit has its list in StreamIndices
    // below, and entry 2 stays null.
    element.StreamFlags = 1 | 2 | 8;
    element.TriangleFlags = 1;
    element.Positions.Add(GmVec3{1.f, 2.f, 3.f});
    element.Positions.Add(GmVec3{0.f, 0.f, 0.f});
    element.Positions.Add(GmVec3{0.f, 0.f, 0.f});
    element.Normals.Add(GmVec3{1.f, 0.f, -1.f});
    element.Normals.Add(GmVec3{0.f, 0.f, 0.f});
    element.Uvs0.Add(GmVec2{0.f, 0.f});
    element.Uvs0.Add(GmVec2{1.f, 2.f});
    element.StreamIndices[0] = new CFastBuffer<u32>(List({2, 0, 1}));
    element.StreamIndices[1] = new CFastBuffer<u32>(List({1, 1, 0}));
    element.StreamIndices[3] = new CFastBuffer<u32>(List({0, 1, 1}));
    // 70000 does not fit 16 bits, so a narrowed per-triangle value would show.
    element.TriangleValues = new CFastBuffer<u32>(List({70000}));

    Bytes expected;
    for (u32 w : {0u, 1u, 11u, 1u, 3u})
        Word(expected, w);
    for (f32 v : {1.f, 2.f, 3.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f})
        Real(expected, v);
    for (u32 w : {2u, 0x201001FFu, 0u})
        Word(expected, w);
    // The range of the texture coordinates, (0, 0) to (1, 2), comes before the coordinates
    // themselves.
    for (f32 v : {0.f, 0.f, 1.f, 2.f})
        Real(expected, v);
    // Two coordinates, each packed in one word of two 16-bit halves. (0, 0) is the low end of the
    // range and gives 0; (1, 2) is the high end on both axes and gives 0xFFFF twice.
    for (u32 w : {2u, 0u, 0xFFFFFFFFu})
        Word(expected, w);
    // The three streams follow as 16-bit differences: 2, 0, 1 becomes 2, -2, +1, with -2 stored as
    // 0xFFFE. Nothing is written for the absent stream 2.
    Word(expected, 3);
    for (u16 v : {u16(2), u16(0xFFFE), u16(1)})
        Half(expected, v);
    Word(expected, 3);
    for (u16 v : {u16(1), u16(0), u16(0xFFFF)})
        Half(expected, v);
    Word(expected, 3);
    for (u16 v : {u16(0), u16(1), u16(0)})
        Half(expected, v);
    Word(expected, 1);
    Word(expected, 70000);

    const u32 version = 15;
    CArchiveOver out(true, false);
    SPlugOpModelElement::Archive(&element, &version, &out.Archive);
    EXPECT_EQ(out.Content(), expected);

    CArchiveOver in(false, false, expected);
    SPlugOpModelElement back;
    SPlugOpModelElement::Archive(&back, &version, &in.Archive);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.Uvs0.Count, 2u);
    // Exact comparison works because 2 is the end of the stored range; a value in between could
    // come back rounded.
    EXPECT_EQ(back.Uvs0[1].y, 2.f);
    EXPECT_EQ(back.Normals[0].z, -1.f);
    ASSERT_NE(back.StreamIndices[0], nullptr);
    EXPECT_EQ((*back.StreamIndices[0])[0], 2u);
    EXPECT_EQ(back.StreamIndices[2], nullptr);
    ASSERT_NE(back.TriangleValues, nullptr);
    EXPECT_EQ((*back.TriangleValues)[0], 70000u);
}

// The fixed part of a record with no element, instance, binding, group, span
// or selection, after its node part.
void AppendEmptyTail(Bytes& bytes)
{
    // An empty list still stores its zero count, so the tail is 13 zero words in all.
    for (u32 w : {0u, 0u, 0u})
        Word(bytes, w); // IdCountA, IdCountB, ElementCount
    for (u32 w : {0u, 0u, 0u})
        Word(bytes, w); // InstanceCount, two 16-bit lists of 0
    for (u32 w : {0u, 0u, 0u})
        Word(bytes, w); // BindingCount, two 16-bit lists of 0
    for (u32 w : {0u, 0u, 0u, 0u})
        Word(bytes, w); // GroupCount, SpanCount, SelectionCount, its list
}

TEST(PlugOpModelData, NodeListsStoredOncePerNode)
{
    SPlugOpModelData* record = SPlugOpModelData::Create();
    record->NodeCount = 2;
    record->NodeIds.Add(CMwId());
    record->NodeIds.Add(CMwId());
    record->NodeValues = List({7, 9});
    record->NodeRecords.SetCount(2);
    // Clears both 28-byte records so that every stored byte is known. The mark set next is the
    // very last of the 56 bytes, which shows a record cut short or shifted.
    std::memset(record->NodeRecords.Items, 0, 56);
    record->NodeRecords[1].Bytes[27] = 0xAB;

    Bytes expected;
    for (u32 w : {0u, 15u, 2u})
        Word(expected, w);
    // With two nodes the complete lists, not one node's share, are written twice. Only the first
    // pass carries the identifier table's version.
    for (u32 pass = 0; pass < 2; pass++)
    {
        if (pass == 0)
            Word(expected, 3); // the identifier table's version, once per stream
        Word(expected, 0xFFFFFFFFu);
        Word(expected, 0xFFFFFFFFu);
        Word(expected, 2);
        expected.insert(expected.end(), 55, 0);
        expected.push_back(0xAB);
        Word(expected, 7);
        Word(expected, 9);
    }
    AppendEmptyTail(expected);

    u32 version = 15;
    CArchiveOver out(true, false);
    SPlugOpModelData::Archive(record, &version, &out.Archive);
    EXPECT_EQ(out.Content(), expected);
    SPlugOpModelData::Delete(&record);
    EXPECT_EQ(record, nullptr);

    CArchiveOver in(false, false, expected);
    SPlugOpModelData* back = SPlugOpModelData::Create();
    // Starts at 0 so that the 15 checked below can only have come from the bytes read.
    version = 0;
    SPlugOpModelData::Archive(back, &version, &in.Archive);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(version, 15u);
    // Both passes were read, yet there are two values and not four: the second pass replaces the
    // first instead of adding to it.
    ASSERT_EQ(back->NodeValues.Count, 2u);
    EXPECT_EQ(back->NodeValues[1], 9u);
    EXPECT_EQ(back->NodeRecords[1].Bytes[27], 0xAB);
    SPlugOpModelData::Delete(&back);

    // With no nodes there is no pass at all, so even the identifier table's version is missing and
    // the tail follows the node count directly.
    Bytes none;
    for (u32 w : {0u, 15u, 0u})
        Word(none, w);
    AppendEmptyTail(none);
    SPlugOpModelData empty;
    version = 15;
    CArchiveOver emptyOut(true, false);
    SPlugOpModelData::Archive(&empty, &version, &emptyOut.Archive);
    EXPECT_EQ(emptyOut.Content(), none);
}

class PlugOpModelTest : public ModelEngineTest
{
};

TEST_F(PlugOpModelTest, RecordGoesThroughObjectFiles)
{
    auto* model = Own(new CPlugOpModel());
    model->Data = SPlugOpModelData::Create();
    // SpanCount is kept apart from the Spans buffer, as is a span's Count from its two lists, so
    // the test sets each to match what it adds.
    model->Data->SpanCount = 1;
    model->Data->Spans.Add(new SPlugOpModelSpan());
    model->Data->Spans[0]->Count = 2;
    model->Data->Spans[0]->First = List({1, 2});
    model->Data->Spans[0]->Second = List({3, 4});
    auto* copy = static_cast<CPlugOpModel*>(CopyThroughFile(model));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Data, nullptr);
    ASSERT_EQ(copy->Data->Spans.Count, 1u);
    EXPECT_EQ(copy->Data->Spans[0]->Second[1], 4u);
    // Reading into a nod that holds a record replaces it without a leak.
    ASSERT_TRUE(SystemArchiveNod_CloneThroughMemory(reinterpret_cast<CMwNod**>(&copy), true));
    // The clone call was given the address of copy, so this reads through whatever copy points to
    // after the call.
    EXPECT_EQ(copy->Data->Spans[0]->First[0], 1u);
}

} // namespace
