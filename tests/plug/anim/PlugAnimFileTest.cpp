// Animation files: a complete file written by hand, read, checked and written
// back byte for byte; the older stored forms; the refused bodies; the Find and
// Add operations; the node cache and the pose-grid computation.
#include "PlugAnimFile.h"

#include "LogTestSupport.h"
#include "PlugAnimBakedClip.h"
#include "PlugAnimClip.h"
#include "PlugAnimCurveClip.h"
#include "PlugAnimFileTestSupport.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphStack.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugAnimTrack.h"
#include "PlugAnimVariantGroup.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"
#include "FastString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Ids compare by value, so the tests build an expected id from its text and compare it with the
// one that was read.
CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// Baked clip 0: two keys over "Upper", 40 ms apart, root rotations and two
// channels.
void OneBakedClip(CAnimBytes& a)
{
    a.W(1);
    a.W(2);  // KeyCount
    a.W(0);  // Flag
    a.W(40); // KeyPeriodMs
    a.W(1);  // joint group "Upper"
    // 2 keys x 2 joints = 4 transforms, stored key after key: index = key x 2 + joint. Each has
    // its index as x, so entry 3 is the second joint at the second key.
    a.W(4);
    for (u32 i = 0; i < 4; i++)
        a.TransQuat(1, 0, 0, 0, f32(i), 0, 0);
    PlayParamsV6(a);
    // One rotation per key, stored with the real part last. Its w is 0 and then 0.25, which is how
    // the read test recognises the second one.
    a.W(2);
    for (u32 i = 0; i < 2; i++)
        for (f32 v : {0.f, 0.f, 0.f, 0.25f * f32(i)})
            a.R(v);
    a.W(2);
    a.Id("Blink");
    a.Id("Jaw");
    // 2 keys x 2 channels = 4 values. They are consecutive numbers, so a shifted read would show
    // at once.
    a.W(4);
    for (u32 v : {10u, 11u, 12u, 13u})
        a.W(v);
}

// The three track kinds, each with its kind word.
void RealTrack(CAnimBytes& a)
{
    // Kind, default value, key count and a 16-bit word, then the keys. A key is one real followed
    // by its value, which takes four reals in this kind.
    a.W(1);
    a.R(0.5f);
    a.W(1);
    a.U16(0);
    a.R(0.25f);
    for (f32 v : {1.f, 2.f, 3.f, 4.f})
        a.R(v);
}

void BoolTrack(CAnimBytes& a)
{
    // The second word is the default. The two keys after the count are needed for the read test,
    // which asks this track's curve for its key count.
    a.W(2);
    a.W(1);
    a.W(2);
    a.U16(0);
    a.R(0.f), a.W(0);
    a.R(1.f), a.W(1);
}

void QuatTrack(CAnimBytes& a)
{
    // A quaternion is written here with w last, unlike the w-first arguments of TransQuat. The
    // key's y = 0.5 and w = 0.75 would land in other members if the order were mistaken.
    a.W(3);
    for (f32 v : {0.f, 0.f, 0.f, 1.f}) // x, y, z, w
        a.R(v);
    a.W(1);
    a.U16(0);
    a.R(0.5f);
    for (f32 v : {0.f, 0.5f, 0.f, 0.75f})
        a.R(v);
    // Three more reals belong to the key's value after its rotation; leaving them out would cut
    // the key short.
    for (f32 v : {5.f, 6.f, 7.f})
        a.R(v);
}

// Each zero is the kind word of a slot without a track and comes back as a null pointer.
void EmptySlots(CAnimBytes& a, u32 n)
{
    for (u32 i = 0; i < n; i++)
        a.W(0);
}

// Curve clip 0 on skeleton 0: one group of one joint record holding a track
// of each kind, and a name.
void OneCurveClip(CAnimBytes& a)
{
    // Exercises every track kind in one record, and the filled lists sit beside empty ones so that
    // both forms of a count are written back.
    a.W(1);
    a.W(0); // skeleton
    PlayParamsV6(a);
    a.R(2.5f);
    a.W(1);
    a.W(1);
    a.W(7); // the u32 list
    a.W(1); // marker
    a.W(1); // one group
    a.W(1); // of one record
    a.Id("Root");
    RealTrack(a);
    BoolTrack(a);
    QuatTrack(a);
    // The record has ten slots: the three tracks above and these seven.
    EmptySlots(a, 7);
    a.W(0);           // no joint record of field 8
    EmptySlots(a, 4); // field 9
    EmptySlots(a, 4); // field 10
    // Both slots of field 11 are empty and stay null. The stored layout is today's, so the reader
    // adds no default tracks in their place.
    EmptySlots(a, 2); // field 11
    EmptySlots(a, 4); // field 12
    a.W(0);           // no extra track
    a.W(1);
    a.Id("Tag");
    a.W(4); // the group's flags
    a.W(2); // the clip's flags
}

