/*
 * Checks visuals, their texture layers and blend shapes, both as bytes and in memory.
 * TriangleVisualBytes spells out the stream a 3-vertex visual must produce, and the stream tests
 * swap one block or flag word of it, load the result and often save it again to compare byte for
 * byte. The tests of geometry operations start from FillQuad instead, whose shared edge gives the
 * tangent, edge, reorder and stripify checks something to disagree about. The blend shape tests
 * move a single vertex, so each expected position can be worked out by hand.
 */
#include "FastString.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBlendShapes.h"
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualIndexedTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// These vertices serve both as the content FillTriangle gives a visual and as the source of the
// expected bytes, so a change here alters both sides of the comparison together.
const SPlugVertex3D TriangleVertices[3] = {
    {{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}},
    {{1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}},
    {{0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}},
};

// The vertex count is set first because the copy writes straight into Vertices.Items, which must
// already have room for three entries.
void FillTriangle(CPlugVisualIndexedTriangles& visual)
{
    visual.SetVertexCount(3);
    std::copy(TriangleVertices, TriangleVertices + 3, visual.Vertices.Items);
    const u16 indices[3] = {0, 1, 2};
    visual.GetIndexBuffer()->CopyIndices(indices, 3, 0, 0);
}

// The whole chunk sequence of a 3-vertex triangle visual with no layer and no
// skin, by the rules of each class's chunks; geometryVertexCount is the vertex
// count the geometry chunk announces.
Bytes TriangleVisualBytes(u32 geometryVertexCount = 3, u32 packedFlags = 0x30, u32 streamCount = 0,
                          const Bytes& skinBlock = {}, const Bytes& vertexBlock = {},
                          const Bytes& tangentBlock = {})
{
    Bytes b;
    Word(b, 0x09006001);
    Word(b, 3);          // identifier table version
    Word(b, 0xFFFFFFFF); // unassigned id
    Word(b, 0x09006004);
    Word(b, 0xFFFFFFFF); // no function
    Word(b, 0x09006005);
    Word(b, 0); // vertex ranges
    Word(b, 0x09006009);
    Real(b, 0.f);
    Word(b, 0x0900600B);
    Word(b, 0); // sub-visuals
    Word(b, 0x0900600F);
    Word(b, 5);
    Word(b, packedFlags); // IsIndexationStatic, UseVertexNormal
    Word(b, 0);           // layers
    Word(b, geometryVertexCount);
    Word(b, streamCount);
    // The file names no stream objects: each reference is the null value 0xFFFFFFFF. A count of 5
    // is used by the bad-file table to make the load fail.
    for (u32 i = 0; i < streamCount; i++)
        Word(b, 0xFFFFFFFF);
    b.insert(b.end(), skinBlock.begin(), skinBlock.end());
    for (f32 f : {0.f, 0.f, 0.f, -1.f, -1.f, -1.f})
        Real(b, f); // empty box
    Word(b, 0); // raw records
    Word(b, 0); // UV groups
    Word(b, 0x09006010);
    Word(b, 0);
    Word(b, 0);
    Word(b, 0x0902C002);
    Word(b, 0xFFFFFFFF); // no blend shapes
    Word(b, 0x0902C004);
    // A caller's block replaces the vertex data whole. Without one, each vertex is written as ten
    // floats (position, normal, colour), which fits the default flags 0x30; other flags need a
    // block in their own layout.
    b.insert(b.end(), vertexBlock.begin(), vertexBlock.end());
    for (u32 i = 0; vertexBlock.empty() && i < 3; i++)
    {
        const SPlugVertex3D& v = TriangleVertices[i];
        for (f32 f : {v.Position.x, v.Position.y, v.Position.z, v.Normal.x, v.Normal.y, v.Normal.z, v.Color.x,
                      v.Color.y, v.Color.z, v.Color.w})
            Real(b, f);
    }
    b.insert(b.end(), tangentBlock.begin(), tangentBlock.end());
    if (tangentBlock.empty())
    {
        Word(b, 0); // tangents U
        Word(b, 0); // tangents V
    }
    Word(b, 0x0906A001);
    Word(b, 1); // has an index buffer, inline
    Word(b, 0x09057000);
    Word(b, 2); // flags: dirty
    Word(b, 3);
    Half(b, 0);
    Half(b, 1);
    Half(b, 2);
    // Two end markers are needed: the first closes the index buffer written inline, the second
    // closes the visual around it. WithIndex and the old triangle list test count bytes back from
    // here.
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    return b;
}

