// Command buffers and their core: the lists of a buffer, the order of a run,
// removals during a run and their reference counts, fast calls bound by buffer
// index, the core's start, stop and pause, the high-frequency sections and the
// 10 ms turn rule on a clock of the test's own, and the timer and clock records.
#include "MwCmdBuffer.h"

#include "ClassicStatus.h"
#include "ClassicThread.h"
#include "ClassicTimer.h"
#include "FastString.h"
#include "MwCmd.h"
#include "MwCmdBufferCore.h"
#include "MwCmdFastCall.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "MwTimer.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A command that writes its name into a shared trace when it runs, may run an
// action of the test, and counts its destruction.
class CTestCmd : public CMwCmd
{
    MW_DECLARE_CLASS(CTestCmd, CMwCmd)
public:
    // Both pointers are only stored. The trace string and the name must outlive the last run of
    // the command; a null trace is allowed and records nothing.
    CTestCmd(std::string* trace, const char* name) : Trace(trace), Name(name) {}
    ~CTestCmd() override { Destroyed++; }

    void Execute() override
    {
        if (Trace)
            *Trace += Name;
        if (OnExecute)
            OnExecute();
    }

    std::string* Trace;
    const char* Name;
    std::function<void()> OnExecute;
    // One counter serves every test in the process and is never reset. Tests note its value first
    // and compare differences.
    static inline u32 Destroyed = 0;
};

} // namespace

// The class has no default constructor, so it is registered as abstract: it can be found by
// identifier, but not created from one.
MW_DEFINE_CLASS(CTestCmd, 0x2D040000, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CTestCmd);

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestCmd::ClassInfo}));

// Makes commands for one buffer; each is created with count 0 and lives as
// long as the buffer's reference (or the test's own) keeps it.
CTestCmd* MakeCmd(CMwCmdBuffer& buffer, std::string& trace, const char* name)
{
    // Setting CmdBuffer only says where the command will go; Install puts it there and takes the
    // buffer's reference. Until then, or until a CMwNodRef holds it, nothing frees the command.
    CTestCmd* cmd = new CTestCmd(&trace, name);
    cmd->CmdBuffer = &buffer;
    return cmd;
}

// The multi-list.

// Every list's items lie together, list after list, and the ranges cover the
// flat array exactly.
void ExpectConsistent(const CMwCmdMultiList& lists)
{
    // next is the sum of the counts so far, which must equal the start of each list, empty ones
    // included. Counts of 2, 0 and 3 give starts 0, 2 and 2 and a total of 5.
    u32 next = 0;
    for (u32 l = 0; l < lists.GetListCount(); l++)
    {
        EXPECT_EQ(lists.Lists.Items[l].First, next) << "list " << l;
        next += lists.GetCount(l);
    }
    EXPECT_EQ(next, lists.GetTotalCount());
}

TEST(MwCmdMultiList, AddMoveAndRemoveKeepEveryListTogether)
{
    // Fake commands: only their addresses are used.
    std::vector<CMwCmd*> values(64);
    // The addresses 0x1000, 0x1010 and so on are distinct but point to no object. The multi-list
    // must therefore never touch a command or its reference count; that is left to the buffer.
    for (u32 i = 0; i < values.size(); i++)
        values[i] = reinterpret_cast<CMwCmd*>(uintptr_t(0x1000 + 16 * i));

    CMwCmdMultiList lists(10, 10);
    ASSERT_TRUE(lists.SetListCount(5));
    // The model records what each list holds, not in which order, because a removal may put
    // another item into the freed position.
    std::map<u32, std::multiset<CMwCmd*>> model;
    // The fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(7);
    u32 nextValue = 0;
    for (u32 step = 0; step < 400; step++)
    {
        const u32 list = random() % 5;
        // An empty list gets an item; otherwise two draws in three add and one removes. Each of
        // the 64 values is added at most once. When they are used up, the remaining steps only
        // remove, and a step on an empty list does nothing.
        const bool add = lists.GetCount(list) == 0 || (random() % 3 != 0 && nextValue < values.size());
        if (add && nextValue < values.size())
        {
            ASSERT_TRUE(lists.AddValue(values[nextValue], list));
            model[list].insert(values[nextValue]);
            nextValue++;
        }
        else if (lists.GetCount(list))
        {
            const u32 position = random() % lists.GetCount(list);
            // The value must be read before the removal, since the position may hold another item
            // afterwards.
            CMwCmd* removed = lists.Get(list, position);
            lists.RemoveItem(position, list);
            model[list].erase(model[list].find(removed));
        }
        ExpectConsistent(lists);
    }
    for (u32 l = 0; l < 5; l++)
    {
        std::multiset<CMwCmd*> held;
        for (u32 p = 0; p < lists.GetCount(l); p++)
            held.insert(lists.Get(l, p));
        EXPECT_EQ(held, model[l]) << "list " << l;
        for (CMwCmd* value : held)
        {
            // 99 is no valid list or position here, so a search that reports success without
            // writing its results is noticed.
            u32 foundList = 99;
            u32 foundPosition = 99;
            ASSERT_TRUE(lists.FindValue(value, &foundList, &foundPosition));
            EXPECT_EQ(foundList, l);
            EXPECT_EQ(lists.Get(foundList, foundPosition), value);
        }
    }
}

