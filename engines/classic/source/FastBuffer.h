#pragma once
// CFastBuffer<T>: the engine's growable array {Items, Count, Capacity}.
//
// Items [0, Count) are live, [Count, Capacity) are spare. The buffer owns its
// block, taken from ClassicMem_Alloc. Two kinds of items are kept:
// - plain items (numbers, vectors, plain records): the block is raw memory,
//   items are copied as bytes and new items are not initialised;
// - items with a constructor or destructor (strings, views, identifiers,
//   holders): every slot of the block, spare ones included, is constructed when
//   the block is made and destroyed when it is freed. A spare slot keeps what it
//   last held until it is reused.
// Growth follows FastBuffer_ComputeGrowCapacity: exact while small, then by a
// half, a quarter and an eighth as the block passes 4 MiB and 16 MiB.
//
// A block that cannot be had (out of memory, or a byte size beyond 32 bits)
// leaves the buffer as it was: the operations that grow answer false or null.
//
// CFastBuffer<T*> of counted nods owns one reference per non-null item; the
// object model adds its own operations for that (Truncate below releases).
//
// Serialized form (Archive, plain items only): the count as a u32, then the
// items as raw bytes, as they lie in memory; no header, version or padding.

#include "ClassicArchive.h"
#include "ClassicMem.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// Plain items are kept as raw bytes; every other type gets constructed slots.
// A type may opt out of the raw form by specialising this to false, right after
// its declaration: counted nod pointers do (template <> inline constexpr bool
// FastItem_IsPlain<CMwNod*> = false;), so that their slots start null and stay
// null beyond the count.
template <class T>
inline constexpr bool FastItem_IsPlain = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                                  std::is_trivially_default_constructible_v<T>;

// A block of n slots: raw for plain items, default-constructed otherwise. Null
// for n = 0 or when the memory cannot be had.
template <class T>
T* FastItem_AllocBlock(u32 n)
{
    if (n == 0)
        return nullptr;
    T* items = static_cast<T*>(ClassicMem_Alloc(ClassicMem_ArrayBytes(n, sizeof(T))));
    if constexpr (!FastItem_IsPlain<T>)
    {
        if (items)
            for (u32 i = 0; i < n; i++)
                new (items + i) T();
    }
    return items;
}

// Destroys the n slots of a block of FastItem_AllocBlock and frees it.
template <class T>
void FastItem_FreeBlock(T* items, u32 n)
{
    if (!items)
        return;
    if constexpr (!FastItem_IsPlain<T>)
    {
        for (u32 i = 0; i < n; i++)
            items[i].~T();
    }
    ClassicMem_Free(items);
}

// Moves n items between two distinct blocks (bytes for plain items).
template <class T>
void FastItem_MoveItems(T* to, T* from, u32 n)
{
    if (n == 0)
        return;
    if constexpr (FastItem_IsPlain<T>)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), size_t(n) * sizeof(T));
    else
        for (u32 i = 0; i < n; i++)
            to[i] = std::move(from[i]);
}

// Copies n items between two distinct blocks (bytes for plain items).
template <class T>
void FastItem_CopyItems(T* to, const T* from, u32 n)
{
    if (n == 0)
        return;
    if constexpr (FastItem_IsPlain<T>)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), size_t(n) * sizeof(T));
    else
        for (u32 i = 0; i < n; i++)
            to[i] = from[i];
}

// True when item lies inside the block [items, items + n): an item handed to an
// operation that reallocates must then be copied first.
template <class T>
bool FastItem_IsInBlock(const T* item, const T* items, u32 n)
{
    return items && !std::less<const T*>()(item, items) && std::less<const T*>()(item, items + n);
}

// Sets the first n items of a block of slots slots to value. A value that lies
// in the block is copied first, so that no assignment can change it on the way.
template <class T>
void FastItem_Fill(T* items, u32 n, u32 slots, const T& value)
{
    if (FastItem_IsInBlock(&value, items, slots))
    {
        const T copy = value;
        FastItem_Fill(items, n, slots, copy);
        return;
    }
    for (u32 i = 0; i < n; i++)
        items[i] = value;
}

