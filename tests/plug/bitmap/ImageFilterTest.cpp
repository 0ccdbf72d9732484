// The resampling filters by value, worked by hand from their formulas, and
// the 2-D kernels: normalised, symmetric, and held to the given count.
#include "ImageFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct SFilterValue
{
    u32 Filter;
    f32 X;
    f32 Value;
};

TEST(ImageFilter, ValuesWorkedByHand)
{
    const SFilterValue cases[] = {
        {0, 0.49f, 1.f}, {0, 0.5f, 0.f}, {42, 0.f, 1.f},          // box, also for unknown numbers
        {1, 0.25f, 0.75f}, {1, -1.5f, 0.f},                      // triangle
        {2, 0.5f, 0.6065307f},                                   // exp(-1/2)
        {3, 0.f, 1.f}, {3, 2.f, 0.00006f}, {3, 2.5f, 0.f},       // Blackman-Harris
        {4, 0.f, 8.f / 9.f}, {4, 1.f, 1.f / 18.f}, {4, 2.f, 0.f}, // Mitchell-Netravali
        {5, 0.f, 2.f}, {5, 1.f, 0.f}, {5, -1.5f, -0.125f},       // Catmull-Rom times 2
        {6, 0.f, 2.f / 3.f}, {6, 1.f, 1.f / 6.f},                // cubic, p = 0: the B-spline
        {7, 0.f, 1.f}, {7, 0.5f, 0.6079271f}, {7, 3.f, 0.f},     // Lanczos, 3 lobes
        {8, 0.f, 1.f}, {8, 3.5f, 0.f},                           // Kaiser
        {9, 0.5f, 0.6366198f}, {9, 1.f, 0.f},                    // sinc
    };
    for (const SFilterValue& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.Filter << " at " << c.X);
        std::unique_ptr<ImageFilter> filter(CreateImageFilter(c.Filter, ImageFilterParams{}));
        EXPECT_NEAR(filter->Evaluate(c.X), c.Value, 2e-6f);
    }
}

TEST(ImageFilter, WidthsAndParameters)
{
    const f32 widths[] = {1, 2, 3, 4, 4, 4, 4, 6, 6, 3};
    for (u32 f = 0; f < 10; f++)
        EXPECT_EQ(std::unique_ptr<ImageFilter>(CreateImageFilter(f, ImageFilterParams{}))->GetWidth(), widths[f]);
    ImageFilterParams params;
    params.LanczosLobes = 2;
    params.KaiserWidth = 4;
    params.CubicParam = 1.f;
    EXPECT_EQ(std::unique_ptr<ImageFilter>(CreateImageFilter(7, params))->GetWidth(), 4.f);
    EXPECT_EQ(std::unique_ptr<ImageFilter>(CreateImageFilter(8, params))->GetWidth(), 8.f);
    // p = 1: (4 + 2) / 6 at 0.
    EXPECT_NEAR(std::unique_ptr<ImageFilter>(CreateImageFilter(6, params))->Evaluate(0.f), 1.f, 1e-6f);
    EXPECT_NEAR(ImageFilter_BesselI0(1.f), 1.2660659f, 1e-5f);
    EXPECT_NEAR(ImageFilter_Sinc(1e-6f), 1.f, 1e-6f);
}

TEST(ImageFilter, TriangleKernelOfNineValues)
{
    // Per axis: the cells around -1, 0 and 1 average the triangle to 1/8,
    // 3/4 and 1/8 over 32 samples each.
    std::unique_ptr<ImageFilter> triangle(CreateImageFilter(1, ImageFilterParams{}));
    std::vector<f32> kernel(9);
    f32 largest = 0.f;
    triangle->Build2DKernel(kernel.data(), 9, 3.f, &largest);
    const f32 expected[9] = {1.f / 64, 3.f / 32, 1.f / 64, 3.f / 32, 9.f / 16, 3.f / 32, 1.f / 64, 3.f / 32, 1.f / 64};
    f32 sum = 0.f;
    for (u32 i = 0; i < 9; i++)
    {
        EXPECT_NEAR(kernel[i], expected[i], 1e-6f) << i;
        sum += kernel[i];
    }
    EXPECT_NEAR(sum, 1.f, 1e-6f);
    EXPECT_NEAR(largest, 9.f / 16, 1e-6f);
}

TEST(ImageFilter, KernelCountsThatAreNotSquaresStayInside)
{
    // Each kernel in a block of exactly its count, so that a write past it
    // stops the sanitised run.
    std::unique_ptr<ImageFilter> gauss(CreateImageFilter(2, ImageFilterParams{}));
    for (u32 count : {9u, 12u, 14u, 15u, 16u})
    {
        SCOPED_TRACE(count);
        std::unique_ptr<f32[]> values(new f32[count]);
        for (u32 i = 0; i < count; i++)
            values[i] = 99.f;
        gauss->Build2DKernel(values.get(), count, 2.f, nullptr);
        const u32 n = count < 16 ? 3 : 4;
        f32 sum = 0.f;
        for (u32 i = 0; i < count; i++)
        {
            if (i >= n * n)
            {
                EXPECT_EQ(values[i], 0.f) << i;
            }
            sum += values[i];
        }
        EXPECT_NEAR(sum, 1.f, 1e-5f);
        EXPECT_NEAR(values[0], values[n * n - 1], 1e-7f);
    }
}

class CZeroFilter : public ImageFilter
{
public:
    f32 GetWidth() const override { return 1.f; }
    f32 Evaluate(f32) const override { return 0.f; }
};

TEST(ImageFilter, KernelSummingToZeroStaysZero)
{
    CZeroFilter zero;
    f32 values[4] = {1, 1, 1, 1};
    f32 largest = 1.f;
    zero.Build2DKernel(values, 4, 1.f, &largest);
    for (f32 v : values)
        EXPECT_EQ(v, 0.f);
    EXPECT_EQ(largest, 0.f);
}

} // namespace
