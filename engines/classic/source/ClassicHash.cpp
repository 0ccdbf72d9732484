#include "ClassicHash.h"

namespace
{
constexpr u32 MurmurMultiplier = 0x5BD1E995;
constexpr u32 MurmurShift = 24;

// Hashes are stored in files and tables built elsewhere: read the words in one
// fixed byte order, not the host's.
u32 ReadWordLe(const u8* bytes)
{
    return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}
} // namespace

u32 Classic_MurmurHash2(const void* data, u32 length, u32 seed)
{
    if (length == 0 || data == nullptr)
        return 0;

    const u8* bytes = static_cast<const u8*>(data);
    u32 hash = seed ^ length;

    // Whole words.
    for (; length >= 4; bytes += 4, length -= 4)
    {
        u32 word = ReadWordLe(bytes);
        word *= MurmurMultiplier;
        word ^= word >> MurmurShift;
        word *= MurmurMultiplier;
        hash *= MurmurMultiplier;
        hash ^= word;
    }

    // The last one to three bytes.
    switch (length)
    {
    case 3:
        hash ^= u32(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        hash ^= u32(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        hash ^= u32(bytes[0]);
        hash *= MurmurMultiplier;
        break;
    default:
        break;
    }

    // Final avalanche.
    hash ^= hash >> 13;
    hash *= MurmurMultiplier;
    hash ^= hash >> 15;
    return hash;
}
