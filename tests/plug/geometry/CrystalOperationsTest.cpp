// Building and shaping a crystal: rebuilding from mesh data with shared
// edges, straight flags, curve neighbours, curves and tangents, edges on
// parents, and normals.
#include "CrystalTestSupport.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr f32 Pi = 3.14159265358979f;

CCrystalMeshDataFace RecordFace(const std::vector<u32>& storedCorners)
{
    CCrystalMeshDataFace face;
    face.CornerCount = u32(storedCorners.size());
    for (u32 j = 0; j < face.CornerCount; j++)
        face.PositionIndices[j] = face.SecondIndices[j] = storedCorners[j];
    return face;
}

// Faces given in stored (mesh-data) corner order, with edges built.
void Build(CCrystal& crystal, const std::vector<GmVec3>& positions, const std::vector<std::vector<u32>>& faces,
           const std::vector<u32>& kinds)
{
    CCrystalMeshData data;
    for (const GmVec3& p : positions)
        data.Positions.Add(p);
    for (const auto& f : faces)
        data.Faces.Add(RecordFace(f));
    crystal.SetFromMeshData(data, kinds.empty() ? nullptr : kinds.data(), true);
    std::vector<u32> handles;
    crystal.Faces.ForEach([&](const CCrystalFace&, u32 h) { handles.push_back(h); });
    for (u32 h : handles)
        crystal.LinkFaceEdges(h);
    crystal.Crystallise();
}

CCrystalFace& FaceAt(CCrystal& crystal, u32 k)
{
    return *crystal.GetFace(PoolHandle(crystal.Faces, k));
}

u32 VertexAt(CCrystal& crystal, u32 k)
{
    return PoolHandle(crystal.Vertices, k);
}

CCrystalEdge* EdgeBetween(CCrystal& crystal, u32 a, u32 b)
{
    u32 handle = 0;
    u32 created = 0;
    CCrystalEdge* edge = crystal.FindOrSetEdge(VertexAt(crystal, a), VertexAt(crystal, b), &handle, &created);
    EXPECT_EQ(created, 0u);
    return edge;
}

TEST(CrystalOperations, RebuiltQuadsKeepTheirCyclicOrderAndShareEdges)
{
    CCrystal crystal;
    // Two quads side by side, stored in the order 0, 1, 3, 2 of their cycle.
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 3, 2}, {1, 4, 2, 5}},
          {});
    const CCrystalFace& first = FaceAt(crystal, 0);
    const u32 cyclic[4] = {0, 1, 2, 3};
    for (u32 i = 0; i < 4; i++)
        EXPECT_EQ(first.Corners[i], VertexAt(crystal, cyclic[i]));
    EXPECT_EQ(crystal.Edges.Count, 7u);
    const CCrystalEdge* shared = EdgeBetween(crystal, 1, 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Faces.Count, 2u);
    EXPECT_EQ(shared->Straight, 1u);
    EXPECT_EQ(EdgeBetween(crystal, 0, 1)->Straight, 0u); // boundary edge with one face
    EXPECT_FLOAT_EQ(first.Normal.z, 1.f);

    // Mesh data written back gives the stored order again.
    CCrystalMeshData data;
    crystal.GetMeshData(&data);
    ASSERT_EQ(data.Faces.Count, 2u);
    const u32 stored[4] = {0, 1, 3, 2};
    for (u32 j = 0; j < 4; j++)
        EXPECT_EQ(data.Faces[0].PositionIndices[j], stored[j]);
}

