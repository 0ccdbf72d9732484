#include "PlugTextureConvert.h"

#include "ClassicRefuse.h"
#include "GmMath.h"
#include "PlugDxtDecode.h"
#include "PlugDxtEncode.h"
#include "PlugImageMips.h"
#include "PlugTextureJobs.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{

// The largest finite 16-bit float.
constexpr f32 HalfMax = 65504.f;

bool Fail(CFastBuffer<u8>& dds, std::string* why, const char* text)
{
    dds.Free();
    return Classic_Refuse(why, text);
}

// The block format of a DDS kept as stored, if it is one that is copied.
bool StoredBlockFormat(const SPlugImagePixels& pixels, EPlugDdsFormat* format)
{
    switch (pixels.StoredFourCC)
    {
        case PlugImage_FourCC("DXT1"): *format = EPlugDdsFormat::Dxt1; return true;
        case PlugImage_FourCC("DXT3"): *format = EPlugDdsFormat::Dxt3; return true;
        case PlugImage_FourCC("DXT5"): *format = EPlugDdsFormat::Dxt5; return true;
        case PlugImage_FourCC("DX10"): break;
        default: return false;
    }
    switch (pixels.StoredDxgiFormat)
    {
        case 71: // BC1_UNORM
        case 72: *format = EPlugDdsFormat::Dxt1; return true;
        case 74: // BC2_UNORM
        case 75: *format = EPlugDdsFormat::Dxt3; return true;
        case 77: // BC3_UNORM
        case 78: *format = EPlugDdsFormat::Dxt5; return true;
        default: return false;
    }
}

EPlugDxtFormat DxtOf(EPlugDdsFormat format)
{
    if (format == EPlugDdsFormat::Dxt1)
        return EPlugDxtFormat::Dxt1;
    return format == EPlugDdsFormat::Dxt3 ? EPlugDxtFormat::Dxt3 : EPlugDxtFormat::Dxt5;
}

// Alpha that only opaque and transparent pixels use fits DXT1.
EPlugDdsFormat ChooseBlockFormat(const SPlugImagePixels& image)
{
    if (image.GetBytesPerPixel() != 4)
        return EPlugDdsFormat::Dxt1;
    const size_t count = size_t(image.Width) * image.Height;
    for (size_t i = 0; i < count; i++)
    {
        const u8 alpha = image.Bytes.Items[i * 4 + 3];
        if (alpha != 0 && alpha != 255)
            return EPlugDdsFormat::Dxt5;
    }
    return EPlugDdsFormat::Dxt1;
}

void Describe(SPlugTextureInfo* info, EPlugDdsFormat format, u32 width, u32 height, u32 levels)
{
    if (info)
        *info = {format, width, height, levels, {}};
}

bool WriteLevels(EPlugDdsFormat format, const std::vector<SPlugMipLevel>& levels, const std::vector<u8>& bytes,
                 CFastBuffer<u8>& dds, std::string* why, SPlugTextureInfo* info)
{
    if (!PlugDds_Write(format, levels[0].Width, levels[0].Height, u32(levels.size()), bytes.data(), bytes.size(), dds))
        return Fail(dds, why, "texture too large");
    Describe(info, format, levels[0].Width, levels[0].Height, u32(levels.size()));
    return true;
}

// Floats (count of them, stored one after the other) as 16-bit halves,
// appended to bytes.
void AppendHalves(const u8* floats, size_t count, std::vector<u8>& bytes)
{
    for (size_t i = 0; i < count; i++)
    {
        f32 value;
        std::memcpy(&value, floats + i * 4, 4);
        // A sun brighter than the largest half stays the brightest, not infinite.
        const f32 kept = std::min(value, HalfMax);
        u32 bits;
        std::memcpy(&bits, &kept, 4);
        const u32 half = GmReal_ToHalf(bits);
        bytes.push_back(u8(half));
        bytes.push_back(u8(half >> 8));
    }
}

