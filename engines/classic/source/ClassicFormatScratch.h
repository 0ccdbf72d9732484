#pragma once
// The per-thread buffers of text formatting: the printf buffer with its nesting
// counter, the number scratch and two text scratches, and the copy a message
// takes of its destination when the destination is also one of its arguments.
//
// Ownership: the calling thread's context (CClassicThreadContext::FormatBuffers)
// holds them. They are made on the thread's first formatting call (or by
// ClassicFormatScratch_Create) and freed when the thread's context ends
// (ClassicThread_End calls the free function set here) or by
// ClassicFormatScratch_Destroy. A thread without a context has none: the
// formatting functions then fall back to temporary heap storage.
//
// Each scratch holds one value at a time: the number appends use Number, the
// allocator copy uses Text[0], the wide AppendFormat uses Text[1].

#include "ClassicPrintf.h"
#include "FastString.h"
#include "FastStringInt.h"

struct SClassicFormatScratch
{
    char PrintfBuffer[ClassicPrintf_BufferSize];
    u32 PrintfNesting = 0;
    CFastString Number;
    CFastString Text[2];
    CFastStringInt MessageSelf;
};

// Room reserved in the scratch strings.
constexpr u32 ClassicFormatScratch_NumberBytes = 30;
constexpr u32 ClassicFormatScratch_MainTextBytes = 4000;
constexpr u32 ClassicFormatScratch_OtherTextBytes[2] = {256, 64};

// Makes the calling thread's buffers when it has a context and none yet.
void ClassicFormatScratch_Create();
// Frees the calling thread's buffers (they are made again on next use).
void ClassicFormatScratch_Destroy();
// The calling thread's buffers, made on first use; null when the thread has no
// context.
SClassicFormatScratch* ClassicFormatScratch_Get();
