// The mesh tools on small meshes with known answers: triangulation, merges
// with mirrored and scaled placements, the welds, consolidation, smoothing
// groups to normals, and the material, influence and morph optimisations.
#include "PlugModelTools.h"

#include "ModelTestSupport.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelLodMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

using Polygons = std::vector<std::vector<u32>>;

// Positions and polygons; the material index of polygon p is p, its smoothing
// bits 1 << p.
CPlugModelMesh* MakeMesh(const std::vector<GmVec3>& positions, const Polygons& polygons, bool withLists = false)
{
    // The mesh comes back without an owner. The tests wrap the call in Own, so a caller that keeps
    // the bare pointer would leak it.
    CPlugModelMesh* mesh = new CPlugModelMesh();
    if (withLists)
    {
        // The two lists are raised before the first polygon is added, and the setters further down
        // run under the same flag. Without withLists the mesh has no material indices or smoothing
        // bits to compare.
        mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
        mesh->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
    }
    // SetPosition writes by index, so the vertex count has to be in place first.
    mesh->SetVertexCount(u32(positions.size()));
    for (u32 v = 0; v < positions.size(); v++)
        mesh->SetPosition(v, positions[v]);
    for (u32 p = 0; p < polygons.size(); p++)
    {
        // Corners are filled through the index AddPolygon returns, not through p. The values
        // written are vertex numbers, so polygons may share vertices: {0,1,2} and {0,2,3} meet
        // along the edge from 0 to 2.
        const u32 q = mesh->AddPolygon(u32(polygons[p].size()));
        for (u32 k = 0; k < polygons[p].size(); k++)
            mesh->GetPolygonCorners(q, PlugMeshChannel_Position)[k] = polygons[p][k];
        if (withLists)
        {
            // Polygon 2, for instance, gets material index 2 and smoothing bits 4. The shift is
            // defined for p below 32, so withLists suits meshes of at most 32 polygons.
            mesh->SetPolygonMaterialIndex(q, p);
            mesh->SetPolygonSmoothingGroup(q, 1u << p);
        }
    }
    return mesh;
}

// A channel whose corners each get a value of their own, from values in
// corner order.
template <class T>
void SetCornerValues(CPlugModelMesh* mesh, u32 channel, CFastBuffer<T>& store, const std::vector<T>& values)
{
    // The channel must be present before its corners are written, since the loop below fills them
    // in place.
    mesh->SetChannelPresent(channel, true);
    // UV layers raised after the polygons have no corners yet.
    for (SPlugModelMeshBlock& block : mesh->Blocks)
        block.Channels[channel].SetCount(block.Channels[PlugMeshChannel_Position].Count);
    // Emptying the store first makes the index of a new value equal to its running corner number.
    // The list wraps through at % values.size(), so it must not be empty. One value on a mesh of
    // two triangles gives six equal entries with the indices 0 to 5, none of them shared, which
    // leaves a weld something to join.
    store.Clear();
    u32 at = 0;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        for (u32 k = 0; k < mesh->GetPolygonCornerCount(p); k++, at++)
        {
            store.Add(values[at % values.size()]);
            mesh->GetPolygonCorners(p, channel)[k] = store.Count - 1;
        }
}

// Copies the corner indices of the whole mesh, numbered across its blocks, into plain vectors, so
// that one comparison covers polygon count, polygon order, corner order and the starting corner. A
// triangle that was only rotated, {1,2,0} for {0,1,2}, counts as different.
Polygons CornersOf(const CPlugModelMesh* mesh, u32 channel = PlugMeshChannel_Position)
{
    Polygons out;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32* corners = mesh->GetPolygonCorners(p, channel);
        out.emplace_back(corners, corners + mesh->GetPolygonCornerCount(p));
    }
    return out;
}

// Vertices 0 to 3 are the unit square, counter-clockwise seen from +z. Vertices 4 and 5 extend it
// to x = 2, so {1,4,5,2} is a second square beside it. Everything lies in z = 0, hence {0,1,2} has
// the normal (0,0,1).
const std::vector<GmVec3> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};

// Only the diagonal of the rotation part changes. An odd number of negative factors makes the
// determinant negative and so mirrors the mesh.
GmIso4 Scale(f32 x, f32 y, f32 z)
{
    GmIso4 iso = IdentityIso();
    iso.rot.m00 = x;
    iso.rot.m11 = y;
    iso.rot.m22 = z;
    return iso;
}

// Rounds to three decimals for comparison as text. Adding 0.f turns a negative zero into plain
// zero: -0.0001 becomes -0.1 after the multiplication, rounds to -0, and ends as 0.
std::string Near(const GmVec3& v)
{
    auto r = [](f32 x) { return F(std::round(x * 1000.f) / 1000.f + 0.f); };
    return "(" + r(v.x) + "," + r(v.y) + "," + r(v.z) + ")";
}

// GoogleTest builds a new fixture object for each test, so Params starts from the defaults every
// time. Tests that need other settings change a copy.
class PlugModelToolsTest : public ModelEngineTest
{
protected:
    SMeshConsolidateParams Params = MeshConsolidateParams_GetDefault();
};

} // namespace

