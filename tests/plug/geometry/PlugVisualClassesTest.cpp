/*
 * Checks the family of visual classes: their ids, ancestry and chunk lists, and how each shape
 * turns its vertices into triangles, boxes, ray hits and saved bytes. The class tests create
 * objects by id and compare them with a table. The shape tests build small visuals and compare
 * exact index lists, so they fix the winding as well as the count. The chunk tests write bytes by
 * hand, load them, and look for the same bytes in what is saved again.
 */
#include "GmGeometry.h"
#include "MwChunk.h"
#include "MwParamPath.h"
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualCelEdge.h"
#include "PlugVisualGrid.h"
#include "PlugVisualIndexedLines.h"
#include "PlugVisualIndexedStrip.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualLines.h"
#include "PlugVisualLines2D.h"
#include "PlugVisualPath.h"
#include "PlugVisualQuads.h"
#include "PlugVisualQuads2D.h"
#include "PlugVisualStrip.h"
#include "PlugVisualTriangles.h"
#include "PlugVisualVertexs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Compares to within a few units in the last place, which suits values that come out of simple
// arithmetic. Zeros have to match almost exactly.
void ExpectVec(const GmVec3& v, f32 x, f32 y, f32 z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Export takes two steps: the first call returns the index count, the second writes that many. The
// two must agree, since the buffer is sized from the count and the fill is given no limit.
template <class T>
std::vector<u16> TriangleIndices(T& visual)
{
    std::vector<u16> out(visual.GetTriangleIndices(nullptr));
    visual.FillTriangleIndices(out.data());
    return out;
}

// Own chunks appended to a stream, then the end of the stream.
Bytes Stream(const Bytes& chunks)
{
    return CatBytes({chunks, ChunkStreamEnd});
}

// Used because a saved visual also carries its ancestors' chunks, so the chunk under test sits
// somewhere inside the output. An empty needle would always be found.
bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

struct SClassRow
{
    const char* Name;
    u32 ClassId;
    u32 ParentId;
    // The value GetVisualKind must return.
    u32 Kind;
    // Length of the whole chunk list, inherited chunks included.
    u32 ChunkCount;
    // Id at the end of that list. A class without chunks of its own shows an ancestor's id here,
    // as the path does with the grid's.
    u32 LastChunk;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of its raw bytes.
void PrintTo(const SClassRow& row, std::ostream* os)
{
    *os << row.Name;
}

class PlugVisualFamily : public ::testing::TestWithParam<SClassRow>
{
};

// Creates the object through its class id, as a loader would, then checks its direct parent, the
// common visual base and the root class. The root's chunk has to come first in the list.
TEST_P(PlugVisualFamily, ClassKindAndChunkChain)
{
    const SClassRow& row = GetParam();
    SCOPED_TRACE(row.Name);
    CMwNod* nod = CMwNod_CreateByClassId(row.ClassId);
    ASSERT_NE(nod, nullptr);
    // Nodes are released through Delete(1), so the pointer carries a custom deleter; it also runs
    // when a later check fails.
    std::unique_ptr<CMwNod, void (*)(CMwNod*)> owned(nod, [](CMwNod* n) { n->Delete(1); });
    EXPECT_TRUE(nod->IsA(row.ParentId));
    EXPECT_TRUE(nod->IsA(0x09006000u));
    EXPECT_TRUE(nod->IsA(0x01001000u));
    EXPECT_EQ(static_cast<CPlugVisual*>(nod)->GetVisualKind(), row.Kind);
    EXPECT_EQ(nod->GetChunkCount(), row.ChunkCount);
    EXPECT_EQ(nod->GetChunkId(0), 0x01001000u);
    EXPECT_EQ(nod->GetChunkId(row.ChunkCount - 1), row.LastChunk);
}

// Each count is the class's own list: the chunks of its ancestors from CMwNod
// down (18 of CPlugVisual, 5 more of CPlugVisual3D, 2 more of
// CPlugVisualIndexed, 1 more of CPlugVisual2D), then the class's own.
INSTANTIATE_TEST_SUITE_P(
    Classes, PlugVisualFamily,
    ::testing::Values(SClassRow{"CPlugVisualGrid: 23 + 1", 0x0903B000, 0x0902C000, 0, 24, 0x0903B000},
                      SClassRow{"CPlugVisualPath: the grid's", 0x0903C000, 0x0903B000, 0, 24, 0x0903B000},
                      SClassRow{"CPlugVisualIndexedLines: 25 + 2", 0x09009000, 0x0906A000, 1, 27, 0x09009001},
                      SClassRow{"CPlugVisualIndexedTriangles: 25 + 1", 0x0901E000, 0x0906A000, 2, 26, 0x0901E000},
                      SClassRow{"CPlugVisualIndexedStrip: 25 + 1", 0x0902A000, 0x0906A000, 3, 26, 0x0902A000},
                      SClassRow{"CPlugVisualLines: 23", 0x09013000, 0x0902C000, 4, 23, 0x0902C004},
                      SClassRow{"CPlugVisualQuads: 23", 0x09027000, 0x0902C000, 6, 23, 0x0902C004},
                      SClassRow{"CPlugVisualStrip: 23", 0x09016000, 0x0902C000, 8, 23, 0x0902C004},
                      SClassRow{"CPlugVisualTriangles: 23", 0x09028000, 0x0902C000, 9, 23, 0x0902C004},
                      SClassRow{"CPlugVisualVertexs: 23", 0x09017000, 0x0902C000, 10, 23, 0x0902C004},
                      SClassRow{"CPlugVisualCelEdge: 18", 0x090B1000, 0x09006000, 11, 18, 0x09006010},
                      SClassRow{"CPlugVisualLines2D: 19", 0x09014000, 0x0904A000, 13, 19, 0x0904A000},
                      SClassRow{"CPlugVisualQuads2D: 19", 0x0904B000, 0x0904A000, 14, 19, 0x0904A000}));

// The indexed base lists its two chunks after the 3-D visual's, and none of the
// three old index lists that its concrete classes list as their own; every
// indexed class still reads each of them.
TEST(PlugVisualIndexed, ListsItsTwoChunksAndLeavesTheOldListsToItsClasses)
{
    for (u32 classId : {0x09009000u, 0x0901E000u, 0x0902A000u})
    {
        SCOPED_TRACE(classId);
        CMwNod* nod = CMwNod_CreateByClassId(classId);
        ASSERT_NE(nod, nullptr);
        std::unique_ptr<CMwNod, void (*)(CMwNod*)> owned(nod, [](CMwNod* n) { n->Delete(1); });
        // The 23 chunks inherited from the 3-D visual take positions 0 to 22, so the base's own
        // two follow at 23 and 24 and the concrete class starts at 25.
        EXPECT_EQ(nod->GetChunkId(23), 0x0906A000u);
        EXPECT_EQ(nod->GetChunkId(24), 0x0906A001u);
        EXPECT_EQ(nod->GetChunkId(25), classId);
        for (u32 oldList : {0x09009000u, 0x0901E000u, 0x0902A000u})
            EXPECT_EQ(nod->GetChunkFlags(oldList), MwChunk_ReadOnly) << oldList;
    }
}

// Six vertices hold one whole quad and half of another, and the half is not exported. A quad
// splits into 0, 1, 2 and 1, 3, 2, so its outline runs 0, 1, 3, 2. Vertex 5 is corner 1 of the
// quad starting at 4 and is joined to corners 0 and 3, which are 4 and 7.
TEST(PlugVisualQuads, ExportsCompleteQuadsOnly)
{
    CPlugVisualQuads quads;
    quads.SetVertexCount(6);
    EXPECT_EQ(TriangleIndices(quads), (std::vector<u16>{0, 1, 2, 1, 3, 2}));
    CFastBuffer<u16> neighbours;
    quads.GetVertexNeighbours(5, &neighbours);
    EXPECT_EQ(std::vector<u16>(neighbours.begin(), neighbours.end()), (std::vector<u16>{4, 7}));
}

TEST(PlugVisualQuads, CubeCornersNormalsAndLayer)
{
    CPlugVisualQuads quads;
    // Added while the visual is still empty, so AddCube has to extend the layer along with the
    // vertices. The return value is the layer's index.
    ASSERT_EQ(quads.AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f), 0);
    const GmVec4 white = {1.f, 1.f, 1.f, 1.f};
    quads.AddCube(1.f, 0, &white);
    // Six faces with four corners of their own: corners are not shared because each face needs its
    // own normal.
    ASSERT_EQ(quads.GetVertexCount(), 24u);
    const SPlugVertex3D& first = quads.Vertices[0];
    const SPlugVertex3D& last = quads.Vertices[23];
    ExpectVec(first.Position, -1.f, -1.f, -1.f);
    ExpectVec(first.Normal, -1.f, 0.f, 0.f);
    ExpectVec(last.Position, -1.f, 1.f, 1.f);
    ExpectVec(last.Normal, 0.f, 0.f, 1.f);
    const f32* uv = reinterpret_cast<const f32*>(quads.GetTexCoordLayerRecord(0)->Data);
    // The last face starts at vertex 20, so its corner 1 is vertex 21, with two floats per vertex.
    EXPECT_EQ(uv[2 * 21], 1.f); // corner 1 of the last face: (1, 0)
    EXPECT_EQ(uv[2 * 21 + 1], 0.f);

    // A placed box: rotated a quarter turn about z, moved along x.
    CPlugVisualQuads placed;
    GmBox box;
    box.Center = {0.f, 0.f, 0.f};
    box.HalfSize = {1.f, 1.f, 1.f};
    GmIso4 location;
    // The rows map (x, y) to (-y, x). The corner (-1, -1, -1) turns to (1, -1, -1) and then moves
    // to x = 11; the normal (-1, 0, 0) turns to (0, -1, 0) and ignores the translation.
    location.rot = {0.f, -1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    location.trans = {10.f, 0.f, 0.f};
    placed.AddBox(&box, 5, &white, &location);
    ExpectVec(placed.Vertices[0].Position, 11.f, -1.f, -1.f);
    ExpectVec(placed.Vertices[0].Normal, 0.f, -1.f, 0.f);
}

// Turning a triangle over swaps its first two vertices and negates the normals. The texture layer
// must be swapped in step, or the corners would trade their coordinates.
TEST(PlugVisualTriangles, InverseTurnsTrianglesAndLayersOver)
{
    CPlugVisualTriangles triangles;
    triangles.SetVertexCount(3);
    for (u32 i = 0; i < 3; i++)
        triangles.Vertices[i] = {{f32(i), f32(i == 2), 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    ASSERT_EQ(triangles.AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f), 0);
    f32* uv = reinterpret_cast<f32*>(triangles.GetTexCoordLayerRecord(0)->Data);
    const f32 corners[6] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f};
    std::copy(corners, corners + 6, uv);
    EXPECT_EQ(TriangleIndices(triangles), (std::vector<u16>{0, 1, 2}));

    GmTriHit hit;
    const f32 inside[2] = {0.25f, 0.25f}, outside[2] = {0.8f, 0.8f};
    // Searches in texture space, not by position. With corners (0, 0), (1, 0) and (0, 1), the
    // hit's u and v equal the point itself; (0.8, 0.8) sums to 1.6, above 1, and lies outside.
    ASSERT_TRUE(triangles.FindTexCoordTriangle(inside, &hit, 0));
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.25f);
    EXPECT_FALSE(triangles.FindTexCoordTriangle(outside, &hit, 0));

    triangles.Inverse();
    EXPECT_EQ(triangles.Vertices[0].Position.x, 1.f);
    EXPECT_EQ(triangles.Vertices[1].Position.x, 0.f);
    EXPECT_EQ(triangles.Vertices[2].Normal.z, -1.f);
    // uv still points at the layer because the swap happens in place: the first vertex now has u =
    // 1, taken from the old second vertex.
    EXPECT_EQ(uv[0], 1.f);
    EXPECT_EQ(uv[2], 0.f);
}

// Points run along x from -2 to 2 and rows go from z = +1 down to -1, so vertex 0 is at the left
// of the high-z row. The grid is flat, which makes the box's half height 0.
TEST(PlugVisualGrid, SetGridPlacesVerticesAndIndices)
{
    CPlugVisualGrid grid;
    EXPECT_EQ(grid.GetTriangleIndices(nullptr), 0u); // 0 x 0 points after construction
    grid.SetGrid(3, 2, 4.f, 2.f);
    ASSERT_EQ(grid.GetVertexCount(), 6u);
    ExpectVec(grid.Vertices[0].Position, -2.f, 0.f, 1.f);
    ExpectVec(grid.Vertices[5].Position, 2.f, 0.f, -1.f);
    ExpectVec(grid.GetBoundingBox().HalfSize, 2.f, 0.f, 1.f);
    // Rows b = 0 and a = 3: (a + c, b + c, a + c + 1), (b + c, b + c + 1, a + c + 1).
    EXPECT_EQ(TriangleIndices(grid), (std::vector<u16>{3, 0, 4, 0, 1, 4, 4, 1, 5, 1, 2, 5}));
    CFastBuffer<u16> neighbours;
    grid.GetVertexNeighbours(1, &neighbours);
    // Vertex 1 belongs to triangles 0, 1, 4 and 4, 1, 5 and 1, 2, 5, so the diagonal 1 to 5 counts
    // as an edge while 1 to 3 does not.
    EXPECT_EQ(std::vector<u16>(neighbours.begin(), neighbours.end()), (std::vector<u16>{0, 2, 5, 4}));

    // Fewer than two points on a side would divide by zero: raised to 2 x 2.
    CPlugVisualGrid single;
    single.SetGrid(1, 0, 1.f, 1.f);
    EXPECT_EQ(single.NbPointX, 2u);
    EXPECT_EQ(single.NbPointZ, 2u);
    EXPECT_EQ(single.GetVertexCount(), 4u);
    // Two points one unit apart sit at -0.5 and +0.5, and the last vertex is at the right end of
    // the low-z row.
    ExpectVec(single.Vertices[3].Position, 0.5f, 0.f, -0.5f);
}

struct SGridMember
{
    // Position in the grid's member table: 0 and 1 are the point counts, 2 is RangeX.
    u32 Index;
    // Used for members 0 and 1; the range rows leave it at 0.
    u32 NaturalValue;
    f32 RealValue;
    u32 ExpectedX, ExpectedZ;
    f32 ExpectedRangeX;
};

// Sets members by path instead of calling SetGrid, to show that the same limits apply and that a
// changed value rebuilds the vertices. Every case starts from a fresh 3 x 3 grid.
TEST(PlugVisualGrid, MembersClampAndRebuildOnChange)
{
    const SGridMember cases[] = {
        {0, 1, 0.f, 2, 3, 2.f},     // NbPointX 1 stores 2
        {1, 0, 0.f, 3, 2, 2.f},     // NbPointZ 0 stores 2
        {2, 0, 0.f, 3, 3, 0.001f},  // RangeX 0 stores 0.001
        {2, 0, -5.f, 3, 3, 0.001f}, // and so does a negative range
    };
    for (const SGridMember& c : cases)
    {
        SCOPED_TRACE(c.Index);
        CPlugVisualGrid grid;
        grid.SetGrid(3, 3, 2.f, 2.f);
        CMwParamPath path;
        ASSERT_TRUE(path.PushMember(CPlugVisualGrid::ClassInfo.Members[c.Index]));
        // SetParam takes an untyped pointer, so the test must pick the field whose type matches
        // the member; a count read from the float's bits would be meaningless.
        const void* value = c.Index < 2 ? static_cast<const void*>(&c.NaturalValue) : &c.RealValue;
        EXPECT_EQ(grid.SetParam(&path, value), 0u);
        EXPECT_EQ(grid.NbPointX, c.ExpectedX);
        EXPECT_EQ(grid.NbPointZ, c.ExpectedZ);
        EXPECT_FLOAT_EQ(grid.RangeX, c.ExpectedRangeX);
        // Holds only if the vertices follow the stored, clamped counts: asking for 1 point gives 2
        // * 3 = 6 vertices.
        EXPECT_EQ(grid.GetVertexCount(), c.ExpectedX * c.ExpectedZ);
    }

    // An unchanged value rebuilds nothing: a moved vertex stays where it is.
    CPlugVisualGrid grid;
    grid.SetGrid(3, 3, 2.f, 2.f);
    // Serves as a marker: a rebuild would place the vertex back at y = 0.
    grid.Vertices[0].Position.y = 7.f;
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(CPlugVisualGrid::ClassInfo.Members[0]));
    const u32 same = 3;
    EXPECT_EQ(grid.SetParam(&path, &same), 0u);
    EXPECT_EQ(grid.Vertices[0].Position.y, 7.f);
}

