/*
 * Owns the engine's command buffers and decides when the high-frequency one gets a turn.
 * CreateBuffers fills the arrays, CMwCmdBufferCore_Start just raises the running flag, and Stop
 * pauses, deletes and clears. Entering a section raises the depth and calls TickHighFreq, which
 * runs list 0 once depth, enabled flag, call count and elapsed time allow it. The free functions
 * at the end act on one global core.
 */
#include "MwCmdBufferCore.h"

#include "ClassicFpu.h"
#include "ClassicProfiler.h"
#include "ClassicStatus.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "ClassicTimer.h"
#include "FastString.h"
#include "MwCmdBuffer.h"
#include "MwMemberTable.h"

namespace {

// Sections count on the main thread, and on a thread that never began (no
// context); a loading thread's calls are ignored.
bool IsSectionThread()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    return !context || !context->Info || context->Info->IsMainThread;
}

void DeleteBuffers(CFastArray<CMwCmdBuffer*>& buffers)
{
    for (CMwCmdBuffer* buffer : buffers)
        delete buffer;
    // Leaves the count at 0, so that CreateBuffers can fill the array again and the destructor
    // does not stop a core already stopped.
    buffers.Free();
}

bool MakeBuffers(CFastArray<CMwCmdBuffer*>& buffers, u32 count)
{
    if (!buffers.SetCount(count))
        return false;
    for (u32 i = 0; i < count; i++)
        buffers.Items[i] = new CMwCmdBuffer();
    return true;
}

} // namespace

CMwCmdBufferCore::CMwCmdBufferCore() : ReadTicks(&ClassicTimer_GetTicks)
{
    MwTimer_Reset(&Timer);
    MwClock_Init(&Clock, &Timer, 1.0f);
}

CMwCmdBufferCore::~CMwCmdBufferCore()
{
    if (IsRunning || LevelBuffers.Count || SpecialBuffers.Count || HighFreqBuffer || OwnedNod)
        Stop();
}

MW_DEFINE_CLASS(CMwCmdBufferCore, 0x01020000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CMwCmdBufferCore);

void CMwCmdBufferCore::CreateBuffers()
{
    // A second call would orphan the first buffers and the commands in them.
    if (LevelBuffers.Count || SpecialBuffers.Count || HighFreqBuffer)
        return;
    MakeBuffers(LevelBuffers, MwCmdBufferCore_LevelBufferCount);
    // The list count is read here, so settings have to be in place before the buffers are made to
    // shape them.
    if (MakeBuffers(SpecialBuffers, MwCmdBufferCore_SpecialBufferCount))
        for (CMwCmdBuffer* buffer : SpecialBuffers)
            buffer->SetListCount(TimingSettings.SpecialBufferListCount);
    HighFreqBuffer = new CMwCmdBuffer();
    HighFreqLastTicks = 0;
    MwClock_SetRate(&Clock, 0.0f);
    FrameWords1[0] = 0;
}

void CMwCmdBufferCore::Stop()
{
    // Comes before IsRunning is cleared, because LeaveHighFreqSection does nothing on a core that
    // is not running.
    Pause();
    DeleteBuffers(LevelBuffers);
    DeleteBuffers(SpecialBuffers);
    if (HighFreqBuffer)
    {
        // Its commands get one last turn: what they flush is not lost.
        HighFreqBuffer->Run(0);
        delete HighFreqBuffer;
        HighFreqBuffer = nullptr;
    }
    if (OwnedNod)
    {
        delete OwnedNod;
        OwnedNod = nullptr;
    }
    IsRunning = 0;
}

void CMwCmdBufferCore::Pause()
{
    if (!IsEnabled)
        return;
    IsEnabled = 0;
    LeaveHighFreqSection();
    ClassicStatus_GetText().Set("CMwCmdBufferCore Paused");
    ClassicStatus_Notify();
}

void CMwCmdBufferCore::EnterHighFreqSection(u32 callsPerTurn)
{
    if (!IsSectionThread() || !IsRunning)
        return;
    HighFreqDepth++;
    TickHighFreq(callsPerTurn);
}