TEST(PlugVisualIndexedTriangles, SavesItsWholeChunkSequence)
{
    CPlugVisualIndexedTriangles visual;
    EXPECT_EQ(visual.GetFlags(), PlugVisual_InitialFlags);
    FillTriangle(visual);
    // The save is checked against bytes written by hand, not against a reload, so a reader and a
    // writer that were wrong in the same way would still be caught. The second half then loads
    // those bytes and saves them again.
    EXPECT_EQ(WriteGeometryStream(visual), TriangleVisualBytes());

    CPlugVisualIndexedTriangles loaded;
    ASSERT_EQ(ReadGeometryStream(loaded, TriangleVisualBytes()), 0u);
    EXPECT_EQ(loaded.GetVertexCount(), 3u);
    EXPECT_EQ(loaded.GetIndexCount(), 3u);
    EXPECT_EQ(loaded.Vertices[2].Position.y, 1.f);
    EXPECT_EQ(WriteGeometryStream(loaded), TriangleVisualBytes());
}

TEST(PlugVisual, SkinBlockWithDataAndNoBoneIds)
{
    CPlugVisualIndexedTriangles visual;
    FillTriangle(visual);
    visual.SetSkinKind(2, nullptr);
    SPlugVisualSkin* skin = visual.GetSkin();
    ASSERT_NE(skin, nullptr);
    // Skin kind 2 takes 8 bytes a vertex, so three vertices fill 24 bytes. The rising values from
    // 0xA0 on show up any shift: the last byte must come back as 0xA0 + 23.
    for (u32 i = 0; i < 24; i++)
        skin->Data[i] = u8(0xA0 + i);
    skin->Bones.Add(7);
    skin->Bones.Add(9);
    Bytes block;
    Word(block, 0); // dropped bool
    Word(block, 0); // header
    Word(block, 1); // has data
    Word(block, 0); // no bone ids
    for (u32 i = 0; i < 24; i++)
        block.push_back(u8(0xA0 + i)); // 3 vertices x 8 bytes: bone indices and one weight
    Word(block, 2); // bones
    Word(block, 2); // the bones array
    Word(block, 7);
    Word(block, 9);
    // The skin kind sits in the low bits of the packed flags: 0x30 with kind 2 gives 0x32. The row
    // with 0x36 further down asks for kind 6 in the same way.
    const Bytes expected = TriangleVisualBytes(3, 0x32, 0, block);
    EXPECT_EQ(WriteGeometryStream(visual), expected);

    CPlugVisualIndexedTriangles loaded;
    ASSERT_EQ(ReadGeometryStream(loaded, expected), 0u);
    EXPECT_EQ(loaded.GetSkinKind(), 2u);
    EXPECT_EQ(loaded.GetSkin()->Bones.Count, 2u);
    EXPECT_EQ(loaded.GetSkin()->Data[23], 0xA0 + 23);
    SPlugVertexDataView view;
    EXPECT_TRUE(loaded.GetVertexAttribute(&view, PlugVertexUsage_BlendWeight, PlugVertexFormat_Float1, nullptr, false));
    EXPECT_EQ(view.Stride, 8u);
}

