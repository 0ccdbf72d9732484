// The Collada reader: primitives, sources and units of small documents, node
// placements, levels named _LOD, the real exported files, and one table of
// broken documents with what each reports.
#include "ColladaReader.h"

#include "ColladaTextLists.h"

#include "ClassicParse.h"
#include "FastStringView.h"
#include "MeshConsolidateParams.h"
#include "MwNodRef.h"
#include "PlugModelTools.h"
#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <tinyxml2.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A document of one geometry "Geo" (its <mesh> content given) instanced by
// one node "Node" of the scene, with an optional unit and node content.
std::string Document(const std::string& mesh, const std::string& node = "", const std::string& unit = "")
{
    // The mesh text is inserted as it is, so a caller can close the mesh element and open a second
    // one inside it. The node text comes before the geometry instance, and an empty unit still
    // leaves an asset element in place.
    return "<?xml version=\"1.0\"?><COLLADA><asset>" + unit +
           "</asset><library_geometries><geometry id=\"Geo\"><mesh>" + mesh +
           "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"Scene\" "
           "name=\"Root\"><node name=\"Node\">" +
           node +
           "<instance_geometry url=\"#Geo\"/></node></visual_scene></library_visual_scenes>"
           "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>";
}

// The count is the number of values, not of points or pairs, and is written without being compared
// with the text. That lets the tests announce more or fewer values than the array holds.
std::string Source(const char* id, const std::string& values, u32 count)
{
    return std::string("<source id=\"") + id + "\"><float_array count=\"" + std::to_string(count) + "\">" + values +
           "</float_array></source>";
}

// A unit quad in z = 0, its normal, four texture corners.
const std::string QuadSources = Source("pos", "0 0 0  1 0 0  1 1 0  0 1 0", 12) + Source("nrm", "0 0 1", 3) +
                                Source("uv", "0 0 1 0 1 1 0 1", 8) +
                                "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
// Each corner takes three numbers from the index list, one for each offset: position, normal,
// texture corner. In these lists the normal index is 0 throughout, since the source holds a single
// normal.
const std::string QuadInputs = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                               "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
                               "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>";

// Four corners with three indices each give the 12 numbers of the list. Position and texture index
// are equal at every corner, which the corner check of the first test relies on.
std::string QuadPolylist()
{
    return QuadSources + "<polylist count=\"1\" material=\"Mat\">" + QuadInputs +
           "<vcount>4</vcount><p>0 0 0 1 0 1 2 0 2 3 0 3</p></polylist>";
}

// A document that must be refused, with a piece of text its log must contain. An empty Message
// matches any log, so such a row checks only that no model comes back and that the log ends its
// line. Message is a bare pointer: a string built at run time must outlive the table.
struct SBrokenDocument
{
    const char* Name;
    std::string Text;
    const char* Message;
};

// Gives each test a read of a document from text, with a fresh log for each read. Tests compare
// the log exactly or search it, and the models they get are handed to the base class through Own,
// so that they do not release them themselves.
class ColladaReaderTest : public ModelEngineTest
{
protected:
    CPlugModel* Read(const std::string& text, u32 noMaterialNames = 0, f32 scale = 1.f)
    {
        CTestSource source(text);
        SColladaImportOptions options;
        options.NoMaterialNames = noMaterialNames;
        options.Scale = scale;
        // Clearing the log here means that Log.Text tells only of the latest read. A test that
        // needs an earlier log must copy it before it reads again.
        Log.Text.clear();
        CPlugModel* model = CPlugFileModelCollada_CreateModel(source.Get(), options, &Log, &MergeParams);
        return model ? Own(model) : nullptr;
    }
    // The mesh of the scene's first node.
    CPlugModelMesh* ReadMesh(const std::string& text)
    {
        // Gives null when the document is refused. A caller checks for that before it looks into
        // the mesh.
        CPlugModel* model = Read(text);
        return model ? FirstMesh(model->GetModelTree()->GetChild(0)) : nullptr;
    }

    // Each document gives no model and its message, a line of its own (the
    // caller's next line never runs on).
    template <size_t N>
    void ExpectRefused(const SBrokenDocument (&cases)[N])
    {
        // Each row is judged by three things: no model, the expected words somewhere in the log,
        // and a log that is empty or ends with a line break. One failing row does not stop the
        // rest.
        for (const SBrokenDocument& c : cases)
        {
            EXPECT_EQ(Read(c.Text), nullptr) << c.Name;
            EXPECT_NE(Log.Text.find(c.Message), std::string::npos) << c.Name << ": " << Log.Text;
            EXPECT_TRUE(Log.Text.empty() || Log.Text.ends_with("\r\n")) << c.Name << ": " << Log.Text;
        }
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
    // The quad is cut into two triangles that reuse its corners, so the four positions stay four.
    // The polygon count by corners then shows that no four-sided polygon is left.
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
        // The document gives position and texture corner the same index at each corner. If cutting
        // the quad reordered one channel and not the other, the two indices would differ here.
        const u32* pos = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        const u32* uv = mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0);
        for (u32 c = 0; c < 3; c++)
            EXPECT_EQ(pos[c], uv[c]);
    }
    // The same document read with NoMaterialNames set keeps its material slot, but the slot is
    // called "NoMat" and not "Mat".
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
    // The triangle list is the quad cut from its first corner, (0, 1, 2) and (0, 2, 3). The dumps
    // can only match if the reader cuts polylists and polygons the same way, so this also fixes
    // the diagonal it chooses.
    CPlugModelMesh* fromList = ReadMesh(Document(QuadPolylist()));
    CPlugModelMesh* fromTriangles = ReadMesh(Document(triangles));
    CPlugModelMesh* fromPolygons = ReadMesh(Document(polygons));
    ASSERT_TRUE(fromList && fromTriangles && fromPolygons) << Log.Text;
    EXPECT_EQ(DumpMesh(*fromTriangles), DumpMesh(*fromList));
    EXPECT_EQ(DumpMesh(*fromPolygons), DumpMesh(*fromList));

    // Each p element is a polygon of its own, so its length alone tells the number of corners: 9
    // numbers at three a corner make a triangle. The count attribute gives the number of p
    // elements.
    const std::string twoPolygons = QuadSources + "<polygons count=\"2\">" + QuadInputs +
                                    "<p>0 0 0 1 0 1 2 0 2</p><p>0 0 0 2 0 2 3 0 3</p></polygons>";
    CPlugModelMesh* mesh = ReadMesh(Document(twoPolygons));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    EXPECT_EQ(mesh->GetPolyCount(), 2u);
}

// A primitive without a "material" is valid Collada: it gets its one slot like
// any other, so that the export finds a material for its polygons.
TEST_F(ColladaReaderTest, PrimitivesWithoutAMaterialGetASlot)
{
    const std::string tri = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                            "<p>0 1 2</p></triangles>";
    const std::string named = "<triangles count=\"1\" material=\"Mat\"><input semantic=\"VERTEX\" "
                              "source=\"#vtx\" offset=\"0\"/><p>0 2 3</p></triangles>";
    // Both settings of the option must give the same name here, because there is no material name
    // to drop. The polygon also needs a material index, not just a slot to exist.
    for (const u32 noMaterialNames : {0u, 1u})
    {
        CPlugModel* model = Read(Document(QuadSources + tri), noMaterialNames);
        ASSERT_NE(model, nullptr) << Log.Text;
        CPlugModelMesh* mesh = FirstMesh(model->GetModelTree()->GetChild(0));
        ASSERT_EQ(mesh->GetMaterialCount(), 1u) << noMaterialNames;
        EXPECT_EQ(MeshIdText(mesh->MaterialSlots[0].Id), "NoMat");
        ASSERT_TRUE(mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex));
        EXPECT_EQ(mesh->PolyMaterialIndices[0], 0u);
    }
    // Beside a named one, each keeps its own slot.
    CPlugModelMesh* mesh = ReadMesh(Document(QuadSources + tri + named));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    // The names are looked up through each polygon's material index. The test therefore fixes
    // which material a polygon gets, but leaves the order of the slots open.
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[mesh->PolyMaterialIndices[0]].Id), "NoMat");
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[mesh->PolyMaterialIndices[1]].Id), "Mat");
}

TEST_F(ColladaReaderTest, UnitScalesLengthsButNotNormals)
{
    const std::string node = "<translate>100 0 0</translate><translate>0 50 0</translate>";
    // The unit 0.01 times the option's scale 2 gives a factor of 0.02. The two translations add up
    // to (100, 50, 0) and become (2, 1, 0), the corner (1, 1, 0) becomes (0.02, 0.02, 0), and the
    // normal must stay exactly as it was.
    CPlugModel* model = Read(Document(QuadPolylist(), node, "<unit meter=\"0.01\" name=\"centimeter\"/>"), 0, 2.f);
    ASSERT_NE(model, nullptr) << Log.Text;
    CPlugModelTree* child = model->GetModelTree()->GetChild(0);
    ExpectNear(child->Location.trans, {2.f, 1.f, 0.f}, 1e-6f);
    CPlugModelMesh* mesh = FirstMesh(child);
    ExpectNear(mesh->Positions[2], {0.02f, 0.02f, 0.f}, 1e-7f);
    ExpectNear(mesh->Normals[0], {0.f, 0.f, 1.f}, 0.f);

    // The matrix applies first, then the translation above it.
    const std::string matrix = "<translate>5 5 5</translate><matrix>0 -1 0 100  1 0 0 200  0 0 1 300  0 0 0 1</matrix>";
    // The matrix's last column is its translation. It adds to the one before it: (5 + 100, 5 +
    // 200, 5 + 300) x 0.01 = (1.05, 2.05, 3.05). The unit does not touch the rotation, whose first
    // row is compared without tolerance.
    child = Read(Document(QuadPolylist(), matrix, "<unit meter=\"0.01\"/>"))->GetModelTree()->GetChild(0);
    ExpectNear(child->Location.trans, {1.05f, 2.05f, 3.05f}, 1e-6f);
    ExpectNear(child->Location.rot.GetRow(0), {0.f, -1.f, 0.f}, 0.f);

    // A unit written with a decimal comma.
    child = Read(Document(QuadPolylist(), "<translate>100 0 0</translate>", "<unit meter=\"0,01\"/>"))
                ->GetModelTree()
                ->GetChild(0);
    // The unit "0,01" must be read as 0.01, so 100 becomes 1. Stopping at the comma would give 0,
    // which the next test shows to be refused.
    ExpectNear(child->Location.trans, {1.f, 0.f, 0.f}, 1e-6f);
    ExpectNear(FirstMesh(child)->Positions[2], {0.01f, 0.01f, 0.f}, 1e-7f);
}

