// The FBX scene bridge over hand-built layer scenes: the mesh-name filter and
// prefix removal, the model tree it keeps, meshes baked into scene space
// (mirrored ones keeping their outward side), the skeleton kinds and the
// light nodes.
#include "FbxImportScene.h"

#include "FbxImportMesh.h"
#include "FbxTestSupport.h"
#include "GameCtnImporterMeshOptions.h"
#include "MwNodRef.h"
#include "PlugLightUserModel.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

using namespace fbxtest;
using namespace torvufbx;

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Get() is null when the conversion yields no model, and Root() and Skel() go through it without a
// test, so a test has to check Get() first. The casts are unchecked as well.
struct SModel
{
    CMwNodRef Held;
    std::string Log;
    CPlugModel* Get() const { return static_cast<CPlugModel*>(Held.Get()); }
    CPlugModelTree* Root() const { return Get()->GetModelTree(); }
    CPlugSkel* Skel() const { return static_cast<CPlugSkel*>(Get()->Skel); }
};

// The scene is passed by reference and is not consumed, so several tests convert the same one
// repeatedly with other options. The log text is copied out because the log itself ends with the
// call.
SModel Convert(Scene& scene, const CGameCtnImporterMeshOptions& options, f32 scale = 1.f)
{
    CStringLog log;
    SModel out;
    out.Held.Set(FbxImport_ConvertScene(options, scale, scene, &log));
    out.Log = log.Text;
    return out;
}

// Gives null unless the node has exactly one LOD mesh, which lets callers use it as a test for a
// mesh too. It then takes the first mesh of the first level and relies on both being there.
CPlugModelMesh* MeshOf(const CPlugModelTree* tree)
{
    if (tree->LodMeshes.Count != 1)
        return nullptr;
    const auto* lod = static_cast<const CPlugModelLodMesh*>(tree->LodMeshes[0]);
    return static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0]);
}

// Writes a tree as one string so that a single comparison covers names, nesting and meshes: a star
// marks a node with a mesh, and children follow in parentheses, separated by spaces. It recurses
// once per level, so it suits shallow trees only.
std::string TreeNames(const CPlugModelTree* tree)
{
    std::string out = Text(tree->Id);
    if (MeshOf(tree))
        out += "*";
    if (tree->Childs.Count == 0)
        return out;
    out += "(";
    for (u32 i = 0; i < tree->Childs.Count; i++)
        out += (i ? " " : "") + TreeNames(tree->GetChild(i));
    return out + ")";
}

// Root > Hips > Spine, and Root > Hips > #Gun, each at its own height.
void AddJoints(Node& parent)
{
    Node* hips = parent.AddChild("Hips");
    // The offsets are local to the parent, so Spine ends up at 100 + 20 = 120 in scene space when
    // the parent is not moved.
    hips->Local = Translation(0, 100, 0);
    hips->AddChild("Spine")->Local = Translation(0, 20, 0);
    // The leading "#" makes this node a socket on its parent joint: the skeleton tests count it
    // among the sockets, without the sign in its name, and not among the joints.
    hips->AddChild("#Gun")->Local = Translation(10, 0, 0);
}

} // namespace