TEST(CrystalOperations, StraightFlagsFollowTheFacesOfAnEdge)
{
    struct
    {
        const char* what;
        u32 secondKind;
        u32 straight;
    } const cases[] = {
        {"flat quad and flat triangle", CrystalFace_FlatTriangle, 1},
        {"flat quad and smooth triangle", CrystalFace_SmoothTriangle, 0},
    };
    for (const auto& c : cases)
    {
        CCrystal crystal;
        Build(crystal, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 3, 2}, {1, 4, 2}},
              {CrystalFace_FlatQuad, c.secondKind});
        EXPECT_EQ(EdgeBetween(crystal, 1, 2)->Straight, c.straight) << c.what;
    }
    // A smooth quad's edge to a flat triangle is not straight either.
    CCrystal smooth;
    Build(smooth, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 3, 2}, {1, 4, 2}},
          {CrystalFace_SmoothQuad, CrystalFace_FlatTriangle});
    EXPECT_EQ(EdgeBetween(smooth, 1, 2)->Straight, 0u);
}

TEST(CrystalOperations, FindOrSetEdgeWithAnUnknownVertexGivesNothing)
{
    CCrystal crystal;
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {});
    u32 handle = 0;
    u32 created = 1;
    EXPECT_EQ(crystal.FindOrSetEdge(VertexAt(crystal, 0), 99u << 10, &handle, &created), nullptr);
    EXPECT_EQ(handle, CrystalHandle_None);
    EXPECT_EQ(created, 0u);
}

// A fan of three edges of one curve meeting at vertex 0, and a chain 1-0-2 to
// compare with: only two edges of a curve at a vertex make neighbours.
TEST(CrystalOperations, CurveNeighboursNeedExactlyTwoEdgesAtAVertex)
{
    CCrystal crystal;
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, {}, {});
    u32 e1 = 0, e2 = 0, e3 = 0;
    crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 1), &e1)->CurveId = 3;
    crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 2), &e2)->CurveId = 3;
    crystal.DirtyMarker = Crystal_DirtyAll;
    crystal.Crystallise();
    EXPECT_EQ(crystal.GetEdge(e1)->Previous, e2);
    EXPECT_EQ(crystal.GetEdge(e2)->Previous, e1);
    EXPECT_EQ(crystal.GetEdge(e1)->Next, CrystalHandle_None);

    crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 3), &e3)->CurveId = 3;
    crystal.DirtyMarker = Crystal_DirtyAll;
    crystal.Crystallise();
    for (u32 e : {e1, e2, e3})
    {
        EXPECT_EQ(crystal.GetEdge(e)->Previous, CrystalHandle_None);
        EXPECT_EQ(crystal.GetEdge(e)->Straight, 1u); // on a curve without faces or parent
    }
}

TEST(CrystalOperations, ALoneCurvedEdgeIsItsChordWithTangentsTwiceIt)
{
    CCrystal crystal;
    Build(crystal, {{0, 0, 0}, {2, 1, 0}, {0, 1, 1}}, {{0, 1, 2}}, {CrystalFace_SmoothTriangle});
    CCrystalEdge* edge = EdgeBetween(crystal, 0, 1);
    edge->CurveId = 1;
    crystal.DirtyMarker = Crystal_DirtyAll;
    crystal.Crystallise();
    ASSERT_TRUE(edge->IsCurved());
    const GmVec3 a = crystal.GetPosition(edge->VertexA);
    const GmVec3 b = crystal.GetPosition(edge->VertexB);
    for (f32 t : {0.f, 0.3f, 0.5f, 1.f})
    {
        GmVec3 position, direction;
        crystal.EvalCurve(*edge, t, &position, &direction);
        const GmVec3 expected = a + (b - a) * t;
        EXPECT_NEAR(position.x, expected.x, 1e-5f) << t;
        EXPECT_NEAR(position.y, expected.y, 1e-5f) << t;
        EXPECT_NEAR(std::sqrt(direction.LengthSq()), 1.f, 1e-5f) << t;
    }
    for (u32 vertex : {edge->VertexA, edge->VertexB})
    {
        GmVec3 tangent;
        crystal.GetTangentAt(*edge, vertex, &tangent);
        EXPECT_NEAR(tangent.x, 2.f * (b.x - a.x), 1e-5f);
        EXPECT_NEAR(tangent.y, 2.f * (b.y - a.y), 1e-5f);
    }
}

