// Fuzz target of the image readers: the first byte picks the file kind (TGA,
// DDS, PNG, JPEG, HDR), the rest is the file. Nothing may crash or read
// outside the file; a read image must have sides within the limits, levels
// that lie inside its bytes, and pixels that read at every level's corners.
#include "FuzzSupport.h"
#include "PlugImageReader.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Small enough that a header claiming a huge image costs little time.
constexpr u32 FuzzMaxPixelBytes = 1u << 22;

void CheckImage(const SPlugImagePixels& pixels)
{
    FuzzCheck(pixels.HasPixels());
    FuzzCheck(pixels.Width >= 1 && pixels.Width <= PlugImage_MaxSide);
    FuzzCheck(pixels.Height >= 1 && pixels.Height <= PlugImage_MaxSide);
    FuzzCheck(pixels.Bytes.Count <= FuzzMaxPixelBytes);
    if (!pixels.IsReadable())
    {
        FuzzCheck(PlugImage_ReadPixel(pixels, 0, 0, 0) == 0);
        return;
    }
    for (u32 mip = 0; mip < pixels.MipCount; mip++)
    {
        u32 width = 0, height = 0;
        FuzzCheck(pixels.GetLevel(mip, &width, &height) != nullptr);
        PlugImage_ReadPixel(pixels, 0, 0, mip);
        PlugImage_ReadPixel(pixels, width - 1, height - 1, mip);
        FuzzCheck(PlugImage_ReadPixel(pixels, width, 0, mip) == 0);
    }
    FuzzCheck(PlugImage_ReadPixel(pixels, 0, 0, pixels.MipCount) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 0x40000)
        return 0;
    const auto kind = EPlugImageFileKind(data[0] % PlugImageFileKind_Count);
    SPlugImagePixels pixels;
    std::string reason;
    if (PlugImage_Read(kind, data + 1, u32(size - 1), pixels, &reason, FuzzMaxPixelBytes))
        CheckImage(pixels);
    else
        FuzzCheck(!reason.empty() && !pixels.HasPixels() && pixels.Bytes.Count == 0);
    return 0;
}
