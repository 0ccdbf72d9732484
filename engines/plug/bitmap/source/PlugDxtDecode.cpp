/*
 * Turns block-compressed levels back into RGBA pixels, one 4 x 4 block at a time through a small
 * scratch block. Colours are decoded first and write all four channels; for DXT3 and DXT5 the
 * alpha half then overwrites the fourth. The scratch block is finally copied into the image,
 * clipped where the block reaches past the right or bottom edge.
 */
#include "PlugDxtDecode.h"

#include <cstring>

namespace
{

void Expand565(u32 c, u8 rgb[4])
{
    const u32 r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits makes the range reach both ends: 31 gives 248 | 7 = 255, and 16 gives
    // 128 | 4 = 132.
    rgb[0] = u8((r << 3) | (r >> 2));
    rgb[1] = u8((g << 2) | (g >> 4));
    rgb[2] = u8((b << 3) | (b >> 2));
    rgb[3] = 255;
}

// The colour half of a block: 16 pixels of RGBA. Three-colour blocks (colour 0
// not above colour 1) exist in DXT1 only.
void DecodeColours(const u8* block, bool allowThreeColour, u8 pixels[64])
{
    const u32 a = u32(block[0] | block[1] << 8), b = u32(block[2] | block[3] << 8);
    u8 palette[4][4];
    Expand565(a, palette[0]);
    Expand565(b, palette[1]);
    // The order of the two stored colours selects the mode; equal colours count as three-colour
    // where that is allowed.
    const bool four = a > b || !allowThreeColour;
    for (u32 c = 0; c < 3; c++)
    {
        const u32 p = palette[0][c], q = palette[1][c];
        // For ends 255 and 0, four colours give 511 / 3 = 170 here, three give 256 / 2 = 128.
        palette[2][c] = u8(four ? (2 * p + q + 1) / 3 : (p + q + 1) / 2);
        palette[3][c] = u8(four ? (p + 2 * q + 1) / 3 : 0);
    }
    palette[2][3] = 255;
    // In a three-colour block index 3 is transparent black.
    palette[3][3] = four ? 255 : 0;
    const u32 indices = u32(block[4]) | u32(block[5]) << 8 | u32(block[6]) << 16 | u32(block[7]) << 24;
    for (u32 i = 0; i < 16; i++)
        std::memcpy(pixels + i * 4, palette[(indices >> (2 * i)) & 3], 4);
}

void DecodeExplicitAlpha(const u8* block, u8 pixels[64])
{
    for (u32 i = 0; i < 16; i++)
    {
        const u32 nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
        // 17 spreads 0 to 15 over the whole byte: 8 becomes 136 and 15 becomes 255.
        pixels[i * 4 + 3] = u8(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const u8* block, u8 pixels[64])
{
    const u32 a = block[0], b = block[1];
    u32 palette[8] = {a, b};
    // Six steps between the ends when a is above b: 70 and 0 give 423 / 7 = 60 first. Otherwise
    // four steps, with 0 and 255 as fixed entries.
    if (a > b)
        for (u32 k = 1; k < 7; k++)
            palette[k + 1] = ((7 - k) * a + k * b + 3) / 7;
    else
    {
        for (u32 k = 1; k < 5; k++)
            palette[k + 1] = ((5 - k) * a + k * b + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 16 three-bit indices fill 48 bits and cross byte borders, so they are gathered into one
    // word first.
    u64 bits = 0;
    for (u32 k = 0; k < 6; k++)
        bits |= u64(block[2 + k]) << (8 * k);
    for (u32 i = 0; i < 16; i++)
        pixels[i * 4 + 3] = u8(palette[(bits >> (3 * i)) & 7]);
}

} // namespace

void PlugDxt_DecodeLevel(const u8* blocks, u32 width, u32 height, EPlugDxtFormat format, u8* rgba)
{
    const u32 blocksAcross = (width + 3) / 4;
    const u32 blockBytes = PlugDxt_BlockBytes(format);
    u8 pixels[64];
    for (u32 by = 0; by * 4 < height; by++)
        for (u32 bx = 0; bx < blocksAcross; bx++)
        {
            const u8* block = blocks + (size_t(by) * blocksAcross + bx) * blockBytes;
            if (format == EPlugDxtFormat::Dxt1)
                DecodeColours(block, true, pixels);
            else
            {
                // The alpha half takes the first 8 bytes, the colours the next 8.
                DecodeColours(block + 8, false, pixels);
                if (format == EPlugDxtFormat::Dxt3)
                    DecodeExplicitAlpha(block, pixels);
                else
                    DecodeInterpolatedAlpha(block, pixels);
            }
            // At width 5 the second block across gives only its first column.
            for (u32 y = 0; y < 4 && by * 4 + y < height; y++)
                for (u32 x = 0; x < 4 && bx * 4 + x < width; x++)
                    std::memcpy(rgba + ((size_t(by) * 4 + y) * width + bx * 4 + x) * 4, pixels + (y * 4 + x) * 4, 4);
        }
}
