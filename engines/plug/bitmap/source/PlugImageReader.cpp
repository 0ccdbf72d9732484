#include "PlugImageReader.h"

#include "ClassicRefuse.h"

#include <stb_image.h>
#include <turbojpeg.h>

#include "dynlib/DynLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// TurboJPEG opens at the first JPEG read: most runs read none, and start-up
// does not pay for mapping and relocating it. Its functions keep their own
// names here.
struct STurboJpegFunctions
{
    decltype(&::tjInitDecompress) tjInitDecompress = nullptr;
    decltype(&::tjDecompressHeader3) tjDecompressHeader3 = nullptr;
    decltype(&::tjDecompress2) tjDecompress2 = nullptr;
    decltype(&::tjGetErrorCode) tjGetErrorCode = nullptr;
    decltype(&::tjGetErrorStr2) tjGetErrorStr2 = nullptr;
    decltype(&::tjDestroy) tjDestroy = nullptr;
};

STurboJpegFunctions TurboJpeg;

const SDynLibFunction TurboJpegTable[] = {
    DYNLIB_FUNCTION(TurboJpeg, tjInitDecompress),
    DYNLIB_FUNCTION(TurboJpeg, tjDecompressHeader3),
    DYNLIB_FUNCTION(TurboJpeg, tjDecompress2),
    DYNLIB_FUNCTION(TurboJpeg, tjGetErrorCode),
    DYNLIB_FUNCTION(TurboJpeg, tjGetErrorStr2),
    DYNLIB_FUNCTION(TurboJpeg, tjDestroy),
};

SDynLib TurboJpegLibrary{TORVU_TURBOJPEG_FILE_NAME, TurboJpegTable, std::size(TurboJpegTable)};

u32 MakeWord(u32 format, u32 bytesPerPixel)
{
    return (format << PlugImageWord_FormatShift) | (bytesPerPixel << PlugImageWord_BytesPerPixelShift);
}

u32 LevelSide(u32 side, u32 mip)
{
    const u32 shifted = mip < 32 ? side >> mip : 0;
    return shifted ? shifted : 1;
}

bool SideAllowed(s64 width, s64 height)
{
    return width > 0 && height > 0 && width <= PlugImage_MaxSide && height <= PlugImage_MaxSide;
}

// Why sides are refused: too large, or empty.
const char* SideReason(s64 width, s64 height)
{
    return width > PlugImage_MaxSide || height > PlugImage_MaxSide ? "image too large (more than 16384 pixels a side)"
                                                                   : "image size out of range";
}

// The bytes of a chain of mip levels, or 0 when they exceed the limit.
u32 ChainBytes(u32 width, u32 height, u32 mipCount, u32 bytesPerPixel, u32 limit = PlugImage_MaxPixelBytes)
{
    u64 total = 0;
    for (u32 mip = 0; mip < mipCount; mip++)
        total += u64(LevelSide(width, mip)) * LevelSide(height, mip) * bytesPerPixel;
    return total <= limit ? u32(total) : 0;
}

bool Fail(SPlugImagePixels& out, std::string* why, const char* text)
{
    out.Clear();
    return Classic_Refuse(why, text);
}

bool StartPixels(SPlugImagePixels& out, u32 width, u32 height, u32 format, u32 bytesPerPixel, u32 mipCount,
                 u32 storedBytesPerPixel, u32 limit)
{
    out.Clear();
    const u32 bytes = ChainBytes(width, height, mipCount, storedBytesPerPixel, limit);
    if (!bytes || !out.Bytes.SetCount(bytes))
        return false;
    out.Width = width;
    out.Height = height;
    out.FormatWord = MakeWord(format, bytesPerPixel);
    out.MipCount = mipCount;
    return true;
}

// stb_image: TGA, PNG and HDR.

