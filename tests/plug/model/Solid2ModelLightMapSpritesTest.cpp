// The sprite side of a solid's lightmap: the shared-sprite grid, the cells of
// single-sample geometry, sprites dropped onto the lightmapped ground, and the
// segment-against-box test the drop culls with.
#include "Solid2ModelLightMap.h"

#include "../shader/PlugShaderTestSupport.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "PlugSolidGenInfo.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualSprite.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

constexpr u32 ScaleOne = 0x3F800000u; // 1.0f

struct SSegmentCase
{
    const char* What;
    GmVec3 A, B;
    bool Overlaps;
};

class Solid2ModelLightMapSpritesTest : public ModelEngineTest
{
protected:
    void TearDown() override
    {
        Held.Clear();
        ModelEngineTest::TearDown();
    }

    CTestShader* NewShader()
    {
        return Own(new CTestShader());
    }
    // A sprite shader of two layers whose pre-light layer reads layer 1.
    CTestShader* DroppedSpriteShader()
    {
        CTestShader* shader = NewShader();
        shader->Names = {"Diffuse", "PreLightGenTx"};
        // Two layer objects, told apart by the pre-light look-up.
        shader->Layers = {NewShader(), shader};
        shader->TexCoords = {0, 1};
        shader->StateFlags |= 1u << 12;
        shader->SetTexCoordCount(2);
        return shader;
    }
    CTestShader* SharedSpriteShader()
    {
        CTestShader* shader = NewShader();
        shader->OptionWord1 |= PlugShaderKind_SharedSprite << 24;
        return shader;
    }
    // One lightmap sample per object, into layer 0.
    CTestShader* SampleShader()
    {
        CTestShader* shader = NewShader();
        shader->Names = {"PreLightGenSprite"};
        shader->Layers = {shader};
        shader->TexCoords = {0};
        shader->OptionWord3 |= 1u << 9;
        return shader;
    }

    CPlugVisualSprite* Sprites(const std::vector<GmVec3>& centres, f32 size)
    {
        CPlugVisualSprite* sprite = Own(new CPlugVisualSprite());
        sprite->SetVertexCount(u32(centres.size()));
        const GmVec4 white = {1.f, 1.f, 1.f, 1.f};
        for (u32 i = 0; i < centres.size(); i++)
            sprite->SetSprite(i, &centres[i], size, &white, 0, ScaleOne, 0);
        return sprite;
    }

    // Positions with one two-float layer of uvs and, when given, a normal
    // for every vertex and a chart per vertex.
    CPlugVisualIndexedTriangles* Triangles(const std::vector<GmVec3>& positions, const std::vector<GmVec2>& uvs,
                                           const std::vector<u16>& indices, GmVec3 normal = {0.f, 0.f, 1.f},
                                           const std::vector<u16>& charts = {})
    {
        auto* visual = Own(new CPlugVisualIndexedTriangles());
        ModelTest_FillUvTriangles(visual, positions, uvs, indices, normal, charts);
        return visual;
    }

    // The ground: a 2 x 2 grid of unit cells in the plane y = 0, its
    // lightmap coordinates (x / 2, z / 2), every vertex in chart 7.
    CPlugVisualIndexedTriangles* Ground(GmVec3 normal = {0.f, 1.f, 0.f})
    {
        std::vector<GmVec3> positions;
        std::vector<GmVec2> uvs;
        for (u32 z = 0; z < 3; z++)
            for (u32 x = 0; x < 3; x++)
            {
                positions.push_back({f32(x), 0.f, f32(z)});
                uvs.push_back({f32(x) / 2.f, f32(z) / 2.f});
            }
        std::vector<u16> indices;
        for (u16 z = 0; z < 2; z++)
            for (u16 x = 0; x < 2; x++)
            {
                const u16 a = u16(z * 3 + x), b = u16(a + 1), c = u16(a + 3), d = u16(a + 4);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        return Triangles(positions, uvs, indices, normal, std::vector<u16>(9, 7));
    }

    static SPlugLightMapRecord Record(CPlugVisual* visual, CPlugShader* shader = nullptr, u32 layer = 0)
    {
        SPlugLightMapRecord record;
        record.Location.SetIdentity();
        record.Visual = visual;
        record.Shader = shader;
        record.Layer = layer;
        return record;
    }

    static GmVec2 Uv(CPlugVisual* visual, u32 layer, u32 vertex)
    {
        SPlugVertexDataView view;
        EXPECT_TRUE(PlugVisual_GetTexCoordView(visual, layer, &view));
        GmVec2 uv = {-1.f, -1.f};
        if (vertex < view.Count)
            std::memcpy(&uv, view.Data + size_t(vertex) * view.Stride, sizeof(uv));
        return uv;
    }

    static GmVec3 LayerVec3(CPlugVisual* visual, u32 layer, u32 vertex)
    {
        const SPlugVisualTexCoordLayer* record = visual->GetTexCoordLayerRecord(layer);
        GmVec3 v = {-1.f, -1.f, -1.f};
        if (record && record->Kind == 1 && vertex < record->Count)
            std::memcpy(&v, record->Data + size_t(vertex) * sizeof(GmVec3), sizeof(v));
        return v;
    }

    CStringLog Log;
};

} // namespace

