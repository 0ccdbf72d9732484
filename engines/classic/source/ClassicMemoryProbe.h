#pragma once
// Reads of memory that may not be readable, for the crash report (code bytes,
// stack words, the frame chain) and for pointer checks. A plain dereference of
// a bad address would fault inside the report itself; these ask the kernel to
// copy the bytes instead, which answers an error for an address that is not
// mapped or not readable.
//
// Safe in a signal handler: only system calls, no allocation, no lock.

#include "ClassicTypes.h"

// Copies up to size bytes from address into out, stopping at the first byte
// that cannot be read. Returns the number of bytes copied.
u32 ClassicMemory_Read(const void* address, void* out, u32 size);

// One whole word, or false (out untouched) when any byte of it cannot be read.
bool ClassicMemory_ReadWord(uintptr_t address, uintptr_t& out);

// The object's bytes lie in writable memory, its first word (the table of
// virtual functions) is readable and the first function it points to lies in
// executable memory. Nothing is dereferenced directly: the words are read
// through ClassicMemory_Read and the protections come from the process's
// memory map.
bool ClassicMemory_IsLiveObject(const void* object, u32 size);
