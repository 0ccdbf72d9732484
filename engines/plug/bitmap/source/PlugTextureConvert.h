#pragma once
// The texture path: an image file in, the bytes of a mip-mapped DDS file out.
// The Mesh command imports the textures its materials name through it; any
// command that makes textures can.
//
// - TGA, PNG, JPEG and plain DDS images get their full mip chain
//   (PlugImageMips) and are block-compressed: DXT1 when the image has no alpha
//   or only fully opaque and fully transparent pixels, DXT5 otherwise.
// - HDR images keep their range: 16-bit float RGBA, mip-mapped, uncompressed.
// - A DDS that is block-compressed already (DXT1, DXT3, DXT5, or BC1 to BC3
//   under the extended header) keeps its own levels, checked against its
//   size, under a header written here (the source's may miscount its levels
//   or lack its sizes); a chain that stops short is completed from its last
//   level in the same format. One that holds only its top level, or a DXT3
//   chain (DXT3 is never made here), is decoded and goes the way of the
//   other images. Every DDS made has a full chain.
// - MaxSize drops the top levels until the larger side is at most MaxSize.
//
// A broken file is refused with a reason (that of the reader, or one of the
// reasons here); nothing is made of it. The bytes made never depend on the
// number of threads.

#include "FastBuffer.h"
#include "PlugDdsWriter.h"
#include "PlugImageReader.h"

#include <string>

enum class EPlugTextureKind : u32
{
    Colour, // sRGB colours
    Normal, // a normal map: unit vectors in R, G, B
};

struct SPlugTextureOptions
{
    u32 MaxSize = 0; // 0: no limit
    bool HighQuality = false;
    EPlugTextureKind Kind = EPlugTextureKind::Colour;
    u32 ThreadCount = 0; // Plug_ThreadCount
    u32 MaxPixelBytes = PlugImage_MaxPixelBytes;
};

// What was made.
struct SPlugTextureInfo
{
    EPlugDdsFormat Format = EPlugDdsFormat::Dxt1;
    u32 Width = 0; // of the top level kept
    u32 Height = 0;
    u32 LevelCount = 0;
    std::string Warning; // a flaw of the source that its reader read past, or empty
};

// The image-file kind of a file name's ending (".tga", ".dds", ".png", ".jpg",
// ".jpeg", ".hdr", without regard to case); false for any other.
bool PlugTexture_KindFromFileName(const char* name, EPlugImageFileKind* kind);

// dds receives the file; false with *why set (when not null; dds empty) for a
// broken or unsupported image.
bool PlugTexture_Convert(EPlugImageFileKind kind, const u8* data, u32 size, const SPlugTextureOptions& options,
                         CFastBuffer<u8>& dds, std::string* why, SPlugTextureInfo* info = nullptr);
