// The collision mesh: its box tree and the walks over it, welding, merging and
// transforming, and its stored form at every version it reads.
#include "GmSurfMesh.h"
#include "GmTestSupport.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// Triangle k lies in the plane z = 0 at (2k, 0), (2k + 1, 0), (2k, 1): boxes x
// in [2k, 2k + 1], y in [0, 1].
GmSurfMesh* RowOfTriangles(u32 count)
{
    // The caller owns the result and passes it to Hold. A count of 0 gives a mesh with no vertices
    // and no triangles.
    auto* mesh = new GmSurfMesh();
    for (u32 k = 0; k < count; k++)
    {
        const f32 x = f32(2 * k);
        mesh->Vertices.Add({x, 0, 0});
        mesh->Vertices.Add({x + 1, 0, 0});
        mesh->Vertices.Add({x, 1, 0});
        // No two triangles share a vertex, so triangle k uses vertices 3k to 3k + 2. The last
        // field, the material index, repeats k.
        mesh->Triangles.Add({3 * k, 3 * k + 1, 3 * k + 2, 0, 0, u16(k)});
    }
    return mesh;
}

// Lists the node codes in storage order. The expected lists below show the coding: a leaf holds 2
// * triangle + 1, so it is odd, and the inner node at the front holds twice the number of nodes
// stored, itself included, such as 8 for 4 nodes or 10 for 5.
std::vector<u32> Codes(const GmSurfMesh& mesh)
{
    std::vector<u32> codes;
    for (const GmSurfMeshTreeNode& node : mesh.Tree.Nodes)
        codes.push_back(node.Code);
    return codes;
}

// Collects triangles in the order the walk meets them, which is tree order and not index order.
// The mesh must be in use, as the tree is empty otherwise.
std::vector<u32> BoxWalk(const GmSurfMesh& mesh, const GmBox& box)
{
    GmSurfMeshTreeBoxQuery query;
    query.Init(mesh.Tree, box);
    std::vector<u32> triangles;
    // Next comes before the first access to Current, and Current is read only after Next has
    // returned true.
    while (query.Next())
        triangles.push_back(query.Current->GetTriangleIndex());
    return triangles;
}

// The third argument is the displacement from the origin, not the end point: origin (-1, 0.5, 0)
// with delta (7, 0, 0) ends at x = 6.
std::vector<u32> SegmentWalk(const GmSurfMesh& mesh, const GmVec3& origin, const GmVec3& delta)
{
    GmSurfMeshTreeSegmentQuery query;
    query.Init(mesh.Tree, origin, delta);
    std::vector<u32> triangles;
    while (query.Next())
        triangles.push_back(query.Current->GetTriangleIndex());
    return triangles;
}

void MeshVertices(Bytes& b, std::initializer_list<f32> xyz)
{
    // The stored count is of vertices, not floats, so the list must hold whole triples: nine
    // floats give 3.
    Word(b, u32(xyz.size() / 3));
    Floats(b, xyz);
}

} // namespace

TEST(GmSurfMeshTree, ThreeTrianglesMakeAnInnerNodeThenOneLeafThenTwo)
{
    CShapeRef mesh = Hold(RowOfTriangles(3));
    mesh->BeginUse();
    auto* m = As<GmSurfMesh>(mesh);
    // The first half holds the centres beyond the mean on x (triangle 2); with
    // three records the bounds cannot hold, so the split is the middle.
    EXPECT_EQ(Codes(*m), (std::vector<u32>{8, 2 * 2 + 1, 2 * 1 + 1, 2 * 0 + 1}));
    // Counts triangles, not nodes: the tree has four nodes for these three.
    EXPECT_EQ(m->Tree.PrimitiveCount, 3u);
    // The root spans x from 0 to 5, the left edge of triangle 0 to the right edge of triangle 2,
    // hence centre and half size 2.5.
    EXPECT_FLOAT_EQ(m->Tree.Nodes[0].Box.Center.x, 2.5f);
    EXPECT_FLOAT_EQ(m->Tree.Nodes[0].Box.HalfSize.x, 2.5f);
    GmBox box;
    m->GetLocalBox(box);
    EXPECT_FLOAT_EQ(box.HalfSize.x, 2.5f);
    EXPECT_FLOAT_EQ(box.HalfSize.y, 0.5f);
    ASSERT_EQ(m->CookedTriangles.Count, 3u);
    EXPECT_FLOAT_EQ(m->CookedTriangles[1].Normal.z, 1) << "the front side is that of (V1 - V0) x (V2 - V0)";
    // The row lies in z = 0, a plane through the origin, so its distance term is 0.
    EXPECT_FLOAT_EQ(m->CookedTriangles[1].D, 0);
    mesh->EndUse();
    EXPECT_EQ(m->Tree.Nodes.Count, 0u) << "derived data lives only while the mesh is used";
    EXPECT_EQ(m->CookedTriangles.Count, 0u);
}

