// The 3DS reader over files written by a chunk writer of the test's own: the
// axis change, meshes with material and smoothing groups placed by keyframer
// nodes and their scale keys, a file without keyframer, the real exported
// files, one table of broken files, and files that would place too much or
// nest too deep.
#include "File3dsReader.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Writes chunks {u16 id, u32 length with the header} little-endian, nested.
class C3dsWriter
{
public:
    C3dsWriter& Begin(u16 id)
    {
        Open.push_back(Bytes.size());
        U16(id);
        U32(0);
        return *this;
    }
    C3dsWriter& End()
    {
        const u32 length = u32(Bytes.size() - Open.back());
        std::memcpy(&Bytes[Open.back() + 2], &length, 4);
        Open.pop_back();
        return *this;
    }
    C3dsWriter& U16(u16 v) { return Raw(&v, 2); }
    C3dsWriter& U32(u32 v) { return Raw(&v, 4); }
    C3dsWriter& Real(f32 v) { return Raw(&v, 4); }
    C3dsWriter& Vec3(f32 x, f32 y, f32 z) { return Real(x).Real(y).Real(z); }
    C3dsWriter& Text(const char* text) { return Raw(text, u32(std::strlen(text) + 1)); }
    C3dsWriter& Raw(const void* data, u32 size)
    {
        Bytes.append(static_cast<const char*>(data), size);
        return *this;
    }

    // A triangle object: points, faces with their groups and smoothing, texture
    // vertices, an identity matrix moved to origin.
    C3dsWriter& Object(const char* name, const std::vector<GmVec3>& points, u32 texVerts,
                       const std::vector<u16>& faces, bool groups, GmVec3 origin = {0.f, 0.f, 0.f})
    {
        Begin(0x4000).Text(name).Begin(0x4100);
        Begin(0x4110).U16(u16(points.size()));
        for (const GmVec3& p : points)
            Vec3(p.x, p.y, p.z);
        End();
        Begin(0x4120).U16(u16(faces.size() / 3));
        for (size_t f = 0; f < faces.size(); f += 3)
            U16(faces[f]).U16(faces[f + 1]).U16(faces[f + 2]).U16(7);
        if (groups)
        {
            Begin(0x4130).Text("Red").U16(1).U16(0).End();
            Begin(0x4130).Text("Blue").U16(1).U16(1).End();
        }
        Begin(0x4150);
        for (size_t f = 0; f < faces.size(); f += 3)
            U32(1u << f);
        End();
        End();
        Begin(0x4140).U16(u16(texVerts));
        for (u32 i = 0; i < texVerts; i++)
            Real(f32(i)).Real(0.5f);
        End();
        Begin(0x4160).Vec3(1, 0, 0).Vec3(0, 1, 0).Vec3(0, 0, 1).Vec3(origin.x, origin.y, origin.z).End();
        return End().End();
    }

    // One track of one key (all five key parameters present).
    C3dsWriter& Track(u16 id, const std::vector<f32>& value)
    {
        Begin(id).U16(0).U32(0).U32(0).U32(1).U32(0).U16(0x1F);
        for (u32 i = 0; i < 5; i++)
            Real(0.25f);
        for (f32 v : value)
            Real(v);
        return End();
    }

    C3dsWriter& Node(const char* name, u16 id, u16 parent, GmVec3 position, const char* instance = nullptr)
    {
        Begin(0xB002).Begin(0xB030).U16(id).End();
        Begin(0xB010).Text(name).U16(0x4000).U16(0).U16(parent).End();
        if (instance)
            Begin(0xB011).Text(instance).End();
        Begin(0xB013).Vec3(0, 0, 0).End();
        Track(0xB020, {position.x, position.y, position.z});
        Track(0xB021, {1.5707964f, 0.f, 0.f, 1.f});
        return End();
    }

    std::string Bytes;
    std::vector<size_t> Open;
};

