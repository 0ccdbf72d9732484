/*
 * Builds a DDS file in memory: a zeroed header filled in at fixed offsets, then the caller's mip
 * levels copied behind it unchanged. The size functions are the base of the writer's checks, since
 * it accepts a level buffer only when its length equals the computed chain size. Header words are
 * stored byte by byte, so the output does not depend on the machine's byte order.
 */
#include "PlugDdsWriter.h"

#include "PlugImageReader.h"

#include <cstring>

namespace
{

constexpr u32 Flag_Caps = 0x1;
constexpr u32 Flag_Height = 0x2;
constexpr u32 Flag_Width = 0x4;
constexpr u32 Flag_Pitch = 0x8;
constexpr u32 Flag_PixelFormat = 0x1000;
constexpr u32 Flag_MipMapCount = 0x20000;
constexpr u32 Flag_LinearSize = 0x80000;
constexpr u32 Pixel_FourCC = 0x4;
constexpr u32 Caps_Complex = 0x8;
constexpr u32 Caps_Texture = 0x1000;
constexpr u32 Caps_MipMap = 0x400000;

u32 FormatFourCC(EPlugDdsFormat format)
{
    switch (format)
    {
        case EPlugDdsFormat::Dxt1: return PlugImage_FourCC("DXT1");
        case EPlugDdsFormat::Dxt3: return PlugImage_FourCC("DXT3");
        case EPlugDdsFormat::Dxt5: return PlugImage_FourCC("DXT5");
        default: return PlugDds_FourCCRgba16F;
    }
}

// Lowest byte first: 124 is stored as 7C 00 00 00.
void StoreWord(u8* at, u32 value)
{
    at[0] = u8(value);
    at[1] = u8(value >> 8);
    at[2] = u8(value >> 16);
    at[3] = u8(value >> 24);
}

} // namespace

// Block formats round each side up to whole blocks: a 5 x 5 DXT1 level has 2 x 2 blocks of 8
// bytes, 32 in all.
u64 PlugDds_LevelBytes(EPlugDdsFormat format, u32 width, u32 height)
{
    switch (format)
    {
        case EPlugDdsFormat::Dxt1: return PlugDxt_LevelBytes(EPlugDxtFormat::Dxt1, width, height);
        case EPlugDdsFormat::Dxt3: return PlugDxt_LevelBytes(EPlugDxtFormat::Dxt3, width, height);
        case EPlugDdsFormat::Dxt5: return PlugDxt_LevelBytes(EPlugDxtFormat::Dxt5, width, height);
        default: return u64(width) * height * 8;
    }
}

u64 PlugDds_ChainBytes(EPlugDdsFormat format, u32 width, u32 height, u32 levelCount)
{
    u64 total = 0;
    for (u32 level = 0; level < levelCount; level++)
    {
        // Each level is measured from its own sides, as block rounding makes small levels larger
        // than a quarter of the one above.
        total += PlugDds_LevelBytes(format, width, height);
        width = PlugImage_HalfSide(width);
        height = PlugImage_HalfSide(height);
    }
    return total;
}

bool PlugDds_Write(EPlugDdsFormat format, u32 width, u32 height, u32 levelCount, const u8* levels, u64 levelBytes,
                   CFastBuffer<u8>& out)
{
    // Freed first, so a refused call does not leave earlier output behind; levels must therefore
    // not point into out.
    out.Free();
    // The sum is tested in 64 bits before the cast to u32, which would otherwise cut a large size
    // down to a small allocation.
    if (!width || !height || !levelCount || levelBytes != PlugDds_ChainBytes(format, width, height, levelCount) ||
        PlugDds_HeaderSize + levelBytes > 0xFFFFFFFFull || !out.SetCount(u32(PlugDds_HeaderSize + levelBytes)))
        return false;
    u8* header = out.Items;
    // Fields not written below, the reserved words among them, must read as zero.
    std::memset(header, 0, PlugDds_HeaderSize);
    std::memcpy(header, "DDS ", 4);
    const bool blocks = format != EPlugDdsFormat::Rgba16F;
    // Offsets count the 4-byte magic, which the stored header size of 124 leaves out.
    StoreWord(header + 4, 124);
    StoreWord(header + 8, Flag_Caps | Flag_Height | Flag_Width | Flag_PixelFormat | Flag_MipMapCount |
                              (blocks ? Flag_LinearSize : Flag_Pitch));
    StoreWord(header + 12, height);
    StoreWord(header + 16, width);
    // A 16 x 16 DXT1 image gives its top level's 128 bytes; a float image 16 pixels wide gives a
    // row of 16 * 8 = 128 bytes.
    StoreWord(header + 20, blocks ? u32(PlugDds_LevelBytes(format, width, height)) : width * 8);
    StoreWord(header + 28, levelCount);
    // The pixel format: 32 bytes, described by its FourCC alone.
    StoreWord(header + 76, 32);
    StoreWord(header + 80, Pixel_FourCC);
    StoreWord(header + 84, FormatFourCC(format));
    StoreWord(header + 108, Caps_Texture | (levelCount > 1 ? Caps_Complex | Caps_MipMap : 0));
    if (levelBytes)
        std::memcpy(out.Items + PlugDds_HeaderSize, levels, size_t(levelBytes));
    return true;
}
