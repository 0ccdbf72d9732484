#pragma once
// CSystemCrashDump: the System engine's part of the crash report. The engine
// registers it with the crash handler when it is added (and removes it when it
// goes); the report then gets:
//
//     OnCrashCallback  the loading stack: the files being loaded when the
//                      program failed (SystemFidLoadingStack_Report)
//     DescribeValue    for a stack word that is a live nod, its description
//                      by the diagnostic text dumper (NodTextDumper.h), one
//                      level deeper (BeginDescribe / EndDescribe)
//
// Values are tested with the set of live nods, never by reading them.

#include "IClassicCrashDump.h"

class CSystemCrashDump : public IClassicCrashDump
{
public:
    void OnCrashCallback() override;
    void DescribeValue(uintptr_t value, CFastString& line) override;
    void BeginDescribe() override;
    void EndDescribe() override;
};

// The engine's one handler object.
CSystemCrashDump& SystemCrashDump_Get();
// Registers it with the crash handler / removes it when it is the one registered.
void SystemCrashDump_Install();
void SystemCrashDump_Uninstall();