const std::vector<GmVec3> QuadPoints = {{1, 2, 3}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<u16> QuadFaces = {0, 1, 2, 0, 2, 3};

class File3dsReaderTest : public ModelEngineTest
{
protected:
    CPlugModel* Read(const std::string& bytes, u32 useMaterials = 1)
    {
        CTestSource source(bytes);
        S3dsReadOptions options;
        options.UseMaterials = useMaterials;
        Log.Text.clear();
        CPlugModel* model = CPlugFileModel3ds_CreateModel(source.Get(), options, &Log);
        return model ? Own(model) : nullptr;
    }
    CTestTextLog Log;
};

std::string QuadFile(bool keyframer)
{
    C3dsWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D).Begin(0x3D3E).U32(3).End();
    // A hidden marker before the triangle chunk: not a mesh.
    w.Begin(0x4000).Text("Hidden").Begin(0x4010).End().Begin(0x4100).End().End();
    w.Object("Quad", QuadPoints, 4, QuadFaces, true, {0.f, 0.f, 1.f});
    w.End();
    if (keyframer)
    {
        w.Begin(0xB000).Begin(0xB00A).U32(0).End();
        w.Node("Quad", 0, 0xFFFF, {10.f, 20.f, 30.f});
        w.Node("Quad", 1, 0, {0.f, 0.f, 0.f});
        w.Node("$$$DUMMY", 2, 0xFFFF, {0.f, 0.f, 5.f}, "Helper");
        w.Node("Hidden", 3, 2, {0.f, 0.f, 0.f});
        w.End();
    }
    return w.End().Bytes;
}

TEST_F(File3dsReaderTest, KeyframerNodesPlaceCopiesOfTheirMeshes)
{
    CPlugModel* model = Read(QuadFile(true));
    ASSERT_NE(model, nullptr);
    CPlugModelTree* root = model->GetModelTree();
    EXPECT_EQ(MeshIdText(root->Id), "HalvernDummy");
    ASSERT_EQ(root->Childs.Count, 2u);
    CPlugModelTree* quad = root->GetChild(0);
    CPlugModelTree* helper = root->GetChild(1);
    EXPECT_EQ(MeshIdText(quad->Id), "Quad");
    EXPECT_EQ(MeshIdText(helper->Id), "Helper");
    ExpectNear(helper->Location.trans, {0.f, 5.f, 0.f}, 0.f);
    ASSERT_EQ(helper->Childs.Count, 1u);
    EXPECT_EQ(helper->GetChild(0)->LodMeshes.Count, 0u); // "Hidden" is no mesh

    // Placed by its last key, in engine axes: (x, y, z) becomes (x, z, -y).
    ExpectNear(quad->Location.trans, {10.f, 30.f, -20.f}, 0.f);
    // A quarter turn about the file's z is one about the engine's y.
    GmVec3 x = {1.f, 0.f, 0.f};
    GmVec3_TransformByIso4(x, quad->Location);
    ExpectNear(x - quad->Location.trans, {0.f, 0.f, 1.f}, 1e-6f);

    CPlugModelMesh* mesh = FirstMesh(quad);
    ASSERT_NE(mesh, nullptr);
    // The point (1, 2, 3) of a mesh whose matrix lifts it by 1 along the
    // file's z.
    ExpectNear(mesh->Positions[0], {1.f, 2.f, -2.f}, 1e-6f);
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(3), 2u);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(MeshIdText(mesh->MaterialSlots[1].Id), "Blue");
    EXPECT_EQ(mesh->PolyMaterialIndices[1], 1u);
    ASSERT_TRUE(mesh->HasPolyFlag(PlugMeshPoly_IsSmoothingGroup));
    EXPECT_EQ(mesh->PolySmoothingGroups[1], 8u);

    // The second node hangs below the first and holds a copy of its own.
    ASSERT_EQ(quad->Childs.Count, 1u);
    CPlugModelMesh* copy = FirstMesh(quad->GetChild(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, mesh);
    EXPECT_EQ(DumpMesh(*copy), DumpMesh(*mesh));
}

