// Our FBX layer over Assimp: files written in the test through Assimp's FBX
// exporter come back as one mesh per node with welded control points, material
// indices, UV sets, skin clusters and blend shapes; the shared real FBX files
// read through the layer and the bridge; and unreadable files give errors.
#include "FbxLayer.h"

#include "FbxImportScene.h"
#include "FbxTestSupport.h"
#include "GameCtnImporterMeshOptions.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <iterator>

using namespace fbxtest;
using namespace torvufbx;

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The fixture folder macro is joined to the file name as a string literal at compile time.
// ReadFixture and the bridge's Z-up test both read this file, so one change to it affects the
// expected numbers in both.
const char* const Fixture = TORVU_FBX_FIXTURES "/plate_lights_zup_cm.fbx";

// Returns a raw pointer that the aiScene takes over: its destructor deletes the materials.
// AddProperty copies the string's bytes, so the local aiString may go out of scope.
aiMaterial* NamedMaterial(const char* name)
{
    aiMaterial* material = new aiMaterial();
    const aiString text(name);
    material->AddProperty(&text, AI_MATKEY_NAME);
    return material;
}

// One triangle over the given corners, with a normal, a UV per corner and the
// material index.
aiMesh* Triangle(const aiVector3D (&corners)[3], unsigned material)
{
    // The arrays below come from new[] because aiMesh's destructor frees them with delete[]. The
    // caller must put the mesh into a scene, which then owns it.
    aiMesh* mesh = new aiMesh();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = material;
    mesh->mNumVertices = 3;
    mesh->mVertices = new aiVector3D[3];
    mesh->mNormals = new aiVector3D[3];
    mesh->mTextureCoords[0] = new aiVector3D[3];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < 3; i++)
    {
        mesh->mVertices[i] = corners[i];
        mesh->mNormals[i] = aiVector3D(0, 0, 1);
        // The UV follows from the corner's position, so each corner gets its own: corner (1, 2, 0)
        // gives (0.5, 0.5) and corner (0, 3, 0) gives (0, 0.75).
        mesh->mTextureCoords[0][i] = aiVector3D(corners[i].x * 0.5f, corners[i].y * 0.25f, 0);
    }
    mesh->mNumFaces = 1;
    mesh->mFaces = new aiFace[1];
    mesh->mFaces[0].mNumIndices = 3;
    mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
    return mesh;
}

// Sets the parent pointer but collects the node only in the given vector. The parent does not list
// or own it until SetChildren is called with that vector, so each parent needs its own vector and
// that later call.
aiNode* AddNode(aiNode* parent, const char* name, std::vector<aiNode*>& children)
{
    aiNode* node = new aiNode(name);
    node->mParent = parent;
    children.push_back(node);
    return node;
}

// Call once per parent, after the last AddNode for it: the array is allocated at its final size
// and a second call would overwrite the pointer to the first. From here on the parent's destructor
// deletes the children.
void SetChildren(aiNode* parent, const std::vector<aiNode*>& children)
{
    parent->mNumChildren = unsigned(children.size());
    parent->mChildren = new aiNode*[children.size()];
    for (size_t i = 0; i < children.size(); i++)
        parent->mChildren[i] = children[i];
}

// The numbers are indices into the scene's mMeshes, not meshes of the node's own, so they must
// stay below mNumMeshes.
void SetMeshes(aiNode* node, std::initializer_list<unsigned> meshes)
{
    node->mNumMeshes = unsigned(meshes.size());
    node->mMeshes = new unsigned[meshes.size()];
    unsigned i = 0;
    for (unsigned mesh : meshes)
        node->mMeshes[i++] = mesh;
}

// Each weight is a pair of vertex index and share, so {1, 0.5f} gives the bone half of vertex 1.
// The indices refer to the mesh that the bone is attached to.
aiBone* Bone(const char* name, std::initializer_list<aiVertexWeight> weights)
{
    aiBone* bone = new aiBone();
    bone->mName = aiString(name);
    bone->mNumWeights = unsigned(weights.size());
    bone->mWeights = new aiVertexWeight[weights.size()];
    unsigned i = 0;
    for (const aiVertexWeight& weight : weights)
        bone->mWeights[i++] = weight;
    return bone;
}

