// Conversion to the canonical skeleton: joints by name, orientation rules,
// the retarget record, sockets, and the refused sources with their messages.
#include "PlugSkelConvert.h"

#include "PlugSkel.h"
#include "PlugSkelJointTable.h"
#include "PlugTestEnvironment.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Each call builds its id from the text, so two calls with one text are expected to name the same
// joint.
CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// Name is a borrowed pointer; the tests pass string literals, which outlive the vectors holding
// them. At is a place in model space and becomes the translation of the joint's bind matrix.
struct SSourceJoint
{
    const char* Name;
    GmVec3 At;
};

// Source joints as roots: the conversion only reads their names and places.
std::unique_ptr<CPlugSkel> Source(const std::vector<SSourceJoint>& joints)
{
    std::unique_ptr<CPlugSkel> skel(new CPlugSkel());
    for (const SSourceJoint& j : joints)
    {
        // With the identity as bind rotation, whatever turn appears in a converted skeleton comes
        // from the conversion and not from the source.
        GmIso4 bind;
        bind.SetIdentity();
        bind.trans = j.At;
        skel->AddJoint(Id(j.Name), bind, PlugSkel_NoJoint);
    }
    // The caches are computed once, after the last joint, since they depend on the complete joint
    // list.
    skel->ComputeJointCaches();
    return skel;
}

// Skel is null when the conversion refuses the source, and Log then holds the reasons. Because of
// the unique_ptr this type can be moved but not copied.
struct SConverted
{
    std::unique_ptr<CPlugSkel> Skel;
    std::string Log;
};

SConverted Convert(const CPlugSkel& source, unsigned nameSet = PlugSkelNames_Humanoid)
{
    // The log lives on this stack frame, so its text is copied into the result before returning.
    // The converter hands back a raw pointer that the unique_ptr takes over.
    CStringLog log;
    SConverted out;
    out.Skel.reset(Skel_ConvertToTorvuSkel(&source, nameSet, &log));
    out.Log = log.Text;
    return out;
}

// A column of a joint's rotation is one of the joint's axes seen in model space: column 0 is x, 1
// is y and 2 is z. A failure prints the column number, which tells the calls in one test apart.
void ExpectColumn(const GmMat3& m, u32 column, const GmVec3& v)
{
    const GmVec3 c = m.GetColumn(column);
    EXPECT_NEAR(c.x, v.x, 1e-6f) << column;
    EXPECT_NEAR(c.y, v.y, 1e-6f) << column;
    EXPECT_NEAR(c.z, v.z, 1e-6f) << column;
}

// From the thigh down the joints share x = 0.1 and z = 0, so the bones point straight down: the
// thigh's runs from y 0.9 to 0.5, the calf's from 0.5 to 0.1, and both have direction (0, -1, 0).
const std::vector<SSourceJoint> Leg = {
    {"Hips", {0, 1, 0}}, {"LeftUpLeg", {0.1f, 0.9f, 0}}, {"LeftLeg", {0.1f, 0.5f, 0}}, {"LeftFoot", {0.1f, 0.1f, 0}}};

} // namespace

