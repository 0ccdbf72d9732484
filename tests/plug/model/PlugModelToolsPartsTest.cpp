// The mesh tools that prepare the export: vertex tangents, unique
// indexation, the vertex-cache order and the splits into parts.
#include "PlugModelTools.h"

#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "PlugModelLodMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

const std::vector<GmVec3> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Triangles SquareTriangles = {{0, 1, 2}, {0, 2, 3}};

class PlugModelToolsPartsTest : public ModelEngineTest
{
protected:
    // A flat square, normals up, one texture value per position.
    CPlugModelMesh* TexturedSquare(const std::vector<GmVec2>& uvs)
    {
        CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles, 1, true));
        SetSingleValue(mesh, PlugMeshChannel_Normal, mesh->Normals, GmVec3{0, 0, 1});
        SetPerPosition(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0], uvs);
        return mesh;
    }

    // The list's references move to the test, which holds them until it ends;
    // the list keeps its pointers to look at and holds no reference any more.
    void Hold(CFastBuffer<CPlugModelMesh*>& parts)
    {
        Looked.Clear();
        for (CPlugModelMesh* part : parts)
        {
            Own(part);
            part->Release();
            Looked.Add(part);
        }
        parts.Clear();
    }
    CFastBuffer<CPlugModelMesh*> Looked;

    static std::vector<u32> TangentCorners(const CPlugModelMesh* mesh)
    {
        std::vector<u32> out;
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
            for (u32 k = 0; k < 3; k++)
                out.push_back(mesh->GetPolygonCorners(p, PlugMeshChannel_Tangent)[k]);
        return out;
    }
};

// Each triangle as the text of its corner positions.
std::multiset<std::string> TrianglesOf(const CPlugModelMesh* mesh)
{
    std::multiset<std::string> out;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32* c = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        out.insert(V(mesh->Positions[c[0]]) + V(mesh->Positions[c[1]]) + V(mesh->Positions[c[2]]));
    }
    return out;
}

// Joint j for every vertex of triangle j: one triangle per joint.
CPlugModelMesh* SkinnedStrip(u32 joints)
{
    std::vector<GmVec3> positions;
    Triangles triangles;
    for (u32 j = 0; j < joints; j++)
    {
        positions.push_back({f32(j), 0, 0});
        positions.push_back({f32(j), 1, 0});
        positions.push_back({f32(j) + 0.5f, 0, 1});
        triangles.push_back({3 * j, 3 * j + 1, 3 * j + 2});
    }
    CPlugModelMesh* mesh = BuildMesh(positions, triangles);
    mesh->SetVertexInfluenceCount(1);
    mesh->SetInfluenceCount(joints);
    for (u32 j = 0; j < joints; j++)
    {
        mesh->SetInfluenceId(j, MeshId(("J" + std::to_string(j)).c_str()));
        for (u32 k = 0; k < 3; k++)
            mesh->SetVertexJoint(3 * j + k, 0, j);
    }
    return mesh;
}

} // namespace

TEST_F(PlugModelToolsPartsTest, ContinuousMappingSharesTangentsAlongTheDiagonal)
{
    CPlugModelMesh* mesh = TexturedSquare({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CPlugModelTools::MeshAutoComputeVertexTangents(mesh);
    ASSERT_TRUE(mesh->HasChannel(PlugMeshChannel_Tangent));
    // One frame per position: the diagonal's corners (0 and 2) share theirs.
    EXPECT_EQ(mesh->Tangents.Count, 4u);
    const std::vector<u32> corners = TangentCorners(mesh);
    EXPECT_EQ(corners[0], corners[3]);
    EXPECT_EQ(corners[2], corners[4]);
    for (const SPlugModelMeshTangent& t : mesh->Tangents)
    {
        EXPECT_EQ(NearText(t.U), "(1,0,0)");
        EXPECT_EQ(NearText(t.V), "(0,1,0)");
        EXPECT_EQ(t.UvOrientation, 1u);
    }
}

TEST_F(PlugModelToolsPartsTest, MirroredIslandGetsFramesOfItsOwn)
{
    // The second triangle's mapping is mirrored in u: at the shared corners the
    // texture-space windings differ, so the frames cannot be summed.
    CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles, 1, true));
    SetSingleValue(mesh, PlugMeshChannel_Normal, mesh->Normals, GmVec3{0, 0, 1});
    SetPerPosition(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0],
                   std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {2, 1}});
    // A shared texture value at the diagonal, a mirrored island beside it.
    CPlugModelTools::MeshAutoComputeVertexTangents(mesh);
    const std::vector<u32> corners = TangentCorners(mesh);
    EXPECT_NE(corners[0], corners[3]);
    EXPECT_NE(corners[2], corners[4]);
    const SPlugModelMeshTangent& first = mesh->Tangents[corners[0]];
    const SPlugModelMeshTangent& second = mesh->Tangents[corners[3]];
    EXPECT_NE(first.UvOrientation, second.UvOrientation);
    EXPECT_EQ(NearText(first.U), "(1,0,0)");
    // The mirrored frame points back along x; in the plane either axis may be
    // the one kept exact, so only the directions are compared.
    EXPECT_LT(second.U.x, -0.4f);
    EXPECT_GT(second.V.y, 0.4f);
}