// The grid's chunk holds its two counts and two ranges, without vertices. When loaded alone it
// promises 3 * 2 = 6 points while the array is empty, and export and neighbour lookup must then
// return nothing instead of indexing absent vertices.
TEST(PlugVisualGrid, ChunkStoresValuesAndMismatchedGridExportsNothing)
{
    Bytes chunk;
    Word(chunk, 0x0903B000);
    Word(chunk, 3);
    Word(chunk, 2);
    Real(chunk, 4.f);
    Real(chunk, 2.f);

    CPlugVisualGrid grid;
    ASSERT_EQ(ReadGeometryStream(grid, Stream(chunk)), 0u);
    EXPECT_EQ(grid.NbPointX, 3u);
    EXPECT_EQ(grid.NbPointZ, 2u);
    EXPECT_EQ(grid.RangeX, 4.f);
    EXPECT_EQ(grid.GetVertexCount(), 0u);      // vertices come from the 3-D chunks
    EXPECT_EQ(grid.GetTriangleIndices(nullptr), 0u); // 3 x 2 points but no vertex
    // A marker value that shows whether the fill wrote anything despite the count of 0.
    std::vector<u16> none(1, 0xABCD);
    grid.FillTriangleIndices(none.data());
    EXPECT_EQ(none[0], 0xABCD);
    CFastBuffer<u16> neighbours;
    grid.GetVertexNeighbours(0, &neighbours);
    EXPECT_EQ(neighbours.Count, 0u);

    CPlugVisualGrid built;
    built.SetGrid(3, 2, 4.f, 2.f);
    EXPECT_TRUE(Contains(WriteGeometryStream(built), chunk));
}

