// Skeletons: the stored body at version 12 (golden bytes), its older set-up
// forms read back, the caches, and the refused parent orders.
#include "PlugSkel.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The id opens a stored skeleton and is followed by the version word.
constexpr u32 ChunkId = 0x090BA000u;

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

GmIso4 At(f32 x, f32 y, f32 z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, y, z};
    return iso;
}

// The low byte goes first: 0x0102 is stored as 02 01.
void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

// One joint: name, parent, identity local rotation (x, y, z, w), local
// translation, then the bind matrix (identity rotation row by row, translation).
void Joint(Bytes& bytes, CIdBytes& ids, const char* name, u16 parent, const GmVec3& local, const GmVec3& bind)
{
    // One CIdBytes is passed along for all names of a stream, in the order they are written, so a
    // joint's bytes cannot be built apart from what precedes them.
    ids.Name(bytes, name);
    Half(bytes, parent);
    // The rotation is stored with w last here, unlike the offsets of the retarget record, where w
    // comes first. In all, 19 reals follow the parent: 4, 3, 9 and 3.
    for (f32 q : {0.f, 0.f, 0.f, 1.f})
        Real(bytes, q);
    for (f32 t : {local.x, local.y, local.z})
        Real(bytes, t);
    for (f32 r : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f})
        Real(bytes, r);
    for (f32 t : {bind.x, bind.y, bind.z})
        Real(bytes, t);
}

// "Skel": Root at (1, 2, 3), Hips under it at (1, 2, 4), with parents as given.
Bytes TwoJointChunk(u16 rootParent, u16 hipsParent)
{
    // The two parents go into the bytes unchecked, so a test can store an order that a skeleton
    // must refuse while the rest of the body stays valid.
    CIdBytes ids;
    Bytes bytes;
    Word(bytes, ChunkId);
    Word(bytes, 12);
    ids.Name(bytes, "Skel");
    // The joint count takes two bytes, whereas the counts of the lists after the joints take a
    // full word.
    Half(bytes, 2);
    Joint(bytes, ids, "Root", rootParent, {1, 2, 3}, {1, 2, 3});
    Joint(bytes, ids, "Hips", hipsParent, {0, 0, 1}, {1, 2, 4});
    Word(bytes, 0); // no set-up
    Word(bytes, 0); // no socket
    Word(bytes, 0); // no retarget record
    Word(bytes, 0); // the unused list
    return CatBytes({bytes, ChunkStreamEnd});
}

// This is the skeleton that TwoJointChunk(0xFFFF, 0) describes, with its caches filled.
void FillTwoJoints(CPlugSkel& skel)
{
    skel.Name = Id("Skel");
    skel.AddJoint(Id("Root"), At(1, 2, 3), PlugSkel_NoJoint);
    skel.AddJoint(Id("Hips"), At(1, 2, 4), 0);
    skel.ComputeJointCaches();
}

} // namespace

TEST(PlugSkelTest, WritesTheVersionTwelveBody)
{
    CPlugSkel skel;
    skel.Name = Id("Skel");
    skel.AddJoint(Id("Root"), At(1, 2, 3), PlugSkel_NoJoint);
    skel.AddJoint(Id("Hips"), At(1, 2, 4), 0);
    // The caches were never computed here, yet the bytes must hold the local translation of Hips,
    // (1, 2, 4) minus (1, 2, 3), or (0, 0, 1).
    EXPECT_EQ(WriteChunkStream(skel), TwoJointChunk(0xFFFF, 0));
}

TEST(PlugSkelTest, ReadingRebuildsTheCaches)
{
    CPlugSkel skel;
    ASSERT_EQ(ReadChunkStream(skel, TwoJointChunk(0xFFFF, 0)), 0u);
    ASSERT_EQ(skel.JointCount, 2u);
    EXPECT_EQ(skel.FindJoint(Id("Hips")), 1u);
    EXPECT_EQ(skel.Parents[1], 0u);
    // Model, inverse bind and local values are each checked on an axis where they differ from
    // zero: Hips is at z 4 in the model, its inverse moves y by -2, and it lies 1 beyond Root. All
    // are whole numbers, so exact comparison works.
    EXPECT_EQ(skel.ModelTransforms[1].trans.z, 4.f);
    EXPECT_EQ(skel.InverseBindMatrices[1].trans.y, -2.f);
    EXPECT_EQ(skel.LocalTransforms[1].trans.z, 1.f);
    EXPECT_EQ(skel.JointFlags.Count, 2u);
}

