#include "PlugImageMips.h"

#include "ImageFilter.h"
#include "PlugTextureJobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace
{

constexpr u32 KaiserFilter = 8;
// Rows of the destination per job chunk: the rows above and below a band that
// its filter reaches are filtered again by the neighbouring band, so a band
// is many times taller than the filter.
constexpr u32 BandRows = 32;
constexpr u32 SamplesPerTap = 32;

// sRGB transfer both ways: bytes to linear light by a table, linear light to
// bytes by a finer table (the dark end of sRGB needs the resolution).
constexpr u32 EncodeSteps = 65536;

// The byte of step i of the encoding table: the sRGB curve at i / (steps - 1).
u8 EncodeStep(u32 step)
{
    const f64 l = f64(step) / (EncodeSteps - 1);
    const f64 c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return u8(std::clamp(std::lround(c * 255.0), 0l, 255l));
}

f64 DecodeUnit(f64 c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The first step whose byte reaches value. The curve rises, so the table is
// runs of equal bytes: the inverse curve guesses where each run starts and
// the curve itself settles it, a few evaluations a byte instead of one a step.
u32 FirstStepReaching(u32 value, u32 from)
{
    u32 step = std::max(from, u32(std::clamp(DecodeUnit((value - 0.5) / 255.0) * (EncodeSteps - 1), 0.0,
                                             f64(EncodeSteps - 1))));
    while (step > from && EncodeStep(step - 1) >= value)
        step--;
    while (step < EncodeSteps && EncodeStep(step) < value)
        step++;
    return step;
}

struct SSrgbTables
{
    f32 ToLinear[256];
    u8 ToSrgb[EncodeSteps];

    SSrgbTables()
    {
        for (u32 i = 0; i < 256; i++)
            ToLinear[i] = f32(DecodeUnit(i / 255.0));
        u32 start = 0;
        for (u32 value = 1; value < 256; value++)
        {
            const u32 next = FirstStepReaching(value, start);
            std::memset(ToSrgb + start, int(value - 1), next - start);
            start = next;
        }
        std::memset(ToSrgb + start, 255, EncodeSteps - start);
    }
};

const SSrgbTables& SrgbTables()
{
    static const SSrgbTables tables;
    return tables;
}

u8 UnitToByte(f32 value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 1.f)
        return 255;
    return u8(value * 255.f + 0.5f);
}

u8 LinearToSrgb(f32 value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 1.f)
        return 255;
    return SrgbTables().ToSrgb[u32(value * (EncodeSteps - 1) + 0.5f)];
}

// The filter of HDR levels: a destination pixel is the mean of the source
// area it covers, each tap the exact share of its source pixel's cell. No
// weight is negative, and every source pixel gives all of its light to the
// level below, whatever the ratio of the sides, so each level holds the
// light of the top. The sinc's negative lobes ring below 0 around a bright
// pixel (the sun in a sky), where light has no meaning: clamped there, each
// level would hold more light than the one above, level after level.
class CAreaFilter : public ImageFilter
{
public:
    f32 GetWidth() const override { return 1.f; }
    f32 Evaluate(f32 x) const override { return std::fabs(x) < 0.5f ? 1.f : 0.f; }
    // The share of [center - span / 2, center + span / 2] inside the box:
    // the box's mean over the span, without sampling.
    f32 Integrate(f32 center, f32 span, u32) const override
    {
        if (!(span > 0.f))
            return Evaluate(center);
        const f32 low = std::max(center - span * 0.5f, -0.5f), high = std::min(center + span * 0.5f, 0.5f);
        return high > low ? (high - low) / span : 0.f;
    }
};

// The taps of one axis: for each destination pixel, Taps source indices
// (clamped to the image) and their weights.
struct SAxisTaps
{
    u32 Taps = 0;
    std::vector<u32> Index;
    std::vector<f32> Weight;
};

// The taps of destination pixel d. known (when given) holds the weights,
// already normalised, from an earlier axis of the same ratio.
void FillTaps(SAxisTaps& axis, u32 d, u32 source, f64 ratio, f64 reach, const ImageFilter& filter, const f32* known)
{
    const f64 centre = (d + 0.5) * ratio;
    const s64 first = s64(std::floor(centre - reach));
    f32 sum = 0.f;
    for (u32 t = 0; t < axis.Taps; t++)
    {
        const s64 s = first + t;
        axis.Index[d * axis.Taps + t] = u32(std::clamp<s64>(s, 0, s64(source) - 1));
        if (known)
        {
            axis.Weight[d * axis.Taps + t] = known[t];
            continue;
        }
        const f32 w = filter.Integrate(f32((s + 0.5 - centre) / ratio), f32(1.0 / ratio), SamplesPerTap);
        axis.Weight[d * axis.Taps + t] = w;
        sum += w;
    }
    if (known)
        return;
    for (u32 t = 0; t < axis.Taps; t++)
        axis.Weight[d * axis.Taps + t] = sum != 0.f ? axis.Weight[d * axis.Taps + t] / sum : 1.f / axis.Taps;
}

