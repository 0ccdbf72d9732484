#pragma once
// Profiling scopes name the heavy operations ("Class::Method" or a module
// name such as "Xml::Parse"). Profiling is switched off in this program: a
// scope records nothing and costs nothing, but the names stay in the code.
//
//     CClassicProfilerScope scope("Xml::Parse"); // ends when it goes out of scope

#include "ClassicTypes.h"

struct CClassicProfilerRecord; // a thread's profiler record; no thread has one

constexpr u32 ClassicProfiler_CategoryNone = 1;

struct CClassicProfilerScope
{
    s32 ScopeIndex = -1; // -1: nothing recorded
    CClassicProfilerRecord* ScopeRecord = nullptr;
    u32 ScopeCategory = ClassicProfiler_CategoryNone;

    CClassicProfilerScope() = default;
    explicit CClassicProfilerScope(const char* name, u32 category = ClassicProfiler_CategoryNone);
    ~CClassicProfilerScope();

    CClassicProfilerScope(const CClassicProfilerScope&) = delete;
    CClassicProfilerScope& operator=(const CClassicProfilerScope&) = delete;
};

void ClassicProfiler_BeginScope(const char* name, u32 category, CClassicProfilerScope& scope);
// Ending a scope twice (explicitly, then by its destructor) is harmless.
void ClassicProfiler_EndScope(CClassicProfilerScope& scope);
void ClassicProfiler_Marker(const char* name, u32 value, void* data);
