// The crystal's pools and handles and its archive: a fresh crystal byte for
// byte, the cube and a curved two-face crystal through their files, the older
// versions, and the files that must not load.
#include "CrystalTestSupport.h"
#include "LogTestSupport.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A fresh crystal, word by word as the format spells it.
Bytes FreshCrystalBytes()
{
    Bytes b;
    Word(b, 22);
    Word(b, 4);                  // step word
    Word(b, 3);                  // step table
    Word(b, 4), RealWord(b, 64.f);
    Word(b, 2), RealWord(b, 128.f);
    Word(b, 1), RealWord(b, 192.f);
    Word(b, 0);                  // groups
    for (u32 table = 0; table < 3; table++)
    {
        Word(b, 0);              // slots
        Word(b, 0x7FFFFFFF);     // free head
        Word(b, 0x7FFFFFFF);     // used head
    }
    Word(b, 0);                  // mesh data: leading word
    Word(b, 0);                  // positions
    Word(b, 0);                  // second positions
    Word(b, 0);                  // faces
    Word(b, 0);                  // stored word
    Word(b, 0);                  // layers
    Word(b, 0), Word(b, 0);      // dropped word and empty string
    Word(b, 0);                  // smoothing table
    Word(b, 0), Word(b, 0), Word(b, 0); // face, edge and vertex counts
    Word(b, 0);                  // trailing word
    return b;
}

TEST(CrystalPool, HandlesResolveOnlyWhileTheirSlotAndGenerationHold)
{
    CCrystalElementPool<CCrystalVertex> pool;
    u32 first = 0, second = 0;
    ASSERT_NE(pool.Alloc(&first), nullptr);
    ASSERT_NE(pool.Alloc(&second), nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u << 10);
    EXPECT_EQ(pool.Count, 2u);
    EXPECT_NE(pool.Get(second), nullptr);
    // Iteration visits the newest first.
    EXPECT_EQ(PoolHandle(pool, 0), second);
    EXPECT_EQ(PoolHandle(pool, 1), first);

    struct
    {
        const char* what;
        u32 handle;
    } const stale[] = {
        {"other generation", first | 1},
        {"slot past the table", 2u << 10},
        {"the invalid handle", CrystalHandle_None},
    };
    for (const auto& c : stale)
        EXPECT_EQ(pool.Get(c.handle), nullptr) << c.what;

    pool.Clear();
    EXPECT_EQ(pool.Get(first), nullptr);
    EXPECT_EQ(pool.Count, 0u);
}

TEST(CrystalPool, ElementsNeverMoveAcrossBlocks)
{
    CCrystalElementPool<CCrystalVertex> pool;
    u32 handle = 0;
    CCrystalVertex* firstRecord = pool.Alloc(&handle);
    for (u32 i = 1; i < 1500; i++)
        pool.Alloc(&handle);
    EXPECT_EQ(pool.Get(0), firstRecord);
    EXPECT_EQ(pool.Count, 1500u);
}

TEST(CrystalArchive, FreshCrystalSavesTheGoldenBytesAndReadsBack)
{
    CCrystal crystal;
    EXPECT_EQ(WriteCrystal(crystal), FreshCrystalBytes());
    CCrystal read;
    ASSERT_TRUE(ReadCrystal(read, FreshCrystalBytes()));
    EXPECT_EQ(read.Groups.Count, 0u);
    EXPECT_EQ(read.DirtyMarker, 0u); // crystallised after loading
}

