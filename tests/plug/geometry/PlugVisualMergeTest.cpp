/*
 * Checks how several indexed visuals are joined into one and how parts are inserted and removed
 * afterwards, mostly by following vertices through the operation by their x values. MakeVisual
 * builds the sources, Entry describes each to the merge, and IndicesOf, PositionsX and PartsOf
 * read the result back. Indices are shifted by the number of vertices in front of their part, and
 * the part list that insert and remove address must shift with them. Some calls also change their
 * sources, adding layers, colours or a stream, so a source used twice is not necessarily as
 * MakeVisual left it.
 */
#include "../shader/PlugShaderTestSupport.h"
#include "MwNodRef.h"
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualMerge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

using Visual = CPlugVisualIndexedTriangles;

// A visual of count vertices along x (vertex i at (first + i, i % 2, 0)),
// normals +z, with the given triangles.
std::unique_ptr<Visual> MakeVisual(u32 count, const std::vector<u16>& indices, f32 first = 0.f)
{
    auto visual = std::make_unique<Visual>();
    visual->SetVertexCount(count);
    for (u32 i = 0; i < count; i++)
        visual->Vertices[i] = {{first + f32(i), f32(i % 2), 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    // Nothing here checks the indices against count, so a test can build a visual that points past
    // its own vertices, such as {0, 1, 7} on three.
    visual->GetIndexBuffer()->CopyIndices(indices.data(), u32(indices.size()), 0, 0);
    visual->UpdateBBox();
    return visual;
}

const std::vector<u16> Triangle = {0, 1, 2};
// Two triangles that share the edge between vertices 1 and 2; the second starts 2, 1 so that both
// wind the same way.
const std::vector<u16> Quad = {0, 1, 2, 2, 1, 3};

GmIso4 Translation(f32 x, f32 y, f32 z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, y, z};
    return iso;
}

// The entry keeps bare pointers to the visual and the placement, so both must stay alive until the
// merge call returns. Shader, atlas base and transform are left as the structure sets them; tests
// that need them fill them in afterwards.
SPlugVisualMergeSource Entry(CPlugVisual* visual, const GmIso4* placement = nullptr,
                             u32 options = PlugVisualMerge_RecordSubVisuals)
{
    SPlugVisualMergeSource entry;
    entry.Source = visual;
    entry.Placement = placement;
    entry.Options = options;
    return entry;
}

std::vector<u16> IndicesOf(Visual& visual)
{
    const CFastBuffer<u16>* indices = visual.GetIndexArray();
    return std::vector<u16>(indices->Items, indices->Items + indices->Count);
}

std::vector<f32> PositionsX(CPlugVisual& visual)
{
    // Goes through the attribute view and not the Vertices array, so it reads visuals with own
    // arrays and visuals with streams alike. The view's Stride leads from one vertex to the next,
    // and the first float at each stop is x.
    SPlugVertexDataView view;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(visual.GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false));
    std::vector<f32> xs;
    for (u32 i = 0; i < view.Count; i++)
        xs.push_back(reinterpret_cast<const f32*>(view.Data + size_t(i) * view.Stride)[0]);
    return xs;
}

// (first vertex, first index) of every sub-visual.
std::vector<std::pair<u32, u32>> PartsOf(const CPlugVisual& visual)
{
    std::vector<std::pair<u32, u32>> parts;
    for (const SPlugVisualSubVisual& part : visual.SubVisuals)
        parts.emplace_back(part.FirstVertex, part.FirstIndex);
    return parts;
}

// The saved index buffer of a visual with these indices: its chunk, the
// flags (dirty), the count, then the indices as 16-bit words.
Bytes IndexBufferBytes(const std::vector<u16>& indices)
{
    Bytes b;
    Word(b, 0x09057000);
    Word(b, 2);
    Word(b, u32(indices.size()));
    for (u16 index : indices)
        Half(b, index);
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    return b;
}

// One row of the table below. Build gets an empty visual, runs the operations on it and returns
// false if a step is refused; the other members are the state expected afterwards.
struct SMergeCase
{
    const char* Name;
    std::function<bool(Visual&)> Build;
    std::vector<u16> Indices;
    std::vector<f32> X;
    std::vector<std::pair<u32, u32>> Parts;
};

