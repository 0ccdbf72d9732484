/*
 * Checks the saved bytes, format rules and copying of vertex streams and index buffers.
 * LayoutStreamBytes builds by hand the chunk that a four-vertex stream should save: the save test
 * compares against it, the load test feeds it in and writes it out again, and the bad-file rows
 * overwrite one word of it at a time. Since these tests share that image, a change to the saved
 * format has to be made there and in the rows' byte offsets together. The remaining tests cover
 * packed usage masks, colour conversion, transformed copies, index storage, and streams built from
 * a visual or from other streams.
 */
#include "PlugGeometryTestSupport.h"
#include "PlugIndexBuffer.h"
#include "PlugTestEnvironment.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr u32 LayoutMask = 0x1 | 0x40 | 0x200 | 0x800; // Position, Normal, Color0, TexCoord0

// The stream chunk of a static 4-vertex stream laid out by LayoutMask: one
// 36-byte interleaved block whose bytes are 0, 1, 2 ...
Bytes LayoutStreamBytes()
{
    Bytes bytes;
    Word(bytes, 0x09056000);
    Word(bytes, 0);          // version
    Word(bytes, 4);          // vertices
    Word(bytes, 3);          // flags: static, dirty
    Word(bytes, 0xFFFFFFFF); // no source
    Word(bytes, 4);          // attributes
    // The stride starts at bit 18, the format at bit 9, and the usage fills the low bits: 36 << 18
    // is 0x900000, and Float3 as 2 << 9 is 0x400.
    Word(bytes, 0x00900400); // Position, Float3, stride 36, point
    Word(bytes, 0x1);        // owned, offset 0
    // 4 vertices of 36 bytes make 144. The data sits directly after the descriptor of the
    // attribute that owns it, ahead of the other three descriptors.
    for (u32 i = 0; i < 144; i++)
        bytes.push_back(u8(i));
    // Columns are the first descriptor word, the offset in the vertex and the distance from the
    // head's data. The last two agree here because the head, attribute 0, lies at offset 0.
    const u32 others[3][3] = {{0x10900405, 12, 12}, {0x20900808, 24, 24}, {0x2090020A, 28, 28}};
    for (const auto& other : others)
    {
        Word(bytes, other[0]);
        // The offset starts at bit 2, above the ownership bit, which stays clear because attribute
        // 0 owns the block.
        Word(bytes, other[1] << 2);
        Half(bytes, 0); // block head
        Half(bytes, u16(other[2]));
    }
    bytes.insert(bytes.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    return bytes;
}

// Texture coordinate formats are two-bit fields, the first at bit 11. Set 1 therefore lies at bits
// 13 and 14, mask 0x6000, where the value 3 means Float4.
TEST(PlugVertexFormat, UsageMaskFieldsGiveFormats)
{
    EXPECT_EQ(VertexUsageMask_GetUsageFormat(0x10, PlugVertexUsage_BlendWeight), PlugVertexFormat_Float2);
    EXPECT_EQ(VertexUsageMask_GetUsageFormat(0x6000, PlugVertexUsage_TexCoord0 + 1), PlugVertexFormat_Float4);
    // Starting from all ones shows that the setter clears a field before writing it: bits 15 and
    // 16 go from 3 to 2, which is 0x10000. A plain OR would leave 0x18000.
    u32 mask = 0xFFFFFFFF;
    VertexUsageMask_SetUsageFormat(&mask, PlugVertexUsage_TexCoord0 + 2, PlugVertexFormat_Float3);
    EXPECT_EQ(mask & 0x18000, 0x10000u);
    EXPECT_EQ(VertexFormat_IsFloatReadableAs(PlugVertexFormat_Float2, PlugVertexFormat_Float3), true);
    EXPECT_EQ(VertexFormat_IsFloatReadableAs(PlugVertexFormat_Float2, PlugVertexFormat_ColorD3D), false);
}

// The output order is blue, green, red, alpha. 0.5 * 255 is 127.5 and rounds to 128; out-of-range
// input is not clamped but keeps its low byte, so 1.5 gives 382.5, then 383 or 0x17F, then 0x7F.
TEST(PlugVertexFormat, ColoursRoundHalvesAwayAndWrap)
{
    const f32 colour[4] = {1.f, 0.5f, 0.f, 1.f};
    u8 out[4];
    VertexColor_ToColorD3D(out, colour);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
    const f32 odd[4] = {-0.5f, 1.5f, 0.f, 0.f};
    VertexColor_ToColorD3D(out, odd);
    EXPECT_EQ(out[2], 0x80); // -128
    EXPECT_EQ(out[1], 0x7F); // 383
}

// The offsets are running sums of the attribute sizes, 12 + 12 + 4 + 8 = 36, and that sum is the
// stride shared by the four. Attribute 0 alone owns the memory; the others point into its block.
TEST(PlugVertexStream, SetFormatInterleavesOneBlockAndSavesIt)
{
    CPlugVertexStream stream;
    stream.SetFormat(&LayoutMask, 4, nullptr);
    ASSERT_EQ(stream.GetAttributeCount(), 4u);
    const u32 offsets[4] = {0, 12, 24, 28};
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(stream.GetAttributes()[i].GetOffset(), offsets[i]);
        EXPECT_EQ(stream.GetAttributes()[i].GetStride(), 36u);
        EXPECT_EQ(stream.GetAttributes()[i].IsOwned(), i == 0);
    }
    // The view is a writable pointer to the interleaved block, and its count is in vertices, not
    // bytes. Filling 144 bytes through it gives the same 0, 1, 2 pattern as the expected image.
    u8* data = nullptr;
    u32 count = 0;
    stream.GetDataView(&data, &count);
    EXPECT_EQ(count, 4u);
    for (u32 i = 0; i < 144; i++)
        data[i] = u8(i);
    EXPECT_EQ(WriteGeometryStream(stream), LayoutStreamBytes());

    SPlugVertexDataView view;
    const SPlugVertexAttribute* position = stream.FindAttribute(PlugVertexUsage_Position);
    // Position is stored as Float3, so a Float2 request succeeds only when the last argument
    // permits a wider source. The view keeps the 36-byte stride. Packed colour cannot be read as
    // floats even with that permission.
    EXPECT_TRUE(stream.GetAttributeData(&view, position, PlugVertexFormat_Float2, true));
    EXPECT_EQ(view.Stride, 36u);
    EXPECT_FALSE(stream.GetAttributeData(&view, position, PlugVertexFormat_Float2, false));
    EXPECT_FALSE(stream.GetAttributeData(&view, stream.FindAttribute(PlugVertexUsage_Color0), PlugVertexFormat_Float2,
                                         true));
}