// halvingWeights: the weights of an exact halving, the same at every level
// and on both axes (the ratio is 2 each time), so computed once per chain:
// filled by the first halving axis, reused by the others.
SAxisTaps BuildAxis(u32 source, u32 destination, const ImageFilter& filter, std::vector<f32>& halvingWeights)
{
    SAxisTaps axis;
    const f64 ratio = f64(source) / destination;
    const f64 reach = filter.GetWidth() * 0.5 * ratio; // in source pixels
    axis.Taps = u32(std::ceil(2.0 * reach)) + 1;
    axis.Index.resize(size_t(destination) * axis.Taps);
    axis.Weight.resize(axis.Index.size());
    // An exact halving has the same weights at every pixel: computed once.
    const bool halving = source == 2 * destination;
    for (u32 d = 0; d < destination; d++)
    {
        if (!halving || d == 0)
        {
            const bool known = halving && halvingWeights.size() == axis.Taps;
            FillTaps(axis, d, source, ratio, reach, filter, known ? halvingWeights.data() : nullptr);
            if (halving && !known)
                halvingWeights.assign(axis.Weight.begin(), axis.Weight.begin() + axis.Taps);
            continue;
        }
        const s64 shift = 2 * s64(d);
        for (u32 t = 0; t < axis.Taps; t++)
        {
            const s64 s = s64(std::floor(0.5 * ratio - reach)) + shift + t;
            axis.Index[d * axis.Taps + t] = u32(std::clamp<s64>(s, 0, s64(source) - 1));
            axis.Weight[d * axis.Taps + t] = axis.Weight[t];
        }
    }
    return axis;
}

// One source row as linear RGBA floats.
using RowFetch = std::function<void(u32 y, f32* row)>;

// One level down: destination rows in bands, each band filtering across the
// source rows it reaches, then down.
void Resample(u32 sourceWidth, u32 sourceHeight, const RowFetch& fetch, u32 width, u32 height,
              const ImageFilter& filter, u32 threads, std::vector<f32>& halvingWeights, std::vector<f32>& out)
{
    const SAxisTaps across = BuildAxis(sourceWidth, width, filter, halvingWeights);
    // A square level has the same taps down as across.
    const bool square = sourceHeight == sourceWidth && height == width;
    const SAxisTaps down = square ? across : BuildAxis(sourceHeight, height, filter, halvingWeights);
    out.assign(size_t(width) * height * 4, 0.f);
    // The job reads the whole level above: its size says whether threads pay.
    threads = PlugTexture_ThreadsForPixels(u64(sourceWidth) * sourceHeight, threads);
    Plug_ParallelFor(height, BandRows, threads, [&](u32 begin, u32 end) {
        u32 low = sourceHeight, high = 0;
        for (size_t i = size_t(begin) * down.Taps; i < size_t(end) * down.Taps; i++)
        {
            low = std::min(low, down.Index[i]);
            high = std::max(high, down.Index[i]);
        }
        std::vector<f32> source(size_t(sourceWidth) * 4);
        std::vector<f32> rows(size_t(high - low + 1) * width * 4);
        for (u32 y = low; y <= high; y++)
        {
            fetch(y, source.data());
            f32* row = &rows[size_t(y - low) * width * 4];
            for (u32 x = 0; x < width; x++)
            {
                f32 sum[4] = {0.f, 0.f, 0.f, 0.f};
                for (u32 t = 0; t < across.Taps; t++)
                {
                    const f32 w = across.Weight[x * across.Taps + t];
                    const f32* p = &source[size_t(across.Index[x * across.Taps + t]) * 4];
                    for (u32 c = 0; c < 4; c++)
                        sum[c] += w * p[c];
                }
                std::memcpy(row + size_t(x) * 4, sum, sizeof(sum));
            }
        }
        for (u32 y = begin; y < end; y++)
        {
            f32* target = &out[size_t(y) * width * 4];
            for (u32 t = 0; t < down.Taps; t++)
            {
                const f32 w = down.Weight[y * down.Taps + t];
                const f32* row = &rows[size_t(down.Index[y * down.Taps + t] - low) * width * 4];
                for (size_t i = 0; i < size_t(width) * 4; i++)
                    target[i] += w * row[i];
            }
        }
    });
}