TEST(FbxImportSceneTest, MeshNameFilter)
{
    struct SCase
    {
        const char* Name;
        bool Kept;
    };
    CGameCtnImporterMeshOptions options;
    options.MeshSkipPrefix = "col_";
    options.MeshSkipSuffix = "_hidden";
    options.MeshOnlySuffix = "_lod0";
    // A name has to pass each filter that is set, and case is ignored. "COL_Body_lod0" has the
    // wanted suffix but loses to the skip prefix. "Body_hidden_lod0" stays because "_hidden" is
    // not at its very end. "_lod0" is the whole suffix and counts, while "lod0" lacks the
    // underscore.
    const SCase cases[] = {
        {"Body_LOD0", true},    {"COL_Body_lod0", false}, {"Body_hidden_lod0", true},
        {"Body_lod1", false},   {"_lod0", true},          {"lod0", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FbxImport_IsMeshNameKept(c.Name, options), c.Kept) << c.Name;
    EXPECT_FALSE(FbxImport_IsMeshNameKept("Body_Hidden", options));

    // A fresh options object leaves the other filters unset, so only the wanted prefix decides
    // here. With no filter set at all, "Door" is kept.
    CGameCtnImporterMeshOptions only;
    only.MeshOnlyPrefix = "_trigger_";
    EXPECT_TRUE(FbxImport_IsMeshNameKept("_TRIGGER_Door", only));
    EXPECT_FALSE(FbxImport_IsMeshNameKept("Door", only));
    EXPECT_TRUE(FbxImport_IsMeshNameKept("Door", CGameCtnImporterMeshOptions()));

    // A suffix longer than the text must give false before any comparison, as it would otherwise
    // start ahead of the text. A null suffix is no match, but an empty prefix matches.
    EXPECT_FALSE(Text_EndsWithNoCase("ab", "xab"));
    EXPECT_FALSE(Text_EndsWithNoCase("ab", nullptr));
    EXPECT_TRUE(Text_StartsWithNoCase("ab", ""));
}

TEST(FbxImportSceneTest, PrefixRemoval)
{
    CGameCtnImporterMeshOptions options;
    options.NodePrefix = "Model:";
    options.JointPrefix = "Bip01 ";
    std::string out;
    // The node prefix goes first and the joint prefix second, each only at the start of what is
    // left at that moment.
    FbxImport_StripNamePrefixes(options, "model:Bip01 Head", out);
    EXPECT_EQ(out, "Head");
    // With the prefixes swapped, the node prefix is not at the start when it is tried. Only "Bip01
    // " is removed, and the node prefix is not tried again afterwards.
    FbxImport_StripNamePrefixes(options, "Bip01 Model:Head", out);
    EXPECT_EQ(out, "Model:Head");
    FbxImport_StripNamePrefixes(options, "Model:", out);
    EXPECT_EQ(out, "");
}

TEST(FbxImportSceneTest, OnlyPrefixKeepsTriggersAndTheNodesLeadingToThem)
{
    Scene scene;
    scene.Root.Name = "RootNode";
    Node* group = scene.Root.AddChild("Group");
    AddMeshNode(*group, "_Trigger_Door");
    AddMeshNode(*group, "Wall");
    // Props holds only a mesh that the filter rejects, so the whole branch must vanish, whereas
    // Group has no mesh of its own but stays as the way to the trigger.
    Node* props = scene.Root.AddChild("Props");
    AddMeshNode(*props, "Crate");
    CGameCtnImporterMeshOptions options;
    options.MeshOnlyPrefix = "_trigger_";

    const SModel model = Convert(scene, options);
    ASSERT_TRUE(model.Get()) << model.Log;
    EXPECT_EQ(TreeNames(model.Root()), "RootNode(Group(_Trigger_Door*))");
    EXPECT_EQ(model.Get()->Skel, nullptr);
    EXPECT_FALSE(model.Root()->IsKeepTree());

    // When no mesh passes the filter there is no model at all, and this counts as an ordinary
    // result, so the log stays empty.
    options.MeshOnlyPrefix = "nothing_";
    const SModel empty = Convert(scene, options);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.Log, "");
}

TEST(FbxImportSceneTest, MeshesAreBakedIntoSceneSpace)
{
    Scene scene;
    Node* parent = scene.Root.AddChild("Parent");
    parent->Local = Translation(10, 0, 0);
    Node* plain = AddMeshNode(*parent, "Plain");
    // The geometric transform moves only the node's own mesh and is not inherited by children. It
    // applies before the local transform.
    plain->Geometric = Translation(0, 0, 1);
    Node* mirrored = AddMeshNode(*parent, "Mirrored");
    // Negating one axis gives the matrix a negative determinant, which turns the winding of each
    // triangle around.
    mirrored->Local.m[0][0] = -1;

    CGameCtnImporterMeshOptions options;
    // A quarter turn about Y: x goes to -z.
    options.AxisTransform.rot = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const SModel model = Convert(scene, options, 0.5f);
    ASSERT_TRUE(model.Get());
    const CPlugModelTree* tree = model.Root()->GetChild(0);
    EXPECT_EQ(Text(tree->Id), "Parent");
    ASSERT_EQ(tree->Childs.Count, 2u);

    const CPlugModelMesh* baked = MeshOf(tree->GetChild(0));
    ASSERT_TRUE(baked);
    EXPECT_EQ(Text(baked->Id), "Plain");
    // Control point 1 (1, 0, 0): geometric z + 1, then parent x + 10, scaled
    // by 0.5, then turned: (5.5, 0, 0.5) -> (0.5, 0, -5.5).
    EXPECT_FLOAT_EQ(baked->Positions[1].x, 0.5f);
    EXPECT_FLOAT_EQ(baked->Positions[1].z, -5.5f);
    const GmIso4& location = tree->GetChild(0)->Location;
    // The parent's offset and the node's own transforms are already in the vertices, so the tree
    // location must stay identity or they would be applied twice.
    EXPECT_TRUE(location.IsNearEqual([] { GmIso4 i; i.SetIdentity(); return i; }()));

    const CPlugModelMesh* flipped = MeshOf(tree->GetChild(1));
    ASSERT_TRUE(flipped);
    // Point (1, 0, 0) is mirrored to -1, moved by 10 to 9 and scaled to 4.5; the turn then puts it
    // at z = -4.5.
    EXPECT_FLOAT_EQ(flipped->Positions[1].z, -4.5f);
    // The corners run the other way, so that the faces keep their outward side.
    const u32* corners = flipped->GetPolygonCorners(0, PlugMeshChannel_Position);
    const u32* plainCorners = baked->GetPolygonCorners(0, PlugMeshChannel_Position);
    for (u32 i = 0; i < 3; i++)
        EXPECT_EQ(corners[i], plainCorners[2 - i]) << i;
}

