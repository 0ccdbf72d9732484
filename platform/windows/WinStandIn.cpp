/*
 * Carries the Windows-style services over to the C++ standard library, pthreads, the POSIX clocks
 * and the floating-point hardware. Locks and condition variables are built in place inside the
 * caller's own records, so Init must come before any use and Delete after the last one. A thread
 * is a heap handle plus a small exit record that the handle and the running thread own together,
 * which lets either go first. The floating-point part translates between one portable word and the
 * separate x87 and SSE registers, or uses fenv on other processors.
 */
#include "WinStandIn.h"

#include <pthread.h>
#include <time.h>

#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

// ---------------------------------------------------------------------------
// Critical sections

static_assert(sizeof(std::recursive_mutex) <= sizeof(WinCriticalSection::Storage));
// Storage is aligned to 8 bytes, so a library whose mutex needs more must stop the build here.
static_assert(alignof(std::recursive_mutex) <= 8);

// The mutex was created in a byte array by placement new; launder turns the array's address into a
// valid pointer to it. The section must be initialised, which is not checked here.
static std::recursive_mutex* WinCriticalSection_Mutex(WinCriticalSection* section)
{
    return std::launder(reinterpret_cast<std::recursive_mutex*>(section->Storage));
}

void WinCriticalSection_Init(WinCriticalSection* section)
{
    // Constructs over whatever the bytes hold, so a live section must be deleted before it is
    // initialised again.
    new (section->Storage) std::recursive_mutex();
    section->IsInitialised = 1;
}

void WinCriticalSection_Delete(WinCriticalSection* section)
{
    // Makes a second Delete, or one on a zero-filled record that was never initialised, do
    // nothing.
    if (!section->IsInitialised)
        return;
    WinCriticalSection_Mutex(section)->~recursive_mutex();
    section->IsInitialised = 0;
}

void WinCriticalSection_Enter(WinCriticalSection* section)
{
    WinCriticalSection_Mutex(section)->lock();
}

void WinCriticalSection_Leave(WinCriticalSection* section)
{
    WinCriticalSection_Mutex(section)->unlock();
}

