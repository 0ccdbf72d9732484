#include "ClassicMainThread.h"

#include "ClassicHash.h"
#include "ClassicMem.h"
#include "ClassicPrintf.h"
#include "ClassicRandom.h"
#include "ClassicThread.h"
#include "ClassicTimer.h"

#include <openssl/crypto.h>

// Any constant serves: it only spreads the seed's bits before seeding.
static constexpr u32 ClassicMainThread_RandomHashSeed = 0x2F6B1C3Du;

static bool ClassicMainThread_IsRunning = false;

// The one "C" locale object of the process, shared with the text formatting.
locale_t ClassicMainThread_GetCLocale()
{
    return ClassicLocale_C();
}

// The main thread itself runs under the "C" locale object, so that conversions
// on it never see the user's regional settings, whatever the process locale is.
static void ClassicMainThread_UseCLocale()
{
    if (locale_t locale = ClassicLocale_C())
        uselocale(locale);
}

static void ClassicMainThread_LeaveCLocale()
{
    uselocale(LC_GLOBAL_LOCALE);
}

// The crypto library's memory functions, routed through the engine allocator
// so that its out-of-memory handling covers them. Sizes that do not fit in
// 32 bits are asked as 0xFFFFFFFF, which the allocator refuses.
static u32 ClassicMainThread_CryptoSize(size_t size)
{
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(size);
}

static void* ClassicMainThread_CryptoAlloc(size_t size, const char* file, int line)
{
    (void)file;
    (void)line;
    return ClassicMem_Alloc(ClassicMainThread_CryptoSize(size));
}

static void* ClassicMainThread_CryptoRealloc(void* block, size_t size, const char* file, int line)
{
    (void)file;
    (void)line;
    return ClassicMem_Realloc(block, ClassicMainThread_CryptoSize(size));
}

static void ClassicMainThread_CryptoFree(void* block, const char* file, int line)
{
    (void)file;
    (void)line;
    ClassicMem_Free(block);
}

static void ClassicMainThread_SeedRandom(u64 seed)
{
    if (seed == 0)
        ClassicTimer_GetTicks(&seed);
    // The 8 seed bytes little-endian, so that a given seed means the same everywhere.
    u8 bytes[8];
    for (u32 i = 0; i < 8; ++i)
        bytes[i] = u8(seed >> (8 * i));
    ClassicRandom_Seed(Classic_MurmurHash2(bytes, sizeof(bytes), ClassicMainThread_RandomHashSeed));
}

void ClassicMainThread_Begin(u64 seed)
{
    if (ClassicMainThread_IsRunning)
        return;
    ClassicMainThread_IsRunning = true;

    ClassicThread_Begin("MainThread", ClassicThread_MainSettings);
    ClassicGlobalLog_Create();
    ClassicMainThread_UseCLocale();
    // Refused (harmlessly) once the crypto library has allocated anything: its
    // blocks must all come from one allocator.
    CRYPTO_set_mem_functions(ClassicMainThread_CryptoAlloc, ClassicMainThread_CryptoRealloc,
                             ClassicMainThread_CryptoFree);
    ClassicCrashHandler_Install();
    ClassicMainThread_SeedRandom(seed);
}

void ClassicMainThread_End()
{
    if (!ClassicMainThread_IsRunning)
        return;
    ClassicMainThread_IsRunning = false;

    ClassicCrashHandler_Uninstall();
    OPENSSL_thread_stop();
    ClassicMainThread_LeaveCLocale();
    ClassicGlobalLog_Destroy();
    ClassicThread_End();
}