// Unit vectors again: the filtered vectors of a normal map are shorter.
void Renormalise(std::vector<f32>& pixels)
{
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
    {
        const f32 x = pixels[i] * 2.f - 1.f, y = pixels[i + 1] * 2.f - 1.f, z = pixels[i + 2] * 2.f - 1.f;
        const f32 length = std::sqrt(x * x + y * y + z * z);
        if (length > 1e-6f)
        {
            pixels[i] = x / length * 0.5f + 0.5f;
            pixels[i + 1] = y / length * 0.5f + 0.5f;
            pixels[i + 2] = z / length * 0.5f + 0.5f;
        }
        else
        {
            pixels[i] = pixels[i + 1] = 0.5f;
            pixels[i + 2] = 1.f;
        }
    }
}

// The share of pixels whose alpha reaches one half, as a count.
size_t CoveredCount(const u8* rgba, size_t pixelCount)
{
    size_t covered = 0;
    for (size_t i = 0; i < pixelCount; i++)
        covered += rgba[i * 4 + 3] >= 128;
    return covered;
}

// The two scales that bring the level's coverage to the top level's from
// either side. With a (the level's alphas, largest first) and k the number of
// pixels that the top level's coverage gives the level, a[k-1] must reach one
// half and a[k] stay below it: Reaching is the scale, as close to 1 as may be,
// that makes it so; Other moves the same alpha to the far side of one half.
// When alphas tie at a[k-1] or a[k], no scale gives exactly k pixels, and
// either may land further from the coverage than the other, or than 1.
struct SCoverageScales
{
    f32 Reaching = 1.f;
    f32 Other = 1.f;
};

SCoverageScales CoverageScales(const std::vector<f32>& pixels, f64 coverage)
{
    const size_t count = pixels.size() / 4;
    const size_t covered = std::min(count, size_t(std::llround(coverage * f64(count))));
    std::vector<f32> alphas(count);
    for (size_t i = 0; i < count; i++)
        alphas[i] = pixels[i * 4 + 3];
    if (covered > 0)
    {
        std::nth_element(alphas.begin(), alphas.begin() + (covered - 1), alphas.end(), std::greater<f32>());
        const f32 last = alphas[covered - 1];
        // A hair above one half: the byte of exactly one half rounds up.
        if (last < 0.5f)
            return last > 1e-6f ? SCoverageScales{0.50001f / last, 0.4999f / last} : SCoverageScales{};
    }
    if (covered < count)
    {
        const f32 next = *std::max_element(alphas.begin() + covered, alphas.end());
        if (next >= 0.5f)
            return {0.4999f / next, 0.50001f / next};
    }
    return {};
}

// The share of the level's pixels whose stored alpha reaches one half.
f64 CoverageAt(const std::vector<f32>& pixels, f32 scale)
{
    size_t covered = 0;
    for (size_t i = 3; i < pixels.size(); i += 4)
        covered += UnitToByte(pixels[i] * scale) >= 128;
    return pixels.empty() ? 0. : f64(covered) / f64(pixels.size() / 4);
}

// The scale of the level's alpha: of the two above and 1 (plain filtering),
// the one whose coverage is nearest the top level's; on a tie, the one
// reaching it first, then 1.
f32 CoverageScale(const std::vector<f32>& pixels, f64 coverage)
{
    const SCoverageScales scales = CoverageScales(pixels, coverage);
    f32 best = scales.Reaching;
    f64 bestDistance = std::fabs(CoverageAt(pixels, best) - coverage);
    for (const f32 scale : {1.f, scales.Other})
    {
        const f64 distance = std::fabs(CoverageAt(pixels, scale) - coverage);
        if (distance < bestDistance)
            best = scale, bestDistance = distance;
    }
    return best;
}

// The top level as stored: the source's own bytes, blue and red swapped.
void StoreTop(const SPlugImagePixels& image, SPlugMipLevel& level)
{
    const u32 bytesPerPixel = image.GetBytesPerPixel();
    const size_t count = size_t(image.Width) * image.Height;
    level.Width = image.Width;
    level.Height = image.Height;
    if (bytesPerPixel == 16)
    {
        level.Rgba32F.resize(count * 4);
        std::memcpy(level.Rgba32F.data(), image.Bytes.Items, count * 16);
        return;
    }
    level.Rgba8.resize(count * 4);
    for (size_t i = 0; i < count; i++)
    {
        const u8* p = image.Bytes.Items + i * bytesPerPixel;
        u8* q = &level.Rgba8[i * 4];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = bytesPerPixel >= 4 ? p[3] : 255;
    }
}