TEST_F(PlugModelToolsPartsTest, TangentsNeedTrianglesAndSoundMappings)
{
    // A seam: equal frames but different texture values keep separate values.
    CPlugModelMesh* seam = Own(BuildMesh(Square, SquareTriangles, 1, true));
    SetSingleValue(seam, PlugMeshChannel_Normal, seam->Normals, GmVec3{0, 0, 1});
    SetPerCorner(seam, PlugMeshChannel_UvLayer0, seam->TexCoords[0],
                 std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 6}, {5, 6}});
    CPlugModelTools::MeshAutoComputeVertexTangents(seam);
    const std::vector<u32> corners = TangentCorners(seam);
    EXPECT_NE(corners[0], corners[3]);

    // Collinear texture coordinates: a zero frame.
    CPlugModelMesh* flat = TexturedSquare({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    CPlugModelTools::MeshAutoComputeVertexTangents(flat);
    for (const SPlugModelMeshTangent& t : flat->Tangents)
        EXPECT_EQ(t.U.LengthSq() + t.V.LengthSq(), 0.f);

    // A quad left untriangulated: no tangents at all.
    CPlugModelMesh* quad = Own(BuildMesh(Square, {{0, 1, 2, 3}}, 1, true));
    SetSingleValue(quad, PlugMeshChannel_Normal, quad->Normals, GmVec3{0, 0, 1});
    SetPerPosition(quad, PlugMeshChannel_UvLayer0, quad->TexCoords[0],
                   std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CPlugModelTools::MeshAutoComputeVertexTangents(quad);
    EXPECT_FALSE(quad->HasChannel(PlugMeshChannel_Tangent));
}

TEST_F(PlugModelToolsPartsTest, UniqueIndexationGivesOneVertexPerDistinctTuple)
{
    // Corners 0 and 3 share position 0 and texture value; corner 2 and 4 share
    // position 2 but not the texture value.
    CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles, 1));
    SetPerCorner(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0],
                 std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {9, 9}, {0, 1}});
    CPlugModelTools::MeshWeldValueStore(mesh, PlugMeshChannel_UvLayer0);
    const u32 channels[] = {PlugMeshChannel_Position, PlugMeshChannel_UvLayer0};
    CPlugModelTools::MeshMakeUniqueIndexation(mesh, channels, 2);
    EXPECT_EQ(mesh->GetVertexCount(), 5u);
    EXPECT_EQ(mesh->TexCoords[0].Count, 5u);
    const SPlugModelMeshBlock& block = mesh->Blocks[0];
    EXPECT_EQ(std::vector<u32>(block.Channels[0].begin(), block.Channels[0].end()),
              (std::vector<u32>{0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(std::vector<u32>(block.Channels[4].begin(), block.Channels[4].end()),
              (std::vector<u32>{0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(V(mesh->Positions[3]), V(Square[2]));
    EXPECT_EQ(V(mesh->TexCoords[0][3]), "(9,9)");
}

// A triangle that stands twice on one position (kept by a run without weld
// or degenerate removal) gets a tangent at every corner, with texture values
// of their own at the repeated corners; the indexation that follows finds
// every value in its store.
TEST_F(PlugModelToolsPartsTest, EveryCornerOfARepeatedPositionGetsItsTangent)
{
    CPlugModelMesh* mesh = Own(BuildMesh(Square, {{0, 1, 2}, {0, 0, 2}}, 1, true));
    SetSingleValue(mesh, PlugMeshChannel_Normal, mesh->Normals, GmVec3{0, 0, 1});
    SetPerCorner(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0],
                 std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}});
    CPlugModelTools::MeshWeldValueStore(mesh, PlugMeshChannel_UvLayer0);
    CPlugModelTools::MeshAutoComputeVertexTangents(mesh);
    ASSERT_TRUE(mesh->HasChannel(PlugMeshChannel_Tangent));
    const std::vector<u32> corners = TangentCorners(mesh);
    for (u32 k = 0; k < corners.size(); k++)
        EXPECT_LT(corners[k], mesh->Tangents.Count) << "corner " << k;
    EXPECT_NE(corners[4], corners[3]) << "the repeated corner has a texture value of its own";

    u32 channels[] = {PlugMeshChannel_Position, PlugMeshChannel_Normal, PlugMeshChannel_UvLayer0,
                      PlugMeshChannel_Tangent};
    ASSERT_TRUE(CPlugModelTools::MeshMakeUniqueIndexation(mesh, channels, 4));
    EXPECT_EQ(mesh->Tangents.Count, mesh->GetVertexCount());

    // A corner value beyond its store fails the indexation and changes nothing.
    CPlugModelMesh* broken = Own(BuildMesh(Square, SquareTriangles, 1, true));
    SetSingleValue(broken, PlugMeshChannel_Normal, broken->Normals, GmVec3{0, 0, 1});
    broken->GetPolygonCorners(1, PlugMeshChannel_Normal)[2] = PlugMesh_NoValue;
    const std::string before = DumpMesh(*broken);
    EXPECT_FALSE(CPlugModelTools::MeshMakeUniqueIndexation(broken, channels, 2));
    EXPECT_EQ(DumpMesh(*broken), before);
}

TEST_F(PlugModelToolsPartsTest, VertexScoresFollowTheCachePositionAndValence)
{
    EXPECT_FLOAT_EQ(CPlugModelTools::VertexScore(0, 0, 32), -1.f);
    EXPECT_FLOAT_EQ(CPlugModelTools::VertexScore(1, u32(-1), 32), 2.f);
    EXPECT_FLOAT_EQ(CPlugModelTools::VertexScore(1, 2, 32), 2.75f);
    EXPECT_FLOAT_EQ(CPlugModelTools::VertexScore(4, 3, 32), 1.f + 1.f);
    EXPECT_FLOAT_EQ(CPlugModelTools::VertexScore(4, 31, 32), 1.f + std::pow(1.f - 28.f / 29.f, 1.5f));
    // Beyond the valence table the score is computed, never read past it.
    const f32 many = CPlugModelTools::VertexScore(100, 40, 32);
    EXPECT_TRUE(std::isfinite(many));
    EXPECT_FLOAT_EQ(many, 0.2f);
}

TEST_F(PlugModelToolsPartsTest, CacheOrderLowersTheMissRatioOfAGrid)
{
    CPlugModelMesh* grid = Own(BuildGrid(100, 100));
    const CFastBuffer<u32>& before = grid->Blocks[0].Channels[0];
    const double input = AverageCacheMissRatio(before.Items, before.Count, 32);
    const std::multiset<std::string> trianglesBefore = TrianglesOf(grid);
    CPlugModelTools::MeshOptmizeVertexCache(grid);
    const CFastBuffer<u32>& after = grid->Blocks[0].Channels[0];
    ASSERT_EQ(after.Count, 6u * 100 * 100);
    const double optimised = AverageCacheMissRatio(after.Items, after.Count, 32);
    EXPECT_LT(optimised, input * 0.8) << "input " << input << " optimised " << optimised;
    // Renumbered by first use: the first triangle is 0, 1, 2.
    EXPECT_EQ(after[0], 0u);
    EXPECT_EQ(after[1], 1u);
    EXPECT_EQ(after[2], 2u);
    // Every triangle survives, with its corners in their order.
    EXPECT_EQ(TrianglesOf(grid), trianglesBefore);
}

TEST_F(PlugModelToolsPartsTest, CacheOrderOfSeparateTrianglesKeepsTheirOrder)
{
    // No triangle shares a vertex: after each one the search starts afresh and
    // takes the first triangle left, whatever was emitted before.
    constexpr u32 Count = 3000;
    std::vector<u32> indices(3 * Count);
    for (u32 i = 0; i < indices.size(); i++)
        indices[i] = i;
    // Triangle 1 moved to the end: the first triangle left is then 2, not 1.
    std::rotate(indices.begin() + 3, indices.begin() + 6, indices.end());
    std::vector<u32> ordered(indices.size(), PlugMesh_NoValue);
    CPlugModelTools::OptimizeVertexCache(indices.data(), u32(indices.size()), u32(indices.size()), ordered.data(),
                                         32);
    EXPECT_EQ(ordered, indices);
}

TEST_F(PlugModelToolsPartsTest, CacheOrderLeavesMeshesThatAreNotUniquelyIndexed)
{
    CPlugModelMesh* single = Own(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 0, 1}}));
    CPlugModelTools::MeshOptmizeVertexCache(single);
    EXPECT_EQ(V(single->Positions[0]), "(0,1,0)");
    EXPECT_EQ(single->Blocks[0].Channels[0][0], 0u);

    // Normals with indices of their own.
    CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles, 0, true));
    SetSingleValue(mesh, PlugMeshChannel_Normal, mesh->Normals, GmVec3{0, 0, 1});
    const std::string before = DumpMesh(*mesh);
    CPlugModelTools::MeshOptmizeVertexCache(mesh);
    EXPECT_EQ(DumpMesh(*mesh), before);
}