// Body: one triangle skinned to Arm and Hand; Arm is placed 2 units up, Hand
// 1 unit beyond it. (Assimp's exporter writes each mesh of a node as a node of
// its own and drops blend shapes: the hand-written fixture shows those.)
std::vector<unsigned char> ExportedScene()
{
    // The scene lives on the stack and its destructor frees the whole tree, meshes and materials
    // when the function returns, so no pointer into it may leave here.
    aiScene scene;
    scene.mRootNode = new aiNode("RootNode");
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial*[1]{NamedMaterial("Skin")};

    const aiVector3D body[3] = {{0, 2, 0}, {1, 2, 0}, {0, 3, 0}};
    aiMesh* skinned = Triangle(body, 0);
    skinned->mNumBones = 2;
    // The shares add up to 1 at each corner: corner 0 belongs wholly to Arm, corner 1 half to each
    // bone and corner 2 wholly to Hand.
    skinned->mBones = new aiBone*[2]{Bone("Arm", {{0, 1.f}, {1, 0.5f}}), Bone("Hand", {{1, 0.5f}, {2, 1.f}})};
    // An offset matrix takes mesh space to bone space, so it is the inverse of the bone's global
    // placement. Arm stands at y = 2 and gets -2; Hand stands at 2 + 1 = 3 and gets -3. Moving a
    // node below means changing its offset here too.
    skinned->mBones[0]->mOffsetMatrix = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), aiVector3D(0, -2, 0));
    skinned->mBones[1]->mOffsetMatrix = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), aiVector3D(0, -3, 0));
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh*[1]{skinned};

    std::vector<aiNode*> top;
    SetMeshes(AddNode(scene.mRootNode, "Body", top), {0});
    aiNode* arm = AddNode(scene.mRootNode, "Arm", top);
    arm->mTransformation = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), aiVector3D(0, 2, 0));
    std::vector<aiNode*> armChildren;
    aiNode* hand = AddNode(arm, "Hand", armChildren);
    // This placement is relative to Arm, so Hand ends up at y = 3 in the scene, the value the skin
    // and bridge tests look for.
    hand->mTransformation = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), aiVector3D(0, 1, 0));
    SetChildren(arm, armChildren);
    SetChildren(scene.mRootNode, top);

    Assimp::Exporter exporter;
    // "fbxa" is Assimp's format id for ASCII FBX. A failed export gives a null blob and from it an
    // empty vector, which the callers have to check for.
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "fbxa");
    if (!blob)
        return {};
    const unsigned char* bytes = static_cast<const unsigned char*>(blob->data);
    // The blob belongs to the exporter and goes away with it, so its bytes are copied out before
    // returning.
    return std::vector<unsigned char>(bytes, bytes + blob->size);
}

// The export runs once, on first use, and the tests share its bytes. The static keeps the returned
// reference valid for the rest of the run.
const std::vector<unsigned char>& Exported()
{
    static const std::vector<unsigned char> bytes = ExportedScene();
    return bytes;
}

