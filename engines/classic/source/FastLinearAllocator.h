#pragma once
// CFastLinearAllocator: a bump allocator inside a block that someone else owns
// (each thread's context gives its Scratch allocator a block made at thread
// start and frees it at thread end). Alloc hands out the next bytes, rounded up
// to a multiple of 4, so every allocation keeps the block's 4-byte alignment.
// Nothing is freed one by one: Reset rewinds the whole block, and a
// CFastLinearAllocatorScope rewinds to where it started.
//
// An allocation that does not fit logs "CFastLinearAllocator::Alloc overflow"
// and answers null; the allocator is unchanged. Callers fall back to an empty
// array (AllocNat32Array gives {null, 0}).
//
// Per thread: neither class locks.

#include "ClassicTypes.h"

struct GmVec3;
template <class T>
struct SFastSpan;

class CFastLinearAllocator
{
public:
    // Empty: every allocation fails until Init gives it a block.
    CFastLinearAllocator() = default;
    // Works inside the caller's block of size bytes (see Init).
    CFastLinearAllocator(void* block, u32 size) { Init(block, size); }

    CFastLinearAllocator(const CFastLinearAllocator&) = delete;
    CFastLinearAllocator& operator=(const CFastLinearAllocator&) = delete;

    // Works inside block (not owned) of size bytes, from its start. A null block
    // leaves the allocator empty.
    void Init(void* block, u32 size);
    // Empty again; the block is forgotten, not freed.
    void Init() { Init(nullptr, 0); }
    // Rewinds to the start of the block: everything handed out is released.
    void Reset() { Current = Begin; }

    // size bytes rounded up to a multiple of 4, or null (logged) when they do
    // not fit.
    void* Alloc(u32 size);
    // n vectors (n x 12 bytes), or {null, 0}.
    void AllocVec3Array(SFastSpan<GmVec3>& out, u32 n);

    // The block (null when empty), the bytes handed out and the block's size.
    void* GetBlock() const { return Begin; }
    u32 GetUsedSize() const { return u32(Current - Begin); }
    u32 GetCapacity() const { return u32(End - Begin); }

    // Fields, in order. Current lies in [Begin, End].
    u8* Begin = nullptr;
    u8* End = nullptr;
    u8* Current = nullptr;
};

// A piece of memory taken from a scope: {items, count}; {null, 0} when the
// allocator could not serve it.
template <class T>
struct SFastSpan
{
    T* Items = nullptr;
    u32 Count = 0;
};

// Everything taken from the allocator while a scope lives is released when it
// ends: its cleanup records run (from the last added on), then the allocator is
// rewound to where it was when the scope was made. Scopes nest like blocks of
// code; an inner scope must end before an outer one.
class CFastLinearAllocatorScope
{
public:
    explicit CFastLinearAllocatorScope(CFastLinearAllocator& allocator);
    ~CFastLinearAllocatorScope();

    CFastLinearAllocatorScope(const CFastLinearAllocatorScope&) = delete;
    CFastLinearAllocatorScope& operator=(const CFastLinearAllocatorScope&) = delete;

    // n 32-bit items (n x 4 bytes), or {null, 0}.
    void AllocNat32Array(SFastSpan<u32>& out, u32 n);
    // n bytes (the allocator rounds the room up to 4), or {null, 0}.
    void AllocBytes(SFastSpan<u8>& out, u32 n);

    // A record whose callback is called with the address of its payload of
    // payloadBytes when the scope ends (before the memory is rewound). The
    // record and payload come from the allocator; returns the payload, or null
    // when they do not fit (nothing is then recorded).
    typedef void (*CleanupCallback)(void* payload);
    void* AddCleanup(CleanupCallback callback, u32 payloadBytes);

    CFastLinearAllocator* GetAllocator() const { return Allocator; }

private:
    // A cleanup record in the allocator's memory: {callback; next record}, then
    // the payload. The allocator only keeps 4-byte alignment, so the two
    // pointers are stored and read as bytes.
    static constexpr u32 CleanupRecordBytes = sizeof(CleanupCallback) + sizeof(u8*);

    CFastLinearAllocator* Allocator;
    u8* SavedCurrent;
    u8* CleanupHead = nullptr;
};
