// Lightmap coordinates of model trees (one sample per object, instances packed
// side by side, a root without coordinates) and the measure of a solid's
// lightmap (texel density, used part, charts, the blocking errors).
#include "ModelTreeLightMap.h"

#include "../shader/PlugShaderTestSupport.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "ModelTreeExport.h"
#include "ModelTreeSolid2Model.h"
#include "PlugMaterial.h"
#include "PlugModel.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelTree.h"
#include "PlugSolid.h"
#include "PlugSolid2Model.h"
#include "PlugSolidGenInfo.h"
#include "PlugVisualIndexedTriangles.h"
#include "Solid2ModelLightMap.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

const std::vector<GmVec3> UnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<GmVec2> SquareUvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

struct SBox
{
    GmVec2 Min{GmReal_Max, GmReal_Max};
    GmVec2 Max{-GmReal_Max, -GmReal_Max};
};

class ModelTreeLightMapTest : public ModelEngineTest
{
protected:
    void SetUp() override
    {
        ModelEngineTest::SetUp();
        PlugModelExport_SetConsoleHook(ModelTest_ConsoleToText, &Console);
        Lit = MaterialWith(LightMapShader());
        Sampled = MaterialWith(SampleShader(1));
    }
    void TearDown() override
    {
        PlugModelExport_SetConsoleHook(nullptr, nullptr);
        Held.Clear();
        ModelEngineTest::TearDown();
    }

    // A shader whose pre-light generation layer reads UV layer 0.
    CTestShader* LightMapShader()
    {
        CTestShader* shader = Own(new CTestShader());
        shader->Names = {"Diffuse", "PreLightGenTx"};
        shader->Layers = {shader, shader};
        shader->TexCoords = {0, 0};
        shader->StateFlags |= 1u << 12;
        return shader;
    }
    // A shader of one lightmap sample per object, into UV layer `layer`.
    CTestShader* SampleShader(s32 layer)
    {
        CTestShader* shader = Own(new CTestShader());
        shader->Names = {"PreLightGenSprite"};
        shader->Layers = {shader};
        shader->TexCoords = {layer};
        shader->OptionWord3 |= 1u << 9;
        return shader;
    }
    CPlugMaterial* MaterialWith(CPlugShader* shader)
    {
        CPlugMaterial* material = Own(new CPlugMaterial());
        EXPECT_TRUE(material->Shaders.SetCount(1));
        material->Shaders[0].Current.Set(shader);
        return material;
    }

    // A unit square of two triangles drawn with material, its lightmap layer
    // following the positions; with a second material, a second square beside
    // it drawn with that one.
    CPlugModelMesh* Square(CPlugMaterial* material, CPlugMaterial* second = nullptr)
    {
        std::vector<GmVec3> positions = UnitSquare;
        std::vector<GmVec2> uvs = SquareUvs;
        Triangles triangles = {{0, 1, 2}, {0, 2, 3}};
        if (second)
        {
            for (u32 i = 0; i < 4; i++)
            {
                positions.push_back(UnitSquare[i] + GmVec3{2.f, 0.f, 0.f});
                uvs.push_back(SquareUvs[i]);
            }
            triangles.push_back({4, 5, 6});
            triangles.push_back({4, 6, 7});
        }
        CPlugModelMesh* mesh = Own(BuildMesh(positions, triangles, 1));
        SetPerPosition(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0], uvs);
        mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
        mesh->SetMaterialCount(second ? 2 : 1);
        mesh->SetMaterial(0, material);
        if (second)
        {
            mesh->SetMaterial(1, second);
            mesh->SetPolygonMaterialIndex(2, 1);
            mesh->SetPolygonMaterialIndex(3, 1);
        }
        return mesh;
    }

    CPlugModelTree* Node(CPlugModelTree* parent, u32 instance, CPlugModelMesh* mesh)
    {
        auto* node = Own(new CPlugModelTree());
        node->InstanceNumber = instance;
        if (mesh)
        {
            auto* lod = Own(new CPlugModelLodMesh());
            lod->SetLevelCount(1);
            lod->SetLevelMeshCount(0, 1);
            lod->SetLevelMesh(0, 0, mesh);
            node->SetLodMesh(node->AddLodMesh(), lod);
        }
        if (parent)
            parent->AddChild(node);
        return node;
    }

    // The box of the UVs the first three corners of the polygons point at.
    static SBox CornerBox(const CPlugModelMesh* mesh, u32 layer, u32 first, u32 count)
    {
        SBox box;
        for (u32 p = first; p < first + count; p++)
            for (u32 c = 0; c < 3; c++)
            {
                const GmVec2& uv =
                    mesh->TexCoords[layer][mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0 + layer)[c]];
                box.Min = {std::min(box.Min.x, uv.x), std::min(box.Min.y, uv.y)};
                box.Max = {std::max(box.Max.x, uv.x), std::max(box.Max.y, uv.y)};
            }
        return box;
    }

    CPlugMaterial* Lit = nullptr;
    CPlugMaterial* Sampled = nullptr;
    std::string Console;
};

} // namespace