// Ranges of one or two triangles become plain leaves with no inner node above them, so the local
// box must also come out right for a tree without a single root.
TEST(GmSurfMeshTree, SmallAndDegenerateRanges)
{
    const struct {
        const char* What;
        u32 Triangles;
        bool SameCentres;
        std::vector<u32> Codes;
    } cases[] = {
        {"no triangle", 0, false, {}},
        {"one triangle: one leaf", 1, false, {1}},
        {"two triangles: two leaves", 2, false, {1, 3}},
        {"equal centres: split in the middle", 4, true, {10, 1, 3, 5, 7}},
    };
    for (const auto& c : cases)
    {
        CShapeRef mesh = Hold(RowOfTriangles(c.Triangles));
        auto* m = As<GmSurfMesh>(mesh);
        // Every triangle becomes a copy of the first, so no centre lies beyond the mean and a
        // split by the mean would leave one side empty. The middle split gives two pairs, which is
        // four leaves under one inner node with code 2 * 5 = 10.
        if (c.SameCentres)
            for (GmSurfMeshTriangle& t : m->Triangles)
                t = {0, 1, 2, 0, 0, 0};
        mesh->BeginUse();
        EXPECT_EQ(Codes(*m), c.Codes) << c.What;
        GmBox box;
        m->GetLocalBox(box);
        EXPECT_EQ(box.IsEmpty(), c.Triangles == 0) << c.What;
        mesh->EndUse();
    }
}

TEST(GmSurfMeshTree, BoxAndSegmentWalksMeetTheOverlappingLeaves)
{
    CShapeRef mesh = Hold(RowOfTriangles(3));
    mesh->BeginUse();
    auto* m = As<GmSurfMesh>(mesh);
    // The box is given as centre and half size, here x from 2.4 to 2.6. That is inside triangle
    // 1's range of 2 to 3 and clear of its neighbours, which end at 1 and begin at 4.
    EXPECT_EQ(BoxWalk(*m, {{2.5f, 0.5f, 0}, {0.1f, 0.1f, 0.1f}}), (std::vector<u32>{1}));
    // Spans x from 3 to 4, so it shares only a border with the boxes of triangles 1 and 2.
    EXPECT_EQ(BoxWalk(*m, {{3.5f, 0.5f, 0}, {0.5f, 0.1f, 0.1f}}), (std::vector<u32>{2, 1})) << "touching counts";
    // Spans y from 4 to 6, while the whole row ends at y = 1.
    EXPECT_EQ(BoxWalk(*m, {{2.5f, 5, 0}, {10, 1, 1}}), (std::vector<u32>{})) << "the whole tree skipped";
    EXPECT_EQ(BoxWalk(*m, {{2.5f, 0.5f, 0}, {10, 1, 1}}), (std::vector<u32>{2, 1, 0}));

    EXPECT_EQ(SegmentWalk(*m, {2.25f, 0.25f, -1}, {0, 0, 2}), (std::vector<u32>{1}));
    // The segment runs along the row from x = -1 to 6 and reaches triangle 0 first, yet the result
    // is 2, 1, 0: hits come in tree order, not sorted by distance along the segment.
    EXPECT_EQ(SegmentWalk(*m, {-1, 0.5f, 0}, {7, 0, 0}), (std::vector<u32>{2, 1, 0}));
    // Its box overlaps the corner of triangle 1's box, but the segment passes
    // above the corner.
    EXPECT_EQ(SegmentWalk(*m, {1.5f, 0.8f, 0}, {0.7f, 0.8f, 0}), (std::vector<u32>{}));
    mesh->EndUse();
}

