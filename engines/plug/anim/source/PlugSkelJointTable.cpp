/*
 * Holds the canonical skeleton as one constant table and serves it to the rest of the code as
 * separate arrays indexed by canonical joint. Parents and categories are copied out of the table
 * as constants and can be read at any time. The three name arrays are identifiers, so they stay
 * unassigned until NameColumns runs, through the hook that PlugSkelJoints_InstallIds sets up. Code
 * that matches joints by name therefore depends on that call, while code that only walks the
 * hierarchy does not.
 */
#include "PlugSkelJointTable.h"

#include "Plug.h"

namespace
{

// One canonical joint. Its position in Rows is its canonical index, which is not stored in the
// row.
struct SJointRow
{
    // The name given to joints of converted skeletons, and the one by which the default canonical
    // set-up finds them.
    const char* Canonical;
    // Counts fingers from 0 where the canonical names count from 1, so "Bip01 L Finger0" belongs
    // to LeftFinger1.
    const char* Biped;
    // Where a name also occurs in the canonical column, such as "LeftArm", it stands in the same
    // row, so a search over several columns gives one answer.
    const char* Humanoid;
    // The canonical index of the parent, or PlugSkelSetup_NoJoint for Hips, the only root.
    u16 Parent;
    // Joints of any category but Body are collected as secondary joints by
    // CPlugSkelSetup::BuildCanonicalMap.
    u32 Category;
};

// The order is relied on in several places. Row numbers must equal the EPlugSkelJoint values, and
// every parent must come before its children, because the skeleton builder looks up the parent's
// new index while adding the child. Each hand must be followed by five fingers of three joints,
// and clavicle, arm, forearm and hand must be consecutive, since their indices are computed by
// adding to the first one. The third finger joints have humanoid names with "_End", which
// CPlugSkel_CreateFromJointList drops, so a humanoid skeleton made there has no match for those
// rows.
constexpr SJointRow Rows[PlugSkelSetup_CanonicalCount] = {
    {"Hips", "Bip01 Pelvis", "Hips", PlugSkelSetup_NoJoint, PlugSkelCategory_Body},
    {"LeftThigh", "Bip01 L Thigh", "LeftUpLeg", PlugSkelJoint_Hips, PlugSkelCategory_Body},
    {"LeftCalf", "Bip01 L Calf", "LeftLeg", PlugSkelJoint_LeftThigh, PlugSkelCategory_Body},
    {"LeftFoot", "Bip01 L Foot", "LeftFoot", PlugSkelJoint_LeftCalf, PlugSkelCategory_Body},
    {"LeftToe", "Bip01 L Toe0", "LeftToeBase", PlugSkelJoint_LeftFoot, PlugSkelCategory_Body},
    {"RightThigh", "Bip01 R Thigh", "RightUpLeg", PlugSkelJoint_Hips, PlugSkelCategory_Body},
    {"RightCalf", "Bip01 R Calf", "RightLeg", PlugSkelJoint_RightThigh, PlugSkelCategory_Body},
    {"RightFoot", "Bip01 R Foot", "RightFoot", PlugSkelJoint_RightCalf, PlugSkelCategory_Body},
    {"RightToe", "Bip01 R Toe0", "RightToeBase", PlugSkelJoint_RightFoot, PlugSkelCategory_Body},
    {"Spine", "Bip01 Spine", "Spine", PlugSkelJoint_Hips, PlugSkelCategory_Body},
    {"Spine1", "Bip01 Spine1", "Spine1", PlugSkelJoint_Spine, PlugSkelCategory_Body},
    {"LeftClav", "Bip01 L Clavicle", "LeftShoulder", PlugSkelJoint_Spine1, PlugSkelCategory_Body},
    {"LeftArm", "Bip01 L UpperArm", "LeftArm", PlugSkelJoint_LeftClav, PlugSkelCategory_Body},
    {"LeftForeArm", "Bip01 L Forearm", "LeftForeArm", PlugSkelJoint_LeftArm, PlugSkelCategory_Body},
    {"LeftHand", "Bip01 L Hand", "LeftHand", PlugSkelJoint_LeftForeArm, PlugSkelCategory_Body},
    {"LeftFinger1", "Bip01 L Finger0", "LeftHandThumb1", PlugSkelJoint_LeftHand, PlugSkelCategory_Finger},
    {"LeftFinger11", "Bip01 L Finger01", "LeftHandThumb2", PlugSkelJoint_LeftFinger1, PlugSkelCategory_Finger},
    {"LeftFinger12", "Bip01 L Finger0Nub", "LeftHandThumb_End", PlugSkelJoint_LeftFinger11, PlugSkelCategory_Finger},
    {"LeftFinger2", "Bip01 L Finger1", "LeftHandIndex1", PlugSkelJoint_LeftHand, PlugSkelCategory_Finger},
    {"LeftFinger21", "Bip01 L Finger11", "LeftHandIndex2", PlugSkelJoint_LeftFinger2, PlugSkelCategory_Finger},
    {"LeftFinger22", "Bip01 L Finger1Nub", "LeftHandIndex_End", PlugSkelJoint_LeftFinger21, PlugSkelCategory_Finger},
    {"LeftFinger3", "Bip01 L Finger2", "LeftHandMiddle1", PlugSkelJoint_LeftHand, PlugSkelCategory_Finger},
    {"LeftFinger31", "Bip01 L Finger21", "LeftHandMiddle2", PlugSkelJoint_LeftFinger3, PlugSkelCategory_Finger},
    {"LeftFinger32", "Bip01 L Finger2Nub", "LeftHandMiddle_End", PlugSkelJoint_LeftFinger31, PlugSkelCategory_Finger},
    {"LeftFinger4", "Bip01 L Finger3", "LeftHandRing1", PlugSkelJoint_LeftHand, PlugSkelCategory_Finger},
    {"LeftFinger41", "Bip01 L Finger31", "LeftHandRing2", PlugSkelJoint_LeftFinger4, PlugSkelCategory_Finger},
    {"LeftFinger42", "Bip01 L Finger3Nub", "LeftHandRing_End", PlugSkelJoint_LeftFinger41, PlugSkelCategory_Finger},
    {"LeftFinger5", "Bip01 L Finger4", "LeftHandPinky1", PlugSkelJoint_LeftHand, PlugSkelCategory_Finger},
    {"LeftFinger51", "Bip01 L Finger41", "LeftHandPinky2", PlugSkelJoint_LeftFinger5, PlugSkelCategory_Finger},
    {"LeftFinger52", "Bip01 L Finger4Nub", "LeftHandPinky_End", PlugSkelJoint_LeftFinger51, PlugSkelCategory_Finger},
    {"RightClav", "Bip01 R Clavicle", "RightShoulder", PlugSkelJoint_Spine1, PlugSkelCategory_Body},
    {"RightArm", "Bip01 R UpperArm", "RightArm", PlugSkelJoint_RightClav, PlugSkelCategory_Body},
    {"RightForeArm", "Bip01 R Forearm", "RightForeArm", PlugSkelJoint_RightArm, PlugSkelCategory_Body},
    {"RightHand", "Bip01 R Hand", "RightHand", PlugSkelJoint_RightForeArm, PlugSkelCategory_Body},
    {"RightFinger1", "Bip01 R Finger0", "RightHandThumb1", PlugSkelJoint_RightHand, PlugSkelCategory_Finger},
    {"RightFinger11", "Bip01 R Finger01", "RightHandThumb2", PlugSkelJoint_RightFinger1, PlugSkelCategory_Finger},
    {"RightFinger12", "Bip01 R Finger0Nub", "RightHandThumb_End", PlugSkelJoint_RightFinger11, PlugSkelCategory_Finger},
    {"RightFinger2", "Bip01 R Finger1", "RightHandIndex1", PlugSkelJoint_RightHand, PlugSkelCategory_Finger},
    {"RightFinger21", "Bip01 R Finger11", "RightHandIndex2", PlugSkelJoint_RightFinger2, PlugSkelCategory_Finger},
    {"RightFinger22", "Bip01 R Finger1Nub", "RightHandIndex_End", PlugSkelJoint_RightFinger21, PlugSkelCategory_Finger},
    {"RightFinger3", "Bip01 R Finger2", "RightHandMiddle1", PlugSkelJoint_RightHand, PlugSkelCategory_Finger},
    {"RightFinger31", "Bip01 R Finger21", "RightHandMiddle2", PlugSkelJoint_RightFinger3, PlugSkelCategory_Finger},
    {"RightFinger32", "Bip01 R Finger2Nub", "RightHandMiddle_End", PlugSkelJoint_RightFinger31, PlugSkelCategory_Finger},
    {"RightFinger4", "Bip01 R Finger3", "RightHandRing1", PlugSkelJoint_RightHand, PlugSkelCategory_Finger},
    {"RightFinger41", "Bip01 R Finger31", "RightHandRing2", PlugSkelJoint_RightFinger4, PlugSkelCategory_Finger},
    {"RightFinger42", "Bip01 R Finger3Nub", "RightHandRing_End", PlugSkelJoint_RightFinger41, PlugSkelCategory_Finger},
    {"RightFinger5", "Bip01 R Finger4", "RightHandPinky1", PlugSkelJoint_RightHand, PlugSkelCategory_Finger},
    {"RightFinger51", "Bip01 R Finger41", "RightHandPinky2", PlugSkelJoint_RightFinger5, PlugSkelCategory_Finger},
    {"RightFinger52", "Bip01 R Finger4Nub", "RightHandPinky_End", PlugSkelJoint_RightFinger51, PlugSkelCategory_Finger},
    {"Neck", "Bip01 Neck", "Neck", PlugSkelJoint_Spine1, PlugSkelCategory_Head},
    {"Head", "Bip01 Head", "Head", PlugSkelJoint_Neck, PlugSkelCategory_Head},
    {"LowerJaw", "LowerJaw", "Jaw", PlugSkelJoint_Head, PlugSkelCategory_Head},
};

// Has static storage because it is handed over by name at installation and must stay valid for as
// long as the hook is registered.
SMwIdStaticInitHook NamesHook;

// Runs in both directions: a nonzero start fills the three name columns, and zero clears them.
// Each call covers all the rows, so the columns are never left half named, and repeating a call
// gives the same result.
void NameColumns(s32 start)
{
    for (u32 i = 0; i < PlugSkelSetup_CanonicalCount; i++)
    {
        if (start)
        {
            // The three columns are written from the same row, which keeps index i meaning the
            // same joint in each of them.
            PlugSkelJoints_CanonicalNames[i].SetFromName(Rows[i].Canonical);
            PlugSkelJoints_BipedNames[i].SetFromName(Rows[i].Biped);
            PlugSkelJoints_HumanoidNames[i].SetFromName(Rows[i].Humanoid);
        }
        else
        {
            // Assigning a fresh identifier drops the old value, so nothing refers to names of a
            // table that has shut down.
            PlugSkelJoints_CanonicalNames[i] = CMwId();
            PlugSkelJoints_BipedNames[i] = CMwId();
            PlugSkelJoints_HumanoidNames[i] = CMwId();
        }
    }
}

} // namespace

