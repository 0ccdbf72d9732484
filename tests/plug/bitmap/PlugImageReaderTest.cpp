// The image readers on small files written byte by byte: TGA (both origins,
// run-length packets), PNG, HDR, DDS (packed masks, mip chains, block
// compression kept as stored), JPEG; broken files refused; the bitmap's pixel
// reads and the light that takes its colour from them.
#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "GxLightBall.h"
#include "ImageFileTestSupport.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugFileClassTable.h"
#include "PlugFileDds.h"
#include "PlugFileHdr.h"
#include "PlugFileJpg.h"
#include "PlugFilePng.h"
#include "PlugFileTga.h"
#include "PlugImageMips.h"
#include "PlugLight.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

using Bytes = std::vector<u8>;

void Put16(Bytes& b, u32 v)
{
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}
void Put32(Bytes& b, u32 v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}
void Append(Bytes& b, std::initializer_list<u8> bytes)
{
    b.insert(b.end(), bytes);
}

// TGA header: image type, size, bits per pixel, descriptor (bit 5: top row first).
Bytes TgaHeader(u8 type, u32 width, u32 height, u8 bits, u8 descriptor)
{
    Bytes b = {0, 0, type, 0, 0, 0, 0, 0};
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(bits);
    b.push_back(descriptor);
    return b;
}