// A polygon with n corners becomes n - 2 triangles that all start at its first corner: (c0,c1,c2),
// (c0,c2,c3) and so on. The pentagon {0,1,4,5,3} gives {0,1,4}, {0,4,5}, {0,5,3}. A two-corner
// line gives n - 2 = 0 triangles and vanishes. The cases pin the exact corner order, so a split
// that starts at another corner fails even if it covers the same area.
TEST_F(PlugModelToolsTest, TriangulationMakesFansInPolygonOrder)
{
    struct Case
    {
        const char* Name;
        Polygons In;
        Polygons Out;
    };
    const Case cases[] = {
        {"triangles only", {{0, 1, 2}, {1, 4, 2}}, {{0, 1, 2}, {1, 4, 2}}},
        {"a quad after a triangle", {{1, 4, 2}, {0, 1, 2, 3}}, {{1, 4, 2}, {0, 1, 2}, {0, 2, 3}}},
        {"a pentagon", {{0, 1, 4, 5, 3}}, {{0, 1, 4}, {0, 4, 5}, {0, 5, 3}}},
        // Concave (the notch at corner 2): still n - 2 fan triangles.
        {"a concave pentagon", {{0, 4, 2, 5, 3}}, {{0, 4, 2}, {0, 2, 5}, {0, 5, 3}}},
        {"a line among polygons", {{0, 1}, {0, 1, 2, 3}}, {{0, 1, 2}, {0, 2, 3}}},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(Square, c.In, true));
        CPlugModelTools::MeshTriangulate(mesh);
        EXPECT_EQ(CornersOf(mesh), c.Out) << c.Name;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << c.Name;
        // With one source polygon, each triangle must carry that polygon's material index 0 and
        // smoothing bits 1, and the triangles must share one block. With several sources the
        // expected values would differ from triangle to triangle, so those cases compare corners
        // alone.
        if (c.In.size() == 1)
        {
            EXPECT_EQ(mesh->Blocks.Count, 1u);
            for (u32 t = 0; t < mesh->GetPolyCount(); t++)
            {
                EXPECT_EQ(mesh->PolyMaterialIndices[t], 0u) << c.Name;
                EXPECT_EQ(mesh->PolySmoothingGroups[t], 1u) << c.Name;
            }
        }
    }
}

// Normals transform by the inverse transpose, not by the matrix itself, and are then brought back
// to unit length. Winding is reversed when the placement mirrors, so that corner order and stored
// normal still agree.
TEST_F(PlugModelToolsTest, NormalsFollowScaledAndMirroredPlacements)
{
    struct Case
    {
        const char* Name;
        GmIso4 Transform;
        GmVec3 Normal;
        const char* Expected;
        bool Reversed;
    };
    // The square root of one half makes (0,h,h) a unit vector. Under the scale (0.01,0.01,0.05)
    // the inverse transpose gives (0,100h,20h), a ratio of 5 to 1, which normalises to
    // (0,0.981,0.196). Multiplying by the scale itself would swap the two components.
    const f32 h = std::sqrt(0.5f);
    const Case cases[] = {
        {"scaled to 0.01", Scale(0.01f, 0.01f, 0.01f), {0.f, 0.f, 1.f}, "(0,0,1)", false},
        {"squashed below the inverse's threshold", Scale(0.01f, 0.01f, 0.05f), {0.f, h, h}, "(0,0.981,0.196)", false},
        {"mirrored and small", Scale(-0.01f, 0.01f, 0.01f), {1.f, 0.f, 0.f}, "(-1,0,0)", true},
        {"mirrored", Scale(1.f, 1.f, -2.f), {0.f, 0.f, 1.f}, "(0,0,-1)", true},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}}));
        mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
        // One stored normal serves three corners and must be transformed once. If the tool went
        // corner by corner, the squashed case would change the ratio from 5 to 1 into 25 to 1 on
        // the second pass and give (0,0.999,0.04).
        mesh->Normals.Add(c.Normal);
        for (u32 k = 0; k < 3; k++)
            mesh->GetPolygonCorners(0, PlugMeshChannel_Normal)[k] = 0;
        CPlugModelTools::MeshFixMirroredWinding(mesh, &c.Transform);
        const GmVec3 n = mesh->Normals[0];
        const f32 length = std::sqrt(n.LengthSq());
        // The length has a check of its own because Near rounds to three decimals and would hide a
        // small drift from 1.
        EXPECT_NEAR(length, 1.f, 1e-5f) << c.Name;
        EXPECT_EQ(Near(n), c.Expected) << c.Name;
        EXPECT_EQ(CornersOf(mesh), (c.Reversed ? Polygons{{2, 1, 0}} : Polygons{{0, 1, 2}})) << c.Name;
    }
    // The plain transform turns directions by the rotation part only.
    CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}}));
    mesh->Spheres.Add(SPlugModelMeshSphere{1.f, {1.f, 0.f, 0.f}, 0});
    GmIso4 move = Scale(2.f, 2.f, 2.f);
    // Each point goes to twice its value plus (0,0,5): vertex 2 from (1,1,0) to (2,2,5), and the
    // sphere's centre from (1,0,0) to (2,0,5). The centre is a point and so takes the translation,
    // unlike a direction.
    move.trans = {0.f, 0.f, 5.f};
    CPlugModelTools::MeshTransform(mesh, &move);
    EXPECT_EQ(V(mesh->Positions[2]), "(2,2,5)");
    EXPECT_EQ(V(mesh->Spheres[0].Centre), "(2,0,5)");
}

