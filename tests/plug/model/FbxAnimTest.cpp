// Skeletons and clips from FBX takes, over hand-written FBX text files: the
// skeleton import of both types, the file bake (key counts and periods, the
// root's yaw, differences, LowerJaw at rest, clips of all takes), the take
// bake (channels, the refused root rotation) and each message.
#include "FbxAnim.h"

#include "FbxImportScene.h"
#include "GameCtnImporterMeshOptions.h"
#include "ModelTreeLod.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelMesh.h"

#include "PlugAnimBakedClip.h"
#include "PlugAnimChannelGroup.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"
#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The tests lean on this fixture's numbers: takes Init, Run and _Reference, 30 frames a second,
// Run one second long and turning Spine by 90 degrees about Y, hips 250 units from Dummy_Root. A
// change to the file changes the expected values below. The path joins by literal concatenation,
// so the macro must be a string literal.
const char* const Humanoid = TORVU_ANIM_FIXTURES "/humanoid_takes.fbx";
const char* const NoDummyRoot = TORVU_ANIM_FIXTURES "/humanoid_no_dummy_root.fbx";
// One second in FBX ticks, 46186158000. Frame lengths derive from it: Second / 30 is one frame of
// the humanoid.
constexpr s64 Second = torvufbx::TicksPerSecond;

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// The turn of a rotation whatever its axis, from 0 to 180 degrees. w is the cosine of half the
// angle: w = 0.7071 gives acos = 45, doubled 90. q and -q are the same rotation, hence the
// absolute value.
f64 AngleDegrees(const GmQuat& q)
{
    // The length is taken in doubles and divided out because acos near 1 magnifies rounding, and
    // the callers compare to 1e-4 degrees. The min keeps a ratio a hair above 1 from giving NaN.
    const f64 length = std::sqrt(f64(q.w) * q.w + f64(q.x) * q.x + f64(q.y) * q.y + f64(q.z) * q.z);
    return 2.0 * std::acos(std::min(1.0, std::fabs(q.w) / length)) * 180.0 / M_PI;
}

// Both signs of w pass, since a quaternion of w = -1 is the identity too. The one tolerance serves
// quaternion parts and translation alike.
bool IsIdentity(const GmQuatTrans& t, f32 tolerance)
{
    return std::fabs(std::fabs(t.quat.w) - 1) < tolerance && std::fabs(t.quat.x) < tolerance &&
           std::fabs(t.quat.y) < tolerance && std::fabs(t.quat.z) < tolerance && std::fabs(t.trans.x) < tolerance &&
           std::fabs(t.trans.y) < tolerance && std::fabs(t.trans.z) < tolerance;
}

// An animation file with one imported skeleton, a full joint group and the
// given clips (all over group 0).
struct SAnimSetup
{
    CPlugAnimFile File;
    CStringLog Log;

    // Type 1 keeps the file's joints, type 0 converts to the canonical skeleton. The default root
    // "Hips" leaves Dummy_Root out, which gives the generic skeleton 10 joints; passing
    // "Dummy_Root" gives 11 and moves the hips to joint 1. A refused import returns before a joint
    // group is added.
    bool Import(const char* path, u32 type, const char* root = "Hips", f32 scale = 1.0f)
    {
        if (!File.ImportFbxSkel(path, Id("Init"), Id("Skel"), root, type, scale, &Log))
            return false;
        // The group belongs to the skeleton just appended. AddClip below assumes it sits at
        // position 0, so a setup imports once. Being full, its joint positions equal the
        // skeleton's joint indices, and tests index keys by joint.
        const s32 group = File.AddJointGroup(Id("All"), s32(File.Skels.Count - 1));
        File.JointGroups[u32(group)]->SetFull();
        return true;
    }
    // Needs Import first, for the joint group at position 0. The reference is to the clip object
    // the array points at, so it stays good when more clips are added.
    CPlugAnimClip& AddClip(const char* name, u32 flags, const char* difference = nullptr)
    {
        CPlugAnimClip& clip = *File.Clips[u32(File.AddClip(Id(name), -1, -1))];
        clip.JointGroupPosition = 0;
        clip.Params.Flags = flags;
        // Sets the reference's name and not the flag: a caller that wants a difference passes
        // PlugAnimClip_DifferenceFromClip in flags as well.
        if (difference)
            clip.Params.DifferenceFromClip = Id(difference);
        return clip;
    }
    // Precondition: Import succeeded. On a file without skeletons Count - 1 would wrap to a huge
    // index.
    CPlugSkel& Skel() { return *File.Skels[File.Skels.Count - 1]; }
    // Gives PlugSkel_NoJoint for a name the skeleton lacks, so a test must use a name it knows to
    // be there, or check before indexing with the result.
    u16 Joint(const char* name) { return Skel().FindJoint(Id(name)); }
    // The scale is to be the one Import was given, as the bake writes translations against that
    // skeleton. Messages are appended to Log, so a test that bakes twice clears the text in
    // between when it compares it.
    bool BakeFile(const char* path, bool allTakes = false, f32 scale = 1.0f)
    {
        return File.BakeFbxFile(path, &Skel(), Id("Init"), allTakes, scale, &Log);
    }
};

} // namespace

