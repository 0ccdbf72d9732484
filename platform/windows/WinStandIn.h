#pragma once
// Our own small stand-ins for the Windows services the engine calls on: critical
// sections, condition variables, thread-local storage, threads, the performance
// counter, local time, the floating-point control word, debugger output and
// message boxes. They keep the Windows behaviour the engine relies on (critical
// sections are recursive, the counter never goes backwards) and nothing more.
//
// On Linux a message box and a debugger-output text each become a line on
// standard error: the importer runs unattended, so nothing may wait for a click.

#include <cstdint>

// ---------------------------------------------------------------------------
// Critical sections: recursive locks whose lifetime is explicit (Init before
// the first Enter, Delete after the last Leave), so that a zero-filled global
// record can be set up at run time as the engine expects.

struct WinCriticalSection
{
    // Room for a std::recursive_mutex, constructed by Init and destroyed by
    // Delete. Kept opaque so that this header does not pull in <mutex>.
    alignas(8) unsigned char Storage[64];
    std::uint32_t IsInitialised;
};

void WinCriticalSection_Init(WinCriticalSection* section);
void WinCriticalSection_Delete(WinCriticalSection* section);
void WinCriticalSection_Enter(WinCriticalSection* section);
void WinCriticalSection_Leave(WinCriticalSection* section);
// 1 when the calling thread now holds the section (it may already have held it).
std::uint32_t WinCriticalSection_TryEnter(WinCriticalSection* section);

// ---------------------------------------------------------------------------
// Condition variables, used with a critical section the caller has entered once.

struct WinConditionVariable
{
    // Room for a std::condition_variable_any, constructed by Init, destroyed by Delete.
    alignas(8) unsigned char Storage[128];
    std::uint32_t IsInitialised;
};

constexpr std::uint32_t WinTimeout_Infinite = 0xFFFFFFFFu;

void WinConditionVariable_Init(WinConditionVariable* variable);
void WinConditionVariable_Delete(WinConditionVariable* variable);
// Leaves the section, waits for a wake or the timeout (milliseconds, or
// WinTimeout_Infinite), enters the section again. 0 when the wait timed out.
std::uint32_t WinConditionVariable_Sleep(WinConditionVariable* variable, WinCriticalSection* section, std::uint32_t timeoutMs);
void WinConditionVariable_WakeAll(WinConditionVariable* variable);

// ---------------------------------------------------------------------------
// Thread-local storage slots holding one pointer each (null until set).

constexpr std::uint32_t WinTls_OutOfIndexes = 0xFFFFFFFFu;

std::uint32_t WinTls_Alloc(); // WinTls_OutOfIndexes when no slot is left
void WinTls_Free(std::uint32_t index);
void* WinTls_GetValue(std::uint32_t index);
std::uint32_t WinTls_SetValue(std::uint32_t index, void* value); // 0 on failure

// ---------------------------------------------------------------------------
// Threads. A handle is owned by the caller until WinThread_Close; the thread
// itself may still run after its handle is closed.

struct WinThread;
using WinThreadFunction = std::uint32_t (*)(void* argument);

WinThread* WinThread_Create(WinThreadFunction function, void* argument); // null on failure
void WinThread_Wait(WinThread* thread);                                   // waits without limit
// 1 and the exit code once the thread has returned; 0 while it still runs.
std::uint32_t WinThread_GetExitCode(WinThread* thread, std::uint32_t* exitCode);
void WinThread_Close(WinThread* thread);

// ---------------------------------------------------------------------------
// Performance counter: the monotonic clock, counted in nanoseconds (1 GHz).
// Both answer 0 on failure, as the Windows queries do.

std::uint32_t WinPerformanceCounter_Query(std::int64_t* ticks);
std::uint32_t WinPerformanceCounter_QueryFrequency(std::int64_t* ticksPerSecond);

// ---------------------------------------------------------------------------
// Calendar form of a time, as the Windows SYSTEMTIME (month 1-12, day of week
// 0 = Sunday): the local time here, file times in the file-system layer.

struct WinSystemTime
{
    std::uint16_t Year;
    std::uint16_t Month;
    std::uint16_t DayOfWeek;
    std::uint16_t Day;
    std::uint16_t Hour;
    std::uint16_t Minute;
    std::uint16_t Second;
    std::uint16_t Milliseconds;
};

void WinLocalTime_Get(WinSystemTime* time);

// ---------------------------------------------------------------------------
// Floating-point control word, in the C runtime's portable encoding (not the
// hardware's): exception masks, rounding control and x87 precision control.
// On x86 both the x87 unit and SSE are read and written; elsewhere only what
// the C library's fenv exposes.

constexpr std::uint32_t WinFpu_MaskInexact = 0x00000001u;
constexpr std::uint32_t WinFpu_MaskUnderflow = 0x00000002u;
constexpr std::uint32_t WinFpu_MaskOverflow = 0x00000004u;
constexpr std::uint32_t WinFpu_MaskZeroDivide = 0x00000008u;
constexpr std::uint32_t WinFpu_MaskInvalid = 0x00000010u;
constexpr std::uint32_t WinFpu_MaskDenormal = 0x00080000u;
constexpr std::uint32_t WinFpu_ExceptionMasks = 0x0008001Fu;

constexpr std::uint32_t WinFpu_RoundNear = 0x00000000u;
constexpr std::uint32_t WinFpu_RoundDown = 0x00000100u;
constexpr std::uint32_t WinFpu_RoundUp = 0x00000200u;
constexpr std::uint32_t WinFpu_RoundChop = 0x00000300u;
constexpr std::uint32_t WinFpu_RoundingControl = 0x00000300u;

constexpr std::uint32_t WinFpu_Precision64 = 0x00000000u;
constexpr std::uint32_t WinFpu_Precision53 = 0x00010000u;
constexpr std::uint32_t WinFpu_Precision24 = 0x00020000u;
constexpr std::uint32_t WinFpu_PrecisionControl = 0x00030000u;

std::uint32_t WinFpu_GetControlWord();
// Changes the bits under mask to those of value; returns the new control word.
std::uint32_t WinFpu_SetControlWord(std::uint32_t value, std::uint32_t mask);
// Resets the unit to its start-up state: all exceptions masked and cleared,
// rounding to nearest, full x87 precision.
void WinFpu_Reset();

// ---------------------------------------------------------------------------
// Debugger output and message boxes: a line on standard error each.

void WinDebugOutput_Write(const char* text);

constexpr std::uint32_t WinMessageBox_Ok = 0x00000000u;
constexpr std::uint32_t WinMessageBox_IconError = 0x00000010u;
constexpr std::uint32_t WinMessageBox_IconWarning = 0x00000030u;
constexpr std::uint32_t WinMessageBoxResult_Ok = 1u;

// Nobody can answer on this platform: the box counts as confirmed (OK).
std::uint32_t WinMessageBox_Show(const char* text, const char* caption, std::uint32_t style);
