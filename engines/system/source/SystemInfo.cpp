#include "SystemInfo.h"

#include "ClassicCrash.h"
#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "ClassicTimer.h"
#include "FastStringFormat.h"
#include "MwCmdBufferCore.h"
#include "SystemDisplay.h"
#include "SystemStartup.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{

SSystemInfo Info;

// The long OS names, by index.
constexpr const char* LongOsNames[] = {
    "3.1",   "95",          "98",   "Me", "NT 3.51", "NT 4", "2000", "XP", "Server 2003", "",
    "Vista", "Server 2008", "Seven", "Server 2012", "8", "8.1", "Server 2012 R2", "10", "Server 2016 Preview",
    "10 Unknown", "Unknown",
};

// The short OS names of the report, by OS kind from 2; any other kind is "31".
constexpr const char* ShortOsNames[] = {
    "95",    "98",    "Me",    "NT351", "NT4", "2k",      "XP",           "Srv03",  "Vista", "Srv08",
    "Seven", "Srv12", "8",     "8_1_XXX", "Srv12_R2_XXX", "10_XXX", "Srv16_Pre_XXX", "10_Unknown_XXX", "Unknown",
};

// The CPU clock is the cycle counter's rate against the high-resolution
// clock. Both are read within some tens of nanoseconds of each other, so a
// window of one millisecond already gives the rate to about a part in ten
// thousand; the program's start-up (some milliseconds for a small import)
// does not wait longer for a log value.
constexpr u32 ClockWindowMs = 1;
constexpr u32 ClockReadAttempts = 5;
// The top of the user half of the x86-64 address space, below its last page.
constexpr uintptr_t UserSpaceTop = 0x00007FFFFFFFEFFFull;
constexpr u64 UserSpaceSize = 0x0000800000000000ull;

u32 MegabytesRoundedUp(u64 bytes)
{
    return u32((bytes + 0xFFFFFu) >> 20);
}

// A "key = value" line of a /proc text or os-release: the value after the key.
bool ReadKeyedValue(const char* path, const char* key, char separator, CFastString& out)
{
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    const size_t keyLength = std::strlen(key);
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), file))
    {
        if (std::strncmp(line, key, keyLength) != 0)
            continue;
        const char* at = line + keyLength;
        while (*at == ' ' || *at == '\t')
            at++;
        if (*at != separator)
            continue;
        at++;
        out.Set(at);
        out.TrimLeft(" \t\r\n\"");
        out.TrimRight(" \t\r\n\"");
        found = true;
    }
    std::fclose(file);
    return found;
}

u64 MeminfoBytes(const char* key)
{
    CFastString value;
    if (!ReadKeyedValue("/proc/meminfo", key, ':', value))
        return 0;
    return u64(std::strtoull(value.GetText(), nullptr, 10)) * 1024u;
}

u64 ProcessVirtualBytes()
{
    CFastString value;
    if (!ReadKeyedValue("/proc/self/status", "VmSize", ':', value))
        return 0;
    return u64(std::strtoull(value.GetText(), nullptr, 10)) * 1024u;
}

void CaptureOs()
{
    CFastString servicePack;
    Info.OsKind = CSystemFile::GetOsKind(servicePack);
    CSystemFile::SetRecordedOsKind(Info.OsKind);
    Info.LongOsNameIndex = SystemInfo_LongOsNameIndex(Info.OsKind);
    // The process is 64-bit, so the system is too; a 32-bit build asks.
    Info.Is64BitOs = sizeof(void*) == 8 || CSystemFile::IsWow64() ? 1 : 0;
    CFastString productName;
    ReadKeyedValue("/etc/os-release", "PRETTY_NAME", '=', productName);
    CFastString release;
    utsname names;
    if (uname(&names) == 0)
        release.Set(names.release);
    SystemInfo_BuildOsDescription(Info.OsDescription, productName, release, Info.OsKind, servicePack,
                                  Info.Is64BitOs != 0);
}