TEST(FbxAnimTest, NodesThatAreNoJoints)
{
    // The pairs mark the borders of the rule: '#' skips at the start of a name but not inside it
    // ("Spine#1" stays), and "TAG_Hat" goes like "tag_weapon", so the case of that prefix does not
    // matter.
    const struct
    {
        const char* Name;
        bool Skipped;
    } cases[] = {{"Bip01 L Finger0Nub", true}, {"tag_weapon", true}, {"#socket", true}, {"Bip01 Footsteps", true},
                 {"TAG_Hat", true},           {"Hips", false},     {"Spine#1", false}, {"Neck", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FbxAnim_IsSkippedNode(c.Name), c.Skipped) << c.Name;
}

TEST(FbxAnimTest, SkippedNodesTakeTheirChildrenAlong)
{
    // Every skipped node here has a child with an ordinary name. Tip, Grip and Barrel would pass
    // the name check on their own, so they show that the walk stops at a skipped node instead of
    // stepping over it.
    torvufbx::Node root;
    root.Name = "Pelvis";
    torvufbx::Node* hand = root.AddChild("Hand");
    hand->AddChild("Bip01 L Finger0Nub")->AddChild("Tip");
    hand->AddChild("#socket")->AddChild("Grip");
    root.AddChild("tag_weapon")->AddChild("Barrel");
    root.AddChild("Leg")->AddChild("Foot");
    CPlugSkel* skel = new CPlugSkel();
    // The skeleton is reference counted: this reference holds it through the checks and the
    // Release at the end gives it up.
    skel->AddRef();
    FbxAnim_JointNodes nodes;
    ASSERT_TRUE(FbxAnim_CollectJoints(*skel, root, nodes, PlugSkel_NoJoint, nullptr));
    const char* const names[] = {"Pelvis", "Hand", "Leg", "Foot"};
    // Parents count kept joints, in depth-first order: Pelvis 0, Hand 1, Leg 2, so Foot has parent
    // 2. Were skipped nodes counted, Leg would be 8. The root has 0xFFFF, no parent.
    const u16 parents[] = {0xFFFF, 0, 0, 2};
    ASSERT_EQ(skel->JointCount, 4);
    ASSERT_EQ(nodes.size(), 4u);
    for (u16 j = 0; j < 4; j++)
    {
        EXPECT_EQ(skel->JointNames[j], Id(names[j])) << j;
        EXPECT_EQ(skel->Parents[j], parents[j]) << j;
        // The nodes run parallel to the joints; sampling relies on nodes[j] being the node of
        // joint j.
        EXPECT_EQ(nodes[j]->Name, names[j]);
    }
    skel->Release();
}

// A skeleton may be baked from a file that lacks some of its joints. The null entry made here
// stands for such a joint.
TEST(FbxAnimTest, AJointWithoutNodeKeepsItsBindPose)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1));
    const CPlugSkel& skel = setup.Skel();
    SFbxAnimScene scene;
    ASSERT_TRUE(FbxAnim_OpenScene(Humanoid, scene, nullptr));
    FbxAnim_JointNodes nodes;
    FbxAnim_FindJointNodes(scene, skel.JointNames, nodes);
    const u16 spine = setup.Joint("Spine");
    nodes[spine] = nullptr;
    // The evaluator samples the take set as its context, so this has to come before the first
    // sample.
    scene.Evaluator.SetContext(scene.Scene.FindTake("Run"));
    CFastBuffer<GmQuatTrans> model;
    for (s64 time : {s64(0), Second / 2, Second})
    {
        FbxAnim_SampleModel(scene, time, skel, nodes, 1.0f, model);
        ASSERT_EQ(model.Count, skel.JointCount);
        // Compared byte for byte: the bind pose is to be copied from ModelTransforms, not
        // recomputed from a parent or through the scale, which could differ in the last bits.
        EXPECT_EQ(std::memcmp(&model[spine], &skel.ModelTransforms[spine], sizeof(GmQuatTrans)), 0) << time;
    }
    // Spine1 below it still follows the turn: 90 degrees at the end.
    const GmQuatTrans still = skel.ModelTransforms[setup.Joint("Spine1")];
    // The buffer still holds the loop's last sample, at one second. Composing the inverse of the
    // bind pose with it leaves the change alone. Spine1 shows the full 90 degrees although Spine's
    // entry is null, because its pose comes from its own node in the scene and not from the joint
    // above.
    const GmQuatTrans end = model[setup.Joint("Spine1")];
    EXPECT_NEAR(AngleDegrees(PlugSkel_Compose(PlugSkel_Inverse(still), end).quat), 90, 1e-3);
}

TEST(FbxAnimTest, GenericImportKeepsTheJointsAndScalesTranslations)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1, "Dummy_Root")) << setup.Log.Text;
    const CPlugSkel& skel = setup.Skel();
    EXPECT_EQ(skel.Name, Id("Skel"));
    const char* const names[] = {"Dummy_Root", "Hips",      "Spine",   "Spine1",   "Neck",       "Head",
                                 "Jaw",        "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToeBase"};
    // The joints run depth first: the chain from Spine to Jaw takes 2 to 6, then LeftUpLeg is 7
    // and goes back to the hips, joint 1, as its parent. A parent therefore comes before its
    // children.
    const u16 parents[] = {0xFFFF, 0, 1, 2, 3, 4, 5, 1, 7, 8, 9};
    ASSERT_EQ(skel.JointCount, 11);
    for (u16 j = 0; j < 11; j++)
    {
        EXPECT_EQ(skel.JointNames[j], Id(names[j])) << j;
        EXPECT_EQ(skel.Parents[j], parents[j]) << j;
    }
    // ForceScale 1: the hips' 250 units become 2.5, turned by the root's -90
    // degrees about X from +Y to -Z.
    const GmVec3 hips = skel.ModelTransforms[1].trans;
    EXPECT_NEAR(hips.x, 0, 1e-5);
    EXPECT_NEAR(hips.y, 0, 1e-5);
    EXPECT_NEAR(hips.z, -2.5, 1e-5);
    // The bind matrix holds the joint's place in model space, the same -2.5, and not its inverse.
    EXPECT_NEAR(skel.BindMatrices[1].trans.z, -2.5, 1e-5);

    // Other scales: translations times scale x 0.01.
    for (const auto& [scale, z] : {std::pair{0.5f, -1.25f}, std::pair{100.0f, -250.0f}})
    {
        // A setup of its own for each scale, so that Skel() and its joints come from this import.
        // Scale 0.5 gives 250 x 0.5 x 0.01 = 1.25, and scale 100 cancels the 0.01 and gives back
        // the file's 250.
        SAnimSetup scaled;
        ASSERT_TRUE(scaled.Import(Humanoid, 1, "Dummy_Root", scale));
        // The tolerance grows with the value, as the steps between floats do: 1.25e-5 at 1.25 and
        // 2.5e-3 at 250.
        EXPECT_NEAR(scaled.Skel().ModelTransforms[1].trans.z, z, std::fabs(z) * 1e-5) << scale;
    }
}