// The first of the n items that equals value, or 0xFFFFFFFF.
template <class T>
u32 FastItem_IndexOf(const T* items, u32 n, const T& value)
{
    u32 i = 0;
    if constexpr (std::is_scalar_v<T>)
    {
        // Whole blocks are compared without an early exit, a loop the compiler
        // turns into vector compares; the block that holds the item is then
        // searched one by one.
        constexpr u32 Block = 16;
        for (; i + Block <= n; i += Block)
        {
            bool any = false;
            for (u32 k = 0; k < Block; k++)
                any |= items[i + k] == value;
            if (any)
                break;
        }
    }
    for (; i < n; i++)
        if (items[i] == value)
            return i;
    return 0xFFFFFFFFu;
}

// From this block size on, plain items are resized through ClassicMem_Realloc.
constexpr u64 FastBuffer_ResizeInPlaceBytes = 0x100000;

// The capacity a buffer grows to when it needs room for needed items.
inline u32 FastBuffer_ComputeGrowCapacity(u32 capacity, u32 needed, u32 itemSize)
{
    const u32 bytes = ClassicMem_ArrayBytes(capacity, itemSize);
    const u32 increment = bytes <= 0x400000u ? capacity / 2 : bytes <= 0x1000000u ? capacity / 4 : capacity / 8;
    // Compared unsigned and summed in 64 bits, so that a need far ahead of the
    // capacity is never answered with less than the need.
    const u64 grown = u64(capacity) + increment;
    if (needed > grown)
        return needed;
    return grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(grown);
}

// Archived arrays announcing more items than this are corrupt.
constexpr u32 FastArray_MaxArchivedCount = 0x10000000u;

// True when an archived count may be read. Otherwise the archive's read-failure
// hook runs (the object-file loader's aborts the load by throwing); when it
// returns, the caller empties its array and reads no item.
inline bool FastArray_CheckArchivedCount(u32 count)
{
    if (count <= FastArray_MaxArchivedCount)
        return true;
    ClassicArchive_OnReadFailure();
    return false;
}

// True when the archive still holds count items of at least itemSize bytes
// each in the binary form (CClassicArchive::CheckCountRead), so that a count
// read from a damaged file never becomes an allocation the stream could not
// fill.
inline bool FastArray_CheckArchivedBytes(CClassicArchive* archive, u32 count, u32 itemSize)
{
    return archive->CheckCountRead(count, itemSize);
}

// The serialized form shared by CFastBuffer and CFastArray (plain items only):
// writes the count and the raw bytes of the items, or reads them back. A corrupt
// count, one the stream cannot hold, or one for which no block can be had goes
// through the read-failure hook and leaves the container empty without reading
// any item.
template <class TContainer>
void FastArray_ArchiveRaw(TContainer& container, CClassicArchive* archive)
{
    using T = std::remove_reference_t<decltype(*container.Items)>;
    static_assert(std::is_trivially_copyable_v<T>, "only plain items are archived as raw bytes");
    if (archive->IsWriting)
    {
        archive->WriteNat32(container.Count);
        if (container.Count)
            archive->WriteData(container.Items, u32(u64(container.Count) * sizeof(T)), false);
        return;
    }
    u32 count = 0;
    archive->ReadNat32(&count);
    // The items are raw bytes in both forms.
    if (!FastArray_CheckArchivedCount(count) || !archive->CheckSizeRead(u64(count) * sizeof(T)))
    {
        container.Free();
        return;
    }
    if (!container.SetCount(count))
    {
        ClassicArchive_OnReadFailure();
        container.Free();
        return;
    }
    if (count)
        archive->ReadData(container.Items, u32(u64(count) * sizeof(T)), false);
}

template <class T>
class CFastBuffer
{
public:
    T* Items = nullptr;
    u32 Count = 0;
    u32 Capacity = 0;

