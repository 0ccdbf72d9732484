// The JPEG reader on files made here by TurboJPEG's compressor, then damaged:
// data that ends early is refused, a flaw the decoder reads past is kept as a
// warning, a progressive file of too many scans is refused for that, and
// CMYK files from print tools decode to their colours.
#include "PlugImageReader.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<u8>;

// A JPEG of pixels in the given TurboJPEG pixel format (3 or 4 bytes each).
Bytes Compress(const Bytes& pixels, int width, int height, int pixelFormat, int flags = 0)
{
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int result =
        tjCompress2(compressor, pixels.data(), width, 0, height, pixelFormat, &jpeg, &size, TJSAMP_444, 90, flags);
    Bytes file = result == 0 ? Bytes(jpeg, jpeg + size) : Bytes();
    tjFree(jpeg);
    tjDestroy(compressor);
    EXPECT_FALSE(file.empty()) << tjGetErrorStr();
    return file;
}

// A colour ramp, so that a grey made-up part differs from the real one.
Bytes Ramp(int width, int height)
{
    Bytes rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            u8* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = u8(x * 255 / width);
            p[1] = u8(y * 255 / height);
            p[2] = u8(255 - x * 255 / width);
        }
    return rgb;
}

// The offset of the first marker code (0xFF, code) at or after from.
size_t FindMarker(const Bytes& file, u8 code, size_t from = 2)
{
    for (size_t at = from; at + 1 < file.size(); at++)
        if (file[at] == 0xFF && file[at + 1] == code)
            return at;
    return file.size();
}

// The file up to the end of its first scan's header: no entropy data at all.
Bytes CutAfterScanHeader(const Bytes& file)
{
    const size_t sos = FindMarker(file, 0xDA);
    const size_t length = size_t(file[sos + 2]) << 8 | file[sos + 3];
    return Bytes(file.begin(), file.begin() + std::min(file.size(), sos + 2 + length));
}

// The frame header (SOF0 or SOF2) declares another size.
Bytes WithDeclaredSize(Bytes file, u32 width, u32 height)
{
    size_t sof = FindMarker(file, 0xC0);
    if (sof == file.size())
        sof = FindMarker(file, 0xC2);
    file[sof + 5] = u8(height >> 8), file[sof + 6] = u8(height);
    file[sof + 7] = u8(width >> 8), file[sof + 8] = u8(width);
    return file;
}

// The last scan (its header and data, up to the end marker) repeated.
Bytes WithLastScanRepeated(const Bytes& file, u32 times)
{
    size_t last = 0;
    for (size_t at = FindMarker(file, 0xDA); at < file.size(); at = FindMarker(file, 0xDA, at + 2))
        last = at;
    const size_t end = file.size() - 2; // the end marker
    Bytes out(file.begin(), file.begin() + end);
    for (u32 i = 1; i < times; i++)
        out.insert(out.end(), file.begin() + last, file.begin() + end);
    out.insert(out.end(), file.begin() + end, file.end());
    return out;
}

bool Read(const Bytes& file, SPlugImagePixels& pixels, std::string& reason)
{
    reason.clear();
    const bool read = PlugImage_Read(EPlugImageFileKind::Jpeg, file.data(), u32(file.size()), pixels, &reason);
    return read;
}