// DDS header with a pixel format of masks (no FourCC) or a FourCC.
Bytes DdsHeader(u32 width, u32 height, u32 mips, u32 pixelFlags, u32 fourCC, u32 bits, u32 r, u32 g, u32 b, u32 a)
{
    Bytes h = {'D', 'D', 'S', ' '};
    Put32(h, 124);
    Put32(h, 0x1007 | (mips ? 0x20000u : 0u)); // caps, height, width, pixel format (+ mip count)
    Put32(h, height);
    Put32(h, width);
    Put32(h, 0); // pitch
    Put32(h, 0); // depth
    Put32(h, mips);
    for (int i = 0; i < 11; i++)
        Put32(h, 0);
    for (u32 word : {32u, pixelFlags, fourCC, bits, r, g, b, a})
        Put32(h, word);
    for (u32 word : {0x1000u, 0u, 0u, 0u, 0u})
        Put32(h, word);
    return h;
}
Bytes DdsArgb(u32 width, u32 height, u32 mips)
{
    return DdsHeader(width, height, mips, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

// An 8-bit PNG of the colour type (2 RGB, 6 RGBA) from its rows (filter 0).
Bytes Png(u32 width, u32 height, u8 colourType, const Bytes& pixels)
{
    Bytes png = imagefile::Png(width, height, colourType == 6 ? 4 : 3, pixels);
    EXPECT_FALSE(png.empty()) << "the rows did not compress";
    return png;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

template <class T>
CMwNodRef Import(const Bytes& file)
{
    CMwNodRef image(new T());
    Bytes copy = file;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    static_cast<T*>(image.Nod)->ImportFromBuffer(&memory);
    return image;
}

const CPlugFileImg& Img(const CMwNodRef& ref)
{
    return *static_cast<const CPlugFileImg*>(ref.Nod);
}

TEST(PlugImageReader, TgaRowsComeTopFirstWhateverTheOrigin)
{
    // Bottom row first (the default origin), 32 bits: the file's first pixel
    // is the bottom-left one.
    Bytes bottomUp = TgaHeader(2, 2, 2, 32, 0x08);
    Append(bottomUp, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80,   // bottom: red, green (alpha 0x80)
                      0xFF, 0x00, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x40}); // top: blue, (0x30, 0x20, 0x10)
    CMwNodRef image = Import<CPlugFileTga>(bottomUp);
    ASSERT_TRUE(Img(image).HasPixels());
    EXPECT_EQ(Img(image).Width, 2u);
    EXPECT_EQ(Img(image).Height, 2u);
    EXPECT_EQ(Img(image).GetMipCount(), 1u);
    EXPECT_EQ(Img(image).GetFormatWord(), 4u << PlugImageWord_BytesPerPixelShift); // BGRA, 4 bytes
    EXPECT_EQ(Img(image).ReadPixel(0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Img(image).ReadPixel(1, 0, 0), 0x40302010u);
    EXPECT_EQ(Img(image).ReadPixel(0, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(Img(image).ReadPixel(1, 1, 0), 0x8000FF00u);
    const u8* address = Img(image).GetPixelAddress(1, 1);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address[1], 0xFF) << "pixels are kept blue, green, red, alpha";
    EXPECT_EQ(Img(image).ReadPixel(2, 0, 0), 0u) << "outside the image";
    EXPECT_EQ(Img(image).ReadPixel(0, 0, 1), 0u) << "past the last level";
    EXPECT_EQ(Img(image).GetPixelAddress(0, 2), nullptr);

    // Top row first, 24 bits, one run-length packet of two and one raw pixel.
    Bytes topDown = TgaHeader(10, 3, 1, 24, 0x20);
    Append(topDown, {0x81, 0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66});
    image = Import<CPlugFileTga>(topDown);
    ASSERT_TRUE(Img(image).HasPixels());
    EXPECT_EQ(Img(image).GetFormatWord(), 3u << PlugImageWord_BytesPerPixelShift);
    EXPECT_EQ(Img(image).ReadPixel(0, 0, 0), 0xFF332211u);
    EXPECT_EQ(Img(image).ReadPixel(1, 0, 0), 0xFF332211u);
    EXPECT_EQ(Img(image).ReadPixel(2, 0, 0), 0xFF665544u);

    // 16 bits without an attribute bit in the descriptor: the top bit is no
    // alpha, and the pixels stay opaque RGB.
    Bytes plain16 = TgaHeader(2, 2, 1, 16, 0x20);
    Put16(plain16, 0x7C00); // red, top bit clear
    Put16(plain16, 0x801F); // blue, top bit set
    image = Import<CPlugFileTga>(plain16);
    ASSERT_TRUE(Img(image).HasPixels());
    EXPECT_EQ(Img(image).GetFormatWord(), 3u << PlugImageWord_BytesPerPixelShift);
    EXPECT_EQ(Img(image).ReadPixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Img(image).ReadPixel(1, 0, 0), 0xFF0000FFu);
}

TEST(PlugImageReader, PngHdrAndJpegDecode)
{
    CMwNodRef png = Import<CPlugFilePng>(Png(2, 1, 6, {0xFF, 0x00, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04}));
    ASSERT_TRUE(Img(png).HasPixels());
    EXPECT_EQ(Img(png).ReadPixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Img(png).ReadPixel(1, 0, 0), 0x04010203u);

    // Flat RGBE pixels: (128, 0, 0, e 129) is red 1.0, (0, 64, 0, 129) green 0.5;
    // 255 beyond 1.0 reads as 255.
    Bytes hdr = Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 3\n");
    Append(hdr, {128, 0, 0, 129, 0, 64, 0, 129, 255, 0, 0, 130});
    CMwNodRef radiance = Import<CPlugFileHdr>(hdr);
    ASSERT_TRUE(Img(radiance).HasPixels());
    EXPECT_EQ((Img(radiance).GetFormatWord() & PlugImageWord_FormatMask) >> PlugImageWord_FormatShift,
              PlugImageFormat_RGBAF32);
    EXPECT_EQ(Img(radiance).ReadPixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Img(radiance).ReadPixel(1, 0, 0), 0xFF008000u);
    EXPECT_EQ(Img(radiance).ReadPixel(2, 0, 0), 0xFFFF0000u);
    f32 green = 0.f;
    std::memcpy(&green, Img(radiance).GetPixelAddress(1, 0) + 4, 4);
    EXPECT_FLOAT_EQ(green, 0.5f);

    // A flat 16 x 8 colour, compressed by TurboJPEG: the reader gives it back
    // within the codec's loss.
    std::vector<u8> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
    tjhandle compressor = tjInitCompress();
    ASSERT_NE(compressor, nullptr);
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    ASSERT_EQ(tjCompress2(compressor, rgb.data(), 16, 0, 8, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_444, 95, 0), 0);
    CMwNodRef photo = Import<CPlugFileJpg>(Bytes(jpeg, jpeg + jpegSize));
    tjFree(jpeg);
    tjDestroy(compressor);
    ASSERT_TRUE(Img(photo).HasPixels());
    EXPECT_EQ(Img(photo).Width, 16u);
    EXPECT_EQ(Img(photo).Height, 8u);
    const u32 pixel = Img(photo).ReadPixel(5, 3, 0);
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(int(pixel & 0xFF), 90, 3);
    EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST(PlugImageReader, DdsPlainFormatsWithTheirMipsAndCompressedOnesKeptAsStored)
{
    // A8R8G8B8, 2 x 2 white over a 1 x 1 red level.
    Bytes argb = DdsArgb(2, 2, 2);
    for (int i = 0; i < 4; i++)
        Put32(argb, 0xFFFFFFFFu);
    Put32(argb, 0xFFFF0000u);
    CMwNodRef chain = Import<CPlugFileDds>(argb);
    ASSERT_TRUE(Img(chain).HasPixels());
    EXPECT_EQ(Img(chain).GetMipCount(), 2u);
    EXPECT_EQ(Img(chain).ReadPixel(1, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Img(chain).ReadPixel(0, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(Img(chain).ReadPixel(1, 0, 1), 0u);

    // R5G6B5: 0xF800 is full red, 0x07E0 full green; no alpha reads opaque.
    Bytes r5g6b5 = DdsHeader(2, 1, 0, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0);
    Put16(r5g6b5, 0xF800);
    Put16(r5g6b5, 0x0410); // green 32 of 63 (130), blue 16 of 31 (132)
    CMwNodRef packed = Import<CPlugFileDds>(r5g6b5);
    ASSERT_TRUE(Img(packed).HasPixels());
    EXPECT_EQ(Img(packed).ReadPixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Img(packed).ReadPixel(1, 0, 0), 0xFF008284u);

    // L8: one byte of grey.
    Bytes luminance = DdsHeader(1, 1, 0, 0x20000, 0, 8, 0xFF, 0, 0, 0);
    luminance.push_back(0x7F);
    EXPECT_EQ(Img(Import<CPlugFileDds>(luminance)).ReadPixel(0, 0, 0), 0xFF7F7F7Fu);

    // DXT1 blocks are kept, marked as not readable pixel by pixel.
    Bytes dxt1 = DdsHeader(4, 4, 3, 0x4, u32('D') | u32('X') << 8 | u32('T') << 16 | u32('1') << 24, 0, 0, 0, 0, 0);
    for (int i = 0; i < 3 * 8; i++)
        dxt1.push_back(u8(i));
    CMwNodRef blocks = Import<CPlugFileDds>(dxt1);
    ASSERT_TRUE(Img(blocks).HasPixels());
    EXPECT_EQ(Img(blocks).GetFormatWord() & PlugImageWord_StorageMask, PlugImageWord_NotReadable);
    EXPECT_EQ(Img(blocks).GetMipCount(), 3u);
    EXPECT_EQ(Img(blocks).Width, 4u);
    EXPECT_EQ(Img(blocks).Pixels.Bytes.Count, 24u);
    EXPECT_EQ(Img(blocks).ReadPixel(0, 0, 0), 0u);
    EXPECT_EQ(Img(blocks).GetPixelAddress(0, 0), nullptr);
}

// A PNG with a "tRNS" chunk after its header: the colour key, 16 bits a
// channel (one channel for grey, three for RGB).
Bytes PngWithKey(u32 width, u32 height, u32 channels, const Bytes& pixels, const std::vector<u32>& key)
{
    constexpr size_t HeaderEnd = 8 + 12 + 13;
    const Bytes plain = imagefile::Png(width, height, channels, pixels);
    Bytes keyed(plain.begin(), plain.begin() + HeaderEnd);
    Bytes data;
    for (u32 value : key)
        data.insert(data.end(), {u8(value >> 8), u8(value)});
    imagefile::PngChunk(keyed, "tRNS", data);
    keyed.insert(keyed.end(), plain.begin() + HeaderEnd, plain.end());
    return keyed;
}

// A1R5G5B5 pixels, 16 bits little-endian: alpha, then 5 bits of red, green, blue.
void Put1555(Bytes& b, u32 alpha, u32 red, u32 green, u32 blue)
{
    Put16(b, alpha << 15 | red << 10 | green << 5 | blue);
}

// A Radiance file of the resolution line given whose scanlines hold the
// pixels in the order given, each a letter of A..F: pixel A red 1/8, B red
// 2/8, ... F red 6/8 (mantissa 16 k at exponent 129, which is k / 8), so
// that each is known by its red.
Bytes HdrScanlines(const std::string& resolution, const std::string& order)
{
    Bytes b = Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + resolution + "\n");
    for (char letter : order)
        Append(b, {u8(16 * (letter - 'A' + 1)), 0, 0, 129});
    return b;
}

// What the reader gives for those letters: red k / 8 as a byte, opaque.
std::vector<u32> HdrPixels(const std::string& letters)
{
    std::vector<u32> pixels;
    for (char letter : letters)
        pixels.push_back(0xFF000000u | u32(std::lround((letter - 'A' + 1) / 8.0 * 255.0)) << 16);
    return pixels;
}

// The mean red of each level of an HDR image's chain.
std::vector<f64> HdrLevelMeans(const SPlugImagePixels& image)
{
    std::vector<SPlugMipLevel> levels;
    EXPECT_TRUE(PlugImageMips_Build(image, {EPlugMipKind::Hdr, 0, 1}, levels));
    std::vector<f64> means;
    for (const SPlugMipLevel& level : levels)
    {
        f64 sum = 0;
        for (size_t i = 0; i < level.Rgba32F.size(); i += 4)
            sum += level.Rgba32F[i];
        means.push_back(sum / f64(level.Rgba32F.size() / 4));
    }
    return means;
}

// What each image file stores is what it gives: transparency, the order of
// its pixels, its light down the mip chain. Pixels are 0xAARRGGBB, top row
// first; a case without pixels checks the light of the levels.
TEST(PlugImageReader, TransparencyDirectionAndLightAreKept)
{
    // 4 x 4 RGB with two pixels of the key colour (10, 20, 30); grey with four of the key 7.
    Bytes rgb(4 * 4 * 3, 200);
    for (size_t at : {5u, 14u})
        rgb[at * 3] = 10, rgb[at * 3 + 1] = 20, rgb[at * 3 + 2] = 30;
    std::vector<u32> rgbPixels(16, 0xFFC8C8C8u);
    rgbPixels[5] = rgbPixels[14] = 0x000A141Eu;
    Bytes grey(16);
    for (size_t i = 0; i < grey.size(); i++)
        grey[i] = i % 4 == 1 ? 7 : u8(100 + i);
    std::vector<u32> greyPixels;
    for (size_t i = 0; i < grey.size(); i++)
        greyPixels.push_back((grey[i] == 7 ? 0u : 0xFF000000u) | u32(grey[i]) * 0x010101u);

    // Right to left (descriptor bit 4): the first pixel of a row is its rightmost.
    Bytes mirroredTop = TgaHeader(2, 3, 2, 24, 0x30);
    Append(mirroredTop, {3, 0, 0, 2, 0, 0, 1, 0, 0, 6, 0, 0, 5, 0, 0, 4, 0, 0}); // blue 3 2 1, 6 5 4
    Bytes mirroredBottom = TgaHeader(2, 3, 2, 24, 0x10);
    Append(mirroredBottom, {6, 0, 0, 5, 0, 0, 4, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0}); // bottom row first
    Bytes mirroredRuns = TgaHeader(10, 3, 1, 24, 0x30);
    Append(mirroredRuns, {0x81, 9, 0, 0, 0x00, 8, 0, 0}); // a run of two blue 9, then one blue 8
    const std::vector<u32> oneToSix = {0xFF000001u, 0xFF000002u, 0xFF000003u,
                                       0xFF000004u, 0xFF000005u, 0xFF000006u};

    // A1R5G5B5 with one attribute bit: red, clear green, blue, clear white.
    Bytes attribute = TgaHeader(2, 2, 2, 16, 0x21);
    Put1555(attribute, 1, 31, 0, 0);
    Put1555(attribute, 0, 0, 31, 0);
    Put1555(attribute, 1, 0, 0, 31);
    Put1555(attribute, 0, 31, 31, 31);
    // The same bottom row first in packets: a run of two opaque red, then two raw pixels.
    Bytes attributeRuns = TgaHeader(10, 2, 2, 16, 0x01);
    attributeRuns.push_back(0x81);
    Put1555(attributeRuns, 1, 31, 0, 0);
    attributeRuns.push_back(0x01);
    Put1555(attributeRuns, 0, 0, 31, 0);
    Put1555(attributeRuns, 1, 0, 0, 31);
    const std::vector<u32> attributePixels = {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0x00FFFFFFu};
    const std::vector<u32> attributeRunPixels = {0x0000FF00u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u};

    // 16 x 16 at 0.1 with one pixel at 10,000: every level holds its light.
    std::vector<f32> sun(16 * 16 * 3, 0.1f);
    for (u32 c = 0; c < 3; c++)
        sun[(7 * 16 + 5) * 3 + c] = 10000.f;

    const struct
    {
        const char* Name;
        EPlugImageFileKind Kind;
        Bytes File;
        u32 Width, Height;
        std::vector<u32> Pixels;
    } Cases[] = {
        {"RGB PNG with a colour key", EPlugImageFileKind::Png, PngWithKey(4, 4, 3, rgb, {10, 20, 30}), 4, 4, rgbPixels},
        {"grey PNG with a colour key", EPlugImageFileKind::Png, PngWithKey(4, 4, 1, grey, {7}), 4, 4, greyPixels},
        {"TGA right to left, top first", EPlugImageFileKind::Tga, mirroredTop, 3, 2, oneToSix},
        {"TGA right to left, bottom first", EPlugImageFileKind::Tga, mirroredBottom, 3, 2, oneToSix},
        {"run-length TGA right to left", EPlugImageFileKind::Tga, mirroredRuns, 3, 1,
         {0xFF000008u, 0xFF000009u, 0xFF000009u}},
        {"16-bit TGA with its attribute bit", EPlugImageFileKind::Tga, attribute, 2, 2, attributePixels},
        {"run-length 16-bit TGA with its attribute bit", EPlugImageFileKind::Tga, attributeRuns, 2, 2,
         attributeRunPixels},
        {"HDR -Y -X", EPlugImageFileKind::Hdr, HdrScanlines("-Y 2 -X 3", "CBAFED"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR +Y +X", EPlugImageFileKind::Hdr, HdrScanlines("+Y 2 +X 3", "DEFABC"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR +Y -X", EPlugImageFileKind::Hdr, HdrScanlines("+Y 2 -X 3", "FEDCBA"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR +X -Y", EPlugImageFileKind::Hdr, HdrScanlines("+X 3 -Y 2", "ADBECF"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR +X +Y", EPlugImageFileKind::Hdr, HdrScanlines("+X 3 +Y 2", "DAEBFC"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR -X -Y", EPlugImageFileKind::Hdr, HdrScanlines("-X 3 -Y 2", "CFBEAD"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR -X +Y", EPlugImageFileKind::Hdr, HdrScanlines("-X 3 +Y 2", "FCEBDA"), 3, 2, HdrPixels("ABCDEF")},
        {"HDR levels of a sun in a grey sky", EPlugImageFileKind::Hdr, imagefile::Hdr(16, 16, sun), 16, 16, {}},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        SPlugImagePixels image;
        std::string reason;
        const bool read = PlugImage_Read(c.Kind, c.File.data(), u32(c.File.size()), image, &reason);
        EXPECT_TRUE(read) << reason;
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        if (!read || image.Width != c.Width || image.Height != c.Height)
            continue; // each case on its own
        for (u32 i = 0; i < c.Pixels.size(); i++)
            EXPECT_EQ(PlugImage_ReadPixel(image, i % c.Width, i / c.Width, 0), c.Pixels[i]) << "pixel " << i;
        if (!c.Pixels.empty())
            continue;
        const std::vector<f64> means = HdrLevelMeans(image);
        EXPECT_EQ(means.size(), 5u);
        for (size_t level = 1; level < means.size(); level++)
            EXPECT_NEAR(means[level], means[0], 0.01 * means[0]) << "level " << level;
    }
}

TEST(PlugImageReader, BrokenFilesAreRefused)
{
    Bytes truncatedTga = TgaHeader(2, 2, 2, 32, 0);
    Append(truncatedTga, {1, 2, 3});
    Bytes hugeTga = TgaHeader(2, 60000, 60000, 32, 0);
    Bytes badPng = Png(1, 1, 2, {1, 2, 3});
    badPng[1] = 'Q';
    Bytes shortDds = DdsArgb(2, 2, 2);
    Put32(shortDds, 0xFFFFFFFFu); // 1 pixel of 5
    Bytes tooManyMips = DdsArgb(2, 2, 3);
    for (int i = 0; i < 6; i++)
        Put32(tooManyMips, 0);
    Bytes wideDds = DdsArgb(100000, 1, 0);
    Bytes notDds = DdsArgb(1, 1, 0);
    notDds[4] = 100; // header size
    struct SCase
    {
        const char* What;
        EPlugImageFileKind Kind;
        Bytes File;
    };
    const SCase cases[] = {
        {"empty", EPlugImageFileKind::Tga, {}},
        {"truncated TGA", EPlugImageFileKind::Tga, truncatedTga},
        {"60000 x 60000 TGA", EPlugImageFileKind::Tga, hugeTga},
        {"PNG without its signature", EPlugImageFileKind::Png, badPng},
        {"a PNG read as HDR", EPlugImageFileKind::Hdr, Png(1, 1, 2, {1, 2, 3})},
        {"JPEG of text", EPlugImageFileKind::Jpeg, Text("not a jpeg at all")},
        {"DDS short of pixels", EPlugImageFileKind::Dds, shortDds},
        {"DDS with more levels than halvings", EPlugImageFileKind::Dds, tooManyMips},
        {"DDS 100000 wide", EPlugImageFileKind::Dds, wideDds},
        {"DDS with a bad header size", EPlugImageFileKind::Dds, notDds},
        {"HDR with two Y axes", EPlugImageFileKind::Hdr, HdrScanlines("-Y 2 +Y 3", "ABCDEF")},
        {"HDR with an axis without its count", EPlugImageFileKind::Hdr, HdrScanlines("+Y +X 3", "ABC")},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        SPlugImagePixels pixels;
        std::string reason;
        EXPECT_FALSE(PlugImage_Read(c.Kind, c.File.data(), u32(c.File.size()), pixels, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(pixels.HasPixels());
        EXPECT_EQ(pixels.Bytes.Count, 0u);
    }
    // Through the file class: no pixels, nothing to read.
    CMwNodRef image = Import<CPlugFileTga>(truncatedTga);
    EXPECT_FALSE(Img(image).HasPixels());
    EXPECT_EQ(Img(image).ReadPixel(0, 0, 0), 0u);
}

TEST(PlugImageReader, PngRefusalsNameTheirCause)
{
    Bytes huge = Png(1, 1, 2, {1, 2, 3});
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0; // width 100000
    huge[20] = 0, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0; // height 100000
    const Bytes whole = Png(16, 16, 2, Bytes(16 * 16 * 3, 0x40));
    struct SCase
    {
        const char* What;
        Bytes File;
        const char* Reason;
    };
    const SCase cases[] = {
        {"100000 x 100000 declared", huge, "image too large (more than 16384 pixels a side)"},
        {"cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2),
         "the file ends early (a chunk runs past its end)"},
        {"30 bytes", Bytes(whole.begin(), whole.begin() + 30), "the file ends early (a chunk runs past its end)"},
        {"signature alone", Bytes(whole.begin(), whole.begin() + 8), "the file ends early (a chunk runs past its end)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        SPlugImagePixels pixels;
        std::string reason;
        EXPECT_FALSE(PlugImage_Read(EPlugImageFileKind::Png, c.File.data(), u32(c.File.size()), pixels, &reason));
        EXPECT_EQ(reason, c.Reason);
    }
    SPlugImagePixels pixels;
    std::string reason;
    EXPECT_TRUE(PlugImage_Read(EPlugImageFileKind::Png, whole.data(), u32(whole.size()), pixels, &reason)) << reason;
}

// The decoder's own reasons are terse codes; a report line gives words (a
// decoder that runs out of memory says "outofmem").
TEST(PlugImageReader, DecoderReasonsReadAsWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"outofmem", "not enough memory to decode the image"},
        {"outofdata", "the file ends early"},
        {"too large", "image too large"},
        {nullptr, "undecodable image"},
        {"", "undecodable image"},
        {"bad huffman code", "bad huffman code"}, // a reason that reads as it is
    };
    for (const auto& [reason, words] : cases)
        EXPECT_STREQ(PlugImage_DecoderReason(reason), words) << (reason ? reason : "(none)");
}

TEST(PlugImageReader, FileClassesByExtension)
{
    PlugFile_InitExtensionTable();
    PlugFileImg_RegisterExtensions();
    const std::pair<const char*, u32> names[] = {
        {"Rock.TGA", PlugClassId_FileTga}, {"Rock.Texture.dds", PlugClassId_FileDds},
        {"a.png", PlugClassId_FilePng},    {"a.jpg", PlugClassId_FileJpg},
        {"a.JPEG", PlugClassId_FileJpg},   {"sky.hdr", PlugClassId_FileHdr},
    };
    for (const auto& [name, classId] : names)
    {
        EXPECT_EQ(PlugFile_ClassIdFromFileName(CFastString(name)), classId) << name;
        CMwNodRef nod(CMwNod_CreateByClassId(classId));
        ASSERT_NE(nod.Nod, nullptr) << name;
        EXPECT_TRUE(nod.Nod->IsA(PlugClassId_FileImg)) << name;
    }
    PlugFile_ClearFileClasses();
}

TEST(PlugImageReader, BitmapsReadPixelsAndLightsTakeTheLastLevelsCorner)
{
    // A 1 x 1 red TGA: the light becomes red.
    Bytes red = TgaHeader(2, 1, 1, 24, 0);
    Append(red, {0x00, 0x00, 0xFF});
    // White over a blue last level: the last level gives the colour.
    Bytes chain = DdsArgb(2, 2, 2);
    for (int i = 0; i < 4; i++)
        Put32(chain, 0xFFFFFFFFu);
    Put32(chain, 0xFF0000FFu);
    Bytes dxt5 = DdsHeader(4, 4, 1, 0x4, u32('D') | u32('X') << 8 | u32('T') << 16 | u32('5') << 24, 0, 0, 0, 0, 0);
    dxt5.resize(dxt5.size() + 16);
    struct SCase
    {
        const char* What;
        CMwNodRef Image;
        GmVec3 Colour;
    };
    const GmVec3 kept = {0.2f, 0.4f, 0.6f};
    const SCase cases[] = {
        {"1 x 1 red TGA", Import<CPlugFileTga>(red), {1.f, 0.f, 0.f}},
        {"DDS mip chain", Import<CPlugFileDds>(chain), {0.f, 0.f, 1.f}},
        {"block-compressed", Import<CPlugFileDds>(dxt5), kept},
        {"unreadable file", Import<CPlugFileTga>(Bytes{1, 2, 3}), kept},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        CMwNodRef bitmap(new CPlugBitmap());
        auto* plugBitmap = static_cast<CPlugBitmap*>(bitmap.Nod);
        plugBitmap->SetImage(c.Image.Nod);
        EXPECT_EQ(plugBitmap->ReGenerate(), Img(c.Image).HasPixels());
        CPlugLight resource;
        GxLight* light = new GxLightBall();
        light->SetColor(kept);
        resource.SetLight(light);
        MwNod_SetRef(resource.ColorBitmap, bitmap.Nod);
        resource.OnArchiveLoaded();
        EXPECT_NEAR(light->Color.x, c.Colour.x, 1e-6f);
        EXPECT_NEAR(light->Color.y, c.Colour.y, 1e-6f);
        EXPECT_NEAR(light->Color.z, c.Colour.z, 1e-6f);
    }
    CPlugBitmap empty;
    EXPECT_FALSE(empty.ReGenerate());
    EXPECT_EQ(empty.GetMipCount(), 0u);
    EXPECT_EQ(PlugBitmap_ReadPixel(&empty, 0, 0, 0), 0u);
    EXPECT_EQ(PlugBitmap_ReadPixel(nullptr, 0, 0, 0), 0u);
}

} // namespace