TEST(PlugSkelTest, AParentThatIsNotAnEarlierJointFailsTheLoad)
{
    struct SCase
    {
        u16 RootParent;
        u16 HipsParent;
    };
    // Beyond the joint count, the joint itself, and a later joint.
    for (const SCase& c : {SCase{0xFFFF, 7}, SCase{0xFFFF, 1}, SCase{1, 0xFFFF}})
    {
        CPlugSkel skel;
        ReadChunkStream(skel, TwoJointChunk(c.RootParent, c.HipsParent));
        // Nothing is kept of a refused skeleton, not even a valid Root read before the bad joint.
        // Code that walks the joints may thus count on a parent having a smaller index than its
        // child.
        EXPECT_EQ(skel.JointCount, 0u) << c.RootParent << " " << c.HipsParent;
        EXPECT_EQ(skel.Parents.Count, 0u);
    }
}

TEST(PlugSkelTest, SetUpSocketsAndRetargetRecordRoundTrip)
{
    CPlugSkel skel;
    FillTwoJoints(skel);
    // The set-up, like the retarget record below, is handed to the skeleton as a raw pointer, and
    // the test does not delete it.
    skel.Setup = new CPlugSkelSetup();
    skel.Setup->IkChains.Add({0, 1, 1});
    // A set-up needs as many roles as the skeleton has joints, here two; a stored set-up with a
    // different number is refused on loading.
    skel.Setup->Roles.SetCount(2);
    skel.Setup->Roles[0].Role = 1;
    skel.Setup->EndJoints.Add(1);
    skel.Setup->JawJoint = 1;
    skel.Setup->RootJoint = 0;
    SPlugSkelSocket socket;
    socket.Name = Id("Weapon");
    socket.Joint = 1;
    socket.Location = At(0, 0, 0.5f);
    skel.Sockets.Add(socket);
    skel.Retarget = new SPlugSkelRetarget();
    skel.Retarget->SourceJointNames.Add(Id("Pelvis"));
    skel.Retarget->SourceToJoint.Add(1);
    skel.Retarget->JointToSource.Add(0);
    skel.Retarget->RotationOffsets.Add({1, 0, 0, 0});
    skel.ComputeJointCaches();

    const Bytes written = WriteChunkStream(skel);
    CPlugSkel back;
    ASSERT_EQ(ReadChunkStream(back, written), 0u);
    ASSERT_NE(back.Setup, nullptr);
    EXPECT_EQ(back.Setup->IkChains.Count, 1u);
    EXPECT_EQ(back.Setup->IkChains[0].Middle, 1u);
    // This field is not part of the stored bytes, so it has its unset value after a load.
    EXPECT_EQ(back.Setup->Roles[0].Unsaved, 0xFFFFFFFFu);
    EXPECT_EQ(back.Setup->JawJoint, 1u);
    EXPECT_EQ(back.Setup->RootJoint, 0u);
    // The bone length of the joint with a bone: its distance to the parent.
    EXPECT_EQ(back.Setup->Roles[1].BoneLength, 1.f);
    // The root has no parent to measure from, so its length is 0.
    EXPECT_EQ(back.Setup->Roles[0].BoneLength, 0.f);
    ASSERT_EQ(back.Sockets.Count, 1u);
    EXPECT_EQ(back.Sockets[0].Name.Value, Id("Weapon").Value);
    EXPECT_EQ(back.Sockets[0].Location.trans.z, 0.5f);
    ASSERT_NE(back.Retarget, nullptr);
    EXPECT_EQ(back.Retarget->SourceJointNames[0].Value, Id("Pelvis").Value);
    EXPECT_EQ(back.Retarget->SourceToJoint[0], 1u);
    // Writing the loaded skeleton again must give the same bytes, which also covers the stored
    // fields that have no check of their own above.
    EXPECT_EQ(WriteChunkStream(back), written);
}

