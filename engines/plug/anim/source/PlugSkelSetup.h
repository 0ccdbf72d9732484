#pragma once
// CPlugSkelSetup: what a character controller needs to know of a skeleton. The
// root, head, jaw, hand and foot joints; the three-joint IK chains that end at
// them; the upper-body joints; foot contact points and foot IK parameters; the
// look-IK joints; arms and fingers; where the 52 canonical joints sit; and the
// rotation limits of the canonical joints.
//
// A set-up belongs to one CPlugSkel, which owns it and stores the IK chains,
// joint roles, end joints, jaw and root inside its own chunk; the set-up has no
// chunk of its own. The rest is rebuilt after a load (OnSkelLoaded).

#include "FastBuffer.h"
#include "GmQuat.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"

class CPlugSkel;

constexpr u32 PlugClassId_SkelSetup = 0x090C8000u;
constexpr u16 PlugSkelSetup_NoJoint = 0xFFFFu;
constexpr u32 PlugSkelSetup_None = 0xFFFFFFFFu;
constexpr u32 PlugSkelSetup_CanonicalCount = 52;

// The room of the fixed lists.
constexpr u32 PlugSkelSetup_MaxLookIKJoints = 3;
constexpr u32 PlugSkelSetup_MaxFeet = 4;
constexpr u32 PlugSkelSetup_MaxHands = 2;

enum EPlugSkelRole : u32
{
    PlugSkelRole_None = 0,
    PlugSkelRole_Root = 1,
    PlugSkelRole_Head = 2,
    PlugSkelRole_HeadChain = 3,
    PlugSkelRole_End = 4,      // a hand or a foot
    PlugSkelRole_EndChain = 5, // a member of a hand or foot chain
};

// Joint role flags.
constexpr u32 PlugSkelRoleFlag_UpperBody = 1u;
constexpr u32 PlugSkelRoleFlag_HasBone = 2u;

struct SPlugSkelIkChain
{
    u16 Start = PlugSkelSetup_NoJoint; // the middle joint's parent
    u16 Middle = PlugSkelSetup_NoJoint; // the end joint's parent
    u16 End = PlugSkelSetup_NoJoint;
};
static_assert(sizeof(SPlugSkelIkChain) == 6, "IK chains are stored as three u16");

struct SPlugSkelJointRole
{
    u32 Role = PlugSkelRole_None;
    u32 Chain = PlugSkelSetup_None;
    u32 Unsaved = PlugSkelSetup_None;
    u32 EndPosition = PlugSkelSetup_None;
    u32 Flags = 0;
    f32 BoneLength = 0.f; // to the parent in the bind pose; set with the skeleton's caches
};

struct SPlugSkelLookIKJoint
{
    u32 Joint = PlugSkelSetup_None;
    f32 YawDistMinDeg = 0.f;
    f32 YawDistMaxDeg = 0.f;
    f32 YawCoef = 0.f;
    f32 PitchDistMinDeg = 0.f;
    f32 PitchDistMaxDeg = 0.f;
    f32 PitchCoef = 0.f;
};

struct SPlugSkelFootIKParams
{
    u32 Unused = 0;
    u32 cCastPerFoot = 2;
    f32 RayStartOffetY = 0.6f;
    f32 RayRadius = 0.f;
    f32 RayLen = 0.75f;
    f32 SlopeMaxDeg = 30.f;
    // Of SlopeMaxDeg when the parameters were last reset.
    f32 SlopeMaxCos = 0.f;
    f32 SlopeMaxSin = 0.f;
    f32 TargetConvSpeed = 8.f;
    f32 CenteringHipsElevation = 0.05f;
    f32 CenteringCoefMax = 0.8f;
    f32 CenteringCoefConvSpeed = 10.f;
};

struct SPlugSkelFootContact
{
    GmVec3 Heel = {0.f, 0.f, 0.f}; // in the foot joint's frame
    GmVec3 Toe = {0.f, 0.f, 0.f};
};

struct SPlugSkelFinger
{
    u16 Joints[4] = {PlugSkelSetup_NoJoint, PlugSkelSetup_NoJoint, PlugSkelSetup_NoJoint, PlugSkelSetup_NoJoint};
    u32 JointCount = 0;
};

struct SPlugSkelHand
{
    u16 Joint = PlugSkelSetup_NoJoint;
    SPlugSkelFinger Fingers[5];
    u32 FingerCount = 0;
};

struct SPlugSkelArm
{
    u32 Side = 0; // 0 left, 1 right
    u16 Joints[4] = {PlugSkelSetup_NoJoint, PlugSkelSetup_NoJoint, PlugSkelSetup_NoJoint,
                     PlugSkelSetup_NoJoint}; // clavicle, upper arm, forearm, hand
};

