#pragma once
// CFastArray<T>: an array of exactly its count {Items, Count}; every change of
// the count reallocates. It costs two words and no spare items, for arrays that
// change rarely. An empty array has items null.
//
// Item kinds are those of CFastBuffer (FastBuffer.h): plain items are raw bytes
// and new ones are not initialised; other items are default-constructed slots,
// destroyed when the block is freed.
//
// A block that cannot be had (out of memory, or a byte size beyond 32 bits)
// leaves the array as it was: the operations that grow answer false or null.
//
// Serialized form (Archive, plain items only): that of CFastBuffer, the count
// as a u32 then the raw items; reading makes the array exactly count items.

#include "FastBuffer.h"

template <class T>
class CFastArray
{
public:
    T* Items = nullptr;
    u32 Count = 0;

    CFastArray() = default;
    ~CFastArray() { FastItem_FreeBlock(Items, Count); }

    CFastArray(const CFastArray& other) { CopyFrom(other); }
    CFastArray& operator=(const CFastArray& other)
    {
        CopyFrom(other);
        return *this;
    }
    CFastArray(CFastArray&& other) noexcept
    {
        std::swap(Items, other.Items);
        std::swap(Count, other.Count);
    }
    CFastArray& operator=(CFastArray&& other) noexcept
    {
        std::swap(Items, other.Items);
        std::swap(Count, other.Count);
        return *this;
    }

    u32 GetCount() const { return Count; }

    // Frees the block: items null, count 0.
    void Free()
    {
        FastItem_FreeBlock(Items, Count);
        Items = nullptr;
        Count = 0;
    }

    // A block of exactly n items receiving the first min(n, count) old ones;
    // 0 frees the block. False when the block could not be had (unchanged).
    bool SetCount(u32 n)
    {
        if (n == Count)
            return true;
        if (n == 0)
        {
            Free();
            return true;
        }
        T* items = FastItem_AllocBlock<T>(n);
        if (!items)
            return false;
        FastItem_MoveItems(items, Items, n < Count ? n : Count);
        FastItem_FreeBlock(Items, Count);
        Items = items;
        Count = n;
        return true;
    }

    // n more items at the end; returns the first of them (null when no room
    // could be had, or for n = 0).
    T* GrowBy(u32 n)
    {
        const u32 first = Count;
        if (n == 0 || n > 0xFFFFFFFFu - Count || !SetCount(Count + n))
            return nullptr;
        return &Items[first];
    }

    bool Add(const T& value)
    {
        T* slot = OpenSlotAt(Count, &value);
        return slot != nullptr;
    }

    // Reallocation to count + 1 with the items from index on moved up by one;
    // returns the new slot at index (not initialised for plain items, default
    // for the others). Null when index is beyond the count or no room could be
    // had; the array is then unchanged.
    T* OpenSlotAt(u32 index) { return OpenSlotAt(index, nullptr); }

    bool InsertAt(u32 index, const T& value) { return OpenSlotAt(index, &value) != nullptr; }

    // Removes n items from start on: the block then holds [0, start) and
    // [start + n, count) in order; removing every item frees the block. A range
    // reaching past the count is cut at the count.
    bool RemoveRange(u32 start, u32 n)
    {
        if (start >= Count || n == 0)
            return true;
        if (n > Count - start)
            n = Count - start;
        if (n == Count)
        {
            Free();
            return true;
        }
        T* items = FastItem_AllocBlock<T>(Count - n);
        if (!items)
            return false;
        FastItem_MoveItems(items, Items, start);
        FastItem_MoveItems(items + start, Items + start + n, Count - start - n);
        FastItem_FreeBlock(Items, Count);
        Items = items;
        Count -= n;
        return true;
    }

    void Fill(const T& value) { FastItem_Fill(Items, Count, Count, value); }

    // First index whose item equals value (a pointer value for arrays of
    // pointers), or 0xFFFFFFFF.
    u32 IndexOf(const T& value) const { return FastItem_IndexOf(Items, Count, value); }

    // Owned object pointers: deletes every non-null item, then frees the block.
    void DeleteAll()
        requires std::is_pointer_v<T>
    {
        for (u32 i = 0; i < Count; i++)
            delete Items[i];
        Free();
    }

    // A copy of other's items in a block of exactly its count.
    bool CopyFrom(const CFastArray& other)
    {
        if (&other == this)
            return true;
        Free();
        if (!SetCount(other.Count))
            return false;
        FastItem_CopyItems(Items, other.Items, other.Count);
        return true;
    }

    // Writes or reads the array (see the top). A corrupt count, or one for
    // which no block can be had, goes through the read-failure hook and leaves
    // the array empty without reading any item.
    void Archive(CClassicArchive* archive)
    {
        FastArray_ArchiveRaw(*this, archive);
    }

    T& operator[](u32 i) { return Items[i]; }
    const T& operator[](u32 i) const { return Items[i]; }
    T* begin() { return Items; }
    T* end() { return Items + Count; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Count; }

private:
    // Opens the slot at index and stores *value there when given. The value is
    // copied before the old block goes away, so it may be one of the items.
    T* OpenSlotAt(u32 index, const T* value)
    {
        if (index > Count || Count == 0xFFFFFFFFu)
            return nullptr;
        T* items = FastItem_AllocBlock<T>(Count + 1);
        if (!items)
            return nullptr;
        if (value)
            items[index] = *value;
        FastItem_MoveItems(items, Items, index);
        FastItem_MoveItems(items + index + 1, Items + index, Count - index);
        FastItem_FreeBlock(Items, Count);
        Items = items;
        Count++;
        return &Items[index];
    }
};