// SetRows takes the row length and the first vertex of either row. Rows of one point span no area,
// so the ribbon needs a length of at least 2.
TEST(PlugVisualStrip, RibbonIndicesBetweenRows)
{
    CPlugVisualStrip strip;
    strip.SetVertexCount(6);
    EXPECT_EQ(strip.GetTriangleIndices(nullptr), 0u);
    ASSERT_TRUE(strip.SetRows(1, 0, 3));
    EXPECT_EQ(strip.GetTriangleIndices(nullptr), 0u);
    ASSERT_TRUE(strip.SetRows(2, 0, 3));
    // Counts the vertices in use, 2 rows of 2, not the 6 in the array.
    EXPECT_EQ(strip.GetVertexCount(), 4u);
    // Exported numbers run along row 0 and then row 1, so the second row starts at 2 although it
    // is stored from vertex 3.
    EXPECT_EQ(TriangleIndices(strip), (std::vector<u16>{0, 2, 1, 1, 2, 3}));
    // Row 1 would cover 4, 5 and 6 of an array that ends at 5. The refused call leaves the earlier
    // rows in force, as the next check shows.
    EXPECT_FALSE(strip.SetRows(3, 0, 4)); // row 1 would run past the array
    EXPECT_EQ(strip.RowLength, 2u);

    // Turning over, mirrored or not, leaves the rows and the ribbon alone.
    strip.Inverse();
    GmIso4 mirror;
    mirror.SetIdentity();
    mirror.rot = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    strip.Transform(mirror);
    EXPECT_EQ(strip.FirstRow0, 0u);
    EXPECT_EQ(strip.FirstRow1, 3u);
    EXPECT_EQ(TriangleIndices(strip), (std::vector<u16>{0, 2, 1, 1, 2, 3}));
}

