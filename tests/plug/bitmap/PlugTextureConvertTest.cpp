// The texture path on hand-made images: the format, the levels and the header
// each kind of source gets; the quality of both encoders measured through the
// project's own DDS reader and block decoder; normal maps, coverage, MaxSize,
// thread counts, compressed DDS sources and broken files.
#include "ImageFileTestSupport.h"
#include "PlugDxtDecode.h"
#include "PlugDxtEncode.h"
#include "PlugImageMips.h"
#include "PlugTextureConvert.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{

using namespace imagefile;

// An image of width x height RGBA pixels from a function of the position.
Bytes MakeRgba(u32 width, u32 height, const std::function<void(u32 x, u32 y, u8* rgba)>& pixel)
{
    // The cast to size_t comes before the multiplication, so the product is not formed in 32 bits.
    Bytes rgba(size_t(width) * height * 4);
    // Rows are laid out top to bottom without padding, four bytes a pixel: in an image 5 wide,
    // pixel (2, 1) starts at byte (1 * 5 + 2) * 4 = 28.
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++)
            pixel(x, y, &rgba[(size_t(y) * width + x) * 4]);
    return rgba;
}

// An opaque ramp in all three colours. Both sides must be at least 2, since the divisors are width
// - 1 and height - 1. At 256 x 256 red equals x, green equals y, and blue is half of x + y,
// rounded down.
Bytes Gradient(u32 width, u32 height)
{
    return MakeRgba(width, height, [&](u32 x, u32 y, u8* p) {
        p[0] = u8(x * 255 / (width - 1));
        p[1] = u8(y * 255 / (height - 1));
        p[2] = u8((x + y) * 255 / (width + height - 2));
        p[3] = 255;
    });
}

// Two opaque colours in squares. The tests use sides of 5 and 7, which do not line up with the 4 x
// 4 blocks of DXT, so many blocks hold both colours.
Bytes Checkerboard(u32 width, u32 height, u32 square)
{
    return MakeRgba(width, height, [&](u32 x, u32 y, u8* p) {
        // The parity of the square's column plus its row picks the colour: with squares of 5,
        // pixel (5, 0) gives 1 + 0, odd, hence the second colour, and pixel (5, 5) gives 1 + 1,
        // even, hence the first.
        const bool dark = ((x / square) + (y / square)) % 2;
        const u8 light[4] = {200, 60, 40, 255}, other[4] = {30, 160, 220, 255};
        std::memcpy(p, dark ? other : light, 4);
    });
}

// What one conversion gave. Ok starts as false and Convert sets it; Reason is meant for a refusal,
// Dds and Info for a success.
struct SConverted
{
    CFastBuffer<u8> Dds;
    SPlugTextureInfo Info;
    std::string Reason;
    bool Ok = false;
};

// Runs the whole texture path on a file held in memory. It asserts nothing itself, so the same
// helper serves the tests that expect a refusal; callers must look at Ok before they use Dds.
SConverted Convert(EPlugImageFileKind kind, const Bytes& file, SPlugTextureOptions options = {})
{
    SConverted result;
    result.Ok = PlugTexture_Convert(kind, file.data(), u32(file.size()), options, result.Dds, &result.Reason,
                                    &result.Info);
    return result;
}

// Whatever is neither DXT1 nor DXT3 counts as DXT5, so this is meant for files already known to
// hold one of the three.
EPlugDxtFormat DxtFromFourCC(u32 fourCC)
{
    return fourCC == FourCC("DXT1") ? EPlugDxtFormat::Dxt1
                                    : fourCC == FourCC("DXT3") ? EPlugDxtFormat::Dxt3 : EPlugDxtFormat::Dxt5;
}

// Level `level` of a block-compressed file, read back through the DDS reader
// and decoded.
Bytes DecodeLevel(const CFastBuffer<u8>& dds, u32 level, u32* width = nullptr, u32* height = nullptr)
{
    SPlugImagePixels stored;
    std::string reason;
    EXPECT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, dds.Items, dds.Count, stored, &reason)) << reason;
    // Block-compressed pixels come back from the reader still compressed, which is why the decoder
    // is called separately below.
    EXPECT_FALSE(stored.IsReadable());
    const EPlugDxtFormat format = DxtFromFourCC(stored.StoredFourCC);
    u32 w = stored.Width, h = stored.Height;
    size_t at = 0;
    // Levels lie one after another, largest first, so the offset is the sum of the sizes above.
    // For level 2 of a 64 x 64 DXT1 file that is 2048 + 512 = 2560 bytes. Sides halve rounding
    // down and stop at 1, so 5 x 3 goes to 2 x 1 and then 1 x 1.
    for (u32 i = 0; i < level; i++, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
        at += size_t(PlugDxt_LevelBytes(format, w, h));
    Bytes rgba(size_t(w) * h * 4);
    EXPECT_LE(at + PlugDxt_LevelBytes(format, w, h), stored.Bytes.Count);
    // A failed EXPECT does not leave the function, so the bound is tested again here: a file that
    // is too short leaves the pixels zero instead of being read past its end.
    if (at + PlugDxt_LevelBytes(format, w, h) <= stored.Bytes.Count)
        PlugDxt_DecodeLevel(stored.Bytes.Items + at, w, h, format, rgba.data());
    // The size of the level is handed back when the caller asks for it; null means it is not
    // wanted.
    if (width)
        *width = w;
    if (height)
        *height = h;
    return rgba;
}

