#pragma once
// Temporary memory buffers for short-lived work: object-file bodies, chunk
// payloads, compressed blocks.
//
// On the main thread they come from a pool of three buffers of 32 MiB, 1 MiB and
// 512 KiB (in that order of preference), which keeps the main thread from
// reallocating while it builds large bodies. A pool buffer takes its nominal
// capacity the first time it is handed out and keeps it to the end of the
// program; one that grew beyond it is cut back when it is given back. Other
// threads, and the main thread when all three are in use, get a new heap buffer.
//
// Every buffer obtained from ClassicBufferMemory_GetTemp is given back through
// ClassicBufferMemory_ReleaseTemp on the same thread, also on the error paths:
// CClassicBufferMemoryTemp does it in its destructor. The pool has no lock: only
// the main thread touches it.

#include "ClassicBufferMemory.h"

// The nominal capacities of the pool buffers, in pool order.
constexpr u32 ClassicBufferMemory_TempCapacities[3] = {0x2000000u, 0x100000u, 0x80000u};

// An empty buffer; the caller gives it back with ClassicBufferMemory_ReleaseTemp.
CClassicBufferMemory* ClassicBufferMemory_GetTemp();
// Gives back a buffer of ClassicBufferMemory_GetTemp (a pool buffer is emptied
// and kept, a heap buffer deleted). Null is ignored.
void ClassicBufferMemory_ReleaseTemp(CClassicBufferMemory* buffer);

// Holds a temporary buffer for one scope.
class CClassicBufferMemoryTemp
{
public:
    CClassicBufferMemoryTemp() : Buffer(ClassicBufferMemory_GetTemp()) {}
    ~CClassicBufferMemoryTemp() { ClassicBufferMemory_ReleaseTemp(Buffer); }

    CClassicBufferMemoryTemp(const CClassicBufferMemoryTemp&) = delete;
    CClassicBufferMemoryTemp& operator=(const CClassicBufferMemoryTemp&) = delete;

    CClassicBufferMemory* Get() const { return Buffer; }
    CClassicBufferMemory* operator->() const { return Buffer; }
    CClassicBufferMemory& operator*() const { return *Buffer; }

private:
    CClassicBufferMemory* Buffer;
};
