#pragma once
// Block decoding: DXT1, DXT3 and DXT5 levels back to 8-bit RGBA pixels. The
// texture path decodes a compressed source whose mip chain it must complete;
// tests read what the encoders made.
//
// Colours expand from 5:6:5 by repeating their top bits; the interpolated
// colours and alphas round to nearest.

#include "PlugDxtEncode.h"

// blocks: PlugDxt_LevelBytes(format, width, height) bytes; rgba: width x height
// pixels, R, G, B, A, top row first.
void PlugDxt_DecodeLevel(const u8* blocks, u32 width, u32 height, EPlugDxtFormat format, u8* rgba);