void CMwCmdBufferCore::LeaveHighFreqSection()
{
    if (!IsSectionThread() || !IsRunning)
        return;
    HighFreqDepth--;
}

void CMwCmdBufferCore::PulseHighFreq(u32 callsPerTurn)
{
    if (!IsSectionThread() || !IsRunning)
        return;
    EnterHighFreqSection(callsPerTurn);
    LeaveHighFreqSection();
}

void CMwCmdBufferCore::TickHighFreq(u32 callsPerTurn)
{
    // The busy flag stops re-entry: a command run below may enter a section itself, and a nested
    // run would reset the position of the pass under way.
    if (HighFreqDepth <= 0 || !IsEnabled || HighFreqBusy)
        return;
    HighFreqCounter++;
    // With callsPerTurn 3, two calls return here and the third goes on; with 0 or 1 each call goes
    // on.
    if (HighFreqCounter < callsPerTurn)
        return;
    HighFreqCounter = 0;
    if (callsPerTurn != 0)
    {
        u64 now = 0;
        ReadTicks(&now);
        // The call counter is already back at 0, so a turn refused for time waits for callsPerTurn
        // more calls: with 4, a refusal on the fourth call means the next try is the eighth.
        // Exactly one interval is still too early.
        if (now - HighFreqLastTicks <= MwCmdBufferCore_GetHighFreqInterval())
            return;
        // Untimed turns (callsPerTurn 0) leave this alone and so do not delay the next timed one.
        HighFreqLastTicks = now;
    }
    HighFreqBusy = 1;
    {
        CClassicProfilerScope scope("highfreq");
        if (HighFreqBuffer)
            HighFreqBuffer->Run(0);
    }
    // Commands may have run foreign code that changed the floating-point unit.
    ClassicFpu_Check("HighFreq");
    HighFreqBusy = 0;
}

void CMwCmdBufferCore::SetTimingSettings(const SMwCmdTimingSettings* settings)
{
    TimingSettings = settings ? *settings : SMwCmdTimingSettings();
}

u64 MwCmdBufferCore_GetHighFreqInterval()
{
    // A counter of 10,000,000 ticks per second gives 100,000 ticks; the fraction is cut off.
    static const u64 interval = u64(f64(ClassicTimer_GetFrequency()) * 0.01);
    return interval;
}

namespace {
// Made by static initialisation, as the engine's first timings expect a reset
// timer; destroyed by static destruction (which stops it if the program did not).
CMwCmdBufferCore GlobalCore;
} // namespace

CMwCmdBufferCore* MwCmdBufferCore_Get()
{
    return &GlobalCore;
}

void CMwCmdBufferCore_Start()
{
    GlobalCore.IsRunning = 1;
}

void CMwCmdBufferCore_Stop()
{
    GlobalCore.Stop();
}

// Members: the timer's and the clock's values, read only; the frame step's
// timings.
MW_BEGIN_MEMBERS(CMwCmdBufferCore)
    MW_MEMBER(0, Bool, "IsEnabled", IsEnabled, MwMemberFlags_ReadOnly),
    MW_MEMBER(1, Natural, "ComputerTime", Timer.CurrentMs, MwMemberFlags_ReadOnly),
    MW_MEMBER(2, Natural, "HumanTime", Timer.CurrentMs, MwMemberFlags_ReadOnly),
    MW_MEMBER(3, Natural, "GameTime", Clock.GameTime, MwMemberFlags_ReadOnly),
    MW_MEMBER(4, Natural, "SimulationTime", Clock.GameTime, MwMemberFlags_ReadOnly),
    MW_MEMBER(5, Real, "SimulationRelativeSpeed", Clock.Rate, MwMemberFlags_ReadOnly),
    MW_MEMBER(6, Real, "PeriodEstimated", PeriodEstimated, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Real, "DeltaSmoothed", DeltaSmoothed, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(8, "PeriodSmoothing", PeriodSmoothing, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER_REAL_RANGE(9, "DeltaSmoothing", DeltaSmoothing, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER(10, Bool, "IsLagForbidden", IsLagForbidden, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CMwCmdBufferCore);