TEST(GmSurfMesh, WeldMergesCloseVerticesAndDropsTheTrianglesItFlattens)
{
    CShapeRef mesh = Hold(new GmSurfMesh());
    auto* m = As<GmSurfMesh>(mesh);
    for (GmVec3 v : {GmVec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.001f, 0, 0}, {0, 1.01f, 0}})
        m->Vertices.Add(v);
    m->Triangles.Add({0, 1, 2, 1, 0, 1});
    m->Triangles.Add({3, 1, 0, 2, 0, 2}); // flattened: vertex 3 becomes vertex 0
    m->Triangles.Add({4, 1, 2, 3, 0, 3});
    m->WeldVertices(1e-5f);

    // 0.001 apart (squared 1e-6) merged, 0.01 apart (1e-4) kept; the kept
    // vertices are ordered by decreasing x.
    ASSERT_EQ(m->Vertices.Count, 4u);
    EXPECT_FLOAT_EQ(m->Vertices[0].x, 1);
    EXPECT_FLOAT_EQ(m->Vertices[3].y, 1.01f);
    ASSERT_EQ(m->Triangles.Count, 2u);
    // Vertex 1 has the largest x and moves to index 0, and the merged vertices 0 and 3 end up at
    // index 1. Triangle 0-1-2 therefore reads 1-0-2, with its winding kept.
    EXPECT_EQ(m->Triangles[0].V0, 1u);
    EXPECT_EQ(m->Triangles[0].V1, 0u);
    EXPECT_EQ(m->Triangles[0].V2, 2u);
    // The triangle stored as 4-1-2 now starts at the vertex with y = 1.01, which comes last in the
    // new order. It moved down to slot 1 when the flattened triangle was dropped.
    EXPECT_EQ(m->Triangles[1].V0, 3u);
    EXPECT_EQ(m->Triangles[1].MaterialIndex, 3) << "the later triangles keep their order";
}

TEST(GmSurfMesh, TransformTurnsTrianglesOnlyWhenItMirrors)
{
    // Maps x to 10 - x. The determinant is -1, so it reverses winding.
    const GmIso4 mirror = {{-1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}};
    // A quarter turn about z with determinant 1, which leaves winding alone.
    const GmIso4 turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {10, 0, 0}};
    for (const GmIso4* location : {&mirror, &turn})
    {
        // Transform changes the mesh in place, so each case starts from a fresh one.
        CShapeRef mesh = Hold(RowOfTriangles(1));
        auto* m = As<GmSurfMesh>(mesh);
        mesh->BeginUse();
        mesh->Transform(*location);
        const bool mirrored = location == &mirror;
        // Mirroring alone would point the normal to -z. Exchanging V1 and V2 turns it back, so V1
        // holds index 2 afterwards.
        EXPECT_EQ(m->Triangles[0].V1, mirrored ? 2u : 1u);
        // Vertex 1 starts at (1, 0, 0). The mirror takes it to 10 - 1 = 9, while the turn moves it
        // onto the y axis and leaves only the offset 10.
        EXPECT_FLOAT_EQ(m->Vertices[1].x, mirrored ? 9.0f : 10.0f);
        EXPECT_FLOAT_EQ(m->CookedTriangles[0].Normal.z, 1) << "the front side stays the front side";
        GmBox box;
        m->GetLocalBox(box);
        // The box centre was at x = 0.5 before the move, so a stale tree would fail here.
        EXPECT_GT(box.Center.x, 8.0f) << "the tree is rebuilt while in use";
        mesh->EndUse();
    }
}

