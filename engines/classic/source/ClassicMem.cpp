#include "ClassicMem.h"

#include <cstdlib>

static ClassicMemOutOfMemoryHook s_OutOfMemoryHook = nullptr;

static void* ClassicMem_SystemMalloc(u32 size)
{
    return std::malloc(size);
}

static ClassicMemSystemAlloc s_SystemAlloc = ClassicMem_SystemMalloc;

ClassicMemOutOfMemoryHook ClassicMem_SetOutOfMemoryHook(ClassicMemOutOfMemoryHook hook)
{
    const ClassicMemOutOfMemoryHook previous = s_OutOfMemoryHook;
    s_OutOfMemoryHook = hook;
    return previous;
}

ClassicMemSystemAlloc ClassicMem_SetSystemAlloc(ClassicMemSystemAlloc alloc)
{
    const ClassicMemSystemAlloc previous = s_SystemAlloc;
    s_SystemAlloc = alloc ? alloc : ClassicMem_SystemMalloc;
    return previous;
}

void* ClassicMem_Alloc(u32 size)
{
    if (size >= ClassicMem_RefusedSize)
    {
        ClassicMem_ReportOutOfMemory(size);
        return nullptr;
    }
    // malloc(0) may answer null on success; a byte more keeps null meaning failure.
    const u32 request = size ? size : 1;
    void* block = s_SystemAlloc(request);
    if (!block)
    {
        if (s_OutOfMemoryHook)
            s_OutOfMemoryHook(size);
        block = s_SystemAlloc(request);
        if (!block)
            ClassicMem_ReportOutOfMemory(size);
    }
    return block;
}

void* ClassicMem_Realloc(void* block, u32 size)
{
    if (!block)
        return ClassicMem_Alloc(size);
    if (size >= ClassicMem_RefusedSize)
    {
        ClassicMem_ReportOutOfMemory(size);
        return nullptr;
    }
    const u32 request = size ? size : 1;
    void* moved = std::realloc(block, request);
    if (!moved)
    {
        if (s_OutOfMemoryHook)
            s_OutOfMemoryHook(size);
        moved = std::realloc(block, request);
        if (!moved)
            ClassicMem_ReportOutOfMemory(size);
    }
    return moved;
}

void ClassicMem_Free(void* block)
{
    std::free(block);
}