    CFastBuffer() = default;
    ~CFastBuffer() { FastItem_FreeBlock(Items, Capacity); }

    // Copies take the source's capacity, as Copy does.
    CFastBuffer(const CFastBuffer& other) { Copy(other); }
    CFastBuffer& operator=(const CFastBuffer& other)
    {
        Copy(other);
        return *this;
    }
    CFastBuffer(CFastBuffer&& other) noexcept { MoveFrom(other); }
    CFastBuffer& operator=(CFastBuffer&& other) noexcept
    {
        MoveFrom(other);
        return *this;
    }

    // Frees the block: items null, count and capacity 0.
    void Free()
    {
        FastItem_FreeBlock(Items, Capacity);
        Items = nullptr;
        Count = 0;
        Capacity = 0;
    }

    // Count 0; the block and its slots stay.
    void Clear() { Count = 0; }

    // Room for n items, grown by the growth rule. False when the block could not
    // be had (the buffer is unchanged).
    bool Reserve(u32 n)
    {
        if (n <= Capacity)
            return true;
        return Reallocate(FastBuffer_ComputeGrowCapacity(Capacity, n, sizeof(T)));
    }

    // Room for exactly n items when the capacity is below n.
    bool ReserveExact(u32 n)
    {
        if (n <= Capacity)
            return true;
        return Reallocate(n);
    }

    // Allocates room for exactly n items with count 0 (meant for a fresh buffer;
    // an existing block is freed first).
    bool InitReserve(u32 n)
    {
        Free();
        return Reallocate(n);
    }

    // Reserve (n), then count n. New plain items are not initialised; new
    // constructed items are whatever their slots hold.
    bool SetCount(u32 n)
    {
        if (!Reserve(n))
            return false;
        Count = n;
        return true;
    }

    // Count n without reserving: the caller has reserved. A count beyond the
    // capacity is refused.
    bool SetCountRaw(u32 n)
    {
        if (n > Capacity)
            return false;
        Count = n;
        return true;
    }

    bool Add(const T& item)
    {
        if (Count == Capacity && FastItem_IsInBlock(&item, Items, Capacity))
        {
            const T copy = item;
            return Add(copy);
        }
        if (!Reserve(Count + 1))
            return false;
        Items[Count++] = item;
        return true;
    }

    // One more item; returns the new last slot (null when no room could be had).
    T* AddSlot()
    {
        if (Count == 0xFFFFFFFFu || !Reserve(Count + 1))
            return nullptr;
        return &Items[Count++];
    }
    T* AddEmpty() { return AddSlot(); }

    // The last item, or null when the buffer is empty.
    T* GetLast() { return Count ? &Items[Count - 1] : nullptr; }
    const T* GetLast() const { return Count ? &Items[Count - 1] : nullptr; }

    u32 GetCount() const { return Count; }
    u32 GetCapacity() const { return Capacity; }

    // Clear, Reserve (other's capacity), then other's live items. False when the
    // room could not be had (this buffer is then empty).
    bool Copy(const CFastBuffer& other)
    {
        if (&other == this)
            return true;
        Clear();
        if (!Reserve(other.Capacity))
            return false;
        FastItem_CopyItems(Items, other.Items, other.Count);
        Count = other.Count;
        return true;
    }
    bool CopyFrom(const CFastBuffer& other) { return Copy(other); }

    // This takes other's items, count and capacity; other keeps this buffer's
    // old block and capacity with count 0.
    void MoveFrom(CFastBuffer& other)
    {
        if (&other == this)
            return;
        std::swap(Items, other.Items);
        std::swap(Capacity, other.Capacity);
        Count = other.Count;
        other.Count = 0;
    }

    void Fill(const T& value) { FastItem_Fill(Items, Count, Capacity, value); }

    // First index whose item equals value, or 0xFFFFFFFF.
    u32 IndexOf(const T& value) const { return FastItem_IndexOf(Items, Count, value); }

