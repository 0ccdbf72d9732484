#pragma once
// SCollectorIcon: a collector's icon as the file header keeps it: u16 width and
// height, then width x height pixels of 4 bytes, row by row, in the byte order
// of the source image.
//
// An icon is made from an image of 3 or 4 bytes a pixel (a fourth byte of 255
// is added to 3-byte pixels), then shrunk: while the largest edge the header
// keeps is below the width, the width is halved (each new pixel the per-byte
// average, rounded down, of a pixel pair of its row; an odd last column is
// dropped), then the height the same way with pairs of rows.

#include "FastBuffer.h"

class CPlugFileImg;

// The header's u16 fields hold no wider or taller icon.
constexpr u32 CollectorIcon_MaxEdge = 0xFFFF;
// The largest edge a header icon chunk carries pixels for.
constexpr u32 CollectorIcon_MaxHeaderEdge = 256;

struct SCollectorIcon
{
    u16 Width = 0;
    u16 Height = 0;
    CFastBuffer<u8> Pixels; // Width * Height * 4 bytes
};

// Halves width then height while they exceed maxEdge (0 counts as 64).
void CollectorIcon_Shrink(SCollectorIcon& icon, u32 maxEdge);
// The icon of an image that holds its pixels: false (icon untouched) for an
// empty image, one wider or taller than CollectorIcon_MaxEdge, one of a float
// or other format, or one of neither 3 nor 4 bytes a pixel.
bool CollectorIcon_FromImage(const CPlugFileImg& image, SCollectorIcon& icon);