bool HasPrefix(const u8* data, u32 size, const char* prefix)
{
    const u32 length = u32(std::strlen(prefix));
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

// The decoder reads missing bytes of a TGA as zeros: a file too short for the
// pixels its header claims is refused first.
bool IsTgaShort(const u8* data, u32 size)
{
    constexpr u32 HeaderSize = 18;
    if (size < HeaderSize)
        return true;
    const u32 type = data[2];
    const u64 mapBytes = data[1] ? u64(data[5] | data[6] << 8) * ((data[7] + 7u) / 8u) : 0;
    const u64 pixelCount = u64(data[12] | data[13] << 8) * u64(data[14] | data[15] << 8);
    const u64 bytesPerPixel = (data[16] + 7u) / 8u;
    // A run-length packet gives at most 128 pixels for one byte and a pixel.
    const u64 pixelBytes = type >= 9 ? (pixelCount + 127) / 128 * (1 + bytesPerPixel) : pixelCount * bytesPerPixel;
    return HeaderSize + data[0] + mapBytes + pixelBytes > size;
}

// The decoder's terse reasons that have plainer words.
constexpr struct
{
    const char* Stb;
    const char* Words;
} StbReasonWords[] = {
    {"outofdata", "the file ends early"},
    {"too large", "image too large"},
    {"outofmem", "not enough memory to decode the image"},
};

const char* StbReason()
{
    return PlugImage_DecoderReason(stbi_failure_reason());
}

u32 LoadBigWord(const u8* at)
{
    return u32(at[0]) << 24 | u32(at[1]) << 16 | u32(at[2]) << 8 | at[3];
}

// The PNG's chunks, walked before the decoder sees them: a chunk that runs
// past the end means the file was cut short, and the header's sides are
// checked here, since the decoder names neither fault. *colourKey tells
// whether a grey or RGB image has a "tRNS" chunk: its pixels of the key
// colour are transparent, so it has an alpha channel that the decoder's
// header probe, stopping at the header, does not count.
const char* PngChunkReason(const u8* data, u32 size, bool* colourKey)
{
    constexpr u32 SignatureSize = 8, ChunkFrame = 12, HeaderDataSize = 13, ColourTypeAt = 9;
    constexpr u8 ColourType_Grey = 0, ColourType_Rgb = 2;
    *colourKey = false;
    bool keyable = false;
    u32 at = SignatureSize;
    for (bool first = true;; first = false)
    {
        if (at == size && !first)
            return nullptr; // no end chunk: the decoder decides
        if (size - at < ChunkFrame || LoadBigWord(data + at) > size - at - ChunkFrame)
            return "the file ends early (a chunk runs past its end)";
        const u32 length = LoadBigWord(data + at);
        const u8* type = data + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length == HeaderDataSize)
        {
            const u32 width = LoadBigWord(type + 4), height = LoadBigWord(type + 8);
            if (!SideAllowed(width, height))
                return SideReason(width, height);
            const u8 colourType = type[4 + ColourTypeAt];
            keyable = colourType == ColourType_Grey || colourType == ColourType_Rgb;
        }
        if (std::memcmp(type, "tRNS", 4) == 0)
            *colourKey = keyable;
        if (std::memcmp(type, "IEND", 4) == 0)
            return nullptr;
        at += ChunkFrame + length;
    }
}

// TGA: what the decoder leaves of the image descriptor (byte 17). It reads
// only the top/bottom bit; the right/left bit and the count of attribute
// bits are read here.
constexpr u32 TgaHeaderSize = 18;
constexpr u8 TgaDescriptor_AttributeBits = 0x0F;
constexpr u8 TgaDescriptor_RightToLeft = 0x10;
constexpr u8 TgaDescriptor_TopFirst = 0x20;
constexpr u8 TgaType_RunLength = 8;
constexpr u8 TgaType_TrueColour = 2;

// A true-colour TGA of 16 bits whose descriptor counts one attribute bit:
// A1R5G5B5, the top bit of each pixel its alpha. The decoder gives such
// pixels as RGB alone.
bool HasTgaAttributeAlpha(const u8* data)
{
    return (data[2] & ~TgaType_RunLength) == TgaType_TrueColour && data[16] == 16 &&
           (data[17] & TgaDescriptor_AttributeBits) == 1;
}

// The attribute bit of every pixel of such a file, as alpha 0 or 255, top
// row first as the decoder gives the pixels. The pixels are walked as the
// decoder walks them (run-length packets included), bytes past the file's
// end reading as 0 as they do there.
std::vector<u8> TgaAttributeAlphas(const u8* data, u32 size, u32 width, u32 height)
{
    const bool runLength = (data[2] & TgaType_RunLength) != 0;
    const bool bottomUp = !(data[17] & TgaDescriptor_TopFirst);
    auto byteAt = [&](size_t at) -> u8 { return at < size ? data[at] : 0; };
    std::vector<u8> alphas(size_t(width) * height);
    size_t at = TgaHeaderSize + data[0];
    u32 left = 0; // pixels left in the packet
    bool repeating = false;
    u8 alpha = 0;
    for (size_t i = 0; i < alphas.size(); i++)
    {
        bool readPixel = true;
        if (runLength && left == 0)
        {
            const u8 packet = byteAt(at++);
            left = 1u + (packet & 0x7Fu);
            repeating = (packet & 0x80u) != 0;
        }
        else if (runLength && repeating)
            readPixel = false;
        if (readPixel)
        {
            alpha = (byteAt(at + 1) & 0x80u) ? 255 : 0;
            at += 2;
        }
        if (runLength)
            left--;
        const size_t row = i / width, column = i % width;
        alphas[(bottomUp ? height - 1 - row : row) * width + column] = alpha;
    }
    return alphas;
}

