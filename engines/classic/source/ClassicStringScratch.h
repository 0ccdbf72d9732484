#pragma once
// The per-thread scratch strings that conversions borrow instead of allocating.
//
// Each thread's context (CClassicThreadContext) owns one record, made when the
// thread begins (ClassicStringScratch_Create) and freed when it ends
// (ClassicStringScratch_Destroy). The strings are reserved to 16000 units on the
// main thread and 128 units on other threads. The context also points at Wide2 as
// the thread's current wide scratch (CurrentWideScratch), which the message
// formatting borrows.
//
// The scratch holds one value at a time: a conversion through it must finish
// before the next one on the same thread starts.

#include "FastStringInt.h"

#include <cstdint>

struct CClassicThreadContext;

struct CClassicStringScratch
{
    CFastString Text;     // 8-bit temporary: UTF-8 forms of wide text
    CFastStringInt Wide;  // wide temporary: decoded or widened 8-bit text
    CFastStringInt Wide2; // the thread's current wide scratch (formatting)
};

// Units each scratch string is reserved to.
constexpr u32 ClassicStringScratch_MainThreadUnits = 16000;
constexpr u32 ClassicStringScratch_OtherThreadUnits = 128;

// Called by ClassicThread_Begin: sets context->StringScratch and
// context->CurrentWideScratch.
void ClassicStringScratch_Create(CClassicThreadContext* context, bool isMainThread);
// Called by ClassicThread_End: frees the record and clears both pointers.
void ClassicStringScratch_Destroy(CClassicThreadContext* context);

// The calling thread's scratch record, or null when the thread has no context
// (before its begin or after its end). Conversions fall back to a temporary string
// of their own then.
CClassicStringScratch* ClassicStringScratch_Get();

// The string of the scratch record that a borrow of type T uses.
inline CFastString* ClassicStringScratch_Slot(CClassicStringScratch* scratch, CFastString*)
{
    return &scratch->Text;
}
inline CFastStringInt* ClassicStringScratch_Slot(CClassicStringScratch* scratch, CFastStringInt*)
{
    return &scratch->Wide;
}

// Borrows the calling thread's scratch string of type T for one conversion. When
// the thread has no scratch, or the scratch string is one of the operands of the
// conversion (its object or a pointer into its text), a temporary string of the
// borrow's own serves instead, so a conversion never clobbers its own input.
template <typename T> class CClassicScratchBorrow
{
public:
    explicit CClassicScratchBorrow(const void* avoid1 = nullptr, const void* avoid2 = nullptr)
    {
        CClassicStringScratch* scratch = ClassicStringScratch_Get();
        T* candidate = scratch ? ClassicStringScratch_Slot(scratch, static_cast<T*>(nullptr)) : nullptr;
        if (candidate && !Overlaps(*candidate, avoid1) && !Overlaps(*candidate, avoid2))
            String = candidate;
    }
    CClassicScratchBorrow(const CClassicScratchBorrow&) = delete;
    CClassicScratchBorrow& operator=(const CClassicScratchBorrow&) = delete;

    T& Get() { return *String; }

private:
    static bool Overlaps(const T& candidate, const void* p)
    {
        if (!p)
            return false;
        if (p == &candidate)
            return true;
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(candidate.GetText());
        const std::uintptr_t q = reinterpret_cast<std::uintptr_t>(p);
        return q >= begin && q <= begin + u64(candidate.GetCapacity()) * sizeof(candidate.GetText()[0]);
    }

    T Own;
    T* String = &Own;
};
