/*
 * Derives the animation set-up of a skeleton: a role for each joint, three-joint IK chains, foot
 * contacts, hands, arms, look joints and joint limits. A Create function first sizes the roles and
 * marks the upper body, then AddChain records the chains. OnSkelLoaded comes later, because feet
 * and hands are accepted only where a chain already ends at them. Joints are found by name and
 * stored by index, so a set-up fits only a skeleton with the same joint order, and CheckAgainst
 * tests whether the stored indices are in range.
 */
#include "PlugSkelSetup.h"

#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "PlugSkel.h"
#include "PlugSkelJointTable.h"

#include <cmath>

namespace
{

// Serves both to turn degrees into radians and as the default value of both joint limits.
constexpr f32 Pi = 3.1415927f;

// Finds the joint by its canonical name, so a skeleton that still has biped or humanoid names
// matches only where the names happen to agree.
u16 FindCanonical(const CPlugSkel& skel, u32 canonical)
{
    return skel.FindJoint(PlugSkelJoints_CanonicalNames[canonical]);
}

// A joint-limit row: the canonical joints it applies to, the Euler triple of
// its rotation, and the two limits.
struct SLimitRow
{
    // Only the first JointCount entries count. The rest are filled with 0, which is the index of
    // Hips, so a JointCount that is too high would put the row's limits on Hips.
    u16 Joints[16];
    u32 JointCount;
    // A triple of three zeros means no rotation, and InitJointLimits then skips the conversion.
    f32 Euler[3];
    f32 FirstLimit;
    f32 SecondLimit;
};

// Rows without an Euler triple keep the identity rotation.
const SLimitRow LimitRows[] = {
    {{PlugSkelJoint_LeftThigh, PlugSkelJoint_RightThigh}, 2, {0, 0, 0}, 2.2061944f, 0.7853982f},
    {{PlugSkelJoint_LeftCalf, PlugSkelJoint_RightCalf}, 2, {0, 1.3707963f, 0}, 1.3707963f, 0.7853982f},
    {{PlugSkelJoint_LeftFoot, PlugSkelJoint_RightFoot}, 2, {0, 0, 0}, 1.0471976f, 0.5235988f},
    {{PlugSkelJoint_Spine, PlugSkelJoint_Spine1}, 2, {0, 0, 0}, 0.9853982f, 0.7853982f},
    {{PlugSkelJoint_LeftClav, PlugSkelJoint_RightClav}, 2, {0, 0, 0}, 0.3926991f, 3.1415927f},
    {{PlugSkelJoint_LeftArm, PlugSkelJoint_RightArm}, 2, {0, 0, 1.5707964f}, 1.5707964f, 0.7853982f},
    {{PlugSkelJoint_LeftForeArm}, 1, {-1.2707963f, 0, 0}, 1.2707963f, 1.5707964f},
    {{PlugSkelJoint_RightForeArm}, 1, {1.2707963f, 0, 0}, 1.2707963f, 1.5707964f},
    {{PlugSkelJoint_LeftHand, PlugSkelJoint_RightHand}, 2, {0, 0, 0}, 1.5707964f, 1.0471976f},
    {{PlugSkelJoint_LeftFinger1, PlugSkelJoint_LeftFinger11, PlugSkelJoint_RightFinger1, PlugSkelJoint_RightFinger11},
     4,
     {0, 1.5707964f, 0},
     1.5707964f,
     1.5707964f},
    {{PlugSkelJoint_LeftFinger2, PlugSkelJoint_LeftFinger21, PlugSkelJoint_LeftFinger3, PlugSkelJoint_LeftFinger31,
      PlugSkelJoint_LeftFinger4, PlugSkelJoint_LeftFinger41, PlugSkelJoint_LeftFinger5, PlugSkelJoint_LeftFinger51,
      PlugSkelJoint_RightFinger2, PlugSkelJoint_RightFinger21, PlugSkelJoint_RightFinger3, PlugSkelJoint_RightFinger31,
      PlugSkelJoint_RightFinger4, PlugSkelJoint_RightFinger41, PlugSkelJoint_RightFinger5, PlugSkelJoint_RightFinger51},
     16,
     {0, 0.7853982f, 0},
     0.7853982f,
     0.7853982f},
    {{PlugSkelJoint_Head}, 1, {0, 0, 0}, 0.8971976f, 1.0471976f},
    {{PlugSkelJoint_LowerJaw}, 1, {0, 0.19634955f, 0}, 0.1963495f, 0.f},
};

// Accepts either of the two markers as well as a real index, as some fields are u16 and others
// u32. With 52 joints, 51 passes and 52 does not.
bool IsJointOrNone(u32 joint, u16 jointCount)
{
    return joint == PlugSkelSetup_NoJoint || joint == PlugSkelSetup_None || joint < jointCount;
}

} // namespace

