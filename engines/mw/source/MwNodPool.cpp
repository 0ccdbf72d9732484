#include "MwNodPool.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace {

// Enough bits for the smallest class.
constexpr u32 BitmapWords = MwNodPool_SlabBytes / MwNodPool_GrainBytes / 64;

// A slab's header; its blocks follow from BlockOffset. Made once, never freed.
struct SSlab
{
    std::atomic<u64> FreeBits[BitmapWords]; // bit set: the block is free
    std::atomic<SSlab*> Next;               // the next slab of the class
    u32 BlockBytes;
    u32 BlockCount;
    u32 WordCount;
    // ceil(2^32 / BlockBytes): a block's offset times this, shifted down by
    // 32, is its index (exact for every offset a slab holds).
    u32 Reciprocal;
};
constexpr u32 BlockOffset = (u32(sizeof(SSlab)) + 63) / 64 * 64;
static_assert(BlockOffset + MwNodPool_LargestBytes <= MwNodPool_SlabBytes, "a slab holds a block of every class");

u32 ClassOf(std::size_t size)
{
    return size == 0 ? 0 : u32((size - 1) / MwNodPool_GrainBytes);
}

// The slabs of each class, in the order they were made. Readers walk the
// chains without the lock (links are only ever added); the lock orders the
// additions.
struct SChain
{
    std::atomic<SSlab*> First{nullptr};
    SSlab* Last = nullptr;
};
struct SChains
{
    std::mutex Lock;
    SChain Classes[MwNodPool_ClassCount];
};
constinit SChains Chains;
static_assert(std::is_trivially_destructible_v<std::mutex>, "nods freed during static destruction still use the pool");

// Where the calling thread takes its next block of each class.
struct SCursor
{
    SSlab* Slab;
    u32 Word;
};
constinit thread_local SCursor Cursors[MwNodPool_ClassCount] = {};

void* BlockAt(SSlab* slab, u32 index)
{
    return reinterpret_cast<u8*>(slab) + BlockOffset + index * slab->BlockBytes;
}

// The first free block of the slab from word on (word follows); null when
// there is none.
void* TakeFrom(SSlab* slab, u32& word)
{
    for (; word < slab->WordCount; word++)
    {
        std::atomic<u64>& bits = slab->FreeBits[word];
        u64 seen = bits.load(std::memory_order_relaxed);
        while (seen)
        {
            const u32 index = u32(std::countr_zero(seen));
            const u64 bit = u64(1) << index;
            const u64 before = bits.fetch_and(~bit, std::memory_order_acquire);
            if (before & bit)
                return BlockAt(slab, word * 64 + index);
            seen = before & ~bit; // another thread took it first
        }
    }
    return nullptr;
}

