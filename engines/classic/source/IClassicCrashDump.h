#pragma once
// IClassicCrashDump: what an engine adds to the crash report. One object may be
// registered (ClassicCrash_SetDumpHandler); the report calls it at fixed points
// and guards every call, so a handler that faults only loses its own part.
//
//     OnCrashCallback      after the back trace: the engine's own lines
//     OnVideoLibraryCrash  the crash happened inside the video library
//     BeginDescribe,       around each stack word the report has not met
//     DescribeValue,       before: the handler may append to the word's line
//     EndDescribe          what the value points to, if it knows it
//     OnCrashLogCopied     the log was copied to the crash log at that path
//
// The defaults do nothing, so a handler overrides only what it knows.

#include "ClassicTypes.h"

class CFastString;
class CFastStringInt;

class IClassicCrashDump
{
public:
    virtual ~IClassicCrashDump();
    virtual void OnCrashCallback();
    virtual void OnVideoLibraryCrash();
    virtual void DescribeValue(uintptr_t value, CFastString& line);
    virtual void BeginDescribe();
    virtual void EndDescribe();
    virtual void OnCrashLogCopied(const CFastStringInt& crashLogPath);
};