TEST_F(ModelTreeLightMapTest, ATreeWithoutInstancesOnlyPointsItsSingleSampleCornersAtTheOrigin)
{
    CPlugModelMesh* mesh = Square(Lit, Sampled);
    const std::string litBefore = V(CornerBox(mesh, 0, 0, 2).Max);
    CPlugModelTree* root = Node(nullptr, ModelTreeLightMap_NoInstance, mesh);

    ModelTree_TransformTreeGenSolidLightMapUvs(root);

    // The sample goes into layer 1, which the mesh did not have: it is made
    // with one value, and every corner of the sampled polygons points at (0, 0).
    ASSERT_EQ(mesh->PolyFormat.UvLayerCount, 2u);
    for (u32 p = 2; p < 4; p++)
        for (u32 c = 0; c < 3; c++)
            EXPECT_EQ(V(mesh->TexCoords[1][mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer1)[c]]), "(0,0)");
    EXPECT_EQ(V(CornerBox(mesh, 0, 0, 2).Max), litBefore);
    EXPECT_FALSE(mesh->HasChannel(PlugMeshChannel_UvGroup)) << "one group has no charts to number";
    EXPECT_TRUE(mesh->IsTopologyConsistent());
}

TEST_F(ModelTreeLightMapTest, InstancesArePackedSideBySideAndSamplesTakeOneCellEach)
{
    CPlugModelTree* root = Node(nullptr, ModelTreeLightMap_NoInstance, nullptr);
    CPlugModelMesh* first = Square(Lit);
    CPlugModelMesh* second = Square(Lit);
    Node(root, 0, first);
    Node(root, 1, second);
    // Two instances drawn with a sampled material only: one grid cell each.
    CPlugModelMesh* lampA = Square(Sampled);
    CPlugModelMesh* lampB = Square(Sampled);
    Node(root, 2, lampA);
    Node(Node(root, 3, lampB), ModelTreeLightMap_NoInstance, nullptr);

    ModelTree_TransformTreeGenSolidLightMapUvs(root);

    const SBox a = CornerBox(first, 0, 0, 2);
    const SBox b = CornerBox(second, 0, 0, 2);
    // World area 1 over UV area 1: one world unit per UV unit; the charts sit
    // one world unit apart.
    EXPECT_EQ(V(a.Max - a.Min), "(1,1)");
    EXPECT_EQ(V(b.Max - b.Min), "(1,1)");
    std::vector<std::string> mins = {V(a.Min), V(b.Min)};
    std::sort(mins.begin(), mins.end());
    EXPECT_TRUE((mins == std::vector<std::string>{"(0,0)", "(0,2)"}) ||
                (mins == std::vector<std::string>{"(0,0)", "(2,0)"}))
        << mins[0] << " " << mins[1];
    // Each chart carries its number.
    for (u32 k = 0; k < 2; k++)
    {
        CPlugModelMesh* mesh = k == 0 ? first : second;
        ASSERT_TRUE(mesh->HasChannel(PlugMeshChannel_UvGroup));
        ASSERT_EQ(mesh->UvGroupValues.Count, 1u);
        EXPECT_EQ(mesh->UvGroupValues[0], k);
        EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_UvGroup)[2], 0u);
    }
    // Two flagged groups: a grid of two columns.
    EXPECT_EQ(V(lampA->TexCoords[1][lampA->GetPolygonCorners(0, PlugMeshChannel_UvLayer1)[0]]), "(0,0)");
    EXPECT_EQ(V(lampB->TexCoords[1][lampB->GetPolygonCorners(1, PlugMeshChannel_UvLayer1)[2]]), "(1,0)");
    EXPECT_EQ(Console, "");
}

TEST_F(ModelTreeLightMapTest, ARootWithoutLightMapCoordinatesLeavesTheInstancesAsTheyWere)
{
    CPlugModelMesh* flat = Square(Lit);
    for (GmVec2& uv : flat->TexCoords[0])
        uv = {0.f, 0.f};
    CPlugModelTree* root = Node(nullptr, ModelTreeLightMap_NoInstance, flat);
    CPlugModelMesh* instance = Square(Lit);
    Node(root, 0, instance);
    const std::string before = DumpMesh(*instance);

    ModelTree_TransformTreeGenSolidLightMapUvs(root);

    EXPECT_EQ(DumpMesh(*instance), before);
    EXPECT_EQ(Console, " while transforming TreeGen Solid's LightMapUVs: Root mesh has no LM UVs => abort !!\r\n");
}

