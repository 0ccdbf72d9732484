#include "ClassicThread.h"

#include "ClassicFpu.h"
#include "ClassicMem.h"
#include "ClassicStringScratch.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"

#include <new>

// Calls a module's free function on its per-thread data, then forgets both.
static void ClassicThread_ReleaseModuleData(void** data, ClassicThreadContextFreeFunction* freeFunction)
{
    if (*data && *freeFunction)
        (*freeFunction)(*data);
    *data = nullptr;
    *freeFunction = nullptr;
}

void ClassicThread_Begin(const char* name, const ClassicThreadSettings& settings)
{
    CClassicThreadContext* context = ClassicThreadContext_GetStorage();
    // Beginning twice would orphan everything the first begin made.
    if (context->Info)
        return;

    context->Info = new CClassicThreadInfo(name, settings.IsProfiled, settings.IsMainThread);

    // Without a block (none asked for, or out of memory) the allocator serves
    // nothing and its users fall back on empty arrays.
    context->Scratch.Init();
    if (settings.ScratchBytes != 0)
    {
        if (void* block = ClassicMem_Alloc(settings.ScratchBytes))
            context->Scratch.Init(block, settings.ScratchBytes);
    }
    context->ProfilerRecord = nullptr;

    ClassicFpu_Check(nullptr);

    // Text formatting and the class registry make their per-thread data on first use.
    ClassicStringScratch_Create(context, settings.IsMainThread != 0);
}

void ClassicThread_End()
{
    CClassicThreadContext* context = ClassicThreadContext_GetStorage();
    if (!context->Info)
        return;

    ClassicThread_ReleaseModuleData(&context->FormatBuffers, &context->FormatBuffersFree);
    ClassicThread_ReleaseModuleData(&context->ClassLookupCache, &context->ClassLookupCacheFree);
    ClassicStringScratch_Destroy(context);

    ClassicMem_Free(context->Scratch.GetBlock());
    context->Scratch.Init();

    delete context->Info;
    context->Info = nullptr;
}

u32 ClassicThread_Join(WinThread* thread)
{
    if (!thread)
        return 0;
    WinThread_Wait(thread);
    u32 exitCode = 0;
    WinThread_GetExitCode(thread, &exitCode);
    WinThread_Close(thread);
    return exitCode;
}
