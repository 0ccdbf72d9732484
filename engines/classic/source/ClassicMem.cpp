#include "ClassicMem.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>

static ClassicMemOutOfMemoryHook s_OutOfMemoryHook = nullptr;

static void* ClassicMem_SystemMalloc(u32 size)
{
    return std::malloc(size);
}

static ClassicMemSystemAlloc s_SystemAlloc = ClassicMem_SystemMalloc;

// Blocks this large (a saved body, its image, a decompressed body, the arrays
// of a large mesh) are filled soon after they are made: with small pages,
// faulting them in costs more than copying into them. They are offered to the
// kernel for huge pages, which only changes how their memory is mapped.
static constexpr u32 ClassicMem_HugePageMinSize = 4u << 20;
static constexpr uintptr_t ClassicMem_PageSize = 4096;

// The advice covers every page the block touches, the first and last partly
// filled ones too: advice on a part of the system's own mapping of a large
// block would split that mapping in pieces, and realloc could then no longer
// move the block by remapping its pages, only by copying it (for a moment
// twice its size).
static void ClassicMem_AdviseLarge(void* block, u32 size)
{
    if (!block || size < ClassicMem_HugePageMinSize)
        return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(ClassicMem_PageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size + ClassicMem_PageSize - 1) & ~(ClassicMem_PageSize - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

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
    ClassicMem_AdviseLarge(block, request);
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
    ClassicMem_AdviseLarge(moved, request);
    return moved;
}

void ClassicMem_Free(void* block)
{
    std::free(block);
}

void ClassicMem_ReturnFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ClassicMem_KeepFreedMemory()
{
#if defined(__GLIBC__)
    // 32 MiB is the highest mapping threshold the C library accepts.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

bool ClassicMem_KeepLargeBlocksOnHeap(bool keep)
{
    static bool s_Keep = false;
    const bool previous = s_Keep;
    s_Keep = keep;
#if defined(__GLIBC__)
    // 65536 is the library's own default count of mapped blocks.
    mallopt(M_MMAP_MAX, keep ? 0 : 65536);
#endif
    if (previous && !keep)
        ClassicMem_ReturnFreePages();
    return previous;
}
