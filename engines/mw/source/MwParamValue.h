#pragma once
// CMwParamValue: what a member read (CMwParam::Get) or a text parse
// (CMwParam::FromText) gives back.
//
// Value points at the member's storage, at a component inside it, at a nod (nod
// references and pointers give the pointer itself), at a shared constant, or at
// the record's own scratch, which holds one computed or parsed value of up to the
// largest type (GmIso4, 12 words). The caller owns the record; a value that
// points into a nod stays valid only while the nod and its member do.

#include "ClassicTypes.h"

#include <cstring>
#include <type_traits>

class CMwParamValue
{
public:
    CMwParamValue() { std::memset(Scratch, 0, sizeof(Scratch)); }

    // The scratch seen as one value of type T (plain values only).
    template <class T>
    T* GetScratch()
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= ScratchSize, "a plain value of up to 48 bytes");
        return reinterpret_cast<T*>(Scratch);
    }
    // Stores v in the scratch and points Value at it.
    template <class T>
    T* SetScratch(const T& v)
    {
        T* p = GetScratch<T>();
        *p = v;
        Value = p;
        return p;
    }
    // Points Value at the scratch, zero-filled words first.
    void* SetScratchZero(u32 words)
    {
        std::memset(Scratch, 0, words * 4u);
        Value = Scratch;
        return Scratch;
    }

    // Value read as a T (the caller knows the member's type).
    template <class T>
    const T* As() const
    {
        return static_cast<const T*>(Value);
    }

    static constexpr u32 ScratchSize = 48;

    const void* Value = nullptr;
    alignas(8) u8 Scratch[ScratchSize];
};