TEST(MwCmdMultiList, AddingToTheFirstOfManyListsMovesOneItemPerList)
{
    std::vector<CMwCmd*> values(1001);
    for (u32 i = 0; i < values.size(); i++)
        values[i] = reinterpret_cast<CMwCmd*>(uintptr_t(0x1000 + 16 * i));
    CMwCmdMultiList lists(10, 10);
    ASSERT_TRUE(lists.SetListCount(1000));
    // One item per list leaves no gap in the flat array: list l starts at index l.
    for (u32 l = 0; l < 1000; l++)
        ASSERT_TRUE(lists.AddValue(values[l], l));
    // The new item of list 0 needs index 1, where list 1 begins. List 1 frees it by moving its
    // first item behind its last, to index 2, and so on to the end of the array. That is one move
    // per later list, however many items the lists hold.
    ASSERT_TRUE(lists.AddValue(values[1000], 0));
    ExpectConsistent(lists);
    EXPECT_EQ(lists.GetCount(0), 2u);
    EXPECT_EQ(lists.Get(0, 1), values[1000]);
    // Each later list lost its first item to its end and kept the one it had.
    for (u32 l = 1; l < 1000; l++)
        ASSERT_EQ(lists.Get(l, 0), values[l]);
}

TEST(MwCmdMultiList, ShrinkingKeepsTheItemsOfDroppedLists)
{
    CMwCmd* a = reinterpret_cast<CMwCmd*>(uintptr_t(0x1000));
    CMwCmd* b = reinterpret_cast<CMwCmd*>(uintptr_t(0x2000));
    CMwCmdMultiList lists(10, 10);
    ASSERT_TRUE(lists.SetListCount(3));
    lists.AddValue(a, 0);
    lists.AddValue(b, 2);
    ASSERT_TRUE(lists.SetListCount(1));
    // The item of dropped list 2 joins the one list left, so no command is lost when a buffer gets
    // fewer lists. List 1 no longer exists, and adding to it fails.
    EXPECT_EQ(lists.GetCount(0), 2u);
    EXPECT_FALSE(lists.AddValue(a, 1));
}

// Buffers.

TEST(MwCmdBuffer, OneListRunsCommandsInTheOrderAdded)
{
    std::string trace;
    CMwCmdBuffer buffer;
    for (const char* name : {"a", "b", "c"})
        MakeCmd(buffer, trace, name)->Install();
    EXPECT_EQ(buffer.GetCmdCount(), 3u);
    EXPECT_EQ(buffer.Run(0), 3u);
    EXPECT_EQ(buffer.Run(0), 3u);
    EXPECT_EQ(trace, "abcabc");
    EXPECT_EQ(buffer.Run(1), 0u) << "a list the buffer has not runs nothing";
}

TEST(MwCmdBuffer, CommandsGoToTheListWithFewest)
{
    std::string trace;
    CMwCmdBuffer buffer;
    buffer.SetListCount(3);
    // On a tie the lowest list wins. a, b and c go to lists 0, 1 and 2; then each holds one, so d
    // goes to list 0 and e to list 1.
    for (const char* name : {"a", "b", "c", "d", "e"})
        MakeCmd(buffer, trace, name)->Install();
    buffer.Run(0);
    trace += "|";
    buffer.Run(1);
    trace += "|";
    buffer.Run(2);
    EXPECT_EQ(trace, "ad|be|c");
}