TEST(PlugVisual, OldSkinChunkKeepsTheSecondIdList)
{
    Bytes b;
    Word(b, 0x0900600C);
    Word(b, 0); // not static
    Word(b, 0); // indexation not static
    Word(b, 0); // layers
    Word(b, 5); // skin kind 5: four bone-index bytes
    Word(b, 1); // one vertex
    Word(b, 0); // streams
    Word(b, 0); // dropped bool
    Word(b, 0); // dropped bool (no header in old blocks)
    Word(b, 0x04030201);
    Word(b, 2); // bones
    Word(b, 3); // identifier table version
    // With two bones the old block holds two lists of two ids, 1 2 and 3 4. The second replaces
    // the first, so BoneIds must end as 3 and 4, with a count of 2 and not 4.
    for (u32 id : {1u, 2u, 3u, 4u})
        Word(b, id);
    Word(b, 0); // UseVertexColor
    for (f32 f : {0.f, 0.f, 0.f, -1.f, -1.f, -1.f})
        Real(b, f);
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    CPlugVisualIndexedTriangles visual;
    ASSERT_EQ(ReadGeometryStream(visual, b), 0u);
    ASSERT_EQ(visual.GetSkin()->BoneIds.Count, 2u);
    EXPECT_EQ(visual.GetSkin()->BoneIds[0].Value, 3u);
    EXPECT_EQ(visual.GetSkin()->BoneIds[1].Value, 4u);
    SPlugVertexDataView view;
    // The same call that finds a weight for kind 2 must find none for kind 5, whose element is
    // only the four index bytes. The stride is therefore 4.
    EXPECT_TRUE(visual.GetVertexAttribute(&view, PlugVertexUsage_BlendIndices, PlugVertexFormat_UByte4, nullptr, false));
    EXPECT_EQ(view.Stride, 4u);
    EXPECT_FALSE(visual.GetVertexAttribute(&view, PlugVertexUsage_BlendWeight, PlugVertexFormat_Float1, nullptr, false));
}

TEST(PlugVisualIndexed, OldTriangleListReadsThreeIndicesPerTriangle)
{
    CPlugVisualIndexedTriangles source;
    FillTriangle(source);
    Bytes b = WriteGeometryStream(source);
    // The inline index buffer replaced by the old triangle list of 2 triangles.
    const u32 cut = u32(b.size()) - 4 - 4 - 6 - 4 - 4 - 4 - 4 - 4;
    // Removes the last 34 bytes: the chunk id and presence word (8), the inline buffer's id, flags
    // and count (12), three indices (6) and two end markers (8). The old chunk is then appended in
    // their place, with one end marker since it opens no nested object.
    b.resize(cut);
    Word(b, 0x0901E000);
    Word(b, 2);
    for (u16 index : {0, 1, 2, 2, 1, 0})
        Half(b, index);
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    CPlugVisualIndexedTriangles visual;
    ASSERT_EQ(ReadGeometryStream(visual, b), 0u);
    EXPECT_EQ(visual.GetIndexCount(), 6u);
}

TEST(PlugVisual3D, SparseVerticesStorePositionsOnly)
{
    Bytes positions;
    for (const SPlugVertex3D& v : TriangleVertices)
        for (f32 f : {v.Position.x, v.Position.y, v.Position.z})
            Real(positions, f);
    // IsIndexationStatic and sparse vertices; no vertex normals or colours.
    const Bytes file = TriangleVisualBytes(3, 0x210, 0, {}, positions);
    // The file carries only 12 bytes a vertex. The normal must therefore come from a default, (0,
    // 1, 0), and not from TriangleVertices, whose normals are (0, 0, 1); the colour defaults to
    // white.
    CPlugVisualIndexedTriangles visual;
    ASSERT_EQ(ReadGeometryStream(visual, file), 0u);
    EXPECT_EQ(visual.Vertices[1].Position.x, 1.f);
    EXPECT_EQ(visual.Vertices[1].Normal.y, 1.f);
    EXPECT_EQ(visual.Vertices[1].Color.w, 1.f);
    EXPECT_EQ(WriteGeometryStream(visual), file);
}

TEST(PlugVisual3D, PackedNormalsAndColoursInTheVertexChunk)
{
    Bytes packed;
    for (const SPlugVertex3D& v : TriangleVertices)
    {
        for (f32 f : {v.Position.x, v.Position.y, v.Position.z})
            Real(packed, f);
        // The x component takes the lowest bits and z starts at bit 20, with 511 standing for 1.0.
        Word(packed, 511u << 20); // normal (0, 0, 1)
        Word(packed, 0xFFFFFFFF); // white
    }
    const Bytes file = TriangleVisualBytes(3, 0x1B0, 0, {}, packed);
    CPlugVisualIndexedTriangles visual;
    ASSERT_EQ(ReadGeometryStream(visual, file), 0u);
    EXPECT_EQ(visual.Vertices[2].Normal.z, 1.f);
    EXPECT_EQ(visual.Vertices[2].Color.x, 1.f);
    EXPECT_EQ(WriteGeometryStream(visual), file);
}

