// Installation of the crash handlers, the signal entry, the guard around the
// parts of a report that may fault, and the runtime's fatal errors.
#include "ClassicCrash.h"

#include "ClassicAssert.h"
#include "ClassicLog.h"
#include "ClassicMainThread.h"

#include "windows/WinStandIn.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{

// The fatal signals, each mapped to the report's code of the same fault.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr u32 CrashSignalCount = sizeof(CrashSignals) / sizeof(CrashSignals[0]);

// Room for the report's own frames (formatting, the log, the handler's
// describe calls), also when it reports an overflow of the normal stack.
constexpr size_t AltStackSize = 256 * 1024;

// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t StackOverflowReach = 64 * 1024;

struct SCrashState
{
    bool Installed = false;
    bool ComputeAllShadows = false;
    pid_t MainThreadId = 0;
    IClassicCrashDump* DumpHandler = nullptr;
    struct sigaction Previous[CrashSignalCount] = {};
    stack_t PreviousAltStack = {};
    void* AltStack = nullptr;
    std::terminate_handler PreviousTerminate = nullptr;
    std::new_handler PreviousNewHandler = nullptr;
};

SCrashState State;
std::atomic<s32> Nesting{0};
// Set once a signal report runs: a fault inside it (outside any guard) must
// not start it again.
std::atomic<bool> InSignalReport{false};
thread_local sigjmp_buf* CurrentGuard = nullptr;
// The thread that ends the run, 0 until one does.
std::atomic<pid_t> RunEnder{0};
// How long a thread waits for another to end the run before it ends the
// process itself: an end that hangs must not leave the run hanging too.
constexpr u32 RunEndWaitSeconds = 30;

bool CommandLineHas(const char* word)
{
    const int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[8192];
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
    if (length <= 0)
        return false;
    // The arguments are separated by zeros: search them as one text.
    for (ssize_t i = 0; i < length; i++)
        if (text[i] == 0)
            text[i] = ' ';
    text[length] = 0;
    return std::strstr(text, word) != nullptr;
}

u32 CodeOfSignal(int signal, int signalCode)
{
    switch (signal)
    {
    case SIGSEGV:
        return ClassicCrashCode_AccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? ClassicCrashCode_Misalignment : ClassicCrashCode_PageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? ClassicCrashCode_PrivilegedInstruction
                                                                      : ClassicCrashCode_IllegalInstruction;
    case SIGFPE:
        switch (signalCode)
        {
        case FPE_INTDIV: return ClassicCrashCode_IntegerDivideByZero;
        case FPE_INTOVF: return ClassicCrashCode_IntegerOverflow;
        case FPE_FLTDIV: return ClassicCrashCode_FloatDivideByZero;
        case FPE_FLTOVF: return ClassicCrashCode_FloatOverflow;
        case FPE_FLTUND: return ClassicCrashCode_FloatUnderflow;
        case FPE_FLTRES: return ClassicCrashCode_FloatInexact;
        case FPE_FLTSUB: return ClassicCrashCode_ArrayBounds;
        default: return ClassicCrashCode_FloatInvalid;
        }
    case SIGABRT:
        return ClassicCrashCode_FatalAppExit;
    default:
        return ClassicCrashCode_Noncontinuable;
    }
}

void FillContext(SClassicCrashContext& out, const ucontext_t* context)
{
#if defined(__x86_64__)
    const greg_t* regs = context->uc_mcontext.gregs;
    out.Rax = uintptr_t(regs[REG_RAX]);
    out.Rbx = uintptr_t(regs[REG_RBX]);
    out.Rcx = uintptr_t(regs[REG_RCX]);
    out.Rdx = uintptr_t(regs[REG_RDX]);
    out.Rdi = uintptr_t(regs[REG_RDI]);
    out.Rsi = uintptr_t(regs[REG_RSI]);
    out.Rbp = uintptr_t(regs[REG_RBP]);
    out.Rsp = uintptr_t(regs[REG_RSP]);
    out.Rip = uintptr_t(regs[REG_RIP]);
#else
    (void)out;
    (void)context;
#endif
}

bool IsWriteFault(const ucontext_t* context)
{
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code: the access was a write.
    return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
    return false;
#endif
}