TEST_F(PlugModelToolsPartsTest, SplitByMaterialGivesOnePartPerSlotAndLinesToTheFirst)
{
    CPlugModelMesh* mesh = Own(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                                         {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}));
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(3);
    for (u32 s = 0; s < 3; s++)
    {
        mesh->SetMaterialId(s, MeshId(("M" + std::to_string(s)).c_str()));
        mesh->SetPolygonMaterialIndex(s, 2 - s);
    }
    mesh->SetLineCount(1);
    mesh->Lines[0] = {4, 0};
    CFastBuffer<CPlugModelMesh*> parts;
    CPlugModelTools::MeshSplitByMaterial(mesh, &parts);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 3u);
    for (u32 s = 0; s < 3; s++)
    {
        ASSERT_EQ(Looked[s]->GetMaterialCount(), 1u);
        EXPECT_EQ(MeshIdText(Looked[s]->MaterialSlots[0].Id), "M" + std::to_string(s));
        EXPECT_EQ(Looked[s]->GetPolyCount(), 1u);
        EXPECT_EQ(Looked[s]->PolyMaterialIndices[0], 0u);
        EXPECT_EQ(Looked[s]->Lines.Count, s == 0 ? 1u : 0u);
    }
    // Slot 0 is the third polygon {2, 3, 4}, and the line brings vertex 0.
    EXPECT_EQ(Looked[0]->GetVertexCount(), 4u);
    EXPECT_EQ(V(Looked[0]->Positions[Looked[0]->Lines[0].Vertex0]), "(2,2,0)");
    EXPECT_EQ(V(Looked[0]->Positions[Looked[0]->Lines[0].Vertex1]), "(0,0,0)");

    CPlugModelMesh* single = Own(BuildMesh(Square, SquareTriangles));
    single->SetMaterialCount(1);
    CPlugModelTools::MeshSplitByMaterial(single, &parts);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 1u);
    EXPECT_EQ(Looked[0], single);
}