void CaptureAddressRange()
{
    Info.MinimumAppAddress = uintptr_t(sysconf(_SC_PAGESIZE));
    if (FILE* file = std::fopen("/proc/sys/vm/mmap_min_addr", "re"))
    {
        unsigned long long lowest = 0;
        if (std::fscanf(file, "%llu", &lowest) == 1 && lowest)
            Info.MinimumAppAddress = uintptr_t(lowest);
        std::fclose(file);
    }
    Info.MaximumAppAddress = UserSpaceTop;
    ClassicLog_LogLinef("[Sys] Minimum app. @ = 0x%016" PRIXPTR, Info.MinimumAppAddress);
    ClassicLog_LogLinef("[Sys] Maximum app. @ = 0x%016" PRIXPTR, Info.MaximumAppAddress);
}

// The low 32 processors, as the report's masks hold them.
u32 MaskOf(const cpu_set_t& set)
{
    u32 mask = 0;
    for (u32 i = 0; i < 32; i++)
        if (CPU_ISSET(i, &set))
            mask |= 1u << i;
    return mask;
}

void CaptureProcessors()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    Info.ProcessorCount = online > 0 ? u32(online) : 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        Info.ProcessAffinityMask = MaskOf(set);
    const u32 count = Info.ProcessorCount < 32 ? Info.ProcessorCount : 32;
    Info.SystemAffinityMask = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    Info.ProcessorsInProcessMask = SystemInfo_CountBits(Info.ProcessAffinityMask);
}

u32 ArchitectureKind()
{
    utsname names;
    if (uname(&names) != 0)
        return SystemCpuKind_Unknown;
    if (std::strcmp(names.machine, "x86_64") == 0)
        return SystemCpuKind_X64;
    if (names.machine[0] == 'i' && std::strcmp(names.machine + 2, "86") == 0)
        return SystemCpuKind_X86;
    return SystemCpuKind_Unknown;
}

void CaptureCpuKind()
{
    // The Windows versions before NT 4 only ran x86 programs.
    const bool oldWindows = Info.OsKind >= SystemOsKind_Win95 && Info.OsKind < SystemOsKind_Nt4;
    const u32 architecture = oldWindows ? SystemCpuKind_X86 : ArchitectureKind();
    if (architecture == SystemCpuKind_Unknown)
        return;
    CFastString vendor;
    if (!CSystemFile::GetCpuVendor(vendor))
    {
        Info.CpuKind = architecture;
        return;
    }
    Info.CpuKind = SystemInfo_CpuKind(architecture, vendor);
    Info.CpuSimdLevel = CSystemFile::GetCpuSimdLevel();
}

u64 ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    u64 ticks = 0;
    ClassicTimer_GetTicks(&ticks);
    return ticks;
#endif
}

// The counter and the clock read as one instant: the clock between two counter
// reads, whose distance bounds the error. Of a few tries the narrowest is
// kept, so that an interruption between the reads does not count.
struct SClockInstant
{
    f64 Cycles = 0.0; // the middle of the two counter reads
    u64 Ticks = 0;
    u64 Width = ~0ull; // counter cycles between the two reads
};

SClockInstant ReadClockInstant()
{
    SClockInstant narrowest;
    for (u32 attempt = 0; attempt < ClockReadAttempts; attempt++)
    {
        u64 ticks = 0;
        const u64 before = ReadCycleCounter();
        ClassicTimer_GetTicks(&ticks);
        const u64 after = ReadCycleCounter();
        if (after - before < narrowest.Width)
            narrowest = {(f64(before) + f64(after)) / 2.0, ticks, after - before};
    }
    return narrowest;
}

// The thread pinned to the first processor of its affinity, because the
// counters of two processors need not agree; false when the affinity cannot
// be read (nothing to restore). Raising the priority needs rights a user does
// not have here: the measurement runs at the process's own priority.
bool PinToFirstProcessor(cpu_set_t& previous)
{
    CPU_ZERO(&previous);
    if (sched_getaffinity(0, sizeof(previous), &previous) != 0)
        return false;
    cpu_set_t first;
    CPU_ZERO(&first);
    for (u32 i = 0; i < CPU_SETSIZE; i++)
        if (CPU_ISSET(i, &previous))
        {
            CPU_SET(i, &first);
            break;
        }
    sched_setaffinity(0, sizeof(first), &first);
    return true;
}

void MeasureCpuClock()
{
    Info.CpuMHz = SystemInfo_MeasureCpuMHz(ClockWindowMs);
}

void CaptureCpuName()
{
    if (!ReadKeyedValue("/proc/cpuinfo", "model name", ':', Info.CpuName) || Info.CpuName.IsEmpty())
        Info.CpuName.Set("Unknown");
    Info.CpuName.TrimLeft(" \t\r\n");
    Info.CpuName.TrimRight(" \t\r\n");
}