// Peak signal-to-noise ratio of the colours, in dB.
f64 Psnr(const Bytes& a, const Bytes& b)
{
    // Every fourth byte is alpha and is left out of the sum, so alpha has to be checked on its
    // own. Both images must have the same size, because the loop runs over the length of the
    // first.
    f64 sum = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (i % 4 != 3)
        {
            const f64 d = f64(a[i]) - f64(b[i]);
            sum += d * d;
        }
    // Three quarters of the bytes are colours: 256 x 256 pixels are 262144 bytes, of which 196608
    // count.
    const f64 mse = sum / (f64(a.size()) * 3 / 4);
    // Equal images have an error of 0, which would divide by zero, so they get a fixed 99. A mean
    // squared error of 1 gives about 48.1 dB.
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

TEST(PlugTextureConvert, EachSourceGetsItsFormatLevelsAndHeader)
{
    // Alpha runs through all values from 0 to 255 along x, more than the single alpha bit of DXT1
    // can hold, so the table expects DXT5.
    const Bytes smoothAlpha = MakeRgba(256, 64, [](u32 x, u32 y, u8* p) {
        p[0] = u8(x);
        p[1] = u8(y * 4);
        p[2] = 90;
        p[3] = u8(x);
    });
    // Alpha is either 0 or 255 here, which DXT1 can express, so the file has an alpha channel and
    // is still expected as DXT1.
    const Bytes cutOut = MakeRgba(16, 16, [](u32 x, u32 y, u8* p) {
        p[0] = 250;
        p[1] = u8(x * 16);
        p[2] = u8(y * 16);
        p[3] = (x + y) % 3 ? 255 : 0;
    });
    // 32 x 8 is 256 pixels, so each grey value occurs once.
    Bytes grey(32 * 8);
    for (size_t i = 0; i < grey.size(); i++)
        grey[i] = u8(i);
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    Bytes indices(8 * 8);
    // The indices cycle through 0, 1 and 2 and so stay within the three palette entries.
    for (size_t i = 0; i < indices.size(); i++)
        indices[i] = u8(i % 3);
    // Four colours of three bytes, one for each of the 4 rows. The rows are 200 pixels long while
    // a TGA run holds at most 128, so a row takes more than one run.
    const Bytes rowColours = {10, 20, 30, 200, 100, 50, 0, 0, 0, 255, 255, 255};
    std::vector<f32> hdr;
    // Eight pixels of three floats. Green is 4 throughout and red climbs to 3.5, values above 1
    // that an 8-bit format would have to clip.
    for (u32 i = 0; i < 4 * 2; i++)
        hdr.insert(hdr.end(), {0.5f * f32(i), 4.f, 0.25f});

    // The level count follows the longer side down to 1: 256 x 64 has 9 levels, its height staying
    // at 1 for the last ones, 200 x 4 has 8 (200, 100, 50, 25, 12, 6, 3, 1), and 5 x 3 has 3.
    const struct
    {
        const char* Name;
        EPlugImageFileKind Kind;
        Bytes File;
        EPlugDdsFormat Format;
        u32 Width, Height, Levels;
        u32 FourCC;
    } Cases[] = {
        {"256 x 256 RGB", EPlugImageFileKind::Tga, Tga(256, 256, Gradient(256, 256), false), EPlugDdsFormat::Dxt1,
         256, 256, 9, FourCC("DXT1")},
        {"256 x 64 RGBA", EPlugImageFileKind::Tga, Tga(256, 64, smoothAlpha, true), EPlugDdsFormat::Dxt5, 256, 64, 9,
         FourCC("DXT5")},
        {"1 x 1", EPlugImageFileKind::Png, Png(1, 1, 3, {1, 2, 3}), EPlugDdsFormat::Dxt1, 1, 1, 1, FourCC("DXT1")},
        {"5 x 3", EPlugImageFileKind::Tga, Tga(5, 3, Gradient(5, 3), false), EPlugDdsFormat::Dxt1, 5, 3, 3,
         FourCC("DXT1")},
        {"grey PNG", EPlugImageFileKind::Png, Png(32, 8, 1, grey), EPlugDdsFormat::Dxt1, 32, 8, 6, FourCC("DXT1")},
        {"paletted TGA", EPlugImageFileKind::Tga, TgaPaletted(8, 8, palette, indices), EPlugDdsFormat::Dxt1, 8, 8, 4,
         FourCC("DXT1")},
        {"RLE TGA", EPlugImageFileKind::Tga, TgaRleRows(200, 4, rowColours), EPlugDdsFormat::Dxt1, 200, 4, 8,
         FourCC("DXT1")},
        {"1-bit alpha TGA", EPlugImageFileKind::Tga, Tga(16, 16, cutOut, true), EPlugDdsFormat::Dxt1, 16, 16, 5,
         FourCC("DXT1")},
        {"HDR", EPlugImageFileKind::Hdr, Hdr(4, 2, hdr), EPlugDdsFormat::Rgba16F, 4, 2, 3, 113},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const SConverted out = Convert(c.Kind, c.File);
        ASSERT_TRUE(out.Ok) << out.Reason;
        EXPECT_EQ(out.Info.Format, c.Format);
        EXPECT_EQ(out.Info.LevelCount, c.Levels);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Dds.Items), 4), "DDS ");
        // The size field counts the header without the four bytes of the magic word: 128 - 4 =
        // 124.
        EXPECT_EQ(Word(out.Dds.Items + 4), 124u);
        const SDdsFields header = DdsFields(out.Dds.Items);
        // The level count is flagged as present even for the 1 x 1 image, whose count is 1; the
        // caps checked further down do depend on there being more than one level.
        EXPECT_EQ(header.Flags & 0x20000u, 0x20000u) << "DDSD_MIPMAPCOUNT";
        EXPECT_EQ(header.Width, c.Width);
        EXPECT_EQ(header.Height, c.Height);
        EXPECT_EQ(header.MipCount, c.Levels);
        EXPECT_EQ(header.PixelFlags, 0x4u);
        EXPECT_EQ(header.FourCC, c.FourCC);
        // Both bits are expected together or not at all, so the masked value is compared as a
        // whole.
        EXPECT_EQ(header.Caps & 0x400008u, c.Levels > 1 ? 0x400008u : 0u) << "mip-map caps";
        // An exact size leaves no room for stray bytes after the chain. For 5 x 3 in DXT1 it is
        // 128 + 16 + 8 + 8 = 160, since a level smaller than a block still takes a full block.
        EXPECT_EQ(out.Dds.Count, PlugDds_HeaderSize + PlugDds_ChainBytes(c.Format, c.Width, c.Height, c.Levels));
        // The project's reader takes every file written.
        SPlugImagePixels back;
        std::string reason;
        EXPECT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, out.Dds.Items, out.Dds.Count, back, &reason)) << reason;
        EXPECT_EQ(back.MipCount, c.Levels);
    }
}

