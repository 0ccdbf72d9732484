// Drawing crystal faces: the grid helpers, flat and smooth faces, and smooth
// faces with curved sides at level 0.
#include "CrystalTestSupport.h"
#include "PlugCrystal.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

using Triangles = CFastBuffer<CrystalDrawTriangle>;
using Vertices = CFastBuffer<CrystalDrawVertex>;

// Plain nested vectors let a whole triangle list be compared in one expectation, including its
// length, the order of triangles and the corner each one starts from.
std::vector<std::vector<u32>> Indices(const Triangles& triangles)
{
    std::vector<std::vector<u32>> out;
    for (u32 i = 0; i < triangles.Count; i++)
        out.push_back({triangles[i].Indices[0], triangles[i].Indices[1], triangles[i].Indices[2]});
    return out;
}

TEST(CrystalPatch, GridsAndPointCounts)
{
    // Each level halves the segments of a side, so a side has 2^level + 1 points: level 3 has 8
    // segments and 9 points.
    const u32 counts[] = {2, 3, 5, 9};
    for (u32 level = 0; level < 4; level++)
        EXPECT_EQ(CrystalPatch_PointCount(level), counts[level]);
    Triangles triangles;
    // Three points along u and two along v, numbered row by row: 0 1 2, then 3 4 5. Each cell is
    // split along the diagonal from its first point, so the first cell 0 1 4 3 becomes 0 1 4 and 0
    // 4 3.
    CrystalPatch_QuadGrid(&triangles, 3, 2);
    EXPECT_EQ(Indices(triangles), (std::vector<std::vector<u32>>{{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}));
    // Three points on a side make rows of 3, 2 and 1 points: 0 1 2, 3 4, 5. The triangle 3 1 4 is
    // the inverted one in the middle. The same buffer is passed again, so each call has to replace
    // the earlier triangles, not add to them.
    CrystalPatch_TriangleGrid(&triangles, 3);
    EXPECT_EQ(Indices(triangles), (std::vector<std::vector<u32>>{{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {3, 4, 5}}));
    CrystalPatch_TriangleGrid(&triangles, 2);
    EXPECT_EQ(Indices(triangles), (std::vector<std::vector<u32>>{{0, 1, 2}}));
}

// A quad in the plane z = 0 (vertices 0 to 3) and a triangle folded by 20
// degrees along its side 1-2 (vertex 4), both loaded from a file.
const GmVec3 Fold = {2.9396926f, 1.f, 0.34202015f};

// Builds the two faces as a crystal file and loads it, so drawing works on what the reader
// produced. The two draw buffers live as long as the object and are reused by each Draw, which
// therefore must replace their content. curvedEdge is an index into the edge table in the
// constructor; the default matches no entry and leaves every side straight.
struct SDrawn
{
    CCrystal Crystal;
    Vertices DrawVertices;
    Triangles DrawTriangles;

    SDrawn(u32 quadKind, u32 triangleKind, f32 smoothing, u32 curvedEdge = 0xFFFFFFFFu)
    {
        SCrystalFixture c;
        c.Positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, Fold};
        SFixtureFace quad;
        quad.Kind = quadKind;
        quad.Corners = {0, 1, 2, 3};
        quad.Uvs = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        SFixtureFace triangle;
        triangle.Kind = triangleKind;
        // The triangle runs along the shared side from 2 to 1 while the quad runs from 1 to 2, so
        // both faces have their normals on the same side. It gets no UVs, which the flat test
        // relies on.
        triangle.Corners = {2, 1, 4};
        c.Faces = {quad, triangle};
        // The order matters to the tests: index 0 is the quad's side 0-1 and index 4 is the
        // triangle's side 1-4. Index 1 is the side both faces share.
        const u32 edges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {1, 4}, {2, 4}};
        for (u32 e = 0; e < 6; e++)
        {
            SFixtureEdge edge;
            edge.A = edges[e][0];
            edge.B = edges[e][1];
            // At most one edge gets the curve id, so the curve consists of that single edge.
            edge.CurveId = e == curvedEdge ? 4 : 0xFFFFFFFFu;
            c.Edges.push_back(edge);
        }
        c.Groups = {"part"};
        c.Smoothing = {smoothing};
        // A fatal assertion cannot be used in a constructor, so a failed load is recorded and the
        // test goes on.
        EXPECT_TRUE(ReadCrystal(Crystal, WriteCrystalFixture(c, 22)));
    }
    // k is the position of the face in the pool, in file order: 0 for the quad, 1 for the
    // triangle.
    void Draw(u32 k, u32 level = 0)
    {
        const CCrystalFace* face = Crystal.GetFace(PoolHandle(Crystal.Faces, k));
        CPlugCrystal::CrystalFace_ComputeDraw(&Crystal, face, level, &DrawVertices, &DrawTriangles);
    }
};

