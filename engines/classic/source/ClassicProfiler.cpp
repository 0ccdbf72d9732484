#include "ClassicProfiler.h"

// Profiling is switched off: scopes and markers record nothing. Keep these
// bodies free of allocation and locks, since heavy operations call them in loops.

CClassicProfilerScope::CClassicProfilerScope(const char* name, u32 category)
{
    ClassicProfiler_BeginScope(name, category, *this);
}

CClassicProfilerScope::~CClassicProfilerScope()
{
    ClassicProfiler_EndScope(*this);
}

void ClassicProfiler_BeginScope(const char* name, u32 category, CClassicProfilerScope& scope)
{
    (void)name;
    (void)category;
    scope.ScopeIndex = -1;
    scope.ScopeRecord = nullptr;
    scope.ScopeCategory = ClassicProfiler_CategoryNone;
}

void ClassicProfiler_EndScope(CClassicProfilerScope& scope)
{
    (void)scope;
}

void ClassicProfiler_Marker(const char* name, u32 value, void* data)
{
    (void)name;
    (void)value;
    (void)data;
}