TEST(MwCmdBuffer, EachCommandHoldsOneReferenceUntilRemoved)
{
    std::string trace;
    const u32 destroyed = CTestCmd::Destroyed;
    CMwCmdBuffer buffer;
    CTestCmd* kept = MakeCmd(buffer, trace, "k");
    CMwNodRef hold(kept);
    CTestCmd* dropped = MakeCmd(buffer, trace, "d");
    kept->Install();
    dropped->Install();
    // kept has one reference from hold and one from the buffer; dropped has only the buffer's.
    EXPECT_EQ(kept->RefCount, 2u);
    EXPECT_EQ(dropped->RefCount, 1u);
    EXPECT_TRUE(kept->IsInstalled());

    // Outside a run, an uninstalled command waits for the next run.
    dropped->Uninstall();
    // Uninstall only marks the command. It keeps its entry and its reference, so the count stays
    // at 2 and nothing is destroyed yet.
    EXPECT_EQ(buffer.RemovalPending, 1u);
    EXPECT_EQ(buffer.GetCmdCount(), 2u);
    EXPECT_EQ(CTestCmd::Destroyed, destroyed);
    // The waiting removals come before the first command is executed, which is why "d" never
    // appears in the trace.
    buffer.Run(0);
    EXPECT_EQ(trace, "k");
    EXPECT_EQ(buffer.RemovalPending, 0u);
    EXPECT_EQ(buffer.GetCmdCount(), 1u);
    EXPECT_EQ(CTestCmd::Destroyed, destroyed + 1) << "the buffer's reference was the last";
    EXPECT_EQ(kept->RefCount, 2u);
}

TEST(MwCmdBuffer, DestroyedBufferLeavesItsCommandsUninstalled)
{
    std::string trace;
    CMwCmdBuffer* buffer = new CMwCmdBuffer();
    CTestCmd* cmd = MakeCmd(*buffer, trace, "a");
    CMwNodRef hold(cmd);
    cmd->Install();
    // The buffer gives back its reference and clears the command's flags and CmdBuffer. Without
    // that, a command still held by its owner would point to a deleted buffer.
    delete buffer;
    EXPECT_EQ(cmd->RefCount, 1u);
    EXPECT_EQ(cmd->CmdFlags, 0u);
    EXPECT_EQ(cmd->CmdBuffer, nullptr);
    cmd->Uninstall(); // the owner's late uninstall is harmless
    cmd->Install();   // and so is an install without a buffer
    EXPECT_FALSE(cmd->IsInstalled());
}

TEST(MwCmdBuffer, InstallUninstallInstallBeforeARunKeepsOneEntry)
{
    std::string trace;
    CMwCmdBuffer buffer;
    CTestCmd* cmd = MakeCmd(buffer, trace, "a");
    cmd->Install();
    cmd->Uninstall();
    // The entry is still in the list, so this install takes back the pending removal. A second
    // entry would run the command twice per pass, and a second reference would keep it alive after
    // its removal.
    cmd->Install();
    EXPECT_EQ(buffer.GetCmdCount(), 1u);
    EXPECT_EQ(cmd->RefCount, 1u);
    EXPECT_EQ(cmd->CmdFlags, MwCmdFlag_Installed);
    buffer.Run(0);
    EXPECT_EQ(trace, "a");
    EXPECT_EQ(buffer.GetCmdCount(), 1u);
}

TEST(MwCmdBuffer, RemovalDuringARun)
{
    std::string trace;
    CMwCmdBuffer buffer;
    CTestCmd* a = MakeCmd(buffer, trace, "a");
    CTestCmd* b = MakeCmd(buffer, trace, "b");
    CTestCmd* c = MakeCmd(buffer, trace, "c");
    CTestCmd* d = MakeCmd(buffer, trace, "d");
    for (CTestCmd* cmd : {a, b, c, d})
        cmd->Install();
    const u32 destroyed = CTestCmd::Destroyed;
    // a takes itself out (it has run: removed at the next run) and c, which
    // lies ahead (removed at once, and not run).
    a->OnExecute = [a, c]() {
        a->OnExecute = nullptr;
        a->Uninstall();
        c->Uninstall();
    };
    // a, b and d make 3. With c gone, d moves into its place and must still be reached by the pass
    // under way.
    EXPECT_EQ(buffer.Run(0), 3u);
    EXPECT_EQ(trace, "abd");
    EXPECT_EQ(CTestCmd::Destroyed, destroyed + 1) << "c went at once";
    // a is still in its list, marked for removal, next to b and d.
    EXPECT_EQ(buffer.GetCmdCount(), 3u);

    trace.clear();
    EXPECT_EQ(buffer.Run(0), 2u);
    // Taking a out may change the order of the rest, so the test sorts the trace and checks only
    // which commands ran.
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, "bd");
    EXPECT_EQ(CTestCmd::Destroyed, destroyed + 2);
}