TEST_F(Solid2ModelLightMapSpritesTest, SegmentsAgainstABoxFollowEverySeparatingAxis)
{
    const GmVec3 center = {0.f, 0.f, 0.f}, half = {1.f, 1.f, 1.f};
    const SSegmentCase cases[] = {
        {"through the box", {-3, 0, 0}, {3, 0, 0}, true},
        {"ending inside", {0.5f, 3, 0}, {0.5f, 0.5f, 0}, true},
        {"wholly inside", {0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, true},
        {"touching a face", {1, -3, 0}, {1, 3, 0}, true},
        {"beside the box", {1.5f, -3, 0}, {1.5f, 3, 0}, false},
        {"stopping short", {-5, 0, 0}, {-1.5f, 0, 0}, false},
        // Its box overlaps the box's; only an axis across the segment
        // separates them.
        {"passing the corner", {0.5f, 3, 0}, {3, 0.5f, 0}, false},
        {"passing an edge in depth", {0, 0.5f, 3}, {0, 3, 0.5f}, false},
    };
    for (const SSegmentCase& c : cases)
    {
        EXPECT_EQ(Box_OverlapsSegment(center, half, c.A, c.B), c.Overlaps) << c.What;
        EXPECT_EQ(Box_OverlapsSegment(center, half, c.B, c.A), c.Overlaps) << c.What << ", reversed";
    }
    // A flat box (the box of a triangle in the plane y = 0) crossed upright.
    EXPECT_TRUE(Box_OverlapsSegment({1, 0, 1}, {1, 0, 1}, {0.5f, 1, 0.5f}, {0.5f, -1, 0.5f}));
    EXPECT_FALSE(Box_OverlapsSegment({1, 0, 1}, {1, 0, 1}, {0.5f, 2, 0.5f}, {0.5f, 0.5f, 0.5f}));
}

TEST_F(Solid2ModelLightMapSpritesTest, SharedSpritesTakeOneCellEachOfOneGrid)
{
    CPlugVisualSprite* three = Sprites({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1.f);
    CPlugVisualSprite* two = Sprites({{0, 5, 0}, {1, 5, 0}}, 1.f);
    CTestShader* shader = SharedSpriteShader();
    // The first visual comes twice: it keeps the cells of its first meeting.
    const SPlugLightMapRecord records[] = {Record(three, shader), Record(two, shader), Record(three, shader)};
    CPlugSolidGenInfo info;
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, records, 3, false, nullptr, &Log));
    EXPECT_EQ(Log.Text, "Shared sprite geom (can't store SH)\r\n");

    // Five sprites: three columns, two rows.
    EXPECT_EQ(info.GridColumns, 3u);
    EXPECT_EQ(info.GridRows, 2u);
    ASSERT_EQ(three->GetTexCoordLayerCount(), 1u) << "a two-float layer is made for the cells";
    EXPECT_EQ(V(Uv(three, 0, 0)), "(0,0)");
    EXPECT_EQ(V(Uv(three, 0, 1)), "(0.5,0)");
    EXPECT_EQ(V(Uv(three, 0, 2)), "(1,0)");
    EXPECT_EQ(V(Uv(two, 0, 0)), "(0,1)");
    EXPECT_EQ(V(Uv(two, 0, 1)), "(0.5,1)");
    // Nothing charted was measured: the model has no lightmap mode.
    EXPECT_EQ(info.FlagWord, 0x100u);

    // One sprite alone: a grid of one cell, its coordinate 0 both ways.
    CPlugVisualSprite* one = Sprites({{0, 0, 0}}, 1.f);
    const SPlugLightMapRecord alone = Record(one, shader);
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, &alone, 1, false, nullptr, &Log));
    EXPECT_EQ(info.GridColumns, 1u);
    EXPECT_EQ(info.GridRows, 1u);
    EXPECT_EQ(V(Uv(one, 0, 0)), "(0,0)");
}