TEST_F(ColladaReaderTest, UnitsThatAreNoLengthAboveZeroAreRefused)
{
    // Zero, negative, unreadable and empty units end the read with no model. The message repeats
    // the attribute as it was written, comma included.
    const SBrokenDocument cases[] = {
        {"zero", Document(QuadPolylist(), "", "<unit meter=\"0\"/>"), "<unit> \"meter\" is \"0\": not a length above 0\r\n"},
        {"zero with a comma", Document(QuadPolylist(), "", "<unit meter=\"0,0\"/>"),
         "<unit> \"meter\" is \"0,0\": not a length above 0\r\n"},
        {"negative", Document(QuadPolylist(), "", "<unit meter=\"-0.01\"/>"),
         "<unit> \"meter\" is \"-0.01\": not a length above 0\r\n"},
        {"unreadable", Document(QuadPolylist(), "", "<unit meter=\"cm\"/>"),
         "<unit> \"meter\" is \"cm\": not a length above 0\r\n"},
        {"empty", Document(QuadPolylist(), "", "<unit meter=\"\"/>"), "<unit> \"meter\" is \"\": not a length above 0\r\n"},
    };
    ExpectRefused(cases);
}

// One row of the composition table: the transform elements, and the place to which they must take
// the point (1, 2, 3). The three different coordinates make a swapped axis or a wrong sign
// visible.
struct SNodeTransform
{
    const char* Name;
    std::string Node; // the node's transform elements
    GmVec3 Point;     // where (1, 2, 3) of the geometry stands
};

// Collada composes a node's transforms in document order: the last one
// written applies to the geometry first.
TEST_F(ColladaReaderTest, NodeTransformsComposeInDocumentOrder)
{
    // In the first row x turns (1, 2, 3) into (1, -3, 2), y turns that into (2, -3, -1) and z
    // gives (3, 2, -1). Translating above a rotation gives (-2, 1, 3) + (10, 0, 0) = (8, 1, 3);
    // with the two exchanged, (11, 2, 3) is turned to (-2, 11, 3). In the last row the translation
    // holds two numbers instead of three: it is skipped, and the scale after it still applies.
    const SNodeTransform cases[] = {
        // Exporters write one rotation an axis: x first, then y, then z.
        {"three rotations", "<rotate>0 0 1 90</rotate><rotate>0 1 0 90</rotate><rotate>1 0 0 90</rotate>",
         {3.f, 2.f, -1.f}},
        {"scale", "<scale>2 3 4</scale>", {2.f, 6.f, 12.f}},
        {"translate, then rotate", "<translate>10 0 0</translate><rotate>0 0 1 90</rotate>", {8.f, 1.f, 3.f}},
        {"rotate, then translate", "<rotate>0 0 1 90</rotate><translate>10 0 0</translate>", {-2.f, 11.f, 3.f}},
        {"translations around a scale", "<translate>1 0 0</translate><scale>2 2 2</scale><translate>1 0 0</translate>",
         {5.f, 4.f, 6.f}},
        {"a matrix after a translation",
         "<translate>5 0 0</translate><matrix>0 -1 0 1  1 0 0 2  0 0 1 3  0 0 0 1</matrix>", {4.f, 3.f, 6.f}},
        {"a scale after a matrix", "<matrix>1 0 0 1  0 1 0 2  0 0 1 3  0 0 0 1</matrix><scale>2 2 2</scale>",
         {3.f, 6.f, 9.f}},
        {"decimal commas",
         "<translate>0,5 0 0</translate><rotate>0 0 1 90,0</rotate><scale>1,5 1 1</scale>", {-1.5f, 1.5f, 3.f}},
        {"a matrix with decimal commas", "<matrix>1 0 0 0,5  0 1 0 0  0 0 1 0  0 0 0 1</matrix>", {1.5f, 2.f, 3.f}},
        {"a text that does not hold its numbers", "<translate>1 2</translate><scale>2 2 2</scale>", {2.f, 4.f, 6.f}},
    };
    for (const SNodeTransform& c : cases)
    {
        CPlugModel* model = Read(Document(QuadPolylist(), c.Node));
        ASSERT_NE(model, nullptr) << c.Name << ": " << Log.Text;
        // The point is transformed in place, so each row needs a new copy of it.
        GmVec3 p = {1.f, 2.f, 3.f};
        GmVec3_TransformByIso4(p, model->GetModelTree()->GetChild(0)->Location);
        SCOPED_TRACE(c.Name);
        ExpectNear(p, c.Point, 1e-5f);
    }

    // A lone matrix is the whole location, as written.
    const std::string matrix = "<matrix>0 -2 0 1  2 0 0 2  0 0 2 3  0 0 0 1</matrix>";
    // The reference points into the model, so it relies on the fixture still holding that model
    // after Read has returned.
    const GmIso4& location = Read(Document(QuadPolylist(), matrix))->GetModelTree()->GetChild(0)->Location;
    ExpectNear(location.rot.GetRow(0), {0.f, -2.f, 0.f}, 0.f);
    ExpectNear(location.rot.GetRow(1), {2.f, 0.f, 0.f}, 0.f);
    ExpectNear(location.rot.GetRow(2), {0.f, 0.f, 2.f}, 0.f);
    ExpectNear(location.trans, {1.f, 2.f, 3.f}, 0.f);

    // A scaled node places its geometry at its size.
    const SModelSummary s =
        SummarizeModel(Read(Document(QuadPolylist(), "<translate>0 0 1</translate><scale>2 3 1</scale>")));
    // The unit quad from (0, 0, 0) to (1, 1, 0) is first scaled to (2, 3, 0) and then lifted by 1.
    // Had the scale been applied after the translation, its z factor of 1 would hide that here,
    // but the composition table above covers that order.
    ExpectNear(s.Min, {0.f, 0.f, 1.f}, 0.f);
    ExpectNear(s.Max, {2.f, 3.f, 1.f}, 0.f);
}

TEST_F(ColladaReaderTest, TexCoordSetsOfOnePairAreNoLayerAndAFourthIsIgnored)
{
    // Set 0 holds a single pair. The sources of the other sets have a different x in their second
    // pair (1, 2, 3 and 4), so a value read from a layer tells which source filled it.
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
    // Set 0 is dropped and does not take up a layer: sets 1, 2 and 3 become layers 0, 1 and 2, and
    // set 4 finds no room. The second corner reads x = 1 in layer 0 and x = 3 in layer 2. The
    // indices 1 and 2, beyond the single pair of set 0, do not fail the read.
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 3u);
    ExpectNear({mesh->TexCoords[0][1].x, 0.f, 0.f}, {1.f, 0.f, 0.f}, 0.f);
    ExpectNear({mesh->TexCoords[2][1].x, 0.f, 0.f}, {3.f, 0.f, 0.f}, 0.f);
}

TEST_F(ColladaReaderTest, TwoMeshesOfOneGeometryMergeIntoOne)
{
    const std::string tri = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                            "<p>0 1 2</p></triangles>";
    // Document puts its argument between one pair of mesh tags, so closing and reopening the tag
    // in the middle gives the geometry two meshes. Each has one triangle, and the merged mesh must
    // hold both under the geometry's own id.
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
    // The nodes are written with level 1 first and level 0 second, and with the suffix in
    // different cases. The number in the name must therefore decide the order of the levels,
    // whatever the order in the document and the case of the letters.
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
    // The reader only builds the tree; this separate step turns the named children into levels. It
    // removes both child nodes from the car and leaves one mesh with two levels on it.
    ASSERT_TRUE(ModelTree_GroupLodMeshesByName(model->GetModelTree(), nullptr, 0, 0, &Log));
    EXPECT_EQ(car->Childs.Count, 0u);
    ASSERT_EQ(car->LodMeshes.Count, 1u);
    const auto* lod = static_cast<const CPlugModelLodMesh*>(car->LodMeshes[0]);
    ASSERT_EQ(lod->Levels.Count, 2u);
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0])->Id), "A");
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(lod->Levels[1].Meshes[0])->Id), "B");
    EXPECT_EQ(lod->Levels[1].Distance, 1.f);
    // The child node that carried the translation is gone after the grouping, so its placement has
    // to live on in the level. Without it the second level would jump to the car's origin.
    ExpectNear(lod->Levels[1].Locs[0].trans, {0.f, 0.f, 7.f}, 0.f);
}

