#pragma once
// CMwCmdBufferCore: the process's one command-buffer core. It owns the command
// buffers (37 level buffers, 5 special buffers and the high-frequency buffer),
// the timing state of the engine's frame and the high-frequency sections.
//
// In this program there is no frame loop: the core is started and its buffers
// are made at start-up, engines install commands, and the core is stopped at
// the end. Long operations (loads, mip-map computation) enter and leave
// high-frequency sections, which may give the high-frequency buffer a turn at
// most every 10 ms; the core starts disabled and nothing enables it, so the
// sections only count their depth.
//
// Ownership: the core owns its buffers and deletes them in Stop; the buffers
// own their commands' references. The global core is made by static
// initialisation and destroyed by static destruction.
//
// Threads: the main thread only. Sections entered on another thread that has
// begun (a loading thread) are ignored; there are no locks.

#include "FastArray.h"
#include "MwNod.h"
#include "MwTimer.h"

class CMwCmdBuffer;

// The four timing words: the second is the list count of each special buffer.
struct SMwCmdTimingSettings
{
    u32 Word0 = 10;
    u32 SpecialBufferListCount = 1;
    u32 Word2 = 100;
    u32 Word3 = 1;
};

constexpr u32 MwCmdBufferCore_LevelBufferCount = 37;
constexpr u32 MwCmdBufferCore_SpecialBufferCount = 5;

// The performance counter as the core reads it.
using MwCmdBufferCoreTickSource = void (*)(u64* ticks);

class CMwCmdBufferCore : public CMwNod
{
    MW_DECLARE_CLASS(CMwCmdBufferCore, CMwNod)
public:
    // Not running, not enabled, no buffers; the timer reset and the clock bound
    // to it at rate 1.
    CMwCmdBufferCore();
    // Stops the core when it still runs or still has buffers.
    ~CMwCmdBufferCore() override;

    // The buffers: 37 level buffers, 5 special buffers with the settings' list
    // count each, the high-frequency buffer; the clock stops (rate 0). Once: a
    // core that has buffers keeps them.
    void CreateBuffers();
    // Pause, then every buffer deleted (the high-frequency buffer after one
    // last run of its list 0), the owned nod deleted; no longer running.
    void Stop();
    // When enabled: disabled, the high-frequency section left, and the status
    // text "CMwCmdBufferCore Paused" announced. Nothing otherwise.
    void Pause();

    // High-frequency sections, counted on the main thread (or a thread without
    // context) while the core runs; ignored otherwise. Entering may give the
    // high-frequency buffer its turn (TickHighFreq).
    void EnterHighFreqSection(u32 callsPerTurn);
    void LeaveHighFreqSection();
    // Enter, then leave: for loops that have no section of their own.
    void PulseHighFreq(u32 callsPerTurn);
    // Inside a section of an enabled core: every callsPerTurn-th call runs the
    // high-frequency buffer, at most once per 10 ms (0: every call, untimed).
    void TickHighFreq(u32 callsPerTurn);

    // The four timing words, or their defaults for null.
    void SetTimingSettings(const SMwCmdTimingSettings* settings);

    // Fields after those of CMwNod, in order.
    u32 FrameWords0[4] = {};   // frame-step state
    f32 FrameReal0 = 0.0f;
    u32 FrameWord250 = 250;    // read by the frame step only
    CFastArray<CMwCmdBuffer*> LevelBuffers;   // owned
    CFastArray<CMwCmdBuffer*> SpecialBuffers; // owned
    CMwCmdBuffer* HighFreqBuffer = nullptr;   // owned
    u32 IsRunning = 0;
    u32 IsEnabled = 0;
    u32 FrameWords1[4] = {};   // the first is cleared by CreateBuffers
    f32 PeriodEstimated = 20.0f;
    f32 PeriodSmoothing = 0.6f;
    f32 DeltaSmoothed = 0.0f;
    f32 DeltaSmoothing = 0.25f;
    u64 HighFreqLastTicks = 0;
    s32 HighFreqDepth = 0;
    u32 HighFreqCounter = 0;
    u32 HighFreqBusy = 0;
    MwTimerRecord Timer;
    MwClockRecord Clock;
    u32 FrameWord1 = 1;
    u32 FrameWord2 = 0;
    u32 IsLagForbidden = 0;
    SMwCmdTimingSettings TimingSettings;
    CMwNod* OwnedNod = nullptr; // deleted by Stop when set

    // Where the high-frequency turn reads the performance counter
    // (ClassicTimer_GetTicks); a test gives the core a clock of its own, so
    // that the 10 ms rule is checked without waiting.
    MwCmdBufferCoreTickSource ReadTicks;
};

// The global core.
CMwCmdBufferCore* MwCmdBufferCore_Get();
// The program entry's start (right after the engine main object) and stop (at
// the end of the run) of the global core.
void CMwCmdBufferCore_Start();
void CMwCmdBufferCore_Stop();

// The high-frequency turn's interval in counter ticks: 10 ms, computed once.
u64 MwCmdBufferCore_GetHighFreqInterval();