// Saving again must give the identical bytes, so a load may not reorder attributes or change
// flags, offsets or ownership.
TEST(PlugVertexStream, LoadsTheLayoutBackAndKeepsIt)
{
    CPlugVertexStream stream;
    ASSERT_EQ(ReadGeometryStream(stream, LayoutStreamBytes()), 0u);
    EXPECT_EQ(stream.GetVertexCount(), 4u);
    EXPECT_EQ(stream.GetUsageMask(), LayoutMask);
    EXPECT_EQ(WriteGeometryStream(stream), LayoutStreamBytes());
    // Growing a loaded stream keeps its vertices (one block per head).
    stream.SetVertexCount(6);
    // Looked up after the resize so that Data refers to the grown block. Byte 36 from the first
    // texture coordinate is the start of vertex 1's, which held 28 + 36 = 64 before the growth.
    const SPlugVertexAttribute* texCoord = stream.FindAttribute(PlugVertexUsage_TexCoord0);
    EXPECT_EQ(texCoord->Data[36], 28 + 36);
}

// Without attributes the chunk ends after the source word: not even a zero attribute count is
// written, unlike in LayoutStreamBytes.
TEST(PlugVertexStream, EmptyStreamSavesHeaderOnly)
{
    CPlugVertexStream stream;
    Bytes expected;
    Word(expected, 0x09056000);
    Word(expected, 0);
    Word(expected, 0);
    Word(expected, 3);
    Word(expected, 0xFFFFFFFF);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteGeometryStream(stream), expected);
}