void ExpectPosition(const CrystalDrawVertex& v, GmVec3 p)
{
    EXPECT_NEAR(v.Position.x, p.x, 1e-5f);
    EXPECT_NEAR(v.Position.y, p.y, 1e-5f);
    EXPECT_NEAR(v.Position.z, p.z, 1e-5f);
}

TEST(CrystalFaceDraw, FlatQuadGivesItsCornersAndTwoTriangles)
{
    SDrawn drawn(CrystalFace_FlatQuad, CrystalFace_FlatTriangle, 0.f);
    drawn.Draw(0);
    ASSERT_EQ(drawn.DrawVertices.Count, 4u);
    const GmVec3 corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (u32 i = 0; i < 4; i++)
    {
        ExpectPosition(drawn.DrawVertices[i], corners[i]);
        EXPECT_FLOAT_EQ(drawn.DrawVertices[i].Normal.z, 1.f); // flat: the face normal
        EXPECT_EQ(drawn.DrawVertices[i].Uv1.x, 0.f);           // no second UV set
    }
    EXPECT_FLOAT_EQ(drawn.DrawVertices[2].Uv0.x, 1.f);
    // A flat quad is split along the diagonal 1-3. The curved quad further down goes through the
    // grid and is split along its corners 0 and 2 instead.
    EXPECT_EQ(Indices(drawn.DrawTriangles), (std::vector<std::vector<u32>>{{0, 1, 3}, {1, 2, 3}}));
    drawn.Draw(1);
    EXPECT_EQ(drawn.DrawVertices.Count, 3u);
    EXPECT_EQ(Indices(drawn.DrawTriangles), (std::vector<std::vector<u32>>{{0, 1, 2}}));
    EXPECT_EQ(drawn.DrawVertices[0].Uv0.x, 0.f); // no UV set at all
}

TEST(CrystalFaceDraw, SmoothingTableDecidesFlatOrSmoothNormals)
{
    struct
    {
        f32 smoothing;
        bool smoothed;
    } const cases[] = {{0.f, false}, {1.f, true}};
    for (const auto& c : cases)
    {
        SDrawn drawn(CrystalFace_FlatQuad, CrystalFace_FlatTriangle, c.smoothing);
        drawn.Draw(0);
        // Corner 1 (vertex 1) is shared with the triangle.
        const GmVec3 n = drawn.DrawVertices[1].Normal;
        // The triangle's normal is (-sin 20, 0, cos 20) and the quad's is (0, 0, 1). Averaged with
        // equal weights they give a normal tilted by 10 degrees, with |x| about 0.17, well above
        // the 0.1 asked for.
        if (c.smoothed)
            EXPECT_GT(std::fabs(n.x), 0.1f);
        else
            EXPECT_FLOAT_EQ(n.z, 1.f);
        // Corner 0 touches no other face.
        EXPECT_FLOAT_EQ(drawn.DrawVertices[0].Normal.z, 1.f);
    }
}

TEST(CrystalFaceDraw, SmoothFacesWithoutCurvedSidesDrawAsFlatOnes)
{
    SDrawn flat(CrystalFace_FlatQuad, CrystalFace_FlatTriangle, 0.f);
    SDrawn smooth(CrystalFace_SmoothQuad, CrystalFace_SmoothTriangle, 0.f);
    for (u32 k = 0; k < 2; k++)
    {
        flat.Draw(k);
        smooth.Draw(k);
        ASSERT_EQ(smooth.DrawVertices.Count, flat.DrawVertices.Count);
        EXPECT_EQ(Indices(smooth.DrawTriangles), Indices(flat.DrawTriangles));
        // Just the positions and the triangles are compared here; normals are left out.
        for (u32 i = 0; i < flat.DrawVertices.Count; i++)
            ExpectPosition(smooth.DrawVertices[i], flat.DrawVertices[i].Position);
    }
}

