#pragma once
// CSystemMemoryMonitor: periodic memory checkpoints taken while the command
// buffers run. The System engine creates one when it is added, starts it, and
// deletes it when it is removed.
//
// Two timed activities, both off at construction and never switched on by this
// program: a heap-consistency check (at most every CheckHeapInterval seconds)
// and a checkpoint (at most every CheckpointInterval seconds) that compares two
// snapshots of recorded blocks. With both off, a run of its fast call only reads
// the clock.
//
// Ownership: the monitor owns its texts, its block array and one counted
// reference on its fast call (uninstalled when the monitor goes). The blocks of
// the snapshot lists belong to whatever records them (an allocator hook; this
// program has none), so the monitor never frees them.

#include "FastArray.h"
#include "FastString.h"
#include "MwNod.h"
#include "MwNodRef.h"

// One recorded block of a snapshot list.
struct SSystemMemoryBlock
{
    SSystemMemoryBlock* Next = nullptr;
    u32 Size = 0; // bytes
};

struct SSystemMemorySnapshot
{
    SSystemMemoryBlock* Head = nullptr;
    u32 ByteTotal = 0;
    u32 BlockCount = 0;
};

// The object a checkpoint hands its snapshots to when a report was requested.
// The System engine would own one; this program never gives it one.
class ISystemLeakReport
{
public:
    virtual ~ISystemLeakReport() = default;
    virtual void ReportCheckpoint(const SSystemMemoryBlock* currentBlocks, const SSystemMemorySnapshot* previous,
                                  const SSystemMemorySnapshot* current) = 0;
};
// Null by default.
void SystemMemoryMonitor_SetLeakReport(ISystemLeakReport* report);

// The event counter a checkpoint takes and resets (counted by an allocator
// hook; nothing counts in this program).
void SystemMemoryMonitor_CountEvent();
u32 SystemMemoryMonitor_GetEventCount();

// The last heap check and the last checkpoint, in performance-counter ticks,
// shared by every monitor.
extern u64 SystemMemoryMonitor_LastHeapCheckTicks;
extern u64 SystemMemoryMonitor_LastCheckpointTicks;

// Where a monitor reads the performance counter (ClassicTimer_GetTicks); a
// test gives it a clock of its own.
using SystemMemoryMonitorTickSource = void (*)(u64* ticks);

class CSystemMemoryMonitor : public CMwNod
{
    MW_DECLARE_CLASS(CSystemMemoryMonitor, CMwNod)
public:
    CSystemMemoryMonitor();
    // Uninstalls and releases the fast call; frees the texts and the array.
    ~CSystemMemoryMonitor() override;

    // Installs DoCheckpoint as a fast call in level buffer 1 of the
    // command-buffer core (once), and sets the intervals: 1 s between
    // checkpoints, 5 s between heap checks.
    void Start();
    // The fast call: the heap check and the checkpoint when they are on and
    // their time has come.
    void DoCheckpoint();

    // Fields after those of CMwNod, in order.
    u32 CheckHeap = 0;
    f32 CheckHeapInterval = 0.0f;  // seconds
    u32 Checkpoints = 0;
    f32 CheckpointInterval = 0.0f; // seconds
    u32 Reserved = 0;
    SSystemMemorySnapshot SnapshotA;
    SSystemMemorySnapshot SnapshotB;
    SSystemMemorySnapshot* Current = &SnapshotA;
    SSystemMemorySnapshot* Previous = &SnapshotB;
    u32 ReportRequested = 0;
    u32 TotalBytes = 0;   // sum of Current's block sizes at the last checkpoint
    u32 CurrentBytes = 0; // Current's byte total
    u32 EventCount = 0;   // the event counter at the last checkpoint
    s32 CountDelta = 0;   // Current's block count minus Previous's
    CFastString TotalText; // the three values above in hexadecimal
    CFastString BytesText;
    CFastString DeltaText;
    u32 Setting0 = 2;
    u32 Setting1 = 15;
    f32 LongestCheckpoint = 0.0f; // seconds
    u32 Setting2 = 16;
    CFastArray<u32> Blocks;

    // The fast call installed by Start (counted), and the monitor's clock.
    CMwNodRef CheckpointCall;
    SystemMemoryMonitorTickSource ReadTicks;

private:
    void RunCheckpoint(u64 now);
};