TEST_F(File3dsReaderTest, WithoutKeyframerEveryMeshStandsAtItsMatrix)
{
    CPlugModel* model = Read(QuadFile(false), 0);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetModelTree()->Childs.Count, 1u);
    CPlugModelTree* quad = model->GetModelTree()->GetChild(0);
    EXPECT_EQ(MeshIdText(quad->Id), "Quad");
    ExpectNear(quad->Location.trans, {0.f, 1.f, 0.f}, 0.f);
    CPlugModelMesh* placed = FirstMesh(quad);
    ASSERT_NE(placed, nullptr);
    ExpectNear(placed->Positions[0], {1.f, 2.f, -2.f}, 1e-6f); // in the mesh's own frame
    const SModelSummary s = SummarizeModel(model);
    EXPECT_EQ(s.Triangles, 2u);
    ExpectNear(s.Max, {1.f, 3.f, 0.f}, 1e-6f); // where the editor has it
    ExpectNear(s.Min, {0.f, 0.f, -2.f}, 1e-6f);

    C3dsWriter w;
    w.Begin(0xC23D).Begin(0x3D3D);
    std::vector<GmVec3> ten(10, GmVec3{0.f, 0.f, 0.f});
    w.Object("Ten", ten, 9, {0, 1, 2}, false);
    w.End().Begin(0xB000).Node("Ten", 0, 0xFFFF, {0, 0, 0}).End();
    model = Read(w.End().Bytes, 0);
    ASSERT_NE(model, nullptr);
    CPlugModelMesh* mesh = FirstMesh(model->GetModelTree()->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 0u); // 9 texture vertices for 10 points
    EXPECT_EQ(mesh->GetMaterialCount(), 0u);
    EXPECT_FALSE(mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex));
}

// One mesh of matrix m (twelve floats) and one node that puts it back with
// position, rotation and scale keys.
std::string ScaledFile(const std::vector<f32>& matrix, GmVec3 position, const std::vector<f32>& rotation,
                       GmVec3 scale)
{
    C3dsWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D).Begin(0x4000).Text("Box").Begin(0x4100);
    w.Begin(0x4110).U16(u16(QuadPoints.size()));
    for (const GmVec3& p : QuadPoints)
        w.Vec3(p.x, p.y, p.z);
    w.End().Begin(0x4120).U16(2);
    for (size_t f = 0; f < QuadFaces.size(); f += 3)
        w.U16(QuadFaces[f]).U16(QuadFaces[f + 1]).U16(QuadFaces[f + 2]).U16(0);
    w.End().Begin(0x4160);
    for (f32 v : matrix)
        w.Real(v);
    w.End().End().End().End();
    w.Begin(0xB000).Begin(0xB002).Begin(0xB030).U16(0).End();
    w.Begin(0xB010).Text("Box").U16(0).U16(0).U16(0xFFFF).End();
    w.Track(0xB020, {position.x, position.y, position.z}).Track(0xB021, rotation);
    w.Track(0xB022, {scale.x, scale.y, scale.z});
    return w.End().End().End().Bytes;
}

TEST_F(File3dsReaderTest, TheScaleKeyIsAppliedWithThePositionAndRotation)
{
    // A mesh scaled by its editor matrix, and a node whose keys hold that same
    // scale (as exporters write them): the points land where the editor has them.
    const f32 k = 0.1014f;
    const std::string scaled =
        ScaledFile({0, 0, k, k, 0, 0, 0, k, 0, 5, 6, 7}, {5, 6, 7}, {2.0943952f, 0.57735f, 0.57735f, 0.57735f},
                   {k, k, k});
    SModelSummary s = SummarizeModel(Read(scaled));
    ExpectNear(s.Min, {0.f, 0.f, -2.f}, 1e-5f);
    ExpectNear(s.Max, {1.f, 3.f, 0.f}, 1e-5f);

    // Scale keys act along the node's own axes, before its rotation: (1, 2, 3)
    // scaled by (2, 3, 4) is (2, 6, 12), or (2, 12, -6) in engine axes.
    s = SummarizeModel(Read(ScaledFile({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0}, {0, 1, 0, 0}, {2, 3, 4})));
    ExpectNear(s.Max, {2.f, 12.f, 0.f}, 1e-6f);
    ExpectNear(s.Min, {0.f, 0.f, -6.f}, 1e-6f);
}

struct SBroken3ds
{
    const char* Name;
    std::string Bytes;
    bool HasModel;
    u32 RootChilds;
    const char* Message;
};

