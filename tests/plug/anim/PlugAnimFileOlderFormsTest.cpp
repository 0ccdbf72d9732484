// Animation files of the older stored forms, one table: each body is written by
// hand in its own layout and read; what the layout lacks takes its default or
// its conversion, and curve clips of older layouts write back in today's.
#include "PlugAnimFile.h"

#include "PlugAnimBakedClip.h"
#include "PlugAnimClip.h"
#include "PlugAnimCurveClip.h"
#include "PlugAnimFileTestSupport.h"
#include "PlugAnimGraph.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimTrack.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A track slot is stored as a kind word with the track's body behind it. A zero kind word is a
// slot without a track and has no body, so n absent slots are n zero words, and n = 0 writes
// nothing.
void EmptySlots(CAnimBytes& a, u32 n)
{
    for (u32 i = 0; i < n; i++)
        a.W(0);
}

// The shortest stored real track, 14 bytes: kind 1, the default value, a key count of 0 and a
// 16-bit word. With no keys, the value is what tells one such slot from another, and the checks
// below read it back as Default.
void RealSlot(CAnimBytes& a, f32 value)
{
    a.W(1);
    a.R(value);
    a.W(0);
    a.U16(0);
}

// Graph "G" of version s with the states the writer gives (count first) and
// no transition state.
TAnimListWriter Graph(u32 s, u32 stateCount, TAnimListWriter states)
{
    // The captures are by value because the writer runs later, when its table row is read, after s
    // and stateCount have gone out of scope.
    return [=](CAnimBytes& a) {
        a.W(1);
        // The name belongs to the layout from version 3, the blending word from version 1 and the
        // count of transition states from version 2, hence the three tests on s. A word too many
        // or too few would shift all that follows it.
        if (s >= 3)
            a.Id("G");
        // Must equal the number of states that the writer puts out. Nothing here counts them, and
        // a wrong number makes the reader take state words for the graph's tail or the reverse.
        a.W(stateCount);
        states(a);
        a.None(); // DefaultState
        if (s >= 1)
            a.W(0);
        if (s >= 2)
            a.W(0);
    };
}

// A state before version 8: name, nodes, transition, no condition, no finish
// state, Restart false.
void OldState(CAnimBytes& a, const char* name, bool withAim)
{
    a.Id(name);
    a.W(0); // a clip node
    // The node ends with the clip's name. Today's clip node has a start time after it, so the
    // reader has to supply 0, which the version 7 row checks.
    a.Id("Walk");
    // Kind 4 with a grid name is an aim node and 0xFFFFFFFF is no node. This decides more than the
    // node itself: the layout has no root yaw, and the reader picks the yaw type by whether an aim
    // node is present.
    if (withAim)
    {
        a.W(4);
        a.Id("Grid");
    }
    else
        a.W(0xFFFFFFFFu);
    // Transition duration, type and curve. The condition count after them is 0, so no condition
    // bodies follow.
    a.W(0), a.W(0), a.W(0);
    a.W(0);
    a.None();
    a.W(0);
}

// Stores a bool and two bare yaw values where today's entry has a type and a root yaw record. True
// becomes Idle with DontChange, false becomes Move with Vel. The delta comes before the speed, the
// reverse of today's order, and 0.25 and 90 differ so that a swap would show.
void LocoEntryV6(CAnimBytes& a, bool idle)
{
    a.Id("Walk");
    // The four reals follow the name directly, because the clip's start time is part of an entry
    // only above version 10.
    a.R(-1), a.R(1), a.R(0), a.R(2);
    a.W(idle ? 1 : 0);
    a.R(0.25f); // into YawDelta
    a.R(90.f);  // into YawSpeed
    a.None();   // aim node's pose grid
}

