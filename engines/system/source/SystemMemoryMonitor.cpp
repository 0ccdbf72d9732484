/*
 * Runs timed memory checks from the command buffers: Start installs DoCheckpoint as a fast call,
 * which compares the clock with the ticks of the last heap check and the last checkpoint. Those
 * two marks and the event counter are shared by all monitors, so a checkpoint in one also delays
 * the next in another and takes the events counted for both. RunCheckpoint swaps the snapshots,
 * derives the totals from the new current one and may hand both to the leak report.
 */
#include "SystemMemoryMonitor.h"

#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "ClassicTimer.h"
#include "MwCmdFastCall.h"

#include <cinttypes>

namespace {

ISystemLeakReport* LeakReport = nullptr;
u32 EventCounter = 0;

// The level buffer the System engine's per-frame calls live in.
constexpr u32 SystemMemoryMonitor_BufferIndex = 1;

f32 SecondsBetween(u64 from, u64 to)
{
    // The signed difference turns a reading earlier than the mark into a negative time instead of
    // a huge positive one.
    return ClassicTimer_TicksToSeconds(s64(to - from));
}

} // namespace

u64 SystemMemoryMonitor_LastHeapCheckTicks = 0;
u64 SystemMemoryMonitor_LastCheckpointTicks = 0;

void SystemMemoryMonitor_SetLeakReport(ISystemLeakReport* report)
{
    LeakReport = report;
}

void SystemMemoryMonitor_CountEvent()
{
    EventCounter++;
}

u32 SystemMemoryMonitor_GetEventCount()
{
    return EventCounter;
}

CSystemMemoryMonitor::CSystemMemoryMonitor() : ReadTicks(&ClassicTimer_GetTicks)
{
}

CSystemMemoryMonitor::~CSystemMemoryMonitor()
{
    // The call must never reach this monitor again, even if a buffer that
    // still lists it runs before it lets it go.
    if (CMwCmdFastCall* call = static_cast<CMwCmdFastCall*>(CheckpointCall.Get()))
    {
        call->Target = nullptr;
        call->Uninstall();
    }
}

MW_DEFINE_CLASS(CSystemMemoryMonitor, 0x0B006000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CSystemMemoryMonitor);

void CSystemMemoryMonitor::Start()
{
    // A second Start keeps the installed call and just sets the intervals again.
    if (!CheckpointCall)
    {
        CMwCmdFastCall* call = CMwCmdFastCall_Create(
            this, &MwCmdFastCall_Thunk<CSystemMemoryMonitor, &CSystemMemoryMonitor::DoCheckpoint>,
            SystemMemoryMonitor_BufferIndex);
        CheckpointCall.Set(call);
        call->Install();
    }
    CheckpointInterval = 1.0f;
    CheckHeapInterval = 5.0f;
}

void CSystemMemoryMonitor::DoCheckpoint()
{
    u64 now = 0;
    ReadTicks(&now);
    if (CheckHeap && SecondsBetween(SystemMemoryMonitor_LastHeapCheckTicks, now) > CheckHeapInterval)
    {
        // Marks where the heap-consistency check runs; the check itself
        // belongs to a debugging heap this program does not use.
        CClassicProfilerScope scope("CSystemMemoryMonitor::_CrtCheckMemory");
        SystemMemoryMonitor_LastHeapCheckTicks = now;
    }
    if (Checkpoints && SecondsBetween(SystemMemoryMonitor_LastCheckpointTicks, now) > CheckpointInterval)
    {
        CClassicProfilerScope scope("CSystemMemoryMonitor::DoCheckpoint");
        RunCheckpoint(now);
    }
}

void CSystemMemoryMonitor::RunCheckpoint(u64 now)
{
    SystemMemoryMonitor_LastCheckpointTicks = now;
    u64 start = 0;
    ReadTicks(&start);

    // The pointers trade places and the contents stay, so the snapshot that was current last time
    // becomes the base of the count delta.
    SSystemMemorySnapshot* const swap = Current;
    Current = Previous;
    Previous = swap;

    TotalBytes = 0;
    for (const SSystemMemoryBlock* block = Current->Head; block; block = block->Next)
        TotalBytes += block->Size;
    CurrentBytes = Current->ByteTotal;
    EventCount = EventCounter;
    EventCounter = 0;
    // With 3 blocks now and 5 before, the unsigned difference wraps to FFFFFFFE, the cast makes it
    // -2, and its 64-bit text is FFFFFFFFFFFFFFFE.
    CountDelta = s32(Current->BlockCount - Previous->BlockCount);

    // 64-bit hexadecimal texts; the delta is widened with its sign.
    FastString_Format(TotalText, "%" PRIX64, u64(TotalBytes));
    FastString_Format(BytesText, "%" PRIX64, u64(CurrentBytes));
    FastString_Format(DeltaText, "%" PRIX64, u64(s64(CountDelta)));

    u64 end = 0;
    ReadTicks(&end);
    const f32 spent = SecondsBetween(start, end);
    if (spent > LongestCheckpoint)
        LongestCheckpoint = spent;

    if (ReportRequested)
    {
        // Cleared even without a report object, so one request yields at most one report; the
        // report's own time is outside LongestCheckpoint.
        ReportRequested = 0;
        if (LeakReport)
            LeakReport->ReportCheckpoint(Current->Head, Previous, Current);
    }
}