// Each row damages one word of the layout stream; the load must fail.
struct SBadStream
{
    const char* Name;
    // Counted from the chunk id, which is byte 0 of the image.
    u32 ByteOffset;
    // Replaces the whole word, so a row must repeat the fields it leaves intact. 0x00080400 keeps
    // Float3 but cuts the stride to 2, below the 12 bytes needed; 0x00300000 keeps head 0 but sets
    // a distance of 48 in a 36-byte stride.
    u32 Value;
};

class PlugVertexStreamBadFile : public ::testing::TestWithParam<SBadStream>
{
};

TEST_P(PlugVertexStreamBadFile, FailsTheLoad)
{
    Bytes bytes = LayoutStreamBytes();
    const SBadStream& bad = GetParam();
    // Stores the value low byte first, the byte order of the stream's words.
    for (u32 i = 0; i < 4; i++)
        bytes[bad.ByteOffset + i] = u8(bad.Value >> (8 * i));
    CPlugVertexStream stream;
    EXPECT_EQ(ReadGeometryStream(stream, bytes), 1u);
}

// Offsets: attribute count at 20, Position word 1 at 24, Normal word 1 at 176,
// Normal's head and distance at 184.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, PlugVertexStreamBadFile,
    ::testing::Values(SBadStream{"TooManyAttributes", 20, 24}, SBadStream{"UnknownUsage", 24, 0x00900417},
                      SBadStream{"UnknownFormat", 24, 0x00902200}, SBadStream{"StrideBelowFormat", 24, 0x00080400},
                      SBadStream{"UsageTwice", 176, 0x10900400}, SBadStream{"HeadAfterItself", 184, 0x000C0005},
                      SBadStream{"DistanceOutsideBlock", 184, 0x00300000}),
    [](const auto& info) { return std::string(info.param.Name); });

// The transform adds 10 to x, so 1 and -1 become 11 and 9 while z keeps its range of 3 to 5. The
// box must span just these points; a default origin counted in would pull the minimum x down to 0.
TEST(PlugVertexStream, TransformsPositionsIntoAnEmptyBox)
{
    const u32 mask = PlugVertexMask_Position;
    CPlugVertexStream source, target;
    source.SetFormat(&mask, 2, nullptr);
    target.SetFormat(&mask, 2, nullptr);
    GmVec3* points = reinterpret_cast<GmVec3*>(source.FindAttribute(PlugVertexUsage_Position)->Data);
    points[0] = {1.f, 2.f, 3.f};
    points[1] = {-1.f, 0.f, 5.f};
    GmIso4 location;
    location.SetIdentity();
    location.trans = {10.f, 0.f, 0.f};
    GmBox box;
    CPlugVertexStream* sources[] = {&source};
    target.CopyTransformedFrom(0, sources, 1, &location, &box, nullptr);
    EXPECT_EQ(box.GetMin().x, 9.f);
    EXPECT_EQ(box.GetMax().x, 11.f);
    EXPECT_EQ(box.GetMin().z, 3.f);
    EXPECT_EQ(box.GetMax().z, 5.f);
}