TEST_F(PlugModelToolsTest, MergingKeepsEveryChannelAndRepairsMirroredWinding)
{
    // The weld is switched off in a copy, so the checks further down read the default values as
    // the merge gathered them.
    SMeshConsolidateParams noWeld = Params;
    noWeld.IsWeld = 0;
    const GmIso4 identity = IdentityIso();
    // This placement maps x to 5 - x, so vertex 1 goes from (1,0,0) to (4,0,0). The determinant is
    // -1, which makes it a mirroring one.
    GmIso4 mirror = Scale(-1.f, 1.f, 1.f);
    mirror.trans = {5.f, 0.f, 0.f};

    // One mesh: a transformed clone, reversed when mirrored, not consolidated.
    CPlugModelMesh* single = Own(MakeMesh(Square, {{0, 1, 2}}));
    CPlugModelMesh* alone = Own(CPlugModelTools::MeshMerge(&single, 1, &mirror, 0, &Params));
    EXPECT_EQ(CornersOf(alone), (Polygons{{2, 1, 0}}));
    // The triangle uses three of the six vertices. All six are still there, which shows that the
    // clean-up of unused values did not run, although Params was passed in.
    EXPECT_EQ(alone->GetVertexCount(), 6u);
    EXPECT_EQ(V(alone->Positions[1]), "(4,0,0)");
    // A count of zero yields null instead of an empty mesh, so callers have to test the result
    // before they use it.
    EXPECT_EQ(CPlugModelTools::MeshMerge(&single, 0, &mirror, 0, &Params), nullptr);

    // A coloured and a plain mesh, in either order: the plain one's corners
    // take the white default; a channel only the second has is kept, its
    // default zero.
    for (bool colouredFirst : {true, false})
    {
        CPlugModelMesh* coloured = Own(MakeMesh(Square, {{0, 1, 2}}));
        coloured->SetChannelPresent(PlugMeshChannel_Color, true);
        // No colour is added by hand: raising the channel has already filled the list far enough
        // for index 1 to exist. The normals of the other mesh, in contrast, are written value by
        // value.
        coloured->Colors[1] = {1.f, 0.f, 0.f, 1.f};
        CPlugModelMesh* plain = Own(MakeMesh(Square, {{3, 4, 5}}));
        SetCornerValues(plain, PlugMeshChannel_Normal, plain->Normals, std::vector<GmVec3>{{0.f, 0.f, 1.f}});
        // Swapping the list covers both directions: a channel that the first mesh has and the
        // second lacks, and one that appears only with the second mesh, when corners have already
        // been gathered without it.
        CPlugModelMesh* list[2] = {colouredFirst ? coloured : plain, colouredFirst ? plain : coloured};
        const GmIso4 locs[2] = {identity, identity};
        CPlugModelMesh* merged = Own(CPlugModelTools::MeshMerge(list, 2, locs, 0, &noWeld));
        ASSERT_TRUE(merged->HasChannel(PlugMeshChannel_Color)) << colouredFirst;
        ASSERT_TRUE(merged->HasChannel(PlugMeshChannel_Normal)) << colouredFirst;
        EXPECT_TRUE(merged->IsTopologyConsistent());
        // The merged polygons follow the order of the list, so the plain triangle is polygon 1
        // when the coloured mesh comes first and polygon 0 otherwise. The other triangle is 1 -
        // plainPolygon.
        const u32 plainPolygon = colouredFirst ? 1 : 0;
        const u32 colourOfPlain = merged->GetPolygonCorners(plainPolygon, PlugMeshChannel_Color)[0];
        EXPECT_EQ(V(merged->Colors[colourOfPlain]), "(1,1,1,1)") << colouredFirst;
        const u32 normalOfColoured = merged->GetPolygonCorners(1 - plainPolygon, PlugMeshChannel_Normal)[0];
        EXPECT_EQ(V(merged->Normals[normalOfColoured]), "(0,0,0)") << colouredFirst;
    }

    // Two placements, one mirrored: its triangle keeps facing the same way.
    CPlugModelMesh* a = Own(MakeMesh(Square, {{0, 1, 2}}));
    CPlugModelMesh* b = Own(MakeMesh(Square, {{0, 1, 2}}));
    CPlugModelMesh* pair[2] = {a, b};
    const GmIso4 locs[2] = {identity, mirror};
    // Under x to 5 - x the triangle's corners land on (5,0), (4,0) and (4,1), which run clockwise
    // and would give (0,0,-1). The merge has to reverse them to get (0,0,1) again. The copy lies
    // between x = 4 and x = 5, away from the first triangle, so the default weld joins nothing and
    // both polygons remain.
    CPlugModelMesh* merged = Own(CPlugModelTools::MeshMerge(pair, 2, locs, 0, &Params));
    ASSERT_EQ(merged->GetPolyCount(), 2u);
    const GmVec3 n0 = CPlugModelTools::MeshComputePolyNormal(merged, 0, 0);
    const GmVec3 n1 = CPlugModelTools::MeshComputePolyNormal(merged, 0, 1);
    EXPECT_EQ(V(n0), "(0,0,1)");
    EXPECT_EQ(V(n1), "(0,0,1)");
}

