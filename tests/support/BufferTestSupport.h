#pragma once
// Bytes in and out of memory buffers, for the tests of the buffers, the
// compressed streams and the archive.

#include "ClassicBufferMemory.h"

#include <vector>

using Bytes = std::vector<u8>;

// What the buffer holds, from its start to its size.
inline Bytes Content(const CClassicBufferMemory& buffer)
{
    return Bytes(buffer.Data, buffer.Data + buffer.Size);
}

// The buffer holds exactly bytes, its position at the start.
inline void Fill(CClassicBufferMemory& buffer, const Bytes& bytes)
{
    buffer.Reset();
    buffer.Write(bytes.data(), u32(bytes.size()));
    buffer.Rewind();
}

// Runs of text mixed with noise: compressible, but not trivially. Every third
// run of runBytes bytes is noise from a linear congruential generator started
// at seed; the others repeat the first patternBytes bytes of pattern (its
// terminating zero counts when patternBytes reaches it). The same arguments
// give the same bytes.
inline Bytes TextWithNoise(u32 size, u32 seed, u32 runBytes, const char* pattern, u32 patternBytes)
{
    Bytes body(size);
    u32 state = seed;
    for (u32 i = 0; i < size; i++)
    {
        state = state * 1664525u + 1013904223u;
        body[i] = (i / runBytes) % 3 == 0 ? u8(state >> 24) : u8(pattern[i % patternBytes]);
    }
    return body;
}