// Each row's pixels in the opposite order: a TGA stored right to left.
void MirrorRows(SPlugImagePixels& out, u32 bytesPerPixel)
{
    for (u32 y = 0; y < out.Height; y++)
    {
        u8* row = out.Bytes.Items + size_t(y) * out.Width * bytesPerPixel;
        for (u32 a = 0, b = out.Width - 1; a < b; a++, b--)
            std::swap_ranges(row + size_t(a) * bytesPerPixel, row + size_t(a + 1) * bytesPerPixel,
                             row + size_t(b) * bytesPerPixel);
    }
}

// The Radiance resolution line: the file's scanlines follow one another
// along its first axis, each running along the second ("-Y 480 +X 640": 480
// rows from the top down, each of 640 pixels from left to right). "+Y" runs
// upwards and "-X" leftwards; with X first, the scanlines are columns. The
// decoder reads only "-Y H +X W": another line is restated in that form
// over the same scanlines, whose pixels are then put in their places.
struct SHdrLayout
{
    size_t LineStart = 0, LineEnd = 0; // the line's bytes, its end of line left out
    u32 Scanlines = 0, ScanlineLength = 0;
    bool ColumnsFirst = false; // the first axis is X
    bool BottomUp = false;     // "+Y"
    bool RightToLeft = false;  // "-X"

    bool IsPlain() const { return !ColumnsFirst && !BottomUp && !RightToLeft; }
    u32 Width() const { return ColumnsFirst ? Scanlines : ScanlineLength; }
    u32 Height() const { return ColumnsFirst ? ScanlineLength : Scanlines; }
};

// One axis of the line: its sign, its letter and its count, and the spaces
// after. A count past the largest side is kept as one more than it.
bool ReadHdrAxis(const u8* data, size_t end, size_t& at, char* sign, char* axis, u32* count)
{
    if (end - at < 4 || (data[at] != '-' && data[at] != '+') || (data[at + 1] != 'X' && data[at + 1] != 'Y') ||
        data[at + 2] != ' ')
        return false;
    *sign = char(data[at]);
    *axis = char(data[at + 1]);
    at += 2;
    while (at < end && data[at] == ' ')
        at++;
    const size_t digits = at;
    u32 value = 0;
    for (; at < end && data[at] >= '0' && data[at] <= '9'; at++)
        value = std::min(value * 10 + u32(data[at] - '0'), PlugImage_MaxSide + 1);
    if (at == digits)
        return false;
    while (at < end && data[at] == ' ')
        at++;
    *count = value;
    return true;
}

// The line after the header's empty one. False when there is none, or when
// it is none of the eight forms: the decoder then names the fault.
bool FindHdrLayout(const u8* data, u32 size, SHdrLayout& out)
{
    // The identifier's line, then the header's lines up to an empty one.
    size_t at = 0;
    for (bool identifier = true;; identifier = false)
    {
        const u8* end = static_cast<const u8*>(std::memchr(data + at, '\n', size - at));
        if (!end)
            return false;
        const bool empty = end == data + at;
        at = size_t(end - data) + 1;
        if (empty && !identifier)
            break;
    }
    const u8* lineEnd = static_cast<const u8*>(std::memchr(data + at, '\n', size - at));
    out.LineStart = at;
    out.LineEnd = lineEnd ? size_t(lineEnd - data) : size;
    char firstSign = 0, firstAxis = 0, secondSign = 0, secondAxis = 0;
    if (!ReadHdrAxis(data, out.LineEnd, at, &firstSign, &firstAxis, &out.Scanlines) ||
        !ReadHdrAxis(data, out.LineEnd, at, &secondSign, &secondAxis, &out.ScanlineLength) || at != out.LineEnd ||
        firstAxis == secondAxis)
        return false;
    out.ColumnsFirst = firstAxis == 'X';
    out.BottomUp = (firstAxis == 'Y' ? firstSign : secondSign) == '+';
    out.RightToLeft = (firstAxis == 'X' ? firstSign : secondSign) == '-';
    return true;
}

// The file with its resolution line restated as "-Y <scanlines> +X <length>".
std::vector<u8> RestateHdr(const u8* data, u32 size, const SHdrLayout& layout)
{
    const std::string line = "-Y " + std::to_string(layout.Scanlines) + " +X " + std::to_string(layout.ScanlineLength);
    std::vector<u8> restated(data, data + layout.LineStart);
    restated.insert(restated.end(), line.begin(), line.end());
    restated.insert(restated.end(), data + layout.LineEnd, data + size);
    return restated;
}

