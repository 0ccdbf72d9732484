#pragma once
// CClassicBufferFilter: what the filter buffers (zlib, LZ4) have in common. A
// filter transforms bytes on their way to or from an inner buffer one step at a
// time (ReadSome, WriteSome, which each filter defines); this base holds the
// inner buffer, repeats the steps for whole reads and writes, and answers the
// inner buffer's file name.
//
// Ownership: the inner buffer belongs to the caller; a filter never closes or
// deletes it.

#include "ClassicBuffer.h"

class CClassicBufferFilter : public CClassicBuffer
{
public:
    CClassicBufferFilter() = default;
    ~CClassicBufferFilter() override;

    // Virtual operations of CClassicBuffer shared by the filters.
    // Repeats ReadSome until size bytes came or a step delivered nothing.
    u32 Read(void* out, u32 size) override;
    // Repeats WriteSome until everything was taken or a step took nothing.
    u32 Write(const void* data, u32 size) override;
    // That of the inner buffer.
    const CFastStringInt* GetFileName() const override;

    // Fields after the base.
    CClassicBuffer* Inner = nullptr; // not owned; null when closed

protected:
    // The write of a filter while DiscardWrites is set: the bytes go straight to
    // the inner buffer with its flag set for the call, so that they are dropped
    // at the bottom of the stack (transforming what nobody keeps would be wasted
    // work). Returns what the inner buffer accepted (0 without one).
    u32 WriteDiscarded(const void* data, u32 size);
};