// One clip of each sort: "Walk" refers to baked clip 0 and "Curvy" to curve clip 0, with
// 0xFFFFFFFF for the reference not used. The lookup and cache tests depend on "Curvy" having no
// baked clip.
void TwoClips(CAnimBytes& a)
{
    a.W(2);
    a.Id("Walk");
    a.W(0);
    a.W(0xFFFFFFFFu);
    PlayParamsV6(a);
    a.Id("Curvy");
    a.W(0xFFFFFFFFu);
    a.W(0);
    PlayParamsV6(a);
}

void OnePoseGroup(CAnimBytes& a)
{
    a.W(1);
    a.Id("Poses");
    a.W(0);
    a.W(1);
    a.W(3);
    for (u32 i = 0; i < 3; i++)
        a.Identity();
    a.W(1);
    a.R(0.5f), a.R(0.25f);
    a.W(1);
    a.Id("P0");
    a.W(1);
    a.Id("Walk");
}

// A 2 x 1 grid over "Upper".
void OnePoseGrid(CAnimBytes& a)
{
    a.W(1);
    a.Id("Aim");
    a.W(1);
    // The grid's poses are stored twice, so one lambda writes both places. They have to be equal:
    // the file keeps one copy and writes it to both, and a difference would break the byte
    // comparison.
    auto poses = [&] {
        // 2 cells x 2 joints of "Upper" = 4 poses, numbered through y.
        a.W(4);
        for (u32 i = 0; i < 4; i++)
            a.TransQuat(1, 0, 0, 0, 0, f32(i), 0);
    };
    poses();
    // The reference pose covers the three skeleton joints while the grid's group has two. The
    // reader picks the rotations of the group's joints from it, so ReferenceRotations[0] is the
    // second entry here, with y = 1, and [1] is the third, with x = 1.
    a.W(3); // reference pose, one per skeleton joint
    a.TransQuat(1, 0, 0, 0, 0, 0, 1);
    a.TransQuat(0, 0, 1, 0, 0, 1, 1);
    a.TransQuat(0, 1, 0, 0, 1, 1, 1);
    a.W(2);
    a.R(-1), a.R(1);
    a.W(1);
    a.R(0);
    poses(); // the copy that is kept
}

// Writes no kind word. Children of jumps and sequences and the clips of loco entries are stored
// without one; a caller that needs a whole node writes the 0 first.
void ClipNode(CAnimBytes& a, const char* clip, u32 start)
{
    a.Id(clip);
    a.W(start);
}

void Transition(CAnimBytes& a, u32 duration, u32 type, u32 curve)
{
    a.W(duration), a.W(type), a.W(curve);
}

// The rest of a state after its nodes: a condition, no finish state,
// Restart, root yaw.
void StateTail(CAnimBytes& a, u32 restart)
{
    // The order is fixed: transition, condition count, conditions, finish state, Restart, root
    // yaw. The condition is a kind word and an id, and the yaw is type, speed and delta, so 0.5
    // comes back as YawDelta.
    Transition(a, 200, 2, 1);
    a.W(1);
    a.W(0);
    a.Id("Walk");
    a.None();
    a.W(restart);
    a.W(3);
    a.R(180.f);
    a.R(0.5f);
}

void LocoEntry(CAnimBytes& a, u32 type)
{
    // The clip name and start time stand directly in the entry, followed by the four range reals,
    // the last of which is SpeedMax.
    ClipNode(a, "Walk", 0);
    a.R(-1), a.R(1), a.R(0), a.R(5);
    a.W(type);
    a.None(); // aim node's pose grid
    // The root yaw record of the entry itself, separate from the one in the state's tail.
    a.W(4);
    a.R(360.f);
    a.R(0.f);
}

// Graph "Main": a state per node kind (clip with aim, loco group with a Turn
// and an Idle, jump, sequence, attractor) and one transition state.
void OneGraph(CAnimBytes& a)
{
    a.W(1);
    a.Id("Main");
    // Five states cover the node kinds that stand as base nodes: 0, 1, 2, 3 and 5. Kind 4 is the
    // aim node and appears as the second node of the first state.
    a.W(5);
    a.Id("Idle");
    a.W(0);
    ClipNode(a, "Walk", 5);
    a.W(4);
    a.Id("Aim");
    StateTail(a, 0);

    a.Id("Loco");
    a.W(1);
    // The loco group has a transition of its own, ahead of its entries and apart from the
    // transition in the state's tail.
    Transition(a, 100, 1, 3);
    a.W(2);
    // Turn first and Idle second. The cache test expects exactly these places: turn entry 0 and
    // idle entry 1.
    LocoEntry(a, 2);
    LocoEntry(a, 1);
    a.W(0xFFFFFFFFu);
    StateTail(a, 1);

    a.Id("Jump");
    a.W(2);
    a.W(4);
    // "Curvy" stands once here and once in the sequence below. As it has no baked clip, the cache
    // test expects two lines in its report.
    for (const char* clip : {"Walk", "Walk", "Curvy", "Walk"})
        ClipNode(a, clip, 1);
    a.W(0xFFFFFFFFu);
    StateTail(a, 0);

    a.Id("Seq");
    a.W(3);
    a.W(2);
    ClipNode(a, "Walk", 0);
    ClipNode(a, "Curvy", 3);
    a.W(0xFFFFFFFFu);
    StateTail(a, 0);

    a.Id("Attract");
    // An attractor is stored as its kind word alone. The word after it already says that there is
    // no aim node.
    a.W(5);
    a.W(0xFFFFFFFFu);
    StateTail(a, 0);

    a.Id("Idle"); // DefaultState
    a.W(1);       // additive
    a.W(1);
    a.Id("Blend");
    a.W(0);
    ClipNode(a, "Walk", 0);
    a.W(0xFFFFFFFFu);
    Transition(a, 50, 2, 2);
    // Two from-states and then the single state that the transition leads to, "Jump".
    a.W(2);
    a.Id("Idle");
    a.Id("Loco");
    a.Id("Jump");
}