TEST_F(ColladaReaderTest, BrokenDocumentsGiveAMessageAndNoModel)
{
    // The reusable pieces are sound by themselves. A row below breaks one thing in them, so that
    // its message can be tied to that one cause.
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>";
    const std::string tri = "<triangles count=\"1\">" + vertex + "<p>0 1 2</p></triangles>";
    const std::string scenes = "<library_visual_scenes><visual_scene id=\"Scene\"><node name=\"N\">"
                               "<instance_geometry url=\"#Geo\"/></node></visual_scene></library_visual_scenes>";
    const std::string geometries =
        "<library_geometries><geometry id=\"Geo\"><mesh>" + QuadSources + tri + "</mesh></geometry></library_geometries>";
    // Several rows hold numbers that would turn harmless if they wrapped at 32 bits: the index
    // 4294967296 would become 0, and one more than the offset 4294967295 would give a corner of no
    // numbers. Counts of 1000000000 triangles and 3000000000 floats must be compared with the text
    // that is there. The row "scene first" has all its parts, but its scene element comes before
    // the library it names and finds nothing.
    const SBrokenDocument cases[] = {
        {"not xml", "<COLLADA><unclosed></COLLADA>", " : Could not read Collada\r\n"},
        {"no scene", "<COLLADA>" + geometries + scenes + "</COLLADA>", "No scene / sceneinstance found"},
        {"scene first", "<COLLADA><scene><instance_visual_scene url=\"#Scene\"/></scene>" + geometries + scenes +
                            "</COLLADA>",
         "Scene not found #Scene\r\n"},
        {"scene without url", "<COLLADA><scene><instance_visual_scene/></scene></COLLADA>",
         "url attribute not found\r\n"},
        {"no geometry", "<COLLADA>" + scenes + "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>",
         "visual scene \"Scene\" places nothing to import (nodes: 1, <instance_geometry> naming no geometry read: 1, "
         "<instance_controller>: 0, geometries read: 0)\r\n"},
        {"empty geometry library",
         "<COLLADA><library_geometries/>" + scenes + "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>",
         "visual scene \"Scene\" places nothing to import (nodes: 1, <instance_geometry> naming no geometry read: 1, "
         "<instance_controller>: 0, geometries read: 0)\r\n"},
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
    ExpectRefused(cases);
}

// A source read through its accessor: count items of stride values from
// offset, each item made of the named params.
std::string AccessorSource(const char* id, const std::string& values, u32 valueCount, u32 count, u32 stride,
                           u32 offset, const std::string& params)
{
    // Here valueCount is the number of floats in the array and count the number of items the
    // accessor reads from it. The item at index i starts at offset + i x stride. None of these
    // numbers is compared with another here, so a test can describe an accessor that does not fit
    // its array.
    return std::string("<source id=\"") + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(valueCount) + "\">" + values + "</float_array><technique_common><accessor source=\"#" + id +
           "-array\" count=\"" + std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\" offset=\"" +
           std::to_string(offset) + "\">" + params + "</accessor></technique_common></source>";
}

// The ids are fixed: a document using this piece must call its position source "pos", and
// primitives refer to the vertices as "vtx".
const std::string Vertices = "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
// The vertex index sits at offset 0. A primitive with only this input uses one number a corner,
// and each further input either shares that number or takes the next offset.
const std::string VertexInput = "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>";

TEST_F(ColladaReaderTest, SourcesAreReadThroughTheirAccessors)
{
    // Positions from the second value on, with one unnamed param skipped.
    const std::string positions =
        AccessorSource("pos", "99  7 0 0 0  7 1 0 0  7 1 1 0", 13, 3, 4, 1,
                       "<param type=\"float\"/><param name=\"X\"/><param name=\"Y\"/><param name=\"Z\"/>");
    // S, T, P texture coordinates: the third value of each item is not a pair's.
    const std::string uvs = AccessorSource("uv", "0 0 9  1 0 9  1 1 9", 9, 3, 3, 0,
                                           "<param name=\"S\"/><param name=\"T\"/><param name=\"P\"/>");
    // The position accessor starts at value 1 with stride 4, so its items are 7 0 0 0, 7 1 0 0 and
    // 7 1 1 0. The first param has no name, so the 7 is skipped and the points are (0, 0, 0), (1,
    // 0, 0) and (1, 1, 0). The array has 13 values: the skipped 99 and 3 x 4.
    const std::string text = Document(positions + uvs + Vertices + "<triangles count=\"1\">" + VertexInput +
                                      "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/>"
                                      "<p>0 0 1 1 2 2</p></triangles>");
    CPlugModelMesh* mesh = ReadMesh(text);
    ASSERT_NE(mesh, nullptr) << Log.Text;
    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    ExpectNear(mesh->Positions[0], {0.f, 0.f, 0.f}, 0.f);
    ExpectNear(mesh->Positions[2], {1.f, 1.f, 0.f}, 0.f);
    ASSERT_EQ(mesh->TexCoords[0].Count, 3u);
    // Items of three values must give pairs of their first two: (0, 0), (1, 0) and (1, 1). Reading
    // the array simply as pairs would put 9 and 1 in the second entry.
    EXPECT_EQ(mesh->TexCoords[0][1].x, 1.f);
    EXPECT_EQ(mesh->TexCoords[0][2].y, 1.f);

    // An accessor that reads past its array, or has items too narrow for a
    // position, leaves the source unread.
    const std::string beyond = AccessorSource("pos", "0 0 0  1 0 0  1 1 0", 9, 3, 3, 1, "");
    const std::string narrow = AccessorSource("pos", "0 0  1 0  1 1", 6, 3, 2, 0, "");
    const std::string tri = "<triangles count=\"1\">" + VertexInput + "<p>0 1 2</p></triangles>";
    // The first accessor needs 1 + 3 x 3 = 10 values and the array has 9. The second fits its
    // array exactly, but its items of two values cannot hold x, y and z. Both must name the source
    // in the log and end without a model.
    for (const std::string& source : {beyond, narrow})
    {
        EXPECT_EQ(Read(Document(source + Vertices + tri)), nullptr);
        EXPECT_NE(Log.Text.find("source \"pos\": its accessor"), std::string::npos) << Log.Text;
    }
}

// Three nodes of a scene library, the second placing the first twice.
std::string InstancedDocument(const std::string& libraryNodes, const std::string& sceneNodes)
{
    // The library nodes are not part of the scene by themselves; they appear only where an
    // instance_node names them. The single geometry has one triangle, so the number of triangles
    // in a model equals the number of placements.
    return "<COLLADA><library_geometries><geometry id=\"Geo\"><mesh>" + QuadSources +
           "<triangles count=\"1\">" + VertexInput +
           "<p>0 1 2</p></triangles></mesh></geometry></library_geometries><library_nodes>" + libraryNodes +
           "</library_nodes><library_visual_scenes><visual_scene id=\"Scene\">" + sceneNodes +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>";
}

TEST_F(ColladaReaderTest, InstanceNodesPlaceEveryCopy)
{
    const std::string part = "<node id=\"part\" name=\"Part\"><translate>0 0 1</translate>"
                             "<instance_geometry url=\"#Geo\"/></node>";
    const std::string scene = "<node name=\"A\"><translate>10 0 0</translate><instance_node url=\"#part\"/></node>"
                              "<node name=\"B\"><translate>20 0 0</translate><instance_node url=\"#part\"/>"
                              "<instance_node url=\"#part\"/></node>";
    CPlugModel* model = Read(InstancedDocument(part, scene));
    ASSERT_NE(model, nullptr) << Log.Text;
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    // The meshes come in tree order, each with its location in the whole scene. The part's own
    // step of 1 along z is added to that of the node placing it: (10, 0, 0) gives (10, 0, 1), and
    // node B's two copies both stand at (20, 0, 1).
    ModelTree_CollectMeshes(model->GetModelTree(), {}, meshes, locations);
    ASSERT_EQ(meshes.Count, 3u);
    ExpectNear(locations[0].trans, {10.f, 0.f, 1.f}, 0.f);
    ExpectNear(locations[1].trans, {20.f, 0.f, 1.f}, 0.f);
    ExpectNear(locations[2].trans, {20.f, 0.f, 1.f}, 0.f);
    EXPECT_EQ(meshes[0], meshes[2]); // the geometry is shared, not copied
    // The second copy under B is a node of its own with the library node's name, although its mesh
    // is the shared one.
    EXPECT_EQ(MeshIdText(model->GetModelTree()->GetChild(1)->GetChild(1)->Id), "Part");

    // A node of the scene itself can be placed again too.
    const std::string again = "<node id=\"first\" name=\"First\"><instance_geometry url=\"#Geo\"/></node>"
                              "<node name=\"Second\"><translate>5 0 0</translate><instance_node url=\"#first\"/></node>";
    model = Read(InstancedDocument("", again));
    ASSERT_NE(model, nullptr) << Log.Text;
    // The first node counts once where it stands and once more where the second node places it:
    // two triangles from a geometry of one.
    EXPECT_EQ(SummarizeModel(model).Triangles, 2u);
}

// One exporter writes a node holding several geometries: each is placed.
TEST_F(ColladaReaderTest, EveryGeometryInstanceOfANodeIsPlaced)
{
    const std::string tri = "<triangles count=\"1\">" + VertexInput + "<p>0 1 2</p></triangles>";
    const std::string text =
        "<COLLADA><library_geometries><geometry id=\"A\"><mesh>" + QuadSources + tri +
        "</mesh></geometry><geometry id=\"B\"><mesh>" + QuadSources + tri +
        "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"S\"><node name=\"Both\">"
        "<translate>0 0 5</translate><instance_geometry url=\"#A\"/><instance_geometry url=\"#gone\"/>"
        "<instance_geometry url=\"#B\"/><instance_geometry url=\"#A\"/></node></visual_scene>"
        "</library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    CPlugModel* model = Read(text);
    ASSERT_NE(model, nullptr) << Log.Text;
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(model->GetModelTree(), {}, meshes, locations);
    // Four instances are written, but "#gone" names no geometry and is passed over without ending
    // the node. The rest keep their order, A, B, A, and the two placements of A share one mesh
    // object.
    ASSERT_EQ(meshes.Count, 3u);
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(meshes[0])->Id), "A");
    EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(meshes[1])->Id), "B");
    EXPECT_EQ(meshes[2], meshes[0]);
    for (const GmIso4& location : locations)
        ExpectNear(location.trans, {0.f, 0.f, 5.f}, 0.f);
    // The summary counts a shared mesh at each of its places: A twice and B once give three
    // triangles.
    EXPECT_EQ(SummarizeModel(model).Triangles, 3u);
}