TEST_F(PlugModelToolsPartsTest, SplitByIndexationHandsOutTheSamePiecesOneByOne)
{
    // A grid whose pieces share vertices along their cuts: each piece counts
    // its own tuples afresh.
    CPlugModelMesh* grid = Own(BuildGrid(30, 30, true));
    CFastBuffer<CPlugModelMesh*> listed;
    CPlugModelTools::MeshSplitByMaxIndexation(grid, &listed, 100);
    Hold(listed);
    ASSERT_GT(Looked.Count, 5u);
    std::vector<std::string> dumps;
    CPlugModelTools::MeshSplitByMaxIndexationEach(grid, 100, [&](CPlugModelMesh* piece) {
        EXPECT_LT(piece->GetVertexCount(), 100u);
        dumps.push_back(DumpMesh(*piece));
        piece->Release();
    });
    ASSERT_EQ(dumps.size(), Looked.Count);
    for (u32 i = 0; i < Looked.Count; i++)
        EXPECT_EQ(dumps[i], DumpMesh(*Looked[i])) << "piece " << i;
}

// Ordered pieces are those cut, then ordered for the vertex cache, whatever
// the number of threads. Texture values numbered as the positions let the
// pieces be ordered from their triangles alone; texture values numbered apart,
// one normal for all (a piece the cache order leaves as it is), a morph
// target or smoothing groups that differ between polygons (the cache order
// leaves them in their places) take the piece-by-piece way; one group for all
// stays on the way by triangles.
TEST_F(PlugModelToolsPartsTest, SplitByIndexationOrdersPiecesAsTheCacheOrderOnAnyThreadCount)
{
    enum class EGrid
    {
        SharedNumbering,
        OwnTextureNumbering,
        SingleNormal,
        MorphTarget,
        SmoothingGroupPerRow,
        OneSmoothingGroup,
    };
    for (EGrid kind : {EGrid::SharedNumbering, EGrid::OwnTextureNumbering, EGrid::SingleNormal, EGrid::MorphTarget,
                       EGrid::SmoothingGroupPerRow, EGrid::OneSmoothingGroup})
    {
        CPlugModelMesh* grid = Own(BuildGrid(30, 30, true));
        const u32 vertices = grid->GetVertexCount();
        if (kind == EGrid::OwnTextureNumbering)
        {
            // The same values, stored and indexed backwards.
            CFastBuffer<GmVec2>& uvs = grid->TexCoords[0];
            std::reverse(uvs.Items, uvs.Items + uvs.Count);
            for (SPlugModelMeshBlock& block : grid->Blocks)
                for (u32& corner : block.Channels[PlugMeshChannel_UvLayer0])
                    corner = vertices - 1 - corner;
        }
        if (kind == EGrid::SingleNormal)
        {
            grid->SetChannelPresent(PlugMeshChannel_Normal, true);
            SetSingleValue(grid, PlugMeshChannel_Normal, grid->Normals, GmVec3{0, 0, 1});
        }
        if (kind == EGrid::MorphTarget)
        {
            grid->SetMorphCount(1);
            grid->SetMorphId(0, MeshId("Smile"));
            for (u32 v = vertices; v-- > 0;)
                if (v % 7 == 0)
                {
                    grid->Morphs[0].Vertices.Add(v);
                    grid->Morphs[0].Positions.Add({f32(v), 1.f, 2.f});
                }
        }
        if (kind == EGrid::SmoothingGroupPerRow || kind == EGrid::OneSmoothingGroup)
        {
            grid->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
            for (u32 p = 0; p < grid->GetPolyCount(); p++)
                grid->SetPolygonSmoothingGroup(p, kind == EGrid::OneSmoothingGroup ? 4u : 1u << (p / 60 % 32));
        }
        CFastBuffer<CPlugModelMesh*> listed;
        CPlugModelTools::MeshSplitByMaxIndexation(grid, &listed, 100);
        Hold(listed);
        // More pieces than threads: the pieces go by several batches.
        ASSERT_GT(Looked.Count, 8u);
        std::vector<std::string> expected;
        for (CPlugModelMesh* piece : Looked)
        {
            CPlugModelTools::MeshOptmizeVertexCache(piece);
            expected.push_back(DumpMesh(*piece));
        }
        for (u32 threads : {1u, 3u, 8u})
        {
            std::vector<std::string> dumps;
            ASSERT_TRUE(CPlugModelTools::MeshSplitByMaxIndexationEach(
                grid, 100,
                [&](CPlugModelMesh* piece) {
                    dumps.push_back(DumpMesh(*piece));
                    piece->Release();
                },
                true, threads));
            ASSERT_EQ(dumps.size(), expected.size()) << int(kind) << " on " << threads;
            for (u32 i = 0; i < dumps.size(); i++)
                EXPECT_EQ(dumps[i], expected[i]) << "grid " << int(kind) << ", piece " << i << " on " << threads;
        }
    }
}

