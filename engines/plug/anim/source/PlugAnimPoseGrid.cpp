/*
 * Turns sampled model-space frames into the relative poses of a grid, and archives grids in
 * several layouts. ComputePoses needs the joint group, its skeleton, both axes, the pose names and
 * the reference pose to be set first. Archive picks its fields by two separate versions, one for
 * pose grids and one for pose graphs, and rebuilds the reference rotations after a read.
 */
#include "PlugAnimPoseGrid.h"

#include "ClassicLog.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"
#include "PlugAnimJointGroup.h"
#include "PlugSkel.h"

namespace
{

// The oldest grids hold 3 x 3 cells.
constexpr u32 OldestCellCount = 9;

// Compares the squared length, so offsets up to 1e-5 long count as none.
bool IsSmall(const GmVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z <= 1e-10f;
}

} // namespace

void CPlugAnimPoseGrid::ComputePoses(const CFastBuffer<GmQuatTrans>& frames)
{
    if (!JointGroup || !JointGroup->Skel)
        return;
    const CPlugSkel& skel = *JointGroup->Skel;
    const u32 jointCount = skel.JointCount;
    CFastBuffer<GmQuatTrans> local;
    CFastBuffer<GmQuatTrans> reference;
    reference.SetCount(jointCount);
    // Joints beyond the end of a short reference pose count as identity.
    for (u32 j = 0; j < jointCount; j++)
        reference[j] = j < ReferencePose.Count ? ReferencePose[j] : PlugAnim_IdentityTransQuat();
    skel.ModelToLocal(reference, local);

    const u64 cells = u64(Xs.Count) * Ys.Count;
    // Sized by the skeleton's joints and filled with identity, so cells without a name or a full
    // frame hold a neutral pose.
    Poses.SetCount(u32(cells * jointCount));
    Poses.Fill(PlugAnim_IdentityTransQuat());
    CFastBuffer<GmQuatTrans> scratch;
    scratch.SetCount(jointCount);
    for (u32 k = 0; k < PoseNames.Count && k < cells; k++)
    {
        // Stops at the first incomplete frame: with 20 joints and 50 transforms, cells 0 and 1 are
        // computed and cell 2 would need 60.
        if (u64(k + 1) * jointCount > frames.Count)
            break;
        const GmQuatTrans* sample = &frames[k * jointCount];
        scratch.Fill(PlugAnim_IdentityTransQuat());
        for (u32 j = 0; j < jointCount; j++)
        {
            const u16 parent = skel.Parents[j];
            // m is where the joint would be if it kept its reference offset from its sampled
            // parent, and d is what remains to reach the sample. Without rotations, a parent
            // sampled at x = 5 and an offset of 1 give m = 6, so a sample at 7 leaves d = 1. A
            // joint whose parent does not come before it is treated as a root.
            const GmQuatTrans m = parent < j ? PlugSkel_Compose(sample[parent], local[j]) : local[j];
            const GmQuatTrans d = PlugSkel_Compose(PlugSkel_Inverse(m), sample[j]);
            if (!IsSmall(d.trans))
                scratch[j].trans = d.trans;
            // The rotation is kept whatever its real part: a turn near half a
            // circle has a real part near 0 and is still a turn.
            scratch[j].quat = d.quat;
        }
        // Goes from skeleton order to group order: with 9 cells, group joint 1 in cell 4 goes to
        // Poses[13].
        for (u32 i = 0; i < JointGroup->Joints.Count; i++)
            Poses[u32(i * cells + k)] = scratch[JointGroup->Joints[i]];
    }
}

void CPlugAnimPoseGrid::Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file)
{
    const u32 g = versions.PoseGrid;
    const u32 s = versions.PoseGraph;
    Name.Archive(archive);
    PlugAnim_ArchivePosition(archive, file.JointGroups, JointGroup, "pose grid joint group");
    if (g == 0)
        ArchiveOldestPoses(archive);
    else
        Poses.Archive(archive);
    if (s == 0)
    {
        for (CMwId& name : PoseNames)
            name.Archive(archive);
        // Read only to step past it; the content is discarded.
        CFastBuffer<GmQuatTrans> dropped;
        dropped.Archive(archive);
    }
    if (s >= 6)
    {
        // The rebuild uses the group's joints, so JointGroup must be resolved by now.
        ReferencePose.Archive(archive);
        if (!archive->IsWriting)
            RebuildReferenceRotations();
    }
    if (g == 0)
    {
        // The oldest layout stores just the two ends of each axis, and the middle is 0: ends -90
        // and 90 give {-90, 0, 90}.
        f32 a = 0, b = 0, c = 0, d = 0;
        archive->DoReal(&a);
        archive->DoReal(&b);
        archive->DoReal(&c);
        archive->DoReal(&d);
        Xs.SetCount(3);
        Xs[0] = a, Xs[1] = 0.0f, Xs[2] = b;
        Ys.SetCount(3);
        Ys[0] = c, Ys[1] = 0.0f, Ys[2] = d;
        return;
    }
    Xs.Archive(archive);
    Ys.Archive(archive);
    Poses.Archive(archive);
}

void CPlugAnimPoseGrid::ArchiveOldestPoses(CClassicArchive* archive)
{
    // Read only: n, then 9 x n TransQuats with no count of their own.
    u32 n = 0;
    archive->DoNat32(&n);
    // Multiplied in 64 bits so that a huge n cannot wrap round and pass the limit. Both checks
    // come before the allocation.
    const u64 count = u64(n) * OldestCellCount;
    if (count > FastArray_MaxArchivedCount || !archive->CheckSizeRead(count * sizeof(GmQuatTrans)))
        throw SPlugAnimRefused{true};
    Poses.Free();
    Poses.SetCount(u32(count));
    if (count)
        archive->ReadData(Poses.Items, u32(count * sizeof(GmQuatTrans)), false);
}

void CPlugAnimPoseGrid::RebuildReferenceRotations()
{
    ReferenceRotations.Free();
    if (!JointGroup)
        return;
    // Indexed by position in the group, not by skeleton joint.
    ReferenceRotations.SetCount(JointGroup->Joints.Count);
    for (u32 i = 0; i < JointGroup->Joints.Count; i++)
    {
        const u16 joint = JointGroup->Joints[i];
        // A reference pose shorter than the skeleton leaves the identity.
        ReferenceRotations[i] = joint < ReferencePose.Count ? ReferencePose[joint].quat : GmQuat{1, 0, 0, 0};
    }
}
