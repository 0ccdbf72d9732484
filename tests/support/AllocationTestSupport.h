#pragma once
// Watching memory in tests: an item that owns heap memory and counts its lives
// (for the containers' slots), and a recorder of the blocks the engine's
// allocator asks of the system.

#include "ClassicMem.h"

#include <cstdlib>
#include <limits>
#include <vector>

// An item that owns heap memory, so that a slot constructed but never
// destroyed shows as a leak, and that counts its lives.
struct TrackedItem
{
    static inline int Live = 0;
    int* Value;

    TrackedItem() : Value(new int(-1)) { Live++; }
    TrackedItem(int v) : Value(new int(v)) { Live++; }
    TrackedItem(const TrackedItem& other) : Value(new int(*other.Value)) { Live++; }
    TrackedItem& operator=(const TrackedItem& other)
    {
        *Value = *other.Value;
        return *this;
    }
    ~TrackedItem()
    {
        delete Value;
        Live--;
    }
    bool operator==(const TrackedItem& other) const { return *Value == *other.Value; }
};

// While it lives, the engine's system allocation records the size of every
// request and refuses the next FailuresLeft of them (RefuseAll: every one).
// Recorders nest: the innermost one records.
class CAllocationRecorder
{
public:
    CAllocationRecorder() : Previous(ClassicMem_SetSystemAlloc(Record)), Outer(Current) { Current = this; }
    ~CAllocationRecorder()
    {
        ClassicMem_SetSystemAlloc(Previous);
        Current = Outer;
    }
    CAllocationRecorder(const CAllocationRecorder&) = delete;
    CAllocationRecorder& operator=(const CAllocationRecorder&) = delete;

    void RefuseAll() { FailuresLeft = std::numeric_limits<int>::max(); }

    // The largest request so far (0 without any).
    u32 Largest() const
    {
        u32 largest = 0;
        for (u32 size : Requests)
            largest = size > largest ? size : largest;
        return largest;
    }

    std::vector<u32> Requests; // the sizes asked for, in order
    int FailuresLeft = 0;      // requests still to refuse

private:
    static void* Record(u32 size)
    {
        Current->Requests.push_back(size);
        if (Current->FailuresLeft > 0)
        {
            Current->FailuresLeft--;
            return nullptr;
        }
        return std::malloc(size);
    }

    static inline CAllocationRecorder* Current = nullptr;
    ClassicMemSystemAlloc Previous;
    CAllocationRecorder* Outer; // a recorder that lives around this one
};
