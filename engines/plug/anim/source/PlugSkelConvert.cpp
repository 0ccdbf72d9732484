/*
 * Turns a source skeleton into a new one laid out on the fixed canonical joint table. Joint names
 * are matched against one name column, the matched set is checked for gaps in the hierarchy, and
 * the new skeleton is built in canonical order from the source bind positions alone, its rotations
 * coming from the rules in Orient. Three index spaces meet here, source joint, canonical joint and
 * new joint, and the small arrays handed between the functions translate one into another. The
 * name columns must already be filled when a conversion starts.
 */
#include "PlugSkelConvert.h"

#include "IClassicLog.h"
#include "PlugSkel.h"
#include "PlugSkelJointTable.h"

namespace
{

constexpr u32 Count = PlugSkelSetup_CanonicalCount;
// Marks a canonical joint without a source joint in sourceOf, and a source joint without a new
// joint in SourceToJoint.
constexpr u32 NoSource = 0xFFFFFFFFu;

const char* NameText(CMwId id)
{
    // The result goes to "%s" in the messages, where a null pointer would be undefined behaviour.
    const char* name = id.GetName();
    return name ? name : "";
}

// This is the inverse only for a unit quaternion, so the retarget offsets rely on bind rotations
// without scale.
GmQuat Conjugate(const GmQuat& q)
{
    return {q.w, -q.x, -q.y, -q.z};
}

// The Hamilton product, where order matters: with a = (0, 1, 0, 0) and b = (0, 0, 1, 0) in w, x,
// y, z order it gives (0, 0, 0, 1), and swapping the two gives z = -1.
GmQuat Product(const GmQuat& a, const GmQuat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

GmQuat RotationOf(const GmIso4& iso)
{
    GmQuat q;
    q.SetFromMat3(iso.rot);
    return q;
}

// Orients the new skeleton's joints by canonical index.
class COrienter
{
public:
    // Keeps a reference and a pointer only, so the skeleton and the index array must outlive the
    // object. The public operations skip joints the skeleton lacks, which lets Orient list its
    // rules without testing for them.
    COrienter(CPlugSkel& skel, const u16* canonicalToNew) : Skel(skel), ToNew(canonicalToNew) {}

    void Identity(u16 c)
    {
        if (Has(c))
            Rot(c).SetIdentity();
    }

    // The parent's rotation looks along the bone to c.
    void Aim(u16 c, const GmVec3& v)
    {
        GmVec3 d;
        u16 parent;
        if (!Bone(c, d, parent))
            return;
        // The cross product makes the up vector perpendicular to the bone. A bone along (0, -1, 0)
        // with v = (1, 0, 0) gets up (0, 0, 1), the same basis FootDown sets.
        Skel.BindMatrices[parent].rot.SetFromDirUp(d, GmVec3_Cross(d, v));
    }

    // The parent and c both look along the bone, with v for up.
    void AimBoth(u16 c, const GmVec3& v)
    {
        GmVec3 d;
        u16 parent;
        if (!Bone(c, d, parent))
            return;
        Skel.BindMatrices[parent].rot.SetFromDirUp(d, v);
        // The end joint of a finger has no bone of its own to look along, so it takes its
        // parent's. A middle joint gets a passing value here, replaced when the next joint of the
        // finger is aimed.
        Rot(c) = Skel.BindMatrices[parent].rot;
    }

    void FootDown(u16 c)
    {
        if (Has(c))
            Rot(c).SetFromDirUp({0.f, -1.f, 0.f}, {0.f, 0.f, 1.f});
    }

    void Copy(u16 to, u16 from)
    {
        if (Has(to) && Has(from))
            Rot(to) = Rot(from);
    }

    // Aim-both for the second and then the third joint of each finger of a hand,
    // the thumb with side × X, the others with Y of the hand's rotation.
    void Fingers(u16 hand, f32 side)
    {
        if (!Has(hand))
            return;
        // The hand's axes are read once, so its rotation must be final before this call. The loop
        // never changes it, as it starts at the second joint of each finger, whose parent is the
        // first.
        const GmVec3 x = Rot(hand).GetColumn(0);
        const GmVec3 thumbUp = x * side;
        const GmVec3 y = Rot(hand).GetColumn(1);
        for (u16 k = 1; k <= 2; k++)
        {
            // The offsets follow the table's layout of three joints per finger after the hand. For
            // the left hand (14), k = 1 gives thumb joint 16, and finger 1 gives 14 + 1 + 3 + 1 =
            // 19, LeftFinger21.
            AimBoth(u16(hand + 1 + k), thumbUp);
            for (u16 finger = 1; finger < 5; finger++)
                AimBoth(u16(hand + 1 + 3 * finger + k), y);
        }
    }

private:
    bool Has(u16 c) const { return ToNew[c] != PlugSkelSetup_NoJoint; }
    // Call this only after Has(c): for an absent joint the index would be the no-joint marker.
    GmMat3& Rot(u16 c) { return Skel.BindMatrices[ToNew[c]].rot; }

    // Gives the unit direction from the parent to c, and the parent's index in the new skeleton.
    // It returns false for an absent joint or a root, and the outputs must not be used then.
    bool Bone(u16 c, GmVec3& d, u16& parent)
    {
        if (!Has(c))
            return false;
        const u16 joint = ToNew[c];
        parent = Skel.Parents[joint];
        if (parent == PlugSkel_NoJoint)
            return false;
        d = Skel.BindMatrices[joint].trans - Skel.BindMatrices[parent].trans;
        d.Normalize(); // a zero bone stays unnormalised; the basis is then the identity
        return true;
    }

    CPlugSkel& Skel;
    const u16* ToNew;
};

// Aiming at a joint rotates its parent, so each list below names the far end of the bones. A joint
// that no rule reaches, such as a forearm without a hand, keeps the identity rotation it was built
// with.
void Orient(CPlugSkel& skel, const u16* canonicalToNew)
{
    COrienter o(skel, canonicalToNew);
    for (u16 c : {PlugSkelJoint_Hips, PlugSkelJoint_Head, PlugSkelJoint_LowerJaw, PlugSkelJoint_LeftToe,
                  PlugSkelJoint_RightToe})
        o.Identity(c);

    const GmVec3 forward = {1.f, 0.f, 0.f};
    o.Aim(PlugSkelJoint_LeftCalf, forward);
    o.Aim(PlugSkelJoint_LeftFoot, forward);
    // The foot is set directly instead of being aimed at the toe, so its rotation does not depend
    // on the toe's position.
    o.FootDown(PlugSkelJoint_LeftFoot);
    o.Aim(PlugSkelJoint_RightCalf, forward);
    o.Aim(PlugSkelJoint_RightFoot, forward);
    o.FootDown(PlugSkelJoint_RightFoot);
    // These orient Spine, Spine1 and Neck. Spine1 has both clavicles as children too, but only the
    // neck bone decides its rotation.
    for (u16 c : {PlugSkelJoint_Spine1, PlugSkelJoint_Neck, PlugSkelJoint_Head})
        o.Aim(c, forward);

    // The sign of v differs per side so that mirrored arms share an up direction: a bone along +X
    // with (0, 0, -1) and one along -X with (0, 0, 1) both get up (0, 1, 0).
    for (u16 c : {PlugSkelJoint_LeftArm, PlugSkelJoint_LeftForeArm, PlugSkelJoint_LeftHand})
        o.Aim(c, {0.f, 0.f, -1.f});
    for (u16 c : {PlugSkelJoint_RightArm, PlugSkelJoint_RightForeArm, PlugSkelJoint_RightHand})
        o.Aim(c, {0.f, 0.f, 1.f});
    // Must follow the arm loops, which set the forearms, and precede Fingers, which reads the
    // hands' axes.
    o.Copy(PlugSkelJoint_LeftHand, PlugSkelJoint_LeftForeArm);
    o.Copy(PlugSkelJoint_RightHand, PlugSkelJoint_RightForeArm);

    o.Fingers(PlugSkelJoint_LeftHand, -1.f);
    o.Fingers(PlugSkelJoint_RightHand, 1.f);
}

// The names a skeleton of a name set gives the canonical joints, and the
// word its messages use for it.
struct SNameSet
{
    const CMwId* Column;
    const char* Word;
};

SNameSet NameSetOf(unsigned nameSet)
{
    return nameSet == PlugSkelNames_Biped ? SNameSet{PlugSkelJoints_BipedNames, "biped"}
                                          : SNameSet{PlugSkelJoints_HumanoidNames, "humanoid"};
}

// The canonical joint that any column names so, or Count: a name of another
// set, or the canonical name, tells what the set's own name is.
u32 RowNamedInAnyColumn(CMwId name)
{
    // In a humanoid skeleton "Bip01 L Calf" is found in the biped column at row 2, so the message
    // can name LeftCalf and the expected "LeftLeg".
    for (const CMwId* column : {PlugSkelJoints_CanonicalNames, PlugSkelJoints_HumanoidNames, PlugSkelJoints_BipedNames})
        for (u32 row = 0; row < Count; row++)
            if (column[row].Value == name.Value)
                return row;
    return Count;
}

void ReportUnknownJoint(CMwId name, const SNameSet& set, IClassicLog* log)
{
    const u32 row = RowNamedInAnyColumn(name);
    if (row < Count)
        IClassicLog::Printf(log,
                            "Error : %s joint \"%s\" unhandled in TorvuSkel: a %s skeleton names canonical joint %s "
                            "\"%s\".\r\n",
                            set.Word, NameText(name), set.Word, NameText(PlugSkelJoints_CanonicalNames[row]),
                            NameText(set.Column[row]));
    else
        IClassicLog::Printf(log, "Error : %s joint \"%s\" unhandled in TorvuSkel: no canonical joint has that %s name.\r\n",
                            set.Word, NameText(name), set.Word);
}

// Source joint per canonical joint, false (with every unknown joint reported)
// when a source joint has no canonical name.
bool MatchSources(const CPlugSkel& src, const SNameSet& set, IClassicLog* log, u32 sourceOf[Count])
{
    const CMwId* column = set.Column;
    bool matched = true;
    for (u32 c = 0; c < Count; c++)
        sourceOf[c] = NoSource;
    // The loop goes on after a failure so that one run reports all the unknown joints.
    for (u16 i = 0; i < src.JointCount; i++)
    {
        u32 row = 0;
        while (row < Count && column[row].Value != src.JointNames[i].Value)
            row++;
        if (row == Count)
        {
            ReportUnknownJoint(src.JointNames[i], set, log);
            matched = false;
            continue;
        }
        // Two source joints with one name: the later one is the source, silently.
        sourceOf[row] = i;
    }
    return matched;
}

// Each present joint is checked by itself, so one gap is reported once for every joint below it.
// Passing also means Hips is present whenever anything is, which gives the new skeleton a single
// root.
bool CheckAncestors(const bool present[Count], const SNameSet& set, IClassicLog* log)
{
    bool complete = true;
    for (u16 c = 0; c < Count; c++)
    {
        if (!present[c])
            continue;
        const u16 absent = Skel_FindAbsentAncestor(c, PlugSkelJoints_Parents, present);
        if (absent == PlugSkelSetup_NoJoint)
            continue;
        // The names the source must hold, with the canonical ones they stand for.
        IClassicLog::Printf(log,
                            "Error : %s joint \"%s\" (canonical %s) has unavailable ancestor \"%s\" (canonical %s).\r\n",
                            set.Word, NameText(set.Column[c]), NameText(PlugSkelJoints_CanonicalNames[c]),
                            NameText(set.Column[absent]), NameText(PlugSkelJoints_CanonicalNames[absent]));
        complete = false;
    }
    return complete;
}

void CopySockets(const CPlugSkel& src, const CFastBuffer<u32>& sourceToJoint, CPlugSkel& out)
{
    for (u32 i = 0; i < src.Sockets.Count; i++)
    {
        const SPlugSkelSocket& from = src.Sockets[i];
        // Drops sockets without a valid source joint, and those on a joint that lost its place to
        // a later one of the same name.
        if (from.Joint >= src.JointCount || sourceToJoint[from.Joint] == NoSource)
            continue;
        SPlugSkelSocket socket = from;
        socket.Joint = u16(sourceToJoint[from.Joint]);
        // A socket is stored relative to its joint. Going through model space keeps it where it
        // was, although the new joint has another rotation.
        socket.Location.PreMultiply(src.BindMatrices[from.Joint]);
        socket.Location.PreMultiplyInverse(out.BindMatrices[socket.Joint]);
        out.Sockets.Add(socket);
    }
}

} // namespace

u16 Skel_FindAbsentAncestor(u16 canonical, const u16* parents, const bool* present)
{
    // The joint itself is not tested, only those above it. For LeftForeArm (13) with LeftArm
    // present and LeftClav absent, the walk goes 12, 11 and returns 11.
    u16 up = parents[canonical];
    // The table's parents come before their children, so the walk ends.
    for (u32 steps = 0; up < Count && steps < Count; steps++)
    {
        if (!present[up])
            return up;
        up = parents[up];
    }
    return PlugSkelSetup_NoJoint;
}

CPlugSkel* Skel_BuildCanonicalSkel(const bool present[Count], const GmVec3 positions[Count], u16 newToCanonical[Count],
                                   u16 canonicalToNew[Count])
{
    CPlugSkel* skel = nullptr;
    for (u16 c = 0; c < Count; c++)
    {
        newToCanonical[c] = PlugSkelSetup_NoJoint;
        canonicalToNew[c] = PlugSkelSetup_NoJoint;
    }
    for (u16 c = 0; c < Count; c++)
    {
        if (!present[c])
            continue;
        // Created at the first present joint, so that an empty set yields null with nothing to
        // free.
        if (!skel)
            skel = new CPlugSkel();
        const u16 parent = PlugSkelJoints_Parents[c];
        GmIso4 bind;
        bind.SetIdentity();
        bind.trans = positions[c];
        // Parents have lower canonical indices than their children, so canonicalToNew[parent] is
        // already filled. With only Hips (0) and Spine (9) present, Spine becomes joint 1 with
        // parent 0, and newToCanonical[1] is 9.
        const u16 joint = skel->AddJoint(PlugSkelJoints_CanonicalNames[c], bind,
                                         parent == PlugSkelSetup_NoJoint ? PlugSkel_NoJoint : canonicalToNew[parent]);
        canonicalToNew[c] = joint;
        newToCanonical[joint] = c;
    }
    if (skel)
        Orient(*skel, canonicalToNew);
    return skel;
}

CPlugSkel* Skel_ConvertToTorvuSkel(const CPlugSkel* src, unsigned nameSet, IClassicLog* log)
{
    if (!src)
        return nullptr;
    const SNameSet set = NameSetOf(nameSet);
    u32 sourceOf[Count];
    if (!MatchSources(*src, set, log, sourceOf))
        return nullptr;

    bool present[Count];
    GmVec3 positions[Count];
    for (u32 c = 0; c < Count; c++)
    {
        present[c] = sourceOf[c] != NoSource;
        positions[c] = present[c] ? src->BindMatrices[sourceOf[c]].trans : GmVec3{0.f, 0.f, 0.f};
    }
    if (!CheckAncestors(present, set, log))
        return nullptr;

    u16 newToCanonical[Count];
    u16 canonicalToNew[Count];
    CPlugSkel* out = Skel_BuildCanonicalSkel(present, positions, newToCanonical, canonicalToNew);
    // Reached with null when the source has no joints: both checks pass then, and no message is
    // written.
    if (!out)
        return nullptr;

    SPlugSkelRetarget* retarget = new SPlugSkelRetarget();
    retarget->SourceJointNames.Copy(src->JointNames);
    retarget->SourceToJoint.SetCount(src->JointCount);
    retarget->SourceToJoint.Fill(NoSource);
    for (u32 c = 0; c < Count; c++)
        if (present[c])
            retarget->SourceToJoint[sourceOf[c]] = canonicalToNew[c];
    retarget->JointToSource.SetCount(out->JointCount);
    // Every new joint came from a present canonical joint, so both lookups are valid and no entry
    // is NoSource.
    for (u16 k = 0; k < out->JointCount; k++)
        retarget->JointToSource[k] = sourceOf[newToCanonical[k]];

    CopySockets(*src, retarget->SourceToJoint, *out);
    // The offsets below read ModelTransforms, and the builder leaves the caches uncomputed.
    out->ComputeJointCaches();

    retarget->RotationOffsets.SetCount(out->JointCount);
    for (u16 k = 0; k < out->JointCount; k++)
    {
        const GmQuat from = RotationOf(src->BindMatrices[retarget->JointToSource[k]]);
        // Source bind rotation times offset gives the new bind rotation. If the source joint is
        // unrotated, the offset is simply the new joint's rotation.
        retarget->RotationOffsets[k] = Product(Conjugate(from), out->ModelTransforms[k].quat);
    }
    out->Retarget = retarget;
    out->Setup = CPlugSkelSetup_CreateDefaultCanonical(*out);
    return out;
}