TEST(PlugSkelTest, VersionFiveSetUpTakesItsRootFromHips)
{
    // The two passes differ in the joint's name alone, so the root joint can come from nothing but
    // the name Hips.
    for (bool withHips : {true, false})
    {
        CIdBytes ids;
        Bytes bytes;
        Word(bytes, ChunkId);
        Word(bytes, 5);
        ids.Name(bytes, "Skel");
        Half(bytes, 1);
        Joint(bytes, ids, withHips ? "Hips" : "Pelvis", 0xFFFF, {0, 0, 0}, {0, 0, 0});
        Word(bytes, 1);           // a set-up
        Word(bytes, 1);           // one IK chain, as three u32
        Word(bytes, 0);
        // Version 5 stores the chain's joints as u32 and version 12 as u16. The 32-bit none has to
        // arrive as the 16-bit PlugSkel_NoJoint, not as a joint index.
        Word(bytes, 0xFFFFFFFFu); // none
        Word(bytes, 0);
        Word(bytes, 1);           // the joint's role record: no role, chain or end
        Word(bytes, 0);
        Word(bytes, 0xFFFFFFFFu);
        Word(bytes, 0xFFFFFFFFu);
        Word(bytes, 0);
        // This fifth word belongs to the older role record; at version 12 a role takes four.
        Word(bytes, 99);          // ignored before version 11
        Word(bytes, 0);           // no end joint
        // The stored body ends with the jaw. Version 5 holds no root joint, sockets or retarget
        // record, so reading further would run into the end marker.
        Word(bytes, 0xFFFFFFFFu); // jaw joint, as u32
        CPlugSkel skel;
        ASSERT_EQ(ReadChunkStream(skel, CatBytes({bytes, ChunkStreamEnd})), 0u);
        ASSERT_NE(skel.Setup, nullptr);
        EXPECT_EQ(skel.Setup->IkChains[0].Middle, PlugSkel_NoJoint);
        EXPECT_EQ(skel.Setup->JawJoint, PlugSkel_NoJoint);
        EXPECT_EQ(skel.Setup->RootJoint, withHips ? 0u : PlugSkel_NoJoint);
    }
}

TEST(PlugSkelTest, ChildListsAndDescendants)
{
    // Joint 0 has children 1 and 3; joint 1 has child 2.
    CPlugSkel skel;
    skel.AddJoint(Id("A"), At(0, 0, 0), PlugSkel_NoJoint);
    skel.AddJoint(Id("B"), At(0, 1, 0), 0);
    skel.AddJoint(Id("C"), At(0, 2, 0), 1);
    skel.AddJoint(Id("D"), At(1, 0, 0), 0);
    skel.ComputeJointCaches();
    // A joint's entry in the starts is the place in the list where its child count stands, with
    // the children right after it. Joint 0 starts at 0 with 2, 1, 3, and joint 1 starts at 3 with
    // 1, 2.
    const u16 starts[] = {0, 3, 5, 6};
    // Childless joints still store a count of 0, so the length is one count per joint plus one
    // entry per child: 4 + 3 = 7.
    const u16 lists[] = {2, 1, 3, 1, 2, 0, 0};
    ASSERT_EQ(skel.ChildStarts.Count, 4u);
    ASSERT_EQ(skel.ChildLists.Count, 7u);
    for (u32 i = 0; i < 4; i++)
        EXPECT_EQ(skel.ChildStarts[i], starts[i]) << i;
    for (u32 i = 0; i < 7; i++)
        EXPECT_EQ(skel.ChildLists[i], lists[i]) << i;

    CFastBuffer<u16> below;
    // The joint asked about is not among its own descendants, while IsAtOrBelow does count it.
    skel.CollectDescendants(1, below);
    ASSERT_EQ(below.Count, 1u);
    EXPECT_EQ(below[0], 2u);
    EXPECT_TRUE(skel.IsAtOrBelow(2, Id("A")));
    // Joint 3 hangs from A directly and does not pass through B, though it comes after B in the
    // joint order.
    EXPECT_FALSE(skel.IsAtOrBelow(3, Id("B")));
    EXPECT_FALSE(skel.IsAtOrBelow(PlugSkel_NoJoint, Id("A")));
}