TEST(CrystalArchive, CubeLoadsKeepsItsCornerOrderAndSavesTheSameBytes)
{
    const Bytes file = WriteCrystalFixture(CubeFixture(), 22);
    CCrystal crystal;
    ASSERT_TRUE(ReadCrystal(crystal, file));
    EXPECT_EQ(crystal.Vertices.Count, 8u);
    EXPECT_EQ(crystal.Edges.Count, 12u);
    EXPECT_EQ(crystal.Faces.Count, 6u);
    ASSERT_EQ(crystal.Groups.Count, 2u);
    EXPECT_STREQ(crystal.Groups[1]->Name.GetText(), "top");

    // The first quad's cyclic corners 0, 2, 3, 1 are stored as 0, 2, 1, 3.
    const CCrystalFace* face = crystal.GetFace(PoolHandle(crystal.Faces, 0));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Kind, u32(CrystalFace_FlatQuad));
    const u32 cyclic[4] = {0, 2, 3, 1};
    for (u32 i = 0; i < 4; i++)
        EXPECT_EQ(face->Corners[i], FixtureHandle(cyclic[i])) << i;
    EXPECT_FLOAT_EQ(face->UvSets[0].Uvs[2].x, 1.f);
    EXPECT_FLOAT_EQ(face->UvSets[0].Uvs[2].y, 1.f);
    EXPECT_EQ(crystal.GetFace(PoolHandle(crystal.Faces, 1))->GroupIndex, 1u);
    // Outward normal of the bottom face, and every side linked to its edge.
    EXPECT_FLOAT_EQ(face->Normal.z, -1.f);
    crystal.Faces.ForEach([&](const CCrystalFace& f, u32) {
        EXPECT_EQ(f.EdgeCount, 4u);
        for (u32 i = 0; i < 4; i++)
            EXPECT_NE(crystal.GetEdge(f.Edges[i]), nullptr);
    });
    crystal.Edges.ForEach([](const CCrystalEdge& e, u32) {
        EXPECT_EQ(e.Faces.Count, 2u);
        EXPECT_EQ(e.Straight, 1u); // between two flat quads
    });

    EXPECT_EQ(WriteCrystal(crystal), file);
}

TEST(CrystalArchive, EdgeEndsAreStoredSmallerHandleFirst)
{
    SCrystalFixture c = CubeFixture();
    std::swap(c.Edges[0].A, c.Edges[0].B);
    CCrystal crystal;
    ASSERT_TRUE(ReadCrystal(crystal, WriteCrystalFixture(c, 22)));
    const CCrystalEdge* edge = crystal.GetEdge(PoolHandle(crystal.Edges, 0));
    EXPECT_EQ(edge->VertexA, FixtureHandle(0));
    EXPECT_EQ(edge->VertexB, FixtureHandle(1));
}

// Two smooth triangles sharing the edge 1-2; edge 0-1 is on curve 5, and edge
// 3-4 lies on edge 0-1 between 0.25 and 0.75.
SCrystalFixture CurvedFixture()
{
    SCrystalFixture c;
    c.Positions = {{0.f, 0.f, 0.f}, {4.f, 0.f, 0.f}, {2.f, 3.f, 0.f}, {1.f, 0.f, 0.f}, {3.f, 0.f, 0.f}, {4.f, 4.f, 0.f}};
    SFixtureFace a;
    a.Kind = CrystalFace_SmoothTriangle;
    a.Corners = {0, 1, 2};
    SFixtureFace b;
    b.Kind = CrystalFace_SmoothTriangle;
    b.Corners = {1, 5, 2};
    c.Faces = {a, b};
    SFixtureEdge e01;
    e01.A = 0, e01.B = 1, e01.CurveId = 5;
    SFixtureEdge e12;
    e12.A = 1, e12.B = 2;
    SFixtureEdge e02;
    e02.A = 0, e02.B = 2;
    SFixtureEdge e15;
    e15.A = 1, e15.B = 5;
    SFixtureEdge e25;
    e25.A = 2, e25.B = 5;
    SFixtureEdge onParent;
    onParent.A = 3, onParent.B = 4, onParent.Parent = 0, onParent.T0 = 0.25f, onParent.T1 = 0.75f;
    c.Edges = {e01, e12, e02, e15, e25, onParent};
    c.Groups = {"part"};
    c.Smoothing = {1.f};
    return c;
}

TEST(CrystalArchive, CurvedEdgeAndEdgeOnAParentLoadAndSaveTheSameBytes)
{
    const Bytes file = WriteCrystalFixture(CurvedFixture(), 22);
    CCrystal crystal;
    ASSERT_TRUE(ReadCrystal(crystal, file));
    const CCrystalEdge* curved = crystal.GetEdge(PoolHandle(crystal.Edges, 0));
    const CCrystalEdge* shared = crystal.GetEdge(PoolHandle(crystal.Edges, 1));
    const CCrystalEdge* child = crystal.GetEdge(PoolHandle(crystal.Edges, 5));
    EXPECT_EQ(curved->CurveId, 5u);
    EXPECT_EQ(curved->Straight, 0u);          // one face only
    EXPECT_EQ(shared->Faces.Count, 2u);
    EXPECT_EQ(shared->Straight, 0u);          // between smooth faces
    EXPECT_EQ(child->Parent, PoolHandle(crystal.Edges, 0));
    // The child's ends sit on the parent at its parameters.
    EXPECT_NEAR(crystal.GetPosition(child->VertexA).x, 1.f, 1e-5f);
    EXPECT_NEAR(crystal.GetPosition(child->VertexB).x, 3.f, 1e-5f);
    ASSERT_EQ(crystal.SmoothingTable.Count, 1u);
    EXPECT_EQ(WriteCrystal(crystal), file);
}

