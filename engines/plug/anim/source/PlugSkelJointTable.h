#pragma once
// The joint-name table of the canonical skeleton that every character shares:
// 52 joints in a fixed order (the canonical index), each with its name, the
// names that biped and humanoid skeletons of modelling tools give it, its
// parent and its category. The name columns are identifiers: they are named
// when the identifier table starts and set back to unassigned when it shuts
// down (PlugSkelJoints_InstallIds).

#include "MwId.h"
#include "PlugSkelSetup.h"

enum EPlugSkelJoint : u16
{
    PlugSkelJoint_Hips = 0,
    PlugSkelJoint_LeftThigh = 1,
    PlugSkelJoint_LeftCalf = 2,
    PlugSkelJoint_LeftFoot = 3,
    PlugSkelJoint_LeftToe = 4,
    PlugSkelJoint_RightThigh = 5,
    PlugSkelJoint_RightCalf = 6,
    PlugSkelJoint_RightFoot = 7,
    PlugSkelJoint_RightToe = 8,
    PlugSkelJoint_Spine = 9,
    PlugSkelJoint_Spine1 = 10,
    PlugSkelJoint_LeftClav = 11,
    PlugSkelJoint_LeftArm = 12,
    PlugSkelJoint_LeftForeArm = 13,
    PlugSkelJoint_LeftHand = 14,
    PlugSkelJoint_LeftFinger1 = 15,
    PlugSkelJoint_LeftFinger11 = 16,
    PlugSkelJoint_LeftFinger12 = 17,
    PlugSkelJoint_LeftFinger2 = 18,
    PlugSkelJoint_LeftFinger21 = 19,
    PlugSkelJoint_LeftFinger22 = 20,
    PlugSkelJoint_LeftFinger3 = 21,
    PlugSkelJoint_LeftFinger31 = 22,
    PlugSkelJoint_LeftFinger32 = 23,
    PlugSkelJoint_LeftFinger4 = 24,
    PlugSkelJoint_LeftFinger41 = 25,
    PlugSkelJoint_LeftFinger42 = 26,
    PlugSkelJoint_LeftFinger5 = 27,
    PlugSkelJoint_LeftFinger51 = 28,
    PlugSkelJoint_LeftFinger52 = 29,
    PlugSkelJoint_RightClav = 30,
    PlugSkelJoint_RightArm = 31,
    PlugSkelJoint_RightForeArm = 32,
    PlugSkelJoint_RightHand = 33,
    PlugSkelJoint_RightFinger1 = 34,
    PlugSkelJoint_RightFinger11 = 35,
    PlugSkelJoint_RightFinger12 = 36,
    PlugSkelJoint_RightFinger2 = 37,
    PlugSkelJoint_RightFinger21 = 38,
    PlugSkelJoint_RightFinger22 = 39,
    PlugSkelJoint_RightFinger3 = 40,
    PlugSkelJoint_RightFinger31 = 41,
    PlugSkelJoint_RightFinger32 = 42,
    PlugSkelJoint_RightFinger4 = 43,
    PlugSkelJoint_RightFinger41 = 44,
    PlugSkelJoint_RightFinger42 = 45,
    PlugSkelJoint_RightFinger5 = 46,
    PlugSkelJoint_RightFinger51 = 47,
    PlugSkelJoint_RightFinger52 = 48,
    PlugSkelJoint_Neck = 49,
    PlugSkelJoint_Head = 50,
    PlugSkelJoint_LowerJaw = 51,
};

enum EPlugSkelCategory : u32
{
    PlugSkelCategory_Body = 0,
    PlugSkelCategory_Finger = 1,
    PlugSkelCategory_Head = 2, // neck, head and jaw
};

// The columns, by canonical index.
extern CMwId PlugSkelJoints_CanonicalNames[PlugSkelSetup_CanonicalCount];
extern CMwId PlugSkelJoints_BipedNames[PlugSkelSetup_CanonicalCount];
extern CMwId PlugSkelJoints_HumanoidNames[PlugSkelSetup_CanonicalCount];
extern const u16 PlugSkelJoints_Parents[PlugSkelSetup_CanonicalCount]; // 0xFFFF: none
extern const u32 PlugSkelJoints_Categories[PlugSkelSetup_CanonicalCount];

// Registers the naming hook (once) and names the columns now.
void PlugSkelJoints_InstallIds();