void OneStack(CAnimBytes& a)
{
    a.W(1);
    a.Id("Stack");
    a.W(1);
    // The stack refers to its graph by position in the file's graph list, and the read test checks
    // that this becomes a pointer to that very graph.
    a.W(0);
    a.W(1);
    // The delay and its slot, in this order, with the input's id behind them.
    a.W(100);
    a.W(1);
    a.Id("Input");
}

void OneVariantGroup(CAnimBytes& a)
{
    a.W(1);
    a.Id("Variants");
    a.W(2);
    a.Id("Walk");
    a.Id("Curvy");
}

void OneNamedRecord(CAnimBytes& a)
{
    a.W(1);
    a.Id("Named");
    a.None();
    a.Id("Walk");
    a.Id("Aim");
    a.W(7);
}

void OnePoseData(CAnimBytes& a)
{
    a.W(1);
    a.W(1);
    a.W(1), a.W(2); // one pair
    a.W(1);
    a.TransQuat(1, 0, 0, 0, 3, 2, 1);
    a.W(0);
    a.W(0); // skeleton
}

// The writers depend on one another through positions: the baked clip and the pose grid use joint
// group 1, the clips use the first baked and first curve clip, and the stack uses graph 0.
// Reordering items inside a list means changing those numbers too.
std::map<EAnimList, TAnimListWriter> FullLists()
{
    return {{AnimList_Skels, ThreeJointSkel},       {AnimList_JointGroups, TwoJointGroups},
            {AnimList_BakedClips, OneBakedClip},    {AnimList_CurveClips, OneCurveClip},
            {AnimList_Clips, TwoClips},             {AnimList_PoseGroups, OnePoseGroup},
            {AnimList_PoseGrids, OnePoseGrid},      {AnimList_Graphs, OneGraph},
            {AnimList_Stacks, OneStack},            {AnimList_Variants, OneVariantGroup},
            {AnimList_NamedIds, OneNamedRecord},    {AnimList_PoseData, OnePoseData}};
}

Bytes FullFile()
{
    return AnimFileStream(9, SAnimWords(), FullLists());
}

// The first words of a chunk-3 body: the chunk id, the version and the
// fifteen version words.
std::vector<u32> LeadingWords(const Bytes& bytes, u32 n)
{
    // Joins four bytes per word, lowest first, whatever the byte order of the machine. The caller
    // must ask for no more words than the stream holds, as there is no check here.
    std::vector<u32> words;
    for (u32 i = 0; i < n; i++)
        words.push_back(u32(bytes[4 * i]) | u32(bytes[4 * i + 1]) << 8 | u32(bytes[4 * i + 2]) << 16 |
                        u32(bytes[4 * i + 3]) << 24);
    return words;
}

// Gives the text of an id as the report would have it, so the expected messages do not depend on
// how an id is spelled out.
std::string Text(CMwId id)
{
    CFastString text;
    id.AppendTextTo(&text, false);
    return std::string(text.GetText(), text.GetLength());
}

} // namespace

