#pragma once
// The capacity-prefix block layout shared by CFastString (1-byte units) and
// CFastStringInt (2-byte units). Internal to the string classes.
//
//   capacity < 128:  one header unit; the byte right before the text holds the
//                    capacity (top bit clear). Block = (capacity + 2) units.
//   capacity >= 128: a 4-byte little-endian word capacity | 0x80000000 right before
//                    the text. Block = capacity + 1 terminator unit + 4 bytes.
// The byte right before the text therefore always tells the form.

#include "ClassicMem.h"
#include "ClassicTypes.h"
#include "FastString.h"

#include <cstdint>
#include <cstring>

constexpr u32 FastStringBlock_ShortLimit = 128;
constexpr u32 FastStringBlock_LongFlag = 0x80000000u;

// Block size in bytes for capacity units of unitBytes each, or 0xFFFFFFFF when it
// does not fit in 32 bits (the allocator refuses that request). A capacity that the
// 31-bit header cannot hold is refused the same way.
inline u32 FastStringBlock_Bytes(u32 capacity, u32 unitBytes)
{
    if (capacity & FastStringBlock_LongFlag)
        return 0xFFFFFFFFu;
    const u64 headerBytes = capacity < FastStringBlock_ShortLimit ? unitBytes : 4;
    const u64 bytes = (u64(capacity) + 1) * unitBytes + headerBytes;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(bytes);
}

inline bool FastStringBlock_IsLong(const void* text)
{
    return (static_cast<const u8*>(text)[-1] & 0x80) != 0;
}

inline u32 FastStringBlock_ReadCapacity(const void* text)
{
    const u8* p = static_cast<const u8*>(text);
    if (!FastStringBlock_IsLong(text))
        return p[-1] & 0x7F;
    const u32 word = u32(p[-4]) | (u32(p[-3]) << 8) | (u32(p[-2]) << 16) | (u32(p[-1]) << 24);
    return word & ~FastStringBlock_LongFlag;
}

inline void* FastStringBlock_Start(const void* text, u32 unitBytes)
{
    const u8* p = static_cast<const u8*>(text);
    return const_cast<u8*>(p - (FastStringBlock_IsLong(text) ? 4 : unitBytes));
}

// Writes the header of a fresh block and returns where its text starts.
inline void* FastStringBlock_WriteHeader(void* block, u32 capacity, u32 unitBytes)
{
    u8* p = static_cast<u8*>(block);
    if (capacity < FastStringBlock_ShortLimit)
    {
        if (unitBytes == 2)
            *p++ = 0; // the unused byte of the wide header unit
        *p++ = u8(capacity);
        return p;
    }
    const u32 word = capacity | FastStringBlock_LongFlag;
    p[0] = u8(word);
    p[1] = u8(word >> 8);
    p[2] = u8(word >> 16);
    p[3] = u8(word >> 24);
    return p + 4;
}

// capacity as u32, clamped: requests that do not fit stay too large to serve.
inline u32 FastStringBlock_Clamp(u64 units)
{
    return units > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(units);
}

// ---------------------------------------------------------------------------
// Storage steps shared by both string classes, on a {text, length} pair. The
// shared empty text of the class is never written or freed: every step that
// would do so checks the text pointer against it first.
// ---------------------------------------------------------------------------

