#pragma once
// CPlugAnimBakedClip: sampled keys of a joint group. The keys run key after
// key, one TransQuat per joint of the group in the group's order; root
// rotations (four reals) come one per key when the clip turns its root, and the
// channel values follow the channel names.

#include "GmVec.h"
#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugAnimJointGroup;

class CPlugAnimBakedClip : public CPlugAnimFileItem
{
public:
    // Every key of the named joint becomes its rest transform (the identity
    // for a difference clip); nothing when the skeleton or the group lacks it.
    void FillRestTransform(CMwId jointName);

    void Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file);

    CPlugAnimJointGroup* JointGroup = nullptr; // in the file's joint-group list
    SPlugAnimKeyTiming Timing;
    SPlugAnimClipParams Params;
    CFastBuffer<GmQuatTrans> Keys;
    CFastBuffer<GmVec4> RootRotations;
    CFastBuffer<CMwId> ChannelNames;
    CFastBuffer<u32> ChannelValues;

private:
    // After reading: keys, root rotations and channel values must fit the
    // timing, the group and the channels.
    void CheckSizes() const;
};