TEST(PlugAnimFileTest, AFileWrittenByHandReadsWhole)
{
    CPlugAnimFile file;
    ASSERT_EQ(ReadChunkStream(file, FullFile()), 0u);
    ASSERT_EQ(file.Skels.Count, 1u);
    EXPECT_EQ(file.Skels[0]->JointCount, 3u);
    ASSERT_EQ(file.JointGroups.Count, 2u);
    // References are stored as positions and must come back as the same object and not as an equal
    // copy, hence the comparison of pointers.
    EXPECT_EQ(file.JointGroups[1]->Skel, file.Skels[0]);
    EXPECT_EQ(file.JointGroups[1]->Weights[0], 0.5f);

    ASSERT_EQ(file.BakedClips.Count, 1u);
    const CPlugAnimBakedClip& baked = *file.BakedClips[0];
    EXPECT_EQ(baked.JointGroup, file.JointGroups[1]);
    EXPECT_EQ(baked.Timing.KeyPeriodMs, 40u);
    EXPECT_EQ(baked.Keys[3].trans.x, 3.f);
    EXPECT_EQ(baked.RootRotations[1].w, 0.25f);
    EXPECT_EQ(baked.ChannelValues[2], 12u);
    // The whole flag word is compared, so an extra bit fails as well as a missing one.
    EXPECT_EQ(baked.Params.Flags, PlugAnimClip_Looping | PlugAnimClip_RootRotation | PlugAnimClip_FootCentering);
    EXPECT_EQ(baked.Params.AlignOffset, u32(PlugAnimAlignOffset_Cling));

    ASSERT_EQ(file.CurveClips.Count, 1u);
    const CPlugAnimCurveClip& curve = *file.CurveClips[0];
    EXPECT_EQ(curve.Skel, file.Skels[0]);
    ASSERT_EQ(curve.GroupCount, 1u);
    EXPECT_EQ(curve.Groups[0]->Flags, 4u);
    EXPECT_EQ(curve.Flags, 2u);
    const SPlugAnimJointTracks& record = curve.Groups[0]->Records[0];
    // Stops here when the third track is missing, before its members are used below.
    ASSERT_NE(record.Tracks[2], nullptr);
    EXPECT_EQ(record.Tracks[0]->GetKind(), 1u);
    EXPECT_EQ(record.Tracks[1]->GetKind(), 2u);
    EXPECT_EQ(record.Tracks[2]->GetKind(), 3u);
    EXPECT_EQ(record.Tracks[1]->GetCurve()->GetKeyCount(), 2u);
    EXPECT_EQ(record.Tracks[3], nullptr);
    const auto* quat = static_cast<const CPlugAnimTrackQuat*>(record.Tracks[2]);
    EXPECT_EQ(quat->Default.w, 1.f);
    EXPECT_EQ(quat->KeyList.GetValue(0).Rotation.y, 0.5f);
    EXPECT_EQ(quat->KeyList.GetValue(0).Rotation.w, 0.75f);
    EXPECT_EQ(curve.Pair[0], nullptr);

    ASSERT_EQ(file.Clips.Count, 2u);
    EXPECT_EQ(file.Clips[0]->BakedClip, file.BakedClips[0]);
    EXPECT_EQ(file.Clips[1]->CurveClip, file.CurveClips[0]);
    EXPECT_EQ(file.FindBakedClipOfClip(Id("Walk")), 0);
    // "Curvy" exists, but it refers to a curve clip. The answer is -1, the same as for a name that
    // is not in the list.
    EXPECT_EQ(file.FindBakedClipOfClip(Id("Curvy")), -1);

    EXPECT_EQ(file.PoseGroups[0]->HasDifferenceFromClip, 1u);
    const CPlugAnimPoseGrid& grid = *file.PoseGrids[0];
    EXPECT_EQ(grid.Poses[3].trans.y, 3.f);
    ASSERT_EQ(grid.ReferenceRotations.Count, 2u);
    EXPECT_EQ(grid.ReferenceRotations[0].y, 1.f); // Spine's
    EXPECT_EQ(grid.ReferenceRotations[1].x, 1.f); // Arm's

    ASSERT_EQ(file.Graphs.Count, 1u);
    CPlugAnimGraph& graph = *file.Graphs[0];
    ASSERT_EQ(graph.States.Count, 5u);
    // Kind 4 is left out because the aim node is not a base node here; the next check finds it
    // beside the first state's clip node.
    const u32 kinds[5] = {0, 1, 2, 3, 5};
    for (u32 i = 0; i < 5; i++)
        EXPECT_EQ(graph.States[i].BaseNode->Kind, kinds[i]);
    EXPECT_EQ(graph.States[0].AimNode->Kind, 4u);
    EXPECT_EQ(static_cast<NodeClip*>(graph.States[0].BaseNode)->StartTime, 5u);
    // The attractor stores only its kind and comes back with its fixed values.
    EXPECT_EQ(static_cast<NodeProceduralAttractor*>(graph.States[4].BaseNode)->Values[14], 270.f);
    const auto& loco = *static_cast<NodeLocoGroup*>(graph.FindState(Id("Loco"))->BaseNode);
    EXPECT_EQ(loco.EntryCount, 2u);
    EXPECT_EQ(loco.Entries[0].LocoType, u32(SPlugAnimLocoEntry::Turn));
    EXPECT_EQ(loco.Entries[1].SpeedMax, 5.f);
    EXPECT_EQ(graph.States[1].Restart, 1u);
    EXPECT_EQ(graph.States[0].RootYaw.YawDelta, 0.5f);
    EXPECT_EQ(graph.Blending, u32(CPlugAnimGraph::Additive));
    ASSERT_EQ(graph.TransitionStates.Count, 1u);
    EXPECT_EQ(graph.TransitionStates[0].FromStateCount, 2u);
    EXPECT_EQ(graph.FindTransitionState(Id("Blend"))->ToState, Id("Jump"));
    ASSERT_EQ(file.GraphStacks.Count, 1u);
    // The stack's lookup returns the graph owned by the file, found by name through the stack's
    // own references.
    EXPECT_EQ(file.GraphStacks[0]->FindGraph(Id("Main")), &graph);
    EXPECT_EQ(file.GraphStacks[0]->InputDelays[0].Delay, 100u);
    EXPECT_EQ(file.GraphStacks[0]->InputDelays[0].Slot, 1u);

    EXPECT_EQ(file.VariantGroups[0]->ClipNames[1], Id("Curvy"));
    EXPECT_EQ(file.NamedIds[0].Value, 7u);
    EXPECT_EQ(file.NamedIds[0].Ids[2], Id("Aim"));
    EXPECT_EQ(file.SkelPoseData[0]->Skel, file.Skels[0]);
    EXPECT_EQ(file.SkelPoseData[0]->Record.TransQuatsA[0].trans.x, 3.f);
}