TEST(FbxAnimTest, HumanoidImportConvertsToTheCanonicalSkeleton)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 0)) << setup.Log.Text;
    const CPlugSkel& skel = setup.Skel();
    EXPECT_EQ(skel.Name, Id("Skel"));
    // Type 0 keeps what the bake needs to get from the file's joints to the canonical ones. The
    // source names are the file's ten joints from Hips down, without Dummy_Root.
    ASSERT_NE(skel.Retarget, nullptr);
    EXPECT_EQ(skel.Retarget->SourceJointNames.Count, 10u);
    // Some of these names are not in the file: it has Jaw, LeftUpLeg and LeftToeBase, where the
    // canonical skeleton has LowerJaw, LeftThigh and LeftToe. Finding them shows that the joints
    // were converted and not just copied.
    for (const char* name : {"Hips", "Spine", "Spine1", "Neck", "Head", "LowerJaw", "LeftThigh", "LeftToe"})
        EXPECT_NE(skel.FindJoint(Id(name)), PlugSkel_NoJoint) << name;
}

// A take that is not found is named with the takes the file has (a common
// modelling tool names them "Armature|Run"), the first 20 of them.
TEST(FbxAnimTest, AMissingTakeListsTheFilesTakes)
{
    // The description uses the file name and the take names and nothing else, so the scene is
    // filled by hand without opening a file.
    SFbxAnimScene scene;
    scene.FileName = "Hero.fbx";
    EXPECT_EQ(scene.DescribeTakes(), " in Hero.fbx (it holds no take)");
    scene.TakeNames = {"Armature|Init", "Armature|Run"};
    EXPECT_EQ(scene.DescribeTakes(), " in Hero.fbx (its takes: \"Armature|Init\", \"Armature|Run\")");
    scene.TakeNames.clear();
    std::string listed;
    for (int i = 0; i < 25; i++)
    {
        scene.TakeNames.push_back("T" + std::to_string(i));
        // Builds the expected list from the first 20 names, with a comma before all but the first.
        // The other 25 - 20 = 5 are to be counted in the closing words.
        if (i < 20)
            listed += (i ? ", \"T" : "\"T") + std::to_string(i) + "\"";
    }
    EXPECT_EQ(scene.DescribeTakes(), " in Hero.fbx (its takes: " + listed + " and 5 more)");
}

TEST(FbxAnimTest, RefusedImportsSayWhy)
{
    // The messages differ in form: a missing take gives the file's bare name and its takes, an
    // unreadable path is given in full and without a line end. The missing root is tried with both
    // types, as both look it up.
    const struct
    {
        const char* Path;
        const char* Init;
        const char* Root;
        u32 Type;
        const char* Message;
    } cases[] = {
        {Humanoid, "Walk", "Hips", 1, "Init take not found \"Walk\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n"},
        {Humanoid, "Init", "Pelvis", 1, "Skel root node not found \"Pelvis\"\r\n"},
        {Humanoid, "Init", "Pelvis", 0, "Skel root node not found \"Pelvis\"\r\n"},
        {TORVU_ANIM_FIXTURES "/absent.fbx", "Init", "Hips", 1,
         "Unable to initialize import for " TORVU_ANIM_FIXTURES "/absent.fbx"},
    };
    for (const auto& c : cases)
    {
        // A fresh file and log for each case, so that the text is this case's message alone and a
        // count of 0 proves that the refused import left no skeleton behind.
        CPlugAnimFile file;
        CStringLog log;
        EXPECT_FALSE(file.ImportFbxSkel(c.Path, Id(c.Init), Id("Skel"), c.Root, c.Type, 1.0f, &log)) << c.Message;
        EXPECT_EQ(log.Text, c.Message);
        EXPECT_EQ(file.Skels.Count, 0u);
    }
}

TEST(FbxAnimTest, AFileThatIsNoFbxGivesTheReadersReason)
{
    const std::string path = ::testing::TempDir() + "/not_fbx.fbx";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the import opens the file.
    std::ofstream(path) << "not a scene";
    CPlugAnimFile file;
    CStringLog log;
    EXPECT_FALSE(file.ImportFbxSkel(path.c_str(), Id("Init"), Id("Skel"), "Hips", 1, 1.0f, &log));
    // The words after "reported:" are the reader's own, passed on unchanged; the message has no
    // line end.
    EXPECT_EQ(log.Text, "Unable to import file " + path + " .Error reported:not an FBX file");
}

// Two clips of one take, differing in the looping flag. Each gets a baked clip of its own, in the
// order of the clips.
TEST(FbxAnimTest, KeyCountsAndPeriods)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1));
    setup.AddClip("Run", PlugAnimClip_Looping);
    CPlugAnimClip& once = setup.AddClip("Run", 0);
    ASSERT_TRUE(setup.BakeFile(Humanoid)) << setup.Log.Text;
    EXPECT_EQ(setup.Log.Text, "");
    ASSERT_EQ(setup.File.BakedClips.Count, 2u);
    // One second at 30 frames a second is 30 steps. A clip that plays once needs both ends, 31
    // keys; a looping one leaves out the last, as its end is the start of the next round. The
    // period is 1000 / 30 = 33.3 ms, cut to 33.
    const struct
    {
        u32 Keys;
        u32 Flag;
    } expected[] = {{30, 1}, {31, 0}};
    for (u32 b = 0; b < 2; b++)
    {
        const CPlugAnimBakedClip& baked = *setup.File.BakedClips[b];
        EXPECT_EQ(baked.Timing.KeyCount, expected[b].Keys);
        EXPECT_EQ(baked.Timing.KeyPeriodMs, 33u);
        EXPECT_EQ(baked.Timing.Flag, expected[b].Flag);
        // Keys lie key after key with the group's 10 joints in each, so joint j of key k is at k *
        // 10 + j: 300 transforms for the looping clip, 310 for the other.
        EXPECT_EQ(baked.Keys.Count, expected[b].Keys * 10u);
        EXPECT_EQ(setup.File.Clips[b]->BakedClip, &baked);
    }
    // Run turns Spine by 90 degrees about Y in the second: 45 at its middle
    // key (15 of 30 frames), 90 at the last.
    const CPlugAnimBakedClip& baked = *once.BakedClip;
    const u16 spine = setup.Joint("Spine");
    EXPECT_NEAR(AngleDegrees(baked.Keys[0 * 10 + spine].quat), 0, 1e-4);
    EXPECT_NEAR(AngleDegrees(baked.Keys[15 * 10 + spine].quat), 45, 1e-4);
    EXPECT_NEAR(AngleDegrees(baked.Keys[30 * 10 + spine].quat), 90, 1e-4);
    // Half of 45 degrees is 22.5, so y is sin 22.5 = 0.3827. This checks the axis, which the angle
    // alone does not; the sign is left open because q and -q are equal turns.
    EXPECT_NEAR(std::fabs(baked.Keys[15 * 10 + spine].quat.y), std::sin(22.5 * M_PI / 180), 1e-4);
}

