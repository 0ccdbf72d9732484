// The memory monitor: nothing happens while both activities are off; with them
// on, the intervals decide (on a clock of the test's own), a checkpoint swaps
// the snapshots and computes its values and texts, and a requested report is
// handed on once. Started, it runs as a fast call of the command-buffer core,
// and deleting it takes the call out.
#include "SystemMemoryMonitor.h"

#include "ClassicTimer.h"
#include "MwCmdBuffer.h"
#include "MwCmdBufferCore.h"
#include "MwCmdFastCall.h"
#include "MwId.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CSystemMemoryMonitor::ClassInfo}));

// The monitor's clock in these tests, in performance-counter ticks.
u64 FakeTicks = 0;
// Goes into the monitor's ReadTicks pointer, so time stands still until a test moves FakeTicks.
void ReadFakeTicks(u64* ticks)
{
    *ticks = FakeTicks;
}
// Scales by the timer's real frequency, since the monitor compares ticks with intervals given in
// seconds. The cast drops the fraction: at 10,000,000 ticks a second, 0.5 gives 5,000,000. Spans
// must not be negative, as the result is unsigned.
u64 Seconds(f64 seconds)
{
    return u64(seconds * f64(ClassicTimer_GetFrequency()));
}

// Counts the calls and keeps the pointers of the latest one. It owns none of them, so the tests
// compare addresses while the blocks and snapshots are still in scope.
class CRecordingLeakReport : public ISystemLeakReport
{
public:
    void ReportCheckpoint(const SSystemMemoryBlock* currentBlocks, const SSystemMemorySnapshot* previous,
                          const SSystemMemorySnapshot* current) override
    {
        Calls++;
        Blocks = currentBlocks;
        Previous = previous;
        Current = current;
    }
    u32 Calls = 0;
    const SSystemMemoryBlock* Blocks = nullptr;
    const SSystemMemorySnapshot* Previous = nullptr;
    const SSystemMemorySnapshot* Current = nullptr;
};

class SystemMemoryMonitor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With both stamps at 0 and the clock at 1000 seconds, the first run is past either
        // interval and therefore due at once.
        FakeTicks = Seconds(1000.0);
        // The stamps are globals that outlive a monitor. One left by an earlier test could lie
        // ahead of the clock, which is set back to 1000 seconds here.
        SystemMemoryMonitor_LastHeapCheckTicks = 0;
        SystemMemoryMonitor_LastCheckpointTicks = 0;
        Monitor.ReadTicks = &ReadFakeTicks;
        // Start is not called in this fixture, so the intervals are set by hand to the 1 and 5
        // seconds that Start is expected to give.
        Monitor.CheckpointInterval = 1.0f;
        Monitor.CheckHeapInterval = 5.0f;
    }
    std::string Text(const CFastString& text) const { return std::string(text.GetText(), text.GetLength()); }

    CSystemMemoryMonitor Monitor;
};

TEST_F(SystemMemoryMonitor, ConstructionValues)
{
    // SetUp has already changed the fixture's monitor, so the defaults are read from an untouched
    // one.
    CSystemMemoryMonitor fresh;
    EXPECT_EQ(fresh.CheckHeap, 0u);
    EXPECT_EQ(fresh.Checkpoints, 0u);
    EXPECT_EQ(fresh.Current, &fresh.SnapshotA);
    EXPECT_EQ(fresh.Previous, &fresh.SnapshotB);
    EXPECT_EQ(fresh.Setting0, 2u);
    EXPECT_EQ(fresh.Setting1, 15u);
    EXPECT_EQ(fresh.Setting2, 16u);
    EXPECT_EQ(fresh.Blocks.Count, 0u);
    CMwNod* byId = CMwNod_CreateByClassId(0x0B006000);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->GetClassId(), 0x0B006000u);
    delete byId;
}

TEST_F(SystemMemoryMonitor, BothActivitiesOffChangeNothing)
{
    for (u32 i = 0; i < 3; i++)
    {
        // Ten seconds exceed both intervals, so the switches alone hold the work back here.
        FakeTicks += Seconds(10.0);
        Monitor.DoCheckpoint();
    }
    EXPECT_EQ(Monitor.Current, &Monitor.SnapshotA);
    EXPECT_EQ(SystemMemoryMonitor_LastHeapCheckTicks, 0u);
    EXPECT_EQ(SystemMemoryMonitor_LastCheckpointTicks, 0u);
    EXPECT_TRUE(Monitor.TotalText.IsEmpty());
}