CPlugSkelSetup::CPlugSkelSetup()
{
    for (u16& joint : CanonicalMap)
        joint = PlugSkelSetup_NoJoint;
    // The cosine and sine start from the default slope like after a reset.
    ResetFootIKParams();
}

CPlugSkelSetup::~CPlugSkelSetup()
{
}

MW_DEFINE_CLASS(CPlugSkelSetup, PlugClassId_SkelSetup, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugSkelSetup);

// Gives each joint a role record, in joint order, with no role yet. AddChain relies on this, since
// it ignores joints beyond Roles.Count. The result is a new object.
CPlugSkelSetup* CPlugSkelSetup_Create(const CPlugSkel& skel, CMwId upperBodyJoint)
{
    CPlugSkelSetup* setup = new CPlugSkelSetup();
    setup->Roles.SetCount(skel.JointCount);
    for (u16 i = 0; i < skel.JointCount; i++)
    {
        SPlugSkelJointRole& role = setup->Roles[i];
        role = SPlugSkelJointRole();
        role.Flags = skel.IsAtOrBelow(i, upperBodyJoint) ? PlugSkelRoleFlag_UpperBody : 0u;
    }
    return setup;
}

// For a skeleton that still has its biped names. The upper body starts at Spine1 here, but at
// Spine in the canonical variant. With every joint found, the chains are numbered right foot 0,
// left foot 1, right hand 2, left hand 3 and head 4.
CPlugSkelSetup* CPlugSkelSetup_CreateDefaultBiped(const CPlugSkel& skel)
{
    const CMwId* biped = PlugSkelJoints_BipedNames;
    CPlugSkelSetup* setup = CPlugSkelSetup_Create(skel, biped[PlugSkelJoint_Spine1]);
    setup->AddChain(skel, biped[PlugSkelJoint_RightFoot], PlugSkelRole_End);
    setup->AddChain(skel, biped[PlugSkelJoint_LeftFoot], PlugSkelRole_End);
    setup->AddChain(skel, biped[PlugSkelJoint_RightHand], PlugSkelRole_End);
    setup->AddChain(skel, biped[PlugSkelJoint_LeftHand], PlugSkelRole_End);
    setup->AddChain(skel, biped[PlugSkelJoint_Head], PlugSkelRole_Head);
    setup->AddChain(skel, biped[PlugSkelJoint_Hips], PlugSkelRole_Root);
    setup->JawJoint = skel.FindJoint(biped[PlugSkelJoint_LowerJaw]);
    return setup;
}

// The skeleton must already have canonical names, as the conversion gives it. The head chain is
// added first here, so it is chain 0 when it is found, and code that needs a certain chain should
// look it up by its end joint.
CPlugSkelSetup* CPlugSkelSetup_CreateDefaultCanonical(const CPlugSkel& skel)
{
    const CMwId* names = PlugSkelJoints_CanonicalNames;
    CPlugSkelSetup* setup = CPlugSkelSetup_Create(skel, names[PlugSkelJoint_Spine]);
    setup->AddChain(skel, names[PlugSkelJoint_Head], PlugSkelRole_Head);
    setup->AddChain(skel, names[PlugSkelJoint_RightFoot], PlugSkelRole_End);
    setup->AddChain(skel, names[PlugSkelJoint_LeftFoot], PlugSkelRole_End);
    setup->AddChain(skel, names[PlugSkelJoint_RightHand], PlugSkelRole_End);
    setup->AddChain(skel, names[PlugSkelJoint_LeftHand], PlugSkelRole_End);
    setup->AddChain(skel, names[PlugSkelJoint_Hips], PlugSkelRole_Root);
    setup->JawJoint = skel.FindJoint(names[PlugSkelJoint_LowerJaw]);
    setup->RootJoint = skel.FindJoint(names[PlugSkelJoint_Hips]);
    setup->HeadJoint = skel.FindJoint(names[PlugSkelJoint_Head]);
    setup->BuildCanonicalMap(skel);
    setup->InitJointLimits();
    // A skeleton without Hips takes its first joint as the root.
    if (setup->RootJoint == PlugSkelSetup_NoJoint)
        setup->RootJoint = 0;
    return setup;
}