template <typename Unit> struct FastStringStorage
{
    static constexpr u32 UnitBytes = sizeof(Unit);

    static bool IsShared(const Unit* text, const Unit* empty) { return text == empty; }

    static u32 Capacity(const Unit* text) { return FastStringBlock_ReadCapacity(text); }

    static void FreeBlock(Unit* text, const Unit* empty)
    {
        if (!IsShared(text, empty))
            ClassicMem_Free(FastStringBlock_Start(text, UnitBytes));
    }

    // Moves the text into a new block of exactly capacity units (capacity >= length).
    static bool Reallocate(Unit*& text, u32 length, u32 capacity, bool keepText, CFastStringOldBlock* old,
                           const Unit* empty)
    {
        void* block = ClassicMem_Alloc(FastStringBlock_Bytes(capacity, UnitBytes));
        if (!block)
            return false; // refused: already reported by the allocator, the string stays as it was
        Unit* fresh = static_cast<Unit*>(FastStringBlock_WriteHeader(block, capacity, UnitBytes));
        if (keepText && length != 0)
            std::memcpy(fresh, text, u64(length) * UnitBytes);
        fresh[length] = 0;
        if (!IsShared(text, empty))
        {
            void* start = FastStringBlock_Start(text, UnitBytes);
            if (old)
                old->Block = start;
            else
                ClassicMem_Free(start);
        }
        text = fresh;
        return true;
    }

    static bool Reserve(Unit*& text, u32 length, u32 capacity, bool keepText, CFastStringOldBlock* old,
                        const Unit* empty)
    {
        if (old)
        {
            old->Free();
            old->Text = text;
        }
        if (capacity <= length || capacity <= Capacity(text))
            return true;
        return Reallocate(text, length, capacity, keepText, old, empty);
    }

    // Length 0; the block stays.
    static void Clear(Unit* text, u32& length)
    {
        if (length == 0)
            return;
        length = 0;
        text[0] = 0;
    }

    // Length n when that is shorter; the block stays.
    static void Truncate(Unit* text, u32& length, u32 n)
    {
        if (n >= length)
            return;
        length = n;
        text[n] = 0;
    }

    // Room for minCapacity units, the text kept: the text is terminated, and so
    // is the room at minCapacity when the text is not longer. Null for 0 or when
    // the room could not be had.
    static Unit* GetBuffer(Unit*& text, u32 length, u32 minCapacity, const Unit* empty)
    {
        if (minCapacity == 0 || !Reserve(text, length, minCapacity, true, nullptr, empty))
            return nullptr;
        text[length] = 0;
        if (minCapacity >= length)
            text[minCapacity] = 0;
        return text;
    }

    // Length becomes newLength, the text kept and terminated.
    static bool Resize(Unit*& text, u32& length, u32 newLength, const Unit* empty)
    {
        if (!Reserve(text, length, newLength, true, nullptr, empty))
            return false;
        if (!IsShared(text, empty))
            text[newLength] = 0;
        length = newLength;
        return true;
    }

    static bool PointsInto(const Unit* text, const Unit* empty, const void* p)
    {
        if (IsShared(text, empty) || !p)
            return false;
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(text);
        const std::uintptr_t q = reinterpret_cast<std::uintptr_t>(p);
        return q >= begin && q <= begin + u64(Capacity(text)) * UnitBytes;
    }

    // Replaces the removeCount units at pos (pos + removeCount <= length) by what
    // write(dest) puts at dest: at most maxInsert units, returning how many it
    // wrote. The source that write reads must not lie in this string's block.
    // The block is replaced with the old one handed back, so untouched parts are
    // copied once; the gap left by a short write is closed.
    template <typename Writer>
    static bool Splice(Unit*& text, u32& length, u32 pos, u32 removeCount, u32 maxInsert, Writer write,
                       const Unit* empty)
    {
        const u32 oldLength = length;
        const u32 tail = oldLength - pos - removeCount;
        const u64 grown = u64(oldLength) - removeCount + maxInsert;
        CFastStringOldBlock old;
        if (!Reserve(text, length, FastStringBlock_Clamp(grown), false, &old, empty))
            return false;
        if (IsShared(text, empty))
            return true; // nothing was there and nothing is to be inserted
        Unit* insertAt = text + pos;
        if (old.Block)
        {
            const Unit* from = static_cast<const Unit*>(old.Text);
            std::memcpy(text, from, u64(pos) * UnitBytes);
            std::memcpy(insertAt + maxInsert, from + pos + removeCount, u64(tail) * UnitBytes);
        }
        else
        {
            std::memmove(insertAt + maxInsert, insertAt + removeCount, u64(tail) * UnitBytes);
        }
        const u32 written = write(insertAt);
        if (written < maxInsert)
            std::memmove(insertAt + written, insertAt + maxInsert, u64(tail) * UnitBytes);
        length = u32(u64(oldLength) - removeCount + written);
        text[length] = 0;
        return true;
    }

    static void MoveFrom(Unit*& text, u32& length, Unit*& otherText, u32& otherLength, const Unit* empty)
    {
        if (&text == &otherText)
            return;
        if (length != 0 && !IsShared(text, empty))
            text[0] = 0;
        length = 0;
        Unit* const mine = text;
        text = otherText;
        length = otherLength;
        otherText = mine;
        otherLength = 0;
    }
};