std::uint32_t WinCriticalSection_TryEnter(WinCriticalSection* section)
{
    // Success by a thread that already owns the section raises its count, so each success needs a
    // Leave of its own.
    return WinCriticalSection_Mutex(section)->try_lock() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Condition variables

static_assert(sizeof(std::condition_variable_any) <= sizeof(WinConditionVariable::Storage));
static_assert(alignof(std::condition_variable_any) <= 8);

static std::condition_variable_any* WinConditionVariable_Get(WinConditionVariable* variable)
{
    return std::launder(reinterpret_cast<std::condition_variable_any*>(variable->Storage));
}

void WinConditionVariable_Init(WinConditionVariable* variable)
{
    new (variable->Storage) std::condition_variable_any();
    variable->IsInitialised = 1;
}

// No thread may start a wait once this begins, and those already waiting must have been woken.
void WinConditionVariable_Delete(WinConditionVariable* variable)
{
    if (!variable->IsInitialised)
        return;
    WinConditionVariable_Get(variable)->~condition_variable_any();
    variable->IsInitialised = 0;
}

// A wait may also end without a wake, and that answers 1 too, so callers should test their own
// condition again in a loop. If the section were entered twice, the single release would leave it
// locked, and no other thread could enter to change that condition.
std::uint32_t WinConditionVariable_Sleep(WinConditionVariable* variable, WinCriticalSection* section, std::uint32_t timeoutMs)
{
    // The wait releases the section once, as a Windows sleep on a critical
    // section does; the caller must hold it exactly once.
    std::recursive_mutex& mutex = *WinCriticalSection_Mutex(section);
    std::condition_variable_any& condition = *WinConditionVariable_Get(variable);
    // Infinite needs its own branch: taken as milliseconds, 0xFFFFFFFF would time out after about
    // 49.7 days.
    if (timeoutMs == WinTimeout_Infinite)
    {
        condition.wait(mutex);
        return 1;
    }
    return condition.wait_for(mutex, std::chrono::milliseconds(timeoutMs)) == std::cv_status::no_timeout ? 1 : 0;
}

void WinConditionVariable_WakeAll(WinConditionVariable* variable)
{
    WinConditionVariable_Get(variable)->notify_all();
}

// ---------------------------------------------------------------------------
// Thread-local storage

static_assert(sizeof(pthread_key_t) <= sizeof(std::uint32_t));

std::uint32_t WinTls_Alloc()
{
    pthread_key_t key;
    // The slot has no destructor, so whatever a thread stores there must be freed by its user
    // before the thread ends.
    if (pthread_key_create(&key, nullptr) != 0)
        return WinTls_OutOfIndexes;
    return static_cast<std::uint32_t>(key);
}

void WinTls_Free(std::uint32_t index)
{
    pthread_key_delete(static_cast<pthread_key_t>(index));
}

void* WinTls_GetValue(std::uint32_t index)
{
    return pthread_getspecific(static_cast<pthread_key_t>(index));
}

std::uint32_t WinTls_SetValue(std::uint32_t index, void* value)
{
    return pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Threads

// What the thread and its handle share: the thread may outlive its handle.
struct WinThreadExit
{
    std::mutex Lock; // guards HasExited and ExitCode
    std::uint32_t HasExited = 0;
    std::uint32_t ExitCode = 0;
};

struct WinThread
{
    std::thread Thread;
    // Created before the thread starts and never null in a handle that WinThread_Create has
    // returned.
    std::shared_ptr<WinThreadExit> Exit;
};

WinThread* WinThread_Create(WinThreadFunction function, void* argument)
{
    WinThread* thread = new (std::nothrow) WinThread;
    if (!thread)
        return nullptr;
    // Making the exit record or starting the thread may throw. The handle then holds no running
    // thread, so it can be deleted and the failure becomes null.
    try
    {
        thread->Exit = std::make_shared<WinThreadExit>();
        // The lambda holds its own reference to the exit record, not to the handle, so it can
        // still store its result after WinThread_Close has deleted the handle. function must not
        // let an exception out, as that would end the whole process.
        thread->Thread = std::thread([exit = thread->Exit, function, argument]() {
            const std::uint32_t code = function(argument);
            std::lock_guard<std::mutex> guard(exit->Lock);
            // Code and flag change under one lock, so a reader that sees HasExited set also gets
            // the final code.
            exit->ExitCode = code;
            exit->HasExited = 1;
        });
    }
    catch (...)
    {
        delete thread;
        return nullptr;
    }
    return thread;
}

void WinThread_Wait(WinThread* thread)
{
    // Returns at once when the thread was already joined or when a thread waits for itself, since
    // joining itself could never finish.
    if (thread->Thread.joinable() && thread->Thread.get_id() != std::this_thread::get_id())
        thread->Thread.join();
}

// Does not wait. While the thread runs, exitCode is left unwritten; after WinThread_Wait from
// another thread the code is available.
std::uint32_t WinThread_GetExitCode(WinThread* thread, std::uint32_t* exitCode)
{
    std::lock_guard<std::mutex> guard(thread->Exit->Lock);
    if (!thread->Exit->HasExited)
        return 0;
    *exitCode = thread->Exit->ExitCode;
    return 1;
}

void WinThread_Close(WinThread* thread)
{
    // Closing the handle does not stop the thread: it runs on by itself.
    if (thread->Thread.joinable())
        thread->Thread.detach();
    delete thread;
}

// ---------------------------------------------------------------------------
// Performance counter

std::uint32_t WinPerformanceCounter_Query(std::int64_t* ticks)
{
    timespec now;
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005. The
    // starting point is arbitrary, so only differences between two readings mean anything.
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    *ticks = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return 1;
}

std::uint32_t WinPerformanceCounter_QueryFrequency(std::int64_t* ticksPerSecond)
{
    *ticksPerSecond = 1000000000;
    return 1;
}

// ---------------------------------------------------------------------------
// Local time

void WinLocalTime_Get(WinSystemTime* time)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm local;
    // If the time cannot be converted, the whole record is zero; month 0 tells it from a real
    // date.
    if (!localtime_r(&seconds, &local))
    {
        std::memset(time, 0, sizeof(*time));
        return;
    }
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    time->Year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time->Month = static_cast<std::uint16_t>(local.tm_mon + 1);
    time->DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    time->Day = static_cast<std::uint16_t>(local.tm_mday);
    time->Hour = static_cast<std::uint16_t>(local.tm_hour);
    time->Minute = static_cast<std::uint16_t>(local.tm_min);
    time->Second = static_cast<std::uint16_t>(local.tm_sec);
    // Cuts off rather than rounds, so the result stays within 0 to 999.
    time->Milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
}

// ---------------------------------------------------------------------------
// Floating-point control word

#if defined(__x86_64__) || defined(__i386__)

// Hardware layouts: x87 control word masks in bits 0-5, precision in bits 8-9,
// rounding in bits 10-11; MXCSR masks in bits 7-12, rounding in bits 13-14.
// The exception bits are in the same order in both units: invalid, denormal,
// zero divide, overflow, underflow, inexact (precision).

struct WinFpuBitPair
{
    std::uint32_t Portable;
    std::uint32_t Hardware; // x87 bit; the MXCSR bit is this one shifted left by 7
};

// A table is needed because the portable bits come in another order. Invalid, for example, is 0x10
// in the portable word, 0x01 in the x87 word and 0x80 in MXCSR.
static const WinFpuBitPair WinFpu_ExceptionBits[] = {
    {WinFpu_MaskInvalid, 0x01}, {WinFpu_MaskDenormal, 0x02}, {WinFpu_MaskZeroDivide, 0x04},
    {WinFpu_MaskOverflow, 0x08}, {WinFpu_MaskUnderflow, 0x10}, {WinFpu_MaskInexact, 0x20},
};

static std::uint16_t WinFpu_ReadX87()
{
    std::uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

static void WinFpu_WriteX87(std::uint16_t word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

static std::uint32_t WinFpu_ReadMxcsr()
{
    std::uint32_t word;
    __asm__ __volatile__("stmxcsr %0" : "=m"(word));
    return word;
}

static void WinFpu_WriteMxcsr(std::uint32_t word)
{
    __asm__ __volatile__("ldmxcsr %0" : : "m"(word));
}

// Rounding codes share one encoding in both units: 0 near, 1 down, 2 up, 3 chop.
static std::uint32_t WinFpu_RoundingFromCode(std::uint32_t code)
{
    // Moves the code to the portable position: 3 becomes 0x300, WinFpu_RoundChop.
    return code << 8;
}

// Merges two registers into one word, so it cannot show where the units differ, for instance when
// only one of them masks an exception.
std::uint32_t WinFpu_GetControlWord()
{
    const std::uint32_t x87 = WinFpu_ReadX87();
    const std::uint32_t mxcsr = WinFpu_ReadMxcsr();
    std::uint32_t word = 0;

    // An exception counts as masked only when both units mask it.
    for (const WinFpuBitPair& bit : WinFpu_ExceptionBits)
        if ((x87 & bit.Hardware) && (mxcsr & (bit.Hardware << 7)))
            word |= bit.Portable;

    // Report a rounding other than nearest from whichever unit has one.
    const std::uint32_t sseRounding = (mxcsr >> 13) & 3;
    // SSE wins when both units have a rounding other than nearest. With SSE at 0 and x87 at 2 the
    // answer is WinFpu_RoundUp.
    const std::uint32_t x87Rounding = (x87 >> 10) & 3;
    word |= WinFpu_RoundingFromCode(sseRounding != 0 ? sseRounding : x87Rounding);

    // Only x87 has a precision setting. Code 3 is full precision; the reserved code 1 is reported
    // the same way.
    switch ((x87 >> 8) & 3)
    {
    case 0: word |= WinFpu_Precision24; break;
    case 2: word |= WinFpu_Precision53; break;
    default: word |= WinFpu_Precision64; break;
    }
    return word;
}

// Starts from the registers themselves and changes only the groups that mask selects. Writing the
// whole merged word back instead would wipe out differences between the units that the caller did
// not ask to change.
std::uint32_t WinFpu_SetControlWord(std::uint32_t value, std::uint32_t mask)
{
    const std::uint32_t word = (WinFpu_GetControlWord() & ~mask) | (value & mask);

    std::uint32_t x87 = WinFpu_ReadX87();
    std::uint32_t mxcsr = WinFpu_ReadMxcsr();
    if (mask & WinFpu_ExceptionMasks)
    {
        for (const WinFpuBitPair& bit : WinFpu_ExceptionBits)
        {
            // An exception outside mask keeps its setting in each unit.
            if (!(mask & bit.Portable))
                continue;
            if (word & bit.Portable)
            {
                x87 |= bit.Hardware;
                mxcsr |= bit.Hardware << 7;
            }
            else
            {
                x87 &= ~bit.Hardware;
                mxcsr &= ~(bit.Hardware << 7);
            }
        }
    }
    if (mask & WinFpu_RoundingControl)
    {
        // The old two-bit field is cleared before the new code goes in. WinFpu_RoundUp, 0x200,
        // gives code 2, which is 0x0800 in the x87 word and 0x4000 in MXCSR.
        const std::uint32_t code = (word & WinFpu_RoundingControl) >> 8;
        x87 = (x87 & ~0x0C00u) | (code << 10);
        mxcsr = (mxcsr & ~0x6000u) | (code << 13);
    }
    if (mask & WinFpu_PrecisionControl)
    {
        // Code 3, full precision, also covers a value with both precision bits set, which matches
        // neither named setting. MXCSR has no such field and is left alone.
        std::uint32_t code = 3;
        if ((word & WinFpu_PrecisionControl) == WinFpu_Precision24)
            code = 0;
        else if ((word & WinFpu_PrecisionControl) == WinFpu_Precision53)
            code = 2;
        x87 = (x87 & ~0x0300u) | (code << 8);
    }
    // The MXCSR status flags were read along with the rest and go back unchanged.
    WinFpu_WriteX87(static_cast<std::uint16_t>(x87));
    WinFpu_WriteMxcsr(mxcsr);
    return WinFpu_GetControlWord();
}

void WinFpu_Reset()
{
    // fninit resets only the x87 unit, so MXCSR needs its own write.
    __asm__ __volatile__("fninit");
    WinFpu_WriteMxcsr(0x1F80); // all masked, flags clear, nearest, no flush to zero
}

#else

// Without access to the hardware words: exceptions stay masked (the C library
// default), precision control does not exist, rounding goes through fenv.

std::uint32_t WinFpu_GetControlWord()
{
    std::uint32_t word = WinFpu_ExceptionMasks | WinFpu_Precision24;
    switch (std::fegetround())
    {
#ifdef FE_DOWNWARD
    case FE_DOWNWARD: word |= WinFpu_RoundDown; break;
#endif
#ifdef FE_UPWARD
    case FE_UPWARD: word |= WinFpu_RoundUp; break;
#endif
#ifdef FE_TOWARDZERO
    case FE_TOWARDZERO: word |= WinFpu_RoundChop; break;
#endif
    default: break;
    }
    return word;
}

std::uint32_t WinFpu_SetControlWord(std::uint32_t value, std::uint32_t mask)
{
    if (mask & WinFpu_RoundingControl)
    {
        // Nearest is also the result for a mode the platform does not define. Other bits in mask
        // have no effect here.
        int mode = FE_TONEAREST;
        switch (value & WinFpu_RoundingControl)
        {
#ifdef FE_DOWNWARD
        case WinFpu_RoundDown: mode = FE_DOWNWARD; break;
#endif
#ifdef FE_UPWARD
        case WinFpu_RoundUp: mode = FE_UPWARD; break;
#endif
#ifdef FE_TOWARDZERO
        case WinFpu_RoundChop: mode = FE_TOWARDZERO; break;
#endif
        default: break;
        }
        std::fesetround(mode);
    }
    return WinFpu_GetControlWord();
}

void WinFpu_Reset()
{
    std::fesetenv(FE_DFL_ENV);
}

#endif

// ---------------------------------------------------------------------------
// Debugger output and message boxes

// One write per line, so that lines from several threads do not interleave.
static void WinStandIn_WriteErrorLine(const char* prefix, const char* text)
{
    const std::size_t length = std::strlen(text);
    // The length test keeps an empty text from reading before its start; such a text prints just
    // the prefix and a newline.
    const bool hasNewLine = length > 0 && text[length - 1] == '\n';
    std::fprintf(stderr, "%s%s%s", prefix, text, hasNewLine ? "" : "\n");
    std::fflush(stderr);
}

void WinDebugOutput_Write(const char* text)
{
    WinStandIn_WriteErrorLine("", text ? text : "");
}

std::uint32_t WinMessageBox_Show(const char* text, const char* caption, std::uint32_t style)
{
    (void)style;
    // The caption goes in front of the text: "Import" and "Failed" print "Import: Failed". A null
    // or empty caption adds no prefix.
    std::string prefix = caption ? caption : "";
    if (!prefix.empty())
        prefix += ": ";
    WinStandIn_WriteErrorLine(prefix.c_str(), text ? text : "");
    return WinMessageBoxResult_Ok;
}
