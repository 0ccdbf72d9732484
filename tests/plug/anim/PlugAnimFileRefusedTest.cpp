// Animation-file bodies that cannot be held, one table: each is refused with
// its message, fails the read and leaves the file empty rather than holding a
// dangling position, an out-of-range joint, sizes that disagree or more than
// an in-place array holds.
#include "PlugAnimFile.h"

#include "LogTestSupport.h"
#include "PlugAnimFileTestSupport.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A baked clip of KeyCount 2 over "Upper" (2 joints) with the given sizes.
TAnimListWriter BakedClip(u32 keys, u32 rootRotations, u32 channels, u32 values, u32 group = 1)
{
    // The sizes are given apart from KeyCount so that a row can make one of them disagree. With 2
    // keys over 2 joints the consistent sizes are 4 transforms, 0 or 2 root rotations and 2 x
    // channels values; each row departs from one of these.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(2), a.W(0), a.W(40);
        a.W(group);
        // The count matches the number of transforms that follow, so the stream itself stays well
        // formed and the refusal has to come from comparing 3 with 2 x 2.
        a.W(keys);
        for (u32 i = 0; i < keys; i++)
            a.Identity();
        PlayParamsV6(a);
        a.W(rootRotations);
        for (u32 i = 0; i < 4 * rootRotations; i++)
            a.R(0);
        a.W(channels);
        for (u32 i = 0; i < channels; i++)
            a.Id("C");
        a.W(values);
        for (u32 i = 0; i < values; i++)
            a.W(0);
    };
}

TAnimListWriter Clip(u32 baked, u32 curve)
{
    // A position of 0xFFFFFFFF is none. Any other value has to be below the count of its list, so
    // 0 is already too large when the list is empty.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.Id("Clip");
        a.W(baked);
        a.W(curve);
        PlayParamsV6(a);
    };
}

TAnimListWriter JointGroup(u32 skel, u16 joint)
{
    // One joint and one weight, so those two counts agree and only the skeleton position or the
    // joint index can be at fault.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(skel);
        a.W(1);
        a.U16(joint);
        a.Id("G");
        a.W(1);
        a.R(1);
    };
}

// A graph of one state of version 12 whose base node the writer gives, and
// the given counts of conditions and transition from-states.
TAnimListWriter Graph(TAnimListWriter baseNode, u32 conditions = 0, u32 fromStates = 0)
{
    // Everything but the tested part is valid: the six conditions or six from-states are really
    // present after their count, so the reader is stopped by the limit of the in-place array and
    // not by a short stream.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.Id("G");
        a.W(1);
        a.Id("S");
        baseNode(a);
        a.W(0xFFFFFFFFu);
        a.W(0), a.W(0), a.W(0);
        a.W(conditions);
        for (u32 i = 0; i < conditions; i++)
        {
            a.W(0);
            a.None();
        }
        a.None();
        a.W(1);
        a.W(4), a.R(360), a.R(0);
        a.None();
        a.W(0);
        a.W(1);
        a.Id("T");
        a.W(0xFFFFFFFFu), a.W(0xFFFFFFFFu);
        a.W(0), a.W(0), a.W(0);
        a.W(fromStates);
        for (u32 i = 0; i < fromStates; i++)
            a.None();
        a.None();
    };
}

// The kind word 0xFFFFFFFF is an absent node and has no body.
void NoNode(CAnimBytes& a)
{
    a.W(0xFFFFFFFFu);
}

TAnimListWriter ClipChildren(u32 kind, u32 count)
{
    // Serves two kinds with the same layout, 2 for a jump and 3 for a sequence: a count, then a
    // clip name and a start time for each child. The limits differ, 4 for the jump and 5 for the
    // sequence.
    return [=](CAnimBytes& a) {
        a.W(kind);
        a.W(count);
        for (u32 i = 0; i < count; i++)
        {
            a.None();
            a.W(0);
        }
    };
}

// A loco group of version s with entries, and (versions 5 and 6) appended Turn
// entries.
TAnimListWriter Loco(u32 s, u32 entries, u32 turns)
{
    // The entry's layout depends on s. Before version 9 two bare yaw reals stand ahead of the aim
    // grid, version 9 has one and later versions none. The root yaw record after the grid starts
    // at version 9 with type and speed, and gains its third value at version 10.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(0), a.W(0), a.W(0);
        a.W(entries);
        for (u32 i = 0; i < entries; i++)
        {
            a.None();
            if (s > 10)
                a.W(0);
            a.R(0), a.R(0), a.R(0), a.R(0);
            a.W(0);
            if (s < 10)
                a.R(0);
            if (s < 9)
                a.R(0);
            a.None();
            if (s >= 9)
            {
                a.W(4), a.R(360);
                if (s >= 10)
                    a.R(0);
            }
        }
        // Turn entries are bare names appended to the stored ones, so both counts share one array
        // of 8. Each may be within the limit while the sum is not: 7 + 2 = 9.
        if (s == 5 || s == 6)
        {
            a.W(turns);
            for (u32 i = 0; i < turns; i++)
                a.None();
        }
    };
}

