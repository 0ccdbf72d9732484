// The ends of a run that never reach the run's own end: a stop asked by a
// signal, a failure report, no memory left. The program's hook undoes first
// what the run left unfinished, once, whichever thread ends the run.
#include "ClassicCrash.h"

#include "ClassicLog.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace
{

// The signals that ask a run to stop (an interrupt at the terminal, a build
// tool or the system ending its jobs, the terminal gone), with their names.
struct SStopSignal
{
    int Number;
    const char* Name;
};
constexpr SStopSignal StopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
constexpr u32 StopSignalCount = sizeof(StopSignals) / sizeof(StopSignals[0]);

std::atomic<ClassicCrashRunEndHook> RunEndHook{nullptr};

std::atomic<bool> HookCalled{false};

struct sigaction PreviousStopActions[StopSignalCount] = {};
bool StopActionsInstalled[StopSignalCount] = {};

// Appends text at line[at] within size bytes (the zero kept).
void Append(char* line, size_t size, size_t& at, const char* text)
{
    for (; *text && at + 1 < size; text++)
        line[at++] = *text;
    line[at] = 0;
}

[[noreturn]] void OnStopSignal(int signal)
{
    const int exitCode = 128 + signal;
    ClassicCrash_EndRun(exitCode);
    const char* name = "a signal";
    for (const SStopSignal& stop : StopSignals)
        if (stop.Number == signal)
            name = stop.Name;
    char line[96];
    size_t at = 0;
    Append(line, sizeof(line), at, "[Sys] Stopped by ");
    Append(line, sizeof(line), at, name);
    Append(line, sizeof(line), at, ": the run ends\r\n");
    ClassicLog_EndAbruptly(line);
    at = 0;
    Append(line, sizeof(line), at, "stopped by ");
    Append(line, sizeof(line), at, name);
    Append(line, sizeof(line), at, "\n");
    (void)!write(STDERR_FILENO, line, at);
    _exit(exitCode);
}

} // namespace

void ClassicCrash_SetRunEndHook(ClassicCrashRunEndHook hook)
{
    RunEndHook.store(hook);
}

void ClassicCrash_EndRun(int exitCode)
{
    // A stop signal on this thread must not end the process in the middle of
    // the hook: it then waits (the process ends before it is let through).
    sigset_t stops;
    sigemptyset(&stops);
    for (const SStopSignal& stop : StopSignals)
        sigaddset(&stops, stop.Number);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Another thread that ends the run too waits here for the process to end.
    ClassicCrash_BeginRunEnd();
    // The thread that ends the run and ends it again (its hook failed, or a
    // report follows the end for want of memory) goes on at once.
    if (HookCalled.exchange(true))
        return;
    if (const ClassicCrashRunEndHook hook = RunEndHook.load())
        hook(exitCode);
}

void ClassicCrash_InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // One stop at a time on a thread: a second signal waits for the first end.
    for (const SStopSignal& stop : StopSignals)
        sigaddset(&action.sa_mask, stop.Number);
    for (u32 i = 0; i < StopSignalCount; i++)
    {
        struct sigaction previous = {};
        // A signal the run was started to ignore (nohup, a job in the
        // background) stays ignored.
        if (sigaction(StopSignals[i].Number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        StopActionsInstalled[i] = sigaction(StopSignals[i].Number, &action, &PreviousStopActions[i]) == 0;
    }
}

void ClassicCrash_UninstallStopSignals()
{
    for (u32 i = 0; i < StopSignalCount; i++)
        if (StopActionsInstalled[i])
        {
            sigaction(StopSignals[i].Number, &PreviousStopActions[i], nullptr);
            StopActionsInstalled[i] = false;
        }
}