TEST(MwCmdBuffer, CommandAddedToTheRunningListRunsInTheSamePass)
{
    std::string trace;
    CMwCmdBuffer buffer;
    CTestCmd* a = MakeCmd(buffer, trace, "a");
    CTestCmd* late = MakeCmd(buffer, trace, "z");
    a->OnExecute = [a, late]() {
        a->OnExecute = nullptr;
        late->Install();
    };
    a->Install();
    // The buffer has one list, so the new command goes to the list being run. The pass must look
    // at the current count, not at one saved at its start, to reach it.
    EXPECT_EQ(buffer.Run(0), 2u);
    EXPECT_EQ(trace, "az");
}

// Fast calls.

struct STarget
{
    void Hit() { Hits++; }
    u32 Hits = 0;
};

class MwCmdBufferCoreGlobal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMwCmdBufferCore_Start();
        MwCmdBufferCore_Get()->CreateBuffers();
    }
    // One test calls Stop itself, so this can be the second call in a row and Stop must tolerate
    // that.
    void TearDown() override { CMwCmdBufferCore_Stop(); }
};

TEST_F(MwCmdBufferCoreGlobal, FastCallsBindByBufferIndex)
{
    CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    // These are ASSERTs because the table of cases below indexes both arrays.
    ASSERT_EQ(core->LevelBuffers.Count, MwCmdBufferCore_LevelBufferCount);
    ASSERT_EQ(core->SpecialBuffers.Count, MwCmdBufferCore_SpecialBufferCount);
    ASSERT_NE(core->HighFreqBuffer, nullptr);
    EXPECT_EQ(core->SpecialBuffers.Items[0]->Lists.GetListCount(), 1u);
    // The constructor sets the rate to 1; after the start of the global core the clock stands
    // still.
    EXPECT_EQ(MwClock_GetRate(&core->Clock), 0.0f);

    STarget target;
    // The thunk turns a type and one of its member functions into the one method type a fast call
    // stores, so the call can keep its target as a separate pointer.
    const MwCmdFastCallMethod hit = &MwCmdFastCall_Thunk<STarget, &STarget::Hit>;
    struct
    {
        // Low numbers index the level buffers directly, and from 128 on the special buffers are
        // meant: 129 is special buffer 129 - 128 = 1. 37 and 133 are each one past the end of
        // their range and give a call without a buffer.
        u32 Index;
        CMwCmdBuffer* Expected;
    } const cases[] = {
        {1, core->LevelBuffers.Items[1]},
        {36, core->LevelBuffers.Items[36]},
        {37, nullptr},
        {128, core->SpecialBuffers.Items[0]},
        {129, core->SpecialBuffers.Items[1]},
        {133, nullptr},
    };
    for (const auto& c : cases)
    {
        CMwCmdFastCall* call = CMwCmdFastCall_Create(&target, hit, c.Index);
        EXPECT_EQ(call->CmdBuffer, c.Expected) << c.Index;
        EXPECT_EQ(call->RefCount, 0u);
        // The call was never installed and its count is 0, so it is deleted directly.
        delete call;
    }

    CMwCmdFastCall* call = CMwCmdFastCall_Create(&target, hit, 129);
    call->Install();
    core->SpecialBuffers.Items[1]->Run(0);
    EXPECT_EQ(target.Hits, 1u);
    call->Target = nullptr; // a call without target does nothing
    core->SpecialBuffers.Items[1]->Run(0);
    EXPECT_EQ(target.Hits, 1u);
}

