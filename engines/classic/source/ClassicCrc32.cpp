#include "ClassicCrc32.h"

#include <zlib.h>

u32 ClassicCrc32_Compute(const void* data, u32 length)
{
    if (data == nullptr || length == 0)
        return 0;
    // zlib's uLong is 64 bits here; a CRC-32 always fits in 32.
    return u32(crc32(0L, static_cast<const Bytef*>(data), length));
}
