#pragma once
// CClassicBufferZlib: a filter buffer that deflates what is written to it into
// an inner buffer, or inflates what it reads from an inner buffer (the zlib
// format: a zlib header, a 15-bit window). Older pack contents use it.
//
//     CClassicBufferZlib zlib;
//     zlib.OpenForWrite(&file, -1);   // -1: the library's default level
//     zlib.Write(data, size);
//     zlib.Close();                   // writes the deflate tail
//
//     zlib.OpenForRead(&file, plainSize);
//     zlib.Read(out, plainSize);
//
// Ownership: the inner buffer belongs to the caller; the filter never closes or
// deletes it, and its owner closes it after the filter. Closing the filter (or
// destroying it) is what writes the tail of a compressed stream.
//
// Failures: the filter logs nothing. A corrupt or truncated input makes reads
// come up short (the bytes that could be decoded are delivered, then 0); an inner
// buffer that refuses bytes makes the write and every later Finish answer 0.
//
// Reads and writes pass through two small staging areas: Block (compressed bytes
// on their way between the zlib stream and the inner buffer) and Window (plain
// bytes waiting for the reader). A read of Window's size or more inflates
// straight into the caller's memory. The filter is not seekable.

#include "ClassicBufferFilter.h"

#include <zlib.h>

// Staging sizes: compressed bytes between the stream and the inner buffer, and
// plain bytes decoded ahead of the reader.
constexpr u32 ClassicBufferZlib_BlockBytes = 256;
constexpr u32 ClassicBufferZlib_WindowBytes = 1024;

class CClassicBufferZlib : public CClassicBufferFilter
{
public:
    CClassicBufferZlib();
    // Closes (a writer's tail is written).
    ~CClassicBufferZlib() override;

    // Starts inflating from inner, whose owner announces the plain size (the
    // answer of GetSize). A stream that was open is closed first. False when
    // inner is null or the inflater cannot be set up (the filter stays closed).
    bool OpenForRead(CClassicBuffer* inner, u32 size);
    // Starts deflating into inner at the given level (-1: the library default,
    // as the pack writer uses; 0 to 9 otherwise), memory level 8, the default
    // strategy. A stream that was open is closed first. False when inner is
    // null or the deflater refuses the level (the filter stays closed).
    bool OpenForWrite(CClassicBuffer* inner, s32 level);

    // Virtual operations of CClassicBuffer (Read, Write and GetFileName are those
    // of CClassicBufferFilter).
    // Reading: the plain bytes delivered; writing: the plain bytes taken.
    u32 GetPosition() const override;
    // Reading: the size announced by the opener; writing: the bytes accepted.
    u32 GetSize() const override { return Size; }
    // Finishes a writer, ends the zlib stream (its result goes to LastResult);
    // the inner buffer is left open. Always true.
    bool Close() override;
    // Delivers what Window holds, or refills it (or the caller's memory, for a
    // read of at least ClassicBufferZlib_WindowBytes) from the inner buffer.
    u32 ReadSome(void* out, u32 size) override;
    // Deflates data, passing each full Block to the inner buffer. With
    // DiscardWrites set, data goes straight to the inner buffer, which drops it.
    u32 WriteSome(const void* data, u32 size) override;

    // A writer flushes the deflate tail into the inner buffer and answers
    // GetSize(), or 0 when the inner buffer refused bytes (now or on an earlier
    // write) or the stream could not be finished. A reader answers GetSize().
    u32 Finish();

    // Fields after the base (Inner: see CClassicBufferFilter), in order.
    s32 LastResult = Z_OK;           // the last result code of the zlib stream
    z_stream Stream = {};            // allocates with malloc and free (zlib's default)
    u8 Block[ClassicBufferZlib_BlockBytes] = {};
    u8 Window[ClassicBufferZlib_WindowBytes] = {};
    u32 WindowUsed = 0; // bytes of Window already delivered
    u32 Delivered = 0;  // plain bytes delivered to readers
    u32 Size = 0;       // reading: announced; writing: accepted so far

private:
    // The counters of a stream just opened on inner (size: that of GetSize).
    void Start(CClassicBuffer* inner, u32 size, u32 mode);
    // Inflates into Stream's output room until it is full, the stream ends or
    // fails; reads the inner buffer as input runs out. False on failure.
    bool InflateIntoRoom();
    // Passes Block's used part to the inner buffer and empties it.
    bool FlushBlock();

    // Set when the inner buffer refused bytes while writing, or the stream was
    // found broken while reading: the stream cannot recover.
    bool Failed = false;
};
