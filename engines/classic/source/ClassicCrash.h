#pragma once
// Crash handling: when the program fails it leaves a report in the log for the
// person who ran it (what failed and where, the registers, the code bytes and
// the stack around the failure, the loaded modules) and a copy of the whole log
// under a name that is the same for every crash at the same place, so that
// reports of one fault can be told apart from reports of another.
//
//     ClassicCrash_Install      (by ClassicMainThread_Begin) the fatal signals
//                               SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on
//                               an alternate stack, std::terminate, the
//                               pure-virtual call, the new handler, and the
//                               signals that stop a run (SIGINT, SIGTERM,
//                               SIGHUP: exit code 128 + the signal)
//     ClassicCrash_Report       the full report; ends the process (exit code 1)
//     ClassicCrash_OutOfMemory  the report of a failed allocation
//     ClassicAssert_*           assertions (ClassicAssert.h)
//
// Every line goes through the calling thread's log line and is flushed at
// once, so the report survives the end of the process. The report describes
// the failure with the codes of the engine's crash reports (the table of
// ClassicCrash_GetCodeName): a signal is mapped to the code of the same fault.
//
// Addresses are those of a 64-bit process and are printed with sixteen digits;
// the crash-log name keeps eight: it is the crash place's offset inside its
// module, which stays the same from run to run under address randomisation.
//
// Reading the stack, the code bytes and the frame chain never dereferences a
// pointer directly (ClassicMemoryProbe.h): a broken state ends that part of the
// report with its "End of" line, never the report.

#include "ClassicTypes.h"
#include "FastArray.h"
#include "FastString.h"

class CFastStringInt;
class IClassicCrashDump;

// The codes the report knows, by name.
constexpr u32 ClassicCrashCode_Misalignment = 0x80000002u;
constexpr u32 ClassicCrashCode_Breakpoint = 0x80000003u;
constexpr u32 ClassicCrashCode_SingleStep = 0x80000004u;
constexpr u32 ClassicCrashCode_AccessViolation = 0xC0000005u;
constexpr u32 ClassicCrashCode_PageError = 0xC0000006u;
constexpr u32 ClassicCrashCode_IllegalInstruction = 0xC000001Du;
constexpr u32 ClassicCrashCode_Noncontinuable = 0xC0000025u;
constexpr u32 ClassicCrashCode_InvalidDisposition = 0xC0000026u;
constexpr u32 ClassicCrashCode_ArrayBounds = 0xC000008Cu;
constexpr u32 ClassicCrashCode_FloatDenormal = 0xC000008Du;
constexpr u32 ClassicCrashCode_FloatDivideByZero = 0xC000008Eu;
constexpr u32 ClassicCrashCode_FloatInexact = 0xC000008Fu;
constexpr u32 ClassicCrashCode_FloatInvalid = 0xC0000090u;
constexpr u32 ClassicCrashCode_FloatOverflow = 0xC0000091u;
constexpr u32 ClassicCrashCode_FloatStackCheck = 0xC0000092u;
constexpr u32 ClassicCrashCode_FloatUnderflow = 0xC0000093u;
constexpr u32 ClassicCrashCode_IntegerDivideByZero = 0xC0000094u;
constexpr u32 ClassicCrashCode_IntegerOverflow = 0xC0000095u;
constexpr u32 ClassicCrashCode_PrivilegedInstruction = 0xC0000096u;
constexpr u32 ClassicCrashCode_StackOverflow = 0xC00000FDu;
// abort(): the code of a fatal application exit; it has no name of its own.
constexpr u32 ClassicCrashCode_FatalAppExit = 0x40000015u;

// The registers the report prints.
struct SClassicCrashContext
{
    uintptr_t Rax = 0, Rbx = 0, Rcx = 0, Rdx = 0;
    uintptr_t Rdi = 0, Rsi = 0, Rbp = 0, Rsp = 0, Rip = 0;
};

// One failure: its code, where it happened, the code's parameters (for an
// access violation: 1 for a write, then the address) and the registers.
struct SClassicCrashInfo
{
    u32 Code = 0;
    uintptr_t Address = 0;
    u32 ParamCount = 0;
    uintptr_t Params[2] = {};
    SClassicCrashContext Context;
};

// A loaded module: the program or a shared library, [Start, End).
struct ClassicCrashModule
{
    CFastString Name;
    uintptr_t Start = 0;
    uintptr_t End = 0;
    u32 IsProgram = 0;
};

// The crash-log names: "LogCrash_" + eight hexadecimal digits + ".txt", and
// the two of the runtime's fatal errors.
inline constexpr char ClassicCrash_LogPrefix[] = "LogCrash_";
inline constexpr char ClassicCrash_LogPattern[] = "LogCrash_*.txt";
inline constexpr char ClassicCrash_InvalidParameterLogName[] = "Crash_00000001.txt";
inline constexpr char ClassicCrash_PureVirtualLogName[] = "Crash_00000002.txt";

// Installation, by the main thread's start and end.
void ClassicCrash_Install();
void ClassicCrash_Uninstall();
bool ClassicCrash_IsInstalled();

// The full report of a failure; ends the process with exit code 1.
[[noreturn]] void ClassicCrash_Report(u32 code, const SClassicCrashInfo* info);

