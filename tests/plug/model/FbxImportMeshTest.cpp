// The FBX mesh conversion over hand-built layer meshes: material slots and
// per-polygon indices, layer-element indexing, UV layers, normals, skin
// influences with their limits and normalisation, and morph targets.
#include "FbxImportMesh.h"

#include "FbxTestSupport.h"
#include "GameCtnImporterMeshOptions.h"
#include "MwNodRef.h"
#include "PlugModelMesh.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

using namespace fbxtest;
using namespace torvufbx;

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Both accessors cast without a check, so Held may contain only a CPlugModelMesh or nothing. After
// a failed conversion they give a null pointer, which is why the tests assert Get() before they
// use the arrow operator.
struct SConverted
{
    CMwNodRef Held;
    std::string Log;
    CPlugModelMesh* operator->() const { return static_cast<CPlugModelMesh*>(Held.Get()); }
    CPlugModelMesh* Get() const { return static_cast<CPlugModelMesh*>(Held.Get()); }
};

// The node must carry a MeshAttribute, because it is dereferenced here without a test. The
// defaults mean unit scale, no skeleton to map joint names through and no joint to bind the whole
// mesh to.
SConverted Convert(const Node& node, const CGameCtnImporterMeshOptions& options, f32 scale = 1.f,
                   const CPlugSkel* skel = nullptr, CMwId autoJoint = CMwId())
{
    CStringLog log;
    SConverted out;
    out.Held.Set(FbxImport_ConvertMesh(options, scale, skel, node, *node.MeshAttribute, autoJoint, &log));
    // The log object ends with this call, so its text is copied into the result, where a test can
    // still compare it or print it on failure.
    out.Log = log.Text;
    return out;
}

// The two vectors run in parallel: points[i] is influenced with weights[i], so they need equal
// lengths. Both are taken by value and moved into the cluster.
Cluster MakeCluster(const std::string& link, std::vector<int32_t> points, std::vector<double> weights)
{
    Cluster cluster;
    cluster.LinkName = link;
    cluster.ControlPoints = std::move(points);
    cluster.Weights = std::move(weights);
    return cluster;
}

} // namespace

TEST(FbxImportMeshTest, TwoMaterialsAndOneUvSet)
{
    Node root;
    Node* node = AddMeshNode(root, "Box");
    // The first name is expected to lose its "__2" ending. The second one starts with the same two
    // underscores, and cutting there would leave an empty name, so it has to come through whole.
    node->MaterialNames = {"Steel__2", "__Steel"};
    Layer& layer = node->MeshAttribute->Layers[0];
    layer.Materials = std::make_unique<LayerElement>();
    layer.Materials->MappingMode = Mapping::ByPolygon;
    layer.Materials->ReferenceMode = Reference::IndexToDirect;
    // The indices are crossed on purpose: polygon 0 uses slot 1 and polygon 1 uses slot 0. A
    // converter that fell back to the polygon number, or to zero, would fail on at least one of
    // them.
    layer.Materials->Indices = {1, 0};
    layer.DiffuseUv = CornerElement("map1", 0);

    CGameCtnImporterMeshOptions options;
    // The scale of 2 shows on control point 2, which goes from (1, 1) to (2, 2), while the UV
    // values checked below stay unscaled.
    const SConverted mesh = Convert(*node, options, 2.f);
    ASSERT_TRUE(mesh.Get());
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(Text(mesh->MaterialSlots[0].Id), "Steel");
    EXPECT_EQ(Text(mesh->MaterialSlots[1].Id), "__Steel");
    ASSERT_TRUE(mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex));
    EXPECT_EQ(mesh->PolyMaterialIndices[0], 1u);
    EXPECT_EQ(mesh->PolyMaterialIndices[1], 0u);
    // Positions scaled; UVs copied as they are, one per corner.
    EXPECT_EQ(mesh->Positions[2].x, 2.f);
    EXPECT_EQ(mesh->Positions[2].y, 2.f);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    // A lone UV set comes out without its name "map1", whereas the test with several sets expects
    // each kept layer to carry its name.
    EXPECT_TRUE(mesh->PolyFormat.UvLayerNames[0].IsUnassigned());
    ASSERT_EQ(mesh->TexCoords[0].Count, 6u);
    EXPECT_EQ(mesh->TexCoords[0][4].x, 4.f);
    // Each channel has its own corner indices. The last corner of polygon 1 is UV 1 * 3 + 2 = 5,
    // since UVs are stored per corner, but position 3, since the two triangles share control
    // points.
    EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_UvLayer0)[2], 5u);
    EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_Position)[2], 3u);
    EXPECT_FALSE(mesh->HasPolyFlag(PlugMeshPoly_IsVertexNormal));
}

