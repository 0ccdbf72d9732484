#pragma once
// The mip chain of an image: every level down to 1 x 1, each level half the
// one above (sides rounded down, never below 1), made from it with the
// Kaiser-windowed sinc of the image filters (ImageFilter_DefaultParams), HDR
// levels with the area filter below.
//
// A destination pixel takes every source pixel under the filter's support;
// each tap is the filter's mean over the source pixel's cell, the taps of a
// pixel are normalised to sum 1, and the image's edges repeat their pixels.
// The two axes are filtered one after the other.
//
// What is filtered depends on the kind of image:
// - colour: 8-bit sRGB values are filtered in linear light and stored as sRGB
//   again, so that a level keeps the brightness of the one above;
// - normal map: the vectors are filtered as they are and made unit length
//   again at every level made;
// - HDR: linear floats, filtered and stored as floats, each destination
//   pixel the mean of the source area it covers instead: no weight is
//   negative, so a bright pixel leaves no negative ring to clamp, and every
//   level keeps the light of the top.
// An image with alpha keeps its alpha coverage: every level made has its
// alpha scaled so that the share of pixels at or above one half stays that of
// the top level (alpha-tested edges neither grow nor fade away).
//
// Levels are made from the level above, not from the top, and in float; only
// the stored levels are rounded. Rows are shared among threads in fixed bands
// (Plug_ParallelFor), so the result does not depend on the thread count.

#include "PlugImageReader.h"

#include <functional>
#include <vector>

enum class EPlugMipKind : u32
{
    Colour,
    Normal,
    Hdr,
};

struct SPlugMipLevel
{
    u32 Width = 0;
    u32 Height = 0;
    std::vector<u8> Rgba8;    // colour and normal maps: R, G, B, A bytes, top row first
    std::vector<f32> Rgba32F; // HDR: R, G, B, A floats
};

struct SPlugMipOptions
{
    EPlugMipKind Kind = EPlugMipKind::Colour;
    // Levels whose larger side exceeds this are made (the smaller ones need
    // them) but not kept; 0 keeps every level. The last level is always kept.
    u32 MaxSize = 0;
    u32 ThreadCount = 0; // Plug_ThreadCount
    // False: the alpha of the levels made is the one filtering alone gives,
    // not scaled to the top's coverage (what the coverage is measured against).
    bool KeepCoverage = true;
};

// Called once the top level's pixels are no longer read, after the level
// below it is made; topKept: the top is one of the kept levels.
using PlugImageMipsTopDone = std::function<void(bool topKept)>;

// The number of levels of a full chain.
u32 PlugImageMips_LevelCount(u32 width, u32 height);

// The kept levels of the chain of the top level of a readable image (8-bit
// pixels for colour and normal maps, floats for HDR), largest first. False,
// with out empty, for an image that holds no such top level.
// With topDone, the top level is not copied into the chain (its level keeps
// its sides but no pixels: the caller has them), and the caller may free them
// when topDone is called.
bool PlugImageMips_Build(const SPlugImagePixels& image, const SPlugMipOptions& options,
                         std::vector<SPlugMipLevel>& out, const PlugImageMipsTopDone& topDone = {});
