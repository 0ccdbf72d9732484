#pragma once
// CClassicThreadInfo: a thread's name and flags, its log line and two scratch
// strings. Made by ClassicThread_Begin and deleted by ClassicThread_End; the
// thread's context (CClassicThreadContext::Info) points at it in between.

#include "ClassicTypes.h"
#include "FastString.h"
#include "FastStringInt.h"

// Room reserved for the log line, so that logging does not allocate in the common case.
constexpr u32 ClassicThreadInfo_LineCapacity = 4000;

class CClassicThreadInfo
{
public:
    CClassicThreadInfo(const char* name, u32 isProfiled, u32 isMainThread);
    ~CClassicThreadInfo();

    CClassicThreadInfo(const CClassicThreadInfo&) = delete;
    CClassicThreadInfo& operator=(const CClassicThreadInfo&) = delete;

    CFastString Name;
    u32 IsProfiled;
    // Tested by everything that behaves differently off the main thread
    // (temporary-buffer pool, loaders, containers, scratch sizes).
    u32 IsMainThread;
    // The thread's log line (see ClassicLog.h), reserved to 4000 characters.
    CFastString Line;
    // Free for the thread's own use; empty at start.
    CFastString ScratchText;
    CFastStringInt ScratchTextInt;
};
