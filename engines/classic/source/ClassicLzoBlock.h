#pragma once
// ClassicLzoBlock: one LZO1X-compressed run of bytes with a small size header,
// read into and written from a memory buffer in one piece. The body of every
// compressed object file is one such block.
//
//     offset 0   u32 uncompressed size, little-endian   below 0x40000000
//     offset 4   u32 compressed size, little-endian     bytes that follow
//     offset 8   the LZO1X-1 output of the whole run
//
// The operations are CClassicBuffer's (ClassicBuffer.h):
//
//     file.WriteCompressedBlock(body);      // body: a CClassicBufferMemory
//     file.ReadCompressedBlock(body);       // body: Position 0, Size = plain length
//
// Writing compresses with LZO1X-1 into a temporary buffer (ClassicBufferMemoryTemp.h)
// and answers whether the stream took the whole block; a memory buffer that
// owns its bytes and is written at its end takes the block in place instead. Reading uses the safe
// decompressor, which never writes past the announced size; a memory stream is
// decompressed where its bytes lie, any other stream through a temporary buffer.
//
// Every size in a block is checked against what can be true before anything is
// allocated or decompressed: the compressed size against the bytes the stream
// has left (its GetSize minus its GetPosition, which every stream kind keeps),
// the uncompressed size against the format's limit and against the most that
// the compressed bytes can expand to. A refused block is reported on the
// calling thread's log line ("[CrashInfo] ..."); the reader answers false. Out
// is emptied just before decompressing, so a block that fails to decompress
// never leaves part of its bytes behind as content.

#include "ClassicTypes.h"

constexpr u32 ClassicLzoBlock_HeaderBytes = 8;
// Uncompressed sizes of this and more are refused.
constexpr u32 ClassicLzoBlock_PlainLimit = 0x40000000u;
// LZO1X grows a match by 255 bytes per extension byte and writes each literal
// as itself, so no compressed byte stands for more than 255 plain bytes; the
// check allows one more.
constexpr u32 ClassicLzoBlock_MostPlainPerByte = 256;

// The most LZO1X-1 can make of plainSize bytes (incompressible input grows).
constexpr u32 ClassicLzoBlock_WorstCaseBytes(u32 plainSize)
{
    return plainSize + plainSize / 16 + 64 + 3;
}
