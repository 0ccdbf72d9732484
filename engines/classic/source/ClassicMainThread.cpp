#include "ClassicMainThread.h"

#include "ClassicCryptoLibrary.h"
#include "ClassicHash.h"
#include "ClassicMem.h"
#include "ClassicPrintf.h"
#include "ClassicRandom.h"
#include "ClassicThread.h"
#include "ClassicTimer.h"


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
    ClassicCrashHandler_Install();
    ClassicMainThread_SeedRandom(seed);
}

void ClassicMainThread_End()
{
    if (!ClassicMainThread_IsRunning)
        return;
    ClassicMainThread_IsRunning = false;

    ClassicCrashHandler_Uninstall();
    ClassicCryptoLibrary_StopThread();
    ClassicMainThread_LeaveCLocale();
    ClassicGlobalLog_Destroy();
    ClassicThread_End();
}
