#pragma once
// CPlugAnimPoseGrid: poses of a joint group on a grid of abscissae and
// ordinates, each relative to a model-space reference pose of the skeleton.
// The poses run joint after joint: the pose of group joint i in cell k is
// Poses[i x cells + k], the cells counted with the abscissae varying fastest.

#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugAnimJointGroup;

class CPlugAnimPoseGrid : public CPlugAnimFileItem
{
public:
    // frames: one model-space TransQuat per skeleton joint for each named
    // cell, in cell order. Each cell's pose is what turns the reference pose,
    // joint by joint below its parent's sample, into the sample.
    void ComputePoses(const CFastBuffer<GmQuatTrans>& frames);

    void Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file);

    CMwId Name;
    CPlugAnimJointGroup* JointGroup = nullptr; // in the file's joint-group list
    CFastBuffer<f32> Xs;
    CFastBuffer<f32> Ys;
    CFastBuffer<GmQuatTrans> ReferencePose; // one per skeleton joint, model space
    CFastBuffer<GmQuat> ReferenceRotations; // one per group joint, rebuilt on load
    CFastBuffer<GmQuatTrans> Poses;
    CMwId RefPose;                // from the description; not saved
    CFastBuffer<CMwId> PoseNames; // one per cell; not saved

private:
    void ArchiveOldestPoses(CClassicArchive* archive);
    void RebuildReferenceRotations();
};
