#pragma once
// CPlugAnimPoseGroup: named poses of a joint group, each at a 2-D point, for
// blending between them.

#include "GmVec.h"
#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugAnimJointGroup;

class CPlugAnimPoseGroup : public CPlugAnimFileItem
{
public:
    void Archive(CClassicArchive* archive, CPlugAnimFile& file);

    CMwId Name;
    CPlugAnimJointGroup* JointGroup = nullptr; // in the file's joint-group list
    u32 PoseCount = 0;
    // PoseCount x the group's joint count.
    CFastBuffer<GmQuatTrans> Poses;
    CFastBuffer<GmVec2> Coordinates;
    CFastBuffer<CMwId> PoseNames;
    u32 HasDifferenceFromClip = 0;
    CMwId DifferenceFromClip;
};