    // The C library's quick sort over the live items.
    void Sort(int (*compare)(const void*, const void*))
    {
        static_assert(FastItem_IsPlain<T>, "Sort moves items as bytes");
        if (Count > 1)
            std::qsort(Items, Count, sizeof(T), compare);
    }

    // When count < capacity, moves the items into a block of exactly count items.
    bool Compact()
    {
        if (Count >= Capacity)
            return true;
        return Reallocate(Count);
    }

    // Nod pointers: releases the nods in [n, count) (their slots become null),
    // then SetCount (n).
    bool Truncate(u32 n)
        requires std::is_pointer_v<T>
    {
        for (u32 i = n; i < Count; i++)
        {
            if (Items[i])
                Items[i]->Release();
            Items[i] = nullptr;
        }
        return SetCount(n);
    }

    // Nod pointers: the first index whose nod reports id through GetIdPtr, or
    // 0xFFFFFFFF.
    template <class TId>
    u32 IndexOfId(const TId& id) const
        requires std::is_pointer_v<T>
    {
        for (u32 i = 0; i < Count; i++)
        {
            if (!Items[i])
                continue;
            const auto* itemId = Items[i]->GetIdPtr();
            if (itemId && *itemId == id)
                return i;
        }
        return 0xFFFFFFFFu;
    }

    // Writes or reads the buffer (see the top). A corrupt count, or one for
    // which no block can be had, goes through the read-failure hook and leaves
    // the buffer empty without reading any item.
    void Archive(CClassicArchive* archive)
    {
        FastArray_ArchiveRaw(*this, archive);
    }

    // The count alone, through DoNat32 in both directions; the caller then
    // archives each item. Reading frees the old items and makes count default
    // items (zeroed plain ones); a corrupt count goes through the read-failure
    // hook and leaves the buffer empty.
    void ArchiveObjects(CClassicArchive* archive)
    {
        u32 count = Count;
        archive->DoNat32(&count);
        if (archive->IsWriting)
            return;
        Free();
        if (count == 0 || !FastArray_CheckArchivedCount(count))
            return;
        if (!InitReserve(count))
        {
            ClassicArchive_OnReadFailure();
            return;
        }
        if constexpr (FastItem_IsPlain<T>)
            std::memset(static_cast<void*>(Items), 0, size_t(count) * sizeof(T));
        Count = count;
    }
    // The same for buffers of 12-byte records (vectors).
    void ArchiveItems12(CClassicArchive* archive)
    {
        static_assert(sizeof(T) == 12, "ArchiveItems12 is the count of 12-byte records");
        ArchiveObjects(archive);
    }

    T& operator[](u32 i) { return Items[i]; }
    const T& operator[](u32 i) const { return Items[i]; }
    T* begin() { return Items; }
    T* end() { return Items + Count; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Count; }

private:
    // Moves the live items into a block of exactly capacity slots (none for 0).
    bool Reallocate(u32 capacity)
    {
        // Plain items are bytes: a large block is resized by the allocator,
        // which remaps its pages instead of copying them, so that arrays of
        // hundreds of megabytes grow in time linear in their size.
        if constexpr (FastItem_IsPlain<T>)
        {
            if (Items && capacity && u64(Capacity) * sizeof(T) >= FastBuffer_ResizeInPlaceBytes)
            {
                T* resized = static_cast<T*>(ClassicMem_Realloc(Items, ClassicMem_ArrayBytes(capacity, sizeof(T))));
                if (!resized)
                    return false;
                Items = resized;
                Count = Count < capacity ? Count : capacity;
                Capacity = capacity;
                return true;
            }
        }
        T* items = FastItem_AllocBlock<T>(capacity);
        if (capacity && !items)
            return false;
        const u32 kept = Count < capacity ? Count : capacity;
        FastItem_MoveItems(items, Items, kept);
        FastItem_FreeBlock(Items, Capacity);
        Items = items;
        Count = kept;
        Capacity = capacity;
        return true;
    }
};