TEST(FbxImportSceneTest, HumanoidSkeletons)
{
    Scene scene;
    Node* rig = scene.Root.AddChild("Rig");
    rig->AddChild("Pelvis");
    AddMeshNode(scene.Root, "Body");
    CGameCtnImporterMeshOptions options;
    options.SkelKind = GameCtnImporterSkel_Humanoid;
    // The humanoid kind looks for "Hips" whatever this option says. The Pelvis node exists, so the
    // failure below shows that the option is ignored.
    options.SkelRootName = "Pelvis"; // not used by the humanoid kind
    const SModel noHips = Convert(scene, options);
    // A missing skeleton root fails the whole conversion, even though the Body mesh could be
    // converted by itself.
    EXPECT_EQ(noHips.Get(), nullptr);
    EXPECT_EQ(noHips.Log, "Skel Root not found : \"Hips\"\r\n");

    // With hips, the joints are converted to the canonical skeleton, which
    // keeps the socket on its joint and carries the set-up and retarget record.
    AddJoints(*rig);
    const SModel withHips = Convert(scene, options);
    ASSERT_NE(withHips.Get(), nullptr) << withHips.Log;
    const CPlugSkel* skel = withHips.Skel();
    ASSERT_NE(skel, nullptr);
    // Pelvis is a sibling of Hips and not below it, so it does not become a joint. The socket's
    // joint number refers to this list, where 0 is Hips.
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_STREQ(skel->JointNames[0].GetName(), "Hips");
    EXPECT_STREQ(skel->JointNames[1].GetName(), "Spine");
    EXPECT_NE(skel->Setup, nullptr);
    EXPECT_NE(skel->Retarget, nullptr);
    ASSERT_EQ(skel->Sockets.Count, 1u);
    EXPECT_EQ(skel->Sockets[0].Joint, 0u);
}

TEST(FbxImportSceneTest, GenericSkeletons)
{
    Scene scene;
    scene.Root.Name = "RootNode";
    Node* rig = scene.Root.AddChild("Rig");
    AddJoints(*rig);
    // The node now carries a prefix that the root search has to strip before "Hips" can be found;
    // the joint name must come out without it as well.
    rig->FindDescendant("Hips")->Name = "chr:Hips";
    AddMeshNode(scene.Root, "Body");

    CGameCtnImporterMeshOptions options;
    options.SkelKind = GameCtnImporterSkel_Generic;
    options.NodePrefix = "chr:";
    const SModel named = Convert(scene, options, 0.01f);
    ASSERT_TRUE(named.Get()) << named.Log;
    const CPlugSkel* skel = named.Skel();
    ASSERT_TRUE(skel);
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_EQ(Text(skel->JointNames[0]), "Hips");
    EXPECT_EQ(Text(skel->JointNames[1]), "Spine");
    // Bind matrices are in scene space, not relative to the parent: (100 + 20) * 0.01 = 1.2.
    // Spine's local offset alone would give 0.2.
    EXPECT_FLOAT_EQ(skel->BindMatrices[1].trans.y, 1.2f);
    ASSERT_EQ(skel->Sockets.Count, 1u);
    EXPECT_EQ(Text(skel->Sockets[0].Name), "Gun");
    EXPECT_FLOAT_EQ(skel->Sockets[0].Location.trans.x, 0.1f);

    // An empty root name selects the scene root, and then each node that is not a socket becomes a
    // joint: RootNode, Rig, Hips, Spine and the mesh node Body make five.
    options.SkelRootName = "";
    const SModel whole = Convert(scene, options, 0.01f);
    ASSERT_TRUE(whole.Get()) << whole.Log;
    EXPECT_EQ(Text(whole.Skel()->JointNames[0]), "RootNode");
    EXPECT_EQ(whole.Skel()->JointCount, 5u);

    options.SkelRootName = "Chest";
    const SModel missing = Convert(scene, options);
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.Log, "Skel Root not found : \"Chest\"\r\n");
}