// Texture values numbered as the positions, or numbered apart one for one,
// make corner tuples that are new to a piece at the same corners: the pieces
// end at the same polygons and hold the same triangles, whatever the limit.
TEST_F(PlugModelToolsPartsTest, SplitByIndexationCutsAlikeWhetherChannelsShareTheirNumbering)
{
    for (u32 limit : {3u, 4u, 50u, 100u, 400u})
    {
        CPlugModelMesh* shared = Own(BuildGrid(20, 20, true));
        CPlugModelMesh* apart = Own(BuildGrid(20, 20, true));
        const u32 vertices = apart->GetVertexCount();
        CFastBuffer<GmVec2>& uvs = apart->TexCoords[0];
        std::reverse(uvs.Items, uvs.Items + uvs.Count);
        for (SPlugModelMeshBlock& block : apart->Blocks)
            for (u32& corner : block.Channels[PlugMeshChannel_UvLayer0])
                corner = vertices - 1 - corner;
        std::vector<std::multiset<std::string>> pieces[2];
        std::vector<u32> polygons[2];
        for (u32 i = 0; i < 2; i++)
            ASSERT_TRUE(CPlugModelTools::MeshSplitByMaxIndexationEach(i ? apart : shared, limit,
                                                                      [&](CPlugModelMesh* piece) {
                                                                          pieces[i].push_back(TrianglesOf(piece));
                                                                          polygons[i].push_back(piece->GetPolyCount());
                                                                          piece->Release();
                                                                      }));
        EXPECT_GT(pieces[0].size(), 1u) << limit;
        EXPECT_EQ(polygons[0], polygons[1]) << "limit " << limit;
        EXPECT_EQ(pieces[0], pieces[1]) << "limit " << limit;
    }
}