// Nodes of a library, each placing the next twice, the last one placing a
// geometry of one polygon of the given corners.
std::string DoublingDocument(u32 levels, u32 corners)
{
    // With n levels the geometry is placed 2 to the power n times, while the text grows by only
    // one node a level. The polygon's corners run through the quad's four vertices again and again
    // (c % 4), so any number of corners stays within the source. A polygon of k corners is cut
    // into k - 2 triangles.
    std::string p, nodes;
    for (u32 c = 0; c < corners; c++)
        p += std::to_string(c % 4) + " ";
    for (u32 i = 0; i < levels; i++)
        nodes += "<node id=\"n" + std::to_string(i) + "\"><instance_node url=\"#n" + std::to_string(i + 1) +
                 "\"/><instance_node url=\"#n" + std::to_string(i + 1) + "\"/></node>";
    nodes += "<node id=\"n" + std::to_string(levels) + "\"><instance_geometry url=\"#Geo\"/></node>";
    return "<COLLADA><library_geometries><geometry id=\"Geo\"><mesh>" + QuadSources + "<polylist count=\"1\">" +
           VertexInput + "<vcount>" + std::to_string(corners) + "</vcount><p>" + p +
           "</p></polylist></mesh></geometry></library_geometries><library_nodes>" + nodes +
           "</library_nodes><library_visual_scenes><visual_scene id=\"Scene\"><node><instance_node url=\"#n0\"/>"
           "</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene>"
           "</COLLADA>";
}

// Every placed copy counts: a small document that places one geometry over
// and over is refused before the copies are made, and a geometry is never
// placed more often than its reference count can hold.
TEST_F(ColladaReaderTest, PlacedCopiesAreCountedBeforeTheyAreMade)
{
    // In the first row 2^18 = 262144 copies x 198 triangles = 51904512, and 262144 x 4 vertices =
    // 1048576. Its tree would have about half a million nodes, below the node limit that the next
    // test checks, so it is the triangle limit that answers. The second row stays far below the
    // triangle limit with 65536 copies of one triangle, but passes the limit of 32767 placements
    // of one geometry.
    const SBrokenDocument cases[] = {
        // 2^18 copies of 198 triangles of 4 vertices.
        {"past the budget", DoublingDocument(18, 200),
         "model too large: the Collada scene places 51904512 triangles and 1048576 vertices, the limit is "
         "50000000\r\n"},
        {"placed too often", DoublingDocument(16, 3), "geometry \"Geo\" is placed 65536 times, the limit is 32767\r\n"},
    };
    ExpectRefused(cases);
    // 2^12 = 4096 copies of one triangle lie below both limits, so the same shape of document must
    // load and give exactly that many.
    CPlugModel* model = Read(DoublingDocument(12, 3));
    ASSERT_NE(model, nullptr) << Log.Text;
    EXPECT_EQ(SummarizeModel(model).Triangles, 4096u);
}

TEST_F(ColladaReaderTest, InstanceNodesThatPlaceTheirOwnAncestorsAreRefused)
{
    // In the second row the loop closes only through two other nodes, A to B to Inner and back to
    // A, so comparing a node with its parent alone would not find it. The message names the node
    // that holds the closing instance. The third row has no loop at all and can only be stopped by
    // counting.
    const SBrokenDocument cases[] = {
        {"itself", InstancedDocument("", "<node id=\"loop\" name=\"Loop\"><instance_geometry url=\"#Geo\"/>"
                                         "<instance_node url=\"#loop\"/></node>"),
         "node \"Loop\": <instance_node url=\"#loop\"> places one of its own ancestors\r\n"},
        {"through another",
         InstancedDocument("<node id=\"a\" name=\"A\"><instance_node url=\"#b\"/></node>"
                           "<node id=\"b\" name=\"B\"><node name=\"Inner\"><instance_node url=\"#a\"/></node></node>",
                           "<node name=\"Top\"><instance_geometry url=\"#Geo\"/><instance_node url=\"#a\"/></node>"),
         "node \"Inner\": <instance_node url=\"#a\"> places one of its own ancestors\r\n"},
        // Each level places the next twice: 2^40 nodes.
        {"doubling", [] {
             // The nodes n0 to n39 each place the next one twice, and n40 ends the chain with the
             // geometry. The text holds 41 library nodes; building them out would take more than
             // 2^40, so the limit has to act before or during the expansion.
             std::string nodes;
             for (int i = 0; i < 40; i++)
                 nodes += "<node id=\"n" + std::to_string(i) + "\"><instance_node url=\"#n" + std::to_string(i + 1) +
                          "\"/><instance_node url=\"#n" + std::to_string(i + 1) + "\"/></node>";
             nodes += "<node id=\"n40\"><instance_geometry url=\"#Geo\"/></node>";
             return InstancedDocument(nodes, "<node><instance_node url=\"#n0\"/></node>");
         }(),
         "the scene places more than 1048576 nodes\r\n"},
    };
    ExpectRefused(cases);
    // An unknown url is one line, and the rest of the scene is read.
    CPlugModel* model =
        Read(InstancedDocument("", "<node name=\"N\"><instance_geometry url=\"#Geo\"/><instance_node url=\"#gone\"/></node>"));
    // An instance naming an unknown node is reported but does not fail the read, because the node
    // still has a geometry of its own. The exact comparison of the log shows that nothing else was
    // said.
    ASSERT_NE(model, nullptr) << Log.Text;
    EXPECT_EQ(Log.Text, "node \"N\": <instance_node url=\"#gone\"> names no node\r\n");
}

TEST_F(ColladaReaderTest, PrimitivesNotReadAreNamedWithTheirGeometry)
{
    const std::string strips = "<tristrips count=\"1\">" + VertexInput + "<p>0 1 2 3</p></tristrips>"
                               "<tristrips count=\"1\">" + VertexInput + "<p>0 1 2 3</p></tristrips>"
                               "<lines count=\"1\">" + VertexInput + "<p>0 1</p></lines>"
                               "<trifans count=\"1\">" + VertexInput + "<p>0 1 2 3</p></trifans>"
                               "<linestrips count=\"1\">" + VertexInput + "<p>0 1 2</p></linestrips>";
    // Four kinds of primitive are present and none can be read, so the geometry itself is not read
    // and the scene's instance finds nothing to place.
    EXPECT_EQ(Read(Document(QuadSources + strips)), nullptr);
    // There is one line for each kind with its number, not one for each element. The lines follow
    // an order of their own: the fans are reported before the lines although the document has them
    // after.
    EXPECT_EQ(Log.Text, "geometry \"Geo\": 2 <tristrips> not read (only triangles, polylist and polygons are)\r\n"
                        "geometry \"Geo\": 1 <trifans> not read (only triangles, polylist and polygons are)\r\n"
                        "geometry \"Geo\": 1 <lines> not read (only triangles, polylist and polygons are)\r\n"
                        "geometry \"Geo\": 1 <linestrips> not read (only triangles, polylist and polygons are)\r\n"
                        "visual scene \"Scene\" places nothing to import (nodes: 1, <instance_geometry> naming no "
                        "geometry read: 1, <instance_controller>: 0, geometries read: 0)\r\n");

    // The controller's skin names a geometry that the document does not contain. The closing line
    // therefore counts the instance as a controller (1) and not as an instance_geometry (0).
    const std::string skinned = "<COLLADA><library_controllers><controller id=\"skin\"><skin source=\"#Body-mesh\"/>"
                                "</controller></library_controllers><library_visual_scenes><visual_scene id=\"S\"><node name=\"Body\">"
                                "<instance_controller url=\"#skin\"/></node></visual_scene></library_visual_scenes>"
                                "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
    EXPECT_EQ(Read(skinned), nullptr);
    EXPECT_EQ(Log.Text, "node \"Body\": <instance_controller url=\"#skin\"> of geometry \"#Body-mesh\" not read (it names "
                        "no skin or morph of a geometry read)\r\n"
                        "visual scene \"S\" places nothing to import (nodes: 1, <instance_geometry> naming no geometry "
                        "read: 0, <instance_controller>: 1, geometries read: 0)\r\n");
}

// A triangle "Static" placed by the node "Prop", and a quad "Body" of two
// triangles, whose normal is (0.6, 0.8, 0), placed by the node "Rig" through
// the <instance_controller> of url among the controllers given.
std::string RiggedDocument(const std::string& controllers, const std::string& url, const std::string& asset = "")
{
    // The body's normal (0.6, 0.8, 0) has length 1 and is slanted on purpose. A normal along one
    // axis would look the same after a stretch along x, whichever way it was transformed.
    const std::string body = Source("pos", "0 0 0  1 0 0  1 1 0  0 1 0", 12) + Source("nrm", "0.6 0.8 0", 3) +
                             Vertices + "<triangles count=\"2\">" + VertexInput +
                             "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
                             "<p>0 0 1 0 2 0  0 0 2 0 3 0</p></triangles>";
    // The scene's children have a fixed order, Prop first and Rig second, and PlaceBody takes the
    // second by its index. Prop places its triangle in each document, so a model can come back
    // even when the controller gives nothing.
    return "<COLLADA><asset>" + asset + "</asset><library_geometries><geometry id=\"Static\"><mesh>" +
           Source("pos", "0 0 0  1 0 0  0 0 1", 9) + Vertices + "<triangles count=\"1\">" + VertexInput +
           "<p>0 1 2</p></triangles></mesh></geometry><geometry id=\"Body\"><mesh>" + body +
           "</mesh></geometry></library_geometries><library_controllers>" + controllers +
           "</library_controllers><library_visual_scenes><visual_scene id=\"Scene\"><node name=\"Prop\">"
           "<instance_geometry url=\"#Static\"/></node><node name=\"Rig\"><instance_controller url=\"" +
           url + "\"><skeleton>#Root</skeleton></instance_controller></node></visual_scene></library_visual_scenes>"
           "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>";
}

std::string SkinController(const char* id, const char* source, const std::string& bindShape)
{
    // The joints and weights are empty shells: the reader places the mesh without them. The source
    // is either a geometry's url or that of another controller, and the bind shape may be left out
    // with an empty string.
    return std::string("<controller id=\"") + id + "\"><skin source=\"" + source + "\">" + bindShape +
           "<source id=\"joints\"/><joints/><vertex_weights count=\"4\"/></skin></controller>";
}

