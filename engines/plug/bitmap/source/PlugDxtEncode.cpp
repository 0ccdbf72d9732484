#include "PlugDxtEncode.h"

#include "PlugTextureJobs.h"
#include "HqDxt.h"

#include <algorithm>
#include <cstring>

// The encoder's one definition in the program.
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace
{

// Block rows per job chunk.
constexpr u32 ChunkBlockRows = 4;
// The slow encoder's levels take threads from this many pixels on
// (bench/TextureBench, BM_SmallTextureHq: on a busy 15-core machine a 32 x 32
// image takes 12 ms on the threads and 6 ms on one, a 64 x 64 one 27 ms
// either way, a 128 x 128 one 71 ms on the threads and 106 ms on one).
constexpr u64 HighQualityMinThreadedPixels = 64 * 64;

// The 16 pixels of block (bx, by), the image's edge pixels repeated past it.
void GatherBlock(const u8* rgba, u32 width, u32 height, u32 bx, u32 by, u8 block[64])
{
    for (u32 y = 0; y < 4; y++)
    {
        const u32 sy = std::min(by * 4 + y, height - 1);
        for (u32 x = 0; x < 4; x++)
        {
            const u32 sx = std::min(bx * 4 + x, width - 1);
            std::memcpy(block + (y * 4 + x) * 4, rgba + (size_t(sy) * width + sx) * 4, 4);
        }
    }
}

void Expand565(u16 c, s32 rgb[3])
{
    const s32 r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// A DXT1 block with transparent pixels: colour 0 not above colour 1 selects
// three colours (the two ends and their middle) and transparent black.
void EncodeThreeColourBlock(const u8 block[64], u8 out[8])
{
    u8 opaque[64];
    s32 firstOpaque = -1;
    for (u32 i = 0; i < 16; i++)
        if (block[i * 4 + 3] >= 128)
        {
            firstOpaque = s32(i);
            break;
        }
    if (firstOpaque < 0)
    {
        const u8 clear[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(out, clear, 8);
        return;
    }
    // The ends are fitted to the opaque pixels alone.
    for (u32 i = 0; i < 16; i++)
        std::memcpy(opaque + i * 4, block + (block[i * 4 + 3] >= 128 ? i : u32(firstOpaque)) * 4, 4);
    u8 fitted[8];
    stb_compress_dxt_block(fitted, opaque, 0, STB_DXT_HIGHQUAL);
    u16 a = u16(fitted[0] | fitted[1] << 8), b = u16(fitted[2] | fitted[3] << 8);
    if (a > b)
        std::swap(a, b);
    s32 palette[3][3];
    Expand565(a, palette[0]);
    Expand565(b, palette[1]);
    for (u32 c = 0; c < 3; c++)
        palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
    u32 indices = 0;
    for (u32 i = 0; i < 16; i++)
    {
        u32 index = 3;
        if (block[i * 4 + 3] >= 128)
        {
            s32 best = 0x7FFFFFFF;
            for (u32 k = 0; k < 3; k++)
            {
                s32 distance = 0;
                for (u32 c = 0; c < 3; c++)
                {
                    const s32 d = s32(block[i * 4 + c]) - palette[k][c];
                    distance += d * d;
                }
                if (distance < best)
                {
                    best = distance;
                    index = k;
                }
            }
        }
        indices |= index << (2 * i);
    }
    const u8 result[8] = {u8(a), u8(a >> 8), u8(b), u8(b >> 8), u8(indices), u8(indices >> 8), u8(indices >> 16),
                          u8(indices >> 24)};
    std::memcpy(out, result, 8);
}

void EncodeBlock(const u8 block[64], EPlugDxtFormat format, u8* out)
{
    if (format == EPlugDxtFormat::Dxt5)
    {
        stb_compress_dxt_block(out, block, 1, STB_DXT_HIGHQUAL);
        return;
    }
    for (u32 i = 0; i < 16; i++)
        if (block[i * 4 + 3] < 128)
            return EncodeThreeColourBlock(block, out);
    stb_compress_dxt_block(out, block, 0, STB_DXT_HIGHQUAL);
}

} // namespace

u32 PlugDxt_BlockBytes(EPlugDxtFormat format)
{
    return format == EPlugDxtFormat::Dxt1 ? 8 : 16;
}

u64 PlugDxt_LevelBytes(EPlugDxtFormat format, u32 width, u32 height)
{
    return u64((width + 3) / 4) * ((height + 3) / 4) * PlugDxt_BlockBytes(format);
}

u32 PlugDxt_ThreadsForLevel(u32 width, u32 height, bool highQuality, u32 threadCount)
{
    const u64 pixels = u64(width) * height;
    if (highQuality)
        return pixels < HighQualityMinThreadedPixels ? 1 : threadCount;
    return PlugTexture_ThreadsForPixels(pixels, threadCount);
}

bool PlugDxt_OpenHighQuality(std::string* why)
{
    return torvuhqdxt::OpenEncoder(why);
}

void PlugDxt_EncodeLevel(const u8* rgba, u32 width, u32 height, EPlugDxtFormat format, bool highQuality,
                         u32 threadCount, u8* out)
{
    if (!width || !height)
        return;
    const u32 blocksAcross = (width + 3) / 4;
    const u32 blockRows = (height + 3) / 4;
    const u32 blockBytes = PlugDxt_BlockBytes(format);
    threadCount = PlugDxt_ThreadsForLevel(width, height, highQuality, threadCount);
    if (highQuality)
    {
        const auto hq = format == EPlugDxtFormat::Dxt1 ? torvuhqdxt::Format::Dxt1 : torvuhqdxt::Format::Dxt5;
        Plug_ParallelFor(blockRows, PlugDxt_HighQualityChunkBlockRows, threadCount, [&](u32 begin, u32 end) {
            torvuhqdxt::CompressBlockRows(rgba, width, height, begin, end, hq,
                                          out + size_t(begin) * blocksAcross * blockBytes);
        });
        return;
    }
    Plug_ParallelFor(blockRows, ChunkBlockRows, threadCount, [&](u32 begin, u32 end) {
        u8 block[64];
        for (u32 by = begin; by < end; by++)
            for (u32 bx = 0; bx < blocksAcross; bx++)
            {
                GatherBlock(rgba, width, height, bx, by, block);
                EncodeBlock(block, format, out + (size_t(by) * blocksAcross + bx) * blockBytes);
            }
    });
}