TEST(PlugVisualMerge, OperationsGiveExpectedVerticesIndicesAndParts)
{
    // Declared outside the table because the lambdas capture it by reference and the entries store
    // its address; it has to live until the loop has run them.
    const GmIso4 moved = Translation(10.f, 0.f, 0.f);
    const std::vector<SMergeCase> cases = {
        {"merge a triangle and a moved quad",
         [&](Visual& v) {
             auto tri = MakeVisual(3, Triangle);
             auto quad = MakeVisual(4, Quad);
             SPlugVisualMergeSource entries[2] = {Entry(tri.get()), Entry(quad.get(), &moved)};
             // Starts at a value other than the answer, so the 9 (3 + 6) shows that the merge
             // wrote the count. The quad's indices rise by the triangle's 3 vertices: 2, 1, 3
             // becomes 5, 4, 6.
             u32 indexCount = 99;
             const bool ok = v.MergeVisuals(entries, 2, nullptr, nullptr, nullptr, 0, &indexCount);
             return ok && indexCount == 9;
         },
         {0, 1, 2, 3, 4, 5, 5, 4, 6},
         {0, 1, 2, 10, 11, 12, 13},
         {{0, 0}, {3, 3}}},
        {"append a moved quad to a quad",
         [&](Visual& v) {
             auto quad = MakeVisual(4, Quad);
             // Appended without asking for a record, yet the parts expected at the end include (0,
             // 0): once the second append is recorded, what was there before it is listed as a
             // part too.
             SPlugVisualMergeSource first = Entry(quad.get(), nullptr, 0);
             SPlugVisualMergeSource second = Entry(quad.get(), &moved);
             return v.AppendVisual(&first, nullptr, nullptr, nullptr, 0) &&
                    v.AppendVisual(&second, nullptr, nullptr, nullptr, 0);
         },
         {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7},
         {0, 1, 2, 3, 10, 11, 12, 13},
         {{0, 0}, {4, 6}}},
        {"insert a triangle in front of the second part",
         [&](Visual& v) {
             auto tri = MakeVisual(3, Triangle);
             auto quad = MakeVisual(4, Quad);
             auto far = MakeVisual(3, Triangle, 20.f);
             SPlugVisualMergeSource entries[2] = {Entry(tri.get()), Entry(quad.get(), &moved)};
             // Position 1 in the call below puts this triangle at vertex 3 and index 3, where the
             // quad began. The quad moves to (6, 6), and its indices, already raised by 3, rise by
             // 3 again: 3, 4, 5 becomes 6, 7, 8.
             SPlugVisualMergeSource inserted = Entry(far.get());
             return v.MergeVisuals(entries, 2, nullptr, nullptr, nullptr, 0, nullptr) &&
                    v.InsertVisual(&inserted, 1, nullptr);
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 9},
         {0, 1, 2, 20, 21, 22, 10, 11, 12, 13},
         {{0, 0}, {3, 3}, {6, 6}}},
        {"remove the first of two appended quads",
         [&](Visual& v) {
             auto quad = MakeVisual(4, Quad);
             // Removing part 0 takes out 4 vertices and 6 indices; the second quad's 4, 5, 6, 6,
             // 5, 7 drops by 4 and its start goes from (4, 6) to (0, 0).
             SPlugVisualMergeSource entries[2] = {Entry(quad.get()), Entry(quad.get(), &moved)};
             return v.MergeVisuals(entries, 2, nullptr, nullptr, nullptr, 0, nullptr) && v.RemoveSubVisual(0);
         },
         {0, 1, 2, 2, 1, 3},
         {10, 11, 12, 13},
         {{0, 0}}},
        {"remove the middle part of three",
         [&](Visual& v) {
             auto tri = MakeVisual(3, Triangle);
             auto quad = MakeVisual(4, Quad);
             // The third part starts at vertex 7 and index 9. With the quad gone it starts at (3,
             // 3), and its indices 7, 8, 9 become 3, 4, 5.
             SPlugVisualMergeSource entries[3] = {Entry(tri.get()), Entry(quad.get(), &moved), Entry(tri.get())};
             return v.MergeVisuals(entries, 3, nullptr, nullptr, nullptr, 0, nullptr) && v.RemoveSubVisual(1);
         },
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 0, 1, 2},
         {{0, 0}, {3, 3}}},
        {"remove the last part: the others keep their first indices",
         [&](Visual& v) {
             auto tri = MakeVisual(3, Triangle);
             auto quad = MakeVisual(4, Quad);
             SPlugVisualMergeSource entries[3] = {Entry(tri.get()), Entry(quad.get(), &moved), Entry(tri.get())};
             return v.MergeVisuals(entries, 3, nullptr, nullptr, nullptr, 0, nullptr) && v.RemoveSubVisual(2);
         },
         {0, 1, 2, 3, 4, 5, 5, 4, 6},
         {0, 1, 2, 10, 11, 12, 13},
         {{0, 0}, {3, 3}}},
    };
    for (const SMergeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Visual visual;
        ASSERT_TRUE(c.Build(visual));
        EXPECT_EQ(visual.GetVertexCount(), c.X.size());
        EXPECT_EQ(IndicesOf(visual), c.Indices);
        EXPECT_EQ(WriteGeometryStream(*visual.GetIndexBuffer()), IndexBufferBytes(c.Indices));
        EXPECT_EQ(PositionsX(visual), c.X);
        EXPECT_EQ(PartsOf(visual), c.Parts);
        EXPECT_TRUE(visual.AreIndicesValid());
        for (const SPlugVertex3D& v : visual.Vertices)
            EXPECT_EQ(v.Normal.z, 1.f); // a translation leaves the normals as they are
    }
}

