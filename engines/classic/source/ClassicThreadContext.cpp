#include "ClassicThreadContext.h"

// One context per thread. Its destructor releases nothing (it has none of its own):
// ClassicThread_End releases what it holds, so a thread that ends without it leaks.
static thread_local CClassicThreadContext ClassicThreadContext_Storage;

CClassicThreadContext* ClassicThreadContext_Get()
{
    CClassicThreadContext* context = &ClassicThreadContext_Storage;
    return context->Info ? context : nullptr;
}

CClassicThreadContext* ClassicThreadContext_GetStorage()
{
    return &ClassicThreadContext_Storage;
}