TEST_F(PlugModelToolsTest, MergingGathersSlotsJointsMorphsAndSubInfluences)
{
    CPlugModelMesh* a = Own(MakeMesh(Square, {{0, 1, 2}}, true));
    CPlugModelMesh* b = Own(MakeMesh(Square, {{3, 4, 5}}, true));
    a->Id = MeshId("Body");
    b->Id = MeshId("Wheel");
    for (CPlugModelMesh* m : {a, b})
    {
        m->SetMaterialCount(1);
        // Each mesh gets a material object of its own, so the merge has no equal slots to join and
        // the result has two. Both triangles used slot 0; the second one must be shifted by the
        // first mesh's slot count and end at 1.
        m->SetMaterial(0, Own(new CPlugModelLodMesh()));
        m->SetMorphCount(1);
        // Both meshes name their target alike, so the merge must gather them into one target with
        // 1 + 1 = 2 vertices.
        m->SetMorphId(0, MeshId("Open"));
        m->SetMorphVertexCount(0, 1);
        // The morphed vertex is one that the mesh's own triangle uses, 2 in {0,1,2} and 3 in
        // {3,4,5}. A vertex outside the triangle could be removed by the clean-up.
        m->Morphs[0].Vertices[0] = m == a ? 2 : 3;
        m->Morphs[0].Positions[0] = {9.f, 9.f, 9.f};
    }
    CPlugModelMesh* pair[2] = {a, b};
    const GmIso4 locs[2] = {IdentityIso(), IdentityIso()};
    SMeshConsolidateParams noWeld = Params;
    noWeld.IsWeld = 0;
    // The fourth argument is 1 here, which turns each source mesh into a joint: the joint takes
    // the mesh's Id as its name, and each vertex gets a single influence on the joint of its mesh.
    CPlugModelMesh* merged = Own(CPlugModelTools::MeshMerge(pair, 2, locs, 1, &noWeld));
    EXPECT_EQ(merged->GetMaterialCount(), 2u);
    EXPECT_EQ(merged->PolyMaterialIndices[1], 1u);
    ASSERT_EQ(merged->Morphs.Count, 1u);
    EXPECT_EQ(merged->Morphs[0].Vertices.Count, 2u);
    EXPECT_EQ(merged->VertexInfluenceCount, 1u);
    ASSERT_EQ(merged->JointNames.Count, 2u);
    EXPECT_EQ(MeshIdText(merged->JointNames[1]), "Wheel");
    // Vertices of the second mesh that survived the clean-up belong to joint 1.
    const u32 corner = merged->GetPolygonCorners(1, PlugMeshChannel_Position)[0];
    EXPECT_EQ(merged->VertexJoints[corner], 1u);
}

// Vertices 0 and 3 are the candidates, and both triangles share 1 and 2. A weld leaves three
// vertices; a refusal leaves four.
TEST_F(PlugModelToolsTest, PositionWeldMergesCloseValuesWithEqualInfluences)
{
    struct Case
    {
        const char* Name;
        f32 Gap;      // x distance of vertex 3 from vertex 0
        f32 Distance; // weld distance
        u32 Extra;    // 1: sprites, 2: a morph target, 3: lines, 4: other joints
        u32 Expected; // vertices after the weld
    };
    // The comparison is strict: a gap of 0.25 is not below a distance of 0.25, and with distance 0
    // even equal positions stay apart. Sprites, lines or a morph target, even an empty one, hold
    // back the weld, although the gap is 0 in those cases. The joints case needs its own row
    // because positions that match may still move differently once the mesh is skinned.
    const Case cases[] = {
        {"close", 0.5e-5f, 1e-5f, 0, 3},
        {"exactly the distance apart in x", 0.25f, 0.25f, 0, 4},
        {"distance 0", 0.f, 0.f, 0, 4},
        {"with sprites", 0.f, 1e-5f, 1, 4},
        {"with a morph target", 0.f, 1e-5f, 2, 4},
        {"with lines", 0.f, 1e-5f, 3, 4},
        {"other joints", 0.f, 1e-5f, 4, 4},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {c.Gap, 0, 0}}, {{0, 1, 2}, {3, 1, 2}}));
        // With one influence per vertex and equal joints from the start, joint 2 on vertex 3 is
        // the sole difference in the last case.
        mesh->SetVertexInfluenceCount(1);
        if (c.Extra == 1)
            mesh->SetSpriteCount(1), mesh->SpriteVertices[0] = 0;
        if (c.Extra == 2)
            mesh->SetMorphCount(1);
        if (c.Extra == 3)
            mesh->SetLineCount(1), mesh->Lines[0] = {0, 1};
        if (c.Extra == 4)
            mesh->SetVertexJoint(3, 0, 2);
        CPlugModelTools::MeshWeldPositions(mesh, 0, c.Distance, 1e-5f);
        EXPECT_EQ(mesh->GetVertexCount(), c.Expected) << c.Name;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << c.Name;
        // Sorted by x the old vertices run 0, 2, 3, 1. Vertex 3 joins 0, so 2 becomes 1 and 1
        // becomes 2, and the corners {0,1,2} and {3,1,2} both read {0,2,1}. The mean of 0 and
        // 0.5e-5 is 0.25e-5.
        if (c.Expected == 3)
        {
            // Renumbered by x: the merged pair first, at its mean.
            EXPECT_EQ(CornersOf(mesh), (Polygons{{0, 2, 1}, {0, 2, 1}})) << c.Name;
            EXPECT_FLOAT_EQ(mesh->Positions[0].x, 0.25e-5f);
        }
    }
    // A value too far out for cells of the distance: the same weld by the
    // plain sweep.
    CPlugModelMesh* far = Own(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5e-5f, 0, 0}, {1e30f, 0, 0}},
                                       {{0, 1, 2}, {3, 1, 2}, {4, 1, 2}}));
    // With cells four distances wide, 1e30 / 4e-5 is about 2.5e34, far beyond a 32-bit cell
    // number. The result must still match the close case, with the distant vertex sorted last as
    // number 3.
    CPlugModelTools::MeshWeldPositions(far, 0, 1e-5f, 1e-5f);
    EXPECT_EQ(far->GetVertexCount(), 4u);
    EXPECT_EQ(CornersOf(far), (Polygons{{0, 2, 1}, {0, 2, 1}, {3, 2, 1}}));
}

