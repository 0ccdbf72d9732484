#pragma once
// What the machine is, captured once by the System engine's static start-up
// (CSystemEngine_CaptureInfoOsCpu): OS, memory, processors, CPU clock and CPU
// name. The values feed the system report (a block of "[Sys] " lines written
// when the engine is constructed, only when the log already has its file), the
// memory report (which the out-of-memory handler writes too) and the device
// performance estimate of the display probe.
//
// On this system the Windows sources of the values have Linux counterparts:
// the OS description comes from /etc/os-release and the kernel release, the
// memory from sysinfo and /proc/meminfo, the processors from the affinity
// mask, the CPU kind from uname and CPUID, the CPU name from /proc/cpuinfo.
// There is no screen: its size stays 0.
//
// Main thread, during start-up.

#include "FastString.h"
#include "SystemFile.h"

// CPU kinds.
constexpr u32 SystemCpuKind_Unknown = 0;
constexpr u32 SystemCpuKind_X86 = 1;
constexpr u32 SystemCpuKind_X64 = 4;
// Added to the x86 or x64 kind for these CPUID vendors.
constexpr u32 SystemCpuKind_IntelStep = 1;
constexpr u32 SystemCpuKind_AmdStep = 2;

struct SSystemInfo
{
    s32 OsKind = 0;
    s32 LongOsNameIndex = 0;
    CFastString OsDescription;
    u32 Is64BitOs = 0;
    u32 PhysicalMemoryMB = 0;
    SystemMemoryStatus StartupMemory;
    u32 ProcessorCount = 0;
    u32 ProcessAffinityMask = 0;
    u32 SystemAffinityMask = 0;
    u32 ProcessorsInProcessMask = 0;
    s32 ScreenWidth = 0;
    s32 ScreenHeight = 0;
    u32 CpuKind = SystemCpuKind_Unknown;
    u32 CpuSimdLevel = 0;
    u32 CpuMHz = 0;
    CFastString CpuName;
    uintptr_t MinimumAppAddress = 0;
    uintptr_t MaximumAppAddress = 0;
    u32 IsCaptured = 0;
};

// The captured values (zeros and empty texts before the capture).
const SSystemInfo& SystemInfo_Get();

// The capture; a second call keeps the first capture (the clock measurement
// takes 2 ms). Logs "[Sys] Minimum app. @ = " and "[Sys] Maximum app. @ = ".
// Also makes the memory report the one the out-of-memory handler writes.
void CSystemEngine_CaptureInfoOsCpu();
// The system report; nothing unless the log writes to a file.
void CSystemEngine_LogSystemReport();
// "[Sys] Time since init: <h>h <m>mn <s>s <ms>ms" of the engine timer.
void CSystemEngine_LogTimeSinceInit();
// The time line, the memory status at start-up ("Startup") and now ("Now"),
// and the free memory the allocator holds.
void CSystemEngine_LogMemoryReport();

// Steps of the capture and the report, usable on their own.
// The index into the long OS name table of an OS kind.
s32 SystemInfo_LongOsNameIndex(s32 osKind);
// "Microsoft Windows " + the long name + "(" servicePack ")" when there is one.
void SystemInfo_BuildFallbackOsDescription(CFastString& out, s32 longNameIndex, const CFastString& servicePack);
// productName + "(" detail ")" (detail may be empty), or the fallback without
// a product name; then " 64b" or " 32b".
void SystemInfo_BuildOsDescription(CFastString& out, const CFastString& productName, const CFastString& detail,
                                   s32 osKind, const CFastString& servicePack, bool is64Bit);
// The short OS name of the report's first line.
const char* SystemInfo_ShortOsName(s32 osKind);
// The cycle counter's rate in MHz (truncated), measured against the
// high-resolution clock over a window of the given milliseconds; 0 when it
// cannot be measured.
u32 SystemInfo_MeasureCpuMHz(u32 windowMs);
// The number of bits set.
u32 SystemInfo_CountBits(u32 mask);
// The CPU kind of an architecture (0 unknown, 1 x86, 4 x64) refined by the
// CPUID vendor text.
u32 SystemInfo_CpuKind(u32 architectureKind, const CFastString& vendor);
// The time line's text for elapsed milliseconds.
void SystemInfo_FormatTimeSinceInit(CFastString& out, u64 elapsedMs);
// The memory status now.
void SystemInfo_QueryMemoryStatus(SystemMemoryStatus& out);