// Each index from the third on forms a triangle with the two before it, and odd steps swap the
// last two corners to keep the winding. In the last case steps 1 and 2 repeat vertex 2 and are
// dropped but still counted, so step 3 is odd and gives 2, 4, 3 instead of 2, 3, 4.
TEST(PlugVisualIndexedStrip, UnrollsAndSkipsDegenerateSteps)
{
    struct SCase
    {
        std::vector<u16> Strip;
        std::vector<u16> Triangles;
    };
    const SCase cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 1, 3, 2}},
        {{0, 1, 1, 2}, {}},
        {{0, 1}, {}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 2, 4, 3}}, // steps count on through a joined run
    };
    for (const SCase& c : cases)
    {
        CPlugVisualIndexedStrip strip;
        strip.SetVertexCount(5);
        strip.GetIndexBuffer()->CopyIndices(c.Strip.data(), u32(c.Strip.size()), 0, 0);
        EXPECT_EQ(TriangleIndices(strip), c.Triangles);
    }
}

// An index list that arrives empty is filled in on load with one segment between the two vertices.
// With a single vertex there is nothing to join, and an added segment would point past the array,
// so the list stays empty.
TEST(PlugVisualIndexedLines, LoadedVerticesWithoutIndexGetOneSegmentWhenTwoExist)
{
    for (u32 vertexCount : {2u, 1u})
    {
        SCOPED_TRACE(vertexCount);
        CPlugVisualIndexedLines source;
        source.SetVertexCount(vertexCount);
        // Emptied explicitly so that the saved file holds vertices and no indices.
        source.GetIndexBuffer()->Indices.Clear();
        CPlugVisualIndexedLines loaded;
        ASSERT_EQ(ReadGeometryStream(loaded, WriteGeometryStream(source)), 0u);
        EXPECT_EQ(loaded.GetIndexCount(), vertexCount == 2 ? 2u : 0u);
        EXPECT_TRUE(loaded.AreIndicesValid());
    }
}