// Unpacked tangents: a count, then three floats each, for U and then V.
TEST(PlugVisual3D, UnpackedTangentsInTheVertexChunk)
{
    // Each of the six tangents differs from the others: the sign tells U from V, and the second
    // float is the vertex number. A mixed-up list or order is therefore visible in the checks, as
    // in TangentsU[2].y being 2.
    Bytes tangents;
    for (f32 sign : {1.f, -1.f})
    {
        Word(tangents, 3);
        for (u32 i = 0; i < 3; i++)
            for (f32 f : {sign, f32(i), 0.5f})
                Real(tangents, f);
    }
    const Bytes file = TriangleVisualBytes(3, 0x30, 0, {}, {}, tangents);
    CPlugVisualIndexedTriangles visual;
    ASSERT_EQ(ReadGeometryStream(visual, file), 0u);
    ASSERT_EQ(visual.TangentsU.Count, 3u);
    ASSERT_EQ(visual.TangentsV.Count, 3u);
    EXPECT_EQ(visual.TangentsU[2].x, 1.f);
    EXPECT_EQ(visual.TangentsU[2].y, 2.f);
    EXPECT_EQ(visual.TangentsV[1].x, -1.f);
    EXPECT_EQ(visual.TangentsV[1].z, 0.5f);
    EXPECT_EQ(WriteGeometryStream(visual), file);
}

// Bad files: each row is a whole visual that must fail its load.
struct SBadVisual
{
    const char* Name;
    Bytes File;
};

class PlugVisualBadFile : public ::testing::TestWithParam<SBadVisual>
{
};

TEST_P(PlugVisualBadFile, FailsTheLoad)
{
    CPlugVisualIndexedTriangles visual;
    EXPECT_EQ(ReadGeometryStream(visual, GetParam().File), 1u);
}

// Both bytes of the last index are replaced, low byte first. It starts 10 bytes from the end: 8
// for the two markers and 2 for itself. With three vertices the highest valid index is 2, so 3 is
// the smallest one that must fail.
Bytes WithIndex(u16 index)
{
    Bytes b = TriangleVisualBytes();
    // The last index sits before the two end markers.
    b[b.size() - 10] = u8(index);
    b[b.size() - 9] = u8(index >> 8);
    return b;
}

