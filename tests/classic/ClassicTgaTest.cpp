/*
 * Runs the TGA writer into a memory buffer and compares the bytes it leaves there with
 * hand-written headers and pixels, then covers the inputs and the full buffer for which it must
 * return false. FillLayout builds the source image with a known byte pattern, and Content copies
 * the buffer out so that vectors can be compared. The last test stands apart: it checks the shifts
 * and byte numbers derived from channel masks.
 */
#include "ClassicBufferMemory.h"
#include "ClassicImageLayout.h"
#include "ClassicPixel.h"
#include "ClassicTga.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A layout that owns pixels filled with 0, 1, 2, ... row by row.
void FillLayout(CClassicImageLayout& layout, u32 width, u32 height, u32 bitsPerPixel, u32 rowPitch)
{
    layout.Width = width;
    layout.Height = height;
    layout.BitsPerPixel = bitsPerPixel;
    layout.RowPitch = rowPitch;
    // The pitch, not the width, sizes the block, so padding bytes are numbered too. Values wrap
    // after 255: byte 256 holds 0.
    layout.Pixels = new u8[rowPitch * height];
    for (u32 i = 0; i < rowPitch * height; ++i)
        layout.Pixels[i] = static_cast<u8>(i);
}

std::vector<u8> Content(const CClassicBufferMemory& buffer)
{
    return std::vector<u8>(buffer.Data, buffer.Data + buffer.Size);
}

} // namespace

TEST(ClassicTga, HeaderAndRowsOfTrueColour)
{
    CClassicImageLayout layout;
    // Two pixels of 4 bytes use 8 of each 12, so row 1 begins with the value 12, and 8 to 11 must
    // be absent.
    FillLayout(layout, 2, 2, 32, 12); // rows padded to 12 bytes: the padding is not written
    CClassicBufferMemory buffer;
    ASSERT_TRUE(Image_WriteTga(layout, &buffer));
    const std::vector<u8> expected = {
        0, 0, 2,             // no identifier, no colour map, true colour
        0, 0, 0, 0, 0,       // colour map: first entry, length, entry size (unused)
        0, 0, 0, 0,          // x and y origin
        2, 0, 2, 0,          // width, height
        32, 0,               // bits per pixel, descriptor (bottom-left origin)
        0, 1, 2, 3, 4, 5, 6, 7,          // row 0
        12, 13, 14, 15, 16, 17, 18, 19,  // row 1
    };
    EXPECT_EQ(Content(buffer), expected);
}

TEST(ClassicTga, HeaderOfGreyAndLargeSizes)
{
    CClassicImageLayout layout;
    FillLayout(layout, 0x0123, 1, 8, 0x0123);
    CClassicBufferMemory buffer;
    ASSERT_TRUE(Image_WriteTga(layout, &buffer));
    ASSERT_EQ(buffer.Size, 18u + 0x123u);
    const std::vector<u8> header(buffer.Data, buffer.Data + 18);
    const std::vector<u8> expected = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x23, 0x01, 1, 0, 8, 8};
    EXPECT_EQ(header, expected);
}

TEST(ClassicTga, RefusesWhatAHeaderCannotDescribe)
{
    CClassicBufferMemory buffer;
    CClassicImageLayout tooWide;
    // One more than the 16-bit width field can hold.
    tooWide.Width = 0x10000;
    tooWide.Height = 1;
    tooWide.BitsPerPixel = 8;
    EXPECT_FALSE(Image_WriteTga(tooWide, &buffer));
    CClassicImageLayout noPixels;
    noPixels.Width = noPixels.Height = 2;
    noPixels.BitsPerPixel = 24;
    EXPECT_FALSE(Image_WriteTga(noPixels, &buffer));
    // Both refusals above were given this buffer, so a header written before the checks would show
    // up here.
    EXPECT_EQ(buffer.Size, 0u);
    EXPECT_FALSE(Image_WriteTga(noPixels, nullptr));
}

TEST(ClassicTga, ShortWriteIsAFailure)
{
    CClassicImageLayout layout;
    FillLayout(layout, 2, 2, 24, 6);
    u8 room[20] = {};
    CClassicBufferMemory buffer;
    // The whole image needs 18 + 2 * 6 = 30 bytes, so 20 leave room for 2 bytes of the first row.
    buffer.AttachData(room, sizeof(room)); // holds the header and part of a row
    buffer.SetPosition(0);
    EXPECT_FALSE(Image_WriteTga(layout, &buffer));
    buffer.AttachData(nullptr, 0);
}

TEST(ClassicPixel, ChannelShifts)
{
    struct Case {
        const char* what;
        u32 red, green, blue, alpha;
        u8 expand[4], right[4], byteIndex[4]; // blue, green, red, alpha
    };
    // Expand is 8 minus the mask's bit count, right is the position of its lowest bit, and the
    // byte index is set for a mask that covers one whole byte, else 255. In 5-6-5, green 0x07E0
    // has 6 bits from bit 5 up: expand 2, right 5. An empty mask gives 8, 32 and 255.
    const Case cases[] = {
        {"8-8-8-8", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
         {0, 0, 0, 0}, {0, 8, 16, 24}, {0, 1, 2, 3}},
        {"5-6-5 without alpha", 0xF800, 0x07E0, 0x001F, 0,
         {3, 2, 3, 8}, {0, 5, 11, 32}, {255, 255, 255, 255}},
        {"1-5-5-5", 0x7C00, 0x03E0, 0x001F, 0x8000,
         {3, 3, 3, 7}, {0, 5, 10, 15}, {255, 255, 255, 255}},
        {"grey only", 0, 0, 0xFF, 0,
         {0, 8, 8, 8}, {0, 32, 32, 32}, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        CClassicImageLayout layout;
        layout.RedMask = c.red;
        layout.GreenMask = c.green;
        layout.BlueMask = c.blue;
        layout.AlphaMask = c.alpha;
        Image_ComputeChannelShifts(layout);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(layout.ExpandShift[i], c.expand[i]) << c.what << " channel " << i;
            EXPECT_EQ(layout.RightShift[i], c.right[i]) << c.what << " channel " << i;
            EXPECT_EQ(layout.ByteIndex[i], c.byteIndex[i]) << c.what << " channel " << i;
        }
    }
}