void LogSystemMemoryReport()
{
    CSystemEngine_LogMemoryReport();
}

} // namespace

const SSystemInfo& SystemInfo_Get()
{
    return Info;
}

s32 SystemInfo_LongOsNameIndex(s32 osKind)
{
    if (osKind >= 2 && osKind <= 9)
        return osKind - 1;
    if (osKind >= 10 && osKind <= 20)
        return osKind;
    return 0;
}

void SystemInfo_BuildFallbackOsDescription(CFastString& out, s32 longNameIndex, const CFastString& servicePack)
{
    out.Set("Microsoft Windows ");
    const s32 count = s32(sizeof(LongOsNames) / sizeof(LongOsNames[0]));
    out.Append(LongOsNames[longNameIndex >= 0 && longNameIndex < count ? longNameIndex : 0]);
    if (!servicePack.IsEmpty())
    {
        out.Append("(");
        out.Append(servicePack);
        out.Append(")");
    }
}

void SystemInfo_BuildOsDescription(CFastString& out, const CFastString& productName, const CFastString& detail,
                                   s32 osKind, const CFastString& servicePack, bool is64Bit)
{
    if (productName.IsEmpty())
        SystemInfo_BuildFallbackOsDescription(out, SystemInfo_LongOsNameIndex(osKind), servicePack);
    else
    {
        out.Set(productName);
        if (!detail.IsEmpty())
        {
            out.Append("(");
            out.Append(detail);
            out.Append(")");
        }
    }
    out.Append(is64Bit ? " 64b" : " 32b");
}

const char* SystemInfo_ShortOsName(s32 osKind)
{
    const s32 count = s32(sizeof(ShortOsNames) / sizeof(ShortOsNames[0]));
    if (osKind >= 2 && osKind < 2 + count)
        return ShortOsNames[osKind - 2];
    return "31";
}

u32 SystemInfo_MeasureCpuMHz(u32 windowMs)
{
    cpu_set_t previous;
    const bool pinned = PinToFirstProcessor(previous);
    const u64 windowTicks = u64(windowMs) * ClassicTimer_GetFrequency() / 1000u;
    const SClockInstant start = ReadClockInstant();
    // A busy wait rather than a sleep: a sleep's wake-up comes late by an
    // unknown amount, which would only lengthen the start-up.
    u64 now = start.Ticks;
    while (now - start.Ticks < windowTicks)
        ClassicTimer_GetTicks(&now);
    const SClockInstant end = ReadClockInstant();
    if (pinned)
        sched_setaffinity(0, sizeof(previous), &previous);
    const f64 seconds = f64(end.Ticks - start.Ticks) / f64(ClassicTimer_GetFrequency());
    const f64 cycles = end.Cycles - start.Cycles;
    return seconds > 0.0 && cycles > 0.0 ? u32(cycles / seconds / 1000000.0) : 0;
}

u32 SystemInfo_CountBits(u32 mask)
{
    return u32(__builtin_popcount(mask));
}

u32 SystemInfo_CpuKind(u32 architectureKind, const CFastString& vendor)
{
    if (architectureKind == SystemCpuKind_Unknown)
        return SystemCpuKind_Unknown;
    if (vendor.IsEqual("GenuineIntel"))
        return architectureKind + SystemCpuKind_IntelStep;
    if (vendor.IsEqual("AuthenticAMD"))
        return architectureKind + SystemCpuKind_AmdStep;
    return architectureKind;
}

void SystemInfo_FormatTimeSinceInit(CFastString& out, u64 elapsedMs)
{
    const u64 seconds = elapsedMs / 1000;
    out.Clear();
    FastString_AppendFormat(out, "[Sys] Time since init: %" PRIu64 "h %" PRIu64 "mn %" PRIu64 "s %" PRIu64 "ms",
                            seconds / 3600, (seconds / 60) % 60, seconds % 60, elapsedMs % 1000);
}