const std::string Morph = "<controller id=\"morph\"><morph source=\"#Body\" method=\"NORMALIZED\"><targets/></morph>"
                          "</controller>";
// Twice as wide and 10 up.
const std::string BindShape = "<bind_shape_matrix>2 0 0 0  0 1 0 10  0 0 1 0  0 0 0 1</bind_shape_matrix>";

// The body's placed copy: its corners and its one normal as the merge of the
// tree's meshes at their places gives them.
struct SPlacedBody
{
    SModelSummary Summary;
    GmVec3 Normal;
};

SPlacedBody PlaceBody(CPlugModel* model)
{
    // The summary covers the whole model, while the normal is taken from the Rig branch alone.
    // Otherwise the static triangle could supply the normal being tested.
    SPlacedBody placed{SummarizeModel(model), {}};
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(model->GetModelTree()->GetChild(1), {}, meshes, locations);
    SMeshConsolidateParams params;
    CMwNodRef merged(CPlugModelTools::MeshMerge(reinterpret_cast<CPlugModelMesh* const*>(meshes.Items), meshes.Count,
                                                locations.Items, 0, &params));
    const auto* mesh = static_cast<const CPlugModelMesh*>(merged.Get());
    // If the merge gives nothing, or a mesh without normals, the normal stays (0, 0, 0) and the
    // caller's comparison fails instead of the read going out of bounds.
    if (mesh && mesh->Normals.Count)
        placed.Normal = mesh->Normals[0];
    return placed;
}

// A skinned or morphed mesh is placed as an <instance_geometry> would place
// it, a skin at its bind shape: positions by the matrix (its translation in
// the unit), normals by its inverse transpose. One line says what is left.
TEST_F(ColladaReaderTest, AControllerPlacesItsGeometryAtItsBindPose)
{
    const std::string skinLine = "node \"Rig\": <instance_controller url=\"#skin\"> places geometry \"Body\" at its "
                                 "bind pose; the skin's weights are not imported\r\n";
    // (2, 1, 1) through the inverse transpose: (0.3, 0.8, 0), normalised.
    const GmVec3 bound = {0.3f / std::sqrt(0.73f), 0.8f / std::sqrt(0.73f), 0.f};
    // The bind shape takes the body's far corner (1, 1, 0) to (2, 11, 0); the z of 1 in the bounds
    // and the corner at the origin come from the static triangle. With half a metre a unit the
    // same corner is (1, 5.5, 0.5) in the bounds, so the matrix's 10 is scaled to 5 as well. The
    // normal is the same in both rows, since the unit does not touch it. In the last row the skin
    // leads to a morph, which leads to the body.
    const struct
    {
        const char* Name;
        std::string Controllers;
        const char* Url;
        std::string Unit;
        GmVec3 Min, Max, Normal;
        std::string Line;
    } Cases[] = {
        {"skin with a bind shape", SkinController("skin", "#Body", BindShape), "#skin", "", {0.f, 0.f, 0.f},
         {2.f, 11.f, 1.f}, bound, skinLine},
        {"in half metres", SkinController("skin", "#Body", BindShape), "#skin", "<unit meter=\"0.5\"/>",
         {0.f, 0.f, 0.f}, {1.f, 5.5f, 0.5f}, bound, skinLine},
        {"skin without a bind shape", SkinController("skin", "#Body", ""), "#skin", "", {0.f, 0.f, 0.f},
         {1.f, 1.f, 1.f}, {0.6f, 0.8f, 0.f}, skinLine},
        {"morph", Morph, "#morph", "", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0.6f, 0.8f, 0.f},
         "node \"Rig\": <instance_controller url=\"#morph\"> places geometry \"Body\", the base of its morph; the "
         "morph's targets are not imported\r\n"},
        {"skin of a morph", Morph + SkinController("skin", "#morph", BindShape), "#skin", "", {0.f, 0.f, 0.f},
         {2.f, 11.f, 1.f}, bound, skinLine},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugModel* model = Read(RiggedDocument(c.Controllers, c.Url, c.Unit));
        ASSERT_NE(model, nullptr) << Log.Text;
        EXPECT_EQ(Log.Text, c.Line);
        const SPlacedBody placed = PlaceBody(model);
        // Two meshes and three triangles mean the static triangle and the body's two, each placed
        // once. A body also placed at its unbound position would be counted here.
        EXPECT_EQ(placed.Summary.Meshes, 2u);
        EXPECT_EQ(placed.Summary.Triangles, 3u);
        ExpectNear(placed.Summary.Min, c.Min, 1e-6f);
        ExpectNear(placed.Summary.Max, c.Max, 1e-5f);
        ExpectNear(placed.Normal, c.Normal, 1e-6f);
        // The geometry read is the one mesh a controller and an instance share.
        EXPECT_EQ(MeshIdText(FirstMesh(model->GetModelTree()->GetChild(1))->Id), "Body");
    }
}