// As for 8-bit images, the source's floats are let go once the level below
// the top is made.
bool ConvertHdr(SPlugImagePixels& image, const SPlugTextureOptions& options, CFastBuffer<u8>& dds,
                std::string* why, SPlugTextureInfo* info)
{
    std::vector<u8> bytes;
    const auto topDone = [&](bool topKept) {
        if (topKept)
        {
            const u32 levelCount = PlugImageMips_LevelCount(image.Width, image.Height);
            bytes.reserve(size_t(PlugDds_ChainBytes(EPlugDdsFormat::Rgba16F, image.Width, image.Height, levelCount)));
            AppendHalves(image.Bytes.Items, size_t(image.Width) * image.Height * 4, bytes);
        }
        image.Bytes.Free();
    };
    std::vector<SPlugMipLevel> levels;
    if (!PlugImageMips_Build(image, {EPlugMipKind::Hdr, options.MaxSize, options.ThreadCount}, levels, topDone))
        return Fail(dds, why, "no pixels to filter");
    for (const SPlugMipLevel& level : levels)
        AppendHalves(reinterpret_cast<const u8*>(level.Rgba32F.data()), level.Rgba32F.size(), bytes);
    return WriteLevels(EPlugDdsFormat::Rgba16F, levels, bytes, dds, why, info);
}

// Block rows of the top level converted and encoded at a time: the top is
// encoded from the source's own pixels, a band at a time, never copied whole
// (the slow encoder's bands are its own chunks, shorter).
constexpr u32 TopBandBlockRows = 16;

// The top level's blocks, made from the source's blue-first pixels.
void EncodeTop(const SPlugImagePixels& image, EPlugDdsFormat format, const SPlugTextureOptions& options, u8* out)
{
    const u32 width = image.Width, height = image.Height, bytesPerPixel = image.GetBytesPerPixel();
    const u32 bandRows = options.HighQuality ? PlugDxt_HighQualityChunkBlockRows : TopBandBlockRows;
    const size_t bandBytes = size_t(PlugDds_LevelBytes(format, width, bandRows * 4));
    const u32 threads = PlugDxt_ThreadsForLevel(width, height, options.HighQuality, options.ThreadCount);
    Plug_ParallelFor((height + 3) / 4, bandRows, threads, [&](u32 begin, u32 end) {
        const u32 top = begin * 4, rows = std::min(height, end * 4) - top;
        std::vector<u8> rgba(size_t(width) * rows * 4);
        const u8* from = image.Bytes.Items + size_t(top) * width * bytesPerPixel;
        for (size_t i = 0; i < size_t(width) * rows; i++, from += bytesPerPixel)
        {
            rgba[i * 4] = from[2];
            rgba[i * 4 + 1] = from[1];
            rgba[i * 4 + 2] = from[0];
            rgba[i * 4 + 3] = bytesPerPixel >= 4 ? from[3] : 255;
        }
        // A band's blocks depend on its pixels alone: the bytes are those of
        // the level encoded whole.
        PlugDxt_EncodeLevel(rgba.data(), width, rows, DxtOf(format), options.HighQuality, 1,
                            out + size_t(begin / bandRows) * bandBytes);
    });
}