TEST_F(ModelTreeLightMapTest, GroupStatisticsWeighWorldAreasByTheMaterialScale)
{
    CPlugMaterial* dense = MaterialWith(LightMapShader());
    dense->ExtraReal = 2.f;
    SModelTreeLightMapGroup group;
    group.Nodes.Add(Node(nullptr, 0, Square(Lit, Sampled)));
    group.Nodes.Add(Node(nullptr, 0, Square(dense)));
    ModelTree_ComputeLightMapGroupStats(group);
    EXPECT_FLOAT_EQ(group.Stats.WorldArea, 1.f + 4.f);
    EXPECT_FLOAT_EQ(group.Stats.UvArea, 2.f);
    EXPECT_EQ(V(group.Stats.UvMin), "(0,0)");
    EXPECT_EQ(V(group.Stats.UvMax), "(1,1)");
    EXPECT_EQ(group.Stats.SingleSample, 1u);
    EXPECT_EQ(group.Stats.ScaleMin, 1.f);
    EXPECT_EQ(group.Stats.ScaleMax, 2.f);
    // A material that is not visible has no lightmap.
    Lit->RenderFlags &= ~(1u << 17);
    dense->RenderFlags &= ~(1u << 17);
    ModelTree_ComputeLightMapGroupStats(group);
    EXPECT_EQ(group.Stats.WorldArea, 0.f);
}

namespace
{

// An indexed-triangle visual over positions with one two-float layer of uvs
// and, when given, a chart per vertex.
CPlugVisualIndexedTriangles* NewVisual(const std::vector<GmVec3>& positions, const std::vector<GmVec2>& uvs,
                                       const std::vector<u16>& indices, const std::vector<u16>& charts = {})
{
    auto* visual = new CPlugVisualIndexedTriangles();
    visual->AddRef();
    ModelTest_FillUvTriangles(visual, positions, uvs, indices, {0.f, 0.f, 1.f}, charts);
    return visual;
}

// Two right triangles of half a unit each, one at u = 0, the other at u = 19:
// 1 UV unit of area over a box of 20, world positions equal to the UVs.
CPlugVisualIndexedTriangles* FarApartTriangles(f32 worldScale)
{
    const std::vector<GmVec2> uvs = {{0, 0}, {1, 0}, {0, 1}, {19, 0}, {20, 0}, {20, 1}};
    std::vector<GmVec3> positions;
    for (const GmVec2& uv : uvs)
        positions.push_back({uv.x * worldScale, uv.y * worldScale, 0.f});
    return NewVisual(positions, uvs, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1});
}

SPlugLightMapRecord Record(CPlugVisual* visual, u32 layer)
{
    SPlugLightMapRecord record;
    record.Location.SetIdentity();
    record.Visual = visual;
    record.Layer = layer;
    return record;
}

} // namespace

TEST_F(ModelTreeLightMapTest, MetersPerUvWeighsTrianglesAndLeavesOutTheStretchedOnes)
{
    // A unit square at half scale in UV: 2 m per UV unit; a third triangle
    // whose UVs collapse cannot give a ratio and is invalid.
    CMwNodRef held(NewVisual({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                             {{0, 0}, {.5f, 0}, {.5f, .5f}, {0, .5f}, {.9f, .9f}, {.9f, .9f}, {.9f, .9f}},
                             {0, 1, 2, 0, 2, 3, 4, 5, 6}));
    held.Get()->Release();
    SPlugMetersPerUv out;
    CFastBuffer<SPlugChartMetersPerUv> charts;
    ASSERT_TRUE(Visual_ComputeMetersPerUv(static_cast<CPlugVisual*>(held.Get()), 0, &out, &charts));
    EXPECT_FLOAT_EQ(out.Ratio, 2.f);
    EXPECT_FLOAT_EQ(out.WorldArea, 1.f);
    EXPECT_FLOAT_EQ(out.UvArea, 0.25f);
    EXPECT_FLOAT_EQ(out.InvalidFraction, 0.5f / 1.5f);
    EXPECT_EQ(charts.Count, 0u) << "the visual keeps no charts";
    EXPECT_FALSE(Visual_ComputeMetersPerUv(static_cast<CPlugVisual*>(held.Get()), 3, &out, &charts))
        << "no such layer";
}

TEST_F(ModelTreeLightMapTest, StatisticsStoreTheDensityTheRangesAndTheCharts)
{
    CMwNodRef held(FarApartTriangles(1.f));
    held.Get()->Release();
    const SPlugLightMapRecord record = Record(static_cast<CPlugVisual*>(held.Get()), 0);
    CPlugSolidGenInfo info;
    CStringLog log;
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, &record, 1, false, nullptr, &log));
    EXPECT_EQ(info.FlagWord, 0x101u) << "lightmap mode 1, computed";
    EXPECT_FLOAT_EQ(info.MetersPerUv, 1.f);
    EXPECT_EQ(std::vector<f32>(info.Ranges[0], info.Ranges[0] + 4), (std::vector<f32>{0.f, 0.f, 20.f, 1.f}));
    ASSERT_EQ(info.Charts.Count, 2u);
    EXPECT_FLOAT_EQ(info.Charts[1].Ratio, 1.f);
    EXPECT_EQ(std::vector<f32>(info.Charts[1].Range, info.Charts[1].Range + 4),
              (std::vector<f32>{19.f, 0.f, 20.f, 1.f}));
    EXPECT_EQ(log.Text, "Only 5 % of LightMap used\r\n");

    // A second visual a hundred times coarser: the density nearer to 1 wins.
    CMwNodRef coarse(FarApartTriangles(100.f));
    coarse.Get()->Release();
    const SPlugLightMapRecord both[2] = {record, Record(static_cast<CPlugVisual*>(coarse.Get()), 0)};
    log.Text.clear();
    ASSERT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, both, 2, false, nullptr, &log));
    EXPECT_FLOAT_EQ(info.MetersPerUv, 1.f);
    EXPECT_EQ(log.Text, "Big Max(Meter/Uv)/Min(Meter/Uv) > 32\r\n");

    // Without records nothing is measured, but the record says it was computed.
    CPlugSolidGenInfo empty;
    EXPECT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&empty, true, 1, nullptr, 0, false, nullptr, &log));
    EXPECT_EQ(empty.FlagWord, 0x100u);
}