TEST(FbxImportMeshTest, MaterialPrefixAndOptionMaterials)
{
    Node root;
    Node* node = AddMeshNode(root, "Box");
    node->MaterialNames = {"Glass", "Wood"};
    CGameCtnImporterMeshOptions options;
    options.MaterialNamePrefix = "Stadium_";
    CMwNodRef user(new CPlugModelMesh()); // any nod stands for a material user
    // The entry is keyed by the prefixed name, because the prefix is added before the lookup:
    // "Wood" becomes "Stadium_Wood" and matches.
    options.Materials.push_back({Id("Stadium_Wood"), user});
    const SConverted mesh = Convert(*node, options);
    ASSERT_TRUE(mesh.Get());
    EXPECT_EQ(Text(mesh->MaterialSlots[0].Id), "Stadium_Glass");
    EXPECT_EQ(mesh->MaterialSlots[0].MaterialUser.Get(), nullptr);
    // A slot that matches an option material holds the material user and leaves its Id unassigned.
    // A slot without a match does the reverse, keeping the prefixed name and a null user.
    EXPECT_TRUE(mesh->MaterialSlots[1].Id.IsUnassigned());
    EXPECT_EQ(mesh->MaterialSlots[1].MaterialUser.Get(), user.Get());
}

TEST(FbxImportMeshTest, LayerElementIndexByMappingAndReference)
{
    const std::unique_ptr<Mesh> mesh = TwoTriangles();
    struct SCase
    {
        Mapping MappingMode;
        Reference ReferenceMode;
        s32 Expected; // for polygon 1, corner 2, counter 5
    };
    // Direct mode returns the element's position itself: control point 3, corner counter 1 * 3 + 2
    // = 5, polygon 1, or 0 for AllSame. IndexToDirect uses that position to look into Indices, so
    // counter 5 gives 15 and polygon 1 gives 11. ByEdge mapping and the plain Index reference
    // yield -1.
    const SCase cases[] = {
        {Mapping::ByControlPoint, Reference::Direct, 3},
        {Mapping::ByPolygonVertex, Reference::Direct, 5},
        {Mapping::ByPolygon, Reference::Direct, 1},
        {Mapping::AllSame, Reference::Direct, 0},
        {Mapping::ByEdge, Reference::Direct, -1},
        {Mapping::ByPolygonVertex, Reference::IndexToDirect, 15},
        {Mapping::ByPolygon, Reference::IndexToDirect, 11},
        {Mapping::ByPolygonVertex, Reference::Index, -1},
    };
    for (const SCase& c : cases)
    {
        LayerElement element;
        element.MappingMode = c.MappingMode;
        element.ReferenceMode = c.ReferenceMode;
        // The values start at 10 so that a looked-up value cannot be mistaken for a raw position,
        // which lies between 0 and 5 here.
        element.Indices = {10, 11, 12, 13, 14, 15};
        EXPECT_EQ(FbxImport_GetLayerElementIndex(&element, *mesh, 1, 2, 5), c.Expected)
            << u32(c.MappingMode) << " " << u32(c.ReferenceMode);
    }
    EXPECT_EQ(FbxImport_GetLayerElementIndex(nullptr, *mesh, 0, 0, 0), -1);
    // An index array shorter than the corners gives none.
    LayerElement shortIndices;
    shortIndices.ReferenceMode = Reference::IndexToDirect;
    shortIndices.Indices = {0};
    // Counter 3 and polygon 1 both lie past the single entry, so the lookup has to report -1
    // instead of reading beyond the array.
    EXPECT_EQ(FbxImport_GetLayerElementIndex(&shortIndices, *mesh, 1, 0, 3), -1);
}