// The type flag is saved but does not widen the data: the flags word is 6, bit 2 set here plus bit
// 1 that the buffer carries itself, and three 16-bit indices follow.
TEST(PlugIndexBuffer, SavesSixteenBitIndicesWhateverTheType)
{
    CPlugIndexBuffer buffer;
    buffer.Flags |= 1u << 2; // "32b"
    const u16 indices[3] = {0, 1, 2};
    buffer.CopyIndices(indices, 3, 0, 0);
    Bytes expected;
    Word(expected, 0x09057000);
    Word(expected, 6);
    Word(expected, 3);
    for (u16 index : indices)
        Half(expected, index);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteGeometryStream(buffer), expected);

    // The third argument is the destination and the last is added to each index modulo 65536: 2 +
    // 65535 = 65537 is stored as 1. Writing at 3 extends the buffer past its first three entries.
    const u16 wrap[1] = {2};
    buffer.CopyIndices(wrap, 1, 3, 65535);
    EXPECT_EQ(buffer.Indices[3], 1);
}

} // namespace

namespace
{

// The visual gives up its vertices, so its count drops to 0. Normal appears in the result although
// it was not requested, and float colours become packed bytes in blue, green, red, alpha order.
TEST(PlugVertexStream, InitFromVisualTakesOverItsArrays)
{
    CPlugVisualIndexedTriangles visual;
    visual.SetFlagBit3(true);
    visual.SetVertexCount(2);
    visual.Vertices[0] = {{1.f, 2.f, 3.f}, {0.f, 0.f, 1.f}, {1.f, 0.5f, 0.f, 1.f}};
    visual.Vertices[1] = {{4.f, 5.f, 6.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 0.f}};
    const u32 wanted = PlugVertexMask_Position | PlugVertexMask_Color0;
    CPlugVertexStream stream;
    stream.InitFromVisual(&visual, &wanted);
    EXPECT_TRUE(visual.UsesVertexColor());
    EXPECT_EQ(visual.Vertices.Count, 0u);
    EXPECT_EQ(stream.GetUsageMask(), PlugVertexMask_Position | PlugVertexMask_Normal | PlugVertexMask_Color0);
    const SPlugVertexAttribute* colour = stream.FindAttribute(PlugVertexUsage_Color0);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(Bytes(colour->Data, colour->Data + 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
    const SPlugVertexAttribute* position = stream.FindAttribute(PlugVertexUsage_Position);
    // Steps by the attribute's stride to reach vertex 1, since positions need not be tightly
    // packed.
    EXPECT_EQ(reinterpret_cast<const GmVec3*>(position->Data + position->GetStride())->z, 6.f);
}

TEST(PlugVertexStream, MergeFormatsCopiesBlocksAndLaysOutBareUsages)
{
    CPlugVertexStream first;
    first.SetFormat(&LayoutMask, 4, nullptr);
    // An entry with a stream brings in that stream's attributes; an entry without one names a
    // single usage and its format, which is given a new block.
    const SPlugVertexStreamMergeEntry entries[2] = {{&first, 0, 0},
                                                    {nullptr, PlugVertexUsage_TangentU, PlugVertexFormat_Float3}};
    CPlugVertexStream merged;
    merged.MergeFormats(entries, 2, 10, false);
    EXPECT_EQ(merged.GetAttributeCount(), 5u);
    EXPECT_EQ(merged.GetVertexCount(), 10u);
    EXPECT_EQ(merged.GetUsageMask(), LayoutMask | PlugVertexMask_TangentU);
    EXPECT_EQ(merged.GetBytesPerVertex(), 36u + 12u);
    const SPlugVertexAttribute* normal = merged.FindAttribute(PlugVertexUsage_Normal);
    const SPlugVertexAttribute* position = merged.FindAttribute(PlugVertexUsage_Position);
    // The copied block stays interleaved, with the normal still 12 bytes after the position. The
    // tangent adds 12 bytes per vertex beside the block's 36.
    EXPECT_EQ(normal->Data - position->Data, 12);
    // Written and read back whole.
    CPlugVertexStream back;
    EXPECT_EQ(ReadGeometryStream(back, WriteGeometryStream(merged)), 0u);
    EXPECT_EQ(back.GetAttributeCount(), 5u);
}

} // namespace