TEST(CrystalOperations, CurvedNeighboursBendTheSegment)
{
    CCrystal crystal;
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {}, {});
    u32 first = 0, second = 0;
    crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 1), &first)->CurveId = 2;
    crystal.CreateEdge(VertexAt(crystal, 1), VertexAt(crystal, 2), &second)->CurveId = 2;
    crystal.DirtyMarker = Crystal_DirtyAll;
    crystal.Crystallise();
    // Without faces the curve's edges are straight; with the flag cleared the
    // first edge follows a Catmull-Rom segment towards its neighbour.
    CCrystalEdge* edge = crystal.GetEdge(first);
    edge->Straight = 0;
    crystal.GetEdge(second)->Straight = 0;
    ASSERT_EQ(edge->Next, second);
    GmVec3 position, direction;
    crystal.EvalCurve(*edge, 0.5f, &position, &direction);
    EXPECT_LT(position.y, 0.f); // swings away from the next edge's rise
    EXPECT_NEAR(std::sqrt(direction.LengthSq()), 1.f, 1e-5f);
}

// The edge A (0, 0, 0) to B (1, 0, 0) of a curve between a previous edge
// ending at P and a next edge ending at N. At t = 0.5 the segment is at
// (A + B) / 2 + (A + B - Q0 - Q1) / 16, with Q0 and Q1 worked out by hand.
TEST(CrystalOperations, CurveNeighboursAreReplacedWhenStraightAndClampedToHalfAndTwiceTheChord)
{
    struct
    {
        const char* what;
        GmVec3 P, N;
        u32 neighboursStraight;
        GmVec3 expected;
    } const cases[] = {
        // Straight neighbours: Q0 = B + (P - A) * 2 / 3 = (1, 2, 0) and
        // Q1 = A + (N - B) * 2 / 2 = (0, 0, 2), both at sqrt(5) and clamped
        // to 2: Q0 = (2, 4, 0) / sqrt(5), Q1 = B + (-2, 0, 4) / sqrt(5).
        {"straight", {0, 3, 0}, {1, 0, 2}, 1, {0.5f, -0.1118034f, -0.1118034f}},
        // Curved neighbours: P at 0.2236 is pushed out to 0.5, N at 3 is
        // pulled in to 2: Q0 = (-0.2236068, 0.4472136, 0), Q1 = (1, 0, 2).
        {"clamped", {-0.1f, 0.2f, 0}, {1, 0, 3}, 0, {0.5139754f, -0.0279508f, -0.125f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCrystal crystal;
        Build(crystal, {c.P, {0, 0, 0}, {1, 0, 0}, c.N}, {}, {});
        u32 before = 0, middle = 0, after = 0;
        crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 1), &before)->CurveId = 4;
        crystal.CreateEdge(VertexAt(crystal, 1), VertexAt(crystal, 2), &middle)->CurveId = 4;
        crystal.CreateEdge(VertexAt(crystal, 2), VertexAt(crystal, 3), &after)->CurveId = 4;
        crystal.DirtyMarker = Crystal_DirtyAll;
        crystal.Crystallise();
        CCrystalEdge* edge = crystal.GetEdge(middle);
        ASSERT_EQ(edge->Previous, before);
        ASSERT_EQ(edge->Next, after);
        edge->Straight = 0;
        crystal.GetEdge(before)->Straight = c.neighboursStraight;
        crystal.GetEdge(after)->Straight = c.neighboursStraight;
        GmVec3 position, direction;
        crystal.EvalCurve(*edge, 0.5f, &position, &direction);
        EXPECT_NEAR(position.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(position.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(position.z, c.expected.z, 1e-5f);
    }
}

TEST(CrystalOperations, EdgesOnParentsSwapTheirParametersOnlyWhenRunningAgainstIt)
{
    struct
    {
        f32 projectedA, projectedB;
        f32 t0, t1;
    } const cases[] = {{0.9f, 0.1f, 0.8f, 0.2f}, {0.1f, 0.9f, 0.2f, 0.8f}};
    for (const auto& c : cases)
    {
        CCrystal crystal;
        Build(crystal, {{0, 0, 0}, {10, 0, 0}, {10.f * c.projectedA, 0, 0}, {10.f * c.projectedB, 0, 0}}, {}, {});
        u32 parent = 0, child = 0;
        crystal.CreateEdge(VertexAt(crystal, 0), VertexAt(crystal, 1), &parent);
        CCrystalEdge* edge = crystal.CreateEdge(VertexAt(crystal, 2), VertexAt(crystal, 3), &child);
        edge->Parent = parent;
        edge->T0 = 0.2f;
        edge->T1 = 0.8f;
        crystal.DirtyMarker = Crystal_DirtyAll;
        crystal.Crystallise();
        EXPECT_FLOAT_EQ(edge->T0, c.t0);
        EXPECT_FLOAT_EQ(edge->T1, c.t1);
        EXPECT_NEAR(crystal.GetPosition(edge->VertexA).x, 10.f * c.t0, 1e-4f);
        EXPECT_NEAR(crystal.GetPosition(edge->VertexB).x, 10.f * c.t1, 1e-4f);
        // A point of the child lies on the parent where its parameters say.
        GmVec3 position, direction;
        crystal.EvalCurve(*edge, 0.5f, &position, &direction);
        EXPECT_NEAR(position.x, 5.f, 1e-4f);
    }
}

// Face F in the plane z = 0 and face G turned about the x axis by an angle,
// sharing vertices 0 and 1.
void TwoFaces(CCrystal& crystal, f32 degrees, s32 materialOfG)
{
    const f32 a = degrees * Pi / 180.f;
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -std::cos(a), std::sin(a)}}, {{0, 1, 2}, {1, 0, 3}}, {});
    FaceAt(crystal, 1).MaterialIndex = materialOfG;
}