std::string WriteTemp(const std::vector<unsigned char>& bytes, const char* name)
{
    const std::string path = testing::TempDir() + name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a caller opens it by the returned path. Removing the file is left to the
    // caller.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The result of one import: the held model and the text logged on the way. Get hands out a plain
// pointer, so the tests keep the SModel in a local for as long as they use the model or its
// meshes.
struct SModel
{
    CMwNodRef Held;
    std::string Log;
    CPlugModel* Get() const { return static_cast<CPlugModel*>(Held.Get()); }
};

// A failed import is not reported here: Get() is then null and Log holds the reason, which is why
// the tests print Log when they assert on the model.
SModel Import(const std::string& path, const CGameCtnImporterMeshOptions& options = CGameCtnImporterMeshOptions())
{
    CStringLog log;
    SModel out;
    out.Held.Set(FbxImport_CreateModel(path.c_str(), options, &log));
    out.Log = log.Text;
    return out;
}

// Every model mesh of the tree, in walk order.
std::vector<CPlugModelMesh*> Meshes(CPlugModel* model)
{
    // Goes from tree node to LOD mesh to level to mesh and lists what each level names, so a mesh
    // named by two levels would appear twice. The pointers are borrowed from the model.
    std::vector<CPlugModelMesh*> out;
    CPlugModelTreeIterator it;
    it.Start(model->GetModelTree(), 0);
    while (CPlugModelTree* tree = it.Next())
        for (CMwNod* lod : tree->LodMeshes)
            for (const CPlugModelLodMesh_Level& level : static_cast<CPlugModelLodMesh*>(lod)->Levels)
                for (CMwNod* mesh : level.Meshes)
                    out.push_back(static_cast<CPlugModelMesh*>(mesh));
    return out;
}

// Returns a bool for the caller to assert on, because gtest's ASSERT macros can't be used in a
// function that returns a value. Only a failed Import adds the importer's own error text.
bool ReadFixture(Scene& scene)
{
    // Declared before the importer that is built on it, so that it is destroyed after it.
    Manager manager;
    Importer importer(manager);
    if (!importer.Initialize(Fixture))
        return false;
    const bool read = importer.Import(scene);
    EXPECT_TRUE(read) << importer.GetErrorText();
    return read;
}

} // namespace

