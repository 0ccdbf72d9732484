// Skeleton set-ups: chains and roles, the default biped and canonical set-ups,
// feet, hands and fingers, the fixed lists' room, joint limits and copies.
#include "PlugSkelSetup.h"

#include "PlugSkel.h"
#include "PlugSkelConvert.h"
#include "PlugSkelJointTable.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// The matrix has no rotation, so a joint's own frame is parallel to model space and offsets
// between joints are plain differences.
GmIso4 At(f32 x, f32 y, f32 z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, y, z};
    return iso;
}

// Parent is the position of another entry in the same list, and At is a place in model space.
struct SJoint
{
    const char* Name;
    u16 Parent;
    GmVec3 At;
};

// Entries become joints in the order given, so an entry's position is its joint index. Parents
// have to be listed before their children.
void Fill(CPlugSkel& skel, std::initializer_list<SJoint> joints)
{
    for (const SJoint& j : joints)
        skel.AddJoint(Id(j.Name), At(j.At.x, j.At.y, j.At.z), j.Parent);
    skel.ComputeJointCaches();
}

// Every canonical joint, each 0.1 above its parent and 0.05 aside by index.
std::unique_ptr<CPlugSkel> FullCanonical()
{
    // With all canonical joints marked present, a joint's index in the new skeleton equals its
    // canonical index. The tests rely on that when they compare joint indices with the
    // PlugSkelJoint constants.
    bool present[PlugSkelSetup_CanonicalCount];
    GmVec3 positions[PlugSkelSetup_CanonicalCount];
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
    {
        present[i] = true;
        // Joint i lies at (0.05 i, 1 + 0.1 i, 0), so joint 2 is at (0.1, 1.2, 0). No two joints
        // share a place, and no bone has length zero.
        positions[i] = {0.05f * f32(i), 1.f + 0.1f * f32(i), 0.f};
    }
    // The builder takes both index maps as arguments; nothing here reads them afterwards.
    u16 toCanonical[PlugSkelSetup_CanonicalCount];
    u16 toNew[PlugSkelSetup_CanonicalCount];
    std::unique_ptr<CPlugSkel> skel(Skel_BuildCanonicalSkel(present, positions, toCanonical, toNew));
    skel->ComputeJointCaches();
    return skel;
}

// The components are compared with their signs, w first, so the negated quaternion would fail
// although it is the same rotation. These expectations pin the stored form as well as the turn.
void ExpectQuat(const GmQuat& q, f32 w, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(q.w, w, 1e-6f);
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
}

} // namespace

TEST(PlugSkelSetupTest, BipedFootChainAndRoles)
{
    // The joint indices are pelvis 0, spine 1, thigh 2, calf 3 and foot 4. Spine and thigh both
    // hang from the pelvis.
    CPlugSkel skel;
    Fill(skel, {{"Bip01 Pelvis", PlugSkel_NoJoint, {0, 1, 0}},
                {"Bip01 Spine1", 0, {0, 1.2f, 0}},
                {"Bip01 L Thigh", 0, {0.1f, 0.9f, 0}},
                {"Bip01 L Calf", 2, {0.1f, 0.5f, 0}},
                {"Bip01 L Foot", 3, {0.1f, 0.1f, 0}}});
    std::unique_ptr<CPlugSkelSetup> setup(CPlugSkelSetup_CreateDefaultBiped(skel));
    ASSERT_EQ(setup->IkChains.Count, 1u);
    EXPECT_EQ(setup->IkChains[0].Start, 2u);
    EXPECT_EQ(setup->IkChains[0].Middle, 3u);
    EXPECT_EQ(setup->IkChains[0].End, 4u);
    // There is one role per joint, at the joint's own index, whether or not the joint belongs to a
    // chain.
    ASSERT_EQ(setup->Roles.Count, 5u);
    EXPECT_EQ(setup->Roles[0].Role, u32(PlugSkelRole_Root));
    EXPECT_EQ(setup->Roles[2].Role, u32(PlugSkelRole_EndChain));
    EXPECT_EQ(setup->Roles[3].Role, u32(PlugSkelRole_EndChain));
    EXPECT_EQ(setup->Roles[3].Chain, 0u);
    EXPECT_EQ(setup->Roles[4].Role, u32(PlugSkelRole_End));
    // The foot is the first end joint, hence position 0. The thigh belongs to the same chain but
    // does not end it, so its position is PlugSkelSetup_None.
    EXPECT_EQ(setup->Roles[4].EndPosition, 0u);
    EXPECT_EQ(setup->Roles[2].EndPosition, PlugSkelSetup_None);
    // The upper body is the spine and what is below it.
    EXPECT_EQ(setup->Roles[1].Flags, PlugSkelRoleFlag_UpperBody);
    // The pelvis lies above the spine, so it does not count as upper body.
    EXPECT_EQ(setup->Roles[0].Flags, 0u);
    EXPECT_EQ(setup->JawJoint, PlugSkelSetup_NoJoint);

    // A joint already in a chain is not taken by another.
    setup->AddChain(skel, Id("Bip01 L Foot"), PlugSkelRole_End);
    // The foot already ends chain 0, so asking for the same chain again adds nothing.
    EXPECT_EQ(setup->IkChains.Count, 1u);
}