// The row's name becomes part of the test's name, which is why the names hold letters only: gtest
// rejects spaces and most punctuation in parameter names.
INSTANTIATE_TEST_SUITE_P(Visuals, PlugVisualBadFile,
                         ::testing::Values(SBadVisual{"IndexBeyondVertices", WithIndex(3)},
                                           SBadVisual{"SkinKindWithoutElement", TriangleVisualBytes(3, 0x36)},
                                           SBadVisual{"FiveStreams", TriangleVisualBytes(3, 0x30, 5)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlugVisual3D, PacksNormalsAndColours)
{
    EXPECT_EQ(PlugVisual3D_PackVector({1.f, 0.f, 0.f}), 511u);
    EXPECT_EQ(PlugVisual3D_UnpackVector(511).x, 1.f);
    EXPECT_EQ(PlugVisual3D_UnpackVector(PlugVisual3D_PackVector({0.f, -1.f, 0.f})).y, -1.f);
    // Blue takes the low byte, then green, red and alpha. The half is stored as 0x80, since 0.5 x
    // 255 = 127.5 rounds up to 128.
    const u32 colour = PlugVisual3D_PackColor({1.f, 0.5f, 0.f, 1.f});
    EXPECT_EQ(colour, 0xFFFF8000u); // bytes 00 80 FF FF
}

TEST(PlugVisualTexCoordLayer, ArchivesKindCountAndWidensCopies)
{
    SPlugVisualTexCoordLayer layer;
    layer.AllocLayerOfKind(1, 4);
    // Kind 1 has three floats a vertex, so four vertices take 12 floats or 48 bytes. The archive
    // below adds three 4-byte words before them, 60 bytes in all.
    std::fill(reinterpret_cast<f32*>(layer.Data), reinterpret_cast<f32*>(layer.Data) + 12, 0.f);
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    layer.ArchiveLayer(&archive, 4);
    EXPECT_EQ(memory.Size, 4u + 4 + 4 + 48);

    SPlugVisualTexCoordLayer two, four;
    two.AllocLayerOfKind(0, 1);
    reinterpret_cast<f32*>(two.Data)[0] = 0.25f;
    reinterpret_cast<f32*>(two.Data)[1] = 0.75f;
    four.AllocLayerOfKind(2, 1);
    // Kind 0 has two floats a vertex and kind 2 has four. The copy keeps the pair it finds and
    // fills the two missing components with 1.
    four.CopyLayerRange(0, two, 0, 1);
    const f32* out = reinterpret_cast<const f32*>(four.Data);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.75f);
    EXPECT_EQ(out[2], 1.f);
    EXPECT_EQ(out[3], 1.f);
    SPlugVisualTexCoordLayer moved;
    moved.MoveLayerFrom(two);
    EXPECT_EQ(two.Data, nullptr);
}

// A unit quad in the xy plane, mapped u = x, v = y, with triangles (0, 1, 2)
// and (2, 1, 3).
void FillQuad(CPlugVisualIndexedTriangles& visual, bool mirrorSecond)
{
    visual.SetVertexCount(4);
    const GmVec3 positions[4] = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}};
    f32* uv = static_cast<f32*>(ClassicMem_Alloc(4 * 8));
    for (u32 i = 0; i < 4; i++)
    {
        visual.Vertices[i] = {positions[i], {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
        uv[2 * i] = positions[i].x;
        uv[2 * i + 1] = positions[i].y;
    }
    // Index 6 is the u of vertex 3, changed from 1 to -1. The second triangle's corners then lie
    // at (0, 1), (1, 0) and (-1, 1) in texture space, whose signed double area is -1 where the
    // first triangle's is +1.
    if (mirrorSecond)
        uv[6] = -1.f; // vertex 3 mapped to the other side of the shared edge
    ASSERT_EQ(visual.AddTexCoordLayerData(uv), 0);
    const u16 indices[6] = {0, 1, 2, 2, 1, 3};
    visual.GetIndexBuffer()->CopyIndices(indices, 6, 0, 0);
}

TEST(PlugVisual3D, TangentsFollowTheTextureAxes)
{
    CPlugVisualIndexedTriangles visual;
    FillQuad(visual, false);
    CFastString log;
    ASSERT_TRUE(visual.ComputeTangents(0, false, true, true, &log));
    EXPECT_EQ(log.GetLength(), 0u);
    // With u = x and v = y, the U tangent must be the x axis and the V tangent the y axis at all
    // four corners, including the two where both triangles contribute.
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_NEAR(visual.TangentsU[i].x, 1.f, 1e-6f);
        EXPECT_NEAR(visual.TangentsU[i].y, 0.f, 1e-6f);
        EXPECT_NEAR(visual.TangentsV[i].y, 1.f, 1e-6f);
        EXPECT_NEAR(visual.TangentsV[i].x, 0.f, 1e-6f);
    }
}

TEST(PlugVisual3D, MirroredMappingIsReported)
{
    CPlugVisualIndexedTriangles visual;
    FillQuad(visual, true);
    CFastString log;
    ASSERT_TRUE(visual.ComputeTangents(0, false, true, true, &log));
    // Vertices 1 and 2 are shared by the two mirrored triangles: 2 of 4.
    EXPECT_STREQ(log.GetText(), "  50% of the tangents were mirrored\r\n");
}

