#pragma once
// The reconstruction filters that resample images, and the normalised 2-D
// kernels that the mip-map computation applies. A filter is made by number
// from one shared parameter record; x is a distance in source pixels.

#include "ClassicTypes.h"

struct ImageFilterParams
{
    f32 CubicParam = 0.f;   // filter 6
    u32 LanczosLobes = 3;   // filter 7
    u32 KaiserWidth = 3;    // filter 8
    f32 KaiserAlpha = 4.f;  // filter 8
    f32 KaiserStretch = 1.f; // filter 8
};

// The defaults of the mip-map computation.
extern ImageFilterParams ImageFilter_DefaultParams;

class ImageFilter
{
public:
    virtual ~ImageFilter() = default;
    // The full extent of the filter's support.
    virtual f32 GetWidth() const = 0;
    virtual f32 Evaluate(f32 x) const = 0;

    // The mean of samples values spread evenly over span around center. The
    // filters of CreateImageFilter answer it with their formula inlined: the
    // mip-map taps take 32 samples each.
    virtual f32 Integrate(f32 center, f32 span, u32 samples) const;
    // count values of the filter over scale source pixels, each the mean over
    // its own cell.
    void Sample1D(f32* values, u32 count, f32 scale) const;
    // An n × n kernel, n the largest with n² ≤ count, as the product of two
    // 1-D kernels, normalised to sum 1; the values past n² are 0. largest
    // (may be null) gets the largest magnitude, normalised the same way.
    void Build2DKernel(f32* values, u32 count, f32 scale, f32* largest) const;
};

// 1 triangle, 2 Gaussian, 3 Blackman-Harris, 4 Mitchell-Netravali, 5
// Catmull-Rom (times 2), 6 one-parameter cubic, 7 Lanczos, 8 Kaiser-windowed
// sinc, 9 sinc over 3 taps; any other number the box. The caller deletes it.
ImageFilter* CreateImageFilter(u32 filter, const ImageFilterParams& params);

// sin(pi t) / (pi t), by its series near 0.
f32 ImageFilter_Sinc(f32 t);
// The modified Bessel function of the first kind, order 0.
f32 ImageFilter_BesselI0(f32 z);
