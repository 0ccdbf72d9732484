/*
 * Checks the geometry queries of a triangle visual on tiny meshes whose answers can be worked out
 * by hand: face cones for culling, ray hits, mirroring and vertex welding. The tests build their
 * meshes through Fill, which sets vertices first, then indices, then the bounding box, and
 * afterwards change single normals where a case needs it.
 */
#include "PlugTestEnvironment.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Gives every vertex the normal +z and the colour white. The box is updated last because it
// depends on the positions; the face cone tests expect apexes placed by the box centre.
void Fill(CPlugVisualIndexedTriangles& visual, const std::vector<GmVec3>& positions, const std::vector<u16>& indices)
{
    visual.SetVertexCount(u32(positions.size()));
    for (u32 i = 0; i < positions.size(); i++)
        visual.Vertices[i] = {positions[i], {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    visual.GetIndexBuffer()->CopyIndices(indices.data(), u32(indices.size()), 0, 0);
    visual.UpdateBBox();
}

void ExpectVec(const GmVec3& v, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(PlugVisual3DFaceCull, RoofSeenFromBelowOnly)
{
    // Two faces meeting at a ridge along x at height 1, normals (0, -0.6, 0.8)
    // and (0, 0.6, 0.8).
    const f32 foot = 4.f / 3.f;
    CPlugVisualIndexedTriangles visual;
    // The first face has edges (1, 0, 0) and (0, 4/3, 1), whose cross product (0, -1, 4/3) has
    // length 5/3, giving (0, -0.6, 0.8).
    Fill(visual, {{0.f, -foot, 0.f}, {1.f, -foot, 0.f}, {0.f, 0.f, 1.f}, {1.f, foot, 0.f}, {0.f, foot, 0.f}},
         {0, 1, 2, 3, 4, 2});
    ASSERT_TRUE(visual.ComputeFaceCull());
    const SPlugVisualFaceCone* cone = visual.FaceCone;
    ASSERT_NE(cone, nullptr);
    ExpectVec(cone->FrontAxis, 0.f, 0.f, -1.f);
    ExpectVec(cone->BackAxis, 0.f, 0.f, 1.f);
    // The axis meets both normals at cosine 0.8, and the term is the sine: sqrt(1 - 0.64) = 0.6.
    EXPECT_NEAR(cone->FrontTerm, 0.6f, 1e-5f);
    // Both apexes sit on the ridge above the box centre.
    ExpectVec(cone->FrontApex, 0.5f, 0.f, 1.f);
    ExpectVec(cone->BackApex, 0.5f, 0.f, 1.f);
}

// With one face the apex is the box centre, which already lies in its plane.
TEST(PlugVisual3DFaceCull, SingleTriangleAndOpposedFaces)
{
    CPlugVisualIndexedTriangles triangle;
    Fill(triangle, {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}}, {0, 1, 2});
    ASSERT_TRUE(triangle.ComputeFaceCull());
    ExpectVec(triangle.FaceCone->FrontAxis, 0.f, 0.f, -1.f);
    ExpectVec(triangle.FaceCone->FrontApex, 0.5f, 0.5f, 0.f);

    // The second triangle is wound the other way, so the normals are +z and -z and no cone can
    // cover both. The failure leaves FaceCone null.
    CPlugVisualIndexedTriangles slab;
    Fill(slab, {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 1.f, 1.f}, {1.f, 0.f, 1.f}},
         {0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(slab.ComputeFaceCull());
    EXPECT_EQ(slab.FaceCone, nullptr);

    CPlugVisualIndexedTriangles empty;
    EXPECT_FALSE(empty.ComputeFaceCull());
}

// The third RayIntersect argument limits hits to front faces. With it false, a hit from behind
// returns the normal turned towards the ray, -z here.
TEST(PlugVisual3D, RayHitsFrontAndBothSides)
{
    CPlugVisualIndexedTriangles visual;
    Fill(visual, {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}}, {0, 1, 2});
    f32 t = 0.f;
    GmVec3 normal;
    SPlugVisualRayHit hit;
    ASSERT_TRUE(visual.RayIntersect({0.2f, 0.2f, 5.f}, {0.f, 0.f, -1.f}, true, 0.f, &t, &normal, &hit));
    EXPECT_NEAR(t, 5.f, 1e-5f);
    ExpectVec(normal, 0.f, 0.f, 1.f);
    EXPECT_EQ(hit.Triangle, 0u);
    EXPECT_FALSE(visual.RayIntersect({0.2f, 0.2f, -5.f}, {0.f, 0.f, 1.f}, true, 0.f, &t, &normal, &hit));
    ASSERT_TRUE(visual.RayIntersect({0.2f, 0.2f, -5.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, &normal, &hit));
    ExpectVec(normal, 0.f, 0.f, -1.f);
}

// Negating x reverses the winding, so the first two indices are swapped to compensate. Triangle 1,
// 0, 2 again faces +z, in agreement with its unchanged normals.
TEST(PlugVisual3D, MirroringTransformFlipsTheWinding)
{
    CPlugVisualIndexedTriangles visual;
    Fill(visual, {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}}, {0, 1, 2});
    GmIso4 mirror;
    mirror.SetIdentity();
    mirror.rot.m00 = -1.f;
    visual.Transform(mirror);
    EXPECT_EQ(visual.GetIndexBuffer()->Indices[0], 1);
    EXPECT_EQ(visual.GetIndexBuffer()->Indices[1], 0);
    EXPECT_EQ(visual.Vertices[1].Position.x, -1.f);
    ExpectVec(visual.Vertices[0].Normal, 0.f, 0.f, 1.f);
}

// Vertices 3 and 4 fold into 1 and 2, the return value counts the 2 removed, and old vertex 5
// moves down to 3.
TEST(PlugVisualIndexed, WeldMergesCoincidentVertices)
{
    CPlugVisualIndexedTriangles visual;
    Fill(visual,
         {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}},
         {0, 1, 2, 3, 5, 4});
    visual.Vertices[3].Normal = {0.f, 0.f, 0.f}; // takes vertex 1's normal
    // Tilted by about 0.05 radians, within the limit of 0.1, so it still merges.
    visual.Vertices[4].Normal = {0.f, 0.05f, 1.f};
    EXPECT_EQ(visual.WeldVertices(0.001f, 0.1f, 0.f, 0.f, false), 2u);
    EXPECT_EQ(visual.GetVertexCount(), 4u);
    const std::vector<u16> expected = {0, 1, 2, 1, 3, 2};
    const CFastBuffer<u16>& indices = visual.GetIndexBuffer()->Indices;
    EXPECT_EQ(std::vector<u16>(indices.begin(), indices.end()), expected);
    ExpectVec(visual.Vertices[1].Normal, 0.f, 0.f, 1.f);

    // Normals further apart than the angle stay apart.
    CPlugVisualIndexedTriangles apart;
    Fill(apart, {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}}, {0, 1, 2});
    apart.Vertices[1].Normal = {1.f, 0.f, 0.f};
    EXPECT_EQ(apart.WeldVertices(0.001f, 0.1f, 0.f, 0.f, false), 0u);
}

} // namespace
