// Fuzz target of the texture path: the first byte picks the file kind (TGA,
// DDS, PNG, JPEG, HDR), the second the options (bit 0 normal map, bit 1 the
// high-quality encoder, bits 2-5 a MaxSize of 2^n), the rest is the file.
// Nothing may crash; a file made must be a DDS that the reader takes, with a
// full chain that its header counts; a refusal must give a reason and no bytes.
#include "FuzzSupport.h"
#include "PlugImageMips.h"
#include "PlugTextureConvert.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Small enough that a header claiming a huge image, or the slow encoder, costs
// little time.
constexpr u32 FuzzMaxPixelBytes = 1u << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 0x40000)
        return 0;
    const auto kind = EPlugImageFileKind(data[0] % PlugImageFileKind_Count);
    SPlugTextureOptions options;
    options.Kind = (data[1] & 1) ? EPlugTextureKind::Normal : EPlugTextureKind::Colour;
    options.HighQuality = (data[1] & 2) != 0;
    options.MaxSize = (data[1] >> 2) & 15 ? 1u << ((data[1] >> 2) & 15) : 0;
    options.ThreadCount = 2;
    options.MaxPixelBytes = FuzzMaxPixelBytes;
    CFastBuffer<u8> dds;
    std::string reason;
    SPlugTextureInfo info;
    if (!PlugTexture_Convert(kind, data + 2, u32(size - 2), options, dds, &reason, &info))
    {
        FuzzCheck(!reason.empty() && dds.Count == 0);
        return 0;
    }
    SPlugImagePixels back;
    FuzzCheck(PlugImage_Read(EPlugImageFileKind::Dds, dds.Items, dds.Count, back, &reason));
    FuzzCheck(back.Width == info.Width && back.Height == info.Height && back.MipCount == info.LevelCount);
    // Every DDS made has a full chain under a header that counts it.
    FuzzCheck(info.LevelCount == PlugImageMips_LevelCount(info.Width, info.Height));
    FuzzCheck(dds.Count == PlugDds_HeaderSize + PlugDds_ChainBytes(info.Format, info.Width, info.Height,
                                                                   info.LevelCount));
    return 0;
}