// One row of the table: the versions to store, the lists to write under them and what the file
// must hold once read.
struct SCase
{
    const char* Name;
    u32 ChunkVersion;
    // The version word of each record type. A row lowers the one it is about and leaves the others
    // at today's values, so a failure points at a single conversion.
    SAnimWords Words;
    // A list that a row leaves out is written empty, so a row names just what it needs and what
    // its positions refer to.
    std::map<EAnimList, TAnimListWriter> Lists;
    // Runs after the read has succeeded. An ASSERT inside it leaves this function alone, so the
    // test still goes on to write the file back.
    std::function<void(CPlugAnimFile&)> Check;
};

// Starts from the default words, which are today's versions, and lets the caller change some of
// them.
SAnimWords Words(std::function<void(SAnimWords&)> change)
{
    SAnimWords w;
    change(w);
    return w;
}

// A curve clip of version 9 or 11 (the same content): one group of one record
// with a real track, field 11 two real tracks, names none.
TAnimListWriter CurveClip(u32 c)
{
    // Gives the same content in two layouts: version 11 has a group count, an extra track count
    // and a name count that version 9 lacks, 12 bytes in all. The write-back test relies on both
    // calls describing an equal clip.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(0xFFFFFFFFu); // no skeleton
        PlayParamsV6(a);
        a.R(1.f);
        a.W(0);
        a.W(0); // empty u32 list
        a.W(1); // marker
        // The group count is stored above version 10. Without it the reader has to assume one
        // group, and the next word is already that group's record count.
        if (c > 10)
            a.W(1);
        a.W(1);
        a.Id("Root");
        // A joint record has ten track slots, so the one real track needs nine empty slots behind
        // it.
        RealSlot(a, 2.f);
        EmptySlots(a, 9);
        a.W(0);
        EmptySlots(a, 4);
        EmptySlots(a, 4);
        RealSlot(a, 0.f);
        RealSlot(a, 0.f);
        EmptySlots(a, 4);
        // The counts of extra tracks and of names, both 0. An older body goes straight from the
        // last slots to the flags.
        if (c >= 10)
        {
            a.W(0);
            a.W(0);
        }
        // Group flags and clip flags differ, 6 and 3, so reading them in the wrong order would
        // change the bytes written back.
        a.W(6); // the group's flags
        a.W(3); // the clip's flags
    };
}

