// The Collada reader: primitives, sources and units of small documents, node
// placements, levels named _LOD, the real exported files, and one table of
// broken documents with what each reports.
#include "ColladaReader.h"

#include "MeshConsolidateParams.h"
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A document of one geometry "Geo" (its <mesh> content given) instanced by
// one node "Node" of the scene, with an optional unit and node content.
std::string Document(const std::string& mesh, const std::string& node = "", const std::string& unit = "")
{
    return "<?xml version=\"1.0\"?><COLLADA><asset>" + unit +
           "</asset><library_geometries><geometry id=\"Geo\"><mesh>" + mesh +
           "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"Scene\" "
           "name=\"Root\"><node name=\"Node\">" +
           node +
           "<instance_geometry url=\"#Geo\"/></node></visual_scene></library_visual_scenes>"
           "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>";
}

std::string Source(const char* id, const std::string& values, u32 count)
{
    return std::string("<source id=\"") + id + "\"><float_array count=\"" + std::to_string(count) + "\">" + values +
           "</float_array></source>";
}

// A unit quad in z = 0, its normal, four texture corners.
const std::string QuadSources = Source("pos", "0 0 0  1 0 0  1 1 0  0 1 0", 12) + Source("nrm", "0 0 1", 3) +
                                Source("uv", "0 0 1 0 1 1 0 1", 8) +
                                "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
const std::string QuadInputs = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                               "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>";

std::string QuadPolylist()
{
    return QuadSources + "<polylist count=\"1\" material=\"Mat\">" + QuadInputs +
           "<vcount>4</vcount><p>0 0 0 1 0 1 2 0 2 3 0 3</p></polylist>";
}

class ColladaReaderTest : public ModelEngineTest
{
protected:
    CPlugModel* Read(const std::string& text, u32 noMaterialNames = 0, f32 scale = 1.f)
    {
        CTestSource source(text);
        SColladaImportOptions options;
        options.NoMaterialNames = noMaterialNames;
        options.Scale = scale;
        Log.Text.clear();
        CPlugModel* model = CPlugFileModelCollada_CreateModel(source.Get(), options, &Log, &MergeParams);
        return model ? Own(model) : nullptr;
    }
    // The mesh of the scene's first node.
    CPlugModelMesh* ReadMesh(const std::string& text)
    {
        CPlugModel* model = Read(text);
        return model ? FirstMesh(model->GetModelTree()->GetChild(0)) : nullptr;
    }

    SMeshConsolidateParams MergeParams;
    CTestTextLog Log;
};

TEST_F(ColladaReaderTest, PolylistQuadBecomesTwoTrianglesWithNormalsUvsAndMaterial)
{
    CPlugModel* model = Read(Document(QuadPolylist()));
    ASSERT_NE(model, nullptr) << Log.Text;
    CPlugModelTree* root = model->GetModelTree();
    EXPECT_EQ(MeshIdText(root->Id), "Root");
    ASSERT_EQ(root->Childs.Count, 1u);
    EXPECT_EQ(MeshIdText(root->GetChild(0)->Id), "Node");
    CPlugModelMesh* mesh = FirstMesh(root->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(MeshIdText(mesh->Id), "Geo");
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetPolyCount(), 2u);
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(3), 2u);
    EXPECT_TRUE(mesh->HasChannel(PlugMeshChannel_Normal));
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    EXPECT_EQ(mesh->TexCoords[0].Count, 4u);
    ASSERT_EQ(mesh->GetMaterialCount(), 1u);
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[0].Id), "Mat");
    // Each corner keeps its own position and texture corner.
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32* pos = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        const u32* uv = mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0);
        for (u32 c = 0; c < 3; c++)
            EXPECT_EQ(pos[c], uv[c]);
    }
    EXPECT_EQ(MeshIdText(FirstMesh(Read(Document(QuadPolylist()), 1)->GetModelTree()->GetChild(0))->MaterialSlots[0].Id),
              "NoMat");
}