std::string NodesFile(std::initializer_list<std::pair<u16, u16>> idParents)
{
    C3dsWriter w;
    w.Begin(0x4D4D).Begin(0x3D3D).Object("Quad", QuadPoints, 4, QuadFaces, false).End().Begin(0xB000);
    for (auto [id, parent] : idParents)
        w.Node("Quad", id, parent, {0, 0, 0});
    return w.End().End().Bytes;
}

TEST_F(File3dsReaderTest, BrokenFilesAreReadSafely)
{
    std::string quad = QuadFile(true);
    std::string longer = quad; // the main chunk claims more than the file
    const u32 huge = 0x7FFFFFFFu;
    std::memcpy(&longer[2], &huge, 4);
    std::string shortLength = quad; // a length below its own header
    const u32 three = 3;
    std::memcpy(&shortLength[8], &three, 4);

    C3dsWriter badFace;
    badFace.Begin(0x4D4D).Begin(0x3D3D).Object("Quad", QuadPoints, 4, {0, 1, 9}, true).End();
    badFace.Begin(0xB000).Node("Quad", 0, 0xFFFF, {0, 0, 0}).End().End();

    C3dsWriter countBeyondChunk; // 60000 points claimed, 4 written
    countBeyondChunk.Begin(0x4D4D).Begin(0x3D3D).Begin(0x4000).Text("Q").Begin(0x4100).Begin(0x4110).U16(60000);
    for (const GmVec3& p : QuadPoints)
        countBeyondChunk.Vec3(p.x, p.y, p.z);
    countBeyondChunk.End().Begin(0x4120).U16(1).U16(0).U16(1).U16(2).U16(0).End().End().End().End();
    countBeyondChunk.Begin(0xB000).Node("Q", 0, 0xFFFF, {0, 0, 0}).End().End();

    C3dsWriter unterminated; // a name that runs to the end of the file
    unterminated.Begin(0x4D4D).Begin(0x3D3D).Begin(0x4000);
    unterminated.Bytes.append(4000, 'n');
    unterminated.End().End().End();

    const SBroken3ds cases[] = {
        {"not a 3ds file", "MZ\x90\x00\x03\x00\x00\x00", false, 0, ""},
        {"empty", "", false, 0, ""},
        {"truncated", quad.substr(0, quad.size() / 2), true, 2, ""},
        {"length beyond the file", longer, true, 2, ""},
        {"length below its header", shortLength, true, 0, ""},
        {"face beyond the points", badFace.Bytes, true, 1, "3ds object \"Quad\": face 0 uses point 9 of 4: object dropped\r\n"},
        {"count beyond its chunk", countBeyondChunk.Bytes, true, 1, ""},
        {"unterminated name", unterminated.Bytes, true, 0, ""},
        {"own parent", NodesFile({{0, 0}}), true, 1, ""},
        {"parents in a loop", NodesFile({{0, 1}, {1, 2}, {2, 0}}), true, 1, ""},
        {"ids and parents 0xFFFF", NodesFile({{0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}}), true, 1, ""},
    };
    for (const SBroken3ds& c : cases)
    {
        CPlugModel* model = Read(c.Bytes);
        ASSERT_EQ(model != nullptr, c.HasModel) << c.Name;
        EXPECT_NE(Log.Text.find(c.Message), std::string::npos) << c.Name << ": " << Log.Text;
        if (model)
        {
            EXPECT_EQ(model->GetModelTree()->Childs.Count, c.RootChilds) << c.Name;
        }
    }
    // The loop is cut at the root: every node is still in the tree, once.
    const SModelSummary s = SummarizeModel(Read(NodesFile({{0, 1}, {1, 2}, {2, 0}})));
    EXPECT_EQ(s.Nodes, 4u);
    EXPECT_EQ(s.Meshes, 3u);
    // A face beyond the points drops its mesh, not its node.
    EXPECT_EQ(FirstMesh(Read(badFace.Bytes)->GetModelTree()->GetChild(0)), nullptr);
    EXPECT_EQ(FirstMesh(Read(countBeyondChunk.Bytes)->GetModelTree()->GetChild(0))->GetVertexCount(), 4u);
}

struct SReal3ds
{
    const char* File;
    u32 Nodes, Meshes, Materials, Vertices, Triangles;
    GmVec3 Min, Max;
};

