#pragma once
// A nod's chunk stream in and out of memory (binary), for the tests of the
// classes' chunk handlers.

#include "BufferTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "MwNod.h"

#include <gtest/gtest.h>

#include <initializer_list>

// The end marker of every chunk stream.
inline const Bytes ChunkStreamEnd = {0x01, 0xDE, 0xCA, 0xFA};

inline Bytes WriteChunkStreamOnce(CMwNod& nod, bool cursor, u32* result)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.FilterR = 1;
    archive.AllowWriteCursor(cursor);
    const u32 answer = nod.Archive(&archive);
    archive.DetachBuffer(false);
    if (result)
        *result = answer;
    return Content(memory);
}

// What the nod's chunk loop writes. The stream is written a second time
// through the archive's write cursor (as object files are): a handler that
// looks at the archive's buffer behind its back shows as a difference.
inline Bytes WriteChunkStream(CMwNod& nod, u32* result = nullptr)
{
    const Bytes bytes = WriteChunkStreamOnce(nod, false, result);
    EXPECT_EQ(WriteChunkStreamOnce(nod, true, nullptr), bytes) << "through the write cursor";
    return bytes;
}

// Reads the nod from bytes: the loop's answer (0 on success). *left receives
// the bytes the loop did not read.
inline u32 ReadChunkStream(CMwNod& nod, const Bytes& bytes, u32* left = nullptr)
{
    Bytes copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    const u32 result = nod.Archive(&archive);
    if (left)
        *left = memory.Size - memory.Position;
    return result;
}

inline Bytes CatBytes(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