TEST(PlugSkelSetupTest, CanonicalSetUpChainsMapAndLimits)
{
    const std::unique_ptr<CPlugSkel> skel = FullCanonical();
    std::unique_ptr<CPlugSkelSetup> setup(CPlugSkelSetup_CreateDefaultCanonical(*skel));
    // This order is part of what is tested: chain i and end joint i describe the same limb, so
    // code may go from one list to the other by index.
    const u16 ends[] = {PlugSkelJoint_Head, PlugSkelJoint_RightFoot, PlugSkelJoint_LeftFoot, PlugSkelJoint_RightHand,
                        PlugSkelJoint_LeftHand};
    ASSERT_EQ(setup->IkChains.Count, 5u);
    for (u32 i = 0; i < 5; i++)
    {
        EXPECT_EQ(setup->IkChains[i].End, ends[i]) << i;
        EXPECT_EQ(setup->EndJoints[i], ends[i]) << i;
    }
    EXPECT_EQ(setup->Roles[PlugSkelJoint_Neck].Role, u32(PlugSkelRole_HeadChain));
    EXPECT_EQ(setup->Roles[PlugSkelJoint_Hips].Role, u32(PlugSkelRole_Root));
    EXPECT_EQ(setup->RootJoint, PlugSkelJoint_Hips);
    EXPECT_EQ(setup->HeadJoint, PlugSkelJoint_Head);
    EXPECT_EQ(setup->JawJoint, PlugSkelJoint_LowerJaw);
    // The map is the identity because no canonical joint is missing, which makes skeleton indices
    // and canonical indices the same.
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
        EXPECT_EQ(setup->CanonicalMap[i], i);
    // 30 finger joints, then neck, head and jaw, in canonical order.
    ASSERT_EQ(setup->SecondaryJoints.Count, 33u);
    EXPECT_EQ(setup->SecondaryJoints[0], PlugSkelJoint_LeftFinger1);
    EXPECT_EQ(setup->SecondaryJoints[32], PlugSkelJoint_LowerJaw);

    // The limit rotations are the quaternions of their Euler triples.
    ASSERT_EQ(setup->JointLimits.Count, PlugSkelSetup_CanonicalCount);
    // This quaternion is the negative of (cos, sin, 0, 0) at half of 1.3707963, a turn by that
    // angle about x, the same angle as the first limit below. The second limit is 45 degrees.
    const SPlugSkelJointLimit& calf = setup->JointLimits[PlugSkelJoint_RightCalf];
    ExpectQuat(calf.Rotation, -0.7741671f, -0.6329813f, 0, 0);
    EXPECT_FLOAT_EQ(calf.FirstLimit, 1.3707963f);
    EXPECT_FLOAT_EQ(calf.SecondLimit, 0.7853982f);
    // The two forearms mirror each other: they turn by the same angle, about 1.27 radians, in
    // opposite directions about y.
    ExpectQuat(setup->JointLimits[PlugSkelJoint_LeftForeArm].Rotation, -0.8048354f, 0, 0.5934980f, 0);
    ExpectQuat(setup->JointLimits[PlugSkelJoint_RightForeArm].Rotation, -0.8048354f, 0, -0.5934980f, 0);
    // A turn of 11.25 degrees about x: the cosine of its half, 5.625 degrees, is 0.9951847.
    ExpectQuat(setup->JointLimits[PlugSkelJoint_LowerJaw].Rotation, -0.9951847f, -0.0980171f, 0, 0);
    EXPECT_FLOAT_EQ(setup->JointLimits[PlugSkelJoint_LowerJaw].SecondLimit, 0.f);
    // Hips and the last joint of a finger keep the open limits.
    for (u16 open : {PlugSkelJoint_Hips, PlugSkelJoint_LeftFinger22})
    {
        ExpectQuat(setup->JointLimits[open].Rotation, 1, 0, 0, 0);
        EXPECT_FLOAT_EQ(setup->JointLimits[open].FirstLimit, 3.1415927f);
    }
}