TEST(PlugAnimFileTest, AFileWrittenByHandWritesBackTheSameBytes)
{
    // Keeps one copy of the source bytes for both the read and the comparison, so that nothing the
    // reader drops or reorders can go unseen.
    const Bytes bytes = FullFile();
    CPlugAnimFile file;
    ASSERT_EQ(ReadChunkStream(file, bytes), 0u);
    const Bytes written = WriteChunkStream(file);
    EXPECT_EQ(written, bytes);
    // The chunk id, the chunk version 9 and fifteen version words as plain numbers. The source
    // stream takes its words from SAnimWords, so this list ties the written versions to values
    // that do not come from that helper.
    const std::vector<u32> expected = {AnimFileChunk3, 9, 12, 1, 0, 5, 1, 3, 11, 6, 0, 1, 12, 0, 1, 0, 0};
    EXPECT_EQ(LeadingWords(written, u32(expected.size())), expected);
}

TEST(PlugAnimFileTest, ANewFileWritesEmptyListsAndItsHeaderWord)
{
    CPlugAnimFile file;
    // An empty map gives a stream with all lists empty, so a new file must write its lists as
    // empty counts and leave none out.
    EXPECT_EQ(WriteChunkStream(file), AnimFileStream(9, SAnimWords(), {}));
    EXPECT_EQ(file.GetHeaderChunkCount(), 2u);
    EXPECT_EQ(file.GetHeaderChunkId(1), 0x090B0000u);
    CArchiveOver header(true, false);
    u32 id = 0x090B0000u;
    u32 heavy = 0;
    file.ArchiveHeaderChunk(&header.Archive, &id, &heavy);
    // The header chunk is a single 32-bit word, 3, written lowest byte first.
    EXPECT_EQ(header.Content(), Bytes({3, 0, 0, 0}));
}

TEST(PlugAnimFileTest, AReferenceOutsideItsListIsSavedAsNone)
{
    CPlugAnimFile file;
    const s32 skel = file.AddSkel(Id("Skel"));
    const s32 group = file.AddJointGroup(Id("Group"), skel);
    // A group that belongs to no list of the file. A reference is saved as a position, and this
    // one has none to save.
    CPlugAnimJointGroup stray;
    file.JointGroups[u32(group)]->Skel = nullptr;
    SPlugAnimKeyTiming timing;
    file.AddBakedClip(timing, SPlugAnimClipParams(), group);
    // The clip is added with a valid group first and pointed elsewhere afterwards, because
    // AddBakedClip takes a position and could not be given the stray group.
    file.BakedClips[0]->JointGroup = &stray;
    CPlugAnimFile back;
    ASSERT_EQ(ReadChunkStream(back, WriteChunkStream(file)), 0u);
    ASSERT_EQ(back.BakedClips.Count, 1u);
    // The read succeeds and the reference is null: neither a wrong position nor a refused file
    // comes from a reference outside the list.
    EXPECT_EQ(back.BakedClips[0]->JointGroup, nullptr);
    EXPECT_EQ(back.JointGroups[0]->Skel, nullptr);
}