// The table is built on the first call, from inside the test, and later calls return the same one.
// The rows lower the chunk version or one version word, and the first row lowers both.
const std::vector<SCase>& Cases()
{
    static const std::vector<SCase> cases = {
        {"chunk version 0: legacy words, timings and a clip's dropped word", 0, Words([](SAnimWords& w) { w.Clip = 1; }),
         {{AnimList_Skels, ThreeJointSkel},
          {AnimList_JointGroups, TwoJointGroups},
          {AnimList_Legacy, [](CAnimBytes& a) { a.W(0); }},
          {AnimList_Clips,
           [](CAnimBytes& a) {
               // This clip body has a name, a baked clip position of none and one more word. It
               // has no play parameters, so PlaySpeed 1.0 in the check can come only from the
               // defaults.
               a.W(1);
               a.Id("Walk");
               a.W(0xFFFFFFFFu);
               a.W(77); // dropped
           }}},
         [](CPlugAnimFile& f) {
             EXPECT_EQ(f.JointGroups.Count, 2u);
             ASSERT_EQ(f.Clips.Count, 1u);
             EXPECT_EQ(f.Clips[0]->Params.PlaySpeed, 1.0f);
         }},
        {"chunk version 3: a legacy timing list is dropped; no pose, graph or variant lists", 3, SAnimWords(),
         {{AnimList_Legacy,
           [](CAnimBytes& a) {
               // The other legacy lists in the table are empty. This one has an item with a timing
               // and four reals, which the reader must step over at its exact length although it
               // keeps nothing, or the curve clip list behind it would be read from the wrong
               // place.
               a.W(1);
               a.W(2), a.W(0), a.W(40); // timing
               a.W(1);
               for (u32 i = 0; i < 4; i++)
                   a.R(1.f);
           }},
          {AnimList_CurveClips, CurveClip(11)}},
         [](CPlugAnimFile& f) {
             EXPECT_EQ(f.CurveClips.Count, 1u);
             // The counts are unsigned, so a sum of 0 stands for four empty lists.
             EXPECT_EQ(f.PoseGrids.Count + f.Graphs.Count + f.VariantGroups.Count + f.NamedIds.Count, 0u);
         }},
        {"chunk version 6: legacy list dropped, named records read", 6, SAnimWords(),
         {{AnimList_Legacy, [](CAnimBytes& a) { a.W(0); }},
          {AnimList_NamedIds,
           [](CAnimBytes& a) {
               // A record is a name, three ids and a value. The ids are none here, which leaves 9
               // as the content to recognise.
               a.W(1);
               a.Id("N");
               a.None(), a.None(), a.None();
               a.W(9);
           }}},
         [](CPlugAnimFile& f) {
             ASSERT_EQ(f.NamedIds.Count, 1u);
             EXPECT_EQ(f.NamedIds[0].Value, 9u);
             EXPECT_EQ(f.SkelPoseData.Count, 0u);
         }},
        {"joint group version 0: one weight 1.0 per joint", 9, Words([](SAnimWords& w) { w.JointGroup = 0; }),
         {{AnimList_Skels, ThreeJointSkel},
          {AnimList_JointGroups,
           [](CAnimBytes& a) {
               // Skeleton 0, two joints and the name, where today's layout goes on with a weight
               // count and weights. The reader makes the weights from the joint count, two joints
               // giving two weights of 1.0.
               a.W(1);
               a.W(0);
               a.W(2);
               a.U16(0), a.U16(2);
               a.Id("G");
           }}},
         [](CPlugAnimFile& f) {
             ASSERT_EQ(f.JointGroups[0]->Weights.Count, 2u);
             EXPECT_EQ(f.JointGroups[0]->Weights[1], 1.0f);
         }},
        {"timing version 0: 30 keys over 1.0 s are 33 ms apart", 9, Words([](SAnimWords& w) { w.Timing = 0; }),
         {{AnimList_BakedClips,
           [](CAnimBytes& a) {
               a.W(1);
               // The third field of this timing is the length in seconds, where today's holds the
               // key period. The period is the length over the key count: 1000 ms / 30 = 33.3, cut
               // to 33. Dividing by the 29 gaps between keys would give 34.
               a.W(30), a.W(0), a.R(1.0f);
               // Without a joint group the clip has 0 joints, so 30 keys still call for 30 x 0 = 0
               // stored transforms and the zero count below agrees with KeyCount.
               a.W(0xFFFFFFFFu);
               a.W(0);
               PlayParamsV6(a);
               a.W(0), a.W(0), a.W(0);
           }}},
         [](CPlugAnimFile& f) { EXPECT_EQ(f.BakedClips[0]->Timing.KeyPeriodMs, 33u); }},
        {"timing version 0 without keys keeps 100 ms", 9, Words([](SAnimWords& w) { w.Timing = 0; }),
         {{AnimList_BakedClips,
           [](CAnimBytes& a) {
               a.W(1);
               // A key count of 0 cannot divide the length, so the period stays at its default of
               // 100 ms although a length of 1.0 s is stored.
               a.W(0), a.W(0), a.R(1.0f);
               a.W(0xFFFFFFFFu);
               a.W(0);
               PlayParamsV6(a);
               a.W(0), a.W(0), a.W(0);
           }}},
         [](CPlugAnimFile& f) { EXPECT_EQ(f.BakedClips[0]->Timing.KeyPeriodMs, 100u); }},
        {"play parameters version 4: align None and the boolean false", 9,
         Words([](SAnimWords& w) { w.PlayParams = 4; }),
         {{AnimList_Clips,
           [](CAnimBytes& a) {
               a.W(1);
               a.Id("Walk");
               a.W(0xFFFFFFFFu);
               a.W(0xFFFFFFFFu);
               // The real 2 is the value that comes back as MaxPlaySpeed. No field here gives an
               // align offset, so the check expects None.
               a.W(0), a.R(0), a.R(0.5f), a.R(2), a.W(0);
               a.None();
               a.W(1), a.R(1), a.W(1);
               // A single byte among four-byte words. Taking it for a whole word would swallow
               // three bytes of what follows.
               a.B.push_back(0);
           }}},
         [](CPlugAnimFile& f) {
             const SPlugAnimClipParams& p = f.Clips[0]->Params;
             EXPECT_EQ(p.AlignOffset, u32(PlugAnimAlignOffset_None));
             EXPECT_EQ(p.IsPartial, 0u);
             EXPECT_EQ(p.Flags, PlugAnimClip_RootRotation | PlugAnimClip_FootCasting);
             EXPECT_EQ(p.MaxPlaySpeed, 2.f);
         }},
        {"pose grid version 0 with n = 2: 18 poses, Xs (a, 0, b)", 9, Words([](SAnimWords& w) { w.PoseGrid = 0; }),
         {{AnimList_PoseGrids,
           [](CAnimBytes& a) {
               a.W(1);
               a.Id("Grid");
               a.W(0xFFFFFFFFu);
               // The number n is stored once and the poses follow with no count of their own: 9 x
               // n, here 18. Each pose has its index as x, so Poses[17].trans.x = 17 shows that
               // the last one was reached.
               a.W(2);
               for (u32 i = 0; i < 18; i++)
                   a.TransQuat(1, 0, 0, 0, f32(i), 0, 0);
               a.W(0); // reference pose
               // Two ends for X, then two for Y. The reader puts a 0 between each pair, so -2 and
               // 3 become Xs (-2, 0, 3), and 5 ends up as Ys[2].
               a.R(-2), a.R(3), a.R(-4), a.R(5);
           }}},
         [](CPlugAnimFile& f) {
             const CPlugAnimPoseGrid& g = *f.PoseGrids[0];
             ASSERT_EQ(g.Poses.Count, 18u);
             EXPECT_EQ(g.Poses[17].trans.x, 17.f);
             ASSERT_EQ(g.Xs.Count, 3u);
             EXPECT_EQ(g.Xs[0], -2.f);
             EXPECT_EQ(g.Xs[1], 0.f);
             EXPECT_EQ(g.Xs[2], 3.f);
             EXPECT_EQ(g.Ys[2], 5.f);
         }},
        {"state version 11: Restart true whatever the file holds", 9, Words([](SAnimWords& w) { w.PoseGraph = 11; }),
         {{AnimList_Graphs, Graph(11, 1,
                                  [](CAnimBytes& a) {
                                      a.Id("S");
                                      a.W(0xFFFFFFFFu);
                                      a.W(0xFFFFFFFFu);
                                      a.W(0), a.W(0), a.W(0);
                                      a.W(0);
                                      a.None();
                                      // Stored as false on purpose: the Restart of 1 that the
                                      // check finds then has to come from the conversion and not
                                      // from the body.
                                      a.W(0); // Restart false
                                      a.W(2), a.R(90), a.R(1);
                                  })}},
         [](CPlugAnimFile& f) {
             const AnimGraphState& s = f.Graphs[0]->States[0];
             EXPECT_EQ(s.Restart, 1u);
             EXPECT_EQ(s.RootYaw.Type, 2u);
             EXPECT_EQ(s.RootYaw.YawDelta, 1.f);
         }},
        {"state version 7: root yaw Aim without an aim node, AimHysteresis with one", 9,
         Words([](SAnimWords& w) { w.PoseGraph = 7; }),
         {{AnimList_Graphs, Graph(7, 2,
                                  [](CAnimBytes& a) {
                                      // The two states differ in name and aim node alone, so the
                                      // two yaw types can result only from the aim node.
                                      OldState(a, "NoAim", false);
                                      OldState(a, "WithAim", true);
                                  })}},
         [](CPlugAnimFile& f) {
             const CPlugAnimGraph& g = *f.Graphs[0];
             EXPECT_EQ(g.States[0].RootYaw.Type, u32(SPlugAnimRootYaw::Aim));
             EXPECT_EQ(g.States[1].RootYaw.Type, u32(SPlugAnimRootYaw::AimHysteresis));
             EXPECT_EQ(g.States[1].AimNode->Kind, 4u);
             EXPECT_EQ(static_cast<NodeClip*>(g.States[0].BaseNode)->StartTime, 0u);
         }},
        {"loco group version 6: the bool gives Idle or Move, and the appended Turn entries", 9,
         Words([](SAnimWords& w) { w.PoseGraph = 6; }),
         {{AnimList_Graphs, Graph(6, 1,
                                  [](CAnimBytes& a) {
                                      a.Id("S");
                                      a.W(1);
                                      a.W(0), a.W(0), a.W(0);
                                      a.W(2);
                                      // One entry for each value of the bool. Their order fixes
                                      // the indices in the check: Idle is entry 0 and Move is
                                      // entry 1.
                                      LocoEntryV6(a, true);
                                      LocoEntryV6(a, false);
                                      // Turn entries are stored apart, as a count and bare clip
                                      // names. The reader appends them to the stored ones, 2 + 1 =
                                      // 3, and the Turn gets index 2. Its ranges are not in the
                                      // body, so SpeedMax becomes the largest finite f32, which
                                      // shuts out no speed.
                                      a.W(1);
                                      a.Id("TurnLeft");
                                      a.W(0xFFFFFFFFu);
                                      a.W(0), a.W(0), a.W(0);
                                      a.W(0);
                                      a.None();
                                      a.W(0);
                                  })}},
         [](CPlugAnimFile& f) {
             const auto& loco = *static_cast<NodeLocoGroup*>(f.Graphs[0]->States[0].BaseNode);
             ASSERT_EQ(loco.EntryCount, 3u);
             EXPECT_EQ(loco.Entries[0].LocoType, u32(SPlugAnimLocoEntry::Idle));
             EXPECT_EQ(loco.Entries[0].RootYaw.Type, u32(SPlugAnimRootYaw::DontChange));
             EXPECT_EQ(loco.Entries[0].RootYaw.YawSpeed, 90.f);
             EXPECT_EQ(loco.Entries[0].RootYaw.YawDelta, 0.25f);
             EXPECT_EQ(loco.Entries[1].LocoType, u32(SPlugAnimLocoEntry::Move));
             EXPECT_EQ(loco.Entries[1].RootYaw.Type, u32(SPlugAnimRootYaw::Vel));
             EXPECT_EQ(loco.Entries[2].LocoType, u32(SPlugAnimLocoEntry::Turn));
             EXPECT_EQ(loco.Entries[2].SpeedMax, 3.4028235e38f);
         }},
        {"transition state version 3: an unassigned from-state gives none", 9,
         Words([](SAnimWords& w) { w.PoseGraph = 3; }),
         {{AnimList_Graphs,
           [](CAnimBytes& a) {
               a.W(1);
               a.Id("G");
               // The graph needs no states for this: from-states are ids, and the transition
               // states below name "A" and "B" without either being present.
               a.W(0);
               a.None();
               a.W(0);
               a.W(2);
               for (const char* from : {"", "A"})
               {
                   a.Id("T");
                   a.W(0xFFFFFFFFu), a.W(0xFFFFFFFFu);
                   a.W(0), a.W(0), a.W(0);
                   // This layout stores one from-state id without a count. The reader derives the
                   // count: none gives 0 from-states and "A" gives 1.
                   if (*from)
                       a.Id(from);
                   else
                       a.None();
                   a.Id("B");
               }
           }}},
         [](CPlugAnimFile& f) {
             const CPlugAnimGraph& g = *f.Graphs[0];
             EXPECT_EQ(g.TransitionStates[0].FromStateCount, 0u);
             EXPECT_EQ(g.TransitionStates[1].FromStateCount, 1u);
         }},
        {"curve clip version 6: the default sets, the fifth real 1.0, no names or extra tracks", 9,
         Words([](SAnimWords& w) { w.CurveClip = 6; }),
         {{AnimList_CurveClips,
           [](CAnimBytes& a) {
               a.W(1);
               a.W(0xFFFFFFFFu);
               PlayParamsV6(a);
               a.R(0), a.W(0), a.W(0);
               a.W(1);
               a.W(0); // the group's records
               a.W(0); // field 8
               // The body has one set of four slots and goes straight on to the flags. The sets
               // found in TransformB, TransformC and Pair therefore come from the reader.
               EmptySlots(a, 4);
               a.W(5); // the group's flags
               a.W(0);
           }}},
         [](CPlugAnimFile& f) {
             const CPlugAnimCurveClip& c = *f.CurveClips[0];
             // Stops the check on a missing track before the cast below reads through the pointer.
             ASSERT_NE(c.TransformC[0], nullptr);
             // Two default sets must not be confused: the first real of TransformC is 1 while that
             // of TransformB is 0. Slot 3 is a quaternion track whose default has w = 1, the
             // identity rotation.
             EXPECT_EQ(static_cast<CPlugAnimTrackReal*>(c.TransformC[0])->Default, 1.f);
             EXPECT_EQ(static_cast<CPlugAnimTrackReal*>(c.TransformB[0])->Default, 0.f);
             EXPECT_EQ(c.TransformC[3]->GetKind(), 3u);
             EXPECT_EQ(static_cast<CPlugAnimTrackQuat*>(c.TransformC[3])->Default.w, 1.f);
             EXPECT_EQ(c.Pair[1]->GetKind(), 1u);
             EXPECT_EQ(c.Names.Count + c.ExtraTracks.Count, 0u);
             EXPECT_EQ(c.Groups[0]->Flags, 5u);
         }},
        {"curve clip version 5: the 42 records of the old layout become 5", 9,
         Words([](SAnimWords& w) { w.CurveClip = 5; }),
         {{AnimList_CurveClips,
           [](CAnimBytes& a) {
               a.W(1);
               a.W(0xFFFFFFFFu);
               PlayParamsV6(a);
               a.R(0), a.W(0), a.W(0);
               a.W(2); // the old layout's marker
               a.W(0);
               a.W(42);
               for (u32 i = 0; i < 42; i++)
               {
                   a.Id("J");
                   // The record's index goes in as the default of its first track, so after the
                   // conversion that value tells which stored record was kept.
                   RealSlot(a, f32(i));
                   EmptySlots(a, 9);
               }
               // The body ends here with no flag words. The group's bit 0 being clear and the
               // clip's bit 0 being set are both results of the conversion.
               EmptySlots(a, 4);
           }}},
         [](CPlugAnimFile& f) {
             const CPlugAnimCurveClip& c = *f.CurveClips[0];
             ASSERT_EQ(c.JointTracks.Count, 5u);
             // The 42 records are three runs of 14. Records 0, 14 and 28 start the runs, and 3 and
             // 7 come from the first run, placed after the three starts and not in stored order.
             const f32 expected[5] = {0, 14, 28, 3, 7};
             for (u32 i = 0; i < 5; i++)
                 EXPECT_EQ(static_cast<CPlugAnimTrackReal*>(c.JointTracks[i].Tracks[0])->Default, expected[i]) << i;
             EXPECT_EQ(c.Groups[0]->Flags & 1u, 0u);
             EXPECT_EQ(c.Flags & 1u, 1u);
         }},
        {"named record version 0: value 0", 9, Words([](SAnimWords& w) { w.NamedIds = 0; }),
         {{AnimList_NamedIds,
           [](CAnimBytes& a) {
               // The name and three ids, with no value word behind them; the reader has to give 0
               // and must not take the next word for it.
               a.W(1);
               a.Id("N");
               a.Id("A"), a.Id("B"), a.None();
           }}},
         [](CPlugAnimFile& f) {
             ASSERT_EQ(f.NamedIds.Count, 1u);
             EXPECT_EQ(f.NamedIds[0].Value, 0u);
         }},
    };
    return cases;
}

} // namespace

