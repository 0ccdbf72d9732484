#pragma once
// CPlugSkel: the engine's skeleton. An ordered list of joints (name, parent,
// bind matrix in model space), with what is derived from them for fast use:
// local transforms, model transforms, inverse bind matrices and child lists.
// A parent always comes before its children, so one pass in joint order sees
// every parent before its children, and no walk needs a stack.
//
// A skeleton may carry a set-up (its IK chains and joint roles), sockets
// (frames fixed to a joint) and, when it was converted from another skeleton,
// a retarget record that ties its joints to those of the source.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugSkelSetup.h"

constexpr u32 PlugClassId_Skel = 0x090BA000u;
constexpr u16 PlugSkel_NoJoint = 0xFFFFu;
// The highest chunk version this program reads and the one it writes.
constexpr u32 PlugSkel_ChunkVersion = 12;

struct SPlugSkelSocket
{
    CMwId Name;
    u16 Joint = PlugSkel_NoJoint;
    GmIso4 Location; // relative to the joint's bind matrix
};

struct SPlugSkelRetarget
{
    CFastBuffer<CMwId> SourceJointNames;
    CFastBuffer<u32> SourceToJoint; // 0xFFFFFFFF: the source joint has none
    CFastBuffer<u32> JointToSource;
    CFastBuffer<GmQuat> RotationOffsets;
};

class CPlugSkel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugSkel, CMwNod)

public:
    CPlugSkel();
    ~CPlugSkel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Every per-joint array follows n; the joint flags are zeroed.
    void SetJointCount(u16 n);
    // Appends a joint (its local transform from the parent's bind matrix); the
    // caches are not rebuilt.
    u16 AddJoint(CMwId name, const GmIso4& bindMatrix, u16 parent);
    u16 FindJoint(CMwId name) const;
    u32 CountRoots() const;
    bool IsAtOrBelow(u16 joint, CMwId name) const;
    void CollectDescendants(u16 joint, CFastBuffer<u16>& out) const;
    static u16 FindMappedAncestor(const CFastBuffer<u16>& parents, const CFastBuffer<u16>& map, u16 joint);
    // Each joint relative to its parent, rotations normalised.
    static void ComputeLocalTransQuats(const CFastBuffer<u16>& parents, const CFastBuffer<GmIso4>& bindMatrices,
                                       CFastBuffer<GmQuatTrans>& locals);
    void ComputeJointCaches();
    void ModelToLocal(const CFastBuffer<GmQuatTrans>& model, CFastBuffer<GmQuatTrans>& local) const;
    void GetSocketModelTransQuat(const CFastBuffer<GmQuatTrans>& model, u32 socket, GmQuatTrans& out) const;
    // The child starts and lists are not copied: run ComputeJointCaches after.
    void CopyFrom(const CPlugSkel& other);

    // The stored body, also used inside animation files with their own version.
    static void ArchiveJoints(CClassicArchive* archive, CPlugSkel* skel, u32 version);

    // Fields, in order.
    CMwId Name;
    u16 JointCount = 0;
    CFastBuffer<CMwId> JointNames;
    CFastBuffer<u16> Parents;
    CFastBuffer<GmIso4> BindMatrices;
    CFastBuffer<u8> JointFlags;
    CPlugSkelSetup* Setup = nullptr; // owned
    CFastBuffer<SPlugSkelSocket> Sockets;
    SPlugSkelRetarget* Retarget = nullptr; // owned
    CFastBuffer<GmIso4> InverseBindMatrices;
    CFastBuffer<GmQuatTrans> LocalTransforms;
    CFastBuffer<GmQuatTrans> ModelTransforms;
    CFastBuffer<u16> ChildStarts;
    CFastBuffer<u16> ChildLists;

private:
    void ArchiveJointList(CClassicArchive* archive, u32 version);
    void ArchiveSetup(CClassicArchive* archive, u32 version);
    void ArchiveSockets(CClassicArchive* archive);
    void ArchiveRetarget(CClassicArchive* archive);
    // After reading: a parent that is not an earlier joint fails the load, so
    // that no walk in joint order meets a child before its parent.
    bool CheckParents() const;
};

// TransQuat helpers: a after b, and the inverse.
GmQuatTrans PlugSkel_Compose(const GmQuatTrans& a, const GmQuatTrans& b);
GmQuatTrans PlugSkel_Inverse(const GmQuatTrans& a);