TEST(FbxImportSceneTest, FlatSkeletonRoundsPositions)
{
    Scene scene;
    scene.Root.AddChild("jnt_Left")->Local = Translation(-0.014, 0.5, 0);
    scene.Root.AddChild("jnt_Right")->Local = Translation(0.016, 0, 0);
    scene.Root.AddChild("Other");
    AddMeshNode(scene.Root, "Body");
    CGameCtnImporterMeshOptions options;
    options.SkelKind = GameCtnImporterSkel_Flat;
    // Joints are picked by name prefix alone, so Other is left out. No hierarchy is kept, which is
    // why both joints count as roots.
    options.FlatSkelJointPrefix = "jnt_";
    // Positions snap to the nearest step: -0.014 is -1.4 steps and becomes -0.01, while 0.016 is
    // 1.6 steps and becomes 0.02. Cutting off the fraction would give 0.01 for the second, and
    // rounding down would give -0.02 for the first.
    options.FlatSkelPositionStep = 0.01f;
    const SModel model = Convert(scene, options);
    ASSERT_TRUE(model.Get());
    const CPlugSkel* skel = model.Skel();
    ASSERT_TRUE(skel);
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_EQ(skel->CountRoots(), 2u);
    EXPECT_FLOAT_EQ(skel->BindMatrices[0].trans.x, -0.01f);
    EXPECT_FLOAT_EQ(skel->BindMatrices[1].trans.x, 0.02f);

    options.FlatSkelJointPrefix = "JNT_"; // this test is case-sensitive
    // With no matching joint the model is still made, only without a skeleton, unlike the other
    // kinds, where a root that is not found fails the conversion.
    EXPECT_EQ(Convert(scene, options).Get()->Skel, nullptr);
}

TEST(FbxImportSceneTest, DeepNodeChainsNeedNoCallStack)
{
    Scene scene;
    Node* node = &scene.Root;
    // Each node is the only child of the one before, so code that recursed per level would need
    // thousands of nested calls. The scene is also torn down at this depth when the test ends.
    for (int i = 0; i < 5000; i++)
        node = node->AddChild("N" + std::to_string(i));
    AddMeshNode(*node, "Leaf");
    CGameCtnImporterMeshOptions options;
    options.SkelKind = GameCtnImporterSkel_Generic;
    options.SkelRootName = "";
    const SModel model = Convert(scene, options);
    ASSERT_TRUE(model.Get()) << model.Log;
    // The joints are the scene root, the 5000 chained nodes and the mesh node Leaf.
    EXPECT_EQ(model.Skel()->JointCount, 5002u);
}

TEST(FbxImportSceneTest, RowVectorMatricesBecomeIsometries)
{
    // A quarter turn about Z in the row-vector convention (x goes to y), then a
    // translation of (1, 2, 3) scaled by 0.5.
    Matrix m;
    // Row 0 is the image of the x axis, here (0, 1, 0), and row 3 holds the translation.
    m.m[0][0] = 0;
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[1][1] = 0;
    m.m[3][0] = 1;
    m.m[3][1] = 2;
    m.m[3][2] = 3;
    const GmIso4 iso = Fbx_ConvertMatrixToIso4(m, 0.5f);
    GmVec3 x = {1, 0, 0};
    GmVec3_TransformByIso4(x, iso);
    // The turn takes (1, 0, 0) to (0, 1, 0), and the halved translation (0.5, 1, 1.5) is added,
    // giving (0.5, 2, 1.5). The scale must touch the translation only; a scaled rotation would
    // give y = 1.5.
    EXPECT_FLOAT_EQ(x.x, 0.5f);
    EXPECT_FLOAT_EQ(x.y, 2.f);
    EXPECT_FLOAT_EQ(x.z, 1.5f);

    // A child's global transform applies its own local transform first.
    Node root;
    Node* parent = root.AddChild("Parent");
    parent->Local = m;
    Node* child = parent->AddChild("Child");
    child->Local = Translation(1, 0, 0);
    const Matrix global = child->GetGlobalTransform();
    // The child's origin (1, 0, 0) is turned to (0, 1, 0) and then moved by (1, 2, 3), which gives
    // (1, 3, 3). In the opposite order the result would be (2, 2, 3).
    EXPECT_DOUBLE_EQ(global.m[3][0], 1.0);
    EXPECT_DOUBLE_EQ(global.m[3][1], 3.0);
}