// The source's pixels are let go as soon as the level below the top is made:
// at its peak the path holds them, that level in float and the top's blocks.
bool ConvertImage(SPlugImagePixels& image, const SPlugTextureOptions& options, CFastBuffer<u8>& dds,
                  std::string* why, SPlugTextureInfo* info)
{
    if (image.GetBytesPerPixel() == 16)
        return ConvertHdr(image, options, dds, why, info);
    const EPlugDdsFormat format = ChooseBlockFormat(image);
    const EPlugMipKind kind = options.Kind == EPlugTextureKind::Normal ? EPlugMipKind::Normal : EPlugMipKind::Colour;
    std::vector<u8> bytes;
    const auto topDone = [&](bool topKept) {
        if (topKept)
        {
            const u32 levelCount = PlugImageMips_LevelCount(image.Width, image.Height);
            bytes.reserve(size_t(PlugDds_ChainBytes(format, image.Width, image.Height, levelCount)));
            bytes.resize(size_t(PlugDds_LevelBytes(format, image.Width, image.Height)));
            EncodeTop(image, format, options, bytes.data());
        }
        image.Bytes.Free();
    };
    std::vector<SPlugMipLevel> levels;
    if (!PlugImageMips_Build(image, {kind, options.MaxSize, options.ThreadCount}, levels, topDone))
        return Fail(dds, why, "no pixels to filter");
    for (const SPlugMipLevel& level : levels)
    {
        if (level.Rgba8.empty())
            continue; // the top, encoded above
        const size_t at = bytes.size();
        bytes.resize(at + size_t(PlugDds_LevelBytes(format, level.Width, level.Height)));
        PlugDxt_EncodeLevel(level.Rgba8.data(), level.Width, level.Height, DxtOf(format), options.HighQuality,
                            options.ThreadCount, bytes.data() + at);
    }
    return WriteLevels(format, levels, bytes, dds, why, info);
}

// One compressed level, decoded to the reader's blue-first bytes.
bool DecodeLevel(const u8* blocks, u32 width, u32 height, EPlugDdsFormat format, SPlugImagePixels& out)
{
    const size_t count = size_t(width) * height;
    std::vector<u8> rgba(count * 4);
    PlugDxt_DecodeLevel(blocks, width, height, DxtOf(format), rgba.data());
    if (!out.Bytes.SetCount(u32(count * 4)))
        return false;
    for (size_t i = 0; i < count; i++)
    {
        out.Bytes.Items[i * 4] = rgba[i * 4 + 2];
        out.Bytes.Items[i * 4 + 1] = rgba[i * 4 + 1];
        out.Bytes.Items[i * 4 + 2] = rgba[i * 4];
        out.Bytes.Items[i * 4 + 3] = rgba[i * 4 + 3];
    }
    out.Width = width;
    out.Height = height;
    out.FormatWord = (PlugImageFormat_BGRA << PlugImageWord_FormatShift) | (4u << PlugImageWord_BytesPerPixelShift);
    out.MipCount = 1;
    return true;
}

// The levels below a stored chain's last one, made from it and encoded in the
// chain's own format, appended to bytes.
bool CompleteChain(const SPlugImagePixels& last, EPlugDdsFormat format, const SPlugTextureOptions& options,
                   std::vector<u8>& bytes)
{
    const EPlugMipKind kind = options.Kind == EPlugTextureKind::Normal ? EPlugMipKind::Normal : EPlugMipKind::Colour;
    std::vector<SPlugMipLevel> levels;
    if (!PlugImageMips_Build(last, {kind, 0, options.ThreadCount}, levels))
        return false;
    for (size_t i = 1; i < levels.size(); i++)
    {
        const size_t at = bytes.size();
        bytes.resize(at + size_t(PlugDds_LevelBytes(format, levels[i].Width, levels[i].Height)));
        PlugDxt_EncodeLevel(levels[i].Rgba8.data(), levels[i].Width, levels[i].Height, DxtOf(format),
                            options.HighQuality, options.ThreadCount, bytes.data() + at);
    }
    return true;
}

