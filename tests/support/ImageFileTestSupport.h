#pragma once
// Small image files written byte by byte for the texture tests, benchmarks and
// fuzz seeds: TGA (true colour, paletted, run-length), PNG (grey, RGB, RGBA),
// Radiance HDR (flat RGBE rows), and the fields of a DDS header.
#include "ClassicTypes.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace imagefile
{

using Bytes = std::vector<u8>;

inline void Put16(Bytes& b, u32 v)
{
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}
inline void Put32BE(Bytes& b, u32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(u8(v >> shift));
}

// A TGA header: image type, colour map (count, bits), size, bits per pixel;
// the top row first.
inline Bytes TgaHeader(u8 type, u32 mapCount, u8 mapBits, u32 width, u32 height, u8 bits, u8 alphaBits)
{
    Bytes b = {0, u8(mapCount ? 1 : 0), type};
    Put16(b, 0);
    Put16(b, mapCount);
    b.push_back(mapBits);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(bits);
    b.push_back(u8(0x20 | alphaBits));
    return b;
}

// True colour from RGBA pixels: 24 bits (alpha dropped) or 32 bits.
inline Bytes Tga(u32 width, u32 height, const Bytes& rgba, bool withAlpha)
{
    Bytes b = TgaHeader(2, 0, 0, width, height, withAlpha ? 32 : 24, withAlpha ? 8 : 0);
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4)
    {
        b.insert(b.end(), {rgba[i + 2], rgba[i + 1], rgba[i]});
        if (withAlpha)
            b.push_back(rgba[i + 3]);
    }
    return b;
}

// Colour-mapped: a palette of RGB colours and one index a pixel.
inline Bytes TgaPaletted(u32 width, u32 height, const Bytes& paletteRgb, const Bytes& indices)
{
    Bytes b = TgaHeader(1, u32(paletteRgb.size() / 3), 24, width, height, 8, 0);
    for (size_t i = 0; i + 3 <= paletteRgb.size(); i += 3)
        b.insert(b.end(), {paletteRgb[i + 2], paletteRgb[i + 1], paletteRgb[i]});
    b.insert(b.end(), indices.begin(), indices.end());
    return b;
}

// Run-length true colour (24 bits): each row one run of its first pixel's
// colour, so that the packets are easy to check.
inline Bytes TgaRleRows(u32 width, u32 height, const Bytes& rowColoursRgb)
{
    Bytes b = TgaHeader(10, 0, 0, width, height, 24, 0);
    for (u32 y = 0; y < height; y++)
        for (u32 left = width; left;)
        {
            const u32 run = left < 128 ? left : 128;
            b.push_back(u8(0x80 | (run - 1)));
            b.insert(b.end(), {rowColoursRgb[y * 3 + 2], rowColoursRgb[y * 3 + 1], rowColoursRgb[y * 3]});
            left -= run;
        }
    return b;
}

inline void PngChunk(Bytes& png, const char* type, const Bytes& data)
{
    Put32BE(png, u32(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BE(png, u32(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// An 8-bit PNG with 1 (grey), 3 (RGB) or 4 (RGBA) channels, rows unfiltered;
// empty when the rows do not compress.
inline Bytes Png(u32 width, u32 height, u32 channels, const Bytes& pixels)
{
    const u8 colourType = channels == 1 ? 0 : channels == 3 ? 2 : 6;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32BE(header, width);
    Put32BE(header, height);
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    const u32 rowBytes = width * channels;
    Bytes raw;
    for (u32 y = 0; y < height; y++)
    {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())) != Z_OK)
        return {};
    packed.resize(packedSize);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", {});
    return png;
}

// Radiance HDR with flat RGBE pixels (rows narrower than 8 are never run-length).
inline Bytes Hdr(u32 width, u32 height, const std::vector<f32>& rgb)
{
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                             std::to_string(width) + "\n";
    Bytes b(head.begin(), head.end());
    for (size_t i = 0; i + 3 <= rgb.size(); i += 3)
    {
        const f32 top = std::fmax(rgb[i], std::fmax(rgb[i + 1], rgb[i + 2]));
        if (top < 1e-32f)
        {
            b.insert(b.end(), {0, 0, 0, 0});
            continue;
        }
        int exponent = 0;
        const f32 scale = std::frexp(top, &exponent) * 256.f / top;
        b.insert(b.end(), {u8(rgb[i] * scale), u8(rgb[i + 1] * scale), u8(rgb[i + 2] * scale), u8(exponent + 128)});
    }
    return b;
}

inline u32 Word(const u8* at)
{
    return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}

// The fields of a DDS header that the tests read.
struct SDdsFields
{
    u32 Flags, Height, Width, PitchOrLinearSize, MipCount, PixelFlags, FourCC, Caps;
};
inline SDdsFields DdsFields(const u8* file)
{
    return {Word(file + 8), Word(file + 12), Word(file + 16), Word(file + 20), Word(file + 28), Word(file + 80),
            Word(file + 84), Word(file + 108)};
}

inline u32 FourCC(const char (&code)[5])
{
    return Word(reinterpret_cast<const u8*>(code));
}

} // namespace imagefile