TEST(FbxAnimTest, RootYawWithAndWithoutTheDummyRoot)
{
    // In the file bake a missing Dummy_Root is reported but does not fail: the clip bakes with yaw
    // 0. BakeFbxTakes refuses the same case, as a later test shows.
    for (const char* path : {Humanoid, NoDummyRoot})
    {
        SAnimSetup setup;
        ASSERT_TRUE(setup.Import(path, 1)) << path;
        setup.AddClip("Run", PlugAnimClip_RootRotation);
        ASSERT_TRUE(setup.BakeFile(path)) << path;
        const CPlugAnimBakedClip& baked = *setup.File.BakedClips[0];
        // One record a key, 31 for a clip that does not loop. The yaw is in w; x, y and z are
        // written as exact zeros.
        ASSERT_EQ(baked.RootRotations.Count, 31u);
        for (const GmVec4& record : {baked.RootRotations[0], baked.RootRotations[30]})
        {
            EXPECT_EQ(record.x, 0.0f);
            EXPECT_EQ(record.y, 0.0f);
            EXPECT_EQ(record.z, 0.0f);
            EXPECT_NEAR(record.w, 0.0f, 1e-6) << path;
        }
        // With yaw 0 joint 0 is left as sampled: the hips' local rest.
        EXPECT_NEAR(AngleDegrees(baked.Keys[0].quat), AngleDegrees(setup.Skel().LocalTransforms[0].quat), 1e-4);
        // Comparing the pointers is enough here, because path was copied from these very constants
        // in the loop.
        const std::string message = path == NoDummyRoot ? "No Dummy Root node for anim stack\"Run\"\r\n" : "";
        EXPECT_EQ(setup.Log.Text, message);
    }
}

TEST(FbxAnimTest, TheYawOfATurnedRoot)
{
    SFbxAnimScene scene;
    ASSERT_TRUE(FbxAnim_OpenScene(Humanoid, scene, nullptr));
    scene.Evaluator.SetContext(scene.Scene.FindTake("Run"));
    const torvufbx::Node* root = scene.FindNode("Dummy_Root");
    ASSERT_NE(root, nullptr);
    // Dummy_Root is turned by -90 degrees about X, and still its yaw is 0: the turn about Y alone
    // counts. A null root below gives exactly 0, which is what the file bake falls back on.
    EXPECT_NEAR(FbxAnim_GetRootYaw(scene, 0, root, 1.0f), 0.0f, 1e-6);
    EXPECT_EQ(FbxAnim_GetRootYaw(scene, 0, nullptr, 1.0f), 0.0f);
    // Joint 0 turned by the inverse of a yaw of 90 degrees: a joint turned
    // 90 degrees about Y comes back to the identity, its translation along X
    // goes to Z.
    GmQuatTrans joint = {{std::cos(f32(M_PI) / 4), 0, std::sin(f32(M_PI) / 4), 0}, {1, 0, 0}};
    // The quaternion starts as w = y = 0.7071, 90 degrees about Y. The inverse yaw cancels it to w
    // = 1. It turns the translation as well, about the origin: -90 degrees about Y carries (1, 0,
    // 0) to (0, 0, 1).
    FbxAnim_ApplyRootYaw(f32(M_PI) / 2, joint);
    EXPECT_NEAR(joint.quat.w, 1.0f, 1e-6);
    EXPECT_NEAR(joint.trans.x, 0.0f, 1e-6);
    EXPECT_NEAR(joint.trans.z, 1.0f, 1e-6);
}

TEST(FbxAnimTest, AllTakesAClipEachAndLowerJawAtRest)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 0)) << setup.Log.Text;
    // Run has its clip before the bake of all takes, so the bake has to recognise it by name and
    // add nothing for that take.
    setup.AddClip("Run", PlugAnimClip_Looping);
    ASSERT_TRUE(setup.BakeFile(Humanoid, true)) << setup.Log.Text;
    // Init gets a clip of its own (not looping); _Reference none; Run keeps
    // its single clip.
    ASSERT_EQ(setup.File.Clips.Count, 2u);
    EXPECT_EQ(setup.File.Clips[0]->Name, Id("Run"));
    EXPECT_EQ(setup.File.Clips[1]->Name, Id("Init"));
    EXPECT_EQ(setup.File.Clips[1]->Params.Flags & PlugAnimClip_Looping, 0u);
    EXPECT_EQ(setup.File.FindClip(Id("_Reference")), -1);
    ASSERT_EQ(setup.File.BakedClips.Count, 2u);
    EXPECT_EQ(setup.File.BakedClips[0]->Timing.KeyCount, 30u);
    // A take shorter than a frame still gives one key when it does not loop. With the looping flag
    // it would have none, which is why the added clip's flag is checked above.
    EXPECT_EQ(setup.File.BakedClips[1]->Timing.KeyCount, 1u);
    const CPlugSkel& skel = setup.Skel();
    // The file animates no joint of this name, and the bake sets it to the skeleton's local rest
    // in every key.
    const u16 jaw = setup.Joint("LowerJaw");
    ASSERT_NE(jaw, PlugSkel_NoJoint);
    const u32 stride = skel.JointCount;
    // An exact byte comparison, as the rest is copied. Both clips are checked: the one the test
    // added and the one the bake added.
    for (u32 b = 0; b < 2; b++)
    {
        const CPlugAnimBakedClip& baked = *setup.File.BakedClips[b];
        for (u32 k = 0; k < baked.Timing.KeyCount; k++)
            EXPECT_EQ(std::memcmp(&baked.Keys[k * stride + jaw], &skel.LocalTransforms[jaw], sizeof(GmQuatTrans)), 0);
    }
    // The canonical skeleton's Spine turns as the file's does.
    const u16 spine = setup.Joint("Spine");
    // Canonical joints have rest rotations of their own, so the raw key does not show the turn.
    // Composing key 15 with the inverse of key 0 leaves what happened between them, half of Run's
    // 90 degrees.
    const CPlugAnimBakedClip& run = *setup.File.BakedClips[0];
    const GmQuatTrans turn = PlugSkel_Compose(run.Keys[15 * stride + spine], PlugSkel_Inverse(run.Keys[spine]));
    EXPECT_NEAR(AngleDegrees(turn.quat), 45, 1e-3);
}