void SystemInfo_QueryMemoryStatus(SystemMemoryStatus& out)
{
    out = SystemMemoryStatus();
    struct sysinfo system = {};
    if (sysinfo(&system) != 0)
        return;
    const u64 unit = system.mem_unit ? system.mem_unit : 1;
    out.TotalPhysical = u64(system.totalram) * unit;
    out.AvailablePhysical = MeminfoBytes("MemAvailable");
    if (!out.AvailablePhysical)
        out.AvailablePhysical = (u64(system.freeram) + u64(system.bufferram)) * unit;
    out.TotalPageFile = out.TotalPhysical + u64(system.totalswap) * unit;
    out.AvailablePageFile = out.AvailablePhysical + u64(system.freeswap) * unit;
    out.TotalVirtual = UserSpaceSize;
    const u64 used = ProcessVirtualBytes();
    out.AvailableVirtual = used < UserSpaceSize ? UserSpaceSize - used : 0;
    if (out.TotalPhysical)
        out.MemoryLoad = u32(100 - out.AvailablePhysical * 100 / out.TotalPhysical);
}

void CSystemEngine_CaptureInfoOsCpu()
{
    CClassicProfilerScope scope("CSystemEngine::CaptureInfoOsCpu");
    ClassicCrash_SetMemoryReportFunction(&LogSystemMemoryReport);
    if (Info.IsCaptured)
    {
        CaptureAddressRange();
        return;
    }
    CaptureOs();
    SystemInfo_QueryMemoryStatus(Info.StartupMemory);
    Info.PhysicalMemoryMB = MegabytesRoundedUp(Info.StartupMemory.TotalPhysical);
    CaptureAddressRange();
    CaptureProcessors();
    CaptureCpuKind();
    MeasureCpuClock();
    CaptureCpuName();
    Info.IsCaptured = 1;
}

void CSystemEngine_LogTimeSinceInit()
{
    const CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    CFastString line;
    SystemInfo_FormatTimeSinceInit(line, core ? MwTimer_GetElapsedMs(&core->Timer) : 0);
    ClassicLog_LogLine(line.GetText());
}

void CSystemEngine_LogMemoryReport()
{
    CSystemEngine_LogTimeSinceInit();
    CSystemFile::LogMemoryStatus(Info.StartupMemory, "Startup");
    SystemMemoryStatus now;
    SystemInfo_QueryMemoryStatus(now);
    CSystemFile::LogMemoryStatus(now, "Now");
    // The allocator's free memory stands for the largest free heap block.
    const struct mallinfo2 heap = mallinfo2();
    CFastString line("[Sys] Largest committed free block size = ");
    FastString_AppendNatural(line, u32((u64(heap.fordblks) + 1023u) / 1024u));
    line.Append(" Kb");
    ClassicLog_LogLine(line.GetText());
}

void CSystemEngine_LogSystemReport()
{
    CClassicLog* log = ClassicLog_Get();
    if (!log || !log->IsFileOpen())
        return;
    if (Info.OsKind != 0)
        ClassicLog_LogLinef("[Sys] Windows version = %s", SystemInfo_ShortOsName(Info.OsKind));
    CSystemEngine_LogTimeSinceInit();
    ClassicLog_LogLinef("[Sys] Os = %s", Info.OsDescription.GetText());
    CFastString line("[Sys] Cpu = ");
    line.Append(Info.CpuName);
    line.Append(" @ ");
    FastString_AppendNatural(line, Info.CpuMHz);
    line.Append("MHz (bench)   (Nb=");
    FastString_AppendNatural(line, Info.ProcessorCount);
    line.Append(")");
    ClassicLog_LogLine(line.GetText());
    ClassicLog_LogLinef("[Sys] SSE2 = %u%s", Info.CpuSimdLevel > 1 ? 1u : 0u,
                        Info.CpuKind >= SystemCpuKind_X64 ? "  x64=1" : "");
    line.Set("[Sys] Physical memory = ");
    FastString_AppendNatural(line, Info.PhysicalMemoryMB);
    line.Append(" Mb");
    ClassicLog_LogLine(line.GetText());
    const SSystemDisplayRecord& display = SystemDisplay_Get();
    ClassicLog_LogLinef("[Sys] Windows GDI resolution = %ux%ux%ub", display.MinOutputWidth, display.MinOutputHeight,
                        8u * display.BytesPerPixel);
    ClassicLog_LogLinef("[Sys] ExeChecksum = 0x%08X", CSystemEngine_GetExeChecksum());
    CSystemEngine_LogMemoryReport();
}