// The decoded scanlines (RGBA floats, in file order) put in their places,
// top row first, each left to right.
void PlaceHdrScanlines(const f32* scanlines, const SHdrLayout& layout, f32* to)
{
    const u32 width = layout.Width(), height = layout.Height();
    for (u32 i = 0; i < layout.Scanlines; i++)
        for (u32 j = 0; j < layout.ScanlineLength; j++)
        {
            u32 x = layout.ColumnsFirst ? i : j, y = layout.ColumnsFirst ? j : i;
            if (layout.RightToLeft)
                x = width - 1 - x;
            if (layout.BottomUp)
                y = height - 1 - y;
            std::memcpy(to + (size_t(y) * width + x) * 4, scanlines + (size_t(i) * layout.ScanlineLength + j) * 4,
                        16);
        }
}

// placement: the layout of a file whose resolution line was restated, or null.
bool ReadHdrPixels(const u8* data, u32 size, const SHdrLayout* placement, u32 limit, SPlugImagePixels& out,
                   std::string* why)
{
    int width = 0, height = 0, components = 0;
    float* pixels = stbi_loadf_from_memory(data, int(size), &width, &height, &components, 4);
    if (!pixels)
        return Fail(out, why, StbReason());
    const u32 outWidth = placement ? placement->Width() : u32(width);
    const u32 outHeight = placement ? placement->Height() : u32(height);
    const bool started = StartPixels(out, outWidth, outHeight, PlugImageFormat_RGBAF32, 4, 1, 16, limit);
    if (started && placement)
        PlaceHdrScanlines(pixels, *placement, reinterpret_cast<f32*>(out.Bytes.Items));
    else if (started)
        std::memcpy(out.Bytes.Items, pixels, out.Bytes.Count);
    stbi_image_free(pixels);
    return started || Fail(out, why, "image too large");
}

// TGA and PNG pixels as blue, green, red (and alpha) bytes: grey images
// become colour ones, alpha is kept when the file has it.
bool ReadBytePixels(EPlugImageFileKind kind, const u8* data, u32 size, u32 wanted, u32 limit, SPlugImagePixels& out,
                    std::string* why)
{
    const bool attributeAlpha = kind == EPlugImageFileKind::Tga && HasTgaAttributeAlpha(data);
    const u32 asked = attributeAlpha ? 3 : wanted;
    int width = 0, height = 0, components = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &components, int(asked));
    if (!pixels)
        return Fail(out, why, StbReason());
    const bool started = StartPixels(out, u32(width), u32(height), PlugImageFormat_BGRA, wanted, 1, wanted, limit);
    if (started)
    {
        const std::vector<u8> alphas =
            attributeAlpha ? TgaAttributeAlphas(data, size, u32(width), u32(height)) : std::vector<u8>();
        for (size_t i = 0; i < size_t(width) * height; i++)
        {
            // stb gives red first; the engine keeps blue first.
            const stbi_uc* from = pixels + i * asked;
            u8* to = out.Bytes.Items + i * wanted;
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (wanted == 4)
                to[3] = attributeAlpha ? alphas[i] : from[3];
        }
        if (kind == EPlugImageFileKind::Tga && (data[17] & TgaDescriptor_RightToLeft))
            MirrorRows(out, wanted);
    }
    stbi_image_free(pixels);
    return started || Fail(out, why, "image too large");
}

bool ReadWithStb(EPlugImageFileKind kind, const u8* data, u32 size, u32 limit, SPlugImagePixels& out,
                 std::string* why)
{
    if (kind == EPlugImageFileKind::Tga && IsTgaShort(data, size))
        return Fail(out, why, "truncated TGA file");
    if (kind == EPlugImageFileKind::Png && !HasPrefix(data, size, "\x89PNG\r\n\x1A\n"))
        return Fail(out, why, "not a PNG file");
    bool colourKey = false;
    if (kind == EPlugImageFileKind::Png)
        if (const char* chunkReason = PngChunkReason(data, size, &colourKey))
            return Fail(out, why, chunkReason);
    if (kind == EPlugImageFileKind::Hdr && !HasPrefix(data, size, "#?RADIANCE\n") && !HasPrefix(data, size, "#?RGBE\n"))
        return Fail(out, why, "not a Radiance HDR file");
    if (size > 0x7FFFFFFFu)
        return Fail(out, why, "file too large");
    SHdrLayout layout;
    std::vector<u8> restated;
    if (kind == EPlugImageFileKind::Hdr && FindHdrLayout(data, size, layout) && !layout.IsPlain())
    {
        restated = RestateHdr(data, size, layout);
        data = restated.data();
        size = u32(restated.size());
    }
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_memory(data, int(size), &width, &height, &components))
        return Fail(out, why, StbReason());
    if (!SideAllowed(width, height))
        return Fail(out, why, SideReason(width, height));
    // Checked before the decoder allocates its own copy.
    const bool alpha = components == 2 || components == 4 || colourKey ||
                       (kind == EPlugImageFileKind::Tga && HasTgaAttributeAlpha(data));
    const u32 wanted = alpha ? 4 : 3;
    const u32 decodedBytesPerPixel = kind == EPlugImageFileKind::Hdr ? 16 : wanted;
    if (!ChainBytes(u32(width), u32(height), 1, decodedBytesPerPixel, limit))
        return Fail(out, why, "image too large");
    if (kind == EPlugImageFileKind::Hdr)
        return ReadHdrPixels(data, size, restated.empty() ? nullptr : &layout, limit, out, why);
    return ReadBytePixels(kind, data, size, wanted, limit, out, why);
}