// These arrays are not const because NameColumns rewrites them. Before the first naming they hold
// default identifiers, and a search by name cannot find the canonical joints.
CMwId PlugSkelJoints_CanonicalNames[PlugSkelSetup_CanonicalCount];
CMwId PlugSkelJoints_BipedNames[PlugSkelSetup_CanonicalCount];
CMwId PlugSkelJoints_HumanoidNames[PlugSkelSetup_CanonicalCount];

// Spelled out entry by entry so that the array is a constant built from Rows. The list must grow
// with the table: a forgotten last entry would compile and read as 0, making Hips the parent. For
// LeftCalf (2) the entry is 1, LeftThigh, whose own entry is 0, and the entry of Hips is the
// no-joint marker that ends a walk upwards.
const u16 PlugSkelJoints_Parents[PlugSkelSetup_CanonicalCount] = {
    Rows[0].Parent,
    Rows[1].Parent,
    Rows[2].Parent,
    Rows[3].Parent,
    Rows[4].Parent,
    Rows[5].Parent,
    Rows[6].Parent,
    Rows[7].Parent,
    Rows[8].Parent,
    Rows[9].Parent,
    Rows[10].Parent,
    Rows[11].Parent,
    Rows[12].Parent,
    Rows[13].Parent,
    Rows[14].Parent,
    Rows[15].Parent,
    Rows[16].Parent,
    Rows[17].Parent,
    Rows[18].Parent,
    Rows[19].Parent,
    Rows[20].Parent,
    Rows[21].Parent,
    Rows[22].Parent,
    Rows[23].Parent,
    Rows[24].Parent,
    Rows[25].Parent,
    Rows[26].Parent,
    Rows[27].Parent,
    Rows[28].Parent,
    Rows[29].Parent,
    Rows[30].Parent,
    Rows[31].Parent,
    Rows[32].Parent,
    Rows[33].Parent,
    Rows[34].Parent,
    Rows[35].Parent,
    Rows[36].Parent,
    Rows[37].Parent,
    Rows[38].Parent,
    Rows[39].Parent,
    Rows[40].Parent,
    Rows[41].Parent,
    Rows[42].Parent,
    Rows[43].Parent,
    Rows[44].Parent,
    Rows[45].Parent,
    Rows[46].Parent,
    Rows[47].Parent,
    Rows[48].Parent,
    Rows[49].Parent,
    Rows[50].Parent,
    Rows[51].Parent,
};

