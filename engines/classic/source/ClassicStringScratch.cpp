/*
 * Attaches a scratch record to a thread context, detaches it, and finds it again through the
 * calling thread's context.
 */
#include "ClassicStringScratch.h"

#include "ClassicThreadContext.h"

void ClassicStringScratch_Create(CClassicThreadContext* context, bool isMainThread)
{
    // A second record would overwrite the only pointer to the first and leak it.
    if (!context || context->StringScratch)
        return;
    const u32 units = isMainThread ? ClassicStringScratch_MainThreadUnits : ClassicStringScratch_OtherThreadUnits;
    CClassicStringScratch* scratch = new CClassicStringScratch;
    scratch->Text.Reserve(units);
    scratch->Wide.Reserve(units);
    scratch->Wide2.Reserve(units);
    context->StringScratch = scratch;
    context->CurrentWideScratch = &scratch->Wide2;
}

void ClassicStringScratch_Destroy(CClassicThreadContext* context)
{
    if (!context)
        return;
    delete context->StringScratch;
    context->StringScratch = nullptr;
    // This pointed into the record just deleted and would dangle.
    context->CurrentWideScratch = nullptr;
}

CClassicStringScratch* ClassicStringScratch_Get()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    return context ? context->StringScratch : nullptr;
}
