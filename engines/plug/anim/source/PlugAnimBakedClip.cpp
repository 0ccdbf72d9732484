/*
 * Fills, archives and checks the sampled keys of a clip. Keys is one flat array with a row per key
 * and a column per joint of JointGroup, so its indexes and its size depend on the group's joint
 * count. Archive settles the group before the keys and, when reading, ends with CheckSizes, which
 * refuses counts that do not agree.
 */
#include "PlugAnimBakedClip.h"

#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"
#include "PlugAnimJointGroup.h"
#include "PlugSkel.h"

void CPlugAnimBakedClip::FillRestTransform(CMwId jointName)
{
    if (!JointGroup || !JointGroup->Skel)
        return;
    const CPlugSkel& skel = *JointGroup->Skel;
    const u16 joint = skel.FindJoint(jointName);
    if (joint == PlugSkel_NoJoint || joint >= skel.LocalTransforms.Count)
        return;
    const u32 inGroup = JointGroup->FindJoint(joint);
    if (inGroup == 0xFFFFFFFFu)
        return;
    const GmQuatTrans rest =
        (Params.Flags & PlugAnimClip_DifferenceFromClip) ? PlugAnim_IdentityTransQuat() : skel.LocalTransforms[joint];
    const u32 stride = JointGroup->Joints.Count;
    // Walks one column of the rows: with 3 joints and inGroup 1, entries 1, 4, 7 and so on are
    // set. The 64-bit position cannot wrap when the stride is added near the end of a very long
    // list.
    for (u64 at = inGroup; at < Keys.Count; at += stride)
        Keys[u32(at)] = rest;
}

void CPlugAnimBakedClip::Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file)
{
    const u32 b = versions.BakedClip;
    Timing.Archive(archive, versions.Timing);
    PlugAnim_ArchivePosition(archive, file.JointGroups, JointGroup, "baked clip joint group");
    Keys.Archive(archive);
    if (b == 1)
        PlugAnim_DropWord(archive);
    if (b >= 3)
        Params.Archive(archive, versions.PlayParams);
    if (b >= 4)
        RootRotations.Archive(archive);
    if (b >= 5)
    {
        PlugAnim_ArchiveIds(archive, ChannelNames);
        ChannelValues.Archive(archive);
    }
    if (!archive->IsWriting)
        CheckSizes();
}

void CPlugAnimBakedClip::CheckSizes() const
{
    // The products below are taken in 64 bits: 65536 keys over 65536 joints would come to 0 in 32
    // bits and so match an empty list.
    const u64 keyCount = Timing.KeyCount;
    const u64 joints = JointGroup ? JointGroup->Joints.Count : 0;
    if (Keys.Count != keyCount * joints)
        PlugAnim_Refuse("baked clip of %u keys over %u joints holds %u TransQuats", Timing.KeyCount, u32(joints),
                        Keys.Count);
    // An empty list is accepted too, for a clip that does not turn its root.
    if (RootRotations.Count != 0 && RootRotations.Count != keyCount)
        PlugAnim_Refuse("baked clip of %u keys holds %u root rotations", Timing.KeyCount, RootRotations.Count);
    if (ChannelValues.Count != keyCount * ChannelNames.Count)
        PlugAnim_Refuse("baked clip of %u keys over %u channels holds %u channel values", Timing.KeyCount,
                        ChannelNames.Count, ChannelValues.Count);
}