// Checks the layer's records before the bridge touches them: lengths are still in centimetres, the
// quad is still a quad and the material names are as the file has them. The bridge test on the
// same file shows what becomes of each.
TEST(FbxLayerTest, OneMeshPerNodeWithWeldedControlPointsMaterialsAndBlendShapes)
{
    Scene scene;
    ASSERT_TRUE(ReadFixture(scene));
    EXPECT_EQ(scene.UnitScaleFactor, 1.0);
    const Node* plate = scene.Root.FindDescendant("Plate");
    ASSERT_TRUE(plate);
    ASSERT_EQ(plate->Kind, AttributeKind::Mesh);
    const Mesh& mesh = *plate->MeshAttribute;
    // A quad and a triangle sharing an edge: five control points.
    ASSERT_EQ(mesh.ControlPoints.size(), 5u);
    EXPECT_EQ(mesh.ControlPoints[4].v[0], 200.0);
    ASSERT_EQ(mesh.GetPolygonCount(), 2u);
    EXPECT_EQ(mesh.GetPolygonSize(0), 4u);
    // Polygon 1 is the triangle (1, 4, 2), so its corner 1 is control point 4. Its corners end at
    // 2, and asking for corner 3 gives -1 instead of the next polygon's data.
    EXPECT_EQ(mesh.GetPolygonVertex(1, 1), 4);
    EXPECT_EQ(mesh.GetPolygonVertex(1, 3), -1);
    EXPECT_EQ(plate->MaterialNames, (std::vector<std::string>{"Steel__2", "Glass"}));
    ASSERT_TRUE(mesh.Layers[0].Materials);
    EXPECT_EQ(mesh.Layers[0].Materials->Indices, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(mesh.Layers[0].DiffuseUv);
    // One UV per polygon corner, not per control point: 4 for the quad and 3 for the triangle.
    // Item 5 is therefore the triangle's second corner, which uses control point 4.
    EXPECT_EQ(mesh.Layers[0].DiffuseUv->Direct.size(), 7u);
    EXPECT_EQ(mesh.Layers[0].DiffuseUv->Direct[5].v[0], 2.0);
    ASSERT_TRUE(mesh.Layers[0].Normals);
    EXPECT_EQ(mesh.Layers[0].Normals->Direct[6].v[2], 1.0);
    // Translation sits in row 3 of the matrix, so [3][2] is the z offset.
    EXPECT_EQ(plate->GetGlobalTransform().m[3][2], 300.0);

    ASSERT_EQ(mesh.BlendShapes.size(), 1u);
    ASSERT_EQ(mesh.BlendShapes[0].Channels.size(), 1u);
    const BlendShapeChannel& lift = mesh.BlendShapes[0].Channels[0];
    EXPECT_EQ(lift.Name, "Lift");
    ASSERT_EQ(lift.Targets.size(), 1u);
    // A target is indexed by control point, like the mesh itself. Lift moves point 4 and leaves
    // point 1 where it is.
    EXPECT_EQ(lift.Targets[0][4].v[2], 50.0);
    EXPECT_EQ(lift.Targets[0][1].v[2], 0.0);

    // The fan split carries the corners' values along.
    Mesh split = Mesh();
    // The copy takes the parts that the split needs and clones the two layer elements, so
    // Triangulate rewrites its own data and the scene's mesh keeps its quad.
    split.ControlPoints = mesh.ControlPoints;
    split.PolygonVertices = mesh.PolygonVertices;
    split.PolygonStarts = mesh.PolygonStarts;
    split.Layers.resize(1);
    split.Layers[0].DiffuseUv = std::make_unique<LayerElement>(*mesh.Layers[0].DiffuseUv);
    split.Layers[0].Materials = std::make_unique<LayerElement>(*mesh.Layers[0].Materials);
    split.Triangulate();
    ASSERT_EQ(split.GetPolygonCount(), 3u);
    // The quad (0, 1, 2, 3) fans out from its first corner into (0, 1, 2) and (0, 2, 3); the
    // triangle follows unchanged.
    EXPECT_EQ(split.PolygonVertices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
    // Both halves of the quad repeat its material 0, since this element has one index per polygon.
    EXPECT_EQ(split.Layers[0].Materials->Indices, (std::vector<int32_t>{0, 0, 1}));
    // The split grows the corners from 7 to 9 and shifts the items: number 5 was the triangle's
    // second corner before and is now the last corner of (0, 2, 3).
    EXPECT_EQ(split.Layers[0].DiffuseUv->Direct[5].v[1], 1.0); // corner 3 of the quad
}

// The light type numbers are FBX's own: 0 for a point light and 2 for a spot light.
TEST(FbxLayerTest, PointAndSpotLights)
{
    Scene scene;
    ASSERT_TRUE(ReadFixture(scene));
    const Node* lamp = scene.Root.FindDescendant("Lamp");
    const Node* spot = scene.Root.FindDescendant("Spot");
    ASSERT_TRUE(lamp && lamp->LightAttribute && spot && spot->LightAttribute);
    EXPECT_EQ(lamp->Kind, AttributeKind::Light);
    EXPECT_EQ(lamp->LightAttribute->LightType, 0u);
    EXPECT_DOUBLE_EQ(lamp->LightAttribute->Color[1], 0.5);
    EXPECT_EQ(lamp->GetGlobalTransform().m[3][2], 250.0);
    EXPECT_EQ(spot->LightAttribute->LightType, 2u);
    // Cone angles are in degrees and compared with a tolerance, unlike the type and the position,
    // which must match exactly.
    EXPECT_NEAR(spot->LightAttribute->OuterAngle, 60.0, 1e-4);
    EXPECT_NEAR(spot->LightAttribute->InnerAngle, 0.0, 1e-4);
}

// Reads the exported bytes from memory, without a temporary file or the bridge, so a failure here
// points at the export or the layer.
TEST(FbxLayerTest, SkinClusters)
{
    Scene scene;
    std::string error;
    ASSERT_TRUE(ImportFromMemory(Exported().data(), Exported().size(), scene, error)) << error;
    const Node* body = scene.Root.FindDescendant("Body");
    ASSERT_TRUE(body && body->MeshAttribute);
    const Mesh& mesh = *body->MeshAttribute;
    ASSERT_EQ(mesh.ControlPoints.size(), 3u);
    ASSERT_EQ(mesh.Skins.size(), 1u);
    ASSERT_EQ(mesh.Skins[0].Clusters.size(), 2u);
    const Cluster& arm = mesh.Skins[0].Clusters[0];
    EXPECT_EQ(arm.LinkName, "Arm");
    // A cluster's point list and weight list run in parallel: point 0 has weight 1.0 and point 1
    // has 0.5. Point 2 is missing because Arm has no share in it.
    EXPECT_EQ(arm.ControlPoints, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(arm.Weights, (std::vector<double>{1.0, 0.5}));
    EXPECT_EQ(mesh.Skins[0].Clusters[1].LinkName, "Hand");
    const Node* hand = scene.Root.FindDescendant("Hand");
    ASSERT_TRUE(hand);
    // Local offsets add up along the parents: 2 for Arm plus 1 for Hand.
    EXPECT_EQ(hand->GetGlobalTransform().m[3][1], 3.0);
}

TEST(FbxLayerTest, TheBridgeReadsAZUpCentimetreScene)
{
    const SModel model = Import(Fixture);
    ASSERT_TRUE(model.Get()) << model.Log;
    const std::vector<CPlugModelMesh*> meshes = Meshes(model.Get());
    ASSERT_EQ(meshes.size(), 1u);
    const CPlugModelMesh* plate = meshes[0];
    EXPECT_EQ(Text(plate->Id), "Plate");
    // Centimetres to metres, placed at the node's 300 cm.
    EXPECT_FLOAT_EQ(plate->Positions[4].x, 2.f);
    // The node's 300 on z arrives as 3 on z, so the scene is scaled but its axes are not swapped.
    EXPECT_FLOAT_EQ(plate->Positions[4].z, 3.f);
    ASSERT_EQ(plate->GetMaterialCount(), 2u);
    // The layer reports this material as "Steel__2"; the bridge drops the suffix from the slot's
    // name.
    EXPECT_EQ(Text(plate->MaterialSlots[0].Id), "Steel");
    EXPECT_EQ(Text(plate->MaterialSlots[1].Id), "Glass");
    // The bridge's mesh holds triangles only: two from the quad and one that was a triangle
    // already. That is why polygon 2 below is the one with Glass.
    ASSERT_EQ(plate->GetPolygonCountByCornerCount(3), 3u);
    EXPECT_EQ(plate->PolyMaterialIndices[0], 0u);
    EXPECT_EQ(plate->PolyMaterialIndices[2], 1u);
    EXPECT_EQ(plate->PolyFormat.UvLayerCount, 1u);
    ASSERT_EQ(plate->Morphs.Count, 1u);
    EXPECT_EQ(Text(plate->Morphs[0].Id), "Lift");
    // Only the control point that Lift moves is stored, not all five.
    EXPECT_EQ(plate->Morphs[0].Vertices.Count, 1u);
    EXPECT_TRUE(plate->IsTopologyConsistent());
}

TEST(FbxLayerTest, TheBridgeReadsASkinnedExportedFile)
{
    // Stops here if the export itself failed, so that an empty file is not taken for a fault of
    // the bridge.
    ASSERT_FALSE(Exported().empty());
    const std::string path = WriteTemp(Exported(), "skinned.fbx");
    CGameCtnImporterMeshOptions options;
    // More than any corner needs, as corner 1 has the most with two. The mesh must still report 3
    // influences, the number asked for.
    options.InfluencesPerVertex = 3;
    // A scale of 1 keeps the file's numbers, so Hand's height of 3 is still 3 in the bind matrix
    // at the end.
    options.Scale = 1.f;
    options.SkelKind = GameCtnImporterSkel_Generic;
    // The skeleton starts at Arm, which leaves two joints: Arm at index 0 and Hand at index 1.
    options.SkelRootName = "Arm";
    const SModel model = Import(path, options);
    // Removed before the first assertion on the model, because a failing ASSERT leaves the test at
    // once and would leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(model.Get()) << model.Log;
    const std::vector<CPlugModelMesh*> meshes = Meshes(model.Get());
    const CPlugModelMesh* body = nullptr;
    // Found by name, so the test does not depend on how many meshes the exported file yields or on
    // their order.
    for (const CPlugModelMesh* mesh : meshes)
        if (Text(mesh->Id) == "Body")
            body = mesh;
    ASSERT_TRUE(body);
    ASSERT_EQ(body->JointNames.Count, 2u);
    EXPECT_EQ(Text(body->JointNames[1]), "Hand");
    EXPECT_EQ(body->VertexInfluenceCount, 3u);
    const CPlugSkel* skel = static_cast<const CPlugSkel*>(model.Get()->Skel);
    ASSERT_TRUE(skel);
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_EQ(Text(skel->JointNames[1]), "Hand");
    // The bind matrix holds Hand's placement in the model, 2 + 1 = 3, and not the offset matrix's
    // -3.
    EXPECT_FLOAT_EQ(skel->BindMatrices[1].trans.y, 3.f);
}

TEST(FbxLayerTest, FilesTheLayerCannotReadGiveTheirMessages)
{
    const SModel missing = Import(testing::TempDir() + "no-such-file.fbx");
    EXPECT_EQ(missing.Get(), nullptr);
    // rfind with position 0 can match only at the start, so this checks the beginning of the log
    // and leaves the rest of the text open.
    EXPECT_EQ(missing.Log.rfind("Unable to initialize import for ", 0), 0u) << missing.Log;

    // Not an FBX file, and an FBX file cut short.
    const std::vector<unsigned char> text = {'v', ' ', '0', ' ', '0', ' ', '0', '\n'};
    // The min keeps the end of the range inside the buffer should the export be shorter than 200
    // bytes.
    std::vector<unsigned char> cut(Exported().begin(), Exported().begin() + std::min<size_t>(Exported().size(), 200));
    for (const auto& bytes : {text, cut})
    {
        // Both rounds use the same file name, so each removes its file at the end. The path is
        // also part of the expected message.
        const std::string path = WriteTemp(bytes, "broken.fbx");
        const SModel broken = Import(path);
        EXPECT_EQ(broken.Get(), nullptr);
        EXPECT_EQ(broken.Log.rfind("Unable to import file " + path + " .Error reported:", 0), 0u) << broken.Log;
        std::remove(path.c_str());
    }
}

namespace
{

// Readers run in the child process in place of the library's.
bool CrashingRead(const void*, size_t, Scene&, std::string&)
{
    // abort raises SIGABRT, so the child ends by a signal and sends no result.
    std::abort();
}

bool ExitingRead(const void*, size_t, Scene&, std::string&)
{
    // The other way to die: an ordinary exit with status 3 and no result. _exit also skips the
    // exit handlers and stream buffers that the child has inherited from the test process.
    _exit(3);
}

bool RefusingRead(const void*, size_t, Scene&, std::string& error)
{
    // Unlike the two readers above, this one returns normally, so its text has to reach the
    // caller.
    error = "a reason of the reader's";
    return false;
}

// A scene with every part the layer fills: a mesh with layers, a skin and a
// blend shape, a light, a skeleton node, nested nodes and the file settings.
bool HandBuiltRead(const void*, size_t, Scene& scene, std::string&)
{
    scene.UnitScaleFactor = 2.54;
    scene.TimeMode = 6;
    Node* mesh = scene.Root.AddChild("mesh");
    mesh->Kind = AttributeKind::Mesh;
    mesh->Local.m[3][0] = 5;
    mesh->Geometric.m[0][1] = 0.5;
    mesh->MaterialNames = {"Red", "Blue"};
    mesh->MeshAttribute = std::make_unique<Mesh>();
    Mesh& m = *mesh->MeshAttribute;
    m.ControlPoints = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0)};
    m.AddPolygon({0, 1, 2});
    m.AddPolygon({1, 3, 2});
    // The second layer holds UVs alone and the first has no colours, so absent elements make the
    // trip as well as present ones.
    m.Layers.resize(2);
    m.Layers[0].Normals = std::make_unique<LayerElement>();
    // One normal per polygon corner: two triangles with three corners each. The materials below
    // need just two indices, being mapped by polygon.
    m.Layers[0].Normals->Direct.assign(6, P(0, 0, 1));
    m.Layers[0].Materials = std::make_unique<LayerElement>();
    m.Layers[0].Materials->MappingMode = Mapping::ByPolygon;
    m.Layers[0].Materials->ReferenceMode = Reference::IndexToDirect;
    m.Layers[0].Materials->Indices = {0, 1};
    m.Layers[1].DiffuseUv = std::make_unique<LayerElement>();
    m.Layers[1].DiffuseUv->Name = "lightmap";
    m.Layers[1].DiffuseUv->Direct.assign(6, P(0.25, 0.75, 0));
    m.Skins.resize(1);
    m.Skins[0].Clusters.push_back({"bone", {0, 1, 3}, {1.0, 0.5, 0.25}});
    m.BlendShapes.resize(1);
    // One target with four entries, one for each control point.
    m.BlendShapes[0].Channels.push_back({"smile", {std::vector<Vec4>(4, P(0, 0, 1))}});
    Node* light = mesh->AddChild("lamp");
    light->Kind = AttributeKind::Light;
    light->LightAttribute = std::make_unique<Light>();
    light->LightAttribute->LightType = 2;
    light->LightAttribute->OuterAngle = 30;
    // Has a kind but no attribute object. It becomes the root's second child, since the lamp hangs
    // below the mesh.
    scene.Root.AddChild("bone")->Kind = AttributeKind::Skeleton;
    return true;
}

bool SameVecs(const std::vector<Vec4>& a, const std::vector<Vec4>& b)
{
    // Sizes are compared first, so memcmp does not read past the shorter vector. The comparison is
    // by bytes: the doubles must come back bit for bit.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec4)) == 0;
}

} // namespace

TEST(FbxLayerTest, TheIsolatedReadBringsTheWholeSceneBack)
{
    Scene expected;
    std::string error;
    // The same reader called directly, in this process, gives the reference. What differs between
    // the two scenes can then come only from the way through the child.
    HandBuiltRead(nullptr, 0, expected, error);
    Scene scene;
    // Null data with length 0 will do, because HandBuiltRead ignores its input.
    ASSERT_TRUE(ReadIsolated(nullptr, 0, scene, error, HandBuiltRead)) << error;
    EXPECT_EQ(scene.UnitScaleFactor, 2.54);
    EXPECT_EQ(scene.TimeMode, 6);
    ASSERT_EQ(scene.Root.GetChildCount(), 2u);
    const Node* mesh = scene.Root.GetChild(0);
    // Parent links must point at nodes of this scene: an address from the child process would mean
    // nothing here.
    EXPECT_EQ(mesh->Parent, &scene.Root);
    EXPECT_EQ(mesh->Name, "mesh");
    EXPECT_EQ(mesh->Local.m[3][0], 5);
    EXPECT_EQ(mesh->Geometric.m[0][1], 0.5);
    EXPECT_EQ(mesh->MaterialNames, (std::vector<std::string>{"Red", "Blue"}));
    ASSERT_NE(mesh->MeshAttribute, nullptr);
    const Mesh& m = *mesh->MeshAttribute;
    const Mesh& e = *expected.Root.GetChild(0)->MeshAttribute;
    EXPECT_TRUE(SameVecs(m.ControlPoints, e.ControlPoints));
    EXPECT_EQ(m.PolygonVertices, e.PolygonVertices);
    EXPECT_EQ(m.PolygonStarts, e.PolygonStarts);
    ASSERT_EQ(m.Layers.size(), 2u);
    ASSERT_NE(m.Layers[0].Normals, nullptr);
    EXPECT_TRUE(SameVecs(m.Layers[0].Normals->Direct, e.Layers[0].Normals->Direct));
    EXPECT_EQ(m.Layers[0].Colors, nullptr);
    ASSERT_NE(m.Layers[0].Materials, nullptr);
    EXPECT_EQ(m.Layers[0].Materials->MappingMode, Mapping::ByPolygon);
    EXPECT_EQ(m.Layers[0].Materials->ReferenceMode, Reference::IndexToDirect);
    EXPECT_EQ(m.Layers[0].Materials->Indices, e.Layers[0].Materials->Indices);
    ASSERT_NE(m.Layers[1].DiffuseUv, nullptr);
    EXPECT_EQ(m.Layers[1].DiffuseUv->Name, "lightmap");
    EXPECT_TRUE(SameVecs(m.Layers[1].DiffuseUv->Direct, e.Layers[1].DiffuseUv->Direct));
    ASSERT_EQ(m.Skins.size(), 1u);
    ASSERT_EQ(m.Skins[0].Clusters.size(), 1u);
    EXPECT_EQ(m.Skins[0].Clusters[0].LinkName, "bone");
    EXPECT_EQ(m.Skins[0].Clusters[0].ControlPoints, e.Skins[0].Clusters[0].ControlPoints);
    EXPECT_EQ(m.Skins[0].Clusters[0].Weights, e.Skins[0].Clusters[0].Weights);
    ASSERT_EQ(m.BlendShapes.size(), 1u);
    ASSERT_EQ(m.BlendShapes[0].Channels.size(), 1u);
    EXPECT_EQ(m.BlendShapes[0].Channels[0].Name, "smile");
    ASSERT_EQ(m.BlendShapes[0].Channels[0].Targets.size(), 1u);
    EXPECT_TRUE(SameVecs(m.BlendShapes[0].Channels[0].Targets[0], e.BlendShapes[0].Channels[0].Targets[0]));
    ASSERT_EQ(mesh->GetChildCount(), 1u);
    const Node* light = mesh->GetChild(0);
    EXPECT_EQ(light->Parent, mesh);
    ASSERT_NE(light->LightAttribute, nullptr);
    EXPECT_EQ(light->LightAttribute->LightType, 2u);
    EXPECT_EQ(light->LightAttribute->OuterAngle, 30);
    EXPECT_EQ(scene.Root.GetChild(1)->Kind, AttributeKind::Skeleton);
}

TEST(FbxLayerTest, AReaderThatCrashesOrDiesFailsTheReadWithOneReason)
{
    // A damaged file on which the library double-frees: read through the
    // child, it is a failed read.
    {
        std::ifstream file(TORVU_FBX_FIXTURES "/reader-double-free.fbx", std::ios::binary);
        // Reads the file byte for byte, with no whitespace skipped. The extra parentheses keep the
        // line from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A missing fixture would give an empty string, and the failed read expected below would
        // then prove nothing.
        ASSERT_FALSE(bytes.empty());
        Scene scene;
        std::string error;
        EXPECT_FALSE(ImportFromMemory(bytes.data(), bytes.size(), scene, error));
        EXPECT_EQ(error, ReaderFailedText);
    }
    // Death by signal and death by exit status must look the same to the caller: one fixed text
    // and a scene with no nodes added.
    for (ReadFunction read : {CrashingRead, ExitingRead})
    {
        Scene scene;
        std::string error;
        EXPECT_FALSE(ReadIsolated(nullptr, 0, scene, error, read));
        EXPECT_EQ(error, ReaderFailedText);
        EXPECT_EQ(scene.Root.GetChildCount(), 0u);
    }
    Scene scene;
    std::string error;
    EXPECT_FALSE(ReadIsolated(nullptr, 0, scene, error, RefusingRead));
    // A reader that refuses in good order keeps its own message; the fixed text is for a child
    // that died.
    EXPECT_EQ(error, "a reason of the reader's");
}

TEST(FbxLayerTest, SharedRealFiles)
{
    struct SCase
    {
        const char* File;
        // A cube's six sides give two triangles each, hence 12.
        size_t Triangles;
    };
    for (const SCase& c : {SCase{"box.fbx", 12}, SCase{"phong_cube.fbx", 12}})
    {
        const std::string path = SharedModel(c.File);
        // Skipping leaves the whole test, so the first file that is absent ends the loop too.
        if (path.empty())
            GTEST_SKIP() << "../shared/models is not there";
        const SModel model = Import(path);
        ASSERT_TRUE(model.Get()) << c.File << ": " << model.Log;
        const std::vector<CPlugModelMesh*> meshes = Meshes(model.Get());
        ASSERT_EQ(meshes.size(), 1u) << c.File;
        EXPECT_EQ(meshes[0]->GetPolyCount(), c.Triangles) << c.File;
        // Equal to the total polygon count above, which means that no polygon has another number
        // of corners.
        EXPECT_EQ(meshes[0]->GetPolygonCountByCornerCount(3), c.Triangles) << c.File;
        EXPECT_EQ(meshes[0]->GetMaterialCount(), 1u) << c.File;
        EXPECT_TRUE(meshes[0]->IsTopologyConsistent()) << c.File;
    }
}