TEST_F(ColladaReaderTest, AControllerThatPlacesNothingReadIsOneLine)
{
    // In most rows a model still comes back, because Prop has its own geometry, and the log
    // explains what the controller lacked. The skin that names itself must end in a message and
    // not in an endless search. A bind shape with too few numbers is ignored, but 1e39 does not
    // fit a float and refuses the whole document.
    const struct
    {
        const char* Name;
        std::string Controllers;
        const char* Url;
        bool Reads;
        std::string Line;
    } Cases[] = {
        {"no such controller", "", "#skin", true,
         "node \"Rig\": <instance_controller url=\"#skin\"> of geometry \"\" not read (it names no skin or morph of a "
         "geometry read)\r\n"},
        {"no such geometry", SkinController("skin", "#Gone", ""), "#skin", true,
         "node \"Rig\": <instance_controller url=\"#skin\"> of geometry \"#Gone\" not read (it names no skin or morph "
         "of a geometry read)\r\n"},
        {"a skin of itself", SkinController("skin", "#skin", ""), "#skin", true,
         "node \"Rig\": <instance_controller url=\"#skin\"> of geometry \"#skin\" not read (it names no skin or morph "
         "of a geometry read)\r\n"},
        {"a short bind shape",
         SkinController("skin", "#Body", "<bind_shape_matrix>2 0 0 0  0 1 0 10</bind_shape_matrix>"), "#skin", true,
         "controller \"skin\": <bind_shape_matrix> does not hold 16 numbers: the skin is placed without it\r\n"
         "node \"Rig\": <instance_controller url=\"#skin\"> places geometry \"Body\" at its bind pose; the skin's "
         "weights are not imported\r\n"},
        {"a bind shape not finite",
         SkinController("skin", "#Body", "<bind_shape_matrix>1 0 0 0  0 1 0 1e39  0 0 1 0  0 0 0 1</bind_shape_matrix>"),
         "#skin", false, "controller \"skin\": <bind_shape_matrix> holds a number that is not finite\r\n"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugModel* model = Read(RiggedDocument(c.Controllers, c.Url));
        EXPECT_EQ(model != nullptr, c.Reads) << Log.Text;
        EXPECT_EQ(Log.Text, c.Line);
        // The row with the short bind shape is left out because its body is still placed, which
        // adds two triangles to the static one.
        if (model && std::string(c.Name) != "a short bind shape")
        {
            EXPECT_EQ(SummarizeModel(model).Triangles, 1u) << "the static part alone";
        }
    }
}

// A box 1 x 2 x 3 moved by (1, 2, 3), in half metres, its top's normal +Z:
// the document's up axis turns every placed position and normal, after the
// unit, so that its up becomes the engine's +Y.
TEST_F(ColladaReaderTest, TheUpAxisTurnsEveryPlacedPositionAndNormal)
{
    // The three bits of i choose the corner: bit 0 gives x = 1, bit 1 gives y = 2 and bit 2 gives
    // z = 3. Corner 6, for example, is (0, 2, 3), and corners 4 to 7 form the top.
    std::string corners;
    for (u32 i = 0; i < 8; i++)
        corners += std::to_string(i & 1) + " " + std::to_string((i & 2) ? 2 : 0) + " " + std::to_string((i & 4) ? 3 : 0) + "  ";
    const std::string box = Source("pos", corners, 24) + Source("nrm", "0 0 1", 3) + Vertices +
                            "<triangles count=\"2\">" + VertexInput +
                            "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><p>4 0 5 0 7 0  4 0 7 0 6 0</p>"
                            "</triangles><triangles count=\"1\">" + VertexInput +
                            "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><p>0 0 3 0 1 0</p></triangles>";
    // After the translation and the unit the box runs from (0.5, 1, 1.5) to (1, 2, 3). Z_UP maps
    // (x, y, z) to (x, z, -y), so y from 1 to 2 becomes z from -2 to -1. X_UP maps it to (-y, x,
    // z), which leaves the +Z normal as it is. Line breaks and spaces around the name are ignored,
    // and an unknown name is reported and treated as Y_UP.
    const struct
    {
        const char* Axis; // null: no <up_axis>
        GmVec3 Min, Max, Normal;
        std::string Line;
    } Cases[] = {
        {nullptr, {0.5f, 1.f, 1.5f}, {1.f, 2.f, 3.f}, {0.f, 0.f, 1.f}, ""},
        {"Y_UP", {0.5f, 1.f, 1.5f}, {1.f, 2.f, 3.f}, {0.f, 0.f, 1.f}, ""},
        {"Z_UP", {0.5f, 1.5f, -2.f}, {1.f, 3.f, -1.f}, {0.f, 1.f, 0.f}, ""},
        {"\n  Z_UP ", {0.5f, 1.5f, -2.f}, {1.f, 3.f, -1.f}, {0.f, 1.f, 0.f}, ""},
        {"X_UP", {-2.f, 0.5f, 1.5f}, {-1.f, 1.f, 3.f}, {0.f, 0.f, 1.f}, ""},
        {"W_UP", {0.5f, 1.f, 1.5f}, {1.f, 2.f, 3.f}, {0.f, 0.f, 1.f},
         "<up_axis> \"W_UP\" is none of X_UP, Y_UP and Z_UP: taken as Y_UP\r\n"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Axis ? c.Axis : "none");
        const std::string asset =
            "<unit meter=\"0.5\"/>" + (c.Axis ? std::string("<up_axis>") + c.Axis + "</up_axis>" : std::string());
        CPlugModel* model = Read(Document(box, "<translate>1 2 3</translate>", asset));
        ASSERT_NE(model, nullptr) << Log.Text;
        EXPECT_EQ(Log.Text, c.Line);
        const SModelSummary s = SummarizeModel(model);
        // No tolerance is given. The coordinates are multiples of one half, which a float holds
        // exactly, and a quarter turn should only exchange axes and signs; a turn built from
        // rounded sines would show up here.
        ExpectNear(s.Min, c.Min, 0.f);
        ExpectNear(s.Max, c.Max, 0.f);
        CFastBuffer<CMwNod*> meshes;
        CFastBuffer<GmIso4> locations;
        ModelTree_CollectMeshes(model->GetModelTree(), {}, meshes, locations);
        ASSERT_EQ(meshes.Count, 1u);
        SMeshConsolidateParams params;
        // The normal is read after a merge at the mesh's place in the scene, since the mesh itself
        // may keep the document's axes and leave the turn to its location.
        CMwNodRef placed(CPlugModelTools::MeshMerge(reinterpret_cast<CPlugModelMesh* const*>(meshes.Items), 1,
                                                    locations.Items, 0, &params));
        ASSERT_NE(placed.Get(), nullptr);
        ExpectNear(static_cast<CPlugModelMesh*>(placed.Get())->Normals[0], c.Normal, 0.f);
    }
}

TEST_F(ColladaReaderTest, FloatArraysTakeDecimalCommasAndCountValues)
{
    const std::string tri = Vertices + "<triangles count=\"1\">" + VertexInput + "<p>0 1 2</p></triangles>";
    // Forms the list reader has always taken keep their values.
    CPlugModelMesh* mesh = ReadMesh(Document(Source("pos", "+1 0x10 12abc .5 -.5 5. 1E2 -0 1e-50 abc 2", 9) + tri));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    // A leading plus is accepted, 0x10 is read as 16, and 12abc gives the 12 in front of its
    // letters.
    ExpectNear(mesh->Positions[0], {1.f, 16.f, 12.f}, 0.f);
    ExpectNear(mesh->Positions[1], {0.5f, -0.5f, 5.f}, 0.f);
    // The text has eleven tokens for nine values. Of -0, 1e-50 and abc only one may give a value,
    // a zero, because the 2 at the end must land in the ninth place. A token that gives no value
    // does not count as 0.
    ExpectNear(mesh->Positions[2], {100.f, 0.f, 2.f}, 0.f);

    // The comma belongs to the number and does not separate two of them. Splitting at the four
    // commas would make 13 values out of these nine.
    mesh = ReadMesh(Document(Source("pos", "0,000000 0 0  1,500000 0 -0,25  1 1,5 0", 9) + tri));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    ExpectNear(mesh->Positions[1], {1.5f, 0.f, -0.25f}, 0.f);
    EXPECT_EQ(mesh->Positions[2].y, 1.5f);

    // More values than "count": the first "count" are read.
    mesh = ReadMesh(Document(Source("pos", "0 0 0  1 0 0  1 1 0  7 7 7", 9) + tri));
    // The three values beyond the count would have made a fourth vertex at (7, 7, 7). They are
    // dropped with a line in the log, whereas too few values, as in the next read, give no model.
    ASSERT_NE(mesh, nullptr) << Log.Text;
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(Log.Text, "source \"pos\": float_array holds 12 values, \"count\" says 9: the last 3 are not read\r\n");

    EXPECT_EQ(Read(Document(Source("pos", "0 0 0  1 0 0", 9) + tri)), nullptr);
    EXPECT_NE(Log.Text.find("source \"pos\": float_array holds 6 values, \"count\" says 9\r\n"), std::string::npos)
        << Log.Text;
}

// A strip of quads long enough that its lists are converted on several
// threads (each quad writes more than 20 bytes of positions), its positions
// (x, y, 0.25) and its triangles written as given.
struct SLongStrip
{
    // The number of quads is derived from the size at which a list is split, so the strip still
    // passes it if that size changes. The additional 1000 quads cover the short numbers at the
    // start of the text.
    static constexpr u32 Quads = u32(ColladaText_DefaultSplit.MinBytes / 20) + 1000;
    // There is one more column of vertices than there are quads, with two vertices of three values
    // in each column.
    static constexpr u32 Reals = 6 * (Quads + 1);
    // Two vertices a column, counted from 0: 2 x (Quads + 1) - 1.
    static constexpr u32 LastVertex = 2 * Quads + 1;
    std::string Positions;
    std::string Indices;

    SLongStrip()
    {
        // Column i writes vertex 2i at y = 0 and vertex 2i + 1 at y = 1. The loop includes i =
        // Quads, because the last quad needs its right-hand column.
        for (u32 i = 0; i <= Quads; i++)
            Positions += std::to_string(i) + " 0 0.25 " + std::to_string(i) + " 1 0.25\n";
        for (u32 i = 0; i < Quads; i++)
        {
            // The left column holds a and b, the right one c and d. The two triangles are (a, c,
            // b) and (b, c, d), so quad 0 is written as 0 2 1 and 1 2 3.
            const u32 a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            Indices += std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b) + "  " + std::to_string(b) +
                       " " + std::to_string(c) + " " + std::to_string(d) + "\n";
        }
    }
    // The document, with the last occurrence of what replaced by with in the
    // positions (in the indices with inIndices).
    std::string Document(const char* what = nullptr, const char* with = nullptr, bool inIndices = false) const
    {
        // The replacement works on copies, so one strip can serve many broken documents.
        std::string positions = Positions, indices = Indices;
        std::string& text = inIndices ? indices : positions;
        // The search runs from the end. A short piece such as 0.25 hits the last value, while a
        // longer one that occurs only near the start reaches an early value. The piece must occur
        // in the text: replace throws when rfind finds nothing.
        if (what)
            text.replace(text.rfind(what), std::strlen(what), with);
        // The leading colons are needed because the member function of the same name hides the one
        // at file level.
        return ::Document(Source("pos", positions, Reals) + Vertices + "<triangles count=\"" +
                          std::to_string(2 * Quads) + "\">" + VertexInput + "<p>" + indices + "</p></triangles>");
    }
};

TEST_F(ColladaReaderTest, LongListsReadAsShortOnes)
{
    const SLongStrip strip;
    // Without these two checks a change of the split size could leave both lists on the short
    // path, and the test would go on passing without touching what it is for.
    ASSERT_GT(strip.Positions.size(), ColladaText_DefaultSplit.MinBytes);
    ASSERT_GT(strip.Indices.size(), ColladaText_DefaultSplit.MinBytes);
    CPlugModelMesh* mesh = ReadMesh(strip.Document());
    ASSERT_NE(mesh, nullptr) << Log.Text;
    ASSERT_EQ(mesh->GetVertexCount(), 2 * (SLongStrip::Quads + 1));
    // Vertex v lies in column v / 2 and row v % 2, so vertex 7 is (3, 1, 0.25). Checking each one
    // finds a piece of the list that was stored at the wrong place or read twice.
    for (u32 v = 0; v < mesh->GetVertexCount(); v++)
        ASSERT_EQ(V(mesh->Positions[v]), V(GmVec3{f32(v / 2), f32(v % 2), 0.25f})) << v;
    ASSERT_EQ(mesh->GetPolyCount(), 2 * SLongStrip::Quads);
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        // Polygons 2k and 2k + 1 belong to quad k, whose first vertex is also 2k; clearing the
        // lowest bit gives it. Polygon 5 belongs to the quad starting at vertex 4 and must be (5,
        // 6, 7).
        const u32 a = p & ~1u;
        const u32 expected[2][3] = {{a, a + 2, a + 1}, {a + 1, a + 2, a + 3}};
        for (u32 k = 0; k < 3; k++)
            ASSERT_EQ(corners[k], expected[p % 2][k]) << p;
    }

    // What goes wrong early or late in a long list is told as in a short one.
    const std::string values = std::to_string(SLongStrip::Reals);
    const std::string last = std::to_string(SLongStrip::LastVertex);
    const std::string beyond = std::to_string(SLongStrip::LastVertex + 1);
    // A token that is no number gives no value, so the list comes out one short whether the token
    // stands early or late. The string has to stay alive while the table below holds a pointer to
    // its text.
    const std::string oneShort = "source \"pos\": float_array holds " + std::to_string(SLongStrip::Reals - 1) +
                                 " values, \"count\" says " + values + "\r\n";
    // The same mistake is placed once near the start and once at the end, so that it falls into
    // different parts of a divided list. The reported totals must be those of the whole list, not
    // of one part. In the last row the x removes one index, and the final triangle is left with
    // two corners.
    const SBrokenDocument broken[] = {
        {"a late value that is no real", strip.Document("0.25", "x"), oneShort.c_str()},
        {"an early value that is no real", strip.Document("1 0 0.25 1 1", "1 0 x 1 1"), oneShort.c_str()},
        {"a late value not finite", strip.Document("0.25", "1e39"), "float_array holds a number that is not finite"},
        {"an early value not finite", strip.Document("1 0 0.25 1 1", "1 0 inf 1 1"),
         "float_array holds a number that is not finite"},
        {"a late index beyond the positions", strip.Document(last.c_str(), beyond.c_str(), true),
         "p holds an index beyond its source"},
        {"an early index beyond the positions", strip.Document("0 2 1 ", (beyond + " 2 1 ").c_str(), true),
         "p holds an index beyond its source"},
        {"a signed index", strip.Document(last.c_str(), "-1", true), "p holds an index beyond its source"},
        {"an index that is no natural", strip.Document(last.c_str(), "x", true), "p ends inside a polygon"},
    };
    ExpectRefused(broken);
    // A value cut in two is one value too many.
    ASSERT_NE(ReadMesh(strip.Document("0.25", "0. 25")), nullptr) << Log.Text;
    // The piece "0. 25" gives two values, 0 and 25. The first takes the place of the last
    // coordinate and the second is left over, which is reported but does not fail the read.
    EXPECT_EQ(Log.Text, "source \"pos\": float_array holds " + std::to_string(SLongStrip::Reals + 1) +
                            " values, \"count\" says " + values + ": the last 1 are not read\r\n");
}

