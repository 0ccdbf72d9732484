#pragma once
// The image readers: TGA, PNG and Radiance HDR through stb_image, JPEG through
// TurboJPEG, and DDS by its header. A reader turns a whole file in memory into
// the pixels an image file holds (SPlugImagePixels): top row first, each row
// left to right, whatever order the file keeps them in (a TGA's four origins,
// a Radiance HDR's eight orientations), every mip level the file stores,
// level 0 first. A PNG's colour key and a 16-bit TGA's attribute bit are
// alpha.
//
// Pixels are kept in one of two forms: 8-bit blue, green, red (and alpha)
// bytes, or four 32-bit floats red, green, blue, alpha for HDR sources. A DDS
// whose pixels this program does not decode (block-compressed or otherwise
// packed) keeps its stored bytes, marked as not readable pixel by pixel.
//
// Readers are outside input: every size is checked before anything is
// allocated or read, and a broken file is refused with a reason.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "PlugImageFormats.h"

#include <string>

// The image's format word.
// Bits 2-4: bytes per pixel of the 8-bit form (the component count).
constexpr u32 PlugImageWord_BytesPerPixelShift = 2;
constexpr u32 PlugImageWord_BytesPerPixelMask = 0x7u << PlugImageWord_BytesPerPixelShift;
// Bits 5-9: the pixel format (EPlugImageFormat).
constexpr u32 PlugImageWord_FormatShift = 5;
constexpr u32 PlugImageWord_FormatMask = 0x1Fu << PlugImageWord_FormatShift;
// Bits 15-19: how the pixels are stored; this value says they cannot be read
// one by one.
constexpr u32 PlugImageWord_StorageMask = 0x1Fu << 15;
constexpr u32 PlugImageWord_NotReadable = 0x8000u;

// EPlugImageFormat: the forms held here.
constexpr u32 PlugImageFormat_BGRA = 0;    // bytes B, G, R(, A)
constexpr u32 PlugImageFormat_RGBAF32 = 1; // floats R, G, B, A

// The largest side and the most bytes of pixels a file may give.
constexpr u32 PlugImage_MaxSide = 16384;
constexpr u32 PlugImage_MaxPixelBytes = 256u << 20;

// The FourCC word of a four-letter code, as DDS headers store it.
constexpr u32 PlugImage_FourCC(const char (&code)[5])
{
    return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
}

// The side of the next mip level: half, rounded down, never below 1.
constexpr u32 PlugImage_HalfSide(u32 side)
{
    return side > 1 ? side / 2 : 1;
}

struct SPlugImagePixels
{
    u32 Width = 0;
    u32 Height = 0;
    u32 Depth = 1;
    u32 FormatWord = 0;
    u32 MipCount = 0;      // 0: no pixels
    CFastBuffer<u8> Bytes; // the levels one after the other
    // What a DDS kept as stored holds: its FourCC ("DX10" for the extended
    // header, 0 for masked pixel layouts) and the extended header's format.
    u32 StoredFourCC = 0;
    u32 StoredDxgiFormat = 0;
    // A flaw the decoder read past (one line of its own words), or empty.
    std::string Warning;

    bool HasPixels() const { return MipCount != 0; }
    bool IsReadable() const { return (FormatWord & PlugImageWord_StorageMask) != PlugImageWord_NotReadable; }
    u32 GetBytesPerPixel() const;
    // Size and first byte of a readable mip level (null past the last level).
    const u8* GetLevel(u32 mip, u32* width, u32* height) const;
    void Clear();
};

// Reads a whole file of the given kind. False, with pixels cleared and *why
// (when not null) naming what was wrong, for a file that cannot be read or
// whose pixels would take more than maxPixelBytes.
bool PlugImage_Read(EPlugImageFileKind kind, const u8* data, u32 size, SPlugImagePixels& out, std::string* why,
                    u32 maxPixelBytes = PlugImage_MaxPixelBytes);

// The image decoder's reason for a failure in the words a report line gives
// ("outofmem" as running out of memory); "undecodable image" for none.
const char* PlugImage_DecoderReason(const char* reason);

// Pixel (x, y) of mip level mip as 0xAARRGGBB (float components clamped to
// [0, 1]); 0 outside the image or for pixels that cannot be read one by one.
u32 PlugImage_ReadPixel(const SPlugImagePixels& pixels, u32 x, u32 y, u32 mip);
