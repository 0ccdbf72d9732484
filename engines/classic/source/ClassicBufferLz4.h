#pragma once
// CClassicBufferLz4: a filter buffer that compresses what is written to it into
// an inner buffer, or decodes what it reads from an inner buffer, with LZ4 in
// blocks of 4096 plain bytes and a preset dictionary. Newer pack contents use it.
//
// The stream (ClassicLz4Block, repeated; no stream header, no end marker):
//
//     u16 compressed size, little-endian   1 to 4128
//     compressed size bytes                one LZ4 block of 1 to 4096 plain bytes
//
// Every block but the last holds exactly 4096 plain bytes. Each block is
// compressed as part of the stream: the dictionary (ClassicLz4Dictionary) and
// the blocks before it serve as history, so a block decodes only after all the
// blocks before it. The reader learns the plain size from its opener.
//
// Plain bytes live in Ring, eighteen blocks long: byte k of the stream is at
// Ring + (k mod ClassicLz4_RingBytes), so the 64 KiB of history before the
// current block stay where the compressor and decoder saw them, without copies.
// The object holds its ring and its LZ4 state (about 330 KiB: create it on the
// heap) and allocates nothing after construction.
//
// Ownership: the inner buffer belongs to the caller; the filter never closes or
// deletes it. Closing the filter (or destroying it) writes the last partial
// block of a writer.
//
// Failures: the filter logs nothing. A corrupt, truncated or oversized block, or
// one that follows a block shorter than 4096 bytes (which can only be the last),
// ends the read: what was decoded before it is delivered, then 0. An inner
// buffer that refuses bytes makes the write and every later Finish answer 0.

#include "ClassicBufferFilter.h"

#include <lz4.h>
#include <lz4hc.h>

// Plain bytes per block, the ring of eighteen blocks, and the largest compressed
// block (LZ4's bound for 4096 bytes).
constexpr u32 ClassicLz4_BlockBytes = 4096;
constexpr u32 ClassicLz4_RingBytes = 0x12000;
constexpr u32 ClassicLz4_MaxCompressedBytes = 0x1020;
static_assert(ClassicLz4_RingBytes % ClassicLz4_BlockBytes == 0, "blocks never straddle the end of the ring");
static_assert(ClassicLz4_RingBytes >= 0x10000 + ClassicLz4_BlockBytes, "the ring keeps 64 KiB of history");
static_assert(ClassicLz4_MaxCompressedBytes == LZ4_COMPRESSBOUND(ClassicLz4_BlockBytes), "bound of one block");

// Values of OpenForWrite's kind.
constexpr s32 ClassicLz4Kind_Fast = 1;     // the fast compressor, default acceleration
constexpr s32 ClassicLz4Kind_HighDefault = 3; // high compression at the library's default level (packs)
// Any other kind: high compression at this level.
constexpr s32 ClassicLz4_HighOtherLevel = 4;

// The preset dictionary, loaded into the LZ4 state before the first block, for
// compressing and for decoding alike. Its bytes are part of the stream format:
// data written with them decodes only with the same bytes.
constexpr u32 ClassicLz4Dictionary_Bytes = 1006;
extern const u8* const ClassicLz4Dictionary; // ClassicLz4Dictionary_Bytes bytes

class CClassicBufferLz4 : public CClassicBufferFilter
{
public:
    CClassicBufferLz4();
    // Closes (a writer's last partial block is written).
    ~CClassicBufferLz4() override;

    // Starts decoding from inner, whose owner announces the plain size (the
    // answer of GetSize). A stream that was open is closed first. False when
    // inner is null.
    bool OpenForRead(CClassicBuffer* inner, u32 size);
    // Starts compressing into inner: kind ClassicLz4Kind_Fast, ClassicLz4Kind_HighDefault,
    // or any other value (-1 included) for high compression at level 4. A stream
    // that was open is closed first. False when inner is null.
    bool OpenForWrite(CClassicBuffer* inner, s32 kind);

    // Virtual operations of CClassicBuffer (Read, Write and GetFileName are those
    // of CClassicBufferFilter).
    u32 GetPosition() const override { return Position; }
    // Reading: the size announced by the opener; writing: the bytes accepted.
    u32 GetSize() const override { return Size; }
    // Finishes a writer; the inner buffer is left open. Always true.
    bool Close() override;
    // Delivers decoded bytes of the current block, or decodes the next one.
    u32 ReadSome(void* out, u32 size) override;
    // Fills the current block; a full block is compressed and written to the
    // inner buffer at once. With DiscardWrites set, data goes straight to the
    // inner buffer, which drops it.
    u32 WriteSome(const void* data, u32 size) override;

    // A writer compresses and writes the pending partial block (once: the
    // stream has ended, later writes are refused) and answers GetSize(), or 0
    // when a block could not be compressed or the inner buffer refused bytes
    // (now or on an earlier write). A reader answers GetSize().
    u32 Finish();

    // Fields after the base (Inner: see CClassicBufferFilter), in order.
    u32 Size = 0;            // reading: announced; writing: accepted so far
    u32 HighCompression = 1; // writing: the high-compression compressor is in use
    u32 Position = 0;        // plain bytes delivered to the reader or taken from the writer
    u32 Done = 0;            // plain bytes decoded (reading) or compressed and written (writing)
    u8 Ring[ClassicLz4_RingBytes];
    // One LZ4 state, whichever the direction and compressor need.
    union
    {
        LZ4_stream_t Fast;
        LZ4_streamHC_t High;
        LZ4_streamDecode_t Decode;
    } Stream;

private:
    // The counters of a stream just opened on inner (size: that of GetSize).
    void Start(CClassicBuffer* inner, u32 size, u32 mode);
    // Compresses the length plain bytes of the block that starts at Done and
    // writes it to the inner buffer; Done grows by length.
    bool WriteBlock(u32 length);
    // Reads and decodes the block that starts at Done; Done grows by its length.
    bool ReadBlock();

    // Set when the inner buffer refused bytes or a block could not be
    // compressed (writing), or a block was found broken (reading): the stream
    // cannot recover.
    bool Failed = false;
};