TEST(GmSurfMesh, PartsMergeIntoOneMesh)
{
    CShapeRef part = Hold(RowOfTriangles(1));
    As<GmSurfMesh>(part)->Triangles[0].MaterialId = 4;
    As<GmSurfMesh>(part)->Triangles[0].Flags = 1;
    const GmSurfMeshPart parts[] = {
        {As<GmSurfMesh>(part), {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}}},
        {As<GmSurfMesh>(part), {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 5}}},
    };
    CShapeRef merged = Hold(new GmSurfMesh());
    auto* m = As<GmSurfMesh>(merged);
    m->SetFromParts(parts, 2);
    ASSERT_EQ(m->Vertices.Count, 6u);
    // Vertex 4 is vertex 1 of the second part, raised by that part's offset of 5.
    EXPECT_FLOAT_EQ(m->Vertices[4].z, 5);
    ASSERT_EQ(m->Triangles.Count, 2u);
    // Indices of a later part are shifted by the vertices already added, here 3, so 0-1-2 becomes
    // 3-4-5.
    EXPECT_EQ(m->Triangles[1].V0, 3u);
    EXPECT_EQ(m->Triangles[1].V2, 5u);
    EXPECT_EQ(m->Triangles[1].MaterialId, 4);
    // The source triangle has flags 1. The material id is carried over, the flags are not.
    EXPECT_EQ(m->Triangles[1].Flags, 0);

    // A mesh merged from itself.
    const GmSurfMeshPart self[] = {{m, {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0}}}};
    // The destination is also the source, so its old vertices and triangles must still be readable
    // while the new ones are built. The counts stay at 6 and 2.
    m->SetFromParts(self, 1);
    EXPECT_EQ(m->Vertices.Count, 6u);
    EXPECT_FLOAT_EQ(m->Vertices[0].y, 1);

    CShapeRef copy = Hold(m->Clone());
    EXPECT_EQ(As<GmSurfMesh>(copy)->Triangles.Count, 2u);
}

