/*
 * Formats assertion reports into one shared text buffer and passes them to the log, the debugger
 * output and the backtrace writer. Reports on the main thread first go through a sorted table of
 * sites, whose counts decide which outputs still get the text; other threads skip the table. The
 * lock covers the formatting and the output, since both use the shared buffer. The fatal variant
 * makes an ordinary report first and then starts the crash report with a context built by hand.
 */
#include "ClassicAssert.h"

#include "ClassicCrash.h"
#include "ClassicLock.h"
#include "ClassicLog.h"
#include "FastBuffer.h"

#include "windows/WinStandIn.h"

#include <cstdio>
#include <cstring>

namespace
{

struct SAssertSite
{
    // The pointer is kept, not the text, so it must stay valid as long as the table does, as a
    // string literal does.
    const char* File;
    u32 Line;
    u32 Count;
};

// Counts start at 3 and grow by 2; with the lowest bit cleared, below these
// limits a site is still logged (2 times) and told to the debugger (5 times).
constexpr u32 FirstCount = 3;
constexpr u32 CountStep = 2;
constexpr u32 LogLimit = 6;
constexpr u32 DebuggerLimit = 12;
constexpr u32 TextCapacity = 4096;

CClassicCriticalSection Lock;
bool LockReady = false;
CFastBuffer<SAssertSite> Sites;
char Text[TextCapacity];

bool IsBefore(const SAssertSite& site, const char* file, u32 line)
{
    if (site.Line != line)
        return site.Line < line;
    // Addresses are compared, not characters: the same file name at two addresses makes two sites
    // with separate counts.
    return reinterpret_cast<uintptr_t>(site.File) < reinterpret_cast<uintptr_t>(file);
}

// Sorted by line, then by the file pointer: the first site not before (file, line).
u32 LowerBound(const char* file, u32 line)
{
    // Sites before low sort before the key and sites from high on do not; an empty table gives 0.
    u32 low = 0, high = Sites.Count;
    while (low < high)
    {
        const u32 middle = low + (high - low) / 2;
        if (IsBefore(Sites.Items[middle], file, line))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The site's count after this report (0 when the table could not grow).
u32 CountSite(const char* file, u32 line)
{
    const u32 at = LowerBound(file, line);
    if (at < Sites.Count && Sites.Items[at].File == file && Sites.Items[at].Line == line)
        return Sites.Items[at].Count += CountStep;
    if (!Sites.AddSlot())
        return FirstCount;
    // Moves the tail up one slot, starting at the end so that nothing is overwritten before it is
    // copied; the order LowerBound relies on is kept.
    for (u32 i = Sites.Count - 1; i > at; i--)
        Sites.Items[i] = Sites.Items[i - 1];
    Sites.Items[at] = SAssertSite{file, line, FirstCount};
    return FirstCount;
}

} // namespace

void ClassicAssert_Init()
{
    if (LockReady)
        return;
    ClassicCriticalSection_Init(&Lock);
    LockReady = true;
    Sites.Reserve(1);
}

u32 ClassicAssert_GetSiteCount(const char* file, u32 line)
{
    const u32 at = LowerBound(file, line);
    if (at < Sites.Count && Sites.Items[at].File == file && Sites.Items[at].Line == line)
        return Sites.Items[at].Count;
    return 0;
}

u32 ClassicAssert_Report(const char* file, u32 line, const char* message, const char* calledFromFile,
                         u32 calledFromLine)
{
    bool toLog = true;
    bool toDebugger = true;
    if (ClassicCrash_IsMainThread())
    {
        // Successive reports count 3, 5, 7, which become 2, 4, 6 here: the third is no longer
        // below LogLimit, and the sixth (13, giving 12) reaches DebuggerLimit.
        const u32 count = CountSite(file, line) & ~1u;
        toDebugger = count < DebuggerLimit;
        toLog = count < LogLimit;
    }
    if (ClassicCrash_GetNesting() != 0)
        toLog = false;
    if (!toLog && !toDebugger)
        return 0;

    if (!LockReady)
        ClassicAssert_Init();
    CClassicCriticalSectionScope scope(&Lock);
    int used = std::snprintf(Text, TextCapacity, "Assert Failed in %s Line %d", file ? file : "", s32(line));
    // snprintf returns the length the full text would have had, so used can pass TextCapacity
    // after a cut; without this test the remaining size would wrap to a huge value.
    if (calledFromFile && used >= 0 && u32(used) < TextCapacity)
        used += std::snprintf(Text + used, TextCapacity - used, "\r\n\tCalled from %s line %d", calledFromFile,
                              s32(calledFromLine));
    if (message && used >= 0 && u32(used) < TextCapacity)
        std::snprintf(Text + used, TextCapacity - used, "\r\n\t=> %s", message);

    if (toLog)
        ClassicLog_LogLine(Text);
    if (toDebugger)
    {
        WinDebugOutput_Write(Text);
        ClassicCrash_LogBackTrace(toLog, true);
    }
    else if (toLog)
        ClassicCrash_LogBackTrace(true, false);
    return 0;
}

void ClassicAssert_Fail(const char* file, u32 line, const char* message)
{
    ClassicAssert_Report(file, line, message, nullptr, 0);
    SClassicCrashInfo info;
    info.Code = ClassicCrashCode_AccessViolation;
    // Named after the place of the assertion: the same assertion gives the
    // same crash log from run to run.
    info.Address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    // No fault has filled in a context, so the caller's return address and this function's frame
    // stand for the registers.
    info.Context.Rip = info.Address;
    info.Context.Rbp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    info.Context.Rsp = info.Context.Rbp;
    ClassicCrash_Report(info.Code, &info);
}