// With RadiusFlag set, Normal.x holds the line's radius at that vertex. The box from 0 to 2 along
// x grows by 0.5 on every side, giving half sizes of 1.5, 0.5 and 0.5.
TEST(PlugVisualIndexedLines, RadiusInflatesBoxAndScalesWithTransform)
{
    CPlugVisualIndexedLines lines;
    lines.SetVertexCount(2);
    lines.Vertices[0] = {{0.f, 0.f, 0.f}, {0.5f, 0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    lines.Vertices[1] = {{2.f, 0.f, 0.f}, {0.5f, 0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    lines.RadiusFlag = 1;
    GmBox box;
    lines.ComputeBBox(&box, 0, 2);
    ExpectVec(box.HalfSize, 1.5f, 0.5f, 0.5f);

    GmIso4 scale;
    scale.SetScaleTranslation({2.f, 2.f, 2.f}, {0.f, 1.f, 0.f});
    lines.Transform(scale);
    ExpectVec(lines.Vertices[1].Position, 4.f, 1.f, 0.f);
    // The radius scales with the transform, 0.5 * 2 = 1, and is not normalised as a direction
    // would be.
    EXPECT_EQ(lines.Vertices[1].Normal.x, 1.f);

    // The segment's sphere: midpoint (2, 1, 0), radius (4 + 1 + 1) / 4.
    f32 t = 0.f;
    SPlugVisualRayHit hit{};
    // The ray passes 1.4 from the midpoint, inside the radius of 1.5, and the second one misses at
    // 1.6. The distance of 5 is to the point of closest approach; the sphere's surface would be
    // met earlier.
    EXPECT_TRUE(lines.RayIntersect({2.f, 2.4f, -5.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, nullptr, &hit));
    EXPECT_FLOAT_EQ(t, 5.f);
    EXPECT_FALSE(lines.RayIntersect({2.f, 2.6f, -5.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, nullptr, &hit));
}

// The vertex count is two per edge, whatever the number of points. HasVertices looks further: the
// edge from 0 to 1 can be drawn only once point 1 exists.
TEST(PlugVisualCelEdge, CountsEdgesAndBoxesPoints)
{
    CPlugVisualCelEdge edges;
    edges.Edges.Add({0, 1});
    edges.Points.Add({0.f, 0.f, 0.f});
    EXPECT_EQ(edges.GetVertexCount(), 2u);
    EXPECT_FALSE(edges.HasVertices()); // one point draws no edge
    edges.Points.Add({2.f, 4.f, 0.f});
    EXPECT_TRUE(edges.HasVertices());
    GmBox box;
    edges.ComputeBBox(&box, 0, 2);
    ExpectVec(box.Center, 1.f, 2.f, 0.f);
}

TEST(PlugVisual2D, NewQuadsAreFlatAndBoxInThePlane)
{
    CPlugVisualQuads2D quads;
    EXPECT_FALSE(quads.UsesVertexNormal());
    u32 mask = 0;
    // GetUsageMask fills the caller's variable and returns a pointer to the mask. New quads report
    // position alone.
    EXPECT_EQ(*quads.GetUsageMask(&mask, false), PlugVertexMask_Position);

    quads.SetQuadCount(1);
    const SPlugQuad2DCorner corners[4] = {{{0.f, 0.f}, {0.f, 0.f}, {1.f, 0.f, 0.f, 1.f}},
                                          {{4.f, 0.f}, {1.f, 0.f}, {1.f, 0.f, 0.f, 1.f}},
                                          {{0.f, 2.f}, {0.f, 1.f}, {1.f, 0.f, 0.f, 1.f}},
                                          {{4.f, 2.f}, {1.f, 1.f}, {1.f, 0.f, 0.f, 1.f}}};
    ASSERT_TRUE(quads.SetQuad(0, corners));
    // One quad gives 4 vertices, 0 to 3, and quad 1 would need 4 to 7.
    EXPECT_FALSE(quads.SetQuad(1, corners)); // past the vertex count: refused
    GmBox box;
    quads.ComputeBBox(&box, 0, 4);
    ExpectVec(box.Center, 2.f, 1.f, 0.f);
    // The 2-D visual fills a 3-D box by setting z to 0, so its depth is 0.
    ExpectVec(box.HalfSize, 2.f, 1.f, 0.f);
    EXPECT_EQ(TriangleIndices(quads), (std::vector<u16>{0, 1, 2, 1, 3, 2}));

    f32 t = 0.f;
    GmVec3 normal;
    // The plane lies at z = 0, two units in front of the ray's start. The returned normal faces
    // back along the ray, and the hit record is optional.
    EXPECT_TRUE(quads.RayIntersect({3.f, 1.f, -2.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, &normal, nullptr));
    EXPECT_FLOAT_EQ(t, 2.f);
    ExpectVec(normal, 0.f, 0.f, -1.f);
}

// The dirty bit is only cleared by a renderer's upload; this stands in for it.
class CUploadedQuads2D : public CPlugVisualQuads2D
{
public:
    // Clears that one bit and leaves the other flags, including the one set by SetFlagBit3, as
    // they were.
    void ClearDirty() { Flags &= ~PlugVisualFlag_GeometryDirty; }
};

// A pure translation must move positions and leave the vertex directions alone. The same call is
// made with flag bit 3 off and then on, because the visual is marked for upload again only when
// the bit is on.
TEST(PlugVisual2D, TransformMovesPositionsNotDirections)
{
    CUploadedQuads2D quads;
    quads.SetQuadCount(1);
    const SPlugQuad2DCorner corner = {{1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    const SPlugQuad2DCorner corners[4] = {corner, corner, corner, corner};
    quads.SetQuad(0, corners);
    const GmVec2 direction = quads.Vertices[0].Direction;
    // Four values of the linear part, the identity here, then the translation in x and y: 1
    // becomes 11.
    const f32 translate[6] = {1.f, 0.f, 0.f, 1.f, 10.f, 0.f};

    quads.SetFlagBit3(false);
    // Cleared directly before the transform because the setup leaves its own marks; a bit found
    // afterwards would then come from Transform2D.
    quads.ClearDirty();
    quads.Transform2D(translate);
    EXPECT_EQ(quads.Vertices[0].Position.x, 11.f);
    EXPECT_EQ(quads.Vertices[0].Direction.x, direction.x);
    EXPECT_EQ(quads.Vertices[0].Direction.y, direction.y);
    EXPECT_FALSE(quads.GetFlags() & PlugVisualFlag_GeometryDirty); // not static: not marked
    quads.SetFlagBit3(true);
    quads.Transform2D(translate);
    EXPECT_TRUE(quads.GetFlags() & PlugVisualFlag_GeometryDirty);
}

// A vertex record is eight floats, two for the position, two for the direction and four for the
// colour, stored after the count without separators.
TEST(PlugVisual2D, VertexChunkIsCountThenRawRecords)
{
    Bytes chunk;
    Word(chunk, 0x0904A000);
    Word(chunk, 1);
    for (f32 f : {1.f, 2.f, 0.5f, -0.5f, 1.f, 0.f, 0.f, 1.f})
        Real(chunk, f);
    CPlugVisualLines2D lines;
    ASSERT_EQ(ReadGeometryStream(lines, Stream(chunk)), 0u);
    ASSERT_EQ(lines.GetVertexCount(), 1u);
    EXPECT_EQ(lines.Vertices[0].Position.y, 2.f);
    EXPECT_EQ(lines.Vertices[0].Direction.y, -0.5f);
    EXPECT_EQ(lines.Vertices[0].Color.x, 1.f);
    EXPECT_TRUE(Contains(WriteGeometryStream(lines), chunk));

    // A count beyond what the stream holds fails the load.
    Bytes huge;
    Word(huge, 0x0904A000);
    // At 32 bytes a record this count needs 0x200000000 bytes, which wraps to 0 in 32-bit
    // arithmetic. A size check made on the wrapped product would accept it, so the comparison has
    // to hold without overflow.
    Word(huge, 0x10000000);
    CPlugVisualLines2D refused;
    EXPECT_NE(ReadGeometryStream(refused, Stream(huge)), 0u);
    // The failed load must not leave the claimed count behind, or later calls would index vertices
    // that were never read.
    EXPECT_EQ(refused.GetVertexCount(), 0u);
}

} // namespace
