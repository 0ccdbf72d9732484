#pragma once
// Assertions: states that must not happen. The report names the source and
// the line; a site that fires again and again is reported only its first few
// times, so that a loop of assertions does not flood the log:
//
//     main thread: logged the first 2 times, sent to the debugger output the
//                  first 5 times (counted per file and line)
//     other threads: always both
//     while a crash report runs: never logged
//
// ClassicAssert_Fail reports and then ends the process through the full crash
// report (ClassicCrash.h); it is for branches that must never run:
//
//     ClassicAssert_Fail("source\\SystemEngine", __LINE__, "dead code (2015-09-25) still in use...");

#include "ClassicTypes.h"

// Sets up the lock and the site table; done by the crash handler's installation.
void ClassicAssert_Init();

// Reports an assertion; always 0. calledFromFile (with its line) and message
// may be null.
u32 ClassicAssert_Report(const char* file, u32 line, const char* message, const char* calledFromFile,
                         u32 calledFromLine);

// Reports the assertion, then the full crash report ends the process.
[[noreturn]] void ClassicAssert_Fail(const char* file, u32 line, const char* message);

// How often the site was reported on the main thread, in the table's own
// count (3 for the first time, 2 more each further time); 0 for a new site.
u32 ClassicAssert_GetSiteCount(const char* file, u32 line);

// Invariants: what an algorithm's own steps guarantee about their result (a
// sort's ranks are a permutation of the input, packed rectangles do not
// overlap), checked where a broken step would otherwise write wrong bytes
// silently. CLASSIC_INVARIANT(condition) ends the process through
// ClassicAssert_Fail, naming the condition, when it does not hold in a build
// without NDEBUG (Debug, and the sanitizer build of the tests). Release builds
// compile the condition but never evaluate it, so it must have no side effects,
// and it may cost what a thorough check costs. Input a caller may get wrong is
// refused, never checked through this.
#ifdef NDEBUG
#define CLASSIC_INVARIANT(condition) ((void)sizeof(!(condition)))
#else
#define CLASSIC_INVARIANT(condition) \
    ((condition) ? (void)0 : ClassicAssert_Fail(__FILE__, __LINE__, "invariant broken: " #condition))
#endif