// A graph of version 6 around a loco group: the older state tail.
TAnimListWriter GraphV6(TAnimListWriter baseNode)
{
    // Version 6 has no root yaw after Restart and no extra words in its nodes, so the default
    // state, the blending word and the transition state count follow the state directly.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.Id("G");
        a.W(1);
        a.Id("S");
        baseNode(a);
        a.W(0xFFFFFFFFu);
        a.W(0), a.W(0), a.W(0);
        a.W(0);
        a.None();
        a.W(0);
        a.None();
        a.W(0);
        a.W(0);
    };
}

// A curve clip of version 11 with a group count, or a track of a kind in the
// first slot of its one record.
TAnimListWriter CurveClip(u32 groups, u32 trackKind)
{
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(0xFFFFFFFFu);
        PlayParamsV6(a);
        a.R(0), a.W(0), a.W(0);
        a.W(1);
        a.W(groups);
        // Writes the body of the first group at most. For the row with 65 groups the count alone
        // must be refused, so the other 64 bodies are left out.
        for (u32 g = 0; g < groups && g < 1; g++)
        {
            a.W(1);
            a.Id("Root");
            a.W(trackKind);
            // Sixteen zero words give a reader something to take as a track body, so that the row
            // depends on the kind being checked and not on the stream running out.
            for (u32 i = 0; i < 16; i++) // what a track body would hold
                a.W(0);
        }
    };
}

TAnimListWriter OldTiming(f32 seconds, u32 keys)
{
    // The old timing is a length in seconds over a key count. The period must be finite, not
    // negative and fit 32 bits: -1 s over 10 keys gives -100 ms, and 1e10 s over 1 key gives 1e13
    // ms, far above the limit of about 4.29e9.
    return [=](CAnimBytes& a) {
        a.W(1);
        a.W(keys), a.W(0), a.R(seconds);
        a.W(0xFFFFFFFFu);
        a.W(0);
        PlayParamsV6(a);
        a.W(0), a.W(0), a.W(0);
    };
}

struct SCase
{
    const char* Name;
    SAnimWords Words;
    std::map<EAnimList, TAnimListWriter> Lists;
    // Matched as a substring, so a row can name the numbers that matter and leave out the rest of
    // the line.
    const char* Message; // a part of the logged line
};

// Takes a pointer to member, so a row names the version word to lower and the other words keep
// today's values.
SAnimWords Words(u32 SAnimWords::*word, u32 value)
{
    SAnimWords w;
    w.*word = value;
    return w;
}