TEST_F(ColladaReaderTest, TrianglesPolylistAndPolygonsGiveTheSameMesh)
{
    const std::string triangles = QuadSources + "<triangles count=\"2\" material=\"Mat\">" + QuadInputs +
                                  "<p>0 0 0 1 0 1 2 0 2  0 0 0 2 0 2 3 0 3</p></triangles>";
    // <polygons> gives each polygon its own <p>.
    const std::string polygons = QuadSources + "<polygons count=\"1\" material=\"Mat\">" + QuadInputs +
                                 "<p>0 0 0 1 0 1 2 0 2 3 0 3</p></polygons>";
    CPlugModelMesh* fromList = ReadMesh(Document(QuadPolylist()));
    CPlugModelMesh* fromTriangles = ReadMesh(Document(triangles));
    CPlugModelMesh* fromPolygons = ReadMesh(Document(polygons));
    ASSERT_TRUE(fromList && fromTriangles && fromPolygons) << Log.Text;
    EXPECT_EQ(DumpMesh(*fromTriangles), DumpMesh(*fromList));
    EXPECT_EQ(DumpMesh(*fromPolygons), DumpMesh(*fromList));

    const std::string twoPolygons = QuadSources + "<polygons count=\"2\">" + QuadInputs +
                                    "<p>0 0 0 1 0 1 2 0 2</p><p>0 0 0 2 0 2 3 0 3</p></polygons>";
    CPlugModelMesh* mesh = ReadMesh(Document(twoPolygons));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    EXPECT_EQ(mesh->GetPolyCount(), 2u);
    EXPECT_EQ(mesh->GetMaterialCount(), 0u);
    EXPECT_FALSE(mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex));
}

TEST_F(ColladaReaderTest, UnitScalesLengthsButNotNormals)
{
    const std::string node = "<translate>100 0 0</translate><translate>0 50 0</translate>";
    CPlugModel* model = Read(Document(QuadPolylist(), node, "<unit meter=\"0.01\" name=\"centimeter\"/>"), 0, 2.f);
    ASSERT_NE(model, nullptr) << Log.Text;
    CPlugModelTree* child = model->GetModelTree()->GetChild(0);
    ExpectNear(child->Location.trans, {2.f, 1.f, 0.f}, 1e-6f);
    CPlugModelMesh* mesh = FirstMesh(child);
    ExpectNear(mesh->Positions[2], {0.02f, 0.02f, 0.f}, 1e-7f);
    ExpectNear(mesh->Normals[0], {0.f, 0.f, 1.f}, 0.f);

    const std::string matrix = "<translate>5 5 5</translate><matrix>0 -1 0 100  1 0 0 200  0 0 1 300  0 0 0 1</matrix>";
    child = Read(Document(QuadPolylist(), matrix, "<unit meter=\"0.01\"/>"))->GetModelTree()->GetChild(0);
    ExpectNear(child->Location.trans, {1.f, 2.f, 3.f}, 1e-6f);
    ExpectNear(child->Location.rot.GetRow(0), {0.f, -1.f, 0.f}, 0.f);
}

TEST_F(ColladaReaderTest, OnlyTheFirstRotationCounts)
{
    const std::string node = "<rotate>0 0 1 90</rotate><rotate>1 0 0 45</rotate>";
    CPlugModelTree* child = Read(Document(QuadPolylist(), node))->GetModelTree()->GetChild(0);
    GmVec3 x = {1.f, 0.f, 0.f};
    GmVec3_TransformByIso4(x, child->Location);
    ExpectNear(x, {0.f, 1.f, 0.f}, 1e-6f);
}

TEST_F(ColladaReaderTest, TexCoordSetsOfOnePairAreNoLayerAndAFourthIsIgnored)
{
    const std::string sources = QuadSources + Source("one", "0.5 0.5", 2) + Source("uv2", "0 0 2 0 2 2 0 2", 8) +
                                Source("uv3", "0 0 3 0 3 3 0 3", 8) + Source("uv4", "0 0 4 0 4 4 0 4", 8);
    const std::string inputs = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#one\" offset=\"0\" set=\"0\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"0\" set=\"1\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv2\" offset=\"0\" set=\"2\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv3\" offset=\"0\" set=\"3\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv4\" offset=\"0\" set=\"4\"/>";
    CPlugModelMesh* mesh =
        ReadMesh(Document(sources + "<triangles count=\"1\">" + inputs + "<p>0 1 2</p></triangles>"));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 3u);
    ExpectNear({mesh->TexCoords[0][1].x, 0.f, 0.f}, {1.f, 0.f, 0.f}, 0.f);
    ExpectNear({mesh->TexCoords[2][1].x, 0.f, 0.f}, {3.f, 0.f, 0.f}, 0.f);
}

TEST_F(ColladaReaderTest, TwoMeshesOfOneGeometryMergeIntoOne)
{
    const std::string tri = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                            "<p>0 1 2</p></triangles>";
    const std::string text = Document(QuadSources + tri + "</mesh><mesh>" + QuadSources + tri);
    CPlugModelMesh* mesh = ReadMesh(text);
    ASSERT_NE(mesh, nullptr) << Log.Text;
    EXPECT_EQ(MeshIdText(mesh->Id), "Geo");
    EXPECT_EQ(mesh->GetPolyCount(), 2u);
}