TEST(FbxAnimTest, ADifferenceFromItsOwnTakeStartsAtTheIdentity)
{
    // Both types run, as the canonical one takes the difference after the conversion of joints.
    for (u32 type : {0u, 1u})
    {
        SAnimSetup setup;
        ASSERT_TRUE(setup.Import(Humanoid, type));
        // The clip is its own reference. A difference is taken from the reference's first frame,
        // so key 0 is a pose less itself.
        setup.AddClip("Run", PlugAnimClip_DifferenceFromClip, "Run");
        ASSERT_TRUE(setup.BakeFile(Humanoid)) << setup.Log.Text;
        const CPlugAnimBakedClip& baked = *setup.File.BakedClips[0];
        // The stride is read from the group, because the number of joints differs between the
        // generic and the canonical skeleton.
        const u32 stride = setup.File.JointGroups[0]->Joints.Count;
        for (u32 g = 0; g < stride; g++)
            EXPECT_TRUE(IsIdentity(baked.Keys[g], 1e-5f)) << type << " " << g;
        // With RootRotation joint 0 is turned before the difference is taken;
        // the Dummy_Root's yaw is 0, so the first key stays the identity.
        setup.File.Clips[0]->Params.Flags |= PlugAnimClip_RootRotation;
        // A second bake appends: the new result is BakedClips[1] and the first one stays at 0, so
        // the index tells which bake is checked.
        ASSERT_TRUE(setup.BakeFile(Humanoid)) << setup.Log.Text;
        const CPlugAnimBakedClip& turned = *setup.File.BakedClips[1];
        ASSERT_EQ(turned.RootRotations.Count, 31u);
        for (u32 g = 0; g < stride; g++)
            EXPECT_TRUE(IsIdentity(turned.Keys[g], 1e-5f)) << type << " " << g;
        // A reference take that is missing fails the bake.
        setup.File.Clips[0]->Params.DifferenceFromClip = Id("Walk");
        setup.Log.Text.clear();
        // The clip still holds the baked clip of the earlier runs, yet this fails. Keeping old
        // data excuses a clip whose own take cannot be baked, not one whose reference is missing.
        EXPECT_FALSE(setup.BakeFile(Humanoid));
        EXPECT_EQ(setup.Log.Text, "Take not found \"Walk\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n");
    }
}