// For an end or the head, records the chain of grandparent, parent and joint. LeftFoot on a full
// canonical skeleton gives {1, 2, 3}: thigh, calf, foot. Any other role is only set on the joint.
// If a condition fails, nothing has been changed.
void CPlugSkelSetup::AddChain(const CPlugSkel& skel, CMwId name, u32 role)
{
    const u16 j = skel.FindJoint(name);
    if (j == PlugSkelSetup_NoJoint || j >= Roles.Count)
        return;
    if (role != PlugSkelRole_Head && role != PlugSkelRole_End)
    {
        Roles[j].Role = role;
        Roles[j].Chain = PlugSkelSetup_None;
        return;
    }
    const u16 p = skel.Parents[j];
    // The test also stops at a root, whose parent is the no-joint marker, so a joint with fewer
    // than two ancestors gets no chain.
    if (p >= Roles.Count)
        return;
    const u16 g = skel.Parents[p];
    if (g >= Roles.Count)
        return;
    // A joint already in a chain stays in it.
    if (Roles[g].Role != PlugSkelRole_None || Roles[p].Role != PlugSkelRole_None)
        return;
    const u32 chain = IkChains.Count;
    IkChains.Add({g, p, j});
    const u32 end = EndJoints.Count;
    EndJoints.Add(j);
    // The two upper joints get the member role and only the last one the role asked for, so the
    // end of a chain can be told from its members.
    const u32 memberRole = role == PlugSkelRole_End ? PlugSkelRole_EndChain : PlugSkelRole_HeadChain;
    Roles[g].Role = memberRole;
    Roles[g].Chain = chain;
    Roles[p].Role = memberRole;
    Roles[p].Chain = chain;
    Roles[j].Role = role;
    Roles[j].Chain = chain;
    // Lets a reader go from the joint straight to its entry in EndJoints.
    Roles[j].EndPosition = end;
}

// A linear search; AddFoot and AddHand use it to get from a joint to its chain number.
u32 CPlugSkelSetup::FindChainEndingAt(u16 joint) const
{
    for (u32 i = 0; i < IkChains.Count; i++)
        if (IkChains[i].End == joint)
            return i;
    return PlugSkelSetup_None;
}

// All conditions are tested before anything is written, so a refused foot uses up no slot. If the
// left foot is refused, the right one takes index 0.
bool CPlugSkelSetup::AddFoot(const CPlugSkel& skel, CMwId name)
{
    if (FootChainCount >= PlugSkelSetup_MaxFeet)
        return false;
    const u16 foot = skel.FindJoint(name);
    if (foot == PlugSkelSetup_NoJoint)
        return false;
    const u32 chain = FindChainEndingAt(foot);
    if (chain == PlugSkelSetup_None)
        return false;
    u16 toe = PlugSkelSetup_NoJoint;
    // The toe is the first child in joint order, whatever its name. Without a child there is no
    // direction for the sole, and the foot is refused.
    for (u16 i = 0; i < skel.JointCount && toe == PlugSkelSetup_NoJoint; i++)
        if (skel.Parents[i] == foot)
            toe = i;
    if (toe == PlugSkelSetup_NoJoint)
        return false;

    // Heel and toe on the ground plane under each joint, in the foot's frame.
    const GmIso4& frame = skel.BindMatrices[foot];
    // The ground is the plane y = 0 of the bind pose. A foot at (0.1, 0.08, 0) with its toe at
    // (0.1, 0.02, 0.15) gives offsets (0, -0.08, 0) and (0, -0.08, 0.15), which are then turned
    // into the foot's axes.
    GmVec3 heel = frame.trans;
    GmVec3 toeTip = skel.BindMatrices[toe].trans;
    heel.y = 0.f;
    toeTip.y = 0.f;
    FootChains[FootChainCount++] = chain;
    SPlugSkelFootContact& contact = FootContacts[FootContactCount++];
    // The transposed matrix undoes a pure rotation, so the contact points can move with the foot.
    contact.Heel = frame.rot.TransformTransposed(heel - frame.trans);
    contact.Toe = frame.rot.TransformTransposed(toeTip - frame.trans);
    return true;
}

// Like a foot, a hand is accepted only when an IK chain already ends at it.
bool CPlugSkelSetup::AddHand(const CPlugSkel& skel, CMwId name)
{
    if (HandChainCount >= PlugSkelSetup_MaxHands)
        return false;
    const u16 hand = skel.FindJoint(name);
    if (hand == PlugSkelSetup_NoJoint)
        return false;
    const u32 chain = FindChainEndingAt(hand);
    if (chain == PlugSkelSetup_None)
        return false;
    HandChains[HandChainCount++] = chain;
    return true;
}

