/*
 * Builds an icon of 4-byte pixels from an image and shrinks it by repeated halving.
 * CollectorIcon_FromImage checks the image, then fills size and pixels; CollectorIcon_Shrink
 * averages neighbouring pixels within the same buffer and cuts its count after each pass. Width,
 * height and pixel count must agree at all times, as each row's place is computed from them.
 */
#include "GameCollectorIcon.h"

#include "PlugFileImg.h"
#include "PlugImageReader.h"

#include <cstring>

namespace {

constexpr u32 DefaultMaxEdge = 64;
constexpr u32 PixelBytes = 4;

// Each new pixel is the average of the pixels a and b of the old picture.
void HalveWidth(SCollectorIcon& icon)
{
    // The old width stays the reading stride while rows are packed to the new one. From 5 to 2,
    // row 1 reads pixels 5 and 6 and writes pixel 2.
    const u32 oldWidth = icon.Width;
    const u32 newWidth = oldWidth >> 1;
    for (u32 y = 0; y < icon.Height; y++)
        for (u32 x = 0; x < newWidth; x++)
            for (u32 c = 0; c < PixelBytes; c++)
            {
                const u32 a = icon.Pixels[(y * oldWidth + 2 * x) * PixelBytes + c];
                const u32 b = icon.Pixels[(y * oldWidth + 2 * x + 1) * PixelBytes + c];
                // Rows are packed in place: the target never lies after its sources.
                icon.Pixels[(y * newWidth + x) * PixelBytes + c] = u8((a + b) >> 1);
            }
    icon.Width = u16(newWidth);
    icon.Pixels.SetCount(u32(icon.Width) * icon.Height * PixelBytes);
}

void HalveHeight(SCollectorIcon& icon)
{
    const u32 rowBytes = u32(icon.Width) * PixelBytes;
    const u32 newHeight = icon.Height >> 1u;
    for (u32 y = 0; y < newHeight; y++)
        for (u32 i = 0; i < rowBytes; i++)
        {
            const u32 a = icon.Pixels[2 * y * rowBytes + i];
            const u32 b = icon.Pixels[(2 * y + 1) * rowBytes + i];
            icon.Pixels[y * rowBytes + i] = u8((a + b) >> 1);
        }
    icon.Height = u16(newHeight);
    icon.Pixels.SetCount(rowBytes * icon.Height);
}

} // namespace

void CollectorIcon_Shrink(SCollectorIcon& icon, u32 maxEdge)
{
    if (maxEdge == 0)
        maxEdge = DefaultMaxEdge;
    // Each edge is halved on its own, so proportions can change: with a limit of 64, 200 x 60
    // becomes 50 x 60. The limit is at least 1 here, so an edge never reaches 0.
    while (maxEdge < icon.Width)
        HalveWidth(icon);
    while (maxEdge < icon.Height)
        HalveHeight(icon);
}

bool CollectorIcon_FromImage(const CPlugFileImg& image, SCollectorIcon& icon)
{
    const u32 word = image.GetFormatWord();
    const u32 kind = (word & PlugImageWord_BytesPerPixelMask) >> PlugImageWord_BytesPerPixelShift;
    if (image.Width == 0 || image.Height == 0 || image.Width > CollectorIcon_MaxEdge ||
        image.Height > CollectorIcon_MaxEdge || (word & PlugImageWord_FormatMask) != 0 || (kind != 3 && kind != 4) || !image.Pixels.IsReadable())
        return false;
    const u32 count = image.Width * image.Height;
    // SetCount comes last in the test, so an image with too few bytes leaves the icon as it was.
    if (image.Pixels.Bytes.Count < count * kind || !icon.Pixels.SetCount(count * PixelBytes))
        return false;
    icon.Width = u16(image.Width);
    icon.Height = u16(image.Height);
    if (kind == 4)
    {
        std::memcpy(icon.Pixels.Items, image.Pixels.Bytes.Items, count * PixelBytes);
        return true;
    }
    for (u32 y = 0; y < image.Height; y++)
        for (u32 x = 0; x < image.Width; x++)
        {
            const u8* source = image.GetPixelAddress(x, y);
            if (!source)
                return false;
            u8* target = &icon.Pixels[(y * image.Width + x) * PixelBytes];
            std::memcpy(target, source, 3);
            target[3] = 255;
        }
    return true;
}