// TurboJPEG.

// TurboJPEG refuses a progressive file of more than 500 scans when asked to
// (TJFLAG_LIMITSCANS): each scan is another pass over every coefficient, so a
// small file of thousands of scans takes minutes. This is its message, and
// the same limit is checked here before decoding.
constexpr u32 JpegMaxScans = 500;
constexpr const char* JpegScanLimitText = "Progressive JPEG image has more than 500 scans";
constexpr const char* JpegScanLimitReason =
    "progressive JPEG with more than 500 scans (refused: such a file takes minutes to decode)";
// The decoder's warnings when the data runs out: the file ends before its
// last scan does, and a scan ends at a marker before its last block. Both
// leave the rest of the image as made-up grey.
constexpr const char* JpegEarlyEndTexts[] = {"Premature end of JPEG file",
                                             "Corrupt JPEG data: premature end of data segment"};

bool IsMarkerAfterScanData(u8 first, u8 second)
{
    const bool restart = second >= 0xD0 && second <= 0xD7;
    return first == 0xFF && second != 0 && !restart;
}

// The scans of the file, counted by walking its markers (segments by their
// lengths, entropy-coded data to its next marker) up to the end marker or
// stopping past limit: TurboJPEG's own limit is met only after it decoded the
// scans before, which for a large image takes many seconds.
u32 CountScans(const u8* data, u32 size, u32 limit)
{
    u32 scans = 0;
    for (u32 at = 2; at + 4 <= size && scans <= limit;)
    {
        if (data[at] != 0xFF)
            return scans;
        const u8 marker = data[at + 1];
        if (marker == 0xFF)
        {
            at++; // fill byte
            continue;
        }
        if (marker == 0xD9)
            return scans;
        at += 2 + (u32(data[at + 2]) << 8 | data[at + 3]);
        if (marker != 0xDA)
            continue;
        scans++;
        // Past the scan's data: a 0xFF there is followed by 0 (a stuffed byte)
        // or a restart marker, which belong to it.
        while (at + 1 < size && !IsMarkerAfterScanData(data[at], data[at + 1]))
            at++;
    }
    return scans;
}

bool IsEarlyEnd(const char* message)
{
    for (const char* text : JpegEarlyEndTexts)
        if (std::strcmp(message, text) == 0)
            return true;
    return false;
}

// The Adobe marker (APP14, "Adobe") before the first scan: print tools that
// write it store CMYK inverted, 0 meaning full ink.
bool HasAdobeMarker(const u8* data, u32 size)
{
    for (u32 at = 2; at + 4 <= size && data[at] == 0xFF;)
    {
        const u8 marker = data[at + 1];
        const u32 length = u32(data[at + 2]) << 8 | data[at + 3];
        if (marker == 0xDA || length < 2)
            return false;
        if (marker == 0xEE && length >= 7 && at + 9 <= size && std::memcmp(data + at + 4, "Adobe", 5) == 0)
            return true;
        at += 2 + length;
    }
    return false;
}