TEST_F(PlugModelToolsTest, PositionWeldFindsNeighboursAcrossCellBorders)
{
    // Groups on the borders of the weld's cells (four distances wide), negative
    // coordinates included: in each group a pair half a distance apart merges,
    // a third value one and a half distances away stays.
    const f32 d = 0.01f;
    std::vector<GmVec3> positions;
    Polygons triangles;
    // The loop makes 41 groups with borders from -0.8 to 0.8 in steps of 0.04. Neighbouring groups
    // are at least 3.6 distances apart in x, so no weld can reach from one to the next.
    for (int k = -20; k <= 20; k++)
    {
        const f32 border = f32(k) * 4.f * d;
        const u32 first = u32(positions.size());
        // The first two points lie on opposite sides of the border in x, y and z. They differ by
        // 0.4d, 0.2d and 0.2d, a length of about 0.49d. The third differs from the first by 1.5d
        // in z alone. A search limited to a point's own cell would miss the pair.
        positions.push_back({border - 0.2f * d, border - 0.1f * d, -border + 0.1f * d});
        positions.push_back({border + 0.2f * d, border + 0.1f * d, -border - 0.1f * d});
        positions.push_back({border - 0.2f * d, border - 0.1f * d, -border + 1.6f * d});
        triangles.push_back({first, first + 1, first + 2});
    }
    CPlugModelMesh* mesh = Own(MakeMesh(positions, triangles));
    CPlugModelTools::MeshWeldPositions(mesh, 0, d, 1e-5f);
    EXPECT_EQ(mesh->GetVertexCount(), 2u * 41);
    EXPECT_TRUE(mesh->IsTopologyConsistent());
    for (const std::vector<u32>& triangle : CornersOf(mesh))
    {
        // The count of 82 would also fit a weld that joined the wrong two points of a group. The
        // corner indices show that it was the first and second.
        EXPECT_EQ(triangle[0], triangle[1]);
        EXPECT_NE(triangle[0], triangle[2]);
    }
}

TEST_F(PlugModelToolsTest, AttributeWeldSharesCloseValuesAroundEachPosition)
{
    struct Case
    {
        const char* Name;
        GmVec3 Second; // the second polygon's normal at the shared positions
        u32 Expected;  // normal values after the weld
    };
    // The two angles lie on either side of the default tolerance for normals, converted here from
    // degrees to radians.
    const f32 small = 0.05f * 3.1415927f / 180.f;
    const f32 large = 0.2f * 3.1415927f / 180.f;
    const Case cases[] = {
        {"0.05 degrees apart", {std::sin(small), 0.f, std::cos(small)}, 4},
        {"0.2 degrees apart", {std::sin(large), 0.f, std::cos(large)}, 6},
        {"a zero normal", {0.f, 0.f, 0.f}, 6},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}, {0, 2, 3}}));
        // Corners 0 and 3 share position 0, and corners 2 and 4 share position 2. If the second
        // normal is close enough, those two pairs join and 6 values become 4. The equal normals at
        // different positions stay separate, because the weld works around one position at a time.
        // A zero normal has no direction to compare and joins nothing.
        SetCornerValues(mesh, PlugMeshChannel_Normal, mesh->Normals,
                        std::vector<GmVec3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, c.Second, c.Second, {0, 0, 1}});
        const u32 channels[] = {PlugMeshChannel_Normal};
        CPlugModelTools::MeshWeldVertexAttributes(mesh, 0, &Params, channels, 1);
        EXPECT_EQ(mesh->Normals.Count, c.Expected) << c.Name;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << c.Name;
    }
    // A listed channel the mesh lacks: nothing changes.
    CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}}));
    SetCornerValues(mesh, PlugMeshChannel_Normal, mesh->Normals, std::vector<GmVec3>{{0, 0, 1}});
    const u32 channels[] = {PlugMeshChannel_Normal, PlugMeshChannel_Color};
    CPlugModelTools::MeshWeldVertexAttributes(mesh, 0, &Params, channels, 2);
    EXPECT_EQ(mesh->Normals.Count, 3u);
}