// The crash-dump handler (null: none). The System engine registers its own.
void ClassicCrash_SetDumpHandler(IClassicCrashDump* handler);
IClassicCrashDump* ClassicCrash_GetDumpHandler();

// Whether "/computeallshadows" was on the command line at installation.
bool ClassicCrash_HasComputeAllShadows();

// The nesting counter: not 0 while a report runs.
s32 ClassicCrash_GetNesting();
void ClassicCrash_EnterReport();
void ClassicCrash_LeaveReport();

// Stops in the debugger when one is attached; nothing otherwise.
void ClassicCrash_BreakIntoDebugger();

// True on the thread that installed the handlers.
bool ClassicCrash_IsMainThread();

// The end of the run, one thread at a time. The first thread that ends the
// run (a crash report, the end for want of memory) goes on; another that comes
// to end it too waits for the process to end, so that its report never opens a
// crash log in the log's place nor ends the process before the first has put
// the log where it belongs. The thread that ends the run may call it again.
void ClassicCrash_BeginRunEnd();

// The runtime's fatal errors, each followed by the full report.
[[noreturn]] void ClassicCrash_OnInvalidParameter();
[[noreturn]] void ClassicCrash_OnPureVirtualCall();

// The allocation-failure report (returns 0: the allocation fails), and the
// System engine's memory report it starts with when the log has its file.
u32 ClassicCrash_OutOfMemory(u32 size);
// Whether a failed allocation of the engine's containers ends the run after
// its report, as a failed operator new always does: a program turns it on, so
// that no caller goes on with a block it never got. Off by default, for the
// tests and fuzz targets that make allocations fail on purpose.
void ClassicCrash_SetOutOfMemoryEndsRun(bool ends);
// The end of a run that has no memory left: the line in the log, one line on
// standard error, exit code 1.
[[noreturn]] void ClassicCrash_EndRunOutOfMemory(u32 size);
// The same end for a failed operator new, whose size is not known.
[[noreturn]] void ClassicCrash_EndRunOutOfMemoryInNew();
using ClassicCrashMemoryReportFunction = void (*)();
void ClassicCrash_SetMemoryReportFunction(ClassicCrashMemoryReportFunction function);

// The program's hook that undoes what a run left unfinished (null: none),
// for the ends that never reach the run's own: a stop signal, the full
// report, a run without memory. It must be async-signal-safe: no allocation,
// no lock another thread may hold for long.
using ClassicCrashRunEndHook = void (*)(int exitCode);
void ClassicCrash_SetRunEndHook(ClassicCrashRunEndHook hook);
// The end of the run (ClassicCrash_BeginRunEnd: another thread waits for
// the process to end), then the hook, once per process.
void ClassicCrash_EndRun(int exitCode);
// The stop signals (SIGINT, SIGTERM, SIGHUP; one the process was started to
// ignore stays ignored): the hook, then the line "[Sys] Stopped by SIGTERM:
// the run ends" ends the log (ClassicLog_EndAbruptly), "stopped by SIGTERM"
// goes to standard error, and the process exits with 128 + the signal.
void ClassicCrash_InstallStopSignals();
void ClassicCrash_UninstallStopSignals();

// A short back trace of the calling code (up to 16 return addresses, the two
// innermost dropped), and the printer the report shares.
void ClassicCrash_LogBackTrace(bool toLog, bool toDebugger);
void ClassicCrash_PrintBackTrace(const uintptr_t* addresses, u32 count, bool toLog, bool toDebugger);

// Steps of the report, usable on their own.
// The code's name, or "Unknown exception code: %d".
void ClassicCrash_AppendCodeName(CFastString& out, u32 code);
// The exception text (without the other-thread heading).
void ClassicCrash_DescribeException(CFastString& out, u32 code, const SClassicCrashInfo& info);
// The loaded modules, in descending order of Start.
void ClassicCrash_ListModules(CFastArray<ClassicCrashModule>& out);
// The module that holds address, or null.
const ClassicCrashModule* ClassicCrash_FindModule(const CFastArray<ClassicCrashModule>& modules, uintptr_t address);
// The crash site (the first address in the program along the frame chain) and
// its crash-log name "LogCrash_%08X.txt" of its offset inside its module.
uintptr_t ClassicCrash_FindCrashSite(const SClassicCrashInfo& info, const CFastArray<ClassicCrashModule>& modules,
                                     CFastString& outName);
void ClassicCrash_PrintModules(const CFastArray<ClassicCrashModule>& modules);
void ClassicCrash_DumpCode(uintptr_t address);
// When the log has no file: the crash log name in the log's folder, then the
// line "HvkGame". Without a known folder it takes the current folder when
// inCurrentFolder is set, else it opens nothing.
void ClassicCrash_OpenCrashLog(const char* name, bool inCurrentFolder);

// Runs function(argument), answering false when it faulted (a fatal signal on
// this thread) or threw; the fault is then dropped.
bool ClassicCrash_RunGuarded(void (*function)(void*), void* argument);

// "[Sys] Time is <h>h <m>mn <s>s <ms>ms" of the local time.
void ClassicCrash_LogTimeLine();