bool CPlugSkelSetup::AddHandFingers(const CPlugSkel& skel, bool left)
{
    // The hand, then five fingers of three joints: thumb, index, middle, ring, little.
    const u32 first = left ? PlugSkelJoint_LeftHand : PlugSkelJoint_RightHand;
    // Needs only the hand joint, not an IK chain, so a hand can have fingers here even if AddHand
    // refused it.
    const u16 handJoint = FindCanonical(skel, first);
    if (handJoint == PlugSkelSetup_NoJoint)
        return false;
    SPlugSkelHand hand;
    hand.Joint = handJoint;
    for (u32 f = 0; f < 5; f++)
    {
        // A slot is taken even when the finger has no joints, so the index always means the same
        // finger: 0 is the thumb and 4 the little one.
        SPlugSkelFinger& finger = hand.Fingers[hand.FingerCount++];
        for (u32 k = 0; k < 3; k++)
        {
            // For the left hand, f = 1 and k = 2 give 14 + 1 + 3 + 2 = 20, LeftFinger22. The first
            // missing joint ends the finger, so its list never has a gap.
            const u16 joint = FindCanonical(skel, first + 1 + 3 * f + k);
            if (joint == PlugSkelSetup_NoJoint)
                break;
            finger.Joints[finger.JointCount++] = joint;
        }
    }
    Hands.Add(hand);
    return true;
}

// Relies on clavicle, arm, forearm and hand being consecutive in the table: 11 to 14 on the left,
// 30 to 33 on the right. A missing joint leaves the marker in its place, so the positions keep
// their meaning.
void CPlugSkelSetup::SetArms(const CPlugSkel& skel)
{
    const u32 firsts[2] = {PlugSkelJoint_LeftClav, PlugSkelJoint_RightClav};
    for (u32 side = 0; side < 2; side++)
    {
        Arms[side].Side = side;
        for (u32 k = 0; k < 4; k++)
            Arms[side].Joints[k] = FindCanonical(skel, firsts[side] + k);
    }
}

bool CPlugSkelSetup::AddLookIKJoint(const SPlugSkelLookIKJoint& record)
{
    if (LookIKJointCount >= PlugSkelSetup_MaxLookIKJoints)
        return false;
    // Records keep the order in which they were added; once the array is full, further ones are
    // refused.
    LookIKJoints[LookIKJointCount++] = record;
    return true;
}

void CPlugSkelSetup::ResetFootIKParams()
{
    FootIK = SPlugSkelFootIKParams();
    // The cosine and sine are derived from the slope in degrees and must be computed again
    // whenever it changes. A slope of 60 would give about 1.0472 radians and a cosine of 0.5.
    const f32 slope = FootIK.SlopeMaxDeg * Pi / 180.f;
    FootIK.SlopeMaxCos = std::cos(slope);
    FootIK.SlopeMaxSin = std::sin(slope);
}

void CPlugSkelSetup::BuildCanonicalMap(const CPlugSkel& skel)
{
    // Clearing first lets the map be rebuilt for another skeleton without old entries remaining.
    // The map itself is overwritten in full, absent joints included.
    SecondaryJoints.Clear();
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
    {
        CanonicalMap[i] = FindCanonical(skel, i);
        if (CanonicalMap[i] != PlugSkelSetup_NoJoint && PlugSkelJoints_Categories[i] != PlugSkelCategory_Body)
            SecondaryJoints.Add(CanonicalMap[i]);
    }
}

// The limits are indexed by canonical joint, not by the skeleton's own index, so a reader has to
// go through the canonical numbering. Every entry starts with the identity and Pi for both limits,
// and the rows then replace some. Hips, Neck, the toes and the third finger joints appear in no
// row and keep the default.
void CPlugSkelSetup::InitJointLimits()
{
    JointLimits.SetCount(PlugSkelSetup_CanonicalCount);
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
        JointLimits[i] = {{1.f, 0.f, 0.f, 0.f}, Pi, Pi};
    for (const SLimitRow& row : LimitRows)
    {
        SPlugSkelJointLimit limit = {{1.f, 0.f, 0.f, 0.f}, row.FirstLimit, row.SecondLimit};
        if (row.Euler[0] != 0.f || row.Euler[1] != 0.f || row.Euler[2] != 0.f)
            limit.Rotation.SetFromEuler(row.Euler[0], row.Euler[1], row.Euler[2]);
        for (u32 k = 0; k < row.JointCount; k++)
            JointLimits[row.Joints[k]] = limit;
    }
}