TEST_F(ColladaReaderTest, LodNamedNodesBecomeLevels)
{
    const std::string tri = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                            "<p>0 1 2</p></triangles>";
    const std::string text =
        "<COLLADA><library_geometries><geometry id=\"A\"><mesh>" + QuadSources + tri +
        "</mesh></geometry><geometry id=\"B\"><mesh>" + QuadSources + tri +
        "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"S\"><node name=\"Car\">"
        "<node name=\"Car_LOD1\"><translate>0 0 7</translate><instance_geometry url=\"#B\"/></node>"
        "<node name=\"Car_lod0\"><instance_geometry url=\"#A\"/></node>"
        "</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    CPlugModel* model = Read(text);
    ASSERT_NE(model, nullptr) << Log.Text;
    CPlugModelTree* car = model->GetModelTree()->GetChild(0);
    ASSERT_TRUE(ModelTree_GroupLodMeshesByName(model->GetModelTree(), nullptr, 0, 0, &Log));
    EXPECT_EQ(car->Childs.Count, 0u);
    ASSERT_EQ(car->LodMeshes.Count, 1u);
    const auto* lod = static_cast<const CPlugModelLodMesh*>(car->LodMeshes[0]);
    ASSERT_EQ(lod->Levels.Count, 2u);
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0])->Id), "A");
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(lod->Levels[1].Meshes[0])->Id), "B");
    EXPECT_EQ(lod->Levels[1].Distance, 1.f);
    ExpectNear(lod->Levels[1].Locs[0].trans, {0.f, 0.f, 7.f}, 0.f);
}

struct SBrokenDocument
{
    const char* Name;
    std::string Text;
    const char* Message;
};

TEST_F(ColladaReaderTest, BrokenDocumentsGiveAMessageAndNoModel)
{
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>";
    const std::string tri = "<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>";
    const std::string scenes = "<library_visual_scenes><visual_scene id=\"Scene\"><node name=\"N\">"
                               "<instance_geometry url=\"#Geo\"/></node></visual_scene></library_visual_scenes>";
    const std::string geometries =
        "<library_geometries><geometry id=\"Geo\"><mesh>" + QuadSources + tri + "</mesh></geometry></library_geometries>";
    const SBrokenDocument cases[] = {
        {"not xml", "<COLLADA><unclosed></COLLADA>", " : Could not read Collada\r\n"},
        {"no scene", "<COLLADA>" + geometries + scenes + "</COLLADA>", "No scene / sceneinstance found"},
        {"scene first", "<COLLADA><scene><instance_visual_scene url=\"#Scene\"/></scene>" + geometries + scenes +
                            "</COLLADA>",
         "Scene not found #Scene\r\n"},
        {"scene without url", "<COLLADA><scene><instance_visual_scene/></scene></COLLADA>",
         "url attribute not found\r\n"},
        {"no geometry", "<COLLADA>" + scenes + "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>",
         "No scene / sceneinstance found"},
        {"primitive without count", Document(QuadSources + "<triangles>" + vertex + "<p>0 1 2</p></triangles>"),
         "\"count\" attribute not found"},
        {"input without offset",
         Document(QuadSources + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\"/><p>0 1 2</p></triangles>"),
         ""},
        {"no vertex input",
         Document(QuadSources + "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#nrm\" offset=\"0\"/>"
                                "<p>0 0 0</p></triangles>"),
         "Vertex offset not defined"},
        {"polylist without vcount", Document(QuadSources + "<polylist count=\"1\">" + vertex + "<p>0 1 2</p></polylist>"),
         "No vcount elem for polylist"},
        {"empty vcount",
         Document(QuadSources + "<polylist count=\"1\">" + vertex + "<vcount/><p>0 1 2</p></polylist>"),
         "failed to read vcount"},
        {"vcount against count",
         Document(QuadSources + "<polylist count=\"2\">" + vertex + "<vcount>3</vcount><p>0 1 2</p></polylist>"),
         "PolyVertexCount != PolyCount"},
        {"polygon without corners",
         Document(QuadSources + "<polylist count=\"1\">" + vertex + "<vcount>0</vcount><p>0 1 2</p></polylist>"),
         "vcount holds a polygon without corners\r\n"},
        {"empty p", Document(QuadSources + "<triangles count=\"1\">" + vertex + "<p/></triangles>"), "Faile to read p"},
        {"position index beyond the source",
         Document(QuadSources + "<triangles count=\"1\">" + vertex + "<p>0 1 4</p></triangles>"),
         "p holds an index beyond its source\r\n"},
        {"normal index beyond the source",
         Document(QuadSources + "<triangles count=\"1\">" + vertex +
                  "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><p>0 0 1 0 2 1</p></triangles>"),
         "p holds an index beyond its source\r\n"},
        {"index beyond 32 bits",
         Document(QuadSources + "<triangles count=\"1\">" + vertex + "<p>0 1 4294967296</p></triangles>"),
         "p holds an index beyond its source\r\n"},
        {"signed index",
         Document(QuadSources + "<triangles count=\"1\">" + vertex + "<p>0 1 -2</p></triangles>"),
         "p holds an index beyond its source\r\n"},
        {"p shorter than count",
         Document(QuadSources + "<triangles count=\"1000000000\">" + vertex + "<p>0 1 2</p></triangles>"),
         "p holds 1 polygons, \"count\" says 1000000000\r\n"},
        {"p ends inside a polygon",
         Document(QuadSources + "<triangles count=\"2\">" + vertex + "<p>0 1 2 3</p></triangles>"),
         "p ends inside a polygon\r\n"},
        {"huge offset",
         Document(QuadSources + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\" "
                                "offset=\"4294967295\"/><p>0 1 2</p></triangles>"),
         "p ends inside a polygon\r\n"},
        {"float_array count beyond its text",
         Document(Source("pos", "0 0 0 1 0 0 1 1 0", 3000000000u) +
                  "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" + tri),
         "float_array holds 9 values, \"count\" says 3000000000\r\n"},
        {"position count not a multiple of 3",
         Document(Source("pos", "0 0 0 1", 4) +
                  "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" + tri),
         "\"count\" attribute not multiple of 3"},
        {"missing source",
         Document("<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#nowhere\"/></vertices>" + tri),
         "Source not found : #nowhere"},
    };
    for (const SBrokenDocument& c : cases)
    {
        EXPECT_EQ(Read(c.Text), nullptr) << c.Name;
        EXPECT_NE(Log.Text.find(c.Message), std::string::npos) << c.Name << ": " << Log.Text;
    }
}