TEST(PlugSkelTest, ARotationThatGivesNoQuaternionBecomesTheIdentity)
{
    CPlugSkel skel;
    GmIso4 flat = At(0, 0, 0);
    // Scaling by NaN makes the whole rotation NaN, which no quaternion can be taken from. Without
    // the fallback the NaN would pass into whatever is computed from this transform.
    flat.rot.Scale(std::nanf(""));
    skel.AddJoint(Id("Flat"), flat, PlugSkel_NoJoint);
    skel.ComputeJointCaches();
    const GmQuat& q = skel.LocalTransforms[0].quat;
    EXPECT_EQ(q.w, 1.f);
    EXPECT_EQ(q.x, 0.f);
    EXPECT_EQ(q.y, 0.f);
    EXPECT_EQ(q.z, 0.f);
}

TEST(PlugSkelTest, ModelToLocalUndoesTheParents)
{
    CPlugSkel skel;
    FillTwoJoints(skel);
    CFastBuffer<GmQuatTrans> local;
    // The root has no parent to undo and keeps (1, 2, 3). Hips becomes (0, 0, 1), its model place
    // less that of Root. The call sizes the output buffer itself.
    skel.ModelToLocal(skel.ModelTransforms, local);
    ASSERT_EQ(local.Count, 2u);
    EXPECT_EQ(local[0].trans.x, 1.f);
    EXPECT_EQ(local[1].trans.x, 0.f);
    EXPECT_EQ(local[1].trans.z, 1.f);
}

namespace
{

// The defaults describe a valid set-up, and a test changes one field to make it invalid. RoleCount
// must not exceed 3, the number of rows in the role table of CanonicalChunk.
struct SStoredSetup
{
    u32 RoleCount = 3;
    u16 ChainEnd = 2;
    u16 Root = 0;
    u16 Jaw = 0xFFFF;
};

// "Canon": Hips at (0, 1, 0), Spine 0.5 above, Head 0.5 above that, with the
// head chain, a "Hat" socket on the head and a retarget record.
Bytes CanonicalChunk(const SStoredSetup& s)
{
    CIdBytes ids;
    Bytes bytes;
    Word(bytes, ChunkId);
    Word(bytes, 12);
    ids.Name(bytes, "Canon");
    Half(bytes, 3);
    Joint(bytes, ids, "Hips", 0xFFFF, {0, 1, 0}, {0, 1, 0});
    Joint(bytes, ids, "Spine", 0, {0, 0.5f, 0}, {0, 1.5f, 0});
    Joint(bytes, ids, "Head", 1, {0, 0.5f, 0}, {0, 2, 0});
    Word(bytes, 1); // a set-up
    Word(bytes, 1); // one chain: Hips, Spine, the end
    Half(bytes, 0);
    Half(bytes, 1);
    Half(bytes, s.ChainEnd);
    Word(bytes, s.RoleCount);
    // A row holds role, chain, end position and flags. Hips is in no chain, Spine is inside chain
    // 0, and Head ends that chain as end joint 0.
    const u32 roles[3][4] = {{1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {3, 0, 0xFFFFFFFFu, 3}, {2, 0, 0, 3}};
    for (u32 i = 0; i < s.RoleCount; i++)
        for (u32 w : roles[i])
            Word(bytes, w);
    Word(bytes, 1); // one end joint
    // End joints are stored as u32, while the jaw and root after them are u16, with the jaw first.
    Word(bytes, 2);
    Half(bytes, s.Jaw);
    Half(bytes, s.Root);
    Word(bytes, 1); // one socket
    ids.Name(bytes, "Hat");
    Half(bytes, 2);
    // Nine reals of identity rotation, then the translation, 0.1 above the head.
    for (f32 r : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.1f, 0.f})
        Real(bytes, r);
    Word(bytes, 1); // a retarget record
    Word(bytes, 3);
    for (const char* name : {"Hips", "Spine", "Head"})
        ids.Name(bytes, name);
    // The two index lists between new and source joints are both 0, 1, 2, because the names match
    // one to one.
    for (int list = 0; list < 2; list++)
    {
        Word(bytes, 3);
        for (u32 i = 0; i < 3; i++)
            Word(bytes, i);
    }
    Word(bytes, 3); // identity offsets, w first
    for (int i = 0; i < 3; i++)
        for (f32 q : {1.f, 0.f, 0.f, 0.f})
            Real(bytes, q);
    Word(bytes, 0); // the unused list
    return CatBytes({bytes, ChunkStreamEnd});
}

} // namespace