TEST_F(PlugModelToolsTest, ConsolidationDropsDegenerateAndUnusedValuesAndSharesEqualOnes)
{
    struct Case
    {
        const char* Name;
        std::vector<GmVec3> Positions;
        Polygons In;
        u32 IsRemoveDegenPolys;
        u32 Kept;
    };
    // The third quad goes as a whole, although its other half, (0,2,3), covers half a square unit.
    // In the fourth case the removal switch is off, yet {0,3,2} goes: vertices 0 and 3 are 1e-6
    // apart, and the weld puts both corners on one vertex.
    const Case cases[] = {
        {"two corners on one position", Square, {{0, 1, 1}, {0, 1, 2}}, 1, 1},
        {"fewer than three corners", Square, {{0, 1}, {0, 1, 2}}, 1, 1},
        {"a quad whose first half is a sliver", {{0, 0, 0}, {1, 0, 0}, {1, 1e-6f, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, 1, 0},
        {"degenerate after the weld", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-6f, 0, 0}}, {{0, 1, 2}, {0, 3, 2}}, 0, 1},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(c.Positions, c.In));
        SMeshConsolidateParams params = Params;
        params.IsRemoveDegenPolys = c.IsRemoveDegenPolys;
        CPlugModelTools::MeshConsolidate(mesh, &params);
        EXPECT_EQ(mesh->GetPolyCount(), c.Kept) << c.Name;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << c.Name;
    }

    // Coordinates that are not numbers or not finite: an edge length that is
    // not a number takes no part in the shortest and longest edge, and a
    // triangle whose cross product is not a number stays.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // In the two dropped cases one edge keeps a finite length, the square root of 2 or 1, beside
    // infinite ones. In the last case the edge between the infinite corners is inf - inf, which is
    // not a number, and the two edges left to compare are both infinite, so the triangle stays.
    const Case odd[] = {
        {"first corner not a number", {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 1, 1},
        {"last corner not a number", {{0, 0, 0}, {1, 0, 0}, {0, nan, 0}}, {{0, 1, 2}}, 1, 1},
        {"every corner not a number", {{nan, 0, 0}, {0, nan, 0}, {0, 0, nan}}, {{0, 1, 2}}, 1, 1},
        {"first corner infinite", {{inf, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 1, 0},
        {"last corner infinite", {{0, 0, 0}, {1, 0, 0}, {0, -inf, 0}}, {{0, 1, 2}}, 1, 0},
        {"an edge between infinities", {{0, 0, 0}, {inf, 0, 0}, {inf, 1, 0}}, {{0, 1, 2}}, 1, 1},
    };
    for (const Case& c : odd)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(c.Positions, c.In));
        // The removal is called directly, so no weld touches the odd coordinates first.
        // IsRemoveDegenPolys plays no part in this loop.
        CPlugModelTools::MeshRemoveDegeneratePolygons(mesh, 0.f);
        EXPECT_EQ(mesh->GetPolyCount(), c.Kept) << c.Name;
    }

    // Unused values go; the survivors are numbered by first use.
    CPlugModelMesh* mesh = Own(MakeMesh(Square, {{4, 2, 5}}));
    // The corners 4, 2, 5 become 0, 1, 2 in the order they are met, and the new position 0 is the
    // old vertex 4 at (2,0,0).
    CPlugModelTools::MeshRemoveUnusedValues(mesh);
    EXPECT_EQ(CornersOf(mesh), (Polygons{{0, 1, 2}}));
    EXPECT_EQ(V(mesh->Positions[0]), "(2,0,0)");
    // ... but not the vertices of a mesh with sprites.
    CPlugModelMesh* sprites = Own(MakeMesh(Square, {{4, 2, 5}}));
    sprites->SetSpriteCount(1);
    // The sprite refers to vertex 0, which no polygon uses. Removal going by polygon corners alone
    // would leave it pointing at another vertex.
    sprites->SpriteVertices[0] = 0;
    CPlugModelTools::MeshRemoveUnusedValues(sprites);
    EXPECT_EQ(sprites->GetVertexCount(), 6u);

    // The hashed weld shares coordinates 1e-6 apart, not 1e-4.
    for (f32 gap : {1e-6f, 1e-4f})
    {
        CPlugModelMesh* uv = Own(MakeMesh(Square, {{0, 1, 2}}));
        // The layer is raised after the polygon exists, which is the case SetCornerValues handles
        // by sizing the corner lists itself.
        uv->SetUvLayerCount(1);
        SetCornerValues(uv, PlugMeshChannel_UvLayer0, uv->TexCoords[0],
                        std::vector<GmVec2>{{0.5f, 0.5f}, {0.5f + gap, 0.5f}, {0.25f, 0.f}});
        CPlugModelTools::MeshWeldValueStore(uv, PlugMeshChannel_UvLayer0);
        EXPECT_EQ(uv->TexCoords[0].Count, gap < 1e-5f ? 2u : 3u) << gap;
        // When the first two values join, the third moves from index 2 to 1. Floats near 0.5 are
        // about 6e-8 apart, so 0.5 + 1e-6 is a value of its own and not an exact duplicate.
        EXPECT_EQ(uv->GetPolygonCorners(0, PlugMeshChannel_UvLayer0)[2], gap < 1e-5f ? 1u : 2u) << gap;
    }
    // A store far longer than the weld looks ahead: the values repeat every
    // 100, so each from the 101st on finds its equal and the first 100 stay.
    CPlugModelMesh* many = Own(MakeMesh(Square, Polygons(70, {0, 1, 2})));
    many->SetUvLayerCount(1);
    std::vector<GmVec2> hundred;
    // The first coordinate alone separates the values by 0.01, so none of the hundred may join
    // another. The 70 triangles have 210 corners, and corner 150, for example, must end at value
    // 50.
    for (u32 i = 0; i < 100; i++)
        hundred.push_back({f32(i) * 0.01f, 1.f - f32(i % 7) * 0.1f});
    SetCornerValues(many, PlugMeshChannel_UvLayer0, many->TexCoords[0], hundred);
    CPlugModelTools::MeshWeldValueStore(many, PlugMeshChannel_UvLayer0);
    ASSERT_EQ(many->TexCoords[0].Count, 100u);
    for (u32 p = 0, at = 0; p < 70; p++)
        for (u32 k = 0; k < 3; k++, at++)
            EXPECT_EQ(many->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[k], at % 100) << "corner " << at;
    EXPECT_EQ(V(many->TexCoords[0][42]), V(hundred[42]));
}