TEST(FbxImportMeshTest, UvLayersSkipIndexModeAndStopAtTheMaximum)
{
    Node root;
    std::unique_ptr<Mesh> source = TwoTriangles();
    source->Layers.resize(5);
    const char* names[] = {"First", "Indexed", "Second", "Third", "Fourth"};
    // Each layer's U values start at 10 * k, so the first coordinate of a converted layer tells
    // which source layer it came from.
    for (u32 k = 0; k < 5; k++)
        source->Layers[k].DiffuseUv = CornerElement(names[k], 10.0 * k);
    // Index mode gives no usable element index, so this layer must be passed over without using up
    // a slot. "Second" then moves into slot 1, and "Fourth" is the one that falls past the maximum
    // of three.
    source->Layers[1].DiffuseUv->ReferenceMode = Reference::Index;
    source->Layers[0].Normals = CornerElement("", 0);
    Node* node = AddMeshNode(root, "Layers", std::move(source));

    CGameCtnImporterMeshOptions options;
    const SConverted mesh = Convert(*node, options);
    ASSERT_TRUE(mesh.Get());
    ASSERT_EQ(mesh->PolyFormat.UvLayerCount, 3u);
    EXPECT_EQ(Text(mesh->PolyFormat.UvLayerNames[0]), "First");
    EXPECT_EQ(Text(mesh->PolyFormat.UvLayerNames[1]), "Second");
    EXPECT_EQ(Text(mesh->PolyFormat.UvLayerNames[2]), "Third");
    // Slot 1 was filled from source layer 2, hence 10 * 2 + 0 = 20. A value of 10 would mean that
    // the skipped layer had been copied.
    EXPECT_EQ(mesh->TexCoords[1][0].x, 20.f);
    EXPECT_TRUE(mesh->HasPolyFlag(PlugMeshPoly_IsVertexNormal));
    EXPECT_EQ(mesh->Normals.Count, 6u);
    // Normals are stored per corner, six for two triangles, so polygon 1 begins at normal 3.
    EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_Normal)[0], 3u);

    // The same node is converted a second time with changed options. Forced smoothing must discard
    // the file's normals altogether, leaving both the flag clear and the array empty, though layer
    // 0 still supplies them.
    options.ForceSmoothNormals = 1;
    options.MaxUvLayerCount = 1;
    const SConverted smooth = Convert(*node, options);
    ASSERT_TRUE(smooth.Get());
    EXPECT_FALSE(smooth->HasPolyFlag(PlugMeshPoly_IsVertexNormal));
    EXPECT_EQ(smooth->Normals.Count, 0u);
    EXPECT_EQ(smooth->PolyFormat.UvLayerCount, 1u);
}