// The humanoid with one text replaced, written to a folder of the test's own.
std::string EditedHumanoid(const CTestTempFolder& folder, const std::string& from, const std::string& to)
{
    // Binary on both sides, so that line ends pass through unchanged and a text with a line break
    // in it matches the file's bytes.
    std::ifstream in(Humanoid, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    // A text that is not found is reported and the file is copied unedited. EXPECT and not ASSERT,
    // because ASSERT returns without a value and this function has to return a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    // Each call writes the same name in the folder, so a path is good until the next call with
    // that folder.
    const std::string path = (folder.Path / "edited.fbx").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Texts to look for in the fixture. They must match it to the character, spaces included, and the
// first match is the one replaced. This one is the stop of Run, one second in ticks.
const char* const RunStop = "\"LocalStop\", \"KTime\", \"Time\", \"\",46186158000";
const char* const ThirtyFps = "\"TimeMode\", \"enum\", \"\", \"\",6";

// A skeleton bakes at the size its mesh imports, in the file's unit: the
// humanoid written in centimetres, in metres (UnitScaleFactor 100) and in
// inches. The face's corner 10 units along X, the hips 250 units from the
// root (turned onto -Z) and the hips' key of the run, all at one scale.
TEST(FbxAnimTest, ASkeletonBakesInTheFilesUnitAsItsMeshImports)
{
    CTestTempFolder folder("FbxAnimTest");
    // Metres per unit is the factor times 0.01, since the factor counts centimetres: 100 gives 1
    // and 2.54 gives 0.0254.
    for (const auto& [unit, metres] : {std::pair{"1", 0.01f}, std::pair{"100", 1.f}, std::pair{"2.54", 0.0254f}})
    {
        SCOPED_TRACE(unit);
        const std::string path = EditedHumanoid(folder, "\"UnitScaleFactor\", \"double\", \"Number\", \"\",1",
                                                std::string("\"UnitScaleFactor\", \"double\", \"Number\", \"\",") + unit);
        CStringLog log;
        // The reference owns the model until the end of the pass; the meshes collected below are
        // used while it lives.
        CMwNodRef model(FbxImport_CreateModel(path.c_str(), CGameCtnImporterMeshOptions(), &log, nullptr));
        ASSERT_NE(model.Get(), nullptr) << log.Text;
        CFastBuffer<CMwNod*> meshes;
        CFastBuffer<GmIso4> locations;
        ModelTree_CollectMeshes(static_cast<CPlugModel*>(model.Get())->GetModelTree(), {}, meshes, locations);
        ASSERT_EQ(meshes.Count, 1u);
        f32 faceX = 0.f;
        // p is a copy on purpose: the transform works in place and the mesh's own positions are
        // not to change. The location takes the vertex from mesh to model space, where the corner
        // is at 10 units along X.
        for (GmVec3 p : static_cast<const CPlugModelMesh*>(meshes[0])->Positions)
        {
            GmVec3_TransformByIso4(p, locations[0]);
            faceX = std::max(faceX, p.x);
        }
        // The tolerance is scaled by the unit too, so the three passes are equally strict.
        EXPECT_NEAR(faceX, 10.f * metres, 1e-5f * metres);

        SAnimSetup setup;
        ASSERT_TRUE(setup.Import(path.c_str(), 1, "Dummy_Root")) << setup.Log.Text;
        EXPECT_NEAR(setup.Skel().ModelTransforms[1].trans.z, -250.f * metres, 2.5e-4f * metres);
        EXPECT_NEAR(setup.Skel().BindMatrices[1].trans.z, -250.f * metres, 2.5e-4f * metres);
        setup.AddClip("Run", 0);
        ASSERT_TRUE(setup.BakeFile(path.c_str())) << setup.Log.Text;
        ASSERT_EQ(setup.File.BakedClips.Count, 1u);
        // Key 0 of joint 1, the hips. Keys are local to the parent, so the root's turn onto -Z is
        // not in them; the length is compared, which does not depend on the axis.
        const GmVec3 hips = setup.File.BakedClips[0]->Keys[1].trans;
        EXPECT_NEAR(std::sqrt(hips.x * hips.x + hips.y * hips.y + hips.z * hips.z), 250.f * metres, 2.5e-4f * metres);
    }
}

// A clip the file bake cannot bake fails it after its message, and nothing is
// added for it: saved without baked data it would not play.
TEST(FbxAnimTest, AClipTheFileBakeCannotBakeFailsIt)
{
    CTestTempFolder folder("FbxAnimTest");
    ASSERT_FALSE(folder.Path.empty());
    // At 30 frames a second the stops give these counts: 1847446320000000 ticks are 40000 s,
    // 1200000 keys, past the million. 1539523204614000 ticks are 33333 s, 999990 looping keys,
    // just below it; there the refusal comes from those keys times the group's 110 joints. At 2000
    // frames a second a frame lasts half a millisecond.
    const struct
    {
        const char* Name;
        std::string From, To; // the edit of the file, none when empty
        u32 GroupJoints;      // 0: the full group
        s32 JointGroup;
        const char* Message;
    } cases[] = {
        {"Walk", "", "", 0, 0, "AnimStack not found \"Walk\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n"},
        {"Run", "", "", 0, -1, "No joint group for clip \"Run\"\r\n"},
        {"Run", RunStop, "\"LocalStop\", \"KTime\", \"Time\", \"\",1847446320000000", 0, 0,
         "Too many keys for anim stack \"Run\" (more than 1000000)\r\n"},
        {"Run", RunStop, "\"LocalStop\", \"KTime\", \"Time\", \"\",1539523204614000", 100, 0,
         "Too many keys for anim stack \"Run\"\r\n"},
        {"Run", ThirtyFps, "\"TimeMode\", \"enum\", \"\", \"\",14\n\t\tP: \"CustomFrameRate\", \"double\", \"Number\", \"\",2000",
         0, 0, "Frame shorter than 1 ms for anim stack \"Run\" (more than 1000 frames per second)\r\n"},
    };
    for (const auto& c : cases)
    {
        const std::string path = c.From.empty() ? Humanoid : EditedHumanoid(folder, c.From, c.To);
        SAnimSetup setup;
        // The skeleton comes from the unedited file, so that an edit meant for the bake cannot
        // fail the import.
        ASSERT_TRUE(setup.Import(Humanoid, 1));
        CPlugAnimJointGroup& group = *setup.File.JointGroups[0];
        // Adds joint 0 again and again behind the full group's 10 joints, just to make it wide.
        // Joints and weights are parallel arrays and have to grow together.
        for (u32 j = 0; j < c.GroupJoints; j++)
        {
            group.Joints.Add(0);
            group.Weights.Add(1.0f);
        }
        // AddClip gives position 0; this overrides it. -1 means no joint group, which the second
        // case is about.
        setup.AddClip(c.Name, PlugAnimClip_Looping).JointGroupPosition = c.JointGroup;
        EXPECT_FALSE(setup.BakeFile(path.c_str())) << c.Message;
        EXPECT_EQ(setup.Log.Text, c.Message);
        EXPECT_EQ(setup.File.BakedClips.Count, 0u) << c.Message;
        EXPECT_EQ(setup.File.Clips[0]->BakedClip, nullptr);

        // A clip the caller bakes from a take of its own, or one that keeps
        // the baked clip it has, is only skipped.
        setup.Log.Text.clear();
        // Positions of clips the caller bakes itself. The message is still logged for such a clip,
        // but the call succeeds and adds nothing.
        const u32 own[] = {0};
        EXPECT_TRUE(setup.File.BakeFbxFile(path.c_str(), &setup.Skel(), Id("Init"), false, 1.0f, &setup.Log, own, 1))
            << c.Message;
        EXPECT_EQ(setup.Log.Text, c.Message);
        CPlugAnimClip& clip = *setup.File.Clips[0];
        // Gives the clip an empty baked clip to keep. The bake then succeeds, leaves the pointer
        // as it is and adds no second one.
        clip.BakedClip = setup.File.BakedClips[u32(setup.File.AddBakedClip({}, clip.Params, 0))];
        EXPECT_TRUE(setup.BakeFile(path.c_str())) << c.Message;
        EXPECT_EQ(clip.BakedClip, setup.File.BakedClips[0]);
        EXPECT_EQ(setup.File.BakedClips.Count, 1u) << c.Message;
    }

    // A thousand frames a second is the fastest rate: periods of 1 ms.
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1));
    setup.AddClip("Run", PlugAnimClip_Looping);
    ASSERT_TRUE(setup.BakeFile(EditedHumanoid(folder, ThirtyFps, "\"TimeMode\", \"enum\", \"\", \"\",12").c_str()))
        << setup.Log.Text;
    ASSERT_EQ(setup.File.BakedClips.Count, 1u);
    EXPECT_EQ(setup.File.BakedClips[0]->Timing.KeyPeriodMs, 1u);
    // One second in steps of 1 ms, looping: 1000 keys, the end left out.
    EXPECT_EQ(setup.File.BakedClips[0]->Timing.KeyCount, 1000u);
}

