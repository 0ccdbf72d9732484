#pragma once
// Golden bytes written by hand, as the formats spell them: little-endian u32
// words and f32 values, and strings prefixed with their u32 length.

#include "BufferTestSupport.h"

#include <cstring>

inline void Word(Bytes& bytes, u32 value)
{
    for (u32 i = 0; i < 4; i++)
        bytes.push_back(u8(value >> (8 * i)));
}

// An f32 as its IEEE bits.
inline void Real(Bytes& bytes, f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Word(bytes, bits);
}

inline void String(Bytes& bytes, const char* text)
{
    Word(bytes, u32(std::strlen(text)));
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}
