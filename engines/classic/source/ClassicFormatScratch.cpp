/*
 * Makes the formatting buffers on demand and hangs them on the thread's context as an untyped
 * pointer, paired with the function that can delete them under their real type. Destroy clears
 * both fields after freeing, so a later Get starts afresh.
 */
#include "ClassicFormatScratch.h"

#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"

namespace
{

void FreeScratch(void* data)
{
    delete static_cast<SClassicFormatScratch*>(data);
}

SClassicFormatScratch* MakeScratch(const CClassicThreadContext& context)
{
    SClassicFormatScratch* scratch = new SClassicFormatScratch;
    // A context without Info counts as another thread: its Text buffers get 256 and 64 bytes
    // instead of 4000 each.
    const bool isMain = context.Info && context.Info->IsMainThread;
    scratch->Number.Reserve(ClassicFormatScratch_NumberBytes, false);
    for (u32 i = 0; i < 2; i++)
        scratch->Text[i].Reserve(isMain ? ClassicFormatScratch_MainTextBytes : ClassicFormatScratch_OtherTextBytes[i],
                                 false);
    return scratch;
}

} // namespace

void ClassicFormatScratch_Create()
{
    ClassicFormatScratch_Get();
}

void ClassicFormatScratch_Destroy()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context || !context->FormatBuffers)
        return;
    FreeScratch(context->FormatBuffers);
    context->FormatBuffers = nullptr;
    context->FormatBuffersFree = nullptr;
}

SClassicFormatScratch* ClassicFormatScratch_Get()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context)
        return nullptr;
    if (!context->FormatBuffers)
    {
        context->FormatBuffers = MakeScratch(*context);
        context->FormatBuffersFree = FreeScratch;
    }
    return static_cast<SClassicFormatScratch*>(context->FormatBuffers);
}
