#pragma once
// Analysis of the channel bit masks of a pixel format.

#include "ClassicImageLayout.h"

// For each mask in the order blue, green, red, alpha: RightShift is the index of
// its lowest set bit, ExpandShift 8 minus its run of set bits from there, and
// ByteIndex the byte that holds the channel when it is exactly 8 bits wide
// (else 255). A zero mask gives 32, 8 and 255.
void Image_ComputeChannelShifts(CClassicImageLayout& layout);