// A new slab of the class at the end of its chain. Without memory,
// operator new's rule: the new handler may free some, else std::bad_alloc.
SSlab* MakeSlab(u32 sizeClass)
{
    void* memory = nullptr;
    while (!(memory = std::aligned_alloc(MwNodPool_SlabBytes, MwNodPool_SlabBytes)))
    {
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
    SSlab* slab = new (memory) SSlab();
    slab->BlockBytes = (sizeClass + 1) * MwNodPool_GrainBytes;
    slab->BlockCount = (MwNodPool_SlabBytes - BlockOffset) / slab->BlockBytes;
    slab->WordCount = (slab->BlockCount + 63) / 64;
    slab->Reciprocal = u32(((u64(1) << 32) + slab->BlockBytes - 1) / slab->BlockBytes);
    for (u32 w = 0; w < slab->WordCount; w++)
    {
        const u32 inWord = slab->BlockCount - w * 64;
        slab->FreeBits[w].store(inWord >= 64 ? ~u64(0) : (u64(1) << inWord) - 1, std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> lock(Chains.Lock);
    SChain& chain = Chains.Classes[sizeClass];
    if (chain.Last)
        chain.Last->Next.store(slab, std::memory_order_release);
    else
        chain.First.store(slab, std::memory_order_release);
    chain.Last = slab;
    return slab;
}

// The rest of the thread's slab of the class, the slabs after it, then the
// chain from its start (blocks freed behind the place), then a new slab. Kept
// out of line: Allocate's common case then saves no registers.
[[gnu::noinline]] void* TakeElsewhere(u32 sizeClass)
{
    SCursor& cursor = Cursors[sizeClass];
    SSlab* const start = cursor.Slab;
    if (start)
        if (void* block = TakeFrom(start, cursor.Word))
            return block;
    auto tryFrom = [&cursor](SSlab* slab) {
        cursor.Slab = slab;
        cursor.Word = 0;
        return TakeFrom(slab, cursor.Word);
    };
    for (SSlab* slab = start ? start->Next.load(std::memory_order_acquire) : nullptr; slab;
         slab = slab->Next.load(std::memory_order_acquire))
        if (void* block = tryFrom(slab))
            return block;
    for (SSlab* slab = Chains.Classes[sizeClass].First.load(std::memory_order_acquire); slab;
         slab = slab->Next.load(std::memory_order_acquire))
    {
        if (void* block = tryFrom(slab))
            return block;
        if (slab == start)
            break;
    }
    for (;;)
        if (void* block = tryFrom(MakeSlab(sizeClass)))
            return block;
}

u32 CountFree(const SSlab* slab)
{
    u32 count = 0;
    for (u32 w = 0; w < slab->WordCount; w++)
        count += u32(std::popcount(slab->FreeBits[w].load(std::memory_order_relaxed)));
    return count;
}

// Calls visit with each slab of size's class, in the order they were made
// (none beyond the largest class).
template <class Visit>
void ForEachSlabOfClass(std::size_t size, Visit visit)
{
    if (size > MwNodPool_LargestBytes)
        return;
    for (const SSlab* slab = Chains.Classes[ClassOf(size)].First.load(std::memory_order_acquire); slab;
         slab = slab->Next.load(std::memory_order_acquire))
        visit(slab);
}

} // namespace

void* CMwNodPool::Allocate(std::size_t size)
{
    if (size > MwNodPool_LargestBytes)
        return ::operator new(size);
    // The common case: the word at the thread's place has a free block.
    const u32 sizeClass = ClassOf(size);
    const SCursor& cursor = Cursors[sizeClass];
    SSlab* slab = cursor.Slab;
    if (slab && cursor.Word < slab->WordCount)
    {
        std::atomic<u64>& bits = slab->FreeBits[cursor.Word];
        const u64 seen = bits.load(std::memory_order_relaxed);
        if (seen)
        {
            // One bit test-and-reset: the block is this thread's when the bit
            // was still set.
            const u32 index = u32(std::countr_zero(seen));
            const u64 bit = u64(1) << index;
            if (bits.fetch_and(~bit, std::memory_order_acquire) & bit)
                return BlockAt(slab, cursor.Word * 64 + index);
        }
    }
    return TakeElsewhere(sizeClass);
}

void CMwNodPool::Free(void* block, std::size_t size)
{
    if (!block)
        return;
    if (size > MwNodPool_LargestBytes)
    {
        ::operator delete(block);
        return;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    SSlab* slab = reinterpret_cast<SSlab*>(address & ~uintptr_t(MwNodPool_SlabBytes - 1));
    const u32 offset = u32(address - reinterpret_cast<uintptr_t>(slab)) - BlockOffset;
    const u32 index = u32((u64(offset) * slab->Reciprocal) >> 32);
    slab->FreeBits[index / 64].fetch_or(u64(1) << (index % 64), std::memory_order_release);
}

u32 CMwNodPool::GetFreeCount(std::size_t size)
{
    u32 count = 0;
    ForEachSlabOfClass(size, [&](const SSlab* slab) { count += CountFree(slab); });
    return count;
}

u32 CMwNodPool::GetSlabCount(std::size_t size)
{
    u32 count = 0;
    ForEachSlabOfClass(size, [&](const SSlab*) { count++; });
    return count;
}
