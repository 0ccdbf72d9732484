#pragma once
// The start and end of the main thread: the first and the last call of the
// program entry. Between them the main thread has its context ("MainThread"),
// the global log exists, the "C" locale handle is set and the crash handler is
// installed. (The crypto library gets the engine allocator when it is opened,
// at its first use: ClassicCryptoLibrary.h.)
//
//     ClassicMainThread_Begin: context, log, locale, crash handler, random seed
//     ClassicMainThread_End:   crypto cleanup, locale, log, context

#include "ClassicTypes.h"

#include <locale.h>

// seed 0 takes the performance counter as the seed of the C library's generator.
void ClassicMainThread_Begin(u64 seed);
void ClassicMainThread_End();

// The "C" locale used by every text conversion of the engine; the main thread
// also runs under it. Null outside the main thread's lifetime. Written only by
// the main thread's start and end, so any thread may read it in between.
locale_t ClassicMainThread_GetCLocale();

// Filled by other modules: the log module defines the first pair, crash
// handling (ClassicCrash.cpp) the second.
void ClassicGlobalLog_Create();
void ClassicGlobalLog_Destroy();
void ClassicCrashHandler_Install();
void ClassicCrashHandler_Uninstall();
