/*
 * Serves the crash handler through one static object that reports the loading stack and turns live
 * nods into text through the shared text dumper.
 */
#include "SystemCrashDump.h"

#include "ClassicCrash.h"
#include "MwNod.h"
#include "NodTextDumper.h"
#include "SystemFid.h"

void CSystemCrashDump::OnCrashCallback()
{
    SystemFidLoadingStack_Report();
}

void CSystemCrashDump::DescribeValue(uintptr_t value, CFastString& line)
{
    CMwNod* nod = reinterpret_cast<CMwNod*>(value);
    // The word can hold any bit pattern, so nothing reads through the pointer before this test;
    // other words leave line unchanged.
    if (!CMwNod_IsValidNod(nod))
        return;
    CNodTextDumper& dumper = NodTextDumper_Get();
    dumper.Output.Clear();
    dumper.DescribeNod(nod);
    line.Append(dumper.Output);
    dumper.Output.Clear();
}

void CSystemCrashDump::BeginDescribe()
{
    NodTextDumper_Get().Enter();
}

void CSystemCrashDump::EndDescribe()
{
    NodTextDumper_Get().Leave();
}

CSystemCrashDump& SystemCrashDump_Get()
{
    static CSystemCrashDump dump;
    return dump;
}

void SystemCrashDump_Install()
{
    ClassicCrash_SetDumpHandler(&SystemCrashDump_Get());
}

void SystemCrashDump_Uninstall()
{
    if (ClassicCrash_GetDumpHandler() == &SystemCrashDump_Get())
        ClassicCrash_SetDumpHandler(nullptr);
}
