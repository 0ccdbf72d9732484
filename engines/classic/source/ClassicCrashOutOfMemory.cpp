// The report of an allocation that the system could not serve.
#include "ClassicCrash.h"

#include "ClassicLog.h"
#include "ClassicMem.h"
#include "FastStringFormat.h"

#include <csignal>
#include <cstdio>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{

// Each kind of report has its own crash log.
inline constexpr char OutOfPageFileLogName[] = "LogCrash_0000F001.txt";
inline constexpr char InvalidSizeLogName[] = "LogCrash_0000F002.txt";
inline constexpr char FragmentationLogName[] = "LogCrash_0000F003.txt";

constexpr u64 PageFileReserve = 0x4000000u;   // 64 MiB
constexpr u32 LargestSaneRequest = 0xFF00000u; // 255 MiB

ClassicCrashMemoryReportFunction MemoryReport = nullptr;
bool OutOfMemoryEndsRun = false;

u32 MegabytesRoundedUp(u64 bytes)
{
    return u32((bytes + 0xFFFFFu) >> 20);
}

// What the system could still commit: free memory and free swap.
u64 AvailablePageFile()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return ~u64(0);
    return (u64(info.freeram) + u64(info.bufferram) + u64(info.freeswap)) * u64(info.mem_unit);
}

bool LogHasFile()
{
    CClassicLog* log = ClassicLog_Get();
    return log && log->IsFileOpen();
}

void WriteReport(const char* crashLogName, const char* prefix, u64 bytes, const char* suffix)
{
    // A report that lets the run go on opens a crash log only where the log
    // has a folder; otherwise its lines wait in the log for its file.
    ClassicCrash_OpenCrashLog(crashLogName, false);
    CFastString line(prefix);
    FastString_AppendNatural(line, MegabytesRoundedUp(bytes));
    line.Append(suffix);
    ClassicLog_LogLine("------------------------------");
    ClassicLog_LogLine(line.GetText());
    ClassicLog_LogLine("------------------------------");
    if (LogHasFile())
        ClassicCrash_LogBackTrace(true, false);
}

} // namespace

void ClassicCrash_SetMemoryReportFunction(ClassicCrashMemoryReportFunction function)
{
    MemoryReport = function;
}

u32 ClassicCrash_OutOfMemory(u32 size)
{
    ClassicCrash_EnterReport();
    ClassicCrash_BreakIntoDebugger();
    if (LogHasFile() && MemoryReport)
        MemoryReport();
    const u64 available = AvailablePageFile();
    if (available < PageFileReserve)
        WriteReport(OutOfPageFileLogName, "-- MemoryDepletion: OUT OF PAGE FILE ( ", available, " Mb free)");
    if (size > LargestSaneRequest)
        WriteReport(InvalidSizeLogName, "-- MemoryDepletion: INVALID SIZE ( ", size, " Mb alloc)");
    WriteReport(FragmentationLogName, "-- MemoryDepletion: Fragmentation/Memleak ( ", size, " Mb alloc)");
    ClassicCrash_LeaveReport();
    return 0;
}

void ClassicCrash_SetOutOfMemoryEndsRun(bool ends)
{
    OutOfMemoryEndsRun = ends;
}

namespace
{

[[noreturn]] void EndRunWithLine(const char* line, int length)
{
    // One thread ends the run; what it left unfinished is undone before
    // anything that may need memory.
    ClassicCrash_EndRun(1);
    ClassicLog_LogLine("[Sys] Out of memory: the program cannot go on.");
    // A run's own log file takes the place of the log it stands in for, as at
    // every end of a run (the request refused was a large one; closing needs
    // only small blocks).
    if (CClassicLog* log = ClassicLog_Get())
        log->CloseFile();
    if (length > 0)
        (void)!write(2, line, size_t(length));
    _exit(1);
}

} // namespace

void ClassicCrash_EndRunOutOfMemory(u32 size)
{
    // Nothing of the run's own output can be trusted to reach its end: one
    // line says why it stops, written without allocating.
    char line[96];
    const int length = std::snprintf(line, sizeof(line), "out of memory (%u bytes requested): the run ends\n",
                                     unsigned(size));
    EndRunWithLine(line, length < int(sizeof(line)) ? length : int(sizeof(line)) - 1);
}

void ClassicCrash_EndRunOutOfMemoryInNew()
{
    // The new handler is not told the size that operator new was asked for.
    static constexpr char Line[] = "out of memory (operator new could not get a block): the run ends\n";
    EndRunWithLine(Line, int(sizeof(Line) - 1));
}

void ClassicMem_ReportOutOfMemory(u32 size)
{
    if (ClassicCrash_IsInstalled())
    {
        // A run that ends on it is ended by one thread: another whose block
        // is refused meanwhile makes no report of its own.
        if (OutOfMemoryEndsRun)
            ClassicCrash_BeginRunEnd();
        // An allocation that fails inside a report (the report's own lines
        // need memory) starts no report of its own: that would recurse until
        // the stack is gone.
        if (ClassicCrash_GetNesting() > 0)
        {
            if (OutOfMemoryEndsRun)
                ClassicCrash_EndRunOutOfMemory(size);
            return;
        }
        ClassicCrash_OutOfMemory(size);
        if (OutOfMemoryEndsRun)
            ClassicCrash_EndRunOutOfMemory(size);
        return;
    }
    std::fprintf(stderr, "[Mem] Out of memory: %u bytes requested\n", unsigned(size));
}