TEST(FbxAnimTest, KeyTimesThatNeverEndOrRunBackFailTheClip)
{
    // The count is Stop / Frame, plus one unless looping: 30 steps give 31 or 30, and a stop of 0
    // gives 1 or 0, where 0 keys is accepted. Second / 1000 = 46186158 ticks is the shortest frame
    // allowed and one tick less is refused. 40000 s at 30 frames a second are 1200001 keys, past
    // the limit.
    const struct
    {
        s64 Stop;
        s64 Frame;
        bool Looping;
        bool Ok;
        u32 Count;
        const char* Message;
    } cases[] = {
        {Second, Second / 30, false, true, 31, ""},
        {Second, Second / 30, true, true, 30, ""},
        {0, Second / 30, false, true, 1, ""},
        {0, Second / 30, true, true, 0, ""},
        {Second, 0, false, false, 0, "Frame of no time for anim stack \"Clip\"\r\n"},
        // Periods are whole milliseconds: a faster rate would store 0.
        {Second, Second / 1000, false, true, 1001, ""},
        {Second, Second / 1000 - 1, false, false, 0,
         "Frame shorter than 1 ms for anim stack \"Clip\" (more than 1000 frames per second)\r\n"},
        {Second, 1, true, false, 0,
         "Frame shorter than 1 ms for anim stack \"Clip\" (more than 1000 frames per second)\r\n"},
        {-1, Second / 30, false, false, 0, "Anim stack \"Clip\" stops before it starts\r\n"},
        {Second * 40000, Second / 30, false, false, 0, "Too many keys for anim stack \"Clip\" (more than 1000000)\r\n"},
    };
    for (const auto& c : cases)
    {
        // The function reads the take's times and gets the name for its messages as an argument,
        // so no file or scene is needed.
        torvufbx::Take take;
        take.Stop = c.Stop;
        take.FrameTicks = c.Frame;
        SFbxAnimKeyTimes times;
        CStringLog log;
        EXPECT_EQ(FbxAnim_GetKeyTimes(take, c.Looping, "Clip", times, &log), c.Ok) << c.Message;
        EXPECT_EQ(log.Text, c.Message);
        // A refused take promises no count, so Count is compared for the accepted rows alone.
        if (c.Ok)
        {
            EXPECT_EQ(times.Count, c.Count);
        }
    }
}

TEST(FbxAnimTest, TheTakeBakeStoresChannelsAndRefusesARootWithoutDummy)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1));
    CPlugAnimChannelGroup* channels = new CPlugAnimChannelGroup();
    channels->Name = Id("Face");
    // The first name is the one the baked clip stores, the second the one looked up in the file:
    // the result below lists "SmileWeight".
    channels->Channels.Add({Id("SmileWeight"), Id("smile")});
    channels->Channels.Add({Id("FlatWeight"), Id("Flat")});
    setup.File.ChannelGroups.Add(channels);
    // The clip's name differs from its take's. This bake pairs clips[i] with takes[i] by position,
    // where the file bake looks for a take with the clip's name.
    CPlugAnimClip& clip = setup.AddClip("Running", 0);
    clip.DefaultChannelGroupPosition = 0;
    const u32 clips[] = {0};
    const CMwId takes[] = {Id("Run")};
    ASSERT_TRUE(setup.File.BakeFbxTakes(Humanoid, clips, 1, takes, 1, 1.0f, &setup.Log)) << setup.Log.Text;
    ASSERT_EQ(setup.File.BakedClips.Count, 1u);
    const CPlugAnimBakedClip& baked = *clip.BakedClip;
    EXPECT_EQ(baked.Timing.KeyCount, 31u);
    // Smile goes 0 to 50 percent: 0.5 at the last key; Flat stays 0 and is
    // dropped.
    ASSERT_EQ(baked.ChannelNames.Count, 1u);
    EXPECT_EQ(baked.ChannelNames[0], Id("SmileWeight"));
    ASSERT_EQ(baked.ChannelValues.Count, 31u);
    f32 last = 0;
    // The value is read by copying its bits into a float. With one channel kept, its values are
    // one a key, so entry 30 is the last.
    std::memcpy(&last, &baked.ChannelValues[30], sizeof(last));
    EXPECT_NEAR(last, 0.5f, 1e-5);

    // A take that is missing, and a root rotation without Dummy_Root, fail
    // and leave no baked clip behind.
    const struct
    {
        const char* Path;
        const char* Take;
        u32 Flags;
        const char* Message;
    } refused[] = {
        {Humanoid, "Walk", 0, "AnimStack not found \"Walk\" for clip \"Running\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n"},
        {NoDummyRoot, "Run", PlugAnimClip_RootRotation, "No Dummy Root node for anim stack\"Running\"\r\n"},
    };
    for (const auto& r : refused)
    {
        setup.Log.Text.clear();
        // The same clip is used again with other flags. It keeps the baked clip of the good run,
        // so the count below stays at 1 and not 0.
        clip.Params.Flags = r.Flags;
        const CMwId take[] = {Id(r.Take)};
        EXPECT_FALSE(setup.File.BakeFbxTakes(r.Path, clips, 1, take, 1, 1.0f, &setup.Log));
        EXPECT_EQ(setup.Log.Text, r.Message);
        EXPECT_EQ(setup.File.BakedClips.Count, 1u);
    }
}

