#pragma once
// CMwNodPool: the memory nods live in.
//
// A load makes every nod of a file one after another, tens of thousands of
// small blocks, and a tree of nods goes away together. The pool serves nods up
// to MwNodPool_LargestBytes from slabs of MwNodPool_SlabBytes, each slab cut
// into blocks of one size class (a multiple of MwNodPool_GrainBytes), with one
// bit per block telling whether it is free. Making a nod takes the next free
// block at or after where the thread last took one, walking the slabs of its
// class in the order they were made; freeing sets the block's bit again. So
// the nods made together lie together in memory, also after earlier trees were
// freed in any order, and making or freeing a nod touches one bitmap word. A
// nod larger than the largest class goes to operator new.
//
// Threads: the bits are changed atomically, so any thread may free a block
// that another made; each thread keeps only its own place in each class. A
// slab's memory is never given back, so a walk never meets a freed slab.
//
// Memory: the pool holds, per class, the most nods that lived at one time,
// and keeps that memory for the nods that come after (blocks are cache-line
// aligned for the classes that are multiples of 64 bytes).
//
// Sanitizer builds keep nods on operator new (CMwNodPool_ServesNods is false),
// so that a nod used after its deletion, or leaked, is still reported there;
// the pool itself is still built and tested directly.

#include "ClassicTypes.h"

#include <cstddef>
#include <new>

// The size classes: blocks of a multiple of the grain, up to the largest.
constexpr u32 MwNodPool_GrainBytes = 16;
constexpr u32 MwNodPool_LargestBytes = 512;
constexpr u32 MwNodPool_ClassCount = MwNodPool_LargestBytes / MwNodPool_GrainBytes;
// A slab: its own alignment, so that a block's slab is its address rounded down.
constexpr u32 MwNodPool_SlabBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MW_NOD_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MW_NOD_POOL_SANITIZED 1
#endif
#endif
#ifdef MW_NOD_POOL_SANITIZED
constexpr bool CMwNodPool_ServesNods = false;
#else
constexpr bool CMwNodPool_ServesNods = true;
#endif

class CMwNodPool
{
public:
    // A block of at least size bytes, aligned to the grain. As operator new:
    // never null; when no memory can be had, operator new's failure handling
    // runs (the new handler, then std::bad_alloc).
    static void* Allocate(std::size_t size);
    // Gives back a block of Allocate with the size it was asked for (null:
    // nothing). A block freed twice stays free once.
    static void Free(void* block, std::size_t size);

    // The free blocks of size's class in all its slabs (0 beyond the largest
    // class), and the slabs of that class. For tests and reports: they walk
    // every slab of the class.
    static u32 GetFreeCount(std::size_t size);
    static u32 GetSlabCount(std::size_t size);
};

// What CMwNod's operator new and delete call: the pool, or operator new in
// sanitizer builds.
inline void* MwNodPool_AllocateNod(std::size_t size)
{
    if constexpr (CMwNodPool_ServesNods)
        return CMwNodPool::Allocate(size);
    else
        return ::operator new(size);
}

// (The unsized delete: not every compiler declares the sized one by default.)
inline void MwNodPool_FreeNod(void* block, std::size_t size)
{
    if constexpr (CMwNodPool_ServesNods)
        CMwNodPool::Free(block, size);
    else
        ::operator delete(block);
}