TEST(PlugSkelTest, ACanonicalSkeletonReadsBackCompleted)
{
    const Bytes stored = CanonicalChunk({});
    CPlugSkel skel;
    ASSERT_EQ(ReadChunkStream(skel, stored), 0u);
    ASSERT_EQ(skel.JointCount, 3u);
    ASSERT_NE(skel.Setup, nullptr);
    const CPlugSkelSetup& setup = *skel.Setup;
    // The caches: bone lengths of the joints below the root.
    EXPECT_EQ(setup.Roles[0].BoneLength, 0.f);
    // The head is at height 2 and the spine at 1.5, which gives 0.5.
    EXPECT_EQ(setup.Roles[2].BoneLength, 0.5f);
    EXPECT_EQ(setup.Roles[2].Flags, 3u);
    EXPECT_EQ(setup.Roles[2].Unsaved, 0xFFFFFFFFu);
    // Three child counts and two children make five entries.
    EXPECT_EQ(skel.ChildLists.Count, 5u);
    // The completion: foot IK on, no feet or hands here, look IK on the spine
    // and the head, the head joints set.
    EXPECT_EQ(setup.FootIKOn, 1u);
    EXPECT_EQ(setup.FootChainCount, 0u);
    EXPECT_EQ(setup.HandChainCount, 0u);
    EXPECT_EQ(setup.Hands.Count, 0u);
    // The completion finds its joints by what the skeleton holds: the spine comes first and the
    // head second, with their own angle limits.
    ASSERT_EQ(setup.LookIKJointCount, 2u);
    EXPECT_EQ(setup.LookIKJoints[0].Joint, 1u);
    EXPECT_EQ(setup.LookIKJoints[0].YawDistMaxDeg, 90.f);
    EXPECT_EQ(setup.LookIKJoints[1].Joint, 2u);
    EXPECT_EQ(setup.LookIKJoints[1].PitchDistMaxDeg, 40.f);
    EXPECT_EQ(setup.LookHeadJoint, 2u);
    EXPECT_EQ(setup.HeadJoint, 2u);
    // Arm slots without a joint hold PlugSkel_NoJoint, so they must be tested before being used as
    // an index.
    EXPECT_EQ(setup.Arms[0].Joints[0], PlugSkel_NoJoint);
    ASSERT_EQ(skel.Sockets.Count, 1u);
    EXPECT_EQ(skel.Sockets[0].Joint, 2u);
    ASSERT_NE(skel.Retarget, nullptr);
    EXPECT_EQ(skel.Retarget->RotationOffsets[2].w, 1.f);
    // What the completion adds is not stored: writing the completed skeleton gives back the bytes
    // it was read from.
    EXPECT_EQ(WriteChunkStream(skel), stored);
}

TEST(PlugSkelTest, ASetUpNamingJointsTheSkeletonLacksFailsTheLoad)
{
    // With three joints the valid indices are 0 to 2. The cases store two roles for three joints,
    // a chain ending at 3, a root of 7 and a jaw of 3. A jaw of 0xFFFF is no such error, since it
    // means none.
    SStoredSetup fewRoles;
    fewRoles.RoleCount = 2;
    SStoredSetup farChain;
    farChain.ChainEnd = 3;
    SStoredSetup farRoot;
    farRoot.Root = 7;
    SStoredSetup farJaw;
    farJaw.Jaw = 3;
    for (const SStoredSetup& s : {fewRoles, farChain, farRoot, farJaw})
    {
        CPlugSkel skel;
        EXPECT_NE(ReadChunkStream(skel, CanonicalChunk(s)), 0u) << s.RoleCount << " " << s.ChainEnd;
        // The set-up must be gone after the refusal, so no caller can follow its bad indices into
        // the joint arrays.
        EXPECT_EQ(skel.Setup, nullptr);
    }
}