TEST(PlugTextureConvert, PartialBlocksArePaddedAndTransparentPixelsSurvive)
{
    // Red and green rise together and blue is fixed, so the colours lie on one line, which suits
    // DXT blocks. What is left to test is the filling of the blocks that reach beyond the 5 x 3
    // pixels.
    const Bytes source = MakeRgba(5, 3, [](u32 x, u32 y, u8* p) {
        p[0] = u8(100 + 10 * x + 5 * y);
        p[1] = u8(60 + 10 * x + 5 * y);
        p[2] = 30;
        p[3] = 255;
    });
    const SConverted out = Convert(EPlugImageFileKind::Tga, Tga(5, 3, source, false));
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(DdsFields(out.Dds.Items).PitchOrLinearSize, 16u) << "two blocks across, one down";
    // The decoded level holds just the 15 real pixels, so padding does not enter the figure
    // directly; bad padding shows by pulling a block's colours away from them.
    EXPECT_GT(Psnr(DecodeLevel(out.Dds, 0), source), 30.0);

    // The colour is the same everywhere and the alpha alone varies, so blocks mix opaque and
    // transparent pixels and an error in the mask is not hidden by colour detail.
    const Bytes cutOut = MakeRgba(16, 16, [](u32 x, u32 y, u8* p) {
        p[0] = 20;
        p[1] = 200;
        p[2] = 90;
        p[3] = (x / 2 + y) % 3 ? 255 : 0;
    });
    for (const bool hq : {false, true})
    {
        SPlugTextureOptions options;
        options.HighQuality = hq;
        const SConverted masked = Convert(EPlugImageFileKind::Tga, Tga(16, 16, cutOut, true), options);
        ASSERT_TRUE(masked.Ok);
        EXPECT_EQ(masked.Info.Format, EPlugDdsFormat::Dxt1);
        Bytes decoded = DecodeLevel(masked.Dds, 0);
        // The expected picture differs from the source: a transparent DXT1 pixel decodes to black,
        // so the hidden colour (20, 200, 90) is cleared before comparing. Otherwise a third or so
        // of the pixels would count as errors.
        Bytes opaque = cutOut;
        for (size_t i = 0; i < cutOut.size(); i += 4)
        {
            // Alpha is compared exactly, without tolerance, because Psnr leaves it out and a
            // one-bit mask has no rounding to allow for.
            ASSERT_EQ(decoded[i + 3], cutOut[i + 3]) << (hq ? "hq" : "stb") << " pixel " << i / 4;
            if (cutOut[i + 3] == 0)
                std::memset(&opaque[i], 0, 3); // transparent black
        }
        EXPECT_GT(Psnr(decoded, opaque), 35.0) << "the colours of the opaque pixels";
    }
}

// The bounds were measured once on these images and pinned a little below.
TEST(PlugTextureConvert, BothEncodersKeepTheImageAndTheHighQualityOneIsNotWorse)
{
    const struct
    {
        const char* Name;
        Bytes Rgba;
        // Lower bounds in dB for the default encoder and for the one chosen by HighQuality.
        f64 StbBound, HqBound;
    } Cases[] = {
        {"smooth gradient", Gradient(256, 256), 44.5, 45.5},
        {"checkerboard", Checkerboard(256, 256, 5), 42.5, 42.5},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const Bytes file = Tga(256, 256, c.Rgba, false);
        SPlugTextureOptions hq;
        hq.HighQuality = true;
        const SConverted fast = Convert(EPlugImageFileKind::Tga, file);
        const SConverted slow = Convert(EPlugImageFileKind::Tga, file, hq);
        ASSERT_TRUE(fast.Ok && slow.Ok);
        const f64 fastPsnr = Psnr(DecodeLevel(fast.Dds, 0), c.Rgba);
        const f64 slowPsnr = Psnr(DecodeLevel(slow.Dds, 0), c.Rgba);
        // The measured figures go into the test report, so they can be read even when the test
        // passes, for instance before the bounds are moved.
        RecordProperty(std::string(c.Name) + " stb", std::to_string(fastPsnr));
        RecordProperty(std::string(c.Name) + " hq", std::to_string(slowPsnr));
        EXPECT_GT(fastPsnr, c.StbBound);
        EXPECT_GT(slowPsnr, c.HqBound);
        // The slack of 0.05 dB allows for images on which the two encoders come out practically
        // equal.
        EXPECT_GE(slowPsnr, fastPsnr - 0.05) << fastPsnr << " " << slowPsnr;
    }
}

// The slow encoder's levels are shared among threads in block rows: the
// blocks are those of the library's own whole-image call, on any thread count
// (odd sides, so that partial blocks lie in the last band; transparent pixels
// for the DXT1 form of the library).
TEST(PlugTextureConvert, TheHighQualityBlocksAreTheLibrarysOnAnyThreadCount)
{
    std::string why;
    // This test calls the encoder directly instead of through Convert, so it opens the high
    // quality one itself and stops here if that fails.
    ASSERT_TRUE(PlugDxt_OpenHighQuality(&why)) << why;
    // In blocks the sizes are 33 x 18, 25 x 12 and 1 x 2. The last has fewer block rows than 3 or
    // 8 threads, so some threads have no row to work on.
    const struct
    {
        u32 Width, Height;
        EPlugDxtFormat Format;
        int Flags;
    } Cases[] = {
        {131, 70, EPlugDxtFormat::Dxt5, squish::kDxt5},
        {97, 45, EPlugDxtFormat::Dxt1, squish::kDxt1},
        {3, 5, EPlugDxtFormat::Dxt1, squish::kDxt1},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const Bytes rgba = MakeRgba(c.Width, c.Height, [](u32 x, u32 y, u8* p) {
            p[0] = u8(x * 7 + y);
            p[1] = u8(y * 11);
            p[2] = u8((x * y) ^ 0x5A);
            // One pixel in five is transparent. In the DXT1 image of width 97 the other alphas go
            // down to 255 - 96 = 159, which stays on the opaque side of the library's cut at 128.
            p[3] = (x + 2 * y) % 5 ? u8(255 - x) : 0;
        });
        Bytes library(size_t(PlugDxt_LevelBytes(c.Format, c.Width, c.Height)));
        // The reference must use the same fit as the project's encoder, since the results are
        // compared byte for byte and another fit may choose other endpoints.
        squish::CompressImage(rgba.data(), int(c.Width), int(c.Height), library.data(),
                              c.Flags | squish::kColourIterativeClusterFit);
        for (const u32 threads : {1u, 3u, 8u})
        {
            // The buffer starts out filled with 0xEE, so a block row that no thread wrote stands
            // out in the comparison instead of passing for zeros.
            Bytes ours(library.size(), 0xEE);
            PlugDxt_EncodeLevel(rgba.data(), c.Width, c.Height, c.Format, true, threads, ours.data());
            EXPECT_EQ(ours, library) << threads << " threads";
        }
    }
}