TEST_F(MwCmdBufferCoreGlobal, StopGivesTheHighFrequencyBufferALastTurnAndFreesEverything)
{
    // The pointer is read again after the stop below: Stop empties the core but leaves the object
    // itself in place.
    CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    std::string trace;
    CTestCmd* last = MakeCmd(*core->HighFreqBuffer, trace, "h");
    last->Install();
    CTestCmd* kept = MakeCmd(*core->LevelBuffers.Items[1], trace, "k");
    CMwNodRef hold(kept);
    kept->Install();

    CMwCmdBufferCore_Stop();
    // Only the high-frequency buffer is run on the way out. The command in the level buffer is let
    // go without being executed, so "k" is missing.
    EXPECT_EQ(trace, "h");
    EXPECT_EQ(core->IsRunning, 0u);
    EXPECT_EQ(core->LevelBuffers.Count, 0u);
    EXPECT_EQ(core->SpecialBuffers.Count, 0u);
    EXPECT_EQ(core->HighFreqBuffer, nullptr);
    // A command its owner still holds outlives its buffer, uninstalled.
    EXPECT_FALSE(kept->IsInstalled());
    EXPECT_EQ(kept->CmdBuffer, nullptr);
    kept->Uninstall();
}

// The core.

TEST(MwCmdBufferCore, ConstructionValues)
{
    CMwCmdBufferCore core;
    EXPECT_EQ(core.IsRunning, 0u);
    EXPECT_EQ(core.IsEnabled, 0u);
    EXPECT_EQ(core.FrameWord250, 250u);
    EXPECT_EQ(core.PeriodEstimated, 20.0f);
    EXPECT_EQ(core.PeriodSmoothing, 0.6f);
    EXPECT_EQ(core.DeltaSmoothing, 0.25f);
    // The clock points to the timer inside the same core object, so a plain copy of a core would
    // still read the timer of the first one.
    EXPECT_EQ(core.Clock.Timer, &core.Timer);
    EXPECT_EQ(core.Clock.Rate, 1.0f);
    EXPECT_EQ(core.Timer.Word0, 1u);
    EXPECT_EQ(core.Timer.Word1, 100u);
    EXPECT_EQ(core.Timer.UseMultimediaClock, 0u);
    EXPECT_EQ(core.TimingSettings.Word0, 10u);
    EXPECT_EQ(core.TimingSettings.SpecialBufferListCount, 1u);
    EXPECT_EQ(core.TimingSettings.Word2, 100u);
    EXPECT_EQ(core.TimingSettings.Word3, 1u);

    SMwCmdTimingSettings settings{1, 3, 5, 7};
    // The settings must be in place before CreateBuffers, because the special buffers get their
    // number of lists when they are made.
    core.SetTimingSettings(&settings);
    EXPECT_EQ(core.TimingSettings.SpecialBufferListCount, 3u);
    core.CreateBuffers();
    EXPECT_EQ(core.SpecialBuffers.Items[4]->Lists.GetListCount(), 3u);
    // A null pointer brings back the default settings.
    core.SetTimingSettings(nullptr);
    EXPECT_EQ(core.TimingSettings.SpecialBufferListCount, 1u);
    // The destructor stops a core that still has buffers.
}

TEST(MwCmdBufferCore, SectionsCountOnlyWhileRunning)
{
    CMwCmdBufferCore core;
    // The core is not running, so the call leaves no trace in the depth.
    core.EnterHighFreqSection(1);
    EXPECT_EQ(core.HighFreqDepth, 0);
    core.IsRunning = 1;
    core.EnterHighFreqSection(1);
    EXPECT_EQ(core.HighFreqDepth, 1);
    core.PulseHighFreq(1);
    // A pulse leaves the depth as it found it.
    EXPECT_EQ(core.HighFreqDepth, 1);
    core.LeaveHighFreqSection();
    EXPECT_EQ(core.HighFreqDepth, 0);
    core.LeaveHighFreqSection();
    // The depth is not held at zero. After one leave too many, the next enter only brings it back
    // to 0, which still counts as outside a section.
    EXPECT_EQ(core.HighFreqDepth, -1) << "unbalanced leaves only keep the turns off";
}

TEST(MwCmdBufferCore, SectionsOfALoadingThreadAreIgnored)
{
    CMwCmdBufferCore core;
    core.IsRunning = 1;
    std::thread loader([&core]() {
        // Only the first of the two enters happens while the thread is known as a loading thread.
        // If it counted, the depth would end at 2.
        ClassicThread_Begin("LoadingThread", ClassicThreadSettings{0, 0, 0});
        core.EnterHighFreqSection(1);
        ClassicThread_End();
        // A thread that never began counts like the main thread.
        core.EnterHighFreqSection(1);
    });
    loader.join();
    // Read after the join, so the loader has finished its writes.
    EXPECT_EQ(core.HighFreqDepth, 1);
}