TEST(PlugVisualIndexedTriangles, EdgesNeighboursAndInverse)
{
    CPlugVisualIndexedTriangles visual;
    FillQuad(visual, false);
    // The quad has four sides and the diagonal from 1 to 2. The diagonal belongs to both triangles
    // but is listed once: 5 edges x 2 indices = 10.
    EXPECT_EQ(visual.GetEdgeIndices(), 10u);
    CFastBuffer<u16> neighbours;
    visual.GetVertexNeighbours(1, &neighbours);
    // Sorting leaves the order in which neighbours are found open. Vertex 1 touches 0 and 2
    // through the first triangle and 2 and 3 through the second, and 2 must appear only once.
    std::sort(neighbours.begin(), neighbours.end());
    EXPECT_EQ(std::vector<u16>(neighbours.begin(), neighbours.end()), (std::vector<u16>{0, 2, 3}));
    visual.Inverse();
    EXPECT_EQ(visual.GetIndexBuffer()->Indices[0], 1);
    EXPECT_EQ(visual.GetIndexBuffer()->Indices[1], 0);
    EXPECT_EQ(visual.Vertices[0].Normal.z, -1.f);
}

TEST(PlugVisualIndexedTriangles, ReorderDropsCollapsedTrianglesAndUnusedVertices)
{
    CPlugVisualIndexedTriangles visual;
    FillQuad(visual, false);
    // Vertex 3 merged onto vertex 1: triangle (2, 1, 3) collapses, and so
    // vertex 3's slot is left unused.
    const SPlugVisualVertexRemap remap[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}};
    // Triangle (0, 1, 2) survives with its three indices. Four vertices were given, but the
    // survivors use three, so the vertex count falls as well.
    visual.ReorderVertices(4, remap);
    EXPECT_EQ(visual.GetIndexCount(), 3u);
    EXPECT_EQ(visual.GetVertexCount(), 3u);
}

TEST(PlugVisual, StripifyGivesAListInFirstUseOrder)
{
    CPlugVisualIndexedTriangles visual;
    FillQuad(visual, false);
    CFastBuffer<u16>& indices = visual.GetIndexBuffer()->Indices;
    // Changing the first index leaves vertex 0 unused and makes vertex 3 the first one met. In the
    // new list old vertex 3 therefore becomes vertex 0, which its position (1, 1) proves.
    indices[0] = 3; // (3, 1, 2), (2, 1, 3)
    CPlugVisual* list = visual.Stripify(false, 16);
    ASSERT_NE(list, nullptr);
    // The test takes its own reference before it looks into the result and gives it back when
    // done; triangles is only another view of the same object and must not be used after the
    // Release.
    list->AddRef();
    auto* triangles = static_cast<CPlugVisualIndexedTriangles*>(list);
    EXPECT_EQ(triangles->GetIndexBuffer()->Indices[0], 0);
    EXPECT_EQ(triangles->Vertices[0].Position.x, 1.f); // old vertex 3
    EXPECT_EQ(triangles->Vertices[0].Position.y, 1.f);
    list->Release();
    EXPECT_EQ(visual.Stripify(true, 16), nullptr);
}

TEST(PlugVisual, InitTexCoordLayerSpreadsOverAGrid)
{
    CPlugVisualIndexedTriangles visual;
    visual.SetVertexCount(9);
    SPlugVisualTexCoordLayer layer;
    visual.InitTexCoordLayer(&layer);
    const f32* uv = reinterpret_cast<const f32*>(layer.Data);
    EXPECT_EQ(uv[2 * 4], 2.f);        // 4 / 2
    EXPECT_EQ(uv[2 * 4 + 1], 0.5f);   // 4 / 8
}

// Blend shapes over a 1-vertex visual: one shape with keys at 0.5 and 1.0.
struct SBlendCase
{
    f32 Weight;
    f32 X;
};

class PlugBlendShapesWeight : public ::testing::TestWithParam<SBlendCase>
{
};