// Length of the vector stored in three bytes, where 0 stands for -1 and 255 for 1. No byte is
// exactly 0: 127 gives about -0.004 and 128 about 0.004, which is why the tests allow a tolerance.
f64 Length(const u8* rgb)
{
    const f64 x = rgb[0] / 127.5 - 1, y = rgb[1] / 127.5 - 1, z = rgb[2] / 127.5 - 1;
    return std::sqrt(x * x + y * y + z * z);
}

TEST(PlugTextureConvert, NormalMapsStayUnitLengthAtEveryLevel)
{
    // A rolling surface: normals leaning every way.
    const Bytes normals = MakeRgba(64, 64, [](u32 x, u32 y, u8* p) {
        // Neither x nor y exceeds 0.4, so their squares add up to 0.32 at most and z stays at or
        // above about 0.82; the max below guards the root in case these amplitudes are raised.
        const f32 nx = 0.4f * std::sin(f32(x) * 0.1f), ny = 0.4f * std::cos(f32(y) * 0.08f);
        const f32 nz = std::sqrt(std::max(0.f, 1.f - nx * nx - ny * ny));
        // Rounding to the nearest byte keeps the source itself close to unit length: a component
        // of 0 becomes 127.5 and is stored as 128.
        p[0] = u8(std::lround((nx * 0.5f + 0.5f) * 255.f));
        p[1] = u8(std::lround((ny * 0.5f + 0.5f) * 255.f));
        p[2] = u8(std::lround((nz * 0.5f + 0.5f) * 255.f));
        p[3] = 255;
    });
    SPlugTextureOptions options;
    // The kind tells the converter that the colours are directions; the pixels themselves do not
    // say so.
    options.Kind = EPlugTextureKind::Normal;
    for (const bool hq : {false, true})
    {
        SCOPED_TRACE(hq ? "hq" : "stb");
        options.HighQuality = hq;
        const SConverted out = Convert(EPlugImageFileKind::Png, Png(64, 64, 4, normals), options);
        ASSERT_TRUE(out.Ok);
        for (u32 level = 0; level < out.Info.LevelCount; level++)
        {
            const Bytes decoded = DecodeLevel(out.Dds, level);
            // Deviations are added without their sign, so that vectors that are too long cannot
            // make up for ones that are too short.
            f64 sum = 0;
            for (size_t i = 0; i < decoded.size(); i += 4)
                sum += std::fabs(Length(&decoded[i]) - 1.0);
            // 5:6:5 colours alone put single vectors up to some 3% off, and a
            // block's colour line cuts through the sphere: the mean is what
            // the encoders keep.
            const u32 side = 64 >> level;
            EXPECT_LT(sum / f64(decoded.size() / 4), side >= 16 ? 0.02 : 0.05) << "level " << level;
        }
    }
    // Before the encoders, every level is unit length to the rounding of its bytes.
    SPlugImagePixels image;
    std::string reason;
    const Bytes png = Png(64, 64, 4, normals);
    ASSERT_TRUE(PlugImage_Read(EPlugImageFileKind::Png, png.data(), u32(png.size()), image, &reason));
    std::vector<SPlugMipLevel> levels;
    ASSERT_TRUE(PlugImageMips_Build(image, {EPlugMipKind::Normal, 0, 0}, levels));
    // Level 0 is the source's own pixels, so checking starts at the first level that was computed.
    // Rounding moves a component by at most 0.5 / 127.5, about 0.004, and so the length by less
    // than 0.007, inside the 0.01 allowed.
    for (size_t level = 1; level < levels.size(); level++)
        for (size_t i = 0; i < levels[level].Rgba8.size(); i += 4)
            ASSERT_NEAR(Length(&levels[level].Rgba8[i]), 1.0, 0.01) << "level " << level;
}

TEST(PlugTextureConvert, LevelsKeepTheAlphaCoverageOfTheTop)
{
    // A thin alpha-tested ring: plain filtering would let it fade out.
    SPlugImagePixels image;
    image.Width = image.Height = 64;
    image.MipCount = 1;
    // One word packs the channel order and the pixel size, each at its own shift. It has to agree
    // with the 4 bytes a pixel allocated below.
    image.FormatWord = (PlugImageFormat_BGRA << PlugImageWord_FormatShift) | (4u << PlugImageWord_BytesPerPixelShift);
    ASSERT_TRUE(image.Bytes.SetCount(64 * 64 * 4));
    // Counts the pixels of the top level that pass an alpha test at 128; the levels below are
    // counted with the same threshold.
    u32 top = 0;
    for (u32 i = 0; i < 64 * 64; i++)
    {
        // The centre lies between pixels 31 and 32, which makes the ring symmetrical. It is 2
        // pixels wide and covers about 6% of the image.
        const f32 dx = f32(i % 64) - 31.5f, dy = f32(i / 64) - 31.5f;
        const f32 r = std::sqrt(dx * dx + dy * dy);
        const u8 alpha = (r > 20.f && r < 22.f) ? 255 : 0;
        top += alpha >= 128;
        image.Bytes.Items[i * 4] = image.Bytes.Items[i * 4 + 1] = image.Bytes.Items[i * 4 + 2] = 128;
        image.Bytes.Items[i * 4 + 3] = alpha;
    }
    std::vector<SPlugMipLevel> levels;
    // Default options keep the coverage; a later test switches that off through the fourth option
    // to get plain filtering.
    ASSERT_TRUE(PlugImageMips_Build(image, {}, levels));
    ASSERT_EQ(levels.size(), 7u);
    // Only 32 x 32 and 16 x 16 are held to the 0.02. One pixel is 0.004 of the latter, but already
    // 0.016 of an 8 x 8 level, too coarse for this bound.
    for (size_t level = 1; level < 3; level++)
    {
        u32 covered = 0;
        const size_t count = size_t(levels[level].Width) * levels[level].Height;
        for (size_t i = 0; i < count; i++)
            covered += levels[level].Rgba8[i * 4 + 3] >= 128;
        EXPECT_NEAR(f64(covered) / count, f64(top) / (64 * 64), 0.02) << "level " << level;
    }
}