TEST_F(File3dsReaderTest, RealExportedFilesMatchWhatTheyHold)
{
    // The nodes' keys put every mesh back where the editor section has it;
    // test1.3ds scales both its meshes and its nodes by 0.1014.
    const SReal3ds files[] = {
        {"test1.3ds", 10, 9, 9, 288, 108, {-10.343208f, -10.155074f, -10.230272f}, {9.850850f, 10.247582f, 0.194162f}},
        {"cubes_with_alpha.3DS", 6, 5, 5, 130, 60, {-856.31097f, -268.15912f, -1227.1409f},
         {98.810463f, 248.43796f, 55.100883f}},
    };
    for (const SReal3ds& f : files)
    {
        const std::string bytes = ReadSharedModel(f.File);
        if (bytes.empty())
            GTEST_SKIP() << "the shared models are not here";
        CPlugModel* model = Read(bytes);
        ASSERT_NE(model, nullptr) << f.File;
        const SModelSummary s = SummarizeModel(model);
        EXPECT_EQ(s.Nodes, f.Nodes) << f.File;
        EXPECT_EQ(s.Meshes, f.Meshes) << f.File;
        EXPECT_EQ(s.Materials, f.Materials) << f.File;
        EXPECT_EQ(s.Vertices, f.Vertices) << f.File;
        EXPECT_EQ(s.Triangles, f.Triangles) << f.File;
        if (f.Max.x > f.Min.x)
        {
            ExpectNear(s.Min, f.Min, 2e-3f * (f.Max.x - f.Min.x));
            ExpectNear(s.Max, f.Max, 2e-3f * (f.Max.x - f.Min.x));
        }
    }
}

// A chain of nodes, each below the one before, holding no mesh.
std::string ChainFile(u32 count)
{
    C3dsWriter w;
    w.Begin(0x4D4D).Begin(0xB000);
    for (u32 i = 0; i < count; i++)
    {
        w.Begin(0xB002).Begin(0xB030).U16(u16(i)).End();
        w.Begin(0xB010).Text("N").U16(0).U16(0).U16(i ? u16(i - 1) : u16(0xFFFF)).End().End();
    }
    return w.End().End().Bytes;
}

// Files a few hundred kilobytes long that would make a model of many
// gigabytes or a tree too deep to walk are refused before they are built; a
// deep chain within the limit assembles, in linear time, and its walks keep
// to the heap.
TEST_F(File3dsReaderTest, FilesThatWouldPlaceTooMuchOrNestTooDeepAreRefused)
{
    C3dsWriter big; // one mesh of 65535 points named by 800 nodes: 52 million vertices
    big.Begin(0x4D4D).Begin(0x3D3D).Begin(0x4000).Text("Big").Begin(0x4100).Begin(0x4110).U16(0xFFFF);
    big.Bytes.append(size_t(0xFFFF) * 12, '\0');
    big.End().Begin(0x4120).U16(1).U16(0).U16(1).U16(2).U16(0).End().End().End().End().Begin(0xB000);
    for (u32 i = 0; i < 800; i++)
        big.Begin(0xB002).Begin(0xB010).Text("Big").U16(0).U16(0).U16(0xFFFF).End().End();
    EXPECT_EQ(Read(big.End().End().Bytes), nullptr);
    EXPECT_NE(Log.Text.find("model too large: the 3ds file places 800 triangles and 52428000 vertices, the limit is "
                            "50000000\r\n"),
              std::string::npos)
        << Log.Text;

    EXPECT_EQ(Read(ChainFile(16000)), nullptr);
    EXPECT_EQ(Log.Text, "model tree deeper than 4096 levels\r\n");

    CPlugModel* chain = Read(ChainFile(4000));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(SummarizeModel(chain).Nodes, 4001u);
    CPlugModelTree* node = chain->GetModelTree();
    u32 depth = 1;
    for (; node->Childs.Count == 1; depth++)
        node = node->GetChild(0);
    EXPECT_EQ(depth, 4001u);
    EXPECT_TRUE(ModelTree_GroupLodMeshesByName(chain->GetModelTree(), nullptr, 0, 0, &Log));
}

} // namespace
