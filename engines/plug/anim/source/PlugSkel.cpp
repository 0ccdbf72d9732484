/*
 * Builds, stores and queries a skeleton kept as parallel arrays with one entry per joint. Loading
 * goes from ArchiveChunk to ArchiveJoints, which reads the joint list, checks the parent order,
 * reads the set-up and sockets, rebuilds the derived arrays and ends with the retarget record.
 * Code that changes joints directly must call ComputeJointCaches before using model transforms,
 * inverse bind matrices or child lists. The same routines save and load, and the version decides
 * which fields are present, so both directions must pass through the same fields in the same
 * order.
 */
#include "PlugSkel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmArchive.h"
#include "MwMemberTable.h"
#include "PlugModelArchive.h"

#include <cmath>

namespace
{

// Valid for unit quaternions only; another length would scale the result as well as turn it.
GmVec3 Rotate(const GmQuat& q, const GmVec3& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const GmVec3 u = {q.x, q.y, q.z};
    const GmVec3 c = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const GmVec3 cc = {u.y * c.z - u.z * c.y, u.z * c.x - u.x * c.z, u.x * c.y - u.y * c.x};
    return {v.x + 2.f * (q.w * c.x + cc.x), v.y + 2.f * (q.w * c.y + cc.y), v.z + 2.f * (q.w * c.z + cc.z)};
}

// The order matters: rotating by the product applies b first, then a.
GmQuat Product(const GmQuat& a, const GmQuat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

GmQuatTrans ToQuatTrans(const GmIso4& iso)
{
    GmQuatTrans out;
    out.quat.SetFromMat3(iso.rot);
    out.trans = iso.trans;
    return out;
}

void ArchiveRotationAndTranslation(CClassicArchive* archive, GmIso4& iso)
{
    iso.Archive(*archive);
}

// Joint positions stored as u32 before version 12: 0xFFFFFFFF is none, others
// keep their low 16 bits.
void ArchiveJointIndex(CClassicArchive* archive, u16& joint, u32 version)
{
    if (version >= 12)
    {
        archive->DoNat16(&joint);
        return;
    }
    // The 16-bit none must be widened by hand, or an older layout would get 65535 as a joint
    // position. On loading, a stored 0x0000FFFF also ends up as none.
    u32 wide = joint == PlugSkel_NoJoint ? 0xFFFFFFFFu : joint;
    archive->DoNat32(&wide);
    joint = wide == 0xFFFFFFFFu ? PlugSkel_NoJoint : u16(wide);
}

// Keeps the stream aligned where a layout has a word the skeleton does not hold: saving puts a
// zero there, loading drops what it finds.
void SkipWord(CClassicArchive* archive)
{
    u32 ignored = 0;
    archive->DoNat32(&ignored);
}

} // namespace

// Places b in the frame of a. If a turns a quarter about z and moves by (1, 0, 0), a b at (2, 0,
// 0) is rotated to (0, 2, 0) and ends at (1, 2, 0).
GmQuatTrans PlugSkel_Compose(const GmQuatTrans& a, const GmQuatTrans& b)
{
    const GmVec3 moved = Rotate(a.quat, b.trans);
    return {Product(a.quat, b.quat), {a.trans.x + moved.x, a.trans.y + moved.y, a.trans.z + moved.z}};
}

// The conjugate undoes the rotation only when the quaternion has unit length. The negated
// translation is turned back as well, so composing the result with a gives the identity.
GmQuatTrans PlugSkel_Inverse(const GmQuatTrans& a)
{
    const GmQuat conj = {a.quat.w, -a.quat.x, -a.quat.y, -a.quat.z};
    return {conj, Rotate(conj, {-a.trans.x, -a.trans.y, -a.trans.z})};
}

CPlugSkel::CPlugSkel()
{
}

CPlugSkel::~CPlugSkel()
{
    delete Setup;
    delete Retarget;
}

MW_DEFINE_CLASS(CPlugSkel, PlugClassId_Skel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugSkel, {0x090BA000, MwChunk_ReadWrite});

void CPlugSkel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090BA000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = PlugSkel_ChunkVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    ArchiveJoints(archive, this, version);
}