TEST_F(PlugModelToolsPartsTest, SplitByIndexationKeepsPartsBelowTheLimit)
{
    // 65535 positions stay whole; 65536 do not.
    struct Case
    {
        u32 Triangles;
        u32 Parts;
    };
    for (const Case& c : {Case{21845, 1}, Case{21846, 2}})
    {
        std::vector<GmVec3> positions;
        Triangles triangles;
        for (u32 t = 0; t < c.Triangles; t++)
        {
            for (u32 k = 0; k < 3; k++)
                positions.push_back({f32(t), f32(k), 0.f});
            triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        }
        CPlugModelMesh* mesh = Own(BuildMesh(positions, triangles));
        CFastBuffer<CPlugModelMesh*> parts;
        CPlugModelTools::MeshSplitByMaxIndexation(mesh, &parts, 0x10000);
        Hold(parts);
        ASSERT_EQ(Looked.Count, c.Parts) << c.Triangles;
        if (c.Parts == 1)
        {
            EXPECT_EQ(Looked[0], mesh);
        }
        u32 total = 0;
        for (CPlugModelMesh* part : Looked)
        {
            EXPECT_LT(part->GetVertexCount(), 0x10000u);
            total += part->GetPolyCount();
        }
        EXPECT_EQ(total, c.Triangles);
        if (c.Parts == 2)
        {
            // The triangle whose third corner is the 65536th tuple starts part 2.
            EXPECT_EQ(Looked[0]->GetPolyCount(), 21845u);
            EXPECT_EQ(Looked[1]->GetPolyCount(), 1u);
        }
    }
}

TEST_F(PlugModelToolsPartsTest, SplitByJointsKeepsPartsBelowTheLimit)
{
    CPlugModelMesh* even = Own(SkinnedStrip(45));
    CFastBuffer<CPlugModelMesh*> parts;
    CPlugModelTools::MeshSplitByMaxJoints(even, &parts, 45);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 1u);
    EXPECT_EQ(Looked[0], even);

    CPlugModelMesh* mesh = Own(SkinnedStrip(46));
    CPlugModelTools::MeshSplitByMaxJoints(mesh, &parts, 45);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 2u);
    EXPECT_EQ(Looked[0]->JointNames.Count, 44u);
    EXPECT_EQ(Looked[1]->JointNames.Count, 2u);
    // The second part's joints are renumbered and keep their names.
    EXPECT_EQ(MeshIdText(Looked[1]->JointNames[0]), "J44");
    EXPECT_EQ(MeshIdText(Looked[1]->JointNames[1]), "J45");
    for (u32 v = 0; v < Looked[1]->GetVertexCount(); v++)
        EXPECT_LT(Looked[1]->VertexJoints[v], 2u);
    EXPECT_EQ(Looked[1]->VertexJoints[3], 1u);
}

