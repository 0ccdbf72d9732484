#pragma once
// Chunk streams of the geometry classes in and out of memory. Nod references
// go through an archive that writes the object file's form of a null
// reference (0xFFFFFFFF) and reads it back, so that the bytes of a chunk are
// those of a file; the geometry fixtures hold no other reference.

#include "BufferTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "GoldenBytesTestSupport.h"
#include "MwNod.h"

#include <cstring>

class CNullRefArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override
    {
        u32 value = 0xFFFFFFFFu;
        DoNat32(&value);
        if (!IsWriting)
            *nod = nullptr;
    }
};

inline Bytes WriteGeometryStream(CMwNod& nod)
{
    CClassicBufferMemory memory;
    CNullRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.Archive(&archive);
    return Content(memory);
}

// The chunk loop's answer: 0 when the stream was read whole and sound.
inline u32 ReadGeometryStream(CMwNod& nod, const Bytes& bytes)
{
    Bytes copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CNullRefArchive archive;
    archive.AttachBuffer(&memory);
    return nod.Archive(&archive);
}

inline void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}