TEST(MwCmdBufferCore, DisabledCoreNeverTakesATurn)
{
    CMwCmdBufferCore core;
    core.IsRunning = 1;
    core.CreateBuffers();
    std::string trace;
    MakeCmd(*core.HighFreqBuffer, trace, "h")->Install();
    // The core is running but not enabled. Even zero calls per turn, which otherwise makes each
    // call take a turn, has no effect here, and the ticks after it are not counted either.
    core.EnterHighFreqSection(0);
    for (u32 i = 0; i < 10; i++)
        core.TickHighFreq(1);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(core.HighFreqCounter, 0u);
}

// The clock the turn rule reads in the next tests.
u64 FakeTicks = 0;
void ReadFakeTicks(u64* ticks)
{
    *ticks = FakeTicks;
}

class MwCmdBufferCoreTurns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core.IsRunning = 1;
        Core.IsEnabled = 1;
        Core.CreateBuffers();
        Core.ReadTicks = &ReadFakeTicks;
        // Starts far above zero, so the interval rule does not hold back the first turn that falls
        // due.
        FakeTicks = 1000 * Interval;
        MakeCmd(*Core.HighFreqBuffer, Trace, "h")->Install();
    }
    // Each turn adds one "h", so the length of the trace is the number of turns. This holds only
    // while "h" is the sole command in the buffer.
    u32 Turns() const { return u32(Trace.size()); }

    const u64 Interval = MwCmdBufferCore_GetHighFreqInterval();
    CMwCmdBufferCore Core;
    std::string Trace;
};

TEST_F(MwCmdBufferCoreTurns, IntervalIsTenMilliseconds)
{
    // The product is cut to whole ticks. A frequency of 10,000,000 ticks per second gives 100,000.
    EXPECT_EQ(Interval, u64(f64(ClassicTimer_GetFrequency()) * 0.01));
}

TEST_F(MwCmdBufferCoreTurns, EveryNthCallAtMostOncePerInterval)
{
    // Entering a section counts as a call too. With two ticks the count is 3, one short of the 4
    // asked for.
    Core.EnterHighFreqSection(4); // call 1
    Core.TickHighFreq(4);
    Core.TickHighFreq(4);
    EXPECT_EQ(Turns(), 0u);
    Core.TickHighFreq(4); // call 4
    EXPECT_EQ(Turns(), 1u);

    // Calls 5 to 8 within the same 10 ms: the 8th finds no time has passed.
    FakeTicks += Interval;
    // The time since the last turn is now exactly one interval, and that is not enough: it must be
    // longer.
    for (u32 i = 0; i < 4; i++)
        Core.TickHighFreq(4);
    EXPECT_EQ(Turns(), 1u);
    // The count starts again even when the due call was refused for lack of time. The next chance
    // therefore comes four calls later, not with the next call.
    EXPECT_EQ(Core.HighFreqCounter, 0u);

    // Calls 9 to 12, later: the 12th runs.
    FakeTicks += 1;
    // One interval and one tick have passed, so time no longer stands in the way; these three
    // calls are held back by the count alone.
    for (u32 i = 0; i < 3; i++)
        Core.TickHighFreq(4);
    EXPECT_EQ(Turns(), 1u);
    Core.TickHighFreq(4);
    EXPECT_EQ(Turns(), 2u);
    EXPECT_EQ(Core.HighFreqLastTicks, FakeTicks);
}

TEST_F(MwCmdBufferCoreTurns, ZeroCallsPerTurnRunsEveryCallUntimed)
{
    Core.EnterHighFreqSection(0);
    Core.TickHighFreq(0);
    Core.TickHighFreq(0);
    // The enter and both ticks each took a turn while the fake clock stood still, so neither the
    // count nor the interval applies.
    EXPECT_EQ(Turns(), 3u);
}

TEST_F(MwCmdBufferCoreTurns, NoTurnOutsideASectionOrInsideATurn)
{
    Core.TickHighFreq(0);
    EXPECT_EQ(Turns(), 0u) << "depth 0";
    // A command that ticks again while its turn runs does not run twice.
    CTestCmd* nested = MakeCmd(*Core.HighFreqBuffer, Trace, "n");
    // The command asks for a turn from inside a turn. Without the HighFreqBusy guard it would
    // start the buffer again, reach itself again and never return.
    nested->OnExecute = [this]() { Core.TickHighFreq(0); };
    nested->Install();
    Core.EnterHighFreqSection(0);
    EXPECT_EQ(Trace, "hn");
    // The guard must be down again after the turn, or no later turn could start.
    EXPECT_EQ(Core.HighFreqBusy, 0u);
}