void CPlugSkelSetup::CopyFrom(const CPlugSkelSetup& other)
{
    // Without this, each buffer would be copied onto itself.
    if (&other == this)
        return;
    IkChains.Copy(other.IkChains);
    EndJoints.Copy(other.EndJoints);
    RootJoint = other.RootJoint;
    HeadJoint = other.HeadJoint;
    LookHeadJoint = other.LookHeadJoint;
    JawJoint = other.JawJoint;
    ControllerA = other.ControllerA;
    ControllerB = other.ControllerB;
    ControllerC = other.ControllerC;
    ControllerD = other.ControllerD;
    Roles.Copy(other.Roles);
    for (u32 i = 0; i < PlugSkelSetup_MaxFeet; i++)
    {
        // The fixed arrays are copied whole, including entries beyond the count, so the counts can
        // be taken over as they are.
        FootChains[i] = other.FootChains[i];
        FootContacts[i] = other.FootContacts[i];
    }
    FootChainCount = other.FootChainCount;
    FootContactCount = other.FootContactCount;
    for (u32 i = 0; i < PlugSkelSetup_MaxHands; i++)
        HandChains[i] = other.HandChains[i];
    HandChainCount = other.HandChainCount;
    Hands.Copy(other.Hands);
    for (u32 i = 0; i < PlugSkelSetup_MaxLookIKJoints; i++)
        LookIKJoints[i] = other.LookIKJoints[i];
    LookIKJointCount = other.LookIKJointCount;
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
        CanonicalMap[i] = other.CanonicalMap[i];
    UnusedJoints.Copy(other.UnusedJoints);
    JointLimits.Copy(other.JointLimits);
    Arms[0] = other.Arms[0];
    Arms[1] = other.Arms[1];
}

// Roles are indexed by joint, so their number must match exactly, while the other indices only
// have to be in range or a marker. The loops stop at the first bad index, and one message is
// logged for the whole group.
bool CPlugSkelSetup::CheckAgainst(const CPlugSkel& skel) const
{
    const u16 count = skel.JointCount;
    if (Roles.Count != count)
    {
        ClassicLog_LogLinef("[CrashInfo] CPlugSkelSetup: %u joint roles for %u joints", Roles.Count, u32(count));
        return false;
    }
    bool known = IsJointOrNone(JawJoint, count) && IsJointOrNone(RootJoint, count);
    for (u32 i = 0; known && i < IkChains.Count; i++)
        known = IsJointOrNone(IkChains[i].Start, count) && IsJointOrNone(IkChains[i].Middle, count) &&
                IsJointOrNone(IkChains[i].End, count);
    for (u32 i = 0; known && i < EndJoints.Count; i++)
        known = IsJointOrNone(EndJoints[i], count);
    if (!known)
        ClassicLog_LogLinef("[CrashInfo] CPlugSkelSetup: a chain, end, jaw or root joint beyond the %u joints",
                            u32(count));
    return known;
}

// Completes a set-up whose chains exist already. The feet and hands are appended without clearing
// earlier ones, so this is to be called once per set-up. The skeleton must have canonical names.
void CPlugSkelSetup::OnSkelLoaded(const CPlugSkel& skel)
{
    const CMwId* names = PlugSkelJoints_CanonicalNames;
    FootIKOn = 1;
    // Skeletons without these joints simply get no foot, hand or look IK.
    AddFoot(skel, names[PlugSkelJoint_LeftFoot]);
    AddFoot(skel, names[PlugSkelJoint_RightFoot]);
    AddHand(skel, names[PlugSkelJoint_LeftHand]);
    AddHand(skel, names[PlugSkelJoint_RightHand]);
    AddHandFingers(skel, true);
    AddHandFingers(skel, false);
    SetArms(skel);
    const u16 spine = skel.FindJoint(names[PlugSkelJoint_Spine]);
    if (spine != PlugSkelSetup_NoJoint)
        AddLookIKJoint({spine, 0.f, 90.f, 0.3f, 0.f, 50.f, 0.2f});
    const u16 head = skel.FindJoint(names[PlugSkelJoint_Head]);
    if (head != PlugSkelSetup_NoJoint)
        AddLookIKJoint({head, 0.f, 45.f, 1.f, 0.f, 40.f, 1.f});
    // Set even when no head was found. Both fields then hold the no-joint marker, replacing any
    // earlier value.
    LookHeadJoint = head;
    HeadJoint = head;
}

MW_DEFINE_NO_MEMBERS(CPlugSkelSetup);
