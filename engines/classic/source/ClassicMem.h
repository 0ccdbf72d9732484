#pragma once
// The engine's allocation functions. Every engine container (CFastBuffer,
// CFastArray, the strings, the pools) takes its blocks from here, so that a
// failed allocation is handled in one place: a request of 0xC0000000 bytes or
// more is refused, otherwise malloc is tried, the out-of-memory hook is given one
// chance to release memory, malloc is tried once more, and a second failure is
// reported (ClassicMem_ReportOutOfMemory) and answered with null.
//
// The global operator new and delete are deliberately left to the C++ runtime:
// replacing them would hide AddressSanitizer's new/delete mismatch checks in the
// tests. Objects created with new are therefore not routed through the hook;
// blocks of the containers are.
//
// Byte sizes are u32. A product that would not fit in 32 bits is computed as
// 0xFFFFFFFF (ClassicMem_ArrayBytes), which ClassicMem_Alloc refuses: an
// overflowing count never yields a short block.

#include "ClassicTypes.h"

// Requests at or above this size are refused without calling malloc.
constexpr u32 ClassicMem_RefusedSize = 0xC0000000u;

// count x itemSize in 32 bits, or 0xFFFFFFFF when the product does not fit.
inline u32 ClassicMem_ArrayBytes(u32 count, u32 itemSize)
{
    const u64 bytes = u64(count) * u64(itemSize);
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(bytes);
}

// A block of size bytes (a request of 0 still gives a distinct block), or null
// after the out-of-memory report. The block is freed with ClassicMem_Free.
void* ClassicMem_Alloc(u32 size);

// Resizes a block of ClassicMem_Alloc with the same refusal, hook and report as
// ClassicMem_Alloc. On failure the old block is left untouched and null is
// returned. (The crypto library's memory functions need this form.)
void* ClassicMem_Realloc(void* block, u32 size);

// Frees a block of ClassicMem_Alloc; null is ignored.
void ClassicMem_Free(void* block);

// Hands the free pages of the heap back to the system. The C library keeps the
// memory of freed blocks below its heap's top for later blocks; a caller that
// has just freed much of it in many small blocks, while a single large block
// (which the library maps on its own) grows, calls this so that both are not
// counted at once.
void ClassicMem_ReturnFreePages();

// For a program that builds and frees large arrays stage after stage (an
// import: read, weld, split, export, save): blocks below 32 MiB come from the
// heap and freed memory stays with the process for the next stage, instead of
// each block being mapped on its own and its pages faulted in and zeroed anew
// by the system. Larger blocks are still mapped apart, so that they grow by
// remapping. ClassicMem_ReturnFreePages still hands free pages back. Call it
// once at start-up, before the first large block.
void ClassicMem_KeepFreedMemory();

// While keep holds, blocks above that threshold come from the heap too: the
// stages of a large model each make and free several of them, and mapped
// apart their pages were faulted in and zeroed anew at every stage, a cost
// per triangle that grew with the model. Such blocks then grow by copying,
// and freed ones stay with the process, so a caller keeps them only over the
// stages that reuse them; turning it off hands the free pages back. Returns
// the previous setting. Called from the main thread between stages.
bool ClassicMem_KeepLargeBlocksOnHeap(bool keep);

// Called once when an allocation fails, before the single retry: it may release
// memory (caches, pools). None is installed by default. Returns the previous hook.
typedef void (*ClassicMemOutOfMemoryHook)(u32 size);
ClassicMemOutOfMemoryHook ClassicMem_SetOutOfMemoryHook(ClassicMemOutOfMemoryHook hook);

// Reports an allocation of size bytes that could not be served: the crash
// handler's out-of-memory report once it is installed (ClassicCrash.h), one
// line on stderr before. The allocation then fails (null) as before.
void ClassicMem_ReportOutOfMemory(u32 size);

// The function that actually asks the system for memory (malloc by default).
// Only tests replace it, to make allocations fail on purpose; null restores
// malloc. Returns the previous function.
typedef void* (*ClassicMemSystemAlloc)(u32 size);
ClassicMemSystemAlloc ClassicMem_SetSystemAlloc(ClassicMemSystemAlloc alloc);