// Model transforms, inverse bind matrices and child lists are not resized here; they follow when
// ComputeJointCaches runs.
void CPlugSkel::SetJointCount(u16 n)
{
    JointCount = n;
    JointNames.SetCount(n);
    Parents.SetCount(n);
    LocalTransforms.SetCount(n);
    BindMatrices.SetCount(n);
    JointFlags.SetCount(n);
    JointFlags.Fill(0);
}

u16 CPlugSkel::AddJoint(CMwId name, const GmIso4& bindMatrix, u16 parent)
{
    GmIso4 local = bindMatrix;
    // The parent must have been added already for the local transform to be relative to it. With
    // unrotated joints, a parent at (0, 1, 0) and a joint at (0, 3, 0) give a local translation of
    // (0, 2, 0). Without such a parent the local transform equals the bind matrix.
    if (parent != PlugSkel_NoJoint && parent < JointCount)
        local.PreMultiplyInverse(BindMatrices[parent]);
    JointNames.Add(name);
    Parents.Add(parent);
    BindMatrices.Add(bindMatrix);
    JointFlags.Add(u8(0));
    LocalTransforms.Add(ToQuatTrans(local));
    return JointCount++;
}

// Linear search; when names repeat, the earliest joint wins.
u16 CPlugSkel::FindJoint(CMwId name) const
{
    for (u16 i = 0; i < JointCount; i++)
        if (JointNames[i].Value == name.Value)
            return i;
    return PlugSkel_NoJoint;
}

u32 CPlugSkel::CountRoots() const
{
    u32 roots = 0;
    for (u16 i = 0; i < JointCount; i++)
        roots += Parents[i] == PlugSkel_NoJoint ? 1u : 0u;
    return roots;
}

// Climbs from the joint towards its root, the joint itself included. PlugSkel_NoJoint is never
// below the joint count, so reaching a root's parent ends the loop.
bool CPlugSkel::IsAtOrBelow(u16 joint, CMwId name) const
{
    // Bounded by the joint count, so that a parent loop cannot hang the walk.
    for (u32 steps = 0; joint < JointCount && steps <= JointCount; steps++)
    {
        if (JointNames[joint].Value == name.Value)
            return true;
        joint = Parents[joint];
    }
    return false;
}

// The joint itself is left out, and results are appended in joint order to whatever out already
// holds. With parents {none, 0, 1, 0}, joint 0 yields 1, 2, 3 and joint 1 yields 2.
void CPlugSkel::CollectDescendants(u16 joint, CFastBuffer<u16>& out) const
{
    // Parents come first, so one pass marks every descendant.
    CFastBuffer<u8> below;
    below.SetCount(JointCount);
    below.Fill(0);
    for (u16 i = 0; i < JointCount; i++)
    {
        const u16 parent = Parents[i];
        // Skips roots, whose parent is 0xFFFF, and keeps the lookup below to entries already
        // decided.
        if (parent >= i)
            continue;
        if (parent == joint || below[parent])
        {
            below[i] = 1;
            out.Add(i);
        }
    }
}

// The search starts at the parent, so the joint's own mapping is ignored, and the result is the
// mapped value, not the ancestor's index. With parents {none, 0, 1} and map {4, none, none}, joint
// 2 passes the unmapped joint 1 and returns 4 from joint 0.
u16 CPlugSkel::FindMappedAncestor(const CFastBuffer<u16>& parents, const CFastBuffer<u16>& map, u16 joint)
{
    u16 up = joint < parents.Count ? parents[joint] : PlugSkel_NoJoint;
    for (u32 steps = 0; up < parents.Count && steps <= parents.Count; steps++)
    {
        if (up < map.Count && map[up] != PlugSkel_NoJoint)
            return map[up];
        up = parents[up];
    }
    return PlugSkel_NoJoint;
}