TEST(CrystalArchive, OlderVersionsLoad)
{
    SCrystalFixture c = CubeFixture();
    c.Edges[3].Mark = 7;
    c.Edges[5].Mark = 1;
    c.Edges[5].Value = 4;
    struct
    {
        u32 version;
        u32 edges;  // edges before 21 are dropped
        u32 groups; // a "part" group only when the faces came before the geometry
    } const cases[] = {{21, 12, 1}, {20, 0, 0}, {10, 0, 0}, {7, 0, 0}};
    for (const auto& k : cases)
    {
        CCrystal crystal;
        ASSERT_TRUE(ReadCrystal(crystal, WriteCrystalFixture(c, k.version))) << k.version;
        EXPECT_EQ(crystal.Faces.Count, 6u) << k.version;
        EXPECT_EQ(crystal.Vertices.Count, 8u) << k.version;
        EXPECT_EQ(crystal.Edges.Count, k.edges) << k.version;
        EXPECT_EQ(crystal.Groups.Count, k.groups) << k.version;
        crystal.Faces.ForEach([&](const CCrystalFace& f, u32) { EXPECT_EQ(f.GroupIndex, 0u) << k.version; });
    }
    // Tags follow the stored counts: those of the edges a version-20 file
    // no longer keeps do not shift the vertices' tags.
    Bytes v20 = WriteCrystalFixture(c, 20);
    const size_t lastVertexTag = v20.size() - 8;
    v20[lastVertexTag] = 9;
    CCrystal tagged;
    ASSERT_TRUE(ReadCrystal(tagged, v20));
    EXPECT_EQ(tagged.GetVertex(PoolHandle(tagged.Vertices, 7))->Tag, 9u);

    CCrystal v21;
    ASSERT_TRUE(ReadCrystal(v21, WriteCrystalFixture(c, 21)));
    EXPECT_STREQ(v21.Groups[0]->Name.GetText(), "part");
    EXPECT_EQ(v21.Steps.Count, 3u);
}

Bytes Replace(Bytes bytes, size_t at, u32 value)
{
    for (u32 i = 0; i < 4; i++)
        bytes[at + i] = u8(value >> (8 * i));
    return bytes;
}

// Where the vertex table of a version-22 cube starts: version, step word and
// table, the two groups.
size_t VertexTableOffset()
{
    return 4 + 4 + 4 + 24 + 4 + (4 + 4 + 8 + 4) + (4 + 4 + 7 + 4);
}

TEST(CrystalArchive, FilesThatWouldBeMisreadFailTheirLoad)
{
    const Bytes cube = WriteCrystalFixture(CubeFixture(), 22);
    const size_t table = VertexTableOffset();
    ASSERT_EQ(cube[table], 8u);
    const size_t slot0 = table + 4;

    SCrystalFixture nineCorners = CubeFixture();
    nineCorners.Faces[0].Kind = 7;
    nineCorners.Faces[0].Corners = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    nineCorners.Faces[0].Uvs.clear();
    SCrystalFixture kindMismatch = CubeFixture();
    kindMismatch.Faces[2].Kind = CrystalFace_FlatTriangle;
    SCrystalFixture badPosition = CubeFixture();
    badPosition.Faces[3].Corners[1] = 8;
    SCrystalFixture badEdge = CubeFixture();
    badEdge.Edges[4].B = 9;
    SCrystalFixture layers = CubeFixture();
    layers.LayerCount = 1;

    // A UV layer count of 5: the first face's layer count word follows its
    // four corners of six words each.
    const Bytes plainUv = WriteCrystalFixture(CubeFixture(), 22);
    size_t uvCount = 0;
    {
        // Mesh data starts after the three tables and the edges.
        const size_t tables = table + (4 + 8 * 12 + 8) + (4 + 12 * 12 + 8) + (4 + 6 * 12 + 8);
        const size_t edges = 12 * (8 + 4 * 5 + 4 + 16);
        const size_t positions = 4 + 4 + 8 * 12 + 4;
        uvCount = tables + edges + positions + 4 + 4 + 4 * 24;
        ASSERT_EQ(plainUv[uvCount], 1u);
    }

    struct
    {
        const char* what;
        Bytes file;
        const char* logged;
    } const cases[] = {
        {"version 23", Replace(cube, 0, 23), "version 23 is newer"},
        {"next past the slots", Replace(cube, slot0 + 8, 8), "handle table"},
        {"used list loops", Replace(cube, slot0 + 8, 0), "handle table"},
        {"slot on both lists", Replace(cube, slot0 + 8 * 12, 3), "handle table"},
        {"more than 20 bits of slots", Replace(cube, table, 0x100001), ""},
        {"nine corners", WriteCrystalFixture(nineCorners, 22), "more than 8 corners"},
        {"five UV layers", Replace(plainUv, uvCount, 5), "more than 4 UV layers"},
        {"position past the positions", WriteCrystalFixture(badPosition, 22), "past the positions"},
        {"kind and corners disagree", WriteCrystalFixture(kindMismatch, 22), "kind and corner count"},
        {"edge on no vertex", WriteCrystalFixture(badEdge, 22), "vertex that does not exist"},
        {"layers", WriteCrystalFixture(layers, 22), "crystal layers are retired"},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        CCrystal crystal;
        EXPECT_FALSE(ReadCrystal(crystal, c.file)) << c.what;
        EXPECT_NE(log.Get().find(c.logged), std::string::npos) << c.what << ": " << log.Get();
    }
}