TEST(PlugSkelConvertTest, ALegInEitherSourceOrder)
{
    // The source order here is foot, thigh, hips, calf. The index lists expected further down are
    // read off this order, so a change here changes them too.
    const std::vector<SSourceJoint> shuffled = {Leg[3], Leg[1], Leg[0], Leg[2]};
    const SConverted ordered = Convert(*Source(Leg));
    const SConverted mixed = Convert(*Source(shuffled));
    // Looping over pointers avoids copying the two results, which their unique_ptr forbids.
    for (const SConverted* c : {&ordered, &mixed})
    {
        ASSERT_NE(c->Skel, nullptr) << c->Log;
        EXPECT_EQ(c->Log, "");
        const CPlugSkel& skel = *c->Skel;
        ASSERT_EQ(skel.JointCount, 4u);
        const char* names[] = {"Hips", "LeftThigh", "LeftCalf", "LeftFoot"};
        // The sources hold nothing but roots, so this hips, thigh, calf, foot chain must have been
        // derived from the joint names.
        const u16 parents[] = {PlugSkel_NoJoint, 0, 1, 2};
        for (u16 i = 0; i < 4; i++)
        {
            EXPECT_STREQ(skel.JointNames[i].GetName(), names[i]);
            EXPECT_EQ(skel.Parents[i], parents[i]);
        }
        // Hips keeps the identity; thigh and calf look down their bones.
        ExpectColumn(skel.BindMatrices[0].rot, 2, {0, 0, 1});
        // Column 2 is the axis that looks down the bone. For the thigh it is (0.1, 0.5, 0) minus
        // (0.1, 0.9, 0), or (0, -0.4, 0), scaled to length one.
        ExpectColumn(skel.BindMatrices[1].rot, 2, {0, -1, 0});
        ExpectColumn(skel.BindMatrices[2].rot, 2, {0, -1, 0});
        EXPECT_NEAR(skel.BindMatrices[3].trans.y, 0.1f, 1e-6f);
        // The foot has no child here to aim at, so its whole frame is checked. The three axes form
        // a right-handed set: x (1, 0, 0) cross y (0, 0, 1) gives z (0, -1, 0).
        ExpectColumn(skel.BindMatrices[3].rot, 0, {1, 0, 0});
        ExpectColumn(skel.BindMatrices[3].rot, 1, {0, 0, 1});
        ExpectColumn(skel.BindMatrices[3].rot, 2, {0, -1, 0});
        // The canonical set-up and the caches come with it.
        ASSERT_NE(skel.Setup, nullptr);
        // Thigh, calf and foot make the single chain, and its end is the foot's index in the new
        // skeleton, not in the source.
        ASSERT_EQ(skel.Setup->IkChains.Count, 1u);
        EXPECT_EQ(skel.Setup->IkChains[0].End, 3u);
        EXPECT_EQ(skel.ModelTransforms.Count, 4u);
    }
    // The retarget record ties each new joint to its source joint.
    ASSERT_NE(mixed.Skel->Retarget, nullptr);
    const SPlugSkelRetarget& retarget = *mixed.Skel->Retarget;
    // The hips are new joint 0 and stood at source index 2, so the first entry is 2. The foot is
    // new joint 3 and stood at source index 0.
    const u32 jointToSource[] = {2, 1, 3, 0};
    // This is the inverse of the list above: jointToSource[0] is 2, so sourceToJoint[2] is 0.
    // Breaking that pairing would tie a source joint to the wrong new one.
    const u32 sourceToJoint[] = {3, 1, 0, 2};
    ASSERT_EQ(retarget.JointToSource.Count, 4u);
    ASSERT_EQ(retarget.SourceToJoint.Count, 4u);
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(retarget.JointToSource[i], jointToSource[i]) << i;
        EXPECT_EQ(retarget.SourceToJoint[i], sourceToJoint[i]) << i;
    }
    // The recorded names keep the source order, so entry 0 is the foot although the foot is the
    // last new joint.
    EXPECT_STREQ(retarget.SourceJointNames[0].GetName(), "LeftFoot");
    // The bind matrices must not depend on the order in which the source lists its joints.
    for (u16 i = 0; i < 4; i++)
        EXPECT_TRUE(ordered.Skel->BindMatrices[i].IsNearEqual(mixed.Skel->BindMatrices[i])) << i;
}