struct SPlugSkelJointLimit
{
    GmQuat Rotation = {1.f, 0.f, 0.f, 0.f};
    f32 FirstLimit = 0.f; // radians
    f32 SecondLimit = 0.f;
};

class CPlugSkelSetup : public CMwNod
{
    MW_DECLARE_CLASS(CPlugSkelSetup, CMwNod)

public:
    CPlugSkelSetup();
    ~CPlugSkelSetup() override;

    // Role 2 (head) or 4 (hand or foot) makes the chain of the joint, its parent
    // and grandparent, unless one of them is missing or already has a role;
    // any other role is only given to the joint.
    void AddChain(const CPlugSkel& skel, CMwId name, u32 role);
    // The foot's chain and its contact points from the foot and its first
    // child. False, nothing changed, without them or when four feet are set.
    bool AddFoot(const CPlugSkel& skel, CMwId name);
    // The chain that ends at the hand. False without it or when two are set.
    bool AddHand(const CPlugSkel& skel, CMwId name);
    // A hand record with the joints of its five fingers, each up to its first
    // missing joint. False when the skeleton has no such hand.
    bool AddHandFingers(const CPlugSkel& skel, bool left);
    void SetArms(const CPlugSkel& skel);
    // False, nothing written, when the three slots are taken.
    bool AddLookIKJoint(const SPlugSkelLookIKJoint& record);
    void ResetFootIKParams();
    void BuildCanonicalMap(const CPlugSkel& skel);
    void InitJointLimits();
    // Everything but the foot IK switch and parameters and the secondary joints.
    void CopyFrom(const CPlugSkelSetup& other);

    // A set-up just read with its skeleton: false, with a message, when its
    // records name joints the skeleton does not have (nothing may use it then).
    bool CheckAgainst(const CPlugSkel& skel) const;
    // Completes a set-up read with its skeleton: feet, hands, arms, look IK.
    void OnSkelLoaded(const CPlugSkel& skel);

    // Fields, in order. Stored with the skeleton: IkChains, Roles, EndJoints,
    // RootJoint, JawJoint.
    CFastBuffer<SPlugSkelIkChain> IkChains;
    CFastBuffer<SPlugSkelJointRole> Roles; // one per joint of the skeleton
    CFastBuffer<u32> EndJoints;            // one per chain, in creation order
    CFastBuffer<u32> UnusedA;              // never filled
    CFastBuffer<u32> UnusedB;
    u16 RootJoint = PlugSkelSetup_NoJoint;
    SPlugSkelLookIKJoint LookIKJoints[PlugSkelSetup_MaxLookIKJoints];
    u32 LookIKJointCount = 0;
    u32 FootIKOn = 0;
    SPlugSkelFootIKParams FootIK;
    u32 FootChains[PlugSkelSetup_MaxFeet] = {};
    u32 FootChainCount = 0;
    SPlugSkelFootContact FootContacts[PlugSkelSetup_MaxFeet];
    u32 FootContactCount = 0;
    u32 HandChains[PlugSkelSetup_MaxHands] = {};
    u32 HandChainCount = 0;
    CFastBuffer<SPlugSkelHand> Hands;
    u16 LookHeadJoint = PlugSkelSetup_NoJoint;
    u16 JawJoint = PlugSkelSetup_NoJoint;
    // Kept for the game's controller: defaults and copies only.
    f32 ControllerA = 20.f;
    f32 ControllerB = 1.f;
    f32 ControllerC = 0.f;
    u32 ControllerD = 0;
    SPlugSkelArm Arms[2];
    u16 CanonicalMap[PlugSkelSetup_CanonicalCount];
    CFastBuffer<u16> UnusedJoints; // never filled, copied
    CFastBuffer<u16> SecondaryJoints;
    CFastBuffer<SPlugSkelJointLimit> JointLimits; // one per canonical joint
    u16 HeadJoint = PlugSkelSetup_NoJoint;

private:
    u32 FindChainEndingAt(u16 joint) const;
};

// One role record per joint: no role, no chain, the upper-body flag for the
// joints at or below upperBodyJoint.
CPlugSkelSetup* CPlugSkelSetup_Create(const CPlugSkel& skel, CMwId upperBodyJoint);
// Of skeletons with biped names (older animation files).
CPlugSkelSetup* CPlugSkelSetup_CreateDefaultBiped(const CPlugSkel& skel);
// Of skeletons converted to the canonical skeleton.
CPlugSkelSetup* CPlugSkelSetup_CreateDefaultCanonical(const CPlugSkel& skel);