// CMYK pixels to blue, green, red in place (3 bytes are written where 4 were
// read, so the write never passes the read).
void CmykToBgr(u8* pixels, size_t count, bool inverted)
{
    for (size_t i = 0; i < count; i++)
    {
        const u8* from = pixels + i * 4;
        u32 c = from[0], m = from[1], y = from[2], k = from[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        // Now 255 means no ink: the light left is the product of the two.
        u8* to = pixels + i * 3;
        const u8 red = u8((c * k + 127) / 255), green = u8((m * k + 127) / 255), blue = u8((y * k + 127) / 255);
        to[0] = blue;
        to[1] = green;
        to[2] = red;
    }
}

enum class EJpegDecode
{
    Done,
    Warned, // decoded past a flaw, which the handle's message names
    Failed,
};

EJpegDecode DecodeJpeg(tjhandle handle, const u8* data, u32 size, u8* to, int width, int height, int pixelFormat,
                       int flags)
{
    if (TurboJpeg.tjDecompress2(handle, data, size, to, width, 0, height, pixelFormat, flags | TJFLAG_LIMITSCANS) == 0)
        return EJpegDecode::Done;
    return TurboJpeg.tjGetErrorCode(handle) == TJERR_FATAL ? EJpegDecode::Failed : EJpegDecode::Warned;
}

bool ReadJpegPixels(tjhandle handle, const u8* data, u32 size, int width, int height, bool cmyk, u32 limit,
                    SPlugImagePixels& out, std::string* why)
{
    // CMYK decodes to 4 bytes a pixel, made 3 afterwards in the same bytes.
    const u32 decodedBytesPerPixel = cmyk ? 4 : 3;
    if (!StartPixels(out, u32(width), u32(height), PlugImageFormat_BGRA, 3, 1, decodedBytesPerPixel, limit))
        return Fail(out, why, "image too large");
    const int pixelFormat = cmyk ? TJPF_CMYK : TJPF_BGR;
    // The first pass stops at the first warning, so that a file whose data
    // runs out is refused before the rest of it is made up.
    EJpegDecode result = DecodeJpeg(handle, data, size, out.Bytes.Items, width, height, pixelFormat,
                                    TJFLAG_STOPONWARNING);
    if (result == EJpegDecode::Warned && !IsEarlyEnd(TurboJpeg.tjGetErrorStr2(handle)))
    {
        out.Warning = TurboJpeg.tjGetErrorStr2(handle);
        result = DecodeJpeg(handle, data, size, out.Bytes.Items, width, height, pixelFormat, 0);
    }
    if (result == EJpegDecode::Warned && IsEarlyEnd(TurboJpeg.tjGetErrorStr2(handle)))
        return Fail(out, why, "the JPEG data ends early (the file is cut short or damaged)");
    if (result == EJpegDecode::Failed)
    {
        if (std::strcmp(TurboJpeg.tjGetErrorStr2(handle), JpegScanLimitText) == 0)
            return Fail(out, why, JpegScanLimitReason);
        return Fail(out, why, "broken JPEG data");
    }
    if (cmyk)
    {
        CmykToBgr(out.Bytes.Items, size_t(width) * height, HasAdobeMarker(data, size));
        out.Bytes.SetCount(out.Bytes.Count / 4 * 3);
    }
    return true;
}

bool ReadJpeg(const u8* data, u32 size, u32 limit, SPlugImagePixels& out, std::string* why)
{
    if (std::string reason; !DynLib_Open(TurboJpegLibrary, &reason))
        return Fail(out, why, ("JPEG decoder unavailable (" + reason + ")").c_str());
    tjhandle handle = TurboJpeg.tjInitDecompress();
    if (!handle)
        return Fail(out, why, "JPEG decoder unavailable");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    bool read = false;
    // A header read past a flaw gives its sizes with a warning; the decode
    // below meets the flaw again and keeps it.
    if (TurboJpeg.tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) != 0 &&
        (TurboJpeg.tjGetErrorCode(handle) == TJERR_FATAL || width <= 0 || height <= 0))
        Fail(out, why, "not a JPEG file");
    else if (!SideAllowed(width, height))
        Fail(out, why, SideReason(width, height));
    else if (CountScans(data, size, JpegMaxScans) > JpegMaxScans)
        Fail(out, why, JpegScanLimitReason);
    else
        read = ReadJpegPixels(handle, data, size, width, height,
                              colorspace == TJCS_CMYK || colorspace == TJCS_YCCK, limit, out, why);
    TurboJpeg.tjDestroy(handle);
    return read;
}

// DDS.

constexpr u32 DdsHeaderSize = 128;
constexpr u32 DdsDx10HeaderSize = 20;
constexpr u32 DdsFlag_MipMapCount = 0x20000;
constexpr u32 DdsPixel_AlphaPixels = 0x1;
constexpr u32 DdsPixel_Alpha = 0x2;
constexpr u32 DdsPixel_FourCC = 0x4;
constexpr u32 DdsPixel_Rgb = 0x40;
constexpr u32 DdsPixel_Luminance = 0x20000;
constexpr u32 DdsCaps2_Volume = 0x200000;

u32 LoadWord(const u8* at)
{
    return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}

// One channel of a packed pixel: its mask, and where the mask sits.
struct SMaskChannel
{
    u32 Mask = 0;
    u32 Shift = 0;
    u32 Max = 0;

    explicit SMaskChannel(u32 mask) : Mask(mask)
    {
        if (!mask)
            return;
        while (!((mask >> Shift) & 1u))
            Shift++;
        Max = mask >> Shift;
    }
    u8 Extract(u32 value, u8 absent) const
    {
        if (!Mask)
            return absent;
        return u8((u64((value & Mask) >> Shift) * 255u + Max / 2) / Max);
    }
};

// How the stored pixels are laid out: bits per pixel and channel masks.
struct SDdsLayout
{
    u32 Bits = 0;
    u32 R = 0, G = 0, B = 0, A = 0;
    bool Luminance = false;
};