TEST(PlugSkelConvertTest, RefusedSourcesReportEveryJointConcerned)
{
    // Log is the complete expected text, with the \r\n line ends and the messages in source joint
    // order, so a missing, extra or reordered message fails the case.
    struct SCase
    {
        std::vector<SSourceJoint> Joints;
        unsigned NameSet;
        const char* Log;
    };
    // In the arm case the shoulder is the one missing link. LeftForeArm and LeftHand have their
    // direct parents in the source, yet the search goes on upwards past them and reports
    // LeftShoulder for all three joints.
    const SCase cases[] = {
        // A biped name is not a humanoid one; every unknown joint is named,
        // with the name its set gives the joint when another set names it.
        {{{"Hips", {0, 1, 0}}, {"Bip01 L Thigh", {0, 0.5f, 0}}, {"Tail", {0, 1, -1}}, {"LeftClav", {0, 1, 0}}},
         PlugSkelNames_Humanoid,
         "Error : humanoid joint \"Bip01 L Thigh\" unhandled in TorvuSkel: a humanoid skeleton names canonical joint "
         "LeftThigh \"LeftUpLeg\".\r\n"
         "Error : humanoid joint \"Tail\" unhandled in TorvuSkel: no canonical joint has that humanoid name.\r\n"
         "Error : humanoid joint \"LeftClav\" unhandled in TorvuSkel: a humanoid skeleton names canonical joint "
         "LeftClav \"LeftShoulder\".\r\n"},
        {{{"Hips", {0, 1, 0}}},
         PlugSkelNames_Biped,
         "Error : biped joint \"Hips\" unhandled in TorvuSkel: a biped skeleton names canonical joint Hips "
         "\"Bip01 Pelvis\".\r\n"},
        // An arm without its shoulder: the arm and each joint below it, by
        // the names the source holds and their canonical ones.
        {{{"Hips", {0, 1, 0}},
          {"Spine", {0, 1.1f, 0}},
          {"Spine1", {0, 1.2f, 0}},
          {"LeftArm", {0.2f, 1.3f, 0}},
          {"LeftForeArm", {0.4f, 1.3f, 0}},
          {"LeftHand", {0.6f, 1.3f, 0}}},
         PlugSkelNames_Humanoid,
         "Error : humanoid joint \"LeftArm\" (canonical LeftArm) has unavailable ancestor \"LeftShoulder\" "
         "(canonical LeftClav).\r\n"
         "Error : humanoid joint \"LeftForeArm\" (canonical LeftForeArm) has unavailable ancestor \"LeftShoulder\" "
         "(canonical LeftClav).\r\n"
         "Error : humanoid joint \"LeftHand\" (canonical LeftHand) has unavailable ancestor \"LeftShoulder\" "
         "(canonical LeftClav).\r\n"},
        // Biped names of the same arm.
        {{{"Bip01 Pelvis", {0, 1, 0}},
          {"Bip01 Spine", {0, 1.1f, 0}},
          {"Bip01 Spine1", {0, 1.2f, 0}},
          {"Bip01 L UpperArm", {0.2f, 1.3f, 0}}},
         PlugSkelNames_Biped,
         "Error : biped joint \"Bip01 L UpperArm\" (canonical LeftArm) has unavailable ancestor \"Bip01 L Clavicle\" "
         "(canonical LeftClav).\r\n"},
    };
    // A refusal is total: no partial skeleton comes back, even where some joints, such as Hips in
    // the first case, were recognised.
    for (const SCase& c : cases)
    {
        const SConverted out = Convert(*Source(c.Joints), c.NameSet);
        EXPECT_EQ(out.Skel, nullptr);
        EXPECT_EQ(out.Log, c.Log);
    }
    // A source without joints is refused as well, and this call passes a null log, so a caller may
    // leave the log out.
    CPlugSkel empty;
    EXPECT_EQ(Skel_ConvertToTorvuSkel(&empty, PlugSkelNames_Humanoid, nullptr), nullptr);
}

TEST(PlugSkelConvertTest, BipedNamesAndTheLaterOfTwoJointsWithOneName)
{
    // Source joints 1 and 2 both map to canonical Spine, at heights 1.1 and 1.3. The later one
    // supplies the place.
    const SConverted out = Convert(*Source({{"Bip01 Pelvis", {0, 1, 0}},
                                            {"Bip01 Spine", {0, 1.1f, 0}},
                                            {"Bip01 Spine", {0, 1.3f, 0}}}),
                                   PlugSkelNames_Biped);
    ASSERT_NE(out.Skel, nullptr) << out.Log;
    ASSERT_EQ(out.Skel->JointCount, 2u);
    EXPECT_STREQ(out.Skel->JointNames[1].GetName(), "Spine");
    EXPECT_FLOAT_EQ(out.Skel->BindMatrices[1].trans.y, 1.3f);
    // The joint that lost keeps its slot in the source list but maps to no new joint, marked by
    // 0xFFFFFFFF. Code that follows this list must test for that value before indexing.
    EXPECT_EQ(out.Skel->Retarget->SourceToJoint[1], 0xFFFFFFFFu);
    EXPECT_EQ(out.Skel->Retarget->SourceToJoint[2], 1u);
}

