#pragma once
// CClassicThreadContext: the per-thread record of every thread that runs engine
// code, one block of thread-local storage per thread. ClassicThread_Begin sets
// it up and ClassicThread_End tears it down (ClassicThread.h); between the two
// ClassicThreadContext_Get answers it, outside it answers null, and code on such
// a thread must not log or format.
//
// Ownership: the context owns Info and the block under Scratch. The other
// members belong to the modules that fill them, which the context only carries:
// - StringScratch / CurrentWideScratch: the string module's scratch strings,
//   made by ClassicStringScratch_Create and freed by ClassicStringScratch_Destroy
//   (both called from Begin and End);
// - FormatBuffers: text formatting's buffers, created lazily by that module,
//   which also sets FormatBuffersFree; End calls it when set;
// - ClassLookupCache: the class registry's per-thread lookup cache, with the
//   same lazily-created, freed-by-End pattern.
// Nothing here is shared between threads, so nothing here takes a lock.

#include "ClassicTypes.h"
#include "FastLinearAllocator.h"

class CClassicThreadInfo;
class CFastStringInt;
struct CClassicStringScratch;
struct CClassicProfilerRecord;

using ClassicThreadContextFreeFunction = void (*)(void* data);

struct CClassicThreadContext
{
    // The thread's name and flags; null before ClassicThread_Begin and after ClassicThread_End.
    CClassicThreadInfo* Info = nullptr;
    // Works inside a malloc block of the size given at ClassicThread_Begin (none for 0).
    CFastLinearAllocator Scratch;
    // No thread is profiled in this program: always null.
    CClassicProfilerRecord* ProfilerRecord = nullptr;

    // The string module's per-thread scratch strings, and the one of them in use
    // as the current wide scratch.
    CClassicStringScratch* StringScratch = nullptr;
    CFastStringInt* CurrentWideScratch = nullptr;

    // Text formatting's printf buffer and formatting scratch, made on first use.
    void* FormatBuffers = nullptr;
    ClassicThreadContextFreeFunction FormatBuffersFree = nullptr;

    // The class registry's lookup cache, made on first use.
    void* ClassLookupCache = nullptr;
    ClassicThreadContextFreeFunction ClassLookupCacheFree = nullptr;
};

// The calling thread's context, or null when the thread has not begun (or has ended).
CClassicThreadContext* ClassicThreadContext_Get();

// The calling thread's storage whether or not it has begun. Only ClassicThread
// uses it, to set the context up and tear it down.
CClassicThreadContext* ClassicThreadContext_GetStorage();