const std::vector<SCase>& Cases()
{
    // The static table holds copies of the writers, so these locals may go once it has been built.
    // Rows with positions include these lists to make the first invalid index exact, such as joint
    // 3 of a skeleton with 3 joints.
    const auto skel = ThreeJointSkel;
    const auto groups = TwoJointGroups;
    static const std::vector<SCase> cases = {
        {"a skeleton position beyond the list", SAnimWords(),
         {{AnimList_Skels, skel}, {AnimList_JointGroups, JointGroup(1, 0)}}, "skeleton position 1 beyond the 1"},
        {"a joint group position beyond the list", SAnimWords(),
         {{AnimList_Skels, skel}, {AnimList_JointGroups, groups}, {AnimList_BakedClips, BakedClip(4, 0, 0, 0, 2)}},
         "joint group position 2 beyond the 2"},
        {"a baked clip position beyond the list", SAnimWords(), {{AnimList_Clips, Clip(0, 0xFFFFFFFFu)}},
         "baked clip position 0 beyond the 0"},
        {"a curve clip position beyond the list", SAnimWords(), {{AnimList_Clips, Clip(0xFFFFFFFFu, 3)}},
         "curve clip position 3 beyond the 0"},
        {"a graph position beyond the list", SAnimWords(),
         {{AnimList_Stacks,
           [](CAnimBytes& a) {
               a.W(1);
               a.Id("Stack");
               a.W(1);
               // Graph position 0 with no graph list in the row: the smallest position is refused
               // too when there is nothing to refer to.
               a.W(0);
               a.W(0);
           }}},
         "graph stack graph position 0 beyond the 0"},
        {"a joint beyond the skeleton", SAnimWords(), {{AnimList_Skels, skel}, {AnimList_JointGroups, JointGroup(0, 3)}},
         "joint group joint 3 beyond the 3 joints"},
        {"a joint in a group without a skeleton", SAnimWords(), {{AnimList_JointGroups, JointGroup(0xFFFFFFFFu, 0)}},
         "joint group joint 0 beyond the 0 joints"},
        {"keys that are not KeyCount x the group's joints", SAnimWords(),
         {{AnimList_Skels, skel}, {AnimList_JointGroups, groups}, {AnimList_BakedClips, BakedClip(3, 0, 0, 0)}},
         "2 keys over 2 joints holds 3 TransQuats"},
        {"root rotations neither 0 nor KeyCount", SAnimWords(),
         {{AnimList_Skels, skel}, {AnimList_JointGroups, groups}, {AnimList_BakedClips, BakedClip(4, 1, 0, 0)}},
         "holds 1 root rotations"},
        {"channel values that are not KeyCount x the channels", SAnimWords(),
         {{AnimList_Skels, skel}, {AnimList_JointGroups, groups}, {AnimList_BakedClips, BakedClip(4, 2, 2, 3)}},
         "over 2 channels holds 3 channel values"},
        {"six conditions", SAnimWords(), {{AnimList_Graphs, Graph(NoNode, 6)}}, "6 state conditions, at most 5"},
        {"six from-states", SAnimWords(), {{AnimList_Graphs, Graph(NoNode, 0, 6)}}, "6 from-states, at most 5"},
        {"six sequence children", SAnimWords(), {{AnimList_Graphs, Graph(ClipChildren(3, 6))}},
         "6 sequence children, at most 5"},
        {"a jump count of five", SAnimWords(), {{AnimList_Graphs, Graph(ClipChildren(2, 5))}},
         "5 jump children, at most 4"},
        {"nine loco entries", SAnimWords(), {{AnimList_Graphs, Graph(Loco(12, 9, 0))}}, "9 loco entries, at most 8"},
        {"seven loco entries and two appended Turn entries", Words(&SAnimWords::PoseGraph, 6),
         {{AnimList_Graphs, GraphV6(Loco(6, 7, 2))}}, "more than 8 loco entries"},
        {"a node kind outside 0 to 5", SAnimWords(), {{AnimList_Graphs, Graph([](CAnimBytes& a) { a.W(6); })}},
         "node kind 6 is none of the six"},
        {"65 track groups", SAnimWords(), {{AnimList_CurveClips, CurveClip(65, 1)}}, "65 track groups, at most 64"},
        {"a track kind outside 1 to 3", SAnimWords(), {{AnimList_CurveClips, CurveClip(1, 4)}},
         "track kind 4 is none of the three"},
        {"a negative old timing", Words(&SAnimWords::Timing, 0), {{AnimList_BakedClips, OldTiming(-1.f, 10)}},
         "has no period"},
        {"a non-finite old timing", Words(&SAnimWords::Timing, 0),
         {{AnimList_BakedClips, OldTiming(std::numeric_limits<f32>::infinity(), 10)}}, "has no period"},
        {"an old timing beyond 32 bits", Words(&SAnimWords::Timing, 0), {{AnimList_BakedClips, OldTiming(1e10f, 1)}},
         "has no period"},
        {"an old pose grid whose 9 x n overflows", Words(&SAnimWords::PoseGrid, 0),
         {{AnimList_PoseGrids,
           [](CAnimBytes& a) {
               a.W(1);
               a.Id("Grid");
               a.W(0xFFFFFFFFu);
               a.W(0x1C71C71Du); // 9 x n wraps to 5 in 32 bits
               // The full product 9 x 477218589 is 4294967301, which is 2^32 + 5. Five poses are
               // written to match the wrapped number, so a 32-bit multiplication would find a body
               // that looks consistent.
               for (u32 i = 0; i < 5; i++)
                   a.Identity();
               a.W(0);
               a.R(0), a.R(0), a.R(0), a.R(0);
           }}},
         ""},
    };
    return cases;
}

} // namespace

TEST(PlugAnimFileRefusedTest, EachRefusedBodyFailsWithItsMessageAndLeavesTheFileEmpty)
{
    for (const SCase& c : Cases())
    {
        SCOPED_TRACE(c.Name);
        CPlugAnimFile file;
        // The counter and the log capture stand ahead of the read they observe and are made anew
        // for each row, so one row's failures and messages cannot satisfy the next.
        CReadFailureCounter failures;
        CLogCapture log;
        ReadChunkStream(file, AnimFileStream(9, c.Words, c.Lists));
        // At least one failure, since the row does not fix how many times a refused body is
        // reported.
        EXPECT_GE(failures.Calls(), 1u);
        EXPECT_NE(log.Get().find(c.Message), std::string::npos) << log.Get();
        // Lists read before the refused one must be gone as well. In the joint row the skeleton
        // has already been read when joint 3 is refused, and still Skels has to be empty.
        EXPECT_EQ(file.Skels.Count + file.JointGroups.Count + file.BakedClips.Count + file.CurveClips.Count +
                      file.Clips.Count + file.PoseGrids.Count + file.Graphs.Count + file.GraphStacks.Count,
                  0u);
    }
}

TEST(PlugAnimFileRefusedTest, AVersionAboveNineIsNotRead)
{
    CPlugAnimFile file;
    // The first four bytes are the chunk id 0x090B0003 in little-endian order, followed by the
    // version 10 as a 32-bit word. There is no body: the version alone must stop the read.
    const Bytes bytes = CatBytes({{0x03, 0x00, 0x0B, 0x09, 10, 0, 0, 0}, ChunkStreamEnd});
    ReadChunkStream(file, bytes);
    EXPECT_EQ(file.Skels.Count, 0u);
}