TEST(PlugAnimFileTest, FindAndAdd)
{
    CPlugAnimFile file;
    const s32 skel = file.AddSkel(Id("Skel"));
    EXPECT_EQ(file.FindSkel(Id("Skel")), 0);
    EXPECT_EQ(file.FindSkel(Id("Other")), -1);
    CPlugSkel& s = *file.Skels[u32(skel)];
    GmIso4 at;
    at.SetIdentity();
    // Parents are given by index, so a parent is added before its children. The result is Root 0,
    // Spine 1 under it, Arm 2 under Spine and Leg 3 under Root.
    s.AddJoint(Id("Root"), at, PlugSkel_NoJoint);
    s.AddJoint(Id("Spine"), at, 0);
    s.AddJoint(Id("Arm"), at, 1);
    s.AddJoint(Id("Leg"), at, 0);
    // Called after the last joint has been added and before the groups below are filled from the
    // skeleton.
    s.ComputeJointCaches();

    // The group is added without a name, and SetFull then names it after the skeleton,
    // "Skel_Full".
    const s32 full = file.AddJointGroup(CMwId(), skel);
    file.JointGroups[u32(full)]->SetFull();
    EXPECT_EQ(file.FindJointGroup(Id("Skel_Full")), full);
    EXPECT_EQ(file.JointGroups[u32(full)]->Joints.Count, 4u);
    // A named group keeps its name.
    const s32 upper = file.AddJointGroup(Id("Upper"), skel);
    CPlugAnimJointGroup& group = *file.JointGroups[u32(upper)];
    group.SetFull();
    EXPECT_EQ(group.Name, Id("Upper"));
    // Empties the joints that SetFull put in, so the counts below come from AddSubTree alone.
    group.Joints.Free();
    // Takes the joint and all its descendants: Spine (1) and Arm (2), but not Leg, which hangs on
    // Root. An unknown name returns false and adds nothing, so the count stays at 2.
    EXPECT_TRUE(group.AddSubTree(Id("Spine")));
    EXPECT_FALSE(group.AddSubTree(Id("Tail")));
    ASSERT_EQ(group.Joints.Count, 2u);
    EXPECT_EQ(group.Joints[1], 2u);
    // There is one weight for each joint, although only the joints were emptied above.
    EXPECT_EQ(group.Weights.Count, 2u);

    SPlugAnimKeyTiming timing;
    timing.KeyCount = 3;
    SPlugAnimClipParams params;
    // Bit 8 is set on top of a valid flag to see that the copy masks it out.
    params.Flags = PlugAnimClip_RootRotation | 0x100u;
    const s32 baked = file.AddBakedClip(timing, params, upper);
    const CPlugAnimBakedClip& clip = *file.BakedClips[u32(baked)];
    // Adding a clip sizes its arrays: 3 keys x 2 joints = 6 transforms. With the root rotation
    // flag set there is also one rotation per key, 3.
    EXPECT_EQ(clip.Keys.Count, 6u);
    EXPECT_EQ(clip.RootRotations.Count, 3u);
    // Only the flag bits 0 to 4 are copied.
    EXPECT_EQ(clip.Params.Flags, PlugAnimClip_RootRotation);

    // The -1 stands for no curve clip, as the file's Find methods also return it for nothing
    // found.
    EXPECT_EQ(file.AddClip(Id("Walk"), baked, -1), 0);
    EXPECT_EQ(file.FindClip(Id("Walk")), 0);
    EXPECT_EQ(file.FindBakedClipOfClip(Id("Walk")), baked);
    EXPECT_EQ(file.FindBakedClipOfClip(Id("Run")), -1);
    EXPECT_EQ(file.Clips[0]->Params.MaxPlaySpeed, 1.3f);
    EXPECT_EQ(file.AddPoseGroup(Id("Poses"), upper, 3), 0);
    // 3 poses x 2 joints of "Upper" = 6 transforms.
    EXPECT_EQ(file.PoseGroups[0]->Poses.Count, 6u);
    EXPECT_EQ(file.FindPoseGroup(Id("Poses")), 0);
    EXPECT_EQ(file.AddPoseGrid(Id("Grid"), upper), 0);
    EXPECT_EQ(file.FindPoseGrid(Id("Grid")), 0);
    EXPECT_EQ(file.AddVariantGroup(Id("Var")), 0);
    EXPECT_EQ(file.FindVariantGroup(Id("Var")), 0);
    EXPECT_EQ(file.FindVariantGroup(Id("Other")), -1);
}

// The lookups by name are hashed: they follow their lists as they grow, give
// the first of two items of one name, and forget what a clear or a read
// replaced.
TEST(PlugAnimFileTest, FindByNameFollowsItsList)
{
    CPlugAnimFile file;
    // "V1" is added twice, at 1 and 3, and the lookup has to give the lower index.
    for (const char* name : {"V0", "V1", "V2", "V1"})
        file.AddVariantGroup(Id(name));
    // This lookup comes before the next Add on purpose: "V3" must be found although the list grew
    // after a search.
    EXPECT_EQ(file.FindVariantGroup(Id("V1")), 1);
    EXPECT_EQ(file.AddVariantGroup(Id("V3")), 4);
    EXPECT_EQ(file.FindVariantGroup(Id("V3")), 4);
    file.Clear();
    // After Clear the old name must be gone, and "V9" below starts again at index 0.
    EXPECT_EQ(file.FindVariantGroup(Id("V1")), -1);
    file.AddVariantGroup(Id("V9"));
    EXPECT_EQ(file.FindVariantGroup(Id("V9")), 0);

    for (const char* name : {"Run", "Jump", "Curvy"})
        file.AddClip(Id(name), -1, -1);
    EXPECT_EQ(file.FindClip(Id("Curvy")), 2);
    // Reads into a file that already holds clips and has been searched. "Curvy" moves from index 2
    // to 1 and "Run" disappears, so an answer kept from before the read would be wrong.
    ASSERT_EQ(ReadChunkStream(file, FullFile()), 0u);
    EXPECT_EQ(file.FindClip(Id("Walk")), 0);
    EXPECT_EQ(file.FindClip(Id("Curvy")), 1);
    EXPECT_EQ(file.FindClip(Id("Run")), -1);
    EXPECT_EQ(file.FindVariantGroup(Id("V9")), -1);
    // An item renamed where it stands, once it was found.
    file.Clips[0]->Name = Id("Stroll");
    // The name was changed directly in the item, with no call that could tell the file. The lookup
    // must therefore notice it by itself, for the old name as well as the new one.
    EXPECT_EQ(file.FindClip(Id("Walk")), -1);
    EXPECT_EQ(file.FindClip(Id("Stroll")), 0);
}

