#pragma once
// CClassicBuffer: the engine's byte stream. Everything that reads or writes bytes
// does it through one: the archive, the object-file reader and writer, the disk
// file, containers and image readers.
//
// A concrete buffer either holds its bytes itself (CClassicBufferMemory, the disk
// file) or is a filter that transforms them on their way to or from an inner
// buffer (zlib, LZ4, the enciphering layer). Filters stack; a filter never owns
// the buffer beneath it.
//
// Reads and writes answer how many bytes they moved; a short count is the only
// failure signal at this level (nothing is logged here). The archive builds its
// "[CrashInfo]" reports on these counts.
//
// Buffers are not shared between threads: one buffer is used by one thread at a
// time.

#include "ClassicTypes.h"

#include <cstring>

class CFastStringInt;
class CClassicBufferMemory;

// Passed as a size: "all of it". Passed as a position: "the end of the data".
constexpr u32 ClassicBuffer_All = 0xFFFFFFFFu;
constexpr u32 ClassicBuffer_End = 0xFFFFFFFFu;

// Skip, AppendFrom and CompareContent work in steps of this many bytes, held on
// the stack, so that they allocate nothing.
constexpr u32 ClassicBuffer_StepBytes = 4096;

// Copies size bytes between places that do not overlap. The archive moves most
// values 4 bytes at a time: those are served with one move.
inline void ClassicBuffer_CopyBytes(void* to, const void* from, u32 size)
{
    if (size == 4)
    {
        u32 word;
        std::memcpy(&word, from, 4);
        std::memcpy(to, &word, 4);
        return;
    }
    std::memcpy(to, from, size);
}

// Values of CClassicBuffer::Mode.
constexpr u32 ClassicBufferMode_Closed = 0;
constexpr u32 ClassicBufferMode_Read = 1;
constexpr u32 ClassicBufferMode_Write = 2;
constexpr u32 ClassicBufferMode_ReadWrite = 3; // memory buffers

class CClassicBuffer
{
public:
    constexpr CClassicBuffer() = default;
    virtual ~CClassicBuffer();

    CClassicBuffer(const CClassicBuffer&) = delete;
    CClassicBuffer& operator=(const CClassicBuffer&) = delete;

    // Virtual operations, in the order every buffer kind implements them.

    // Copies up to size bytes; returns how many (0 at the end or on failure).
    virtual u32 Read(void* out, u32 size) = 0;
    // Returns how many bytes were accepted.
    virtual u32 Write(const void* data, u32 size) = 0;
    virtual u32 GetPosition() const = 0;
    virtual u32 GetSize() const = 0;
    // Ends the current use of the stream (what that means depends on the kind).
    virtual bool Close() = 0;
    // Base: false.
    virtual bool IsSeekable() const;
    // Base: does nothing. ClassicBuffer_End means the end of the data.
    virtual void SetPosition(u32 position);
    // The path of the file at the bottom of the stack, or null (base).
    virtual const CFastStringInt* GetFileName() const;
    // One step of reading that may deliver fewer bytes than asked before the end.
    // Base: Read.
    virtual u32 ReadSome(void* out, u32 size);
    // One step of writing. Base: Write.
    virtual u32 WriteSome(const void* data, u32 size);

    // Generic operations, built on the virtual ones.

    // Read (Write) moved exactly size bytes.
    bool ReadExact(void* out, u32 size);
    bool WriteExact(const void* data, u32 size);

    // Advances the read position by up to size bytes and answers how many were
    // really passed over. A seekable stream seeks (when size > 32), never beyond
    // its size; any other stream reads and drops the bytes.
    u32 Skip(u32 size);

    // Copies min(size, src.GetSize()) bytes of src, read from src's current
    // position, to this stream at its position (ClassicBuffer_All = all). True
    // only when every one of those bytes was read and accepted.
    bool AppendFrom(CClassicBuffer& src, u32 size);

    // Both streams hold the same first min(size, maxSize) bytes and, below
    // maxSize, the same size (ClassicBuffer_All = all). Rewinds both streams;
    // false when one of them would need rewinding and cannot seek.
    bool CompareContent(CClassicBuffer& other, u32 maxSize);

    // The LZO compressed block: in's whole content is written as one block at
    // this stream's position; reading leaves the plain bytes in out (Position 0,
    // Size the plain length). Defined with the compressed streams
    // (ClassicLzoBlock.cpp), not with the generic operations.
    bool ReadCompressedBlock(CClassicBufferMemory& out);
    bool WriteCompressedBlock(CClassicBufferMemory& in);

    // Fields, in order.

    // 1 only in CClassicBufferMemory: code that sees it may address the bytes
    // directly (its Data and Position) instead of copying them out.
    u32 IsMemory = 0;
    // ClassicBufferMode_*.
    u32 Mode = ClassicBufferMode_Closed;
    // While set, a memory buffer accepts writes without storing them, and a
    // filter passes each write straight to its inner buffer with the inner
    // buffer's flag set for that call (the bytes are dropped at the bottom).
    u32 DiscardWrites = 0;
};