void StoreMade(const std::vector<f32>& pixels, EPlugMipKind kind, f32 alphaScale, SPlugMipLevel& level)
{
    if (kind == EPlugMipKind::Hdr)
    {
        level.Rgba32F = pixels;
        return;
    }
    level.Rgba8.resize(pixels.size());
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
    {
        for (u32 c = 0; c < 3; c++)
            level.Rgba8[i + c] = kind == EPlugMipKind::Colour ? LinearToSrgb(pixels[i + c]) : UnitToByte(pixels[i + c]);
        level.Rgba8[i + 3] = UnitToByte(pixels[i + 3] * alphaScale);
    }
}

} // namespace

u32 PlugImageMips_LevelCount(u32 width, u32 height)
{
    u32 count = 1;
    for (u32 side = std::max(width, height); side > 1; side /= 2)
        count++;
    return count;
}

bool PlugImageMips_Build(const SPlugImagePixels& image, const SPlugMipOptions& options,
                         std::vector<SPlugMipLevel>& out, const PlugImageMipsTopDone& topDone)
{
    out.clear();
    const u32 bytesPerPixel = image.GetBytesPerPixel();
    const bool isFloat = options.Kind == EPlugMipKind::Hdr;
    if (!image.HasPixels() || !image.IsReadable() || image.Width == 0 || image.Height == 0 ||
        (isFloat ? bytesPerPixel != 16 : (bytesPerPixel != 3 && bytesPerPixel != 4)) ||
        image.Bytes.Count < size_t(image.Width) * image.Height * bytesPerPixel)
        return false;

    const u32 levelCount = PlugImageMips_LevelCount(image.Width, image.Height);
    u32 first = 0;
    for (u32 w = image.Width, h = image.Height; options.MaxSize && first + 1 < levelCount &&
                                                std::max(w, h) > options.MaxSize;
         w = PlugImage_HalfSide(w), h = PlugImage_HalfSide(h))
        first++;
    out.resize(levelCount - first);

    const std::unique_ptr<ImageFilter> filter(isFloat ? new CAreaFilter()
                                                      : CreateImageFilter(KaiserFilter, ImageFilter_DefaultParams));
    const f32* toLinear = SrgbTables().ToLinear;
    const bool hasAlpha = bytesPerPixel == 4;
    const f64 coverage = hasAlpha ? f64(CoveredCount(image.Bytes.Items, size_t(image.Width) * image.Height)) /
                                        (f64(image.Width) * image.Height)
                                  : 1.;
    if (first == 0 && topDone)
        out[0].Width = image.Width, out[0].Height = image.Height;
    else if (first == 0)
        StoreTop(image, out[0]);

    // The top level's rows, read from its bytes.
    RowFetch fetch = [&](u32 y, f32* row) {
        const u8* p = image.Bytes.Items + size_t(y) * image.Width * bytesPerPixel;
        if (isFloat)
        {
            std::memcpy(row, p, size_t(image.Width) * 16);
            return;
        }
        const bool colour = options.Kind == EPlugMipKind::Colour;
        for (u32 x = 0; x < image.Width; x++, p += bytesPerPixel, row += 4)
        {
            row[0] = colour ? toLinear[p[2]] : p[2] / 255.f;
            row[1] = colour ? toLinear[p[1]] : p[1] / 255.f;
            row[2] = colour ? toLinear[p[0]] : p[0] / 255.f;
            row[3] = hasAlpha ? p[3] / 255.f : 1.f;
        }
    };
    std::vector<f32> above, made, halvingWeights;
    u32 width = image.Width, height = image.Height;
    for (u32 level = 1; level < levelCount; level++)
    {
        const u32 nextWidth = PlugImage_HalfSide(width), nextHeight = PlugImage_HalfSide(height);
        Resample(width, height, fetch, nextWidth, nextHeight, *filter, options.ThreadCount, halvingWeights, made);
        if (level == 1 && topDone)
            topDone(first == 0);
        if (options.Kind == EPlugMipKind::Normal)
            Renormalise(made);
        if (isFloat)
            for (f32& value : made)
                value = std::max(value, 0.f);
        if (level >= first)
        {
            SPlugMipLevel& stored = out[level - first];
            stored.Width = nextWidth;
            stored.Height = nextHeight;
            StoreMade(made, options.Kind, hasAlpha && options.KeepCoverage ? CoverageScale(made, coverage) : 1.f,
                      stored);
        }
        above.swap(made);
        width = nextWidth;
        height = nextHeight;
        const u32 aboveWidth = width;
        fetch = [&above, aboveWidth](u32 y, f32* row) {
            std::memcpy(row, &above[size_t(y) * aboveWidth * 4], size_t(aboveWidth) * 16);
        };
    }
    if (levelCount == 1 && topDone)
        topDone(true);
    return true;
}
