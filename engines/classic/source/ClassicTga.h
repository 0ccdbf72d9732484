#pragma once
// Export of an uncompressed TGA image (true colour, or grey for 8 bits per
// pixel). The rows go out in memory order from row 0, and the header leaves the
// top-left origin bit clear, so row 0 is the bottom row of the picture.

#include "ClassicTypes.h"

class CClassicBuffer;
class CClassicImageLayout;

// Size of the TGA header written first.
inline constexpr u32 ClassicTga_HeaderBytes = 18;

// Writes the header, then Height rows of Width x BitsPerPixel / 8 bytes, row r
// taken from Pixels + r x RowPitch. False, with nothing written, when the image
// cannot be described by a TGA header (width, height or bits per pixel out of
// range, no pixels); false too when the buffer does not accept every byte.
bool Image_WriteTga(const CClassicImageLayout& layout, CClassicBuffer* buffer);