TEST_F(ColladaReaderTest, FloatArraysReadEveryValueAsTheEngineListReaderDoes)
{
    // Every form exporters write, and the edges of the float range: each value
    // must be the engine's own real parse of its token, bit for bit.
    std::mt19937 random(44);
    // The generator has a fixed seed, so a run can be repeated. The exponents reach down to
    // 10^-40, below the smallest normal float, and the factor of at most 1 keeps 10^38 within the
    // float range; a value that overflowed would fail the whole read.
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 38);
    const char* const formats[] = {"%.9g", "%g", "%e", "%.17g", "%.3f", "%.0f", "%E", "%.12e"};
    std::vector<std::string> tokens = {"1e-40", "-1.401298464e-45", "3.4028234e38", "1.17549435e-38", "0.1", "-0.0",
                                       "00012.5000", "5e0", "1.", "-.75", "7E-3", "123456789012345678901234567890"};
    // The formats take turns by the number of tokens already there. The total of 3000 is divisible
    // by 3, as an array of positions must be, and gives 1000 vertices.
    while (tokens.size() < 3000)
    {
        char text[64];
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        std::snprintf(text, sizeof(text), formats[tokens.size() % std::size(formats)], value);
        tokens.push_back(text);
    }
    std::string values;
    // Spaces are mixed with line breaks followed by tabs, so the reader also has to skip runs of
    // different white space.
    for (const std::string& token : tokens)
        values += token + (values.size() % 7 == 0 ? "\n\t" : " ");
    const u32 count = u32(tokens.size());
    const std::string text = Document(Source("pos", values, count) + Vertices + "<triangles count=\"1\">" +
                                      VertexInput + "<p>0 1 2</p></triangles>");
    CPlugModelMesh* mesh = ReadMesh(text);
    ASSERT_NE(mesh, nullptr) << Log.Text;
    ASSERT_EQ(mesh->GetVertexCount() * 3, count);
    for (u32 i = 0; i < count; i++)
    {
        f32 expected = 0.f;
        ASSERT_TRUE(FastString_ParseReal(CFastStringView(tokens[i].data(), u32(tokens[i].size())), &expected))
            << tokens[i];
        // Value i belongs to vertex i / 3 and to its component i % 3: value 7 is the y of vertex
        // 2.
        const f32 read = (&mesh->Positions[i / 3].x)[i % 3];
        // Comparing the bytes tells -0 from 0 and allows no rounding difference, both of which an
        // ordinary float comparison could let pass.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof(f32)), 0) << tokens[i] << ": " << read << " " << expected;
    }
}

TEST_F(ColladaReaderTest, NumbersThatAreNotFiniteFailTheRead)
{
    const std::string tri = "<triangles count=\"1\">" + VertexInput +
                            "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"0\"/>"
                            "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"0\" set=\"0\"/><p>0 1 2</p></triangles>";
    // Each case replaces one of the three lists and keeps the other two sound, so the message must
    // name exactly that source.
    const auto withSources = [&](const std::string& pos, const std::string& nrm, const std::string& uv) {
        return Source("pos", pos, 9) + Source("nrm", nrm, 9) + Source("uv", uv, 6) + Vertices + tri;
    };
    const std::string pos = "0 0 0 1 0 0 1 1 0", nrm = "0 0 1 0 0 1 0 0 1", uv = "0 0 1 0 1 1";
    // A number of 400 digits is written without an exponent and still lies far beyond the range of
    // a float.
    const std::string digits(400, '9');
    // Some rows hold only finite numbers and overflow when they are combined: two translations of
    // 3e38 add up to 6e38, and a unit of 3e38 times a coordinate of 2 gives the same, above the
    // float limit of about 3.4e38. The results of such sums and products therefore have to be
    // checked as well as the numbers read.
    const SBrokenDocument cases[] = {
        {"nan position", Document(withSources("0 0 0 1 nan 0 1 1 0", nrm, uv)),
         "source \"pos\": float_array holds a number that is not finite\r\n"},
        {"inf normal", Document(withSources(pos, "0 0 1 0 0 -inf 0 0 1", uv)),
         "source \"nrm\": float_array holds a number that is not finite\r\n"},
        {"1e39 uv", Document(withSources(pos, nrm, "0 0 1 1e39 1 1")),
         "source \"uv\": float_array holds a number that is not finite\r\n"},
        {"digit string", Document(withSources("0 0 0 1 " + digits + " 0 1 1 0", nrm, uv)),
         "source \"pos\": float_array holds a number that is not finite\r\n"},
        {"translate", Document(withSources(pos, nrm, uv), "<translate>0 1e39 0</translate>"),
         "node \"Node\": <translate> holds a number that is not finite\r\n"},
        {"rotate", Document(withSources(pos, nrm, uv), "<rotate>0 0 1 nan</rotate>"),
         "node \"Node\": <rotate> holds a number that is not finite\r\n"},
        {"matrix", Document(withSources(pos, nrm, uv), "<matrix>1 0 0 0 0 inf 0 0 0 0 1 0 0 0 0 1</matrix>"),
         "node \"Node\": <matrix> holds a number that is not finite\r\n"},
        {"translate sum", Document(withSources(pos, nrm, uv), "<translate>3e38 0 0</translate><translate>3e38 0 0</translate>"),
         "node \"Node\": its translation is not a finite number\r\n"},
        {"meter", Document(withSources(pos, nrm, uv), "", "<unit meter=\"1e39\"/>"),
         "<unit> \"meter\" is not a finite number\r\n"},
        {"meter nan", Document(withSources(pos, nrm, uv), "", "<unit meter=\"nan\"/>"),
         "<unit> \"meter\" is not a finite number\r\n"},
        {"meter times position", Document(withSources("0 0 0 2 0 0 1 1 0", nrm, uv), "", "<unit meter=\"3e38\"/>"),
         "source \"pos\": a position times the unit scale is not a finite number\r\n"},
        {"meter times translation", Document(withSources(pos, nrm, uv), "<translate>0 0 2</translate>", "<unit meter=\"3e38\"/>"),
         "node \"Node\": its translation is not a finite number\r\n"},
    };
    ExpectRefused(cases);
    // The same document with a large but harmless unit must load, which shows that the refusals
    // above come from the numbers and not from the rest of the text.
    ASSERT_NE(Read(Document(withSources(pos, nrm, uv), "<translate>0 1 0</translate>", "<unit meter=\"3e3\"/>")), nullptr)
        << Log.Text;
}

TEST_F(ColladaReaderTest, EmptyPrimitivesAddNothing)
{
    // Each empty primitive has a material name of its own and no index list. With a count of 0 the
    // missing list is not an error.
    std::string empty;
    for (int i = 0; i < 50; i++)
        empty += "<triangles count=\"0\" material=\"Empty" + std::to_string(i) + "\">" + VertexInput + "</triangles>";
    // The empty primitives stand both before and after the one with a triangle. None of their
    // names may leave a slot behind, and the real material must be in slot 0.
    CPlugModelMesh* mesh = ReadMesh(Document(QuadSources + empty + "<triangles count=\"1\" material=\"Mat\">" +
                                             VertexInput + "<p>0 1 2</p></triangles>" + empty));
    ASSERT_NE(mesh, nullptr) << Log.Text;
    // The triangle uses three of the quad's corners, but the fourth position stays in the mesh.
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetPolyCount(), 1u);
    ASSERT_EQ(mesh->GetMaterialCount(), 1u);
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[0].Id), "Mat");
    // Only empty primitives: the geometry holds nothing.
    EXPECT_EQ(Read(Document(QuadSources + empty)), nullptr);
}

// A chain of depth plain nodes, each one up from its parent, the geometry at
// its end: nested in the text, or (the XML parser refuses deep nesting) each
// placing the next by <instance_node>.
std::string Chain(u32 depth, bool instanced)
{
    std::string open, close, library;
    for (u32 i = 0; i < depth; i++)
    {
        const std::string n = std::to_string(i);
        const std::string start = "<node id=\"n" + n + "\" name=\"N" + n + "\"><translate>0 1 0</translate>";
        // Only the last node holds the geometry. In the nested form the others contain just the
        // next node's text; in the other form they name the next node by its id.
        const std::string content = i + 1 == depth ? "<instance_geometry url=\"#Geo\"/>"
                                    : instanced    ? "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>"
                                                   : "";
        if (!instanced)
            open += start + content, close += "</node>";
        else if (i == 0)
            open = start + content + "</node>";
        else
            library += start + content + "</node>";
    }
    // In the instanced form only node 0 stands in the scene and the others in the library. In the
    // nested form the library is empty and the closing tags follow all the opening ones.
    return InstancedDocument(library, open + close);
}