TEST_F(SystemMemoryMonitor, RunsCloserThanTheIntervalMakeOneCheckpoint)
{
    Monitor.Checkpoints = 1;
    Monitor.DoCheckpoint();
    EXPECT_EQ(Monitor.Current, &Monitor.SnapshotB);
    EXPECT_EQ(SystemMemoryMonitor_LastCheckpointTicks, FakeTicks);
    FakeTicks += Seconds(0.5);
    Monitor.DoCheckpoint();
    EXPECT_EQ(Monitor.Current, &Monitor.SnapshotB) << "half a second later: no checkpoint";
    // 0.5 + 0.6 makes 1.1 seconds since the last checkpoint. This one is due only because the
    // skipped run left the stamp alone; had it moved the stamp, 0.6 would be too short.
    FakeTicks += Seconds(0.6);
    Monitor.DoCheckpoint();
    EXPECT_EQ(Monitor.Current, &Monitor.SnapshotA) << "two checkpoints swap back";
}

TEST_F(SystemMemoryMonitor, HeapCheckKeepsItsOwnInterval)
{
    Monitor.CheckHeap = 1;
    Monitor.DoCheckpoint();
    const u64 first = SystemMemoryMonitor_LastHeapCheckTicks;
    EXPECT_EQ(first, FakeTicks);
    FakeTicks += Seconds(4.0);
    Monitor.DoCheckpoint();
    EXPECT_EQ(SystemMemoryMonitor_LastHeapCheckTicks, first);
    // 4 + 2 makes 6 seconds since the first check, past the interval of 5, again measured from the
    // last check that really ran.
    FakeTicks += Seconds(2.0);
    Monitor.DoCheckpoint();
    EXPECT_EQ(SystemMemoryMonitor_LastHeapCheckTicks, FakeTicks);
    EXPECT_EQ(SystemMemoryMonitor_LastCheckpointTicks, 0u) << "checkpoints are still off";
}

TEST_F(SystemMemoryMonitor, CheckpointValuesAndTexts)
{
    // The list is built from its tail, because a block's first field points to the next block. The
    // sizes add up to 0x30.
    SSystemMemoryBlock second{nullptr, 0x20};
    SSystemMemoryBlock first{&second, 0x10};
    // The figures after the list head are independent of the blocks: 100 and 0x1234 match no sum,
    // so a mix-up of the two sources shows.
    Monitor.SnapshotA = {&first, 100, 2};
    SSystemMemoryBlock only{nullptr, 5};
    Monitor.SnapshotB = {&only, 0x1234, 5};
    for (u32 i = 0; i < 3; i++)
        SystemMemoryMonitor_CountEvent();
    Monitor.Checkpoints = 1;

    Monitor.DoCheckpoint(); // Current is B now
    // The total is summed over the current snapshot's block list, here one block of 5, while
    // CurrentBytes comes from the snapshot's own figure.
    EXPECT_EQ(Monitor.TotalBytes, 5u);
    EXPECT_EQ(Monitor.CurrentBytes, 0x1234u);
    EXPECT_EQ(Monitor.EventCount, 3u);
    EXPECT_EQ(SystemMemoryMonitor_GetEventCount(), 0u) << "the counter is reset";
    // Current minus previous: 5 - 2 = 3 now, and 2 - 5 = -3 after the next swap.
    EXPECT_EQ(Monitor.CountDelta, 3);
    EXPECT_EQ(Text(Monitor.TotalText), "5");
    EXPECT_EQ(Text(Monitor.BytesText), "1234");
    EXPECT_EQ(Text(Monitor.DeltaText), "3");

    FakeTicks += Seconds(2.0);
    Monitor.DoCheckpoint(); // Current is A again
    EXPECT_EQ(Monitor.TotalBytes, 0x30u);
    EXPECT_EQ(Monitor.CountDelta, -3);
    EXPECT_EQ(Text(Monitor.TotalText), "30");
    // The texts are hexadecimal without a prefix. -3 is printed as a 64-bit two's complement
    // value, hence sixteen digits.
    EXPECT_EQ(Text(Monitor.DeltaText), "FFFFFFFFFFFFFFFD") << "a negative delta keeps its sign";
    EXPECT_GE(Monitor.LongestCheckpoint, 0.0f);
}