TEST(GmSurfMesh, PayloadVersionSixWritesVerticesAndTriangles)
{
    CShapeRef mesh = Hold(RowOfTriangles(1));
    // Flags are set to 5 so that the zero expected in the stored byte shows they are cleared on
    // writing, not merely unset.
    As<GmSurfMesh>(mesh)->Triangles[0] = {0, 1, 2, 9, 5, 2};
    Bytes golden;
    Word(golden, 7);
    Word(golden, 6);
    MeshVertices(golden, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Word(golden, 1);
    Word(golden, 0);
    Word(golden, 1);
    Word(golden, 2);
    golden.push_back(9);
    golden.push_back(0); // the transient flags byte
    Half(golden, 2);
    EXPECT_EQ(WriteShape(mesh.get(), 1), golden);

    SShapeRead read = ReadShape(golden, 0);
    ASSERT_TRUE(read.Ok);
    // Reading must use up the payload exactly, since leftover bytes would mean the record sizes
    // disagree.
    EXPECT_TRUE(read.AtEnd);
    auto* back = As<GmSurfMesh>(read.Shape);
    ASSERT_EQ(back->Triangles.Count, 1u);
    EXPECT_EQ(back->Triangles[0].V2, 2u);
    EXPECT_EQ(back->Triangles[0].MaterialId, 9);
    EXPECT_EQ(back->Triangles[0].Flags, 0);
    EXPECT_EQ(back->Triangles[0].MaterialIndex, 2);
    EXPECT_FLOAT_EQ(back->Vertices[2].y, 1);
}

TEST(GmSurfMesh, OlderPayloadsReadIntoTriangles)
{
    // Cooked triangle 0-1-2 with surface id 9 and material index 2, in the
    // stored record of each version.
    const auto cooked = [](Bytes& b) {
        Word(b, 1);
        // Four floats of derived plane data, normal then distance, precede the indices in versions
        // 1 to 5. Version 6 stores none.
        Floats(b, {0, 0, 1, 0});
        Word(b, 0);
        Word(b, 1);
        Word(b, 2);
        b.push_back(9);
        b.push_back(0xAA);
        Half(b, 2);
    };
    const auto legacy = [](Bytes& b) {
        Word(b, 1);
        Floats(b, {0, 0, 1, 0});
        Word(b, 0);
        Word(b, 1);
        Word(b, 2);
        // These records have no surface id, so the material id reads as 0. The material index
        // comes directly after the vertices, and the filler half after it must not be taken for
        // it.
        Half(b, 2);
        Half(b, 0xBBBB);
    };
    const struct {
        u32 Version;
        void (*Triangles)(Bytes&);
        // The stored tree differs in size with the version: 36 bytes for 5, 40 for 4, 4 for 3, 72
        // for 2 and 12 for 1. The lambdas capture nothing, which lets them convert to plain
        // function pointers.
        void (*Tree)(Bytes&);
        u8 MaterialId;
    } cases[] = {
        {5, +cooked, [](Bytes& b) { Word(b, 1); Word(b, 1); Floats(b, {0.5f, 0.5f, 0, 0.5f, 0.5f, 0}); Word(b, 1); }, 9},
        {4, +cooked, [](Bytes& b) { Word(b, 3); Word(b, 1); b.insert(b.end(), 32, 0xCC); }, 9},
        {3, +legacy, [](Bytes& b) { Word(b, 7); }, 0},
        {2, +legacy, [](Bytes& b) { Word(b, 2); Word(b, 2); b.insert(b.end(), 64, 0xCC); }, 0},
        {1, +legacy, [](Bytes& b) { Word(b, 1); Word(b, 10); Word(b, 40); }, 0},
    };
    for (const auto& c : cases)
    {
        Bytes payload;
        Word(payload, 7);
        Word(payload, c.Version);
        MeshVertices(payload, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        c.Triangles(payload);
        c.Tree(payload);
        SShapeRead read = ReadShape(payload, 0);
        ASSERT_TRUE(read.Ok) << "version " << c.Version;
        // Holds only if the reader skips exactly the stored tree of that version, although none of
        // its content is kept.
        EXPECT_TRUE(read.AtEnd) << "version " << c.Version;
        auto* mesh = As<GmSurfMesh>(read.Shape);
        ASSERT_EQ(mesh->Triangles.Count, 1u) << "version " << c.Version;
        const GmSurfMeshTriangle& t = mesh->Triangles[0];
        EXPECT_EQ(t.V1, 1u);
        EXPECT_EQ(t.MaterialId, c.MaterialId) << "version " << c.Version;
        EXPECT_EQ(t.MaterialIndex, 2) << "version " << c.Version;
        EXPECT_EQ(mesh->CookedTriangles.Count, 0u) << "the stored derived data is dropped";
        EXPECT_EQ(mesh->Tree.Nodes.Count, 0u);
        // Rebuilt on first use.
        mesh->BeginUse();
        EXPECT_EQ(mesh->Tree.Nodes.Count, 1u);
        mesh->EndUse();
    }
}

TEST(GmSurfMesh, ATriangleBeyondTheVerticesOrAnUnknownVersionFailsTheRead)
{
    // Builds a version 6 body whatever version is written in front. The closing zero word fills
    // the four bytes of material id, flags and material index.
    const auto payload = [](u32 version, u32 lastIndex) {
        Bytes b;
        Word(b, 7);
        Word(b, version);
        MeshVertices(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Word(b, 1);
        Word(b, 0);
        Word(b, 1);
        Word(b, lastIndex);
        Word(b, 0);
        return b;
    };
    const struct {
        const char* What;
        Bytes Payload;
        const char* Message;
    } cases[] = {
        {"index 3 of 3 vertices", payload(6, 3), "triangle beyond its 3 vertices"},
        {"version 7", payload(7, 2), "unknown version 7"},
        {"version 0", payload(0, 2), "unknown version 0"},
    };
    for (const auto& c : cases)
    {
        // Created anew for each case, so a message from an earlier case cannot satisfy the search.
        CLogCapture log;
        SShapeRead read = ReadShape(c.Payload, 0);
        EXPECT_FALSE(read.Ok) << c.What;
        EXPECT_EQ(read.Shape, nullptr) << c.What;
        EXPECT_NE(log.Get().find(c.Message), std::string::npos) << c.What << ": " << log.Get();
    }

    // A holder that reads the payload into its own mesh keeps no triangle that
    // could index past the vertices.
    CReadFailureCounter failures;
    Bytes bad = payload(6, 3);
    // Drops the first word, because the mesh's own Archive starts at the version and the word
    // before it belongs to the caller.
    CArchiveOver in(false, false, Bytes(bad.begin() + 4, bad.end()));
    CShapeRef mesh = Hold(new GmSurfMesh());
    // The mesh is in use during the read, so the failure must leave the derived triangles empty as
    // well as the stored ones.
    mesh->BeginUse();
    mesh->Archive(&in.Archive, 0);
    EXPECT_EQ(failures.Calls(), 1u);
    EXPECT_EQ(As<GmSurfMesh>(mesh)->Triangles.Count, 0u);
    EXPECT_EQ(As<GmSurfMesh>(mesh)->CookedTriangles.Count, 0u);
    mesh->EndUse();
}
