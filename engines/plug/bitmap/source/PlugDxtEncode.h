#pragma once
// Block compression of one mip level: 8-bit RGBA pixels to DXT1 or DXT5
// blocks, a block for every 4 x 4 pixels, partial blocks at the right and
// bottom edges included.
//
// The fast encoder is stb_dxt in its high-quality mode; blocks of a DXT1 level
// with transparent pixels (alpha below 128) are given the three-colour form,
// whose fourth index is transparent black, from the colours stb_dxt fits to
// their opaque pixels. A partial block repeats the edge pixels into its empty
// places, so that they do not pull the fit away. The slow encoder ("/HqDds")
// is the high-quality compressor of platform/hqdxt.

#include "ClassicTypes.h"

#include <string>

enum class EPlugDxtFormat : u32
{
    Dxt1, // 8 bytes a block
    Dxt3, // 16 bytes a block (read, never made)
    Dxt5, // 16 bytes a block
};

u32 PlugDxt_BlockBytes(EPlugDxtFormat format);
// The bytes of a level of the given size.
u64 PlugDxt_LevelBytes(EPlugDxtFormat format, u32 width, u32 height);

// The slow encoder's library opens at the first texture that asks for it:
// false, with *why the loader's reason, when it cannot be opened. Asked
// before the first high-quality level.
bool PlugDxt_OpenHighQuality(std::string* why);

// The slow encoder spends some 20 us a block, a hundred times the fast one:
// its job chunks are single block rows, and smaller levels take threads.
constexpr u32 PlugDxt_HighQualityChunkBlockRows = 1;
// The threads that encoding a level of the given size takes (of threadCount,
// Plug_ThreadCount).
u32 PlugDxt_ThreadsForLevel(u32 width, u32 height, bool highQuality, u32 threadCount);

// rgba: width x height pixels, top row first; out: PlugDxt_LevelBytes bytes.
// Dxt1 and Dxt5 only. Block rows are shared among threads
// (Plug_ParallelFor); the bytes do not depend on their number.
void PlugDxt_EncodeLevel(const u8* rgba, u32 width, u32 height, EPlugDxtFormat format, bool highQuality,
                         u32 threadCount, u8* out);