TEST(PlugVisualMerge, PlacementRotatesNormalsAndGrowsTheBox)
{
    auto quad = MakeVisual(4, Quad);
    // A quarter turn about y (z goes to x, x to -z), then 5 along z.
    GmIso4 turn;
    turn.SetIdentity();
    turn.rot.m00 = 0.f;
    turn.rot.m02 = 1.f;
    turn.rot.m20 = -1.f;
    turn.rot.m22 = 0.f;
    turn.trans = {0.f, 0.f, 5.f};
    Visual visual;
    SPlugVisualMergeSource entry = Entry(quad.get(), &turn);
    ASSERT_TRUE(visual.MergeVisuals(&entry, 1, nullptr, nullptr, nullptr, 0, nullptr));
    // The normal (0, 0, 1) turns to (1, 0, 0). The placement's translation must stay out of it, or
    // z would read 5.
    const GmVec3 normal = visual.Vertices[3].Normal;
    EXPECT_NEAR(normal.x, 1.f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.f, 1e-6f);
    EXPECT_NEAR(visual.GetBoundingBox().GetMax().z, 5.f, 1e-5f);
    EXPECT_NEAR(visual.GetBoundingBox().GetMin().z, 2.f, 1e-5f); // vertex 3 at x 3 turns to z 5 - 3
    EXPECT_TRUE(visual.IsGeometryStatic());
}

