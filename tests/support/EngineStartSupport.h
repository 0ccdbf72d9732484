#pragma once
// Once per program, for the programs that run without a test environment
// (fuzz targets, benchmarks): the main thread, the identifier table and the
// classes of the System and Plug engines. Later calls do nothing.

#include "ClassicMainThread.h"
#include "MwId.h"
#include "PlugEngine.h"
#include "SystemEngineClasses.h"

inline void EngineStart_SystemAndPlugOnce()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        return true;
    }();
    (void)started;
}