// Needs a bind matrix for each entry of parents. Parents may stand in any order here, since the
// step uses only bind matrices and no earlier result.
void CPlugSkel::ComputeLocalTransQuats(const CFastBuffer<u16>& parents, const CFastBuffer<GmIso4>& bindMatrices,
                                       CFastBuffer<GmQuatTrans>& locals)
{
    locals.SetCount(parents.Count);
    for (u32 i = 0; i < parents.Count; i++)
    {
        GmIso4 local = bindMatrices[i];
        if (parents[i] != PlugSkel_NoJoint && parents[i] < bindMatrices.Count)
            local.PreMultiplyInverse(bindMatrices[parents[i]]);
        GmQuatTrans& out = locals[i];
        out = ToQuatTrans(local);
        GmQuat& q = out.quat;
        const f32 s = 1.f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        // A quaternion of length 2 gives s = 0.5 and is scaled to unit length. A zero one gives
        // infinity and a NaN fails both comparisons, so either becomes the identity rotation
        // instead of spreading through later products.
        if (s > 1e-5f && s < 3.4028235e38f)
            q = {q.w * s, q.x * s, q.y * s, q.z * s};
        else
            q = {1.f, 0.f, 0.f, 0.f};
    }
}

void CPlugSkel::ComputeJointCaches()
{
    // Bind matrices are the source of truth: local transforms that were loaded or set by hand are
    // replaced here.
    ComputeLocalTransQuats(Parents, BindMatrices, LocalTransforms);
    ModelTransforms.SetCount(JointCount);
    InverseBindMatrices.SetCount(JointCount);
    for (u16 i = 0; i < JointCount; i++)
    {
        ModelTransforms[i] = ToQuatTrans(BindMatrices[i]);
        InverseBindMatrices[i].SetInverse(BindMatrices[i]);
    }

    // ChildLists packs one run per joint, its child count and then the children, and ChildStarts
    // holds where each run begins. The starts array serves as a counter first. Parents {none, 0,
    // 0, 1} count as 2, 1, 0, 0, which gives starts 0, 3, 5, 6 and the lists 2 1 2, 1 3, 0, 0.
    ChildStarts.SetCount(JointCount);
    ChildStarts.Fill(0);
    u32 withParent = 0;
    for (u16 i = 0; i < JointCount; i++)
        if (Parents[i] < JointCount)
        {
            ChildStarts[Parents[i]]++;
            withParent++;
        }
    ChildLists.SetCount(JointCount + withParent);
    u32 start = 0;
    for (u16 i = 0; i < JointCount; i++)
    {
        // The count must be taken out before the same entry is overwritten with the start.
        const u16 children = ChildStarts[i];
        ChildStarts[i] = u16(start);
        ChildLists[start] = 0;
        start += children + 1u;
    }
    for (u16 i = 0; i < JointCount; i++)
    {
        const u16 parent = Parents[i];
        if (parent >= JointCount)
            continue;
        const u16 at = ChildStarts[parent];
        // Raising the count first makes it the offset of the new child too: the first goes right
        // after the count, the second one further.
        ChildLists[at]++;
        ChildLists[at + ChildLists[at]] = i;
    }

    if (!Setup)
        return;
    // Joints added after the set-up was made get an empty role record.
    const u32 known = Setup->Roles.Count;
    Setup->Roles.SetCount(JointCount);
    for (u32 i = known; i < JointCount; i++)
        Setup->Roles[i] = SPlugSkelJointRole();
    for (u16 i = 0; i < JointCount; i++)
    {
        SPlugSkelJointRole& role = Setup->Roles[i];
        const u16 parent = Parents[i];
        // Bit 2 and the bone length are derived, so whatever the role held before is replaced.
        // Joints without a valid parent or with role 1 get a cleared bit and length 0; for the
        // others the length is the bind pose distance to the parent, so an offset of (0, 3, 4)
        // gives 5.
        if (parent >= JointCount || role.Role == 1)
        {
            role.Flags &= ~2u;
            role.BoneLength = 0.f;
            continue;
        }
        role.Flags |= 2u;
        const GmVec3& a = ModelTransforms[i].trans;
        const GmVec3& b = ModelTransforms[parent].trans;
        const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        role.BoneLength = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

// Handles only the joints that both the pose and the skeleton have. The two buffers must be
// different, because each child reads its parent's model transform, which writing in place would
// already have replaced.
void CPlugSkel::ModelToLocal(const CFastBuffer<GmQuatTrans>& model, CFastBuffer<GmQuatTrans>& local) const
{
    const u32 count = model.Count < JointCount ? model.Count : JointCount;
    local.SetCount(count);
    for (u32 i = 0; i < count; i++)
    {
        const u16 parent = Parents[i];
        // The bound also catches roots and parents beyond a shorter pose; those joints keep their
        // model transform.
        local[i] = parent < count ? PlugSkel_Compose(PlugSkel_Inverse(model[parent]), model[i]) : model[i];
    }
}

// The socket index must be in range. A socket whose joint is not in the pose comes back with its
// own location, unplaced.
void CPlugSkel::GetSocketModelTransQuat(const CFastBuffer<GmQuatTrans>& model, u32 socket, GmQuatTrans& out) const
{
    const SPlugSkelSocket& s = Sockets[socket];
    out = ToQuatTrans(s.Location);
    if (s.Joint < model.Count)
        out = PlugSkel_Compose(model[s.Joint], out);
}

// The set-up and retarget records are copied into objects this skeleton owns, so neither skeleton
// deletes the other's. A record the source lacks is left here as it was.
void CPlugSkel::CopyFrom(const CPlugSkel& other)
{
    if (&other == this)
        return;
    Name = other.Name;
    JointCount = other.JointCount;
    JointNames.Copy(other.JointNames);
    Parents.Copy(other.Parents);
    JointFlags.Copy(other.JointFlags);
    LocalTransforms.Copy(other.LocalTransforms);
    BindMatrices.Copy(other.BindMatrices);
    ModelTransforms.Copy(other.ModelTransforms);
    InverseBindMatrices.Copy(other.InverseBindMatrices);
    Sockets.Copy(other.Sockets);
    if (other.Setup)
    {
        if (!Setup)
            Setup = new CPlugSkelSetup();
        Setup->CopyFrom(*other.Setup);
    }
    if (other.Retarget)
    {
        if (!Retarget)
            Retarget = new SPlugSkelRetarget();
        Retarget->SourceJointNames.Copy(other.Retarget->SourceJointNames);
        Retarget->SourceToJoint.Copy(other.Retarget->SourceToJoint);
        Retarget->JointToSource.Copy(other.Retarget->JointToSource);
        Retarget->RotationOffsets.Copy(other.Retarget->RotationOffsets);
    }
}

void CPlugSkel::ArchiveJoints(CClassicArchive* archive, CPlugSkel* skel, u32 version)
{
    skel->Name.Archive(archive);
    skel->ArchiveJointList(archive, version);
    // Must come before the set-up and the caches, which use parents as array positions. A failed
    // check empties the joint list, so no joint with a bad parent remains.
    if (!archive->IsWriting && !skel->CheckParents())
    {
        ClassicLog_LogLinef("[CrashInfo] CPlugSkel: a joint whose parent is not an earlier joint");
        skel->SetJointCount(0);
        ClassicArchive_OnReadFailure();
        return;
    }
    if (version >= 2)
        skel->ArchiveSetup(archive, version);
    if (version >= 6)
        skel->ArchiveSockets(archive);
    // Runs after the set-up is loaded because it also fills in the bone lengths of the joint
    // roles.
    if (!archive->IsWriting)
        skel->ComputeJointCaches();
    if (version >= 9)
        skel->ArchiveRetarget(archive);
    // Holds the place of an array the skeleton does not keep: saved empty, dropped on loading.
    if (version >= 10)
    {
        CFastBuffer<u32> unused;
        unused.Archive(archive);
    }
    // Joint flags are not stored, and they are zero after a save as well as after a load.
    skel->JointFlags.SetCount(skel->JointCount);
    skel->JointFlags.Fill(0);
}

void CPlugSkel::ArchiveJointList(CClassicArchive* archive, u32 version)
{
    u16 count = JointCount;
    archive->DoNat16(&count);
    if (!archive->IsWriting)
    {
        // Emptying the list first means a refused count leaves a skeleton without joints. At 34
        // bytes a joint, a count of 100 stands for at least 3,400 bytes of data.
        SetJointCount(0);
        // Each joint takes at least an identifier, a parent and seven reals.
        if (!FastArray_CheckArchivedBytes(archive, count, 4 + 2 + 28))
        {
            ClassicArchive_OnReadFailure();
            return;
        }
        SetJointCount(count);
    }
    for (u16 i = 0; i < JointCount; i++)
    {
        JointNames[i].Archive(archive);
        archive->DoNat16(&Parents[i]);
        GmQuatTrans& local = LocalTransforms[i];
        local.quat.Archive(*archive);
        archive->DoReal(&local.trans.x);
        archive->DoReal(&local.trans.y);
        archive->DoReal(&local.trans.z);
        if (version >= 1)
            ArchiveRotationAndTranslation(archive, BindMatrices[i]);
    }
    if (version == 0 && !archive->IsWriting)
    {
        // No bind matrices stored: compose the local transforms from the roots
        // down (parents are checked to come first just after).
        for (u16 i = 0; i < JointCount; i++)
        {
            GmQuatTrans model = LocalTransforms[i];
            // The parent's bind matrix was completed earlier in this loop. A root at (0, 1, 0) and
            // an unrotated child with local (0, 2, 0) give the child (0, 3, 0).
            if (Parents[i] < i)
                model = PlugSkel_Compose(ToQuatTrans(BindMatrices[Parents[i]]), model);
            BindMatrices[i].SetFromQuatTrans(model);
        }
    }
}

bool CPlugSkel::CheckParents() const
{
    // A joint naming itself fails too, and joint 0 can only be a root. Parents {none, 2, 0} fail
    // at joint 1.
    for (u16 i = 0; i < JointCount; i++)
        if (Parents[i] != PlugSkel_NoJoint && Parents[i] >= i)
            return false;
    return true;
}

void CPlugSkel::ArchiveSetup(CClassicArchive* archive, u32 version)
{
    u32 present = Setup ? 1u : 0u;
    archive->DoBool(&present);
    if (!archive->IsWriting)
    {
        // Loading replaces the set-up as a whole, so nothing from an earlier one mixes with the
        // stored fields.
        delete Setup;
        Setup = present ? new CPlugSkelSetup() : nullptr;
    }
    if (!Setup)
        return;
    CPlugSkelSetup& setup = *Setup;

    // Three joint positions per chain: 2 bytes each from version 12, 4 bytes each before.
    const u32 chainBytes = version >= 12 ? 6 : 12;
    const u32 chains = PlugModelArchive_Count(archive, setup.IkChains.Count, chainBytes);
    if (!archive->IsWriting)
        setup.IkChains.SetCount(chains);
    for (u32 i = 0; i < setup.IkChains.Count; i++)
    {
        ArchiveJointIndex(archive, setup.IkChains[i].Start, version);
        ArchiveJointIndex(archive, setup.IkChains[i].Middle, version);
        ArchiveJointIndex(archive, setup.IkChains[i].End, version);
    }

    // Sixteen bytes are the four stored words of a role. Its bone length is not among them and is
    // worked out by ComputeJointCaches.
    const u32 roles = PlugModelArchive_Count(archive, setup.Roles.Count, 16);
    if (!archive->IsWriting)
        setup.Roles.SetCount(roles);
    for (u32 i = 0; i < setup.Roles.Count; i++)
    {
        SPlugSkelJointRole& role = setup.Roles[i];
        archive->DoNat32(&role.Role);
        archive->DoNat32(&role.Chain);
        archive->DoNat32(&role.EndPosition);
        archive->DoData(&role.Flags, 4);
        if (!archive->IsWriting)
            role.Unsaved = 0xFFFFFFFFu;
    }
    if (version < 11)
        SkipWord(archive);
    if (version >= 3)
        setup.EndJoints.Archive(archive);
    if (version >= 5)
        ArchiveJointIndex(archive, setup.JawJoint, version);
    if (version >= 7 && version <= 10)
        SkipWord(archive);
    if (version >= 8)
    {
        ArchiveJointIndex(archive, setup.RootJoint, version);
        if (version < 11)
            SkipWord(archive);
    }
    else if (!archive->IsWriting)
    {
        // Versions before 8 store no root joint, so it is looked up by name and stays
        // PlugSkel_NoJoint when no joint is called Hips.
        CMwId hips;
        hips.SetFromName("Hips");
        setup.RootJoint = FindJoint(hips);
    }
    if (archive->IsWriting)
        return;
    // The completion indexes the skeleton's arrays with these joints.
    if (!setup.CheckAgainst(*this))
    {
        delete Setup;
        Setup = nullptr;
        ClassicArchive_OnReadFailure();
        return;
    }
    setup.OnSkelLoaded(*this);
}

void CPlugSkel::ArchiveSockets(CClassicArchive* archive)
{
    // The smallest stored socket: an identifier, a 16-bit joint and twelve reals. The joint is
    // kept as read; GetSocketModelTransQuat compares it with the pose before using it.
    const u32 count = PlugModelArchive_Count(archive, Sockets.Count, 4 + 2 + 48);
    if (!archive->IsWriting)
        Sockets.SetCount(count);
    for (u32 i = 0; i < Sockets.Count; i++)
    {
        Sockets[i].Name.Archive(archive);
        archive->DoNat16(&Sockets[i].Joint);
        Sockets[i].Location.Archive(*archive);
    }
}

void CPlugSkel::ArchiveRetarget(CClassicArchive* archive)
{
    u32 present = Retarget ? 1u : 0u;
    archive->DoBool(&present);
    if (!archive->IsWriting)
    {
        delete Retarget;
        Retarget = present ? new SPlugSkelRetarget() : nullptr;
    }
    if (!Retarget)
        return;
    // Each of the four lists carries its own count, so their lengths are independent in the
    // stream.
    const u32 names = PlugModelArchive_Count(archive, Retarget->SourceJointNames.Count, 4);
    if (!archive->IsWriting)
        Retarget->SourceJointNames.SetCount(names);
    for (u32 i = 0; i < Retarget->SourceJointNames.Count; i++)
        Retarget->SourceJointNames[i].Archive(archive);
    Retarget->SourceToJoint.Archive(archive);
    Retarget->JointToSource.Archive(archive);
    const u32 offsets = PlugModelArchive_Count(archive, Retarget->RotationOffsets.Count, 16);
    if (!archive->IsWriting)
        Retarget->RotationOffsets.SetCount(offsets);
    for (u32 i = 0; i < Retarget->RotationOffsets.Count; i++)
    {
        GmQuat& q = Retarget->RotationOffsets[i];
        // The stored order is w, x, y, z, 16 bytes in all, which is the item size given for the
        // count above.
        archive->DoReal(&q.w);
        archive->DoReal(&q.x);
        archive->DoReal(&q.y);
        archive->DoReal(&q.z);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugSkel);