TEST(FbxImportMeshTest, InfluencesAreSortedPaddedAndNormalised)
{
    SFbxImportInfluence records[2] = {};
    // The joints are numbered in entry order while the weights are not in descending order, so the
    // joint numbers read back afterwards show how the entries were sorted.
    records[0].Entries[0] = {0, 0.5f};
    records[0].Entries[1] = {1, 0.05f};
    records[0].Entries[2] = {2, 0.3f};
    records[0].Entries[3] = {3, 0.15f};
    records[0].Count = 4;
    records[1].Entries[0] = {5, 0.4f};
    records[1].Count = 1;
    // The arguments are the records, their number and the influences to keep per vertex. Record 0
    // sorts to 0.5, 0.3, 0.15, 0.05 and loses the last entry, so joint 1 disappears.
    FbxImport_NormalizeInfluences(records, 2, 3);

    ASSERT_EQ(records[0].Count, 3u);
    EXPECT_EQ(records[0].Entries[0].Joint, 0u);
    EXPECT_EQ(records[0].Entries[1].Joint, 2u);
    EXPECT_EQ(records[0].Entries[2].Joint, 3u);
    // The divisor is the sum of the kept weights, 0.5 + 0.3 + 0.15 = 0.95, so that the weights add
    // up to 1 again after the cut.
    EXPECT_FLOAT_EQ(records[0].Entries[0].Weight, 0.5f / 0.95f);
    EXPECT_FLOAT_EQ(records[0].Entries[1].Weight, 0.3f / 0.95f);
    // A record with too few entries is padded with joint 0 at weight 0 until it reaches the limit.
    // Its single weight of 0.4 is divided by itself and becomes 1.
    ASSERT_EQ(records[1].Count, 3u);
    EXPECT_EQ(records[1].Entries[0].Joint, 5u);
    EXPECT_EQ(records[1].Entries[0].Weight, 1.f);
    EXPECT_EQ(records[1].Entries[1].Joint, 0u);
    EXPECT_EQ(records[1].Entries[2].Weight, 0.f);
}

TEST(FbxImportMeshTest, SkinnedMeshWithTwoBones)
{
    Node root;
    std::unique_ptr<Mesh> source = TwoTriangles();
    Skin& skin = source->Skins.emplace_back();
    // Control point 99 here and -1 in the next cluster lie outside the mesh's four points. Their
    // weights have to be ignored without failing the conversion.
    skin.Clusters.push_back(MakeCluster("rig:Arm", {0, 1, 2, 3, 99}, {1.0, 0.75, 0.25, 0.5, 1.0}));
    skin.Clusters.push_back(MakeCluster("rig:Hand", {1, 2, 3, -1}, {0.25, 0.75, 0.5, 1.0}));
    Node* node = AddMeshNode(root, "Body", std::move(source));

    CGameCtnImporterMeshOptions options;
    options.InfluencesPerVertex = 3;
    // The prefix matches "rig:" regardless of case, and the joints are named after what remains of
    // the link names. Joint numbers follow cluster order, so Arm is 0 and Hand is 1.
    options.NodePrefix = "RIG:";
    const SConverted mesh = Convert(*node, options);
    ASSERT_TRUE(mesh.Get()) << mesh.Log;
    ASSERT_EQ(mesh->JointNames.Count, 2u);
    EXPECT_EQ(Text(mesh->JointNames[0]), "Arm");
    EXPECT_EQ(Text(mesh->JointNames[1]), "Hand");
    ASSERT_EQ(mesh->VertexInfluenceCount, 3u);
    ASSERT_EQ(mesh->VertexJoints.Count, 12u);
    // Joints take 4 * 3 = 12 entries but weights only 4 * 2 = 8: one weight fewer is stored per
    // vertex, since weights that sum to 1 determine the last. Code that reads both arrays
    // therefore needs two different strides.
    ASSERT_EQ(mesh->VertexWeights.Count, 8u);
    // Vertex 2: Hand 0.75 before Arm 0.25, then padding.
    EXPECT_EQ(mesh->VertexJoints[2 * 3 + 0], 1u);
    EXPECT_EQ(mesh->VertexJoints[2 * 3 + 1], 0u);
    EXPECT_EQ(mesh->VertexWeights[2 * 2 + 0], 0.75f);
    EXPECT_EQ(mesh->VertexWeights[2 * 2 + 1], 0.25f);
    // Vertex 0: Arm alone.
    EXPECT_EQ(mesh->VertexJoints[0], 0u);
    EXPECT_EQ(mesh->VertexWeights[0], 1.f);
}

