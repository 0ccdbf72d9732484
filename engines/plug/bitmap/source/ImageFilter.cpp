#include "ImageFilter.h"

#include <cmath>

ImageFilterParams ImageFilter_DefaultParams;

namespace
{

constexpr f32 Pi = 3.14159265358979323846f;

// The mean of samples values of formula spread evenly over span around
// center: one loop for the base class and every filter below, so that both
// give the same bits.
template <typename Formula>
f32 IntegrateFormula(const Formula& formula, f32 center, f32 span, u32 samples)
{
    if (samples == 0)
        return 0.f;
    // Offsets centred on 0, so that a symmetric filter gives symmetric values.
    const f32 middle = f32(samples - 1) * 0.5f;
    f32 sum = 0.f;
    for (u32 i = 0; i < samples; i++)
        sum += formula(center + (f32(i) - middle) / f32(samples) * span);
    return sum / f32(samples);
}

// One filter: its width and its formula, called directly (not through a
// function object) in the sampling loop.
template <typename Formula>
class CImageFilterFormula : public ImageFilter
{
public:
    CImageFilterFormula(f32 width, Formula formula) : Width(width), Evaluator(formula) {}
    f32 GetWidth() const override { return Width; }
    f32 Evaluate(f32 x) const override { return Evaluator(x); }
    f32 Integrate(f32 center, f32 span, u32 samples) const override
    {
        return IntegrateFormula(Evaluator, center, span, samples);
    }

private:
    f32 Width;
    Formula Evaluator;
};

template <typename Formula>
ImageFilter* MakeFilter(f32 width, Formula formula)
{
    return new CImageFilterFormula<Formula>(width, formula);
}

f32 Cubic(f32 a, f32 p)
{
    if (a < 1.f)
        return ((3.f + 6.f * p) * a * a * a - (6.f + 9.f * p) * a * a + (4.f + 2.f * p)) / 6.f;
    if (a < 2.f)
        return (-(1.f + 2.f * p) * a * a * a + (6.f + 9.f * p) * a * a - (12.f + 12.f * p) * a + (8.f + 4.f * p)) / 6.f;
    return 0.f;
}

} // namespace

f32 ImageFilter_Sinc(f32 t)
{
    const f32 u = Pi * t;
    if (std::fabs(u) < 0.0001f)
        return u * u * (u * u / 120.f - 1.f / 6.f) + 1.f;
    return std::sin(u) / u;
}

f32 ImageFilter_BesselI0(f32 z)
{
    f32 sum = 1.f;
    f32 term = 1.f; // (z / 2)^k / k!
    for (u32 k = 1; k < 1000; k++)
    {
        term *= z * 0.5f / f32(k);
        const f32 squared = term * term;
        sum += squared;
        if (squared <= 0.000001f * sum)
            break;
    }
    return sum;
}

f32 ImageFilter::Integrate(f32 center, f32 span, u32 samples) const
{
    return IntegrateFormula([this](f32 x) { return Evaluate(x); }, center, span, samples);
}

void ImageFilter::Sample1D(f32* values, u32 count, f32 scale) const
{
    const f32 middle = count ? f32(count - 1) * 0.5f : 0.f;
    for (u32 i = 0; i < count; i++)
        values[i] = Integrate((f32(i) - middle) / f32(count) * scale, scale / f32(count), 32);
}

void ImageFilter::Build2DKernel(f32* values, u32 count, f32 scale, f32* largest) const
{
    // The largest square that fits: a count that is not a square keeps its
    // last values at 0 rather than writing past them or leaving them unset.
    u32 n = u32(std::sqrt(f64(count)));
    while (n * n > count)
        n--;
    while ((n + 1) * (n + 1) <= count)
        n++;
    for (u32 i = 0; i < count; i++)
        values[i] = 0.f;
    f32 k[64];
    f32* line = n <= 64 ? k : new f32[n];
    Sample1D(line, n, scale);
    f32 sum = 0.f;
    f32 top = 0.f;
    for (u32 j = 0; j < n; j++)
        for (u32 i = 0; i < n; i++)
        {
            const f32 v = line[i] * line[j];
            values[j * n + i] = v;
            sum += v;
            top = std::fmax(top, std::fabs(v));
        }
    if (line != k)
        delete[] line;
    // A kernel that sums to 0 stays as it is rather than turning into NaNs.
    if (sum != 0.f)
    {
        for (u32 i = 0; i < n * n; i++)
            values[i] /= sum;
        top /= sum;
    }
    if (largest)
        *largest = top;
}

ImageFilter* CreateImageFilter(u32 filter, const ImageFilterParams& params)
{
    switch (filter)
    {
        case 1: return MakeFilter(2.f, [](f32 x) { return std::fmax(1.f - std::fabs(x), 0.f); });
        case 2: return MakeFilter(3.f, [](f32 x) { return std::exp(-2.f * x * x); });
        case 3:
            return MakeFilter(4.f, [](f32 x) {
                if (std::fabs(x) / 2.f > 1.f)
                    return 0.f;
                const f32 t = (x / 2.f + 1.f) / 2.f;
                return 0.35875f - 0.48829f * std::cos(2.f * Pi * t) + 0.14128f * std::cos(4.f * Pi * t) -
                       0.01168f * std::cos(6.f * Pi * t);
            });
        // Mitchell-Netravali with B = C = 1/3 is the one-parameter cubic at p = 2/3.
        case 4: return MakeFilter(4.f, [](f32 x) { return Cubic(std::fabs(x), 2.f / 3.f); });
        case 5:
            return MakeFilter(4.f, [](f32 x) {
                const f32 a = std::fabs(x);
                if (a < 1.f)
                    return 3.f * a * a * a - 5.f * a * a + 2.f;
                if (a < 2.f)
                    return -a * a * a + 5.f * a * a - 8.f * a + 4.f;
                return 0.f;
            });
        case 6:
        {
            const f32 p = params.CubicParam;
            return MakeFilter(4.f, [p](f32 x) { return Cubic(std::fabs(x), p); });
        }
        case 7:
        {
            const f32 n = f32(params.LanczosLobes);
            return MakeFilter(2.f * n, [n](f32 x) {
                return std::fabs(x) < n ? ImageFilter_Sinc(x) * ImageFilter_Sinc(x / n) : 0.f;
            });
        }
        case 8:
        {
            const f32 n = f32(params.KaiserWidth);
            const f32 alpha = params.KaiserAlpha;
            const f32 stretch = params.KaiserStretch;
            // The window's divisor is the same for every x: computed once.
            const f32 windowAtZero = ImageFilter_BesselI0(alpha);
            return MakeFilter(2.f * n, [n, alpha, stretch, windowAtZero](f32 x) {
                const f32 r = x / n;
                if (r * r > 1.f)
                    return 0.f;
                return ImageFilter_Sinc(x * stretch) * ImageFilter_BesselI0(alpha * std::sqrt(1.f - r * r)) /
                       windowAtZero;
            });
        }
        case 9: return MakeFilter(3.f, [](f32 x) { return ImageFilter_Sinc(x); });
        default: return MakeFilter(1.f, [](f32 x) { return std::fabs(x) < 0.5f ? 1.f : 0.f; });
    }
}