TEST_F(PlugModelToolsPartsTest, ExtractionCarriesVerticesSkinMorphsAndFrames)
{
    CPlugModelMesh* mesh = Own(SkinnedStrip(2));
    mesh->SetFrameCount(2);
    for (u32 v = 0; v < 6; v++)
        mesh->SetFramePosition(1, v, {f32(v), 7, 7});
    mesh->SetMorphCount(2);
    mesh->SetMorphId(0, MeshId("Smile"));
    mesh->SetMorphId(1, MeshId("Blink"));
    mesh->Morphs[0].Vertices.Add(1);
    mesh->Morphs[0].Positions.Add({9, 9, 9});
    mesh->Morphs[1].Vertices.Add(4);
    mesh->Morphs[1].Positions.Add({8, 8, 8});
    CFastBuffer<u32> polygons, none;
    polygons.Add(1);
    CPlugModelMesh* part = Own(CPlugModelTools::MeshExtractSubMesh(mesh, polygons, none, none, nullptr));
    EXPECT_EQ(part->GetVertexCount(), 3u);
    EXPECT_EQ(V(part->Positions[0]), "(1,0,0)");
    EXPECT_EQ(V(part->FramePositions[3 + 1]), "(4,7,7)");
    EXPECT_EQ(part->VertexJoints[0], 1u);
    ASSERT_EQ(part->Morphs.Count, 2u);
    EXPECT_EQ(part->Morphs[0].Vertices.Count, 0u);
    ASSERT_EQ(part->Morphs[1].Vertices.Count, 1u);
    EXPECT_EQ(part->Morphs[1].Vertices[0], 1u);
}

TEST_F(PlugModelToolsPartsTest, GridSplitGroupsPolygonsByCell)
{
    CPlugModelMesh* grid = Own(BuildGrid(4, 1));
    CFastBuffer<CPlugModelMesh*> parts;
    CFastBuffer<SPlugMeshCellKey> keys;
    const GmIso4 identity = IdentityIso();
    const GmVec3 origin = {0, 0, 0};
    const GmVec3 zero = {0, 0, 0};
    CPlugModelTools::MeshSplitByGrid(grid, &identity, &origin, &zero, &parts, &keys);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 1u);
    EXPECT_EQ(Looked[0], grid);

    // Cells of two along x; y has no size and stays in cell 0.
    const GmVec3 size = {2, 0, 0};
    CPlugModelTools::MeshSplitByGrid(grid, &identity, &origin, &size, &parts, &keys);
    Hold(parts);
    ASSERT_EQ(Looked.Count, 2u);
    ASSERT_EQ(keys.Count, 2u);
    EXPECT_EQ(keys[1].X, 1);
    EXPECT_EQ(keys[1].Y, 0);
    EXPECT_EQ(Looked[0]->GetPolyCount(), 4u);
    EXPECT_EQ(Looked[1]->GetPolyCount(), 4u);
}

TEST_F(PlugModelToolsPartsTest, LodMeshesSplitIntoOneLodMeshPerCell)
{
    CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
    lod->SetLevelCount(2);
    lod->SetLevelDistance(0, 10.f);
    for (u32 level = 0; level < 2; level++)
    {
        lod->SetLevelMeshCount(level, 1);
        lod->SetLevelMesh(level, 0, Own(BuildGrid(level ? 2 : 4, 1)));
    }
    CFastBuffer<CPlugModelLodMesh*> out;
    const GmIso4 identity = IdentityIso();
    const GmVec3 origin = {0, 0, 0};
    const GmVec3 size = {2, 0, 0};
    CPlugModelTools::LodMeshesSplitByGrid(lod, &identity, &origin, &size, &out);
    for (CPlugModelLodMesh* made : out)
    {
        Own(made);
        made->Release();
    }
    // Level 0 covers two cells, level 1 only the first.
    ASSERT_EQ(out.Count, 2u);
    for (CPlugModelLodMesh* made : out)
    {
        ASSERT_EQ(made->Levels.Count, 2u);
        EXPECT_EQ(made->Levels[0].Distance, 10.f);
        EXPECT_NE(made->Levels[0].Meshes[0], nullptr);
    }
    EXPECT_NE(out[0]->Levels[1].Meshes[0], nullptr);
    EXPECT_EQ(out[1]->Levels[1].Meshes[0], nullptr);
}