TEST(FbxImportMeshTest, SkinsTheMeshCannotTakeDropIt)
{
    CGameCtnImporterMeshOptions options;
    options.InfluencesPerVertex = 1;
    {
        Node root;
        std::unique_ptr<Mesh> source = TwoTriangles();
        Skin& skin = source->Skins.emplace_back();
        // Nine clusters all touch vertex 2, one more than the eight influences a vertex can
        // collect. The limit applies to what is collected, so asking for only one influence per
        // vertex does not save the mesh.
        for (int b = 0; b < 9; b++)
            skin.Clusters.push_back(MakeCluster("Bone" + std::to_string(b), {2}, {0.1}));
        Node* node = AddMeshNode(root, "Crowded", std::move(source));
        const SConverted mesh = Convert(*node, options);
        EXPECT_EQ(mesh.Get(), nullptr);
        EXPECT_EQ(mesh.Log, "Vertex 2 : More than 8 influence => skipped\r\n");
    }
    {
        Node root;
        std::unique_ptr<Mesh> source = TwoTriangles();
        // The skin has no clusters, so the rejection rests on its type alone.
        source->Skins.emplace_back().Type = SkinningType::DualQuaternion;
        Node* node = AddMeshNode(root, "Dual", std::move(source));
        const SConverted mesh = Convert(*node, options);
        EXPECT_EQ(mesh.Get(), nullptr);
        EXPECT_EQ(mesh.Log, "Unsupported Skinning type\r\n");
    }
    {
        Node root;
        // A mesh without geometry is also dropped but logs nothing, so a caller cannot rely on a
        // message to explain a null result.
        Node* node = AddMeshNode(root, "Empty", std::make_unique<Mesh>());
        const SConverted mesh = Convert(*node, options);
        EXPECT_EQ(mesh.Get(), nullptr);
        EXPECT_EQ(mesh.Log, "");
    }
}

TEST(FbxImportMeshTest, AutoJointAndConvertedSkeletonNames)
{
    Node root;
    std::unique_ptr<Mesh> source = TwoTriangles();
    source->Skins.emplace_back().Clusters.push_back(MakeCluster("Pelvis", {0}, {1.0}));
    Node* node = AddMeshNode(root, "Body", std::move(source));
    CGameCtnImporterMeshOptions options;
    options.InfluencesPerVertex = 1;

    // A skeleton converted from one whose Pelvis became its joint 1, Hips.
    CPlugSkel skel;
    GmIso4 identity;
    identity.SetIdentity();
    skel.AddJoint(Id("Root"), identity, PlugSkel_NoJoint);
    skel.AddJoint(Id("Hips"), identity, 0);
    skel.Retarget = new SPlugSkelRetarget();
    // The two retarget arrays run in parallel: source joint 0, "Pelvis", maps to joint 1, "Hips".
    // The cluster's link is found by its source name, and the mesh then names the joint it was
    // mapped to.
    skel.Retarget->SourceJointNames.Add(Id("Pelvis"));
    skel.Retarget->SourceToJoint.Add(1);
    const SConverted mapped = Convert(*node, options, 1.f, &skel);
    ASSERT_TRUE(mapped.Get());
    EXPECT_EQ(Text(mapped->JointNames[0]), "Hips");

    // An automatic joint takes the place of the file's own skin: Pelvis is gone, and the four
    // vertices have one influence each, on Prop.
    const SConverted bound = Convert(*node, options, 1.f, nullptr, Id("Prop"));
    ASSERT_TRUE(bound.Get());
    ASSERT_EQ(bound->JointNames.Count, 1u);
    EXPECT_EQ(Text(bound->JointNames[0]), "Prop");
    EXPECT_EQ(bound->VertexInfluenceCount, 1u);
    EXPECT_EQ(bound->VertexJoints.Count, 4u);
}

