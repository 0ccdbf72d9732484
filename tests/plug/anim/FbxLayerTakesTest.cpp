// The takes of the FBX layer: what a hand-written file's stacks become (names,
// span and frame in ticks, tracks), the sampling between and outside keys, and
// the takes' way through the wire format of the isolated read.
#include "FbxLayer.h"
#include "FbxSceneWire.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvufbx;

namespace
{

const char* const Humanoid = TORVU_ANIM_FIXTURES "/humanoid_takes.fbx";
constexpr int64_t Second = TicksPerSecond;

bool Read(const char* path, Scene& scene)
{
    auto manager = Manager::Create();
    Importer importer(*manager);
    return importer.Initialize(path) && importer.Import(scene);
}

const Node* Find(const Scene& scene, const char* name)
{
    return scene.Root.FindDescendant(name);
}

// The Y angle of a node's local rotation about its own Y axis, in degrees.
double YawDegrees(const Matrix& local)
{
    // Row 0 is the node's X axis: (cos a, 0, -sin a) for a turn a about Y.
    return std::atan2(-local.m[0][2], local.m[0][0]) * 180.0 / M_PI;
}

} // namespace

TEST(FbxLayerTakesTest, StacksBecomeTakesInTicks)
{
    Scene scene;
    ASSERT_TRUE(Read(Humanoid, scene));
    ASSERT_NE(scene.FindTake("Init"), nullptr);
    ASSERT_NE(scene.FindTake("_Reference"), nullptr);
    const Take* run = scene.FindTake("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Start, 0);
    EXPECT_EQ(run->Stop, Second);
    EXPECT_EQ(run->FrameTicks, Second / 30);
    ASSERT_NE(run->FindTrack("Spine"), nullptr);
    EXPECT_EQ(scene.FindTake("Walk"), nullptr);
}

TEST(FbxLayerTakesTest, SamplingInterpolatesHoldsAndComposes)
{
    Scene scene;
    ASSERT_TRUE(Read(Humanoid, scene));
    const Node* spine = Find(scene, "Spine");
    const Node* hips = Find(scene, "Hips");
    ASSERT_NE(spine, nullptr);
    ASSERT_NE(hips, nullptr);
    Evaluator evaluator;
    evaluator.SetContext(scene.FindTake("Run"));
    const struct
    {
        int64_t Time;
        double Degrees;
    } cases[] = {{-Second, 0}, {0, 0}, {Second / 2, 45}, {Second, 90}, {2 * Second, 90}};
    for (const auto& c : cases)
        EXPECT_NEAR(YawDegrees(evaluator.GetLocalTransform(*spine, c.Time)), c.Degrees, 1e-4) << c.Time;
    // A node without keys keeps its static transform (Assimp's floats: 1e-3
    // of 250 units); the global one carries
    // the Dummy_Root's turn of -90 degrees about X: Hips' +Y goes to -Z.
    const Matrix global = evaluator.GetGlobalTransform(*hips, Second / 2);
    EXPECT_NEAR(global.m[3][0], 0, 1e-3);
    EXPECT_NEAR(global.m[3][1], 0, 1e-3);
    EXPECT_NEAR(global.m[3][2], -250, 1e-3);
    // Globals kept for one time are not those of another time or take.
    const Node* head = Find(scene, "Head");
    ASSERT_NE(head, nullptr);
    const Matrix turned = evaluator.GetGlobalTransform(*head, Second);
    const Matrix still = evaluator.GetGlobalTransform(*head, 0);
    EXPECT_GT(std::fabs(turned.m[0][0] - still.m[0][0]), 0.5);
    EXPECT_EQ(evaluator.GetGlobalTransform(*head, Second).m[0][0], turned.m[0][0]);
    evaluator.SetContext(scene.FindTake("Init"));
    EXPECT_NEAR(evaluator.GetGlobalTransform(*head, Second).m[0][0], still.m[0][0], 1e-6);
    evaluator.SetContext(nullptr);
    EXPECT_NEAR(YawDegrees(evaluator.GetLocalTransform(*spine, Second)), 0, 1e-12);
}

TEST(FbxLayerTakesTest, CurvesAreLinearAndHeld)
{
    Curve curve;
    curve.Keys = {{0, 0}, {10, 50}, {20, 50}};
    EXPECT_EQ(curve.Evaluate(-5), 0);
    EXPECT_EQ(curve.Evaluate(5), 25);
    EXPECT_EQ(curve.Evaluate(15), 50);
    EXPECT_EQ(curve.Evaluate(99), 50);
    EXPECT_EQ(Curve{}.Evaluate(3), 0);
}

TEST(FbxLayerTakesTest, TakesCrossTheWireWhole)
{
    Scene scene;
    scene.Root.AddChild("Spine");
    Take& take = scene.Takes.emplace_back();
    take.Name = "Run";
    take.Stop = Second;
    take.FrameTicks = Second / 30;
    NodeTrack& track = take.Tracks.emplace_back();
    track.NodeName = "Spine";
    track.Positions = {{0, {1, 2, 3}}, {Second, {4, 5, 6}}};
    track.Rotations = {{Second / 2, {0.5, 0.5, 0.5, 0.5}}};
    track.Scales = {{7, {1, 1, 2}}};
    take.CurveNodes.push_back({"Smile", {Curve{{{0, 0}, {Second, 50}}}}});
    scene.Takes.emplace_back().Name = "Empty";

    std::string bytes;
    WriteSceneWire(scene, bytes);
    Scene back;
    ASSERT_TRUE(ReadSceneWire(bytes, back));
    ASSERT_EQ(back.Takes.size(), 2u);
    const Take& run = back.Takes[0];
    EXPECT_EQ(run.Name, "Run");
    EXPECT_EQ(run.Stop, Second);
    EXPECT_EQ(run.FrameTicks, Second / 30);
    ASSERT_EQ(run.Tracks.size(), 1u);
    EXPECT_EQ(run.Tracks[0].NodeName, "Spine");
    ASSERT_EQ(run.Tracks[0].Positions.size(), 2u);
    EXPECT_EQ(run.Tracks[0].Positions[1].Value[2], 6);
    ASSERT_EQ(run.Tracks[0].Rotations.size(), 1u);
    EXPECT_EQ(run.Tracks[0].Rotations[0].Time, Second / 2);
    EXPECT_EQ(run.Tracks[0].Scales[0].Value[2], 2);
    ASSERT_EQ(run.CurveNodes.size(), 1u);
    EXPECT_EQ(run.CurveNodes[0].Name, "Smile");
    EXPECT_EQ(run.CurveNodes[0].Channels[0].Keys[1].Value, 50);
    EXPECT_EQ(back.Takes[1].Name, "Empty");

    // Every cut of the bytes is refused, none reads outside them.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        Scene partial;
        EXPECT_FALSE(ReadSceneWire(bytes.substr(0, cut), partial)) << cut;
    }
}

TEST(FbxLayerTakesTest, BlendShapeWeightsBecomeCurveNodesInPercent)
{
    Scene scene;
    ASSERT_TRUE(Read(Humanoid, scene));
    const Take* run = scene.FindTake("Run");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->CurveNodes.size(), 2u);
    const struct
    {
        const char* Name;
        double AtEnd;
    } expected[] = {{"Smile", 50}, {"Flat", 0}};
    for (size_t i = 0; i < 2; i++)
    {
        const CurveNode& node = run->CurveNodes[i];
        EXPECT_EQ(node.Name, expected[i].Name);
        ASSERT_EQ(node.Channels.size(), 1u);
        EXPECT_NEAR(node.Channels[0].Evaluate(0), 0, 1e-4);
        EXPECT_NEAR(node.Channels[0].Evaluate(Second), expected[i].AtEnd, 1e-4);
        EXPECT_NEAR(node.Channels[0].Evaluate(Second / 2), expected[i].AtEnd / 2, 1e-4);
    }
}