struct SRealCollada
{
    const char* File;
    u32 Nodes, Materials, Vertices, Triangles, UvLayers;
    GmVec3 Min, Max; // world placement, in metres
};

TEST_F(ColladaReaderTest, RealExportedFilesMatchWhatTheyHold)
{
    // Nodes count the scene root; cameras and lights hold nothing and are gone.
    const SRealCollada files[] = {
        {"cube_triangulate.dae", 2, 1, 8, 12, 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"ConcavePolygon.dae", 2, 1, 64, 64, 0, {-1.146f, 1.6575f, 1.6055f}, {-1.146f, 3.1425f, 3.0905f}},
        {"cube_with_2UVs.DAE", 3, 1, 8, 12, 2, {-0.0254f, -0.0254f, 0.f}, {0.0254f, 0.0254f, 0.0508f}},
        {"duck.dae", 2, 1, 2108, 4212, 1, {}, {}},
    };
    for (const SRealCollada& f : files)
    {
        const std::string bytes = ReadSharedModel(f.File);
        if (bytes.empty())
            GTEST_SKIP() << "the shared models are not here";
        CPlugModel* model = Read(bytes);
        ASSERT_NE(model, nullptr) << f.File << ": " << Log.Text;
        const SModelSummary s = SummarizeModel(model);
        EXPECT_EQ(s.Nodes, f.Nodes) << f.File;
        EXPECT_EQ(s.Meshes, 1u) << f.File;
        EXPECT_EQ(s.Materials, f.Materials) << f.File;
        EXPECT_EQ(s.Vertices, f.Vertices) << f.File;
        EXPECT_EQ(s.Triangles, f.Triangles) << f.File;
        CFastBuffer<CMwNod*> meshes;
        CFastBuffer<GmIso4> locations;
        ModelTree_CollectMeshes(model->GetModelTree(), {}, meshes, locations);
        EXPECT_EQ(static_cast<CPlugModelMesh*>(meshes[0])->PolyFormat.UvLayerCount, f.UvLayers) << f.File;
        if (f.Max.x > f.Min.x)
        {
            ExpectNear(s.Min, f.Min, 1e-4f);
            ExpectNear(s.Max, f.Max, 1e-4f);
        }
    }
}

} // namespace