TEST_F(Solid2ModelLightMapSpritesTest, SingleSampleGeometryBoxesEachCellAndComesIntoTheUnitSquare)
{
    // Two lamps of one sample each: cell (0, 0) and cell (2, 1), the second
    // placed ten units up.
    CPlugVisualIndexedTriangles* near =
        Triangles({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2});
    CPlugVisualIndexedTriangles* far =
        Triangles({{5, 0, 0}, {6, 0, 0}, {5, 0, 4}}, {{2, 1}, {2, 1}, {2, 1}}, {0, 1, 2});
    CTestShader* shader = SampleShader();
    SPlugLightMapRecord records[] = {Record(near, shader), Record(far, shader), Record(far, shader)};
    records[1].Location.trans = {0.f, 10.f, 0.f};
    records[2].Location = records[1].Location;
    CPlugSolidGenInfo info;
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, records, 3, false, nullptr, &Log));
    EXPECT_EQ(Log.Text, "");

    EXPECT_EQ(info.GridColumns, 3u);
    EXPECT_EQ(info.GridRows, 2u);
    ASSERT_EQ(info.Cells.Count, 6u);
    EXPECT_EQ(V(info.Cells[0].Center), "(0.5,1,0)");
    EXPECT_EQ(V(info.Cells[0].HalfSize), "(0.5,1,0)");
    EXPECT_EQ(V(info.Cells[5].Center), "(5.5,10,2)");
    EXPECT_EQ(V(info.Cells[5].HalfSize), "(0.5,0,2)");
    for (u32 empty : {1u, 2u, 3u, 4u})
    {
        EXPECT_EQ(V(info.Cells[empty].Center), "(0,0,0)") << empty;
        EXPECT_EQ(V(info.Cells[empty].HalfSize), "(-1,-1,-1)") << empty;
    }
    // Divided by the largest u and v; the visual met twice only once.
    EXPECT_EQ(V(Uv(near, 0, 0)), "(0,0)");
    EXPECT_EQ(V(Uv(far, 0, 2)), "(1,1)");
}

TEST_F(Solid2ModelLightMapSpritesTest, SpritesTakeTheLightOfTheGroundBelowThem)
{
    CPlugVisualIndexedTriangles* ground = Ground();
    CPlugVisualSprite* sprites = Sprites({{0.5f, 1.f, 1.5f}, {1.f, 5.f, 1.f}, {10.f, 1.f, 1.f}}, 1.f);
    const SPlugLightMapRecord records[] = {Record(ground), Record(sprites, DroppedSpriteShader())};
    CPlugSolidGenInfo info;
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, records, 2, false, nullptr, &Log));
    EXPECT_EQ(info.FlagWord & 0xFFu, 1u) << "the ground is measured";

    // The shader's layers: three floats for the normals, two for the lightmap.
    ASSERT_EQ(sprites->GetTexCoordLayerCount(), 2u);
    // The first stands half a unit above the ground: the ground's light there.
    EXPECT_EQ(V(Uv(sprites, 1, 0)), "(0.25,0.75)");
    EXPECT_EQ(V(LayerVec3(sprites, 0, 0)), "(0,1,0)");
    // The second is too high, the third beside the ground: unlit.
    EXPECT_EQ(V(Uv(sprites, 1, 1)), "(1,1)");
    EXPECT_EQ(V(Uv(sprites, 1, 2)), "(1,1)");
    EXPECT_EQ(V(LayerVec3(sprites, 0, 2)), "(0,1,0)");
    // The chart of the ground travels with the sprite that stands on it.
    ASSERT_EQ(sprites->UvGroups.Count, 3u);
    EXPECT_EQ(sprites->UvGroups[0], 7u);
    EXPECT_EQ(sprites->UvGroups[1], 0xFFFFu);

    // Quads that follow the global direction hang from their pivot: one
    // pivoted half its size down reaches the ground from 2.8 units up.
    CPlugVisualSprite* hanging = Sprites({{0.5f, 2.8f, 1.5f}}, 1.f);
    const SPlugLightMapRecord hung[] = {Record(ground), Record(hanging, DroppedSpriteShader())};
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, hung, 2, false, nullptr, &Log));
    EXPECT_EQ(V(Uv(hanging, 1, 0)), "(1,1)") << "the foot is 2.3 up, the drop 2 long";
    hanging->Param.Flags |= PlugSpriteFlag_UseGlobalDir;
    hanging->Param.PivotPoint = {0.f, -0.5f};
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, hung, 2, false, nullptr, &Log));
    EXPECT_EQ(V(Uv(hanging, 1, 0)), "(0.25,0.75)");

    // A ground whose normals lean towards +x, under sprites turned a quarter
    // about y: the sprite keeps the normal in its own space.
    CPlugVisualIndexedTriangles* leaning = Ground({1.f, 1.f, 0.f});
    GmIso4 turned;
    turned.SetIdentity();
    turned.rot.m00 = 0.f;
    turned.rot.m02 = 1.f;
    turned.rot.m20 = -1.f;
    turned.rot.m22 = 0.f;
    // (-1.5, 1, 0.5) is placed at (0.5, 1, 1.5).
    CPlugVisualSprite* turnedSprites = Sprites({{-1.5f, 1.f, 0.5f}}, 1.f);
    SPlugLightMapRecord placed[] = {Record(leaning), Record(turnedSprites, DroppedSpriteShader())};
    placed[1].Location = turned;
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, placed, 2, false, nullptr, &Log));
    EXPECT_EQ(V(Uv(turnedSprites, 1, 0)), "(0.25,0.75)");
    EXPECT_EQ(NearText(LayerVec3(turnedSprites, 0, 0)), "(0,0.707,0.707)");
    EXPECT_EQ(Log.Text, "");
}