TEST(PlugAnimFileOlderFormsTest, EachOlderFormReadsWhole)
{
    for (const SCase& c : Cases())
    {
        // Names the row in each failure message, since the assertions below are shared by the
        // whole table.
        SCOPED_TRACE(c.Name);
        CPlugAnimFile file;
        // Receives the number of bytes left unread. Zero is as important as the return code: a
        // body that is read too short could still give plausible fields.
        u32 left = 0;
        CReadFailureCounter failures;
        ASSERT_EQ(ReadChunkStream(file, AnimFileStream(c.ChunkVersion, c.Words, c.Lists), &left), 0u);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(failures.Calls(), 0u);
        c.Check(file);
        // Whatever was read writes today's form, which reads back to the same.
        const Bytes written = WriteChunkStream(file);
        // The first writing is in today's layout and cannot be compared with the older bytes.
        // Reading and writing it once more and comparing the two writings shows that the
        // conversion loses nothing on a second pass.
        CPlugAnimFile back;
        ASSERT_EQ(ReadChunkStream(back, written), 0u);
        EXPECT_EQ(WriteChunkStream(back), written);
    }
}

TEST(PlugAnimFileOlderFormsTest, ACurveClipOfVersionNineWritesBackInTodaysLayout)
{
    CPlugAnimFile file;
    ASSERT_EQ(ReadChunkStream(file, AnimFileStream(9, Words([](SAnimWords& w) { w.CurveClip = 9; }),
                                                   {{AnimList_CurveClips, CurveClip(9)}})),
              0u);
    // The expected stream has the default version words and the version 11 body, so this checks
    // both the new words and the three counts that version 9 does not store.
    EXPECT_EQ(WriteChunkStream(file), AnimFileStream(9, SAnimWords(), {{AnimList_CurveClips, CurveClip(11)}}));
}

TEST(PlugAnimFileOlderFormsTest, ASkeletonBeforeVersionTwoGetsTheDefaultBipedSetUp)
{
    // The version-1 skeleton body is the version-12 one without the set-up,
    // sockets, retarget record and unused list.
    CPlugAnimFile file;
    // Lowering the skeleton word alone makes the reader expect the short body.
    ASSERT_EQ(ReadChunkStream(file, AnimFileStream(9, Words([](SAnimWords& w) { w.Skel = 1; }),
                                                   {{AnimList_Skels,
                                                     [](CAnimBytes& a) {
                                                         a.W(1);
                                                         a.Id("Skel");
                                                         a.U16(1);
                                                         a.Id("Hips");
                                                         // The parent index; 0xFFFF marks a joint without a
                                                         // parent.
                                                         a.U16(0xFFFF);
                                                         for (f32 v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f})
                                                             a.R(v);
                                                         for (f32 r : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f})
                                                             a.R(r);
                                                         a.R(0), a.R(0), a.R(0);
                                                     }}})),
              0u);
    ASSERT_EQ(file.Skels.Count, 1u);
    // The body holds no set-up, so a pointer here proves that the reader made the default one.
    EXPECT_NE(file.Skels[0]->Setup, nullptr);
}
