#pragma once
// CPlugAnimJointGroup: the joints of a skeleton that an animation drives, in
// selection order, each with its weight.

#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugSkel;

class CPlugAnimJointGroup : public CPlugAnimFileItem
{
public:
    // Every joint of the skeleton in order, weights 1.0; an unassigned name
    // becomes the skeleton's followed by "_Full".
    void SetFull();
    // The joint of that name and every joint below it, in the skeleton's
    // order; false when the skeleton has no such joint.
    bool AddSubTree(CMwId jointName);
    // The position of a skeleton joint in the group, or 0xFFFFFFFF.
    u32 FindJoint(u16 joint) const;

    void Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file);

    CMwId Name;
    CPlugSkel* Skel = nullptr; // in the file's skeleton list
    CFastBuffer<f32> Weights;
    CFastBuffer<u16> Joints;
};