// A grey image of the given alpha, 8-bit pixels.
SPlugImagePixels AlphaImage(u32 side, const std::function<u8(f32 dx, f32 dy)>& alpha)
{
    // The callback receives the distance from the centre of the image: with a side of 16, dx runs
    // from -7.5 to 7.5, and with a side of 1 it is 0.
    SPlugImagePixels image;
    image.Width = image.Height = side;
    image.MipCount = 1;
    image.FormatWord = (PlugImageFormat_BGRA << PlugImageWord_FormatShift) | (4u << PlugImageWord_BytesPerPixelShift);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(image.Bytes.SetCount(side * side * 4));
    for (u32 i = 0; i < side * side; i++)
    {
        u8* p = image.Bytes.Items + size_t(i) * 4;
        p[0] = p[1] = p[2] = 128;
        p[3] = alpha(f32(i % side) - (side - 1) * 0.5f, f32(i / side) - (side - 1) * 0.5f);
    }
    return image;
}

f32 Radius(f32 dx, f32 dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

TEST(PlugTextureConvert, TiedAlphasTakeTheNearestCoverageNeverFurtherThanPlainFiltering)
{
    struct SCase
    {
        const char* What;
        u32 Side;
        std::function<u8(f32, f32)> Alpha;
        // Entry 0 belongs to level 1. An empty list leaves just the comparison with plain
        // filtering.
        std::vector<f64> Coverage; // of levels 1, 2, ... when pinned
        bool KeepsMean;            // soft alpha keeps its mean (a thin ring's grows, as it must)
    };
    // In the columns case whole columns share one alpha, so coverage moves in steps of a column.
    // The target is 0.3125. Of 8 columns, 2 or 3 are equally near and 0.25 is pinned; of 4, one
    // gives 0.25; of 2, one gives 0.5, nearer than 0; a single pixel gives 0, nearer than 1. The
    // soft disc is opaque up to a radius of 6 and fades to 0 at 36.
    const SCase cases[] = {
        // 5 opaque columns of 16 (0.3125): each level's columns tie.
        {"columns", 16, [](f32 dx, f32) { return u8(dx < -2.5f ? 255 : 0); }, {0.25, 0.25, 0.5, 0.0}, false},
        {"a ring", 64, [](f32 dx, f32 dy) { return u8(Radius(dx, dy) > 20.f && Radius(dx, dy) < 22.f ? 255 : 0); },
         {}, false},
        {"soft alpha", 64,
         [](f32 dx, f32 dy) { return u8(std::clamp(255.f * (1.2f - Radius(dx, dy) / 30.f), 0.f, 255.f)); }, {}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        std::vector<SPlugMipLevel> kept, plain;
        ASSERT_TRUE(PlugImageMips_Build(AlphaImage(c.Side, c.Alpha), {}, kept));
        // The same image built with the last option false, which turns the coverage step off; the
        // other settings match the defaults used for the first chain closely enough to compare
        // level by level.
        ASSERT_TRUE(PlugImageMips_Build(AlphaImage(c.Side, c.Alpha), {EPlugMipKind::Colour, 0, 0, false}, plain));
        ASSERT_EQ(kept.size(), plain.size());
        f64 top = 0, topMean = 0;
        for (size_t level = 0; level < kept.size(); level++)
        {
            SCOPED_TRACE("level " + std::to_string(level));
            const size_t count = size_t(kept[level].Width) * kept[level].Height;
            u32 covered = 0, plainCovered = 0;
            f64 mean = 0;
            for (size_t i = 0; i < count; i++)
            {
                const u8 alpha = kept[level].Rgba8[i * 4 + 3];
                covered += alpha >= 128;
                mean += alpha / 255.0 / f64(count);
                // The plain chain is not counted at level 0, which serves as the reference for
                // both.
                plainCovered += level && plain[level].Rgba8[i * 4 + 3] >= 128;
            }
            const f64 coverage = f64(covered) / f64(count);
            if (level == 0)
            {
                // Level 0 is visited first and sets the targets the later levels are measured
                // against.
                top = coverage, topMean = mean;
                continue;
            }
            // Distances from the top's coverage are compared, not the coverages: where the pixels
            // cannot hit the target, being no further off than plain filtering is enough. The 1e-9
            // takes up floating-point noise.
            EXPECT_LE(std::fabs(coverage - top), std::fabs(f64(plainCovered) / f64(count) - top) + 1e-9)
                << "coverage " << coverage << ", top " << top;
            if (level <= c.Coverage.size())
            {
                EXPECT_DOUBLE_EQ(coverage, c.Coverage[level - 1]);
            }
            if (c.KeepsMean && level <= 4)
            {
                // The tolerance has a relative and a fixed part, and the check stops at level 4, 4
                // x 4 pixels, below which a few pixels decide the mean.
                EXPECT_NEAR(mean, topMean, 0.1 * topMean + 0.02) << "the image keeps its mean alpha";
            }
        }
    }
}

TEST(PlugTextureConvert, TheTopLevelCanBeLetGoOfOnceTheLevelBelowIsMade)
{
    // The texture path frees the source's pixels when told they are done: the
    // chain made must not read them after, nor hold a copy of them.
    struct SCase
    {
        u32 Side;
        u32 MaxSize;
        bool TopKept;
    };
    // The three cases are a top that stays in the chain, a top dropped by MaxSize so that the
    // chain starts at 16, and a single pixel with no level below it, where the callback is still
    // expected.
    for (const SCase& c : {SCase{32, 0, true}, SCase{32, 16, false}, SCase{1, 0, true}})
    {
        SCOPED_TRACE(std::to_string(c.Side) + " MaxSize " + std::to_string(c.MaxSize));
        SPlugImagePixels image = AlphaImage(c.Side, [](f32 dx, f32) { return u8(dx < 0 ? 255 : 0); });
        std::vector<SPlugMipLevel> plain, made;
        // The reference chain has to be built first, since the callback of the second build
        // overwrites the pixels of the same image.
        ASSERT_TRUE(PlugImageMips_Build(image, {EPlugMipKind::Colour, c.MaxSize, 1}, plain));
        u32 calls = 0;
        ASSERT_TRUE(PlugImageMips_Build(image, {EPlugMipKind::Colour, c.MaxSize, 1}, made, [&](bool topKept) {
            calls++;
            EXPECT_EQ(topKept, c.TopKept);
            // Overwriting stands in for freeing: a later read of the source would bring 0x77 into
            // a level and show up in the comparison below.
            std::memset(image.Bytes.Items, 0x77, image.Bytes.Count); // gone, as far as the chain knows
        }));
        EXPECT_EQ(calls, 1u);
        ASSERT_EQ(made.size(), plain.size());
        EXPECT_EQ(made[0].Width, plain[0].Width);
        EXPECT_EQ(made[0].Rgba8.empty(), c.TopKept) << "the kept top is the caller's, not copied";
        // With the top kept, level 0 of the second chain is empty and is skipped; with the top
        // dropped, level 0 was computed and must match as well.
        for (size_t level = c.TopKept ? 1 : 0; level < made.size(); level++)
            EXPECT_EQ(made[level].Rgba8, plain[level].Rgba8) << "level " << level;
    }
}

TEST(PlugTextureConvert, MaxSizeDropsTopLevelsAndThreadsChangeNoByte)
{
    const Bytes file = Tga(256, 256, Checkerboard(256, 256, 7), false);
    SPlugTextureOptions options;
    // 256 is halved twice to reach 64, and from 64 down to 1 there are 7 levels.
    options.MaxSize = 64;
    const SConverted small = Convert(EPlugImageFileKind::Tga, file, options);
    ASSERT_TRUE(small.Ok);
    EXPECT_EQ(DdsFields(small.Dds.Items).Width, 64u);
    EXPECT_EQ(DdsFields(small.Dds.Items).Height, 64u);
    EXPECT_EQ(small.Info.LevelCount, 7u);

    // The sides are no powers of two and the alpha wraps around at 256, so the levels have odd
    // sizes and the source needs the DXT5 path.
    const Bytes alpha = MakeRgba(300, 120, [](u32 x, u32 y, u8* p) {
        p[0] = u8(x);
        p[1] = u8(y * 2);
        p[2] = u8(x ^ y);
        p[3] = u8(x * y);
    });
    const Bytes flatHdr = Hdr(7, 40, std::vector<f32>(7 * 40 * 3, 2.5f));
    // One source for each output format: DXT1, DXT5 and half floats, so that the threads are
    // tested on each.
    for (const auto& [kind, source] : {std::pair{EPlugImageFileKind::Tga, file},
                                       std::pair{EPlugImageFileKind::Tga, Tga(300, 120, alpha, true)},
                                       std::pair{EPlugImageFileKind::Hdr, flatHdr}})
    {
        // The options are shared with the check above, so its MaxSize is taken back before the
        // full chains are made.
        options.MaxSize = 0;
        options.ThreadCount = 1;
        const SConverted one = Convert(kind, source, options);
        options.ThreadCount = 8;
        const SConverted eight = Convert(kind, source, options);
        ASSERT_TRUE(one.Ok && eight.Ok);
        // Equal sizes are asserted first, because the memcmp takes the length of one buffer for
        // both.
        ASSERT_EQ(one.Dds.Count, eight.Dds.Count);
        EXPECT_EQ(std::memcmp(one.Dds.Items, eight.Dds.Items, one.Dds.Count), 0);
    }
}

// A DDS file written by the project's own writer, its blocks all made of one byte value. Just the
// fourth letter of the name is looked at: '1' gives DXT1, anything else DXT5.
Bytes CompressedDds(u32 width, u32 height, u32 levels, const char (&fourCC)[5], u8 fill)
{
    CFastBuffer<u8> dds;
    const EPlugDdsFormat format = fourCC[3] == '1' ? EPlugDdsFormat::Dxt1 : EPlugDdsFormat::Dxt5;
    Bytes blocks(size_t(PlugDds_ChainBytes(format, width, height, levels)), fill);
    EXPECT_TRUE(PlugDds_Write(format, width, height, levels, blocks.data(), blocks.size(), dds));
    return Bytes(dds.Items, dds.Items + dds.Count);
}

TEST(PlugTextureConvert, CompressedDdsSourcesAreCopiedOrCompleted)
{
    const Bytes chained = CompressedDds(16, 8, 5, "DXT5", 0x35);
    const SConverted copy = Convert(EPlugImageFileKind::Dds, chained);
    ASSERT_TRUE(copy.Ok) << copy.Reason;
    EXPECT_EQ(Bytes(copy.Dds.Items, copy.Dds.Items + copy.Dds.Count), chained) << "a sound chain comes out as it is";

    SPlugTextureOptions options;
    options.MaxSize = 4;
    // Dropping 16 x 8 and 8 x 4 leaves 4 x 2, 2 x 1 and 1 x 1. The source is already compressed,
    // so levels can be left out without encoding anew.
    const SConverted dropped = Convert(EPlugImageFileKind::Dds, chained, options);
    ASSERT_TRUE(dropped.Ok);
    EXPECT_EQ(DdsFields(dropped.Dds.Items).Width, 4u);
    EXPECT_EQ(dropped.Info.LevelCount, 3u);

    // A lone top level: decoded, filtered and encoded again.
    const SConverted completed = Convert(EPlugImageFileKind::Dds, CompressedDds(16, 16, 1, "DXT1", 0x00));
    ASSERT_TRUE(completed.Ok) << completed.Reason;
    EXPECT_EQ(completed.Info.LevelCount, 5u);
    EXPECT_EQ(DdsFields(completed.Dds.Items).FourCC, FourCC("DXT1"));
}

// A DXT1 DDS header as a hand-written file would hold it: flags, pitch or
// linear size, the level count, and the pixel format by FourCC alone.
Bytes HandDxt1Header(u32 width, u32 height, u32 flags, u32 linearSize, u32 levels)
{
    Bytes h = {'D', 'D', 'S', ' '};
    // The height comes before the width in a DDS header. The zero after the linear size is the
    // depth.
    for (u32 word : {124u, flags, height, width, linearSize, 0u, levels})
        imagefile::Put16(h, word), imagefile::Put16(h, word >> 16);
    // The magic and seven words make 32 bytes; the zeros up to 76 are the 11 reserved words, so
    // the pixel format starts at its fixed offset.
    h.resize(76, 0);
    // Eight words of pixel format and five of caps bring the header to 76 + 52 = 128 bytes. The
    // caps hold the texture bit alone, even for files with several levels, unlike the header the
    // converter writes.
    for (u32 word : {32u, 0x4u, FourCC("DXT1"), 0u, 0u, 0u, 0u, 0u, 0x1000u, 0u, 0u, 0u, 0u})
        imagefile::Put16(h, word), imagefile::Put16(h, word >> 16);
    return h;
}

TEST(PlugTextureConvert, ACompressedSourceIsWrittenAgainWithAFullChainUnderASoundHeader)
{
    // 32 x 32 DXT1: a full chain is 6 levels, 512 + 128 + 32 + 8 + 8 + 8 bytes.
    const u32 chainBytes[] = {512, 640, 672, 680, 688, 696};
    Bytes blocks(696);
    // Both endpoints of a block are equal and 0x55 gives each pixel index 1, so a block is one
    // flat colour. With equal endpoints DXT1 has a transparent index, but that is 3 and does not
    // occur.
    for (size_t i = 0; i < blocks.size(); i++)
        blocks[i] = u8(i % 8 < 4 ? 0xF8 - i / 8 : 0x55); // opaque colours, varied per block
    // The levels declared and the bytes stored are separate arguments, so a header can promise
    // more or less than the file holds.
    const auto file = [&](u32 flags, u32 linearSize, u32 levels, u32 stored) {
        Bytes f = HandDxt1Header(32, 32, flags, linearSize, levels);
        f.insert(f.end(), blocks.begin(), blocks.begin() + stored);
        return f;
    };
    constexpr u32 Sizes = 0x1007, WithMips = 0x1007 | 0x20000, WithLinear = 0x80000;
    struct SCase
    {
        const char* What;
        Bytes File;
        // The length of the output that must equal the source byte for byte. It follows the levels
        // declared: with 3 declared and 6 stored, the first 672 bytes count. It is 0 for the lone
        // top level, where nothing is compared.
        u32 OwnBytes; // of the source's levels kept as they are
    };
    const SCase cases[] = {
        {"3 levels declared, 6 stored", file(WithMips | WithLinear, 512, 3, chainBytes[5]), chainBytes[2]},
        {"no pitch nor linear size", file(WithMips, 0, 6, chainBytes[5]), chainBytes[5]},
        {"a chain of 2 levels", file(WithMips | WithLinear, 512, 2, chainBytes[1]), chainBytes[1]},
        {"no level count, the top level alone", file(Sizes, 0, 0, chainBytes[0]), 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        const SConverted made = Convert(EPlugImageFileKind::Dds, c.File);
        ASSERT_TRUE(made.Ok) << made.Reason;
        ASSERT_EQ(made.Dds.Count, PlugDds_HeaderSize + chainBytes[5]);
        const SDdsFields fields = DdsFields(made.Dds.Items);
        EXPECT_EQ(fields.Flags, 0xA1007u) << "caps, sizes, pixel format, level count, linear size";
        // The top level of 8 x 8 blocks at 8 bytes each, written even where the source's header
        // gave 0.
        EXPECT_EQ(fields.PitchOrLinearSize, 512u);
        EXPECT_EQ(fields.MipCount, 6u);
        EXPECT_EQ(fields.Caps, 0x401008u);
        EXPECT_EQ(fields.FourCC, FourCC("DXT1"));
        EXPECT_EQ(made.Info.LevelCount, 6u);
        EXPECT_EQ(std::memcmp(made.Dds.Items + PlugDds_HeaderSize, blocks.data(), c.OwnBytes), 0)
            << "the source's own levels are kept";
        // The levels made below it hold the last level's colours, not zeros.
        const Bytes smallest = DecodeLevel(made.Dds, 5);
        ASSERT_EQ(smallest.size(), 4u);
        EXPECT_EQ(smallest[3], 255);
        EXPECT_GT(int(smallest[0]) + smallest[1] + smallest[2], 0);
    }
    // Fewer bytes than the header's levels: refused.
    const SConverted shortFile = Convert(EPlugImageFileKind::Dds, file(WithMips | WithLinear, 512, 6, chainBytes[4]));
    EXPECT_FALSE(shortFile.Ok);
    EXPECT_EQ(shortFile.Reason, std::string("truncated DDS pixels"));
}

TEST(PlugTextureConvert, BrokenImagesAreRefusedWithAReason)
{
    Bytes truncated = Tga(64, 64, Gradient(64, 64), false);
    truncated.resize(truncated.size() / 2);
    Bytes zeroSide = Tga(4, 4, Gradient(4, 4), false);
    // Bytes 12 and 13 of a TGA header are the width, low byte first.
    zeroSide[12] = zeroSide[13] = 0;
    Bytes tooWide = CompressedDds(16, 16, 1, "DXT1", 0);
    // The width sits at byte 16 of a DDS file, low byte first: 0x01 and 0x40 make 0x4001, which is
    // 16385, one above the limit.
    tooWide[16] = 0x01;
    tooWide[17] = 0x40; // 16385 across
    tooWide[18] = 0;
    Bytes hollow = CompressedDds(256, 256, 1, "DXT5", 0);
    // 256 x 256 in DXT5 needs 65536 bytes, and 100 are left after the header.
    hollow.resize(PlugDds_HeaderSize + 100);
    Bytes packed(128, 0);
    packed = CompressedDds(4, 4, 1, "DXT1", 0);
    // The FourCC lies at byte 84: 76 bytes up to the pixel format, then its size and flags. The
    // rest of the file stays a well-formed DXT1 file.
    std::memcpy(&packed[84], "ATI2", 4);
    const struct
    {
        const char* Name;
        EPlugImageFileKind Kind;
        Bytes File;
    } Cases[] = {
        {"truncated TGA", EPlugImageFileKind::Tga, truncated},
        {"a side of 0", EPlugImageFileKind::Tga, zeroSide},
        {"a side above 16384", EPlugImageFileKind::Dds, tooWide},
        {"a declared size the file cannot hold", EPlugImageFileKind::Dds, hollow},
        {"a format that is not copied", EPlugImageFileKind::Dds, packed},
        {"not an image", EPlugImageFileKind::Png, Bytes{'h', 'i'}},
        {"empty", EPlugImageFileKind::Jpeg, Bytes{}},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const SConverted out = Convert(c.Kind, c.File);
        EXPECT_FALSE(out.Ok);
        EXPECT_FALSE(out.Reason.empty());
        // A refusal must leave the output empty, so that a caller cannot mistake a part of a file
        // for a result.
        EXPECT_EQ(out.Dds.Count, 0u);
    }
}

// The header word by word, as the DDS format spells it.
TEST(PlugTextureConvert, TheDdsHeaderIsWrittenAsTheFormatSpellsIt)
{
    // Words in file order: 19 up to the reserved ones, 8 of pixel format, 5 of caps. Word 3 is the
    // height and word 4 the width. The linear size of 32 is two blocks of 16 bytes for the 8 x 4
    // top level.
    const u32 Dxt5[32] = {
        0x20534444, 124, 0xA1007, 4, 8, 32, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // "DDS ", flags, 4 x 8, 3 levels
        32, 0x4, 0x35545844, 0, 0, 0, 0, 0,                                         // pixel format: FourCC "DXT5"
        0x401008, 0, 0, 0, 0,                                                       // texture, mip-map, complex
    };
    // An uncompressed format flags a row pitch (0x8) instead of a linear size (0x80000), so the
    // sixth word is the bytes of one row. The level count is flagged even though it is 1.
    const u32 Half[32] = {
        0x20534444, 124, 0x2100F, 2, 2, 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // pitch of 2 pixels of 8 bytes
        32, 0x4, 113, 0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0,
    };
    const u32 Alpha[32] = {
        0x20534444, 124, 0x2100F, 2, 3, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // pitch of 3 pixels of 1 byte
        32, 0x2, 0, 8, 0, 0, 0, 0xFF, 0x1000, 0, 0, 0, 0,                         // alpha flag, 8 bits, alpha mask
    };
    const struct
    {
        EPlugDdsFormat Format;
        u32 Width, Height, Levels, LevelBytes;
        const u32* Words;
    } Cases[] = {
        {EPlugDdsFormat::Dxt5, 8, 4, 3, 32 + 16 + 16, Dxt5},
        {EPlugDdsFormat::Rgba16F, 2, 2, 1, 32, Half},
        {EPlugDdsFormat::A8, 3, 2, 1, 6, Alpha},
    };
    for (const auto& c : Cases)
    {
        Bytes levels(c.LevelBytes);
        // The bytes count upwards, so a level that is shifted or swapped differs from the source.
        for (size_t i = 0; i < levels.size(); i++)
            levels[i] = u8(i);
        CFastBuffer<u8> dds;
        ASSERT_TRUE(PlugDds_Write(c.Format, c.Width, c.Height, c.Levels, levels.data(), levels.size(), dds));
        ASSERT_EQ(dds.Count, 128u + c.LevelBytes);
        for (u32 i = 0; i < 32; i++)
            EXPECT_EQ(Word(dds.Items + 4 * i), c.Words[i]) << "word " << i;
        EXPECT_EQ(Bytes(dds.Items + 128, dds.Items + dds.Count), levels);
        // One byte too few is enough for a refusal; the writer wants the length to match the chain
        // computed from format, size and levels.
        EXPECT_FALSE(PlugDds_Write(c.Format, c.Width, c.Height, c.Levels, levels.data(), levels.size() - 1, dds))
            << "levels that do not fill the chain";
    }
}

TEST(PlugTextureConvert, HdrValuesBeyondTheHalfRangeStayFinite)
{
    const SConverted out = Convert(EPlugImageFileKind::Hdr, Hdr(2, 1, {1e6f, 1e6f, 1e6f, 0.5f, 0.25f, 0.f}));
    ASSERT_TRUE(out.Ok) << out.Reason;
    ASSERT_EQ(out.Info.LevelCount, 2u);
    const u8* top = out.Dds.Items + PlugDds_HeaderSize;
    // Two pixels of four halves, with an alpha of 1 (0x3C00) added to each. 0x7BFF is the largest
    // finite half; a million converted without a limit would become infinity, 0x7C00.
    const u32 Expected[8] = {0x7BFF, 0x7BFF, 0x7BFF, 0x3C00, 0x3800, 0x3400, 0x0000, 0x3C00}; // 65504 at most
    for (u32 i = 0; i < 8; i++)
        EXPECT_EQ(u32(top[2 * i] | top[2 * i + 1] << 8), Expected[i]) << "half " << i;
}

// The alpha format reads back as the alpha of white-less pixels, byte for byte.
TEST(PlugTextureConvert, AlphaPagesReadBackTheirCoverage)
{
    // Rows of 3 bytes without padding: a reader that assumed rows rounded up to 4 bytes would get
    // the second row wrong.
    const Bytes coverage = {0, 64, 255, 128, 1, 200};
    CFastBuffer<u8> dds;
    ASSERT_TRUE(PlugDds_Write(EPlugDdsFormat::A8, 3, 2, 1, coverage.data(), coverage.size(), dds));
    SPlugImagePixels back;
    std::string reason;
    ASSERT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, dds.Items, dds.Count, back, &reason)) << reason;
    ASSERT_EQ(back.Width, 3u);
    ASSERT_EQ(back.Height, 2u);
    // ReadPixel gives one 32-bit value with the alpha in its top byte. Pixel 4 is column 1 of row
    // 1 and must be 1.
    for (u32 i = 0; i < 6; i++)
        EXPECT_EQ(PlugImage_ReadPixel(back, i % 3, i / 3, 0) >> 24, coverage[i]) << "pixel " << i;
}

TEST(PlugTextureConvert, FileEndingsNameTheirKind)
{
    // Left unset on purpose of the checks below: it is read only after an ASSERT has shown that
    // the call filled it.
    EPlugImageFileKind kind;
    ASSERT_TRUE(PlugTexture_KindFromFileName("Crate_D.TGA", &kind));
    EXPECT_EQ(kind, EPlugImageFileKind::Tga);
    ASSERT_TRUE(PlugTexture_KindFromFileName("a.Jpeg", &kind));
    EXPECT_EQ(kind, EPlugImageFileKind::Jpeg);
    EXPECT_FALSE(PlugTexture_KindFromFileName("a.bmp", &kind));
    // A name that consists of the ending alone has no stem and is refused, although the ending is
    // a known one.
    EXPECT_FALSE(PlugTexture_KindFromFileName(".png", &kind));
}

} // namespace