// The layouts of the DX10 header's formats that are plain 8-bit channels.
bool Dx10Layout(u32 dxgiFormat, SDdsLayout& layout)
{
    switch (dxgiFormat)
    {
        case 28: // R8G8B8A8_UNORM
        case 29: // R8G8B8A8_UNORM_SRGB
            layout = {32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u, false};
            return true;
        case 87: // B8G8R8A8_UNORM
        case 91: // B8G8R8A8_UNORM_SRGB
            layout = {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, false};
            return true;
        case 88: // B8G8R8X8_UNORM
        case 93: // B8G8R8X8_UNORM_SRGB
            layout = {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0, false};
            return true;
        default:
            return false;
    }
}

bool IsPackedMaskLayout(const SDdsLayout& layout)
{
    return (layout.Bits == 8 || layout.Bits == 16 || layout.Bits == 24 || layout.Bits == 32) &&
           (layout.R | layout.G | layout.B | layout.A) != 0;
}

// Converts one level of packed pixels into blue, green, red, alpha bytes.
void ConvertLevel(const u8* from, u8* to, u32 pixelCount, const SDdsLayout& layout)
{
    const SMaskChannel r(layout.R), g(layout.Luminance ? layout.R : layout.G), b(layout.Luminance ? layout.R : layout.B),
        a(layout.A);
    const u32 stride = layout.Bits / 8;
    for (u32 i = 0; i < pixelCount; i++, from += stride, to += 4)
    {
        u32 value = 0;
        for (u32 k = 0; k < stride; k++)
            value |= u32(from[k]) << (8 * k);
        to[0] = b.Extract(value, 0);
        to[1] = g.Extract(value, 0);
        to[2] = r.Extract(value, 0);
        to[3] = a.Extract(value, 255);
    }
}

// A file whose pixels stay as stored: kept whole, not readable one by one.
bool KeepStored(const u8* data, u32 size, u32 width, u32 height, u32 depth, u32 mipCount, u32 limit,
                SPlugImagePixels& out, std::string* why)
{
    out.Clear();
    if (size > limit || !out.Bytes.SetCount(size))
        return Fail(out, why, "image too large");
    if (size)
        std::memcpy(out.Bytes.Items, data, size);
    out.Width = width;
    out.Height = height;
    out.Depth = depth;
    out.FormatWord = PlugImageWord_NotReadable;
    out.MipCount = mipCount;
    return true;
}

bool ReadDds(const u8* data, u32 size, u32 limit, SPlugImagePixels& out, std::string* why)
{
    if (size < DdsHeaderSize || !HasPrefix(data, size, "DDS ") || LoadWord(data + 4) != 124)
        return Fail(out, why, "not a DDS file");
    const u32 flags = LoadWord(data + 8);
    const u32 height = LoadWord(data + 12);
    const u32 width = LoadWord(data + 16);
    const u32 storedDepth = LoadWord(data + 24);
    const u32 storedMips = LoadWord(data + 28);
    const u32 pixelFlags = LoadWord(data + 80);
    const u32 fourCC = LoadWord(data + 84);
    const u32 caps2 = LoadWord(data + 112);
    if (!SideAllowed(width, height))
        return Fail(out, why, SideReason(width, height));
    const u32 depth = (caps2 & DdsCaps2_Volume) && storedDepth > 1 ? storedDepth : 1;
    if (depth > PlugImage_MaxSide)
        return Fail(out, why, "image size out of range");
    // A chain never has more levels than halvings of its longer side.
    u32 fullChain = 1;
    while ((std::max(width, height) >> fullChain) != 0)
        fullChain++;
    u32 mipCount = (flags & DdsFlag_MipMapCount) && storedMips ? storedMips : 1;
    if (mipCount > fullChain)
        return Fail(out, why, "more mip levels than the image has");

    SDdsLayout layout;
    u32 offset = DdsHeaderSize;
    bool plain = false;
    if ((pixelFlags & DdsPixel_FourCC) && fourCC == PlugImage_FourCC("DX10"))
    {
        if (size < DdsHeaderSize + DdsDx10HeaderSize)
            return Fail(out, why, "truncated DDS header");
        offset += DdsDx10HeaderSize;
        plain = Dx10Layout(LoadWord(data + DdsHeaderSize), layout);
    }
    else if (!(pixelFlags & DdsPixel_FourCC) && (pixelFlags & (DdsPixel_Rgb | DdsPixel_Luminance | DdsPixel_Alpha)))
    {
        layout.Bits = LoadWord(data + 88);
        layout.R = LoadWord(data + 92);
        layout.G = LoadWord(data + 96);
        layout.B = LoadWord(data + 100);
        layout.A = (pixelFlags & (DdsPixel_AlphaPixels | DdsPixel_Alpha)) ? LoadWord(data + 104) : 0;
        layout.Luminance = (pixelFlags & DdsPixel_Luminance) != 0;
        if ((pixelFlags & DdsPixel_Alpha) && !(pixelFlags & (DdsPixel_Rgb | DdsPixel_Luminance)))
            layout.R = layout.G = layout.B = 0;
        plain = IsPackedMaskLayout(layout);
    }
    // Block-compressed and other formats keep their bytes; volumes too, as
    // their slices are not read here.
    if (!plain || depth > 1)
    {
        if (!KeepStored(data + offset, size - offset, width, height, depth, mipCount, limit, out, why))
            return false;
        out.StoredFourCC = (pixelFlags & DdsPixel_FourCC) ? fourCC : 0;
        out.StoredDxgiFormat = offset > DdsHeaderSize ? LoadWord(data + DdsHeaderSize) : 0;
        return true;
    }

    const u32 stride = layout.Bits / 8;
    const u32 storedBytes = ChainBytes(width, height, mipCount, stride, limit);
    if (!storedBytes)
        return Fail(out, why, "image too large");
    if (size - offset < storedBytes)
        return Fail(out, why, "truncated DDS pixels");
    if (!StartPixels(out, width, height, PlugImageFormat_BGRA, 4, mipCount, 4, limit))
        return Fail(out, why, "image too large");
    const u8* from = data + offset;
    u8* to = out.Bytes.Items;
    for (u32 mip = 0; mip < mipCount; mip++)
    {
        const u32 count = LevelSide(width, mip) * LevelSide(height, mip);
        ConvertLevel(from, to, count, layout);
        from += count * stride;
        to += count * 4;
    }
    return true;
}