void BuildSignalInfo(SClassicCrashInfo& info, int signal, const siginfo_t* signalInfo, const ucontext_t* context)
{
    info.Code = CodeOfSignal(signal, signalInfo ? signalInfo->si_code : 0);
    if (context)
        FillContext(info.Context, context);
    info.Address = info.Context.Rip;
    if (signal == SIGSEGV && signalInfo)
    {
        const uintptr_t faultAddress = reinterpret_cast<uintptr_t>(signalInfo->si_addr);
        info.ParamCount = 2;
        info.Params[0] = context && IsWriteFault(context) ? 1 : 0;
        info.Params[1] = faultAddress;
        const uintptr_t sp = info.Context.Rsp;
        const uintptr_t distance = faultAddress > sp ? faultAddress - sp : sp - faultAddress;
        if (sp && distance <= StackOverflowReach)
            info.Code = ClassicCrashCode_StackOverflow;
    }
}

void OnFatalSignal(int signal, siginfo_t* signalInfo, void* context)
{
    if (sigjmp_buf* guard = CurrentGuard)
    {
        CurrentGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    ClassicCrash_BeginRunEnd();
    if (InSignalReport.exchange(true))
    {
        static const char text[] = "--- Fault inside the crash report ---\n";
        (void)!write(STDERR_FILENO, text, sizeof(text) - 1);
        _exit(1);
    }
    SClassicCrashInfo info;
    BuildSignalInfo(info, signal, signalInfo, static_cast<const ucontext_t*>(context));
    ClassicCrash_Report(info.Code, &info);
}

// The report of the calling place, for the fatal handlers that are no signal:
// it reads as an access violation at the caller's return address.
[[noreturn]] __attribute__((noinline)) void ReportHere(uintptr_t address)
{
    SClassicCrashInfo info;
    info.Code = ClassicCrashCode_AccessViolation;
    info.Address = address;
    ucontext_t context;
    if (getcontext(&context) == 0)
        FillContext(info.Context, &context);
    info.Context.Rip = address;
    info.Context.Rbp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    ClassicCrash_Report(info.Code, &info);
}

} // namespace

void ClassicCrash_BreakIntoDebugger()
{
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    char text[4096];
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
    if (length <= 0)
        return;
    text[length] = 0;
    const char* tracer = std::strstr(text, "TracerPid:");
    if (tracer && std::atoi(tracer + 10) != 0)
        raise(SIGTRAP);
}