TEST(PlugJpegReader, DamagedDataIsRefusedOrKeptWithAWarning)
{
    const Bytes good = Compress(Ramp(64, 64), 64, 64, TJPF_RGB);
    ASSERT_FALSE(good.empty());
    Bytes extraBytes = good;
    // Junk between two header segments: the decoder skips it with a warning.
    extraBytes.insert(extraBytes.begin() + ptrdiff_t(FindMarker(good, 0xDB)), {0x12, 0x34, 0x56});
    struct SCase
    {
        const char* What;
        Bytes File;
        bool Read;
        const char* Words; // in the reason, or in the warning of a file read
    };
    const SCase cases[] = {
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2), false, "ends early"},
        {"no scan data", CutAfterScanHeader(good), false, "ends early"},
        {"no scan data, 9000 x 9000 declared", WithDeclaredSize(CutAfterScanHeader(good), 9000, 9000), false,
         "ends early"},
        {"junk before a marker", extraBytes, true, "extraneous bytes"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        SPlugImagePixels pixels;
        std::string reason;
        ASSERT_EQ(Read(c.File, pixels, reason), c.Read) << reason;
        if (c.Read)
        {
            EXPECT_NE(pixels.Warning.find(c.Words), std::string::npos) << pixels.Warning;
            EXPECT_EQ(pixels.Width, 64u);
        }
        else
        {
            EXPECT_NE(reason.find(c.Words), std::string::npos) << reason;
            EXPECT_FALSE(pixels.HasPixels());
        }
    }
    SPlugImagePixels pixels;
    std::string reason;
    ASSERT_TRUE(Read(good, pixels, reason));
    EXPECT_EQ(pixels.Warning, "") << "a sound file warns of nothing";
}

TEST(PlugJpegReader, AProgressiveFileOfTooManyScansIsRefusedForThem)
{
    const Bytes progressive = Compress(Ramp(16, 16), 16, 16, TJPF_RGB, TJFLAG_PROGRESSIVE);
    ASSERT_FALSE(progressive.empty());
    SPlugImagePixels pixels;
    std::string reason;
    EXPECT_TRUE(Read(WithLastScanRepeated(progressive, 20), pixels, reason)) << "a few scans more are read";
    EXPECT_FALSE(Read(WithLastScanRepeated(progressive, 600), pixels, reason));
    EXPECT_NE(reason.find("more than 500 scans"), std::string::npos) << reason;

    // Scan markers inside a comment segment are no scans.
    Bytes commented = progressive;
    Bytes comment = {0xFF, 0xFE, 0x07, 0xD2}; // 2002 bytes: its length, then 1000 scan markers
    for (int i = 0; i < 1000; i++)
        comment.insert(comment.end(), {0xFF, 0xDA});
    commented.insert(commented.begin() + 2, comment.begin(), comment.end());
    EXPECT_TRUE(Read(commented, pixels, reason)) << reason;
}

TEST(PlugJpegReader, CmykFilesDecodeToTheirColours)
{
    // Inks (cyan, magenta, yellow, black) of 0 to 255, and the colour each
    // gives: none is white, cyan takes the red away, black all.
    struct SInk
    {
        u8 Cmyk[4];
        u8 Bgr[3];
    };
    const SInk inks[] = {
        {{0, 0, 0, 0}, {255, 255, 255}},
        {{255, 0, 0, 0}, {255, 255, 0}},
        {{0, 255, 255, 0}, {0, 0, 255}},
        {{0, 0, 0, 255}, {0, 0, 0}},
        {{0, 0, 0, 128}, {127, 127, 127}},
    };
    // One ink a 16-pixel-wide band, 8 rows, so that blocks do not blend inks.
    const int width = 16 * int(std::size(inks)), height = 8;
    // Print tools write the Adobe marker (as the compressor does) and store
    // inverted values, 255 meaning no ink.
    Bytes inverted(size_t(width) * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 4; c++)
                inverted[(size_t(y) * width + x) * 4 + c] = u8(255 - inks[x / 16].Cmyk[c]);
    SPlugImagePixels pixels;
    std::string reason;
    ASSERT_TRUE(Read(Compress(inverted, width, height, TJPF_CMYK), pixels, reason)) << reason;
    ASSERT_EQ(pixels.GetBytesPerPixel(), 3u);
    ASSERT_EQ(pixels.Bytes.Count, u32(width * height * 3));
    for (size_t i = 0; i < std::size(inks); i++)
    {
        const u8* p = pixels.Bytes.Items + (3 * size_t(width) + i * 16 + 8) * 3;
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(int(p[c]), int(inks[i].Bgr[c]), 6) << "ink " << i << " channel " << c;
    }
}

} // namespace
