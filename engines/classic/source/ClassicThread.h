#pragma once
// Setting up and tearing down the calling thread's context (ClassicThreadContext.h).
// Every thread that runs engine code calls ClassicThread_Begin first and
// ClassicThread_End last; the main thread does so through ClassicMainThread_Begin
// and ClassicMainThread_End (ClassicMainThread.h).

#include "ClassicTypes.h"
#include "windows/WinStandIn.h"

// The description of a thread to start.
struct ClassicThreadSettings
{
    u32 ScratchBytes; // size of the block given to the context's Scratch allocator (0 = none)
    u32 IsProfiled;
    u32 IsMainThread;
};

// The main thread's description: a 1 MiB scratch, not profiled, main.
constexpr ClassicThreadSettings ClassicThread_MainSettings = {0x100000, 0, 1};

// Sets up the calling thread's context: its info (name and flags, the log line),
// the scratch allocator, the floating-point control word and the string scratch.
// A thread that has already begun keeps the context it has.
void ClassicThread_Begin(const char* name, const ClassicThreadSettings& settings);

// Frees everything Begin and the thread's later use made (formatting buffers,
// class-lookup cache, string scratch, scratch block, info). Nothing when the
// thread never began.
void ClassicThread_End();

// Waits without limit for the thread, reads its exit code, closes the handle and
// returns the code.
u32 ClassicThread_Join(WinThread* thread);