namespace
{

[[noreturn]] void FatalRuntimeError(const char* title, const char* crashLogName, uintptr_t address)
{
    ClassicCrash_BeginRunEnd();
    ClassicCrash_EnterReport();
    if (crashLogName)
        ClassicCrash_OpenCrashLog(crashLogName, true);
    ClassicLog_LogLine("!!!!!!!!!!!!!!!!!!!");
    ClassicLog_LogLine(title);
    // The short back trace only where it is kept: the full report follows.
    CClassicLog* log = ClassicLog_Get();
    if (log && log->IsFileOpen())
        ClassicCrash_LogBackTrace(true, true);
    ClassicLog_LogLine("!!!!!!!!!!!!!!!!!!!");
    ClassicCrash_BreakIntoDebugger();
    ReportHere(address);
}

void OnTerminate()
{
    FatalRuntimeError("RtlUnhandledExceptionFilter call catched:", nullptr,
                      reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

// Operator new calls this when the system has no memory left: after the
// report the process ends, so that no caller ever sees a null object.
void OnNewFailed()
{
    ClassicCrash_BeginRunEnd();
    ClassicCrash_OutOfMemory(0);
    ClassicCrash_EndRunOutOfMemoryInNew();
}

void InstallSignals()
{
    State.AltStack = mmap(nullptr, AltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (State.AltStack == MAP_FAILED)
        State.AltStack = nullptr;
    if (State.AltStack)
    {
        stack_t stack = {};
        stack.ss_sp = State.AltStack;
        stack.ss_size = AltStackSize;
        sigaltstack(&stack, &State.PreviousAltStack);
    }
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    // SA_NODEFER: a fault inside a guarded part of the report must reach the
    // handler again, to end only that part.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (u32 i = 0; i < CrashSignalCount; i++)
        sigaction(CrashSignals[i], &action, &State.Previous[i]);
}

void UninstallSignals()
{
    for (u32 i = 0; i < CrashSignalCount; i++)
        sigaction(CrashSignals[i], &State.Previous[i], nullptr);
    if (State.AltStack)
    {
        sigaltstack(&State.PreviousAltStack, nullptr);
        munmap(State.AltStack, AltStackSize);
        State.AltStack = nullptr;
    }
}

} // namespace

void ClassicCrash_Install()
{
    if (State.Installed)
        return;
    ClassicAssert_Init();
#ifdef TORVU_FUZZ
    // A fuzz build leaves the fatal signals, std::terminate and the new
    // handler to the sanitizers and libFuzzer, which save the failing input.
    return;
#endif
    State.Installed = true;
    State.ComputeAllShadows = CommandLineHas("/computeallshadows");
    State.MainThreadId = gettid();
    // The unwinder is loaded on first use; load it now, not inside a report.
    void* frames[2];
    (void)backtrace(frames, 2);
    InstallSignals();
    ClassicCrash_InstallStopSignals();
    State.PreviousTerminate = std::set_terminate(OnTerminate);
    State.PreviousNewHandler = std::set_new_handler(OnNewFailed);
}

void ClassicCrash_Uninstall()
{
    if (!State.Installed)
        return;
    std::set_new_handler(State.PreviousNewHandler);
    std::set_terminate(State.PreviousTerminate);
    ClassicCrash_UninstallStopSignals();
    UninstallSignals();
    State.Installed = false;
}

bool ClassicCrash_IsInstalled()
{
    return State.Installed;
}

void ClassicCrashHandler_Install()
{
    ClassicCrash_Install();
}

void ClassicCrashHandler_Uninstall()
{
    ClassicCrash_Uninstall();
}

void ClassicCrash_SetDumpHandler(IClassicCrashDump* handler)
{
    State.DumpHandler = handler;
}

IClassicCrashDump* ClassicCrash_GetDumpHandler()
{
    return State.DumpHandler;
}

bool ClassicCrash_HasComputeAllShadows()
{
    return State.ComputeAllShadows;
}

s32 ClassicCrash_GetNesting()
{
    return Nesting.load();
}

void ClassicCrash_EnterReport()
{
    Nesting++;
}

void ClassicCrash_LeaveReport()
{
    Nesting--;
}

void ClassicCrash_BeginRunEnd()
{
    const pid_t self = gettid();
    pid_t ender = 0;
    if (RunEnder.compare_exchange_strong(ender, self) || ender == self)
        return;
    // Only sleeps, which a signal handler may do: the thread that ends the run
    // ends the process meanwhile.
    const timespec tenth = {0, 100000000};
    for (u32 i = 0; i < RunEndWaitSeconds * 10; i++)
        nanosleep(&tenth, nullptr);
    _exit(1);
}

bool ClassicCrash_IsMainThread()
{
    return State.MainThreadId == 0 || gettid() == State.MainThreadId;
}

bool ClassicCrash_RunGuarded(void (*function)(void*), void* argument)
{
    sigjmp_buf guard;
    sigjmp_buf* outer = CurrentGuard;
    if (sigsetjmp(guard, 1) != 0)
    {
        CurrentGuard = outer;
        return false;
    }
    CurrentGuard = &guard;
    bool ok = true;
    try
    {
        function(argument);
    }
    catch (...)
    {
        ok = false;
    }
    CurrentGuard = outer;
    return ok;
}

void ClassicCrash_OnInvalidParameter()
{
    FatalRuntimeError("CRT Invalid Parameter catched:", ClassicCrash_InvalidParameterLogName,
                      reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

void ClassicCrash_OnPureVirtualCall()
{
    FatalRuntimeError("PureVirtualFunction call catched:", ClassicCrash_PureVirtualLogName,
                      reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

// The C++ runtime calls this for a call of a pure virtual function (an object
// used during its construction or after its destruction).
extern "C" void __cxa_pure_virtual()
{
    if (State.Installed)
        ClassicCrash_OnPureVirtualCall();
    static const char text[] = "pure virtual method called\n";
    (void)!write(STDERR_FILENO, text, sizeof(text) - 1);
    std::abort();
}