TEST(PlugSkelSetupTest, FootContactsLieOnTheGroundInTheFootFrame)
{
    // The foot stands at (0.1, 0.9, 0.2) and the toe at (0.1, 0.1, 0.4). The toe is kept off the
    // ground on purpose, so that the contact's height differs from the joint's.
    CPlugSkel skel;
    Fill(skel, {{"Hips", PlugSkel_NoJoint, {0.1f, 1.5f, 0.2f}},
                {"LeftThigh", 0, {0.1f, 1.4f, 0.2f}},
                {"LeftCalf", 1, {0.1f, 1.f, 0.2f}},
                {"LeftFoot", 2, {0.1f, 0.9f, 0.2f}},
                {"LeftToe", 3, {0.1f, 0.1f, 0.4f}}});
    std::unique_ptr<CPlugSkelSetup> setup(CPlugSkelSetup_Create(skel, Id("Spine")));
    // No chain ends at the foot yet: no foot.
    EXPECT_FALSE(setup->AddFoot(skel, Id("LeftFoot")));
    EXPECT_EQ(setup->FootChainCount, 0u);

    // The chain has to exist before AddFoot is called, because a foot is recorded as the index of
    // the chain that ends at it.
    setup->AddChain(skel, Id("LeftFoot"), PlugSkelRole_End);
    ASSERT_TRUE(setup->AddFoot(skel, Id("LeftFoot")));
    ASSERT_EQ(setup->FootContactCount, 1u);
    EXPECT_EQ(setup->FootChains[0], 0u);
    const SPlugSkelFootContact& contact = setup->FootContacts[0];
    EXPECT_FLOAT_EQ(contact.Heel.x, 0.f);
    // The heel lies straight below the foot joint at height 0, which is 0.9 down in the foot's
    // frame.
    EXPECT_FLOAT_EQ(contact.Heel.y, -0.9f);
    EXPECT_FLOAT_EQ(contact.Heel.z, 0.f);
    EXPECT_FLOAT_EQ(contact.Toe.x, 0.f);
    // The toe contact is brought down to the ground too. The toe joint's own height would give 0.1
    // - 0.9 = -0.8; just its forward distance, 0.4 - 0.2 = 0.2, is kept.
    EXPECT_FLOAT_EQ(contact.Toe.y, -0.9f);
    EXPECT_FLOAT_EQ(contact.Toe.z, 0.2f);
    // A foot without a child joint gives no toe.
    EXPECT_FALSE(setup->AddFoot(skel, Id("LeftToe")));
}

TEST(PlugSkelSetupTest, AHandWithOnlyAThumbCountsFiveFingers)
{
    CPlugSkel skel;
    Fill(skel, {{"LeftHand", PlugSkel_NoJoint, {0, 0, 0}},
                {"LeftFinger1", 0, {0.1f, 0, 0}},
                {"LeftFinger11", 1, {0.2f, 0, 0}}});
    std::unique_ptr<CPlugSkelSetup> setup(CPlugSkelSetup_Create(skel, Id("Spine")));
    // The flag picks the side: false looks for the right hand, which this skeleton lacks, and true
    // finds the left one.
    EXPECT_FALSE(setup->AddHandFingers(skel, false));
    ASSERT_TRUE(setup->AddHandFingers(skel, true));
    ASSERT_EQ(setup->Hands.Count, 1u);
    const SPlugSkelHand& hand = setup->Hands[0];
    EXPECT_EQ(hand.Joint, 0u);
    // The count stays at five however many fingers exist. A missing finger has a JointCount of 0,
    // so code that walks the fingers has to look at that count and not rely on FingerCount.
    EXPECT_EQ(hand.FingerCount, 5u);
    EXPECT_EQ(hand.Fingers[0].JointCount, 2u);
    EXPECT_EQ(hand.Fingers[0].Joints[1], 2u);
    for (u32 f = 1; f < 5; f++)
        EXPECT_EQ(hand.Fingers[f].JointCount, 0u) << f;
    // The hand ends no chain: it is no IK hand.
    EXPECT_FALSE(setup->AddHand(skel, Id("LeftHand")));
}