namespace
{

// Sets the kind and the attribute together so that the node is a complete light. Colour and
// intensity are the same for each light made here, so the tests differ only in type and angles.
Node* AddLightNode(Node& parent, const std::string& name, uint32_t type, double outer, double inner)
{
    Node* node = parent.AddChild(name);
    node->Kind = AttributeKind::Light;
    node->LightAttribute = std::make_unique<Light>();
    node->LightAttribute->LightType = type;
    node->LightAttribute->Color[2] = 0.25;
    node->LightAttribute->Intensity = 250;
    node->LightAttribute->OuterAngle = outer;
    node->LightAttribute->InnerAngle = inner;
    return node;
}

const CPlugLightUserModel* LightOf(const CPlugModelTree* tree)
{
    // Null stands for both a node without exactly one attached object and an object of another
    // class, so the tests assert the result before reading it.
    return tree->ChildGens.Count == 1 ? MwNod_Cast<CPlugLightUserModel>(tree->ChildGens[0]) : nullptr;
}

} // namespace

// Light nodes become light models placed in scene space, a quarter turn about
// X from the file's light axes; a parameter file's light of the node's name
// replaces every parameter; without the light import flag nothing is made.
TEST(FbxImportSceneTest, LightNodesBecomeLightModels)
{
    Scene scene;
    scene.Root.Name = "RootNode";
    AddLightNode(scene.Root, "Spot", 2, 60, 0)->Local = Translation(100, 0, 0);
    AddLightNode(scene.Root, "Lamp", 0, 0, 0);
    AddLightNode(scene.Root, "Area", 3, 30, 20);
    CGameCtnImporterMeshOptions options;
    options.IsImportLights = 1;
    SGameCtnImporterMeshLight lamp;
    lamp.Name = Id("Lamp");
    // This number comes back as the Spot type, whereas the file's own number for a spot light is
    // 2: the two sources count types differently. Integers are written straight into Params, and
    // reals go through SetReal.
    lamp.Params[GameCtnImporterLight_Type] = 1;
    lamp.SetReal(GameCtnImporterLight_Intensity, 7.f);
    lamp.Params[GameCtnImporterLight_NightOnly] = 1;
    options.Lights.push_back(lamp);

    const SModel model = Convert(scene, options, 0.01f);
    ASSERT_TRUE(model.Get()) << model.Log;
    ASSERT_EQ(model.Root()->Childs.Count, 3u);
    const CPlugModelTree* spotNode = model.Root()->GetChild(0);
    const CPlugLightUserModel* spot = LightOf(spotNode);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(Text(spotNode->ChildGensIds[0]), "Spot");
    EXPECT_EQ(spot->Type, EPlugLightUserModelType_Spot);
    EXPECT_EQ(spot->SpotOuterAngle, 60.f);
    EXPECT_EQ(spot->SpotInnerAngle, 48.f) << "no inner angle: 0.8 of the outer one";
    EXPECT_EQ(spot->Intensity, 2.5f) << "the file's intensity is a percentage";
    EXPECT_EQ(spot->Color.z, 0.25f);
    EXPECT_EQ(spot->Distance, 20.f) << "near attenuation off keeps the default";
    const GmIso4& at = spotNode->ChildGensLocs[0];
    EXPECT_EQ(at.trans.x, 1.f) << "lengths take the scale";
    // In this turn y goes to z and z to -y. The entries are compared exactly, so they must be true
    // zeros and ones and not a rounded cosine.
    EXPECT_EQ(at.rot.m11, 0.f);
    EXPECT_EQ(at.rot.m12, -1.f);
    EXPECT_EQ(at.rot.m21, 1.f);

    const CPlugLightUserModel* overridden = LightOf(model.Root()->GetChild(1));
    ASSERT_NE(overridden, nullptr);
    EXPECT_EQ(overridden->Type, EPlugLightUserModelType_Spot) << "the parameter file's light wins";
    EXPECT_EQ(overridden->Intensity, 7.f);
    EXPECT_EQ(overridden->NightOnly, 1u);
    // The Lamp node was built with an outer angle of 0, so 60 cannot have come from the file.
    EXPECT_EQ(overridden->SpotOuterAngle, 60.f) << "the light's defaults, not the file's";

    const CPlugLightUserModel* area = LightOf(model.Root()->GetChild(2));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Type, EPlugLightUserModelType_Point) << "other kinds keep the constructor's type";
    EXPECT_EQ(area->SpotInnerAngle, 20.f);

    options.IsImportLights = 0;
    EXPECT_EQ(Convert(scene, options).Get(), nullptr) << "lights alone, not imported, leave nothing";
}