TEST_F(ModelTreeLightMapTest, MissingLayersAndCoordinatesOutOfRangeAreBlockingUnlessMaterialsAreStrict)
{
    CMwNodRef held(FarApartTriangles(1.f));
    held.Get()->Release();
    auto* visual = static_cast<CPlugVisual*>(held.Get());
    CPlugSolid2Model solid;
    MwNodBuffer_AddNod(solid.Visuals, visual);
    CStringLog log;
    CPlugSolidGenInfo info;

    // Layer 2 is missing: with strict materials the model just has no lightmap.
    const SPlugLightMapRecord missing = Record(visual, 2);
    EXPECT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 1, &missing, 1, false, &solid, &log));
    EXPECT_EQ(info.FlagWord & 0xFFu, 0u);
    EXPECT_EQ(log.Text, "");
    EXPECT_FALSE(SolidGenInfo_ComputeLightMapStatistics(&info, false, 1, &missing, 1, false, &solid, &log));
    EXPECT_EQ(log.Text, "LightMap MissingMapper\r\n  Visual 0\r\n");

    // Mode 0 checks the range: u reaches 20.
    log.Text.clear();
    const SPlugLightMapRecord wide = Record(visual, 0);
    EXPECT_FALSE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 0, &wide, 1, false, &solid, &log));
    EXPECT_EQ(log.Text, "LightMap OutOfRangeU\r\n  Visual 0\r\n");
    EXPECT_EQ(info.FlagWord & 0xFFu, 0u);

    // Geometry of one sample per object is no charted geometry: not measured.
    log.Text.clear();
    SPlugLightMapRecord sampled = wide;
    sampled.Shader = SampleShader(0);
    EXPECT_TRUE(SolidGenInfo_ComputeLightMapStatistics(&info, true, 0, &sampled, 1, false, &solid, &log));
    EXPECT_EQ(info.FlagWord, 0x100u);
    EXPECT_EQ(log.Text, "");
    solid.Visuals.Clear();
    visual->Release();
}

TEST_F(ModelTreeLightMapTest, ConvertingToASolidPacksTheChartsOfItsOwnCopies)
{
    CPlugModelTree* root = Node(nullptr, ModelTreeLightMap_NoInstance, nullptr);
    CPlugModelMesh* first = Square(Lit);
    CPlugModelMesh* second = Square(Lit);
    Node(root, 0, first);
    Node(root, 1, second);
    const std::string before = V(CornerBox(second, 0, 0, 2).Min);
    CPlugModel* model = Own(new CPlugModel());
    model->SetModelTree(root);

    CrystalConvertParams params;
    CMwNodRef solid(ModelTree_ConvertToSolid(model, &params, nullptr));

    ASSERT_NE(solid.Get(), nullptr);
    for (CPlugModelMesh* mesh : {first, second})
        EXPECT_FALSE(mesh->HasChannel(PlugMeshChannel_UvGroup)) << "the model's own meshes are not charted";
    EXPECT_EQ(V(CornerBox(second, 0, 0, 2).Min), before);
}