// A block-compressed source is written again under a header of this
// program's: its own header may miscount its levels or lack its sizes. Its
// levels below MaxSize are kept as they are; a chain that stops short is
// completed from its last level. A lone level, or a chain whose format is
// never made here (DXT3), is decoded and made again whole from its top level
// that MaxSize keeps.
bool ConvertCompressed(const SPlugImagePixels& stored, const SPlugTextureOptions& options, CFastBuffer<u8>& dds,
                       std::string* why, SPlugTextureInfo* info)
{
    EPlugDdsFormat format;
    if (stored.Depth > 1)
        return Fail(dds, why, "volume textures are not supported");
    if (!StoredBlockFormat(stored, &format))
        return Fail(dds, why, "DDS pixel format not supported");
    if (stored.Bytes.Count < PlugDds_ChainBytes(format, stored.Width, stored.Height, stored.MipCount))
        return Fail(dds, why, "truncated DDS pixels");

    u32 drop = 0, width = stored.Width, height = stored.Height;
    u64 skipped = 0;
    for (; options.MaxSize && drop + 1 < stored.MipCount && std::max(width, height) > options.MaxSize; drop++)
    {
        skipped += PlugDds_LevelBytes(format, width, height);
        width = PlugImage_HalfSide(width);
        height = PlugImage_HalfSide(height);
    }
    const u32 keptLevels = stored.MipCount - drop;
    const u32 fullChain = PlugImageMips_LevelCount(width, height);
    if (fullChain > 1 && (keptLevels == 1 || (format == EPlugDdsFormat::Dxt3 && keptLevels < fullChain)))
    {
        SPlugImagePixels decoded;
        if (!DecodeLevel(stored.Bytes.Items + skipped, width, height, format, decoded))
            return Fail(dds, why, "image too large");
        return ConvertImage(decoded, options, dds, why, info);
    }
    const u64 keptBytes = PlugDds_ChainBytes(format, width, height, keptLevels);
    std::vector<u8> bytes(stored.Bytes.Items + skipped, stored.Bytes.Items + skipped + keptBytes);
    if (keptLevels < fullChain)
    {
        u32 lastWidth = width, lastHeight = height;
        for (u32 level = 1; level < keptLevels; level++)
            lastWidth = PlugImage_HalfSide(lastWidth), lastHeight = PlugImage_HalfSide(lastHeight);
        SPlugImagePixels last;
        const u8* lastBlocks = bytes.data() + (keptBytes - PlugDds_LevelBytes(format, lastWidth, lastHeight));
        if (!DecodeLevel(lastBlocks, lastWidth, lastHeight, format, last) ||
            !CompleteChain(last, format, options, bytes))
            return Fail(dds, why, "image too large");
    }
    if (!PlugDds_Write(format, width, height, fullChain, bytes.data(), bytes.size(), dds))
        return Fail(dds, why, "texture too large");
    Describe(info, format, width, height, fullChain);
    return true;
}

} // namespace

bool PlugTexture_KindFromFileName(const char* name, EPlugImageFileKind* kind)
{
    static const struct
    {
        const char* Ending;
        EPlugImageFileKind Kind;
    } Endings[] = {
        {".tga", EPlugImageFileKind::Tga}, {".dds", EPlugImageFileKind::Dds},   {".png", EPlugImageFileKind::Png},
        {".jpg", EPlugImageFileKind::Jpeg}, {".jpeg", EPlugImageFileKind::Jpeg}, {".hdr", EPlugImageFileKind::Hdr},
    };
    const size_t length = name ? std::strlen(name) : 0;
    for (const auto& row : Endings)
    {
        const size_t ending = std::strlen(row.Ending);
        if (length > ending && strcasecmp(name + length - ending, row.Ending) == 0)
        {
            *kind = row.Kind;
            return true;
        }
    }
    return false;
}

bool PlugTexture_Convert(EPlugImageFileKind kind, const u8* data, u32 size, const SPlugTextureOptions& options,
                         CFastBuffer<u8>& dds, std::string* why, SPlugTextureInfo* info)
{
    dds.Free();
    if (std::string reason; options.HighQuality && !PlugDxt_OpenHighQuality(&reason))
        return Fail(dds, why, ("the high-quality DXT encoder cannot be loaded (" + reason + ")").c_str());
    SPlugImagePixels image;
    std::string readReason = "unreadable image";
    if (!PlugImage_Read(kind, data, size, image, &readReason, options.MaxPixelBytes))
        return Fail(dds, why, readReason.c_str());
    const std::string warning = image.Warning; // the pixels may be let go before the end
    const bool made = image.IsReadable() ? ConvertImage(image, options, dds, why, info)
                                         : ConvertCompressed(image, options, dds, why, info);
    if (made && info)
        info->Warning = warning;
    return made;
}