TEST_P(PlugBlendShapesWeight, MovesTheVertex)
{
    CPlugVisualIndexedTriangles visual;
    visual.SetVertexCount(1);
    CPlugBlendShapes shapes;
    shapes.RestVertices.SetCount(1);
    shapes.RestVertices[0] = {{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0};
    shapes.Shapes.SetCount(1);
    SPlugBlendShape& shape = shapes.Shapes[0];
    shape.Indices.Add(0);
    shape.Keys.SetCount(2);
    shape.Keys[0].Weight = 0.5f;
    shape.Keys[0].Deltas.Add({{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
    shape.Keys[1].Weight = 1.f;
    shape.Keys[1].Deltas.Add({{3.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
    shapes.Weights.SetCount(1);
    shapes.Weights[0] = GetParam().Weight;
    shapes.ApplyToVisual(&visual);
    EXPECT_FLOAT_EQ(visual.Vertices[0].Position.x, GetParam().X);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlugBlendShapesWeight,
                         ::testing::Values(SBlendCase{0.25f, 0.5f}, SBlendCase{0.75f, 2.f}, SBlendCase{1.5f, 5.f},
                                           SBlendCase{0.000001f, 0.f}));

TEST(PlugBlendShapes, LoadRefusesIndicesBeyondTheRestVertices)
{
    Bytes b;
    Word(b, 0x0903E002);
    Word(b, 1); // one rest vertex
    // One rest vertex is seven words here: three for the position, three for the normal and one
    // more.
    for (u32 i = 0; i < 7; i++)
        Word(b, 0);
    Word(b, 1);          // one shape
    Word(b, 3);          // identifier table version
    Word(b, 0xFFFFFFFF); // unassigned name
    Word(b, 1);
    Word(b, 5); // vertex 5 of 1
    Word(b, 0); // no keys
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    CPlugBlendShapes shapes;
    EXPECT_EQ(ReadGeometryStream(shapes, b), 1u);
    // The vertex index lies 12 bytes from the end, before the key count and the end marker.
    // Clearing its low byte turns 5 into 0 and makes the same file load, which shows that the
    // index alone caused the failure. The load also creates one weight a shape.
    b[b.size() - 12] = 0; // vertex 0: sound
    CPlugBlendShapes sound;
    EXPECT_EQ(ReadGeometryStream(sound, b), 0u);
    EXPECT_EQ(sound.Weights.Count, 1u);
}

} // namespace

namespace
{

TEST(PlugBlendShapes, WeightWrittenByPathMovesTheVisual)
{
    CPlugVisualIndexedTriangles visual;
    visual.SetVertexCount(1);
    auto* shapes = new CPlugBlendShapes();
    shapes->AddRef();
    shapes->RestVertices.SetCount(1);
    shapes->RestVertices[0] = {{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0};
    shapes->Shapes.SetCount(1);
    shapes->Shapes[0].Indices.Add(0);
    shapes->Shapes[0].Keys.SetCount(1);
    shapes->Shapes[0].Keys[0].Weight = 1.f;
    shapes->Shapes[0].Keys[0].Deltas.Add({{2.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
    shapes->Weights.SetCount(1);
    shapes->Weights[0] = 0.f;
    visual.SetBlendShapes(shapes); // the visual owns it from here
    CMwParamPath path;
    // The path is a member followed by an index, here the first entry of the weights.
    ASSERT_TRUE(path.PushMember(CPlugBlendShapes::ClassInfo.Members[0]));
    ASSERT_TRUE(path.PushIndex(0));
    // The only key moves the vertex by 2 at weight 1, so -0.5 must give -1: negative weights are
    // applied, not clamped. No call to ApplyToVisual follows, because the write through the path
    // has to move the vertex by itself.
    const f32 weight = -0.5f;
    EXPECT_EQ(shapes->SetParam(&path, &weight), 0u);
    EXPECT_FLOAT_EQ(visual.Vertices[0].Position.x, -1.f);
}

} // namespace

namespace
{

TEST(PlugVisual, FuncVisualMemberHoldsItsFunction)
{
    CPlugVisualIndexedTriangles visual;
    CMwNod* function = new CPlugBlendShapes(); // any nod stands in for the function
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(CPlugVisual::ClassInfo.Members[8]));
    EXPECT_EQ(visual.SetParam(&path, &function), 0u);
    // The new object starts without a reference, so the count of 1 is the one the visual took when
    // the member was set. Reading the member afterwards gives the same pointer back.
    EXPECT_EQ(function->RefCount, 1u);
    CMwParamPath read;
    ASSERT_TRUE(read.PushMember(CPlugVisual::ClassInfo.Members[8]));
    CMwParamValue value;
    EXPECT_EQ(visual.GetParam(&read, &value), 0u);
    EXPECT_EQ(value.Value, function);
}

} // namespace
