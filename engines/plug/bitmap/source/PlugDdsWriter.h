#pragma once
// The DDS writer: the 128-byte header of a DirectDraw surface, then the mip
// levels largest first. Block formats are DXT1, DXT3 and DXT5 by FourCC; the
// float format is 16-bit RGBA under the FourCC value 113 (Direct3D 9's format
// code for it, so that no extended header is needed; the engine reads it, but
// several widespread image libraries open neither this nor the alpha format);
// the alpha format is 8 bits of alpha a pixel, described by its bit masks (the
// alpha flag, an alpha mask of 0xFF), as glyph coverage is stored. The header counts
// the levels (DDSD_MIPMAPCOUNT, with the mip-map caps when there are more than
// one) and gives the top level's byte size (linear size) or row pitch.
//
// A level of a block format has a block for every started 4 x 4 pixels.

#include "FastBuffer.h"
#include "PlugDxtEncode.h"

enum class EPlugDdsFormat : u32
{
    Dxt1,
    Dxt3,
    Dxt5,
    Rgba16F, // 8 bytes a pixel: R, G, B, A as halves
    A8,      // 1 byte a pixel: alpha alone
};

constexpr u32 PlugDds_HeaderSize = 128;
constexpr u32 PlugDds_FourCCRgba16F = 113;

u64 PlugDds_LevelBytes(EPlugDdsFormat format, u32 width, u32 height);
// The bytes of the levels of a chain of levelCount levels from width x height.
u64 PlugDds_ChainBytes(EPlugDdsFormat format, u32 width, u32 height, u32 levelCount);

// The header followed by the levels (PlugDds_ChainBytes bytes of them, in
// order). False when the sizes do not match or memory runs out.
bool PlugDds_Write(EPlugDdsFormat format, u32 width, u32 height, u32 levelCount, const u8* levels, u64 levelBytes,
                   CFastBuffer<u8>& out);