// Indices reach 65535: the merged visual holds at most 65536 vertices, and a
// merge beyond that is refused whole rather than wrapping.
TEST(PlugVisualMerge, SixteenBitIndicesBoundTheMergedVertices)
{
    // The last three vertices of a visual of 32768. In the second copy they move up by 32768, so
    // 32767 becomes 65535, the largest index 16 bits can hold.
    const std::vector<u16> last = {32765, 32766, 32767};
    auto half = MakeVisual(32768, last);
    // One vertex too many: after 32768 others its index 32768 would become 65536, which wraps to 0
    // in 16 bits.
    auto oneMore = MakeVisual(32769, {0, 1, 32768});

    Visual fits;
    SPlugVisualMergeSource two[2] = {Entry(half.get()), Entry(half.get())};
    ASSERT_TRUE(fits.MergeVisuals(two, 2, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(fits.GetVertexCount(), 65536u);
    EXPECT_EQ(IndicesOf(fits), (std::vector<u16>{32765, 32766, 32767, 65533, 65534, 65535}));

    auto small = MakeVisual(3, Triangle);
    Visual over;
    SPlugVisualMergeSource first = Entry(small.get());
    // Gives the target contents of its own, so that the refusal below can be seen to leave them
    // alone.
    ASSERT_TRUE(over.AppendVisual(&first, nullptr, nullptr, nullptr, 0));
    SPlugVisualMergeSource tooMany[2] = {Entry(half.get()), Entry(oneMore.get())};
    EXPECT_FALSE(over.MergeVisuals(tooMany, 2, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(over.GetVertexCount(), 3u);
    EXPECT_EQ(IndicesOf(over), Triangle);

    // Appending: 65536 in all is taken, one vertex more is not.
    auto rest = MakeVisual(65533, {0, 1, 65532});
    // 3 + 65533 fills the target exactly, and the filler's last index 65532 rises by 3 to 65535.
    SPlugVisualMergeSource filler = Entry(rest.get());
    ASSERT_TRUE(over.AppendVisual(&filler, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(over.GetVertexCount(), 65536u);
    EXPECT_EQ(u32(IndicesOf(over).back()), 65535u);
    // Has no indices at all and is still refused: the bound is on vertices, and it holds for
    // inserting as for appending.
    auto single = MakeVisual(1, {});
    SPlugVisualMergeSource extra = Entry(single.get());
    EXPECT_FALSE(over.AppendVisual(&extra, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(over.InsertVisual(&extra, 0, nullptr));
    EXPECT_EQ(over.GetVertexCount(), 65536u);
    EXPECT_EQ(over.GetIndexCount(), 6u);
    EXPECT_EQ(PartsOf(over), (std::vector<std::pair<u32, u32>>{{0, 0}, {3, 3}}));
}

TEST(PlugVisualMerge, BadRequestsAreRefusedAndChangeNothing)
{
    auto quad = MakeVisual(4, Quad);
    Visual visual;
    SPlugVisualMergeSource first = Entry(quad.get());
    ASSERT_TRUE(visual.AppendVisual(&first, nullptr, nullptr, nullptr, 0));

    auto broken = MakeVisual(3, {0, 1, 7});
    SPlugVisualMergeSource bad = Entry(broken.get());
    EXPECT_FALSE(visual.AppendVisual(&bad, nullptr, nullptr, nullptr, 0));
    // A visual cannot be its own source, since the append would read the arrays it is enlarging.
    SPlugVisualMergeSource itself = Entry(&visual);
    EXPECT_FALSE(visual.AppendVisual(&itself, nullptr, nullptr, nullptr, 0));
    SPlugVisualMergeSource good = Entry(quad.get());
    EXPECT_FALSE(visual.InsertVisual(&good, 5, nullptr));
    EXPECT_FALSE(visual.RemoveSubVisual(5));
    EXPECT_EQ(visual.GetVertexCount(), 4u);
    EXPECT_EQ(IndicesOf(visual), Quad);

    // No entries: only the index count is answered.
    u32 indexCount = 7;
    // A null entry list is accepted with a count of 0. The call succeeds, writes 0 over the 7 and
    // keeps the vertices the target had.
    EXPECT_TRUE(visual.MergeVisuals(nullptr, 0, nullptr, nullptr, nullptr, 0, &indexCount));
    EXPECT_EQ(indexCount, 0u);
    EXPECT_EQ(visual.GetVertexCount(), 4u);
}

// Layer i of a two-float layer filled with (i, 10 + i).
void AddUvLayer(CPlugVisual& visual)
{
    SPlugVisualTexCoordLayer layer;
    // A failed ASSERT in this helper ends the helper but not the test that called it, which goes
    // on with no layer added.
    ASSERT_TRUE(layer.AllocLayerOfKind(0, visual.GetVertexCount()));
    f32* uv = reinterpret_cast<f32*>(layer.Data);
    for (u32 i = 0; i < layer.Count; i++)
    {
        uv[2 * i] = f32(i);
        uv[2 * i + 1] = 10.f + f32(i);
    }
    ASSERT_GE(visual.AddTexCoordLayer(layer), 0);
}

TEST(PlugVisualMerge, LayersWidenAndFollowTheTarget)
{
    // A four-float target layer takes two-float source elements as (u, v, 1, 1).
    Visual target;
    auto quad = MakeVisual(4, Quad);
    SPlugVisualMergeSource first = Entry(quad.get());
    ASSERT_TRUE(target.AppendVisual(&first, nullptr, nullptr, nullptr, 0));
    SPlugVisualTexCoordLayer wide;
    ASSERT_TRUE(wide.AllocLayerOfKind(2, 4));
    std::fill_n(reinterpret_cast<f32*>(wide.Data), 16, 5.f);
    ASSERT_EQ(target.AddTexCoordLayer(wide), 0);
    auto source = MakeVisual(3, Triangle);
    AddUvLayer(*source);
    AddUvLayer(*source);
    SPlugVisualMergeSource second = Entry(source.get());
    ASSERT_TRUE(target.AppendVisual(&second, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(target.GetTexCoordLayerCount(), 1u); // the source's second layer is not carried over
    const SPlugVisualTexCoordLayer* layer = target.GetTexCoordLayerRecord(0);
    EXPECT_EQ(u32(layer->Kind), 2u);
    ASSERT_EQ(layer->Count, 7u);
    const f32* values = reinterpret_cast<const f32*>(layer->Data);
    // Four floats per element: values 12 to 15 are the target's last vertex before the append, and
    // 16 to 19 the source's first, (0, 10) widened with two ones.
    EXPECT_EQ(std::vector<f32>(values + 12, values + 20), (std::vector<f32>{5, 5, 5, 5, 0, 10, 1, 1}));

    // Removing the first part moves the layer down and counts what is left.
    ASSERT_TRUE(target.RemoveSubVisual(0));
    EXPECT_EQ(layer->Count, 3u);
    // layer and values were fetched before the removal, so the checks depend on the elements
    // moving within the same storage. Of 7 elements the first 4 go, and the one that began at
    // float 16 now begins at float 0.
    EXPECT_EQ(std::vector<f32>(values, values + 4), (std::vector<f32>{0, 10, 1, 1}));

    // A one-layer source for a two-layer target is given a second layer first.
    Visual twoLayers;
    auto base = MakeVisual(3, Triangle);
    AddUvLayer(*base);
    AddUvLayer(*base);
    SPlugVisualMergeSource start = Entry(base.get());
    ASSERT_TRUE(twoLayers.AppendVisual(&start, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(twoLayers.GetTexCoordLayerCount(), 2u);
    auto oneLayer = MakeVisual(3, Triangle);
    AddUvLayer(*oneLayer);
    SPlugVisualMergeSource more = Entry(oneLayer.get());
    // Appending writes to the source here: oneLayer enters with one layer and leaves with two, so
    // that both layers of the target can grow from 3 to 6 elements.
    ASSERT_TRUE(twoLayers.AppendVisual(&more, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(oneLayer->GetTexCoordLayerCount(), 2u);
    EXPECT_EQ(twoLayers.GetTexCoordLayerRecord(1)->Count, 6u);
}

TEST(PlugVisualMerge, TangentsAreKeptOnlyWhenEverySourceHasThem)
{
    auto withTangents = MakeVisual(3, Triangle);
    withTangents->TangentsU.SetCount(3);
    withTangents->TangentsU.Fill({1.f, 0.f, 0.f});
    Visual target;
    SPlugVisualMergeSource first = Entry(withTangents.get());
    ASSERT_TRUE(target.AppendVisual(&first, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(target.TangentsU.Count, 3u);
    SPlugVisualMergeSource again = Entry(withTangents.get());
    ASSERT_TRUE(target.AppendVisual(&again, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(target.TangentsU.Count, 6u);
    EXPECT_EQ(target.TangentsU[5].x, 1.f);
    auto without = MakeVisual(3, Triangle);
    SPlugVisualMergeSource plain = Entry(without.get());
    // Tangents for 6 of 9 vertices would no longer match the vertex count, so one source without
    // them empties the target's array, including those already merged.
    ASSERT_TRUE(target.AppendVisual(&plain, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(target.TangentsU.Count, 0u);
    EXPECT_EQ(target.GetVertexCount(), 9u);
}

// Skin kind 2: 8 bytes per vertex; vertex i of a source holds bytes tag + i.
void AddSkin(CPlugVisual& visual, u8 tag)
{
    // Comes after the vertex count is set and before Data is written, since the loop fills 8 bytes
    // for each vertex. Tag 0x40 on four vertices gives elements of 0x40 to 0x43.
    visual.SetSkinKind(2, nullptr);
    for (u32 i = 0; i < visual.GetVertexCount() * 8; i++)
        visual.GetSkin()->Data[i] = u8(tag + i / 8);
}

TEST(PlugVisualMerge, SkinElementsAndUvGroupsFollowTheVertices)
{
    auto a = MakeVisual(3, Triangle);
    auto b = MakeVisual(4, Quad);
    AddSkin(*a, 0x10);
    AddSkin(*b, 0x40);
    b->UvGroups.SetCount(4);
    b->UvGroups.Fill(7);
    Visual visual;
    SPlugVisualMergeSource first = Entry(a.get());
    ASSERT_TRUE(visual.AppendVisual(&first, nullptr, nullptr, nullptr, 0));
    // Source a brought no UV groups, so the target gets its three by hand; the second append then
    // has groups on both sides to join.
    visual.UvGroups.SetCount(3);
    visual.UvGroups.Fill(1);
    SPlugVisualMergeSource second = Entry(b.get());
    ASSERT_TRUE(visual.AppendVisual(&second, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(visual.GetSkinKind(), 2u);
    const u8* skin = visual.GetSkinData();
    std::vector<u8> firstBytes;
    for (u32 v = 0; v < 7; v++)
        firstBytes.push_back(skin[v * 8]);
    EXPECT_EQ(firstBytes, (std::vector<u8>{0x10, 0x11, 0x12, 0x40, 0x41, 0x42, 0x43}));
    EXPECT_EQ(std::vector<u16>(visual.UvGroups.begin(), visual.UvGroups.end()),
              (std::vector<u16>{1, 1, 1, 7, 7, 7, 7}));

    ASSERT_TRUE(visual.RemoveSubVisual(0));
    skin = visual.GetSkinData();
    EXPECT_EQ(skin[0], 0x40);
    // The last byte of the last element, 3 * 8 + 7 = 31 of 32, so the tail of the data came down
    // too.
    EXPECT_EQ(skin[3 * 8 + 7], 0x43);
}

TEST(PlugVisualMerge, StreamSourcesGiveOneStream)
{
    auto own = MakeVisual(3, Triangle);
    auto streamed = MakeVisual(4, Quad);
    const u32 wanted = PlugVertexMask_Position | PlugVertexMask_Normal;
    PlugVisualMerge_ConvertToStream(streamed.get(), &wanted);
    ASSERT_EQ(streamed->GetStreamCount(), 1u);
    const GmIso4 moved = Translation(10.f, 0.f, 0.f);
    Visual visual;
    SPlugVisualMergeSource entries[2] = {Entry(own.get()), Entry(streamed.get(), &moved)};
    ASSERT_TRUE(visual.MergeVisuals(entries, 2, &wanted, &wanted, nullptr, 0, nullptr));
    EXPECT_EQ(own->GetStreamCount(), 1u); // converted to match
    ASSERT_EQ(visual.GetStreamCount(), 1u);
    EXPECT_EQ(PositionsX(visual), (std::vector<f32>{0, 1, 2, 10, 11, 12, 13}));
    EXPECT_EQ(IndicesOf(visual), (std::vector<u16>{0, 1, 2, 3, 4, 5, 5, 4, 6}));

    // Appending and removing go through the stream.
    SPlugVisualMergeSource more = Entry(own.get());
    // own has had a stream since the merge converted it, so it is appended as it is; 3 + 4 + 3
    // vertices make 10.
    ASSERT_TRUE(visual.AppendVisual(&more, nullptr, &wanted, nullptr, 0));
    EXPECT_EQ(visual.GetVertexCount(), 10u);
    ASSERT_TRUE(visual.RemoveSubVisual(1));
    EXPECT_EQ(PositionsX(visual), (std::vector<f32>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(IndicesOf(visual), (std::vector<u16>{0, 1, 2, 3, 4, 5}));
}

// The (u, v) of every element of layer 0.
std::vector<f32> UvsOf(CPlugVisual& visual)
{
    const SPlugVisualTexCoordLayer* layer = visual.GetTexCoordLayerRecord(0);
    const f32* values = reinterpret_cast<const f32*>(layer->Data);
    return std::vector<f32>(values, values + 2 * layer->Count);
}

TEST(PlugVisualMerge, AdjustedCoordinatesTakeTheirTransforms)
{
    // The shader's pre-light layer names coordinates 0. With the atlas option
    // the layer is "PreLightGenTx" and vertex j takes table[UV group j + base];
    // an index beyond the table takes the entry's own transform.
    CMwNodRef held(new CTestShader());
    auto* shader = static_cast<CTestShader*>(held.Get());
    // Names and TexCoords are matched by position: the second name goes with coordinates 0, the
    // layer that AddUvLayer fills.
    shader->Names = {"Diffuse", "PreLightGenTx"};
    shader->TexCoords = {1, 0};
    shader->OptionWord0 |= 1u << 12;
    // Each transform is two scales and then two offsets, so the second one maps (u, v) to (u +
    // 100, v).
    const SPlugVisualUvTransform table[2] = {{2.f, 2.f, 0.f, 0.f}, {1.f, 1.f, 100.f, 0.f}};
    struct Case
    {
        const char* What;
        u32 Options;
        s32 Base;
        u32 TableSize;
        std::vector<f32> Uvs;
    };
    // Source coordinates (0, 10), (1, 11), (2, 12) in UV groups 0, 0, 9; the
    // entry's own transform is (2u + 2, 2v + 4).
    const Case cases[] = {
        {"no adjustment asked", 0, 1, 2, {0, 10, 1, 11, 2, 12}},
        {"table by group + base", PlugVisualMerge_AdjustTexCoords, 1, 2, {100, 10, 101, 11, 6, 28}},
        {"every index beyond a table of one", PlugVisualMerge_AdjustTexCoords, 1, 1, {2, 24, 4, 26, 6, 28}},
        {"no base: the entry's own", PlugVisualMerge_AdjustTexCoords, -1, 2, {2, 24, 4, 26, 6, 28}},
    };
    for (const Case& c : cases)
    {
        auto source = MakeVisual(3, Triangle);
        AddUvLayer(*source);
        source->UvGroups.SetCount(3);
        source->UvGroups.Fill(0);
        source->UvGroups[2] = 9;
        SPlugVisualMergeSource entry = Entry(source.get(), nullptr, c.Options);
        entry.Shader = shader;
        entry.AtlasBase = c.Base;
        entry.Transform = {2.f, 2.f, 2.f, 4.f};
        Visual visual;
        ASSERT_TRUE(visual.MergeVisuals(&entry, 1, nullptr, nullptr, table, c.TableSize, nullptr)) << c.What;
        EXPECT_EQ(UvsOf(visual), c.Uvs) << c.What;
    }

    // Appending to own arrays takes the entry's own transform, table or not.
    auto first = MakeVisual(3, Triangle);
    AddUvLayer(*first);
    Visual visual;
    SPlugVisualMergeSource start = Entry(first.get());
    ASSERT_TRUE(visual.AppendVisual(&start, nullptr, nullptr, nullptr, 0));
    auto more = MakeVisual(3, Triangle);
    AddUvLayer(*more);
    more->UvGroups.SetCount(3);
    more->UvGroups.Fill(0);
    SPlugVisualMergeSource appended = Entry(more.get(), nullptr, PlugVisualMerge_AdjustTexCoords);
    appended.Shader = shader;
    appended.AtlasBase = 1;
    appended.Transform = {2.f, 2.f, 2.f, 4.f};
    // Group 0 + base 1 would lie inside this table of two and add 100 to u, yet the expected
    // values are those of the entry's own transform.
    ASSERT_TRUE(visual.AppendVisual(&appended, nullptr, nullptr, table, 2));
    const std::vector<f32> uvs = UvsOf(visual);
    EXPECT_EQ(std::vector<f32>(uvs.begin() + 6, uvs.end()), (std::vector<f32>{2, 24, 4, 26, 6, 28}));
}

TEST(PlugVisualMerge, SourcesAreGivenWhatTheShaderReads)
{
    CMwNodRef held(new CTestShader());
    auto* shader = static_cast<CTestShader*>(held.Get());
    shader->OptionWord3 = PlugVertexMask_Position | PlugVertexMask_Normal | PlugVertexMask_Color0 | 0x800u | 0x2000u;
    struct Case
    {
        const char* What;
        const u32* Allowed;
        u32 Layers;
        bool Normal, Colour;
    };
    const u32 normalOnly = PlugVertexMask_Normal;
    const Case cases[] = {{"everything", nullptr, 2, true, true}, {"only what is allowed", &normalOnly, 0, true, false}};
    for (const Case& c : cases)
    {
        auto visual = MakeVisual(3, Triangle);
        visual->SetUseVertexNormal(false);
        visual->SetUseVertexColor(false);
        u32 missing = 0;
        // Answers false when something the shader reads is absent and puts the absent bits in
        // missing. Position is asked for too but is there, so it is not reported.
        EXPECT_FALSE(PlugVisualMerge_MatchUsageMask(shader, visual.get(), &missing)) << c.What;
        EXPECT_EQ(missing, PlugVertexMask_Normal | PlugVertexMask_Color0 | 0x800u | 0x2000u) << c.What;
        // A null Allowed sets no limit. With normalOnly the normal is made, while the colour and
        // the layers stay missing although the shader reads them.
        PlugVisualMerge_MakeUsages(visual.get(), shader, c.Allowed, nullptr);
        EXPECT_EQ(visual->GetTexCoordLayerCount(), c.Layers) << c.What;
        EXPECT_EQ(visual->UsesVertexNormal(), c.Normal) << c.What;
        EXPECT_EQ(visual->UsesVertexColor(), c.Colour) << c.What;
    }

    // Tangents the shader reads are computed on the first layer.
    shader->OptionWord3 = PlugVertexMask_Position | PlugVertexMask_TangentU | 0x800u;
    auto withLayer = MakeVisual(3, Triangle);
    AddUvLayer(*withLayer);
    PlugVisualMerge_MakeUsages(withLayer.get(), shader, nullptr, nullptr);
    EXPECT_EQ(withLayer->TangentsU.Count, 3u);

    // A merge drawn with a shader gives every source its usages first.
    shader->OptionWord3 = PlugVertexMask_Position | PlugVertexMask_Color0;
    auto a = MakeVisual(3, Triangle);
    auto b = MakeVisual(4, Quad);
    a->SetUseVertexColor(false);
    b->SetUseVertexColor(false);
    SPlugVisualMergeSource entries[2] = {Entry(a.get()), Entry(b.get())};
    // One entry names the shader, and the colour is still given to b as well as a: the shader
    // counts for the whole merge, and the sources themselves are changed.
    entries[0].Shader = shader;
    Visual merged;
    ASSERT_TRUE(merged.MergeVisuals(entries, 2, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(a->UsesVertexColor());
    EXPECT_TRUE(b->UsesVertexColor());
    EXPECT_TRUE(merged.UsesVertexColor());
}

TEST(PlugVisualMerge, AStreamWithoutColourGainsOpaqueWhite)
{
    auto visual = MakeVisual(4, Quad, 5.f);
    const u32 wanted = PlugVertexMask_Position | PlugVertexMask_Normal;
    PlugVisualMerge_ConvertToStream(visual.get(), &wanted);
    ASSERT_EQ(visual->GetStreamCount(), 1u);
    CMwNodRef held(new CTestShader());
    auto* shader = static_cast<CTestShader*>(held.Get());
    shader->OptionWord3 = PlugVertexMask_Position | PlugVertexMask_Color0;
    PlugVisualMerge_MakeUsages(visual.get(), shader, nullptr, nullptr);
    ASSERT_EQ(visual->GetStreamCount(), 1u);
    // Fetched after MakeUsages, so the checks look at the stream the visual holds now; the stream
    // count of 1 shows that the colour was not put in a second one.
    CPlugVertexStream* stream = visual->GetStream(0);
    EXPECT_TRUE(stream->GetUsageMask() & PlugVertexMask_Color0);
    SPlugVertexDataView colours;
    ASSERT_TRUE(stream->GetAttributeData(&colours, stream->FindAttribute(PlugVertexUsage_Color0),
                                         PlugVertexFormat_ColorD3D, false));
    ASSERT_EQ(colours.Count, 4u);
    u32 colour = 0;
    // Reads the last of four vertices. memcpy is used because the bytes of a stream need not be
    // aligned or typed as a u32.
    std::memcpy(&colour, colours.Data + 3 * colours.Stride, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(PositionsX(*visual), (std::vector<f32>{5, 6, 7, 8})); // the vertices came along
}

} // namespace