// A used slot that its list does not reach holds no record: an edge whose
// parent names it would reach past the records.
TEST(CrystalArchive, AUsedSlotOffItsListFailsTheLoad)
{
    SCrystalFixture c = CubeFixture();
    c.Edges[0].Parent = 11;
    Bytes file = WriteCrystalFixture(c, 22);
    const size_t edgeTable = VertexTableOffset() + (4 + 8 * 12 + 8);
    const size_t edgeSlot0 = edgeTable + 4;
    file = Replace(file, edgeSlot0 + 10 * 12 + 8, FixtureNone);
    // The last edge's record goes with it, so that the rest still lines up.
    const size_t edgeRecords = edgeTable + (4 + 12 * 12 + 8) + (4 + 6 * 12 + 8);
    const size_t lastEdge = edgeRecords + (44 + 8) + 10 * 44;
    file.erase(file.begin() + std::ptrdiff_t(lastEdge), file.begin() + std::ptrdiff_t(lastEdge + 44));
    CLogCapture log;
    CCrystal crystal;
    EXPECT_FALSE(ReadCrystal(crystal, file));
    EXPECT_NE(log.Get().find("handle table"), std::string::npos) << log.Get();
}

TEST(CrystalArchive, SlotCountBeyondTwentyBitsFailsEvenWhenTheStreamHoldsIt)
{
    Bytes b;
    Word(b, 22);
    Word(b, 4);
    Word(b, 0); // no steps
    Word(b, 0); // no groups
    const u32 slots = CrystalPool_MaxSlots + 1;
    Word(b, slots);
    b.resize(b.size() + size_t(slots) * 12 + 8, 0);
    CLogCapture log;
    CCrystal crystal;
    EXPECT_FALSE(ReadCrystal(crystal, b));
    EXPECT_NE(log.Get().find("handle table"), std::string::npos);
}

TEST(CrystalArchive, ParentLoopsLoseTheLinkThatClosesThem)
{
    SCrystalFixture c = CurvedFixture();
    c.Edges[0].Parent = 5; // the curved edge on its own child: A on B, B on A
    CCrystal crystal;
    ASSERT_TRUE(ReadCrystal(crystal, WriteCrystalFixture(c, 22)));
    const CCrystalEdge* first = crystal.GetEdge(PoolHandle(crystal.Edges, 0));
    const CCrystalEdge* child = crystal.GetEdge(PoolHandle(crystal.Edges, 5));
    EXPECT_NE(first->HasParent(), child->HasParent());
    GmVec3 position, direction;
    crystal.EvalCurve(*child, 0.5f, &position, &direction); // ends
    EXPECT_TRUE(std::isfinite(position.x));
}

TEST(CrystalArchive, SelfParentAndUnresolvedParentAreDropped)
{
    SCrystalFixture c = CurvedFixture();
    c.Edges[1].Parent = 1;
    c.Edges[2].Parent = 40;
    CCrystal crystal;
    ASSERT_TRUE(ReadCrystal(crystal, WriteCrystalFixture(c, 22)));
    EXPECT_FALSE(crystal.GetEdge(PoolHandle(crystal.Edges, 1))->HasParent());
    EXPECT_FALSE(crystal.GetEdge(PoolHandle(crystal.Edges, 2))->HasParent());
}

} // namespace