TEST(FbxImportMeshTest, BlendShapesKeepOnlyChangedVertices)
{
    Node root;
    std::unique_ptr<Mesh> source = TwoTriangles();
    BlendShape& shape = source->BlendShapes.emplace_back();
    BlendShapeChannel same;
    same.Name = "Rest";
    // The target is a copy of the base points, so no vertex differs and the channel yields no
    // morph. Being a copy, the Smile target can also be edited below without altering the base
    // mesh.
    same.Targets.push_back(source->ControlPoints);
    BlendShapeChannel smile;
    smile.Name = "Smile";
    smile.Targets.push_back(source->ControlPoints);
    smile.Targets[0][1] = P(1, 0, 2);
    smile.Targets[0][3] = P(0, 1, 0, 1); // only the fourth component differs
    BlendShapeChannel empty;
    empty.Name = "NoTarget";
    // A channel without targets is included so that the converter has to check for one before
    // reading the first.
    shape.Channels = {same, smile, empty};
    Node* node = AddMeshNode(root, "Face", std::move(source));

    CGameCtnImporterMeshOptions options;
    options.MorphRemaps.push_back({Id("Smile"), Id("MouthSmile")});
    const SConverted mesh = Convert(*node, options, 0.5f);
    ASSERT_TRUE(mesh.Get());
    ASSERT_EQ(mesh->Morphs.Count, 1u);
    EXPECT_EQ(Text(mesh->Morphs[0].Id), "MouthSmile");
    EXPECT_EQ(Text(mesh->Morphs[0].MeshId), "Face");
    ASSERT_EQ(mesh->Morphs[0].Vertices.Count, 2u);
    EXPECT_EQ(mesh->Morphs[0].Vertices[0], 1u);
    EXPECT_EQ(mesh->Morphs[0].Vertices[1], 3u);
    EXPECT_EQ(mesh->Morphs[0].Positions[0].z, 1.f);
    // The morph stores scaled positions, not offsets from the base: vertex 3 keeps y = 1, which
    // becomes 0.5, where an offset would be 0. Vertex 1 has z = 2 * 0.5 = 1.
    EXPECT_EQ(mesh->Morphs[0].Positions[1].y, 0.5f);
}

TEST(FbxImportMeshTest, ValuesOutsideTheirStoresAreNeverIndexed)
{
    Node root;
    std::unique_ptr<Mesh> source = TwoTriangles();
    Layer& layer = source->Layers[0];
    // Colours indexed past their two values, a material past the one slot.
    layer.Colors = std::make_unique<LayerElement>();
    layer.Colors->ReferenceMode = Reference::IndexToDirect;
    layer.Colors->Direct = {P(1, 0, 0, 1), P(0, 1, 0, 1)};
    // The indices run per corner. The 7 falls on polygon 0, corner 2, and the -3 on polygon 1,
    // corner 1; both are outside the two colours.
    layer.Colors->Indices = {0, 1, 7, 1, -3, 0};
    layer.Materials = std::make_unique<LayerElement>();
    layer.Materials->MappingMode = Mapping::ByPolygon;
    layer.Materials->ReferenceMode = Reference::IndexToDirect;
    layer.Materials->Indices = {0, 4};
    source->PolygonVertices[1] = 40; // a corner past the control points
    Node* node = AddMeshNode(root, "Broken", std::move(source));
    node->MaterialNames = {"Only"};

    CGameCtnImporterMeshOptions options;
    const SConverted mesh = Convert(*node, options);
    ASSERT_TRUE(mesh.Get());
    // Bad indices do not reject the mesh. Each one is replaced by element 0 in its own channel, so
    // the result still passes the topology check.
    EXPECT_TRUE(mesh->IsTopologyConsistent());
    EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Color)[2], 0u);
    EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_Color)[1], 0u);
    EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Position)[1], 0u);
    EXPECT_EQ(mesh->PolyMaterialIndices[1], 0u);
}