TEST(PlugSkelConvertTest, ASourceInCanonicalOrientationHasIdentityOffsets)
{
    // The z values zigzag through 0, 0.05, 0, 0.1 and 0, so no bone is exactly vertical and the
    // aimed orientations are tilted.
    const SConverted first = Convert(*Source({{"Hips", {0, 1, 0}},
                                              {"Spine", {0, 1.1f, 0.05f}},
                                              {"Spine1", {0, 1.3f, 0}},
                                              {"Neck", {0, 1.5f, 0.1f}},
                                              {"Head", {0, 1.7f, 0}}}));
    ASSERT_NE(first.Skel, nullptr) << first.Log;
    // The aimed joints differ from their identity-rotated sources.
    EXPECT_LT(first.Skel->Retarget->RotationOffsets[1].w, 0.99f);

    // The second source takes over the whole bind matrices, rotations included, which Source would
    // reset to the identity. It also reuses the canonical names, which works because these five
    // are humanoid names too; one such as LeftClav would be refused.
    CPlugSkel again;
    for (u16 i = 0; i < first.Skel->JointCount; i++)
        again.AddJoint(first.Skel->JointNames[i], first.Skel->BindMatrices[i], first.Skel->Parents[i]);
    const SConverted second = Convert(again);
    ASSERT_NE(second.Skel, nullptr) << second.Log;
    const SPlugSkelRetarget& retarget = *second.Skel->Retarget;
    ASSERT_EQ(retarget.RotationOffsets.Count, 5u);
    for (u32 i = 0; i < 5; i++)
    {
        const GmQuat& q = retarget.RotationOffsets[i];
        // A quaternion and its negative stand for the same rotation, so w may come out as 1 or -1;
        // x, y and z are near zero either way.
        EXPECT_NEAR(std::abs(q.w), 1.f, 1e-5f) << i;
        EXPECT_NEAR(q.x, 0.f, 1e-5f) << i;
        EXPECT_NEAR(q.y, 0.f, 1e-5f) << i;
        EXPECT_NEAR(q.z, 0.f, 1e-5f) << i;
    }
}

TEST(PlugSkelConvertTest, SocketsAreReExpressedOnTheirNewJoint)
{
    // The source hips are turned a quarter about Y (x goes to -z).
    CPlugSkel source;
    // This source is built by hand because Source can give neither a turned bind matrix nor
    // sockets.
    GmIso4 hips;
    hips.SetIdentity();
    hips.rot.SetRotationYQuarter(1);
    hips.trans = {0, 1, 0};
    source.AddJoint(Id("Hips"), hips, PlugSkel_NoJoint);
    // This is the socket's offset turned into model space, (0, 0, -1). With the hips at (0, 1, 0)
    // the socket stands at (0, 1, -1), and taking off the unturned hips' place leaves (0, 0, -1)
    // again.
    const GmVec3 turned = hips.rot.Transform({1, 0, 0});
    SPlugSkelSocket socket;
    socket.Name = Id("Belt");
    socket.Joint = 0;
    socket.Location.SetIdentity();
    socket.Location.trans = {1, 0, 0};
    source.Sockets.Add(socket);
    // The same struct is changed and added a second time as a socket without a joint. It has no
    // new joint to be placed on, so the result holds one socket, not two.
    socket.Name = Id("Loose");
    socket.Joint = PlugSkel_NoJoint;
    source.Sockets.Add(socket);
    source.ComputeJointCaches();

    const SConverted out = Convert(source);
    ASSERT_NE(out.Skel, nullptr) << out.Log;
    // The same place in model space, now relative to the unturned hips.
    ASSERT_EQ(out.Skel->Sockets.Count, 1u);
    const SPlugSkelSocket& moved = out.Skel->Sockets[0];
    EXPECT_STREQ(moved.Name.GetName(), "Belt");
    EXPECT_EQ(moved.Joint, 0u);
    EXPECT_NEAR(moved.Location.trans.x, turned.x, 1e-6f);
    EXPECT_NEAR(moved.Location.trans.y, turned.y, 1e-6f);
    EXPECT_NEAR(moved.Location.trans.z, turned.z, 1e-6f);
    // The socket's rotation changes with its place: its x axis pointed along the hips' turned x
    // axis, and it must still do so in model space.
    ExpectColumn(moved.Location.rot, 0, turned);
}

// The search returns the nearest missing ancestor. LeftHand is present, but LeftFinger1 between it
// and LeftFinger11 is not, so LeftFinger1 is the answer. The hips have no ancestor, which gives
// PlugSkelSetup_NoJoint.
TEST(PlugSkelConvertTest, AbsentAncestors)
{
    // The empty braces set all entries to false, so just the three joints marked below count as
    // present.
    bool present[PlugSkelSetup_CanonicalCount] = {};
    present[PlugSkelJoint_Hips] = true;
    present[PlugSkelJoint_LeftFinger11] = true;
    present[PlugSkelJoint_LeftHand] = true;
    EXPECT_EQ(Skel_FindAbsentAncestor(PlugSkelJoint_LeftFinger11, PlugSkelJoints_Parents, present),
              PlugSkelJoint_LeftFinger1);
    EXPECT_EQ(Skel_FindAbsentAncestor(PlugSkelJoint_LeftHand, PlugSkelJoints_Parents, present),
              PlugSkelJoint_LeftForeArm);
    EXPECT_EQ(Skel_FindAbsentAncestor(PlugSkelJoint_Hips, PlugSkelJoints_Parents, present), PlugSkelSetup_NoJoint);
}