// Follows the same rule as the parents. A forgotten entry would read as 0, PlugSkelCategory_Body,
// and the joint would silently drop out of the secondary joints.
const u32 PlugSkelJoints_Categories[PlugSkelSetup_CanonicalCount] = {
    Rows[0].Category,
    Rows[1].Category,
    Rows[2].Category,
    Rows[3].Category,
    Rows[4].Category,
    Rows[5].Category,
    Rows[6].Category,
    Rows[7].Category,
    Rows[8].Category,
    Rows[9].Category,
    Rows[10].Category,
    Rows[11].Category,
    Rows[12].Category,
    Rows[13].Category,
    Rows[14].Category,
    Rows[15].Category,
    Rows[16].Category,
    Rows[17].Category,
    Rows[18].Category,
    Rows[19].Category,
    Rows[20].Category,
    Rows[21].Category,
    Rows[22].Category,
    Rows[23].Category,
    Rows[24].Category,
    Rows[25].Category,
    Rows[26].Category,
    Rows[27].Category,
    Rows[28].Category,
    Rows[29].Category,
    Rows[30].Category,
    Rows[31].Category,
    Rows[32].Category,
    Rows[33].Category,
    Rows[34].Category,
    Rows[35].Category,
    Rows[36].Category,
    Rows[37].Category,
    Rows[38].Category,
    Rows[39].Category,
    Rows[40].Category,
    Rows[41].Category,
    Rows[42].Category,
    Rows[43].Category,
    Rows[44].Category,
    Rows[45].Category,
    Rows[46].Category,
    Rows[47].Category,
    Rows[48].Category,
    Rows[49].Category,
    Rows[50].Category,
    Rows[51].Category,
};

// Call this before any skeleton is converted or given a default set-up, as both compare joint
// names with these columns.
void PlugSkelJoints_InstallIds()
{
    // NameColumns is passed as a callback, so its signature has to stay as the hook expects it.
    Plug_InstallIdHook(NamesHook, &NameColumns);
}