TEST_F(ColladaReaderTest, DeepPlainHierarchiesAreReadToTheirLimit)
{
    // The two nested depths stay within what the XML parser takes, and the instanced chain goes to
    // the limit of 4096 levels itself.
    for (const auto& [depth, instanced] : {std::pair{65u, false}, std::pair{90u, false}, std::pair{4096u, true}})
    {
        CPlugModel* model = Read(Chain(depth, instanced));
        ASSERT_NE(model, nullptr) << depth << ": " << Log.Text;
        CFastBuffer<CMwNod*> meshes;
        CFastBuffer<GmIso4> locations;
        ModelTree_CollectMeshes(model->GetModelTree(), {}, meshes, locations);
        ASSERT_EQ(meshes.Count, 1u);
        // Each node adds 1 to y, so the height of the mesh counts the levels that were really
        // applied. A level lost on the way would leave it lower.
        EXPECT_EQ(locations[0].trans.y, f32(depth));
    }
    // One level more is refused. The nodes are numbered from 0, so the 4097th is N4096, the one
    // the message names.
    EXPECT_EQ(Read(Chain(4097, true)), nullptr);
    EXPECT_NE(Log.Text.find("node \"N4096\": the node hierarchy is deeper than 4096 levels\r\n"), std::string::npos)
        << Log.Text;
}

// What one exported file must give once it is read. A UvPairs of 0 means that the number of
// texture pairs is not checked for that file.
struct SRealCollada
{
    const char* File;
    u32 Nodes, Materials, Vertices, Triangles, UvLayers;
    GmVec3 Min, Max; // world placement, in metres
    u32 UvPairs;     // of the first layer, as its accessor counts them
};

TEST_F(ColladaReaderTest, RealExportedFilesMatchWhatTheyHold)
{
    // Nodes count the scene root; cameras and lights hold nothing and are gone.
    const SRealCollada files[] = {
        {"cube_triangulate.dae", 2, 1, 8, 12, 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0},
        {"ConcavePolygon.dae", 2, 1, 64, 64, 0, {-1.146f, 1.6575f, 1.6055f}, {-1.146f, 3.1425f, 3.0905f}, 0},
        // Its texture coordinates are S, T, P triples.
        // Z up: it stands on the engine's ground, its height along +Y.
        {"cube_with_2UVs.DAE", 3, 1, 8, 12, 2, {-0.0254f, 0.f, -0.0254f}, {0.0254f, 0.0508f, 0.0254f}, 36},
        {"duck.dae", 2, 1, 2108, 4212, 1, {}, {}, 2277},
    };
    for (const SRealCollada& f : files)
    {
        // An empty text means that the file could not be had. The skip leaves the whole test at
        // that point, so files later in the table are not tried either.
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
        // The summary has just been compared with one mesh, and the layer count is taken from the
        // first mesh collected from the tree.
        EXPECT_EQ(static_cast<CPlugModelMesh*>(meshes[0])->PolyFormat.UvLayerCount, f.UvLayers) << f.File;
        if (f.UvPairs)
        {
            EXPECT_EQ(static_cast<CPlugModelMesh*>(meshes[0])->TexCoords[0].Count, f.UvPairs) << f.File;
        }
        if (f.Max.x > f.Min.x)
        {
            ExpectNear(s.Min, f.Min, 1e-4f);
            ExpectNear(s.Max, f.Max, 1e-4f);
        }
    }
}

// The reader's entry points for one element, each called on its own.
// Read from an open file (at any position: it is read from its start), a
// document gives what its bytes give, and a broken one the same line.
TEST_F(ColladaReaderTest, AnOpenFileReadsAsItsBytes)
{
    // The table mixes a document that loads with texts that fail in different ways, so that both
    // the model and the log can be compared between the two ways of reading.
    const struct
    {
        const char* Name;
        std::string Text;
    } Cases[] = {
        {"quad", Document(QuadPolylist())},
        {"empty", ""},
        {"unclosed", "<COLLADA><asset>"},
        {"no geometry", "<?xml version=\"1.0\"?><COLLADA/>"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugModel* fromBytes = Read(c.Text);
        // The log is copied because the second read uses the same one and clears it first.
        const std::string bytesLog = Log.Text;
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // The file is not rewound after writing, so its position is at the end when the reader
        // gets it. A reader starting from the current position would see an empty document.
        std::fwrite(c.Text.data(), 1, c.Text.size(), file);
        SColladaImportOptions options;
        Log.Text.clear();
        CPlugModel* fromFile = CPlugFileModelCollada_CreateModelFromFile(file, options, &Log, &MergeParams);
        // The test opened the file and closes it, after the read and before any check that could
        // leave the test early.
        std::fclose(file);
        if (fromFile)
            Own(fromFile);
        EXPECT_EQ(Log.Text, bytesLog);
        // Both must have given a model or neither. After this line, checking one of the two
        // pointers is enough to go on to the next row.
        ASSERT_EQ(fromFile != nullptr, fromBytes != nullptr);
        if (!fromBytes)
            continue;
        CPlugModelMesh* a = FirstMesh(fromBytes->GetModelTree()->GetChild(0));
        CPlugModelMesh* b = FirstMesh(fromFile->GetModelTree()->GetChild(0));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->GetVertexCount(), a->GetVertexCount());
        EXPECT_EQ(b->GetPolyCount(), a->GetPolyCount());
        // The positions are compared as bytes, with the number taken from the first mesh; the
        // vertex counts were compared just above.
        EXPECT_EQ(std::memcmp(b->Positions.Items, a->Positions.Items, a->Positions.Count * sizeof(*a->Positions.Items)), 0);
    }
}

TEST_F(ColladaReaderTest, AFloatArrayReadsOnItsOwnAsTriplesOrPairs)
{
    // One source read in two ways, with what each read must return. The flags tell whether the
    // call succeeds, and the counts are those of triples and pairs, not of single values.
    struct SCase
    {
        const char* Name;
        std::string Source;
        bool Read3;
        u32 Triples;
        bool Read2;
        u32 Pairs;
        const char* Message; // the log of both reads, the same words
    };
    // Six values divide evenly both ways: two triples or three pairs. A source without a
    // float_array fails without a word, while one whose array has no count says what is missing.
    const SCase cases[] = {
        {"six values", Source("s", "1 2 3 4 5 6", 6), true, 2, true, 3, ""},
        {"no float_array", "<source id=\"s\"/>", false, 0, false, 0, ""},
        {"no count", "<source id=\"s\"><float_array>1 2 3</float_array></source>", false, 0, false, 0,
         "\"count\" attribute not found\r\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        tinyxml2::XMLDocument doc;
        // The source is the root of its own small document, so the root element can be passed to
        // the readers directly.
        ASSERT_EQ(doc.Parse(c.Source.c_str()), tinyxml2::XML_SUCCESS);
        CFastBuffer<GmVec3> triples;
        CFastBuffer<GmVec2> pairs;
        Log.Text.clear();
        EXPECT_EQ(Collada_ReadFloatArray3(doc.RootElement(), triples, &Log), c.Read3);
        EXPECT_EQ(triples.Count, c.Triples);
        EXPECT_EQ(Log.Text, c.Message);
        // The log is cleared between the two reads. Otherwise the second comparison would find the
        // first message as well.
        Log.Text.clear();
        EXPECT_EQ(Collada_ReadFloatArray2(doc.RootElement(), pairs, &Log), c.Read2);
        EXPECT_EQ(pairs.Count, c.Pairs);
        EXPECT_EQ(Log.Text, c.Message);
    }

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(Source("s", "1 2 3 4", 4).c_str()), tinyxml2::XML_SUCCESS);
    CFastBuffer<GmVec3> triples;
    CFastBuffer<GmVec2> pairs;
    Log.Text.clear();
    // Four values make two pairs but no whole number of triples, so the same source fails one read
    // and passes the other.
    EXPECT_FALSE(Collada_ReadFloatArray3(doc.RootElement(), triples, &Log));
    EXPECT_EQ(Log.Text, "\"count\" attribute not multiple of 3\r\n");
    // The log may be null, as it is here; the pairs must still be read. The second pair holds the
    // third and fourth values, 3 and 4.
    ASSERT_TRUE(Collada_ReadFloatArray2(doc.RootElement(), pairs, nullptr));
    ASSERT_EQ(pairs.Count, 2u);
    EXPECT_EQ(pairs[1].x, 3.f);
    EXPECT_EQ(pairs[1].y, 4.f);
}

TEST_F(ColladaReaderTest, ASceneNodeBuildsOnItsOwnWithItsDescendants)
{
    CFastBuffer<CMwNod*> geometries;
    // The mesh has no content, only a name. The builder finds it by comparing that name with the
    // url "#Geo".
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->Id.SetFromName("Geo");
    // The buffer holds the mesh for as long as the nodes are built, and the release at the end of
    // the test is its counterpart.
    MwNodBuffer_AddNod(geometries, mesh);

    tinyxml2::XMLDocument doc;
    // The extra root element is needed because the text has two nodes side by side and XML allows
    // only one root.
    ASSERT_EQ(doc.Parse("<root><node name=\"Top\"><translate>1 2 3</translate>"
                        "<node name=\"Child\"><instance_geometry url=\"#Geo\"/></node></node>"
                        "<node name=\"Empty\"><node/><instance_geometry url=\"#Other\"/></node></root>"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* top = doc.RootElement()->FirstChildElement("node");
    // The last argument is the length scale: the translation (1, 2, 3) becomes (2, 4, 6).
    CPlugModelTree* tree = Own(Collada_BuildSceneNode(top, geometries, 2.f));
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->Id.GetName(), "Top");
    ExpectNear(tree->Location.trans, {2.f, 4.f, 6.f}, 0.f);
    // The top node places no geometry itself, so the mesh must be found on its child and nowhere
    // above it.
    EXPECT_EQ(tree->LodMeshes.Count, 0u);
    ASSERT_EQ(tree->Childs.Count, 1u);
    const CPlugModelTree* child = tree->GetChild(0);
    EXPECT_EQ(child->Parent, tree);
    // The tree refers to the very mesh that was put into the buffer, not to a copy of it.
    EXPECT_EQ(FirstMesh(child), mesh);

    // A node whose descendants hold nothing, and a geometry not read, give no tree.
    EXPECT_EQ(Collada_BuildSceneNode(top->NextSiblingElement("node"), geometries, 1.f), nullptr);
    MwNodBuffer_ReleaseAll(geometries);
}

} // namespace