TEST_F(PlugModelToolsTest, SmoothingGroupsBecomeNormals)
{
    // Two quads folded at x = 1: the first flat, the second tilted up.
    const std::vector<GmVec3> fold = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    struct Case
    {
        const char* Name;
        u32 First, Second;
        u32 Normals;          // normal values after the conversion
        const char* AtShared; // the first quad's normal at the shared edge
    };
    // Two polygons smooth together when their bits have one in common: 3 & 2 is 2, while 1 & 2 is
    // 0, and 0 shares nothing even with another 0. The tilted quad's normal is (-0.707,0,0.707);
    // added to (0,0,1) and normalised it gives (-0.383,0,0.924). Three values then remain: two
    // flat ones and the average, shared by both ends of the fold.
    const Case cases[] = {
        {"no group: flat", 0, 0, 2, "(0,0,1)"},
        {"one shared group: averaged", 1, 1, 3, "(-0.383,0,0.924)"},
        {"groups apart", 1, 2, 2, "(0,0,1)"},
        {"bits of both groups", 3, 2, 3, "(-0.383,0,0.924)"},
    };
    for (const Case& c : cases)
    {
        CPlugModelMesh* mesh = Own(MakeMesh(fold, {{0, 1, 2, 3}, {1, 4, 5, 2}}, true));
        // These calls replace the bits 1 and 2 that MakeMesh assigned.
        mesh->SetPolygonSmoothingGroup(0, c.First);
        mesh->SetPolygonSmoothingGroup(1, c.Second);
        mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
        CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals(mesh, &Params, 0, PlugMeshChannel_Normal);
        EXPECT_EQ(mesh->Normals.Count, c.Normals) << c.Name;
        // Corner 1 of the first quad is vertex 1, on the fold. Corner 0 is vertex 0, away from it,
        // and keeps the flat normal in every case.
        EXPECT_EQ(Near(mesh->Normals[mesh->GetPolygonCorners(0, PlugMeshChannel_Normal)[1]]), c.AtShared) << c.Name;
        EXPECT_EQ(Near(mesh->Normals[mesh->GetPolygonCorners(0, PlugMeshChannel_Normal)[0]]), "(0,0,1)") << c.Name;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << c.Name;
    }
}

TEST_F(PlugModelToolsTest, MaterialSlotsJointsAndMorphTargetsAreFolded)
{
    CMwNod* wood = Own(new CPlugModelLodMesh());
    CMwNod* userA = Own(new CPlugModelLodMesh());
    CMwNod* userB = Own(new CPlugModelLodMesh());
    CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}}, true));
    // Slots 0 and 1 hold the same object, slots 2 and 3 the same id with different user objects,
    // and no polygon uses slot 4. Two slots remain, and the polygon indices 0, 1, 2, 3 become 0,
    // 0, 1, 1.
    mesh->SetMaterialCount(5);
    mesh->SetMaterial(0, wood);
    mesh->SetMaterial(1, wood);
    mesh->SetMaterialId(2, MeshId("Stone"));
    mesh->SetMaterialUser(2, userA);
    mesh->SetMaterialId(3, MeshId("Stone"));
    mesh->SetMaterialUser(3, userB);
    mesh->SetMaterialId(4, MeshId("Unused"));
    CFastBuffer<u32> kept;
    // The list receives the old number of each slot that stays, in the new order: new slot 1 was
    // slot 2. A caller can use it to carry along data of its own kept per slot.
    CPlugModelTools::MeshOptimizeMaterialCount(mesh, &kept);
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(std::vector<u32>(kept.begin(), kept.end()), (std::vector<u32>{0, 2}));
    EXPECT_EQ(std::vector<u32>(mesh->PolyMaterialIndices.begin(), mesh->PolyMaterialIndices.end()),
              (std::vector<u32>{0, 0, 1, 1}));
    CFastBuffer<u32> ids;
    CPlugModelTools::MeshGetMaterialIds(mesh, &ids);
    EXPECT_EQ(ids[1], MeshId("Stone").Value);

    // Lines use slot 0, which stays.
    CPlugModelMesh* lines = Own(MakeMesh(Square, {}));
    lines->SetMaterialCount(2);
    lines->SetLineCount(1);
    lines->Lines[0] = {0, 1};
    // The list of kept slots is optional; null is passed when it is not needed.
    CPlugModelTools::MeshOptimizeMaterialCount(lines, nullptr);
    EXPECT_EQ(lines->GetMaterialCount(), 1u);

    // The export's fold works on a copy.
    CPlugModelMesh* folded = nullptr;
    mesh->SetMaterialCount(2);
    // Both slots now hold wood, so the fold has one slot left to keep.
    mesh->SetMaterial(1, wood);
    CPlugModelTools::MeshMergeMaterialSlots(mesh, &folded);
    Own(folded);
    // The copy arrives with a reference for the caller. Own keeps it alive past this Release, so
    // the checks below may still read it.
    folded->Release();
    EXPECT_EQ(folded->GetMaterialCount(), 1u);
    EXPECT_EQ(mesh->GetMaterialCount(), 2u);

    // Joints 0 and 5 of six are kept.
    CPlugModelMesh* skin = Own(MakeMesh(Square, {{0, 1, 2}}));
    skin->SetVertexInfluenceCount(1);
    skin->SetInfluenceCount(6);
    for (u32 j = 0; j < 6; j++)
        skin->SetInfluenceId(j, MeshId(("J" + std::to_string(j)).c_str()));
    // Vertex 2 alone moves to joint 5; the others stay on joint 0. Joints 1 to 4 have no vertex
    // and go, so J5 becomes joint 1 and the vertex must be renumbered with it.
    skin->SetVertexJoint(2, 0, 5);
    CPlugModelTools::MeshOptimizeInfluenceCount(skin);
    ASSERT_EQ(skin->JointNames.Count, 2u);
    EXPECT_EQ(MeshIdText(skin->JointNames[1]), "J5");
    EXPECT_EQ(skin->VertexJoints[2], 1u);

    // Empty morph targets go; the others keep their order.
    skin->SetMorphCount(3);
    skin->SetMorphId(0, MeshId("A"));
    skin->SetMorphId(2, MeshId("C"));
    // Targets 0 and 2 get a vertex each. The middle one stays empty and is the one removed, which
    // moves C from index 2 to 1.
    skin->SetMorphVertexCount(0, 1);
    skin->SetMorphVertexCount(2, 1);
    skin->Morphs[0].Vertices[0] = skin->Morphs[2].Vertices[0] = 0;
    CPlugModelTools::MeshOptimizeMorphCount(skin);
    ASSERT_EQ(skin->Morphs.Count, 2u);
    EXPECT_EQ(MeshIdText(skin->Morphs[1].Id), "C");
}