TEST(CrystalOperations, VertexNormalsMixFacesWithinThirtyDegreesOfTheSameMaterial)
{
    struct
    {
        f32 degrees;
        s32 material;
        bool mixed;
    } const cases[] = {{30.f, -1, true}, {31.f, -1, false}, {30.f, 2, false}};
    for (const auto& c : cases)
    {
        CCrystal crystal;
        TwoFaces(crystal, c.degrees, c.material);
        const CCrystalFace& f = FaceAt(crystal, 0);
        GmVec3 normal;
        crystal.ComputeVertexNormal(*crystal.GetVertex(VertexAt(crystal, 0)), f, &normal);
        if (c.mixed)
            EXPECT_GT(std::fabs(normal.y), 0.1f) << c.degrees;
        else
        {
            EXPECT_NEAR(normal.y, 0.f, 1e-6f) << c.degrees << " " << c.material;
            EXPECT_NEAR(normal.z, 1.f, 1e-6f) << c.degrees << " " << c.material;
        }
    }
}

TEST(CrystalOperations, AFaceOfTwoCornersHasNoNormal)
{
    CCrystal crystal;
    Build(crystal, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {});
    CCrystalFace& face = FaceAt(crystal, 0);
    face.CornerCount = 2;
    crystal.ComputeFaceNormal(face);
    EXPECT_EQ(face.Normal.LengthSq(), 0.f);
}

TEST(CrystalOperations, DefaultUvSetsFollowTheCornerCount)
{
    CCrystalFace triangle;
    triangle.SetKind(CrystalFace_FlatTriangle);
    triangle.AddDefaultUvSet();
    EXPECT_FLOAT_EQ(triangle.UvSets[0].Uvs[2].y, 1.f);
    CCrystalFace quad;
    quad.SetKind(CrystalFace_SmoothQuad);
    quad.AddDefaultUvSet();
    EXPECT_FLOAT_EQ(quad.UvSets[0].Uvs[2].x, 1.f);
    EXPECT_FLOAT_EQ(quad.UvSets[0].Uvs[3].y, 1.f);
    CCrystalFace other;
    other.SetKind(9);
    EXPECT_EQ(other.CornerCount, 0u);
}

} // namespace