TEST_F(SystemMemoryMonitor, RequestedReportGoesToTheLeakReportOnce)
{
    CRecordingLeakReport report;
    Monitor.Checkpoints = 1;
    Monitor.ReportRequested = 1;
    Monitor.DoCheckpoint(); // without a report object: the request is dropped
    EXPECT_EQ(Monitor.ReportRequested, 0u);

    SystemMemoryMonitor_SetLeakReport(&report);
    SSystemMemoryBlock block{nullptr, 8};
    // The first checkpoint made B current, so the next one swaps to A, and A's list is what the
    // report must receive.
    Monitor.SnapshotA.Head = &block;
    Monitor.ReportRequested = 1;
    FakeTicks += Seconds(2.0);
    Monitor.DoCheckpoint();
    FakeTicks += Seconds(2.0);
    // This checkpoint is due as well, but the request was used up by the one before. A second call
    // would raise the count and record B as current.
    Monitor.DoCheckpoint();
    // The registration is global and the report lives on this test's stack, so it is taken back
    // before the test ends.
    SystemMemoryMonitor_SetLeakReport(nullptr);
    EXPECT_EQ(report.Calls, 1u);
    EXPECT_EQ(report.Blocks, &block);
    EXPECT_EQ(report.Current, &Monitor.SnapshotA);
    EXPECT_EQ(report.Previous, &Monitor.SnapshotB);
}

class SystemMemoryMonitorStarted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The core has to run and own its buffers before Start can install a call or Level1 can
        // index the level list.
        CMwCmdBufferCore_Start();
        MwCmdBufferCore_Get()->CreateBuffers();
        FakeTicks = Seconds(5000.0);
        SystemMemoryMonitor_LastCheckpointTicks = 0;
    }
    void TearDown() override { CMwCmdBufferCore_Stop(); }
    CMwCmdBuffer* Level1() const { return MwCmdBufferCore_Get()->LevelBuffers.Items[1]; }
};

TEST_F(SystemMemoryMonitorStarted, StartInstallsTheCheckpointCallOnce)
{
    CSystemMemoryMonitor* monitor = new CSystemMemoryMonitor();
    monitor->ReadTicks = &ReadFakeTicks;
    monitor->Start();
    // The second Start must find the call already installed; otherwise the count below would be 2.
    monitor->Start();
    EXPECT_EQ(monitor->CheckpointInterval, 1.0f);
    EXPECT_EQ(monitor->CheckHeapInterval, 5.0f);
    ASSERT_EQ(Level1()->GetCmdCount(), 1u);

    monitor->Checkpoints = 1;
    Level1()->Run(0);
    EXPECT_EQ(monitor->Current, &monitor->SnapshotB) << "the buffer's run made a checkpoint";

    // Gone monitor, gone call: the next run neither reaches it nor keeps it.
    delete monitor;
    // A checkpoint would be due again after ten seconds, so a call left behind would work on the
    // deleted monitor.
    FakeTicks += Seconds(10.0);
    EXPECT_EQ(Level1()->Run(0), 0u);
    EXPECT_EQ(Level1()->GetCmdCount(), 0u);
}

TEST_F(SystemMemoryMonitorStarted, MonitorOutlivingTheCoreUninstallsNothing)
{
    CSystemMemoryMonitor monitor;
    monitor.Start();
    CMwCmdFastCall* call = static_cast<CMwCmdFastCall*>(monitor.CheckpointCall.Get());
    // TearDown stops the core once more, so Stop has to accept a core that is already gone. The
    // monitor is destroyed before that, at the end of the test body, with no core to take its call
    // out of.
    CMwCmdBufferCore_Stop();
    EXPECT_FALSE(call->IsInstalled());
    // The stopped core has given up its reference, which leaves the call alive through
    // CheckpointCall alone and keeps this raw pointer valid.
    EXPECT_EQ(call->RefCount, 1u) << "the monitor's own reference";
}

} // namespace