u8 FloatToByte(f32 value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 1.f)
        return 255;
    return u8(std::lround(value * 255.f));
}

} // namespace

u32 SPlugImagePixels::GetBytesPerPixel() const
{
    if (((FormatWord & PlugImageWord_FormatMask) >> PlugImageWord_FormatShift) == PlugImageFormat_RGBAF32)
        return 16;
    return (FormatWord & PlugImageWord_BytesPerPixelMask) >> PlugImageWord_BytesPerPixelShift;
}

const u8* SPlugImagePixels::GetLevel(u32 mip, u32* width, u32* height) const
{
    if (!HasPixels() || !IsReadable() || mip >= MipCount)
        return nullptr;
    const u32 bytesPerPixel = GetBytesPerPixel();
    const u32 offset = mip ? ChainBytes(Width, Height, mip, bytesPerPixel) : 0;
    *width = LevelSide(Width, mip);
    *height = LevelSide(Height, mip);
    if (u64(offset) + u64(*width) * *height * bytesPerPixel > Bytes.Count)
        return nullptr;
    return Bytes.Items + offset;
}

void SPlugImagePixels::Clear()
{
    Width = Height = 0;
    Depth = 1;
    FormatWord = 0;
    MipCount = 0;
    Bytes.Free();
    StoredFourCC = StoredDxgiFormat = 0;
    Warning.clear();
}

bool PlugImage_Read(EPlugImageFileKind kind, const u8* data, u32 size, SPlugImagePixels& out, std::string* why,
                    u32 maxPixelBytes)
{
    if (!data || !size)
        return Fail(out, why, "empty file");
    switch (kind)
    {
        case EPlugImageFileKind::Dds:
            return ReadDds(data, size, maxPixelBytes, out, why);
        case EPlugImageFileKind::Jpeg:
            return ReadJpeg(data, size, maxPixelBytes, out, why);
        default:
            return ReadWithStb(kind, data, size, maxPixelBytes, out, why);
    }
}

const char* PlugImage_DecoderReason(const char* reason)
{
    if (!reason || !*reason)
        return "undecodable image";
    for (const auto& row : StbReasonWords)
        if (std::strcmp(reason, row.Stb) == 0)
            return row.Words;
    return reason;
}

u32 PlugImage_ReadPixel(const SPlugImagePixels& pixels, u32 x, u32 y, u32 mip)
{
    u32 width = 0, height = 0;
    const u8* level = pixels.GetLevel(mip, &width, &height);
    if (!level || x >= width || y >= height)
        return 0;
    const u32 bytesPerPixel = pixels.GetBytesPerPixel();
    const u8* at = level + (u64(y) * width + x) * bytesPerPixel;
    if (bytesPerPixel == 16)
    {
        f32 rgba[4];
        std::memcpy(rgba, at, sizeof(rgba));
        return u32(FloatToByte(rgba[3])) << 24 | u32(FloatToByte(rgba[0])) << 16 | u32(FloatToByte(rgba[1])) << 8 |
               FloatToByte(rgba[2]);
    }
    const u32 alpha = bytesPerPixel >= 4 ? at[3] : 255u;
    return alpha << 24 | u32(at[2]) << 16 | u32(at[1]) << 8 | at[0];
}