TEST_F(PlugModelToolsTest, SlotsFoldOnEqualUsersAndOnMaterialsWithoutShaders)
{
    // Two users alike but for the physics id: the strict fold keeps them
    // apart, the export's loose fold joins them.
    CPlugMaterialUserInst* concrete = Own(new CPlugMaterialUserInst());
    CPlugMaterialUserInst* rubber = Own(new CPlugMaterialUserInst());
    concrete->Name = rubber->Name = MeshId("Road");
    rubber->PhysicsId = 9;
    CPlugModelMesh* mesh = Own(MakeMesh(Square, {{0, 1, 2}, {0, 2, 3}}, true));
    mesh->SetMaterialCount(2);
    mesh->SetMaterialUser(0, concrete);
    mesh->SetMaterialUser(1, rubber);
    CPlugModelTools::MeshOptimizeMaterialCount(mesh, nullptr);
    EXPECT_EQ(mesh->GetMaterialCount(), 2u);
    CPlugModelMesh* folded = nullptr;
    CPlugModelTools::MeshMergeMaterialSlots(mesh, &folded);
    Own(folded);
    folded->Release();
    EXPECT_EQ(folded->GetMaterialCount(), 1u);

    // Same physics id: even the strict fold joins them.
    rubber->PhysicsId = 0;
    CPlugModelTools::MeshOptimizeMaterialCount(mesh, nullptr);
    EXPECT_EQ(mesh->GetMaterialCount(), 1u);

    // Two material objects that draw with no shader say the same thing.
    CPlugModelMesh* plain = Own(MakeMesh(Square, {{0, 1, 2}, {0, 2, 3}}, true));
    plain->SetMaterialCount(2);
    // The slots hold separate objects, so equal pointers cannot be what joins them.
    plain->SetMaterial(0, Own(new CPlugMaterial()));
    plain->SetMaterial(1, Own(new CPlugMaterial()));
    CPlugModelMesh* merged = nullptr;
    CPlugModelTools::MeshMergeMaterialSlots(plain, &merged);
    Own(merged);
    merged->Release();
    EXPECT_EQ(merged->GetMaterialCount(), 1u);
}

TEST_F(PlugModelToolsTest, FloorToIntRoundsDownAndSaturates)
{
    // The welds' cells: rounded towards minus infinity, saturated at the
    // 32-bit limits, 0 for what is not a number.
    struct Case
    {
        f64 Value;
        s32 Floor;
    };
    const f64 inf = std::numeric_limits<f64>::infinity();
    // Truncation would send both -0.5 and 0.5 to 0 and make the cell around zero twice as wide as
    // the rest. Converting an out-of-range or not-a-number f64 to an integer is undefined in C++,
    // so those values need handling before the cast. The lowest s32 is written as -2147483647 - 1
    // because 2147483648 does not fit a 32-bit int literal.
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 0},
        {-0.5, -1},
        {-1.0, -1},
        {-1.000001, -2},
        {3.999999999, 3},
        {1234.0, 1234},
        {-1234.25, -1235},
        {2147483646.5, 2147483646},
        {2147483647.0, 2147483647},
        {2147483647.5, 2147483647},
        {1e300, 2147483647},
        {inf, 2147483647},
        {-2147483647.5, -2147483647 - 1},
        {-2147483648.0, -2147483647 - 1},
        {-2147483649.0, -2147483647 - 1},
        {-1e300, -2147483647 - 1},
        {-inf, -2147483647 - 1},
        {std::numeric_limits<f64>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlugModelTools_FloorToInt(c.Value), c.Floor) << c.Value;
}