TEST(PlugAnimFileTest, RestTransformFillsEveryKeyOfTheJoint)
{
    CPlugAnimFile file;
    ASSERT_EQ(ReadChunkStream(file, FullFile()), 0u);
    CPlugAnimBakedClip& clip = *file.BakedClips[0];
    clip.FillRestTransform(Id("Arm"));
    // Arm is the second joint of "Upper", so its transforms are 0 x 2 + 1 = 1 and 1 x 2 + 1 = 3.
    // Entry 2 is Spine at the second key and keeps its x of 2.
    EXPECT_EQ(clip.Keys[1].trans.x, 1.f); // Arm's local rest translation
    EXPECT_EQ(clip.Keys[3].trans.x, 1.f);
    EXPECT_EQ(clip.Keys[2].trans.x, 2.f); // Spine is untouched
    // From here the clip counts as a difference from another clip, and filling Spine brings the x
    // of its second key from 2 to 0.
    clip.Params.Flags |= PlugAnimClip_DifferenceFromClip;
    clip.FillRestTransform(Id("Spine"));
    EXPECT_EQ(clip.Keys[2].trans.x, 0.f);
    // A joint outside the group and an unknown name are both ignored, and the keys already filled
    // keep their values.
    clip.FillRestTransform(Id("Root")); // not in the group
    clip.FillRestTransform(Id("Tail"));
    EXPECT_EQ(clip.Keys[1].trans.x, 1.f);
}

TEST(PlugAnimFileTest, CreateCacheResolvesNamesAndReportsTheOthers)
{
    CPlugAnimFile file;
    ASSERT_EQ(ReadChunkStream(file, FullFile()), 0u);
    CPlugAnimGraph& graph = *file.Graphs[0];
    CFastString report;
    for (AnimGraphState& state : graph.States)
    {
        state.BaseNode->CreateCache(file, &report);
        // The aim node is optional and null in four of the five states; every state of this graph
        // has a base node.
        if (state.AimNode)
            state.AimNode->CreateCache(file, &report);
    }
    EXPECT_EQ(static_cast<NodeClip*>(graph.States[0].BaseNode)->CachedBakedClip, 0);
    EXPECT_EQ(static_cast<NodeAim*>(graph.States[0].AimNode)->CachedPoseGrid, 0);
    const auto& loco = *static_cast<NodeLocoGroup*>(graph.States[1].BaseNode);
    // The cache sorts the entries by type: it lists the Turn entries by index and remembers the
    // one Idle entry, so both indices refer to the entries as stored.
    EXPECT_EQ(loco.TurnCount, 1u);
    EXPECT_EQ(loco.TurnEntries[0], 0u);
    EXPECT_EQ(loco.IdleEntry, 1);
    // "Curvy" plays a curve clip: no baked clip, once in the jump and once in
    // the sequence.
    const std::string expected = "NodeClip::CreateCache : baked clip not found : " + Text(Id("Curvy")) + "\r\n";
    // The comparison is exact, so it also shows that the nodes whose names were all found added
    // nothing to the report.
    EXPECT_EQ(std::string(report.GetText(), report.GetLength()), expected + expected);
}

TEST(PlugAnimFileTest, CreateCacheKeepsTwoTurnEntriesAndReportsTheRest)
{
    CPlugAnimFile file;
    // The node belongs to no graph, so the test owns it and deletes it at the end.
    NodeLocoGroup* loco = static_cast<NodeLocoGroup*>(Node_Create(PlugAnimNode_LocoGroup));
    loco->EntryCount = 4;
    for (u32 i = 0; i < 4; i++)
    {
        // Init comes first because it sets up the entry, and the type is then put over it.
        loco->Entries[i].Init();
        loco->Entries[i].LocoType = SPlugAnimLocoEntry::Turn;
    }
    CFastString report;
    loco->CreateCache(file, &report);
    // There is room for two: entries 0 and 1 are kept in order, and 2 and 3 are reported by index.
    EXPECT_EQ(loco->TurnCount, 2u);
    EXPECT_EQ(loco->TurnEntries[1], 1u);
    const std::string text(report.GetText(), report.GetLength());
    EXPECT_NE(text.find("Turn entry 2"), std::string::npos);
    EXPECT_NE(text.find("Turn entry 3"), std::string::npos);
    delete loco;
}

