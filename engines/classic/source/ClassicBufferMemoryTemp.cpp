#include "ClassicBufferMemoryTemp.h"

#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"

namespace {

constexpr u32 PoolCount = 3;

// Constructed empty before any dynamic initialiser runs; each takes its nominal
// capacity the first time it is handed out, so a program that never asks for
// a temporary buffer allocates nothing here.
constinit CClassicBufferMemory PoolBuffers[PoolCount];
constinit bool PoolInUse[PoolCount] = {};

bool IsOnMainThread()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    return context && context->Info && context->Info->IsMainThread;
}

// The pool index of buffer, or PoolCount when it is not a pool buffer.
u32 PoolIndexOf(const CClassicBufferMemory* buffer)
{
    for (u32 i = 0; i < PoolCount; i++)
        if (buffer == &PoolBuffers[i])
            return i;
    return PoolCount;
}

} // namespace

CClassicBufferMemory* ClassicBufferMemory_GetTemp()
{
    if (IsOnMainThread())
    {
        for (u32 i = 0; i < PoolCount; i++)
        {
            if (PoolInUse[i])
                continue;
            CClassicBufferMemory& buffer = PoolBuffers[i];
            PoolInUse[i] = true;
            if (buffer.GetSize() != 0)
                buffer.Reset();
            // Out of memory leaves a smaller buffer that still grows on demand.
            buffer.Reserve(ClassicBufferMemory_TempCapacities[i]);
            return &buffer;
        }
    }
    return new CClassicBufferMemory();
}

void ClassicBufferMemory_ReleaseTemp(CClassicBufferMemory* buffer)
{
    if (!buffer)
        return;
    // Pool buffers are only handed out on the main thread; whatever thread
    // gives one back, it goes back to the pool (it is not a heap object).
    const u32 index = PoolIndexOf(buffer);
    if (index == PoolCount)
    {
        delete buffer;
        return;
    }

    // Between uses a pool buffer keeps exactly its nominal size: one that grew
    // gives the excess back.
    buffer->Reset();
    if (buffer->Capacity > ClassicBufferMemory_TempCapacities[index])
    {
        buffer->Release();
        buffer->Reserve(ClassicBufferMemory_TempCapacities[index]);
    }
    PoolInUse[index] = false;
}
