/*
 * Selects joints of a skeleton, whole or by subtree, and archives the selection. Joints and
 * Weights run in parallel, so each change to one resizes the other.
 */
#include "PlugAnimJointGroup.h"

#include "FastString.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"
#include "PlugSkel.h"

void CPlugAnimJointGroup::SetFull()
{
    if (!Skel)
        return;
    // A name already given is kept.
    if (Name.IsUnassigned())
    {
        CFastString text;
        Skel->Name.AppendTextTo(&text, true);
        text.Append("_Full");
        Name.SetFromChars(text.GetText(), text.GetLength());
    }
    Joints.SetCount(Skel->JointCount);
    for (u16 i = 0; i < Skel->JointCount; i++)
        Joints[i] = i;
    Weights.SetCount(Joints.Count);
    Weights.Fill(1.0f);
}

bool CPlugAnimJointGroup::AddSubTree(CMwId jointName)
{
    if (!Skel)
        return false;
    const u16 joint = Skel->FindJoint(jointName);
    if (joint == PlugSkel_NoJoint)
        return false;
    // Joints are appended, so several calls build up one group, but each call sets all weights
    // back to 1.0, including those set before.
    Joints.Add(joint);
    CFastBuffer<u16> below;
    Skel->CollectDescendants(joint, below);
    for (u16 j : below)
        Joints.Add(j);
    Weights.SetCount(Joints.Count);
    Weights.Fill(1.0f);
    return true;
}

u32 CPlugAnimJointGroup::FindJoint(u16 joint) const
{
    return Joints.IndexOf(joint);
}

void CPlugAnimJointGroup::Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file)
{
    PlugAnim_ArchivePosition(archive, file.Skels, Skel, "skeleton");
    Joints.Archive(archive);
    Name.Archive(archive);
    // Version 0 stores no weights, so reading gives every joint 1.0.
    if (versions.JointGroup >= 1)
        Weights.Archive(archive);
    else if (!archive->IsWriting)
    {
        Weights.SetCount(Joints.Count);
        Weights.Fill(1.0f);
    }
    if (archive->IsWriting)
        return;
    // Without a skeleton the count is 0, so only an empty group passes. With 20 joints, 19 is
    // accepted and 20 is refused.
    const u32 jointCount = Skel ? Skel->JointCount : 0;
    for (u16 joint : Joints)
        if (joint >= jointCount)
            PlugAnim_Refuse("joint group joint %u beyond the %u joints of its skeleton", joint, jointCount);
}