TEST(PlugAnimFileTest, InitDefaultGivesTheActionModelState)
{
    AnimGraphState state;
    state.InitDefault();
    // Guards the read of Kind below, as the state has no node until InitDefault makes one.
    ASSERT_NE(state.BaseNode, nullptr);
    EXPECT_EQ(state.BaseNode->Kind, 0u);
    EXPECT_EQ(state.Transition.Type, u32(SPlugAnimTransitionParams::Smooth));
    EXPECT_EQ(state.Transition.Curve, u32(SPlugAnimTransitionParams::SoftSoft));
    EXPECT_EQ(state.RootYaw.Type, 5u);
    EXPECT_EQ(state.ConditionCount, 1u);
    EXPECT_EQ(state.Conditions[0].Kind, u32(SPlugAnimCondition::ActionIs));
    EXPECT_EQ(state.Conditions[0].Value, Id("Unassigned"));
    // Frees the node that InitDefault made, since this state stands alone and is in no graph.
    state.DeleteNodes();
}

TEST(PlugAnimFileTest, NodeCreateMakesTheSixKinds)
{
    for (u32 kind = 0; kind < 6; kind++)
    {
        NodeBase* node = Node_Create(kind);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Kind, kind);
        delete node;
    }
    // The first number past the six kinds gives null, so callers can tell an invalid kind before
    // using the node.
    EXPECT_EQ(Node_Create(6), nullptr);
    NodeBase* attractor = Node_Create(PlugAnimNode_ProceduralAttractor);
    // An attractor has its fixed values as soon as it is created, which is why the file has no
    // need to store them.
    EXPECT_EQ(static_cast<NodeProceduralAttractor*>(attractor)->Values[13], 210.f);
    delete attractor;
}

TEST(PlugAnimFileTest, ComputePosesKeepsAHalfTurn)
{
    CPlugAnimFile file;
    const s32 skel = file.AddSkel(Id("Skel"));
    GmIso4 root, child;
    root.SetIdentity();
    child.SetIdentity();
    // The child stands one unit above the root, in the rest transform and in the reference pose
    // alike, so any difference found later comes from the frames.
    child.trans = {0, 1, 0};
    file.Skels[0]->AddJoint(Id("Root"), root, PlugSkel_NoJoint);
    file.Skels[0]->AddJoint(Id("Child"), child, 0);
    file.Skels[0]->ComputeJointCaches();
    const s32 group = file.AddJointGroup(Id("All"), skel);
    file.JointGroups[0]->SetFull();
    CPlugAnimPoseGrid& grid = *file.PoseGrids[u32(file.AddPoseGrid(Id("Grid"), group))];
    // Two Xs by one Y make two cells, with one pose name for each cell.
    grid.Xs.Add(0.f);
    grid.Xs.Add(1.f);
    grid.Ys.Add(0.f);
    grid.PoseNames.Add(Id("Left"));
    grid.PoseNames.Add(Id("Right"));
    grid.ReferencePose.Add(PlugAnim_IdentityTransQuat());
    grid.ReferencePose.Add(GmQuatTrans{{1, 0, 0, 0}, {0, 1, 0}});

    // Cell 0: the root moves by (2, 0, 0); cell 1: the child turns half a
    // circle about z in place, a rotation whose real part is 0.
    CFastBuffer<GmQuatTrans> frames;
    // Frames come cell after cell, with root and child in each. They are placed relative to the
    // skeleton and not to the parent: in cell 0 the child is at (2, 1, 0) because the root carries
    // it along, and (2, 1, 0) - (2, 0, 0) is its reference offset (0, 1, 0).
    frames.Add(GmQuatTrans{{1, 0, 0, 0}, {2, 0, 0}});
    frames.Add(GmQuatTrans{{1, 0, 0, 0}, {2, 1, 0}});
    frames.Add(PlugAnim_IdentityTransQuat());
    frames.Add(GmQuatTrans{{0, 0, 0, 1}, {0, 1, 0}});
    grid.ComputePoses(frames);

    // 2 joints x 2 cells, at index joint x 2 + cell, the other way round from the order of the
    // frames.
    ASSERT_EQ(grid.Poses.Count, 4u);
    // Poses run joint after joint: root in cells 0 and 1, then the child.
    EXPECT_EQ(grid.Poses[0].trans.x, 2.f);
    // The root does not move in cell 1, so its difference is the identity.
    EXPECT_EQ(grid.Poses[1].quat.w, 1.f);
    EXPECT_EQ(grid.Poses[2].quat.w, 1.f); // the child did not move in cell 0
    EXPECT_EQ(grid.Poses[2].trans.x, 0.f);
    // The half turn must survive with w exactly 0 and z = 1. Treating a zero real part as no
    // rotation would lose it.
    EXPECT_EQ(grid.Poses[3].quat.w, 0.f);
    EXPECT_EQ(grid.Poses[3].quat.z, 1.f);
    // The child turns in place: its height is 1 in both the frame and the reference, and the
    // stored difference is 1 - 1 = 0.
    EXPECT_EQ(grid.Poses[3].trans.y, 0.f);
}