TEST(PlugSkelSetupTest, FullListsRefuseOneMore)
{
    const std::unique_ptr<CPlugSkel> skel = FullCanonical();
    // OnSkelLoaded is not called here. It would already add feet, hands and look joints, and the
    // loops below need those lists empty to reach their exact limits.
    std::unique_ptr<CPlugSkelSetup> setup(CPlugSkelSetup_CreateDefaultCanonical(*skel));
    for (u32 i = 0; i < PlugSkelSetup_MaxLookIKJoints; i++)
        EXPECT_TRUE(setup->AddLookIKJoint({i, 0, 1, 1, 0, 1, 1}));
    EXPECT_FALSE(setup->AddLookIKJoint({9, 0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(setup->LookIKJointCount, 3u);
    // The same foot is added until the list is full. Duplicates are accepted, so the refusal that
    // follows is about room and nothing else.
    for (u32 i = 0; i < PlugSkelSetup_MaxFeet; i++)
        EXPECT_TRUE(setup->AddFoot(*skel, PlugSkelJoints_CanonicalNames[PlugSkelJoint_LeftFoot]));
    EXPECT_FALSE(setup->AddFoot(*skel, PlugSkelJoints_CanonicalNames[PlugSkelJoint_LeftFoot]));
    EXPECT_EQ(setup->FootChainCount, 4u);
    // Chains and contacts are counted separately but must grow together, since entry i of both
    // belongs to one foot. The refused call moves neither.
    EXPECT_EQ(setup->FootContactCount, 4u);
    for (u32 i = 0; i < PlugSkelSetup_MaxHands; i++)
        EXPECT_TRUE(setup->AddHand(*skel, PlugSkelJoints_CanonicalNames[PlugSkelJoint_RightHand]));
    EXPECT_FALSE(setup->AddHand(*skel, PlugSkelJoints_CanonicalNames[PlugSkelJoint_RightHand]));
    EXPECT_EQ(setup->HandChainCount, 2u);
}

TEST(PlugSkelSetupTest, CopyLeavesFootIKAndSecondaryJointsAlone)
{
    const std::unique_ptr<CPlugSkel> skel = FullCanonical();
    std::unique_ptr<CPlugSkelSetup> from(CPlugSkelSetup_CreateDefaultCanonical(*skel));
    // This call fills the feet, hands, arms and look joints, which gives the copy something to
    // carry over.
    from->OnSkelLoaded(*skel);
    // The value differs from the default of 30, so a copy that took the foot IK settings along
    // would show.
    from->FootIK.SlopeMaxDeg = 45.f;
    from->ControllerA = 3.f;

    CPlugSkelSetup to;
    // The default slope limit is 30 degrees, kept with its cosine and sine, so all three have to
    // agree.
    EXPECT_FLOAT_EQ(to.FootIK.SlopeMaxCos, std::cos(3.1415927f / 6.f));
    EXPECT_FLOAT_EQ(to.FootIK.SlopeMaxSin, 0.5f);
    to.CopyFrom(*from);
    EXPECT_EQ(to.IkChains.Count, 5u);
    EXPECT_EQ(to.Roles.Count, skel->JointCount);
    EXPECT_EQ(to.FootChainCount, 2u);
    EXPECT_EQ(to.HandChainCount, 2u);
    EXPECT_EQ(to.Hands.Count, 2u);
    EXPECT_EQ(to.LookIKJointCount, 2u);
    // Arms[1] is the right arm, and the last of its four joints is the hand.
    EXPECT_EQ(to.Arms[1].Joints[3], PlugSkelJoint_RightHand);
    EXPECT_EQ(to.CanonicalMap[PlugSkelJoint_Head], PlugSkelJoint_Head);
    EXPECT_EQ(to.JointLimits.Count, PlugSkelSetup_CanonicalCount);
    EXPECT_EQ(to.HeadJoint, PlugSkelJoint_Head);
    EXPECT_EQ(to.ControllerA, 3.f);
    EXPECT_EQ(to.FootIKOn, 0u);
    EXPECT_EQ(to.FootIK.SlopeMaxDeg, 30.f);
    // The source set-up does have secondary joints. They are left behind, so code that needs them
    // on a copy has to fill them there.
    EXPECT_EQ(to.SecondaryJoints.Count, 0u);
}