TEST(FbxAnimTest, PoseGroupsAndGrids)
{
    SAnimSetup setup;
    ASSERT_TRUE(setup.Import(Humanoid, 1));
    const u32 joints = setup.Skel().JointCount;
    // No clip is added in this test: poses and grids bake from takes of their own names, whether
    // or not a clip exists.
    CPlugAnimPoseGroup& group = *setup.File.PoseGroups[u32(setup.File.AddPoseGroup(Id("Aim"), 0, 3))];
    group.PoseNames.Add(Id("Run"));
    group.PoseNames.Add(Id("Walk")); // missing: its row is skipped
    group.PoseNames.Add(Id("_Reference"));
    group.HasDifferenceFromClip = 1;
    group.DifferenceFromClip = Id("Run");
    // Two Xs and one Y make a grid of 2 x 1 = 2 poses, which is the number of names added.
    CPlugAnimPoseGrid& grid = *setup.File.PoseGrids[u32(setup.File.AddPoseGrid(Id("Look"), 0))];
    grid.Xs.Add(0.0f);
    grid.Xs.Add(1.0f);
    grid.Ys.Add(0.0f);
    grid.RefPose = Id("Init");
    grid.PoseNames.Add(Id("Run"));
    grid.PoseNames.Add(Id("Init"));
    // A missing pose is logged and the bake still succeeds, unlike the missing reference at the
    // end of this test.
    ASSERT_TRUE(setup.BakeFile(Humanoid)) << setup.Log.Text;
    EXPECT_EQ(setup.Log.Text, "Take not found \"Walk\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n");
    // The missing pose keeps its row, so joint j of pose p is at p * joints + j whichever takes
    // were found, and _Reference stays at row 2.
    ASSERT_EQ(group.Poses.Count, 3 * joints);
    // Run's first frame less itself: the identity for every joint.
    for (u32 j = 0; j < joints; j++)
        EXPECT_TRUE(IsIdentity(group.Poses[j], 1e-5f)) << j;
    // _Reference starts with the hips at their rest 250 units and Run with
    // Spine unturned: their first frames agree, so this row too is the
    // identity.
    for (u32 j = 0; j < joints; j++)
        EXPECT_TRUE(IsIdentity(group.Poses[2 * joints + j], 1e-5f)) << j;
    // Walk's row was never sampled: it holds the identity exactly, so two
    // bakes of one description save the same bytes.
    const GmQuatTrans identity = PlugAnim_IdentityTransQuat();
    for (u32 j = 0; j < joints; j++)
        EXPECT_EQ(std::memcmp(&group.Poses[joints + j], &identity, sizeof(identity)), 0) << j;
    // The reference pose is one pose of all joints. Joint 0 is the hips, as the skeleton was
    // imported from there.
    ASSERT_EQ(grid.ReferencePose.Count, joints);
    // Model space: the hips' 2.5 turned by the Dummy_Root onto -Z.
    EXPECT_NEAR(grid.ReferencePose[0].trans.z, -2.5f, 1e-5);
    EXPECT_EQ(grid.Poses.Count, 2 * joints);

    // A group whose reference take is missing fails the bake.
    group.DifferenceFromClip = Id("Walk");
    setup.Log.Text.clear();
    // Without its reference no row of the group can be a difference, so this is a failure and not
    // a skipped row. The log has the one message: the bake did not get as far as reporting the
    // Walk pose again.
    EXPECT_FALSE(setup.BakeFile(Humanoid));
    EXPECT_EQ(setup.Log.Text, "Take not found \"Walk\" in humanoid_takes.fbx (its takes: \"Init\", \"Run\", \"_Reference\")\r\n");
}

TEST(FbxAnimTest, AtMost65534Joints)
{
    // Joint indices are 16 bits wide and 0xFFFF marks a missing joint or parent. With 65534 joints
    // the highest index is 65533, clear of that mark. Both sides of the limit are tried.
    for (u32 count : {FbxAnim_MaxJointCount, FbxAnim_MaxJointCount + 1})
    {
        torvufbx::Node root;
        root.Name = "Root";
        // Starts at 1 because the root is a joint too. The children share one name, which the
        // collection accepts.
        for (u32 i = 1; i < count; i++)
            root.AddChild("Joint");
        CPlugSkel* skel = new CPlugSkel();
        skel->AddRef();
        FbxAnim_JointNodes nodes;
        CStringLog log;
        const bool ok = FbxAnim_CollectJoints(*skel, root, nodes, PlugSkel_NoJoint, &log);
        EXPECT_EQ(ok, count <= FbxAnim_MaxJointCount) << count;
        if (ok)
        {
            EXPECT_EQ(skel->JointCount, count);
            // The last joint is the one an index overflow would spoil; it must still hang from the
            // root.
            EXPECT_EQ(skel->Parents[count - 1], 0);
        }
        else
            EXPECT_EQ(log.Text, "Too many joints in skeleton (more than 65534)\r\n");
        skel->Release();
    }
}

// The shared exported file: one take "Armature|ArmatureAction" from 0 to
// 38488465000 ticks at time mode 11 (24 frames per second, its custom rate
// 24): 20 frames of 1924423250 ticks. Under "Armature" two chains of seven
// bones, each ending in an "_end" node: 17 joints.
TEST(FbxAnimTest, SharedRealFile)
{
    const std::string path = std::string(TORVU_SHARED_MODELS) + "/animation_with_skeleton.fbx";
    // The file lives outside the test's own fixtures, so where it is absent the test is skipped
    // rather than failed.
    if (!std::ifstream(path))
        GTEST_SKIP() << "../shared/models is not there";
    const char* const take = "Armature|ArmatureAction";
    CPlugAnimFile file;
    CStringLog log;
    // The file has no separate rest take, so its single take serves as the init take as well.
    ASSERT_TRUE(file.ImportFbxSkel(path.c_str(), Id(take), Id("Skel"), "Armature", 1, 1.0f, &log)) << log.Text;
    ASSERT_EQ(file.Skels.Count, 1u);
    CPlugSkel& skel = *file.Skels[0];
    EXPECT_EQ(skel.JointCount, 17);
    EXPECT_EQ(skel.CountRoots(), 1u);
    // The "_end" nodes are kept as joints: 1 root and two chains of 7 + 1 make the 17.
    EXPECT_NE(skel.FindJoint(Id("Bone.013_end")), PlugSkel_NoJoint);
    file.JointGroups[u32(file.AddJointGroup(Id("All"), 0))]->SetFull();
    // Two clips with one name, the second looping. Both find the take and each gets its own baked
    // clip.
    for (u32 flags : {0u, PlugAnimClip_Looping})
    {
        CPlugAnimClip& clip = *file.Clips[u32(file.AddClip(Id(take), -1, -1))];
        clip.JointGroupPosition = 0;
        clip.Params.Flags = flags;
    }
    ASSERT_TRUE(file.BakeFbxFile(path.c_str(), &skel, Id(take), false, 1.0f, &log)) << log.Text;
    EXPECT_EQ(log.Text, "");
    ASSERT_EQ(file.BakedClips.Count, 2u);
    // 20 frames give 21 keys, or 20 when looping. The period is 1000 / 24 = 41.67 ms, cut to 41.
    const u32 keys[] = {21, 20};
    for (u32 b = 0; b < 2; b++)
    {
        EXPECT_EQ(file.BakedClips[b]->Timing.KeyCount, keys[b]);
        EXPECT_EQ(file.BakedClips[b]->Timing.KeyPeriodMs, 41u);
        EXPECT_EQ(file.BakedClips[b]->Keys.Count, keys[b] * 17u);
    }
}