// Pause and its status text.
u32 StatusCalls = 0;
std::string StatusSeen;
// The first parameter is the pointer given to ClassicStatus_SetHook, null in this test. The text
// is copied because it belongs to the caller.
void RecordStatus(void*, const CFastString& text)
{
    StatusCalls++;
    StatusSeen.assign(text.GetText(), text.GetLength());
}

TEST(MwCmdBufferCore, PauseOfADisabledCoreDoesNothing)
{
    CMwCmdBufferCore core;
    core.IsRunning = 1;
    // A known text is set first, so that an unwanted change by Pause would show.
    ClassicStatus_GetText().Set("before");
    ClassicStatus_SetHook(&RecordStatus, nullptr);
    StatusCalls = 0;
    core.Pause();
    EXPECT_EQ(StatusCalls, 0u);
    EXPECT_STREQ(ClassicStatus_GetText().GetText(), "before");

    core.IsEnabled = 1;
    // This core has no buffers, so no turn may fall due. With 1000 calls per turn, the single call
    // made here is far from one.
    core.EnterHighFreqSection(1000);
    core.Pause();
    EXPECT_EQ(core.IsEnabled, 0u);
    EXPECT_EQ(core.HighFreqDepth, 0) << "the section is left";
    EXPECT_EQ(StatusCalls, 1u);
    EXPECT_EQ(StatusSeen, "CMwCmdBufferCore Paused");
    // Hook and text are shared by the whole process; they are cleared so that later tests do not
    // call into this one.
    ClassicStatus_SetHook(nullptr, nullptr);
    ClassicStatus_GetText().Clear();
}

// Timer and clock.

TEST(MwTimer, ClockRateChangesCarryTheTimeOver)
{
    MwTimerRecord timer;
    MwTimer_Reset(&timer);
    EXPECT_EQ(timer.CurrentMs, 0u);
    EXPECT_NE(timer.StartTicks, 0u);

    MwClockRecord clock;
    MwClock_Init(&clock, &timer, 1.0f);
    EXPECT_EQ(clock.Timer, &timer);
    EXPECT_EQ(clock.Word6, 100u);
    EXPECT_EQ(clock.GameTime, 0u);

    // Values are written straight into the records, so the result does not depend on real time.
    clock.SystemMsAtRateChange = 1000;
    clock.TimerMsAtRateChange = 200;
    clock.GameTime = 77;
    timer.CurrentMs = 500;
    // Without this early way out, the call would move the base values although nothing changed:
    // TimerMsAtRateChange would become 500.
    MwClock_SetRate(&clock, 1.0f); // same rate: nothing
    EXPECT_EQ(clock.TimerMsAtRateChange, 200u);
    MwClock_SetRate(&clock, 0.0f);
    EXPECT_EQ(MwClock_GetRate(&clock), 0.0f);
    EXPECT_EQ(clock.GameTimeAtRateChange, 77u);
    // The timer has advanced 500 - 200 = 300 ms since the last change, and 1000 + 300 = 1300. The
    // current timer value, 500, then becomes the new base, so the same 300 ms are not counted
    // twice.
    EXPECT_EQ(clock.SystemMsAtRateChange, 1300u);
    EXPECT_EQ(clock.TimerMsAtRateChange, 500u);
}

TEST(MwTimer, ElapsedTimeByEitherClock)
{
    MwTimerRecord timer;
    MwTimer_Reset(&timer);
    // A start one minute back, without waiting.
    timer.StartTicks -= 60 * ClassicTimer_GetFrequency();
    EXPECT_GE(MwTimer_GetElapsedMs(&timer), 60000u);
    // The limit of one hour leaves room for a slow machine and still catches a result in the wrong
    // unit.
    EXPECT_LT(MwTimer_GetElapsedMs(&timer), 3600000u);
    timer.UseMultimediaClock = 1;
    // With this flag set, the elapsed time comes from StartTime, which is in milliseconds, so one
    // minute is 60000 and no frequency is involved.
    timer.StartTime -= 60000;
    EXPECT_GE(MwTimer_GetElapsedMs(&timer), 60000u);
    EXPECT_LT(MwTimer_GetElapsedMs(&timer), 3600000u);
}

} // namespace