TEST(CrystalFaceDraw, UnknownKindsAndTooDeepLevelsDrawNothing)
{
    SDrawn drawn(CrystalFace_FlatQuad, CrystalFace_FlatTriangle, 0.f);
    // The kind is changed after the load, so the drawing code is what meets the unknown value.
    drawn.Crystal.GetFace(PoolHandle(drawn.Crystal.Faces, 0))->Kind = 4;
    drawn.Draw(0);
    EXPECT_EQ(drawn.DrawVertices.Count, 0u);
    EXPECT_EQ(drawn.DrawTriangles.Count, 0u);
    // Face 1 still has a valid kind, so the level alone is the reason for the empty result.
    drawn.Draw(1, CrystalPatch_MaxLevel + 1);
    EXPECT_EQ(drawn.DrawVertices.Count, 0u);
}

TEST(CrystalFaceDraw, SmoothFacesWithACurvedSideGiveTheirCornersAtLevelZero)
{
    // The side 0-1 of the quad is on a curve (a lone one: its chord).
    SDrawn drawn(CrystalFace_SmoothQuad, CrystalFace_SmoothTriangle, 0.f, 0);
    drawn.Draw(0);
    ASSERT_EQ(drawn.DrawVertices.Count, 4u);
    // Row by row: corners 0 and 1, then 3 and 2.
    const GmVec3 grid[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    for (u32 i = 0; i < 4; i++)
    {
        ExpectPosition(drawn.DrawVertices[i], grid[i]);
        EXPECT_NEAR(drawn.DrawVertices[i].Normal.z, 1.f, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(drawn.DrawVertices[2].Uv0.y, 1.f);
    // These are the triangles of a grid of 2 by 2 points. Grid point 3 is corner 2 and grid point
    // 2 is corner 3, so the indices follow the grid order and not the corner order.
    EXPECT_EQ(Indices(drawn.DrawTriangles), (std::vector<std::vector<u32>>{{0, 1, 3}, {0, 3, 2}}));

    // The triangle's side 1-4 curved: its three corners in corner order, with
    // normals on the face normal's side.
    SDrawn folded(CrystalFace_SmoothQuad, CrystalFace_SmoothTriangle, 0.f, 4);
    folded.Draw(1);
    ASSERT_EQ(folded.DrawVertices.Count, 3u);
    const GmVec3 corners[3] = {{2, 2, 0}, {2, 0, 0}, Fold};
    const CCrystalFace* face = folded.Crystal.GetFace(PoolHandle(folded.Crystal.Faces, 1));
    for (u32 i = 0; i < 3; i++)
    {
        ExpectPosition(folded.DrawVertices[i], corners[i]);
        EXPECT_GT(GmVec3_Dot(folded.DrawVertices[i].Normal, face->Normal), 0.f) << i;
    }
    EXPECT_EQ(Indices(folded.DrawTriangles), (std::vector<std::vector<u32>>{{0, 1, 2}}));
}

TEST(CrystalFaceDraw, DeeperLevelsFollowTheGrid)
{
    SDrawn drawn(CrystalFace_SmoothQuad, CrystalFace_SmoothTriangle, 0.f, 0);
    drawn.Draw(0, 2);
    // Side 0-1 is curved: five points along u, two along v.
    EXPECT_EQ(drawn.DrawVertices.Count, 10u);
    // Four cells along u and one along v, two triangles each. A straight pair of sides is not
    // subdivided, hence two points along v at any such level.
    EXPECT_EQ(drawn.DrawTriangles.Count, 8u);
    // Vertex 2 is the middle of the five points in the first row. The lone curve is its chord, so
    // the point lies halfway between (0, 0, 0) and (2, 0, 0).
    ExpectPosition(drawn.DrawVertices[2], {1, 0, 0});
    SDrawn folded(CrystalFace_SmoothQuad, CrystalFace_SmoothTriangle, 0.f, 4);
    folded.Draw(1, 1);
    // One curved side subdivides the whole triangle: three points on a side give 3 + 2 + 1 = 6
    // vertices and 2 * 2 = 4 triangles.
    EXPECT_EQ(folded.DrawVertices.Count, 6u);
    EXPECT_EQ(folded.DrawTriangles.Count, 4u);
}

} // namespace
