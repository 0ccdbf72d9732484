/*
 * Checks the colour conversions between sRGB and linear light, from single floats through lookup
 * tables and packed bytes to whole vectors, and then the hue-based HSL and HSV forms. The tests
 * share no state and need no order. Expected values are mostly worked out by hand, while the
 * byte-to-vector test takes one from the lookup table itself, so a wrong table entry shows up in
 * the table test. Exact comparison is kept for values that must come out without rounding error,
 * such as 0 and 1.
 */
#include "ClassicColor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ClassicColor, TransferFunctions)
{
    EXPECT_EQ(GmColor_SrgbToLinear(0), 0.0f);
    EXPECT_EQ(GmColor_SrgbToLinear(1), 1.0f);
    EXPECT_FLOAT_EQ(GmColor_SrgbToLinear(0.04045f), 0.04045f / 12.92f); // end of the linear part
    EXPECT_NEAR(GmColor_SrgbToLinear(0.5f), 0.21404114f, 1e-7f);
    EXPECT_EQ(GmColor_LinearToSrgb(0), 0.0f);
    EXPECT_EQ(GmColor_LinearToSrgb(1), 1.0f);
    EXPECT_FLOAT_EQ(GmColor_LinearToSrgb(0.002f), 0.02584f);
    // 0.001 and 0.01 lie on the straight part of the curve, the others on the power part, so the
    // round trip takes both branches in both directions.
    for (f32 x : {0.001f, 0.01f, 0.2f, 0.5f, 0.9f})
        EXPECT_NEAR(GmColor_LinearToSrgb(GmColor_SrgbToLinear(x)), x, 1e-6f) << x;
}

TEST(ClassicColor, TableEndpoints)
{
    const f32* toLinear = GmColor_GetSrgbToLinearTable();
    EXPECT_EQ(toLinear[0], 0.0f);
    EXPECT_EQ(toLinear[255], 1.0f);
    EXPECT_FLOAT_EQ(toLinear[10], 10 / 255.0f / 12.92f); // still on the linear part
    EXPECT_NEAR(toLinear[128], 0.21586051f, 1e-7f);
    for (u32 i = 1; i < 256; ++i)
        ASSERT_GT(toLinear[i], toLinear[i - 1]) << i;

    const u8* toSrgb = GmColor_GetLinearToSrgbTable();
    EXPECT_EQ(toSrgb[0], 0);
    EXPECT_EQ(toSrgb[1], 1);    // 255 x 12.92 / 4095 = 0.80
    EXPECT_EQ(toSrgb[4095], 255);
    // 2048 / 4095 is about 0.5001 linear, which is 187.5 of 255 in sRGB and rounds up.
    EXPECT_EQ(toSrgb[2048], 188);
    // Equal neighbours are allowed here because 4096 entries share 256 byte values; the 256 floats
    // above must strictly rise.
    for (u32 i = 1; i < 4096; ++i)
        ASSERT_GE(toSrgb[i], toSrgb[i - 1]) << i;
}

TEST(ClassicColor, LinearToSrgbByte)
{
    struct Case { f32 x; u8 byte; };
    // Out-of-range and infinite inputs clamp to the nearer end, and NaN must give 0 rather than a
    // wild table index. 0.0001 x 4095 + 0.5 = 0.91 truncates to entry 0.
    const Case cases[] = {
        {0.5f, 188}, {-1, 0}, {2, 255}, {0, 0}, {1, 255}, {0.0001f, 0},
        {0.000123f, 1}, // 0.000123 x 4095 + 0.5 = 1.0037
        {NAN, 0}, {1e30f, 255}, {-INFINITY, 0}, {INFINITY, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmColor_LinearToSrgbByte(c.x), c.byte) << c.x;

    u8 bgr[3];
    GmVec3{1, 0.5f, 0}.ToSrgbBytesBgr(bgr);
    EXPECT_EQ(bgr[0], 0);
    EXPECT_EQ(bgr[1], 188);
    EXPECT_EQ(bgr[2], 255);
}

TEST(ClassicColor, BytesToVectors)
{
    const u8 bytes[3] = {0, 128, 255};
    GmVec3 v;
    v.SetFromSrgbBytes(bytes);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, GmColor_GetSrgbToLinearTable()[128]);
    EXPECT_EQ(v.z, 1.0f);

    // Unlike the sRGB setter, this one swaps the byte order and only divides by 255: 128 becomes
    // 0.502, not 0.216.
    v.SetFromBytesBgr(bytes);
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(v.z, 0.0f);

    GmVec3 linear;
    linear.SetSrgbToLinear({0, 0.5f, 1});
    EXPECT_NEAR(linear.y, 0.21404114f, 1e-7f);
    GmVec3 back;
    back.SetLinearToSrgb(linear);
    EXPECT_NEAR(back.y, 0.5f, 1e-6f);
}

TEST(ClassicColor, PixelUnpacking)
{
    const u8 pixel[4] = {51, 102, 153, 204}; // 0.2, 0.4, 0.6, 0.8
    struct Case { u32 channels; GmVec4 expected; };
    // One channel is spread as grey; otherwise the first byte lands in z, and a missing x is 0.
    // Without a fourth byte, w is 1.
    const Case cases[] = {
        {1, {0.2f, 0.2f, 0.2f, 1}},
        {2, {0, 0.4f, 0.2f, 1}},
        {3, {0.6f, 0.4f, 0.2f, 1}},
        {4, {0.6f, 0.4f, 0.2f, 0.8f}},
    };
    for (const Case& c : cases) {
        GmVec4 v;
        v.SetFromPixel(pixel, c.channels);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.channels;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.channels;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.channels;
        EXPECT_FLOAT_EQ(v.w, c.expected.w) << c.channels;
    }
}

TEST(ClassicColor, HslFromRgb)
{
    struct Case { GmVec3 rgb, hsl; };
    // In the light case the lightness is 0.875, so the saturation is 0.25 / (2 - 1.75) = 1;
    // dividing by 1.75 would give 0.14.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, // grey: hue 0.5 by convention
        {{0, 0, 0}, {0.5f, 0, 0}},
        {{1, 0, 0}, {0, 1, 0.5f}},
        {{0, 1, 0}, {1 / 3.0f, 1, 0.5f}},
        {{0, 0, 1}, {2 / 3.0f, 1, 0.5f}},
        {{1, 0, 1}, {5 / 6.0f, 1, 0.5f}},      // negative hue wraps by one
        {{1, 0.75f, 0.75f}, {0, 1, 0.875f}},   // light: the other saturation formula
    };
    for (const Case& c : cases) {
        GmVec3 hsl;
        hsl.SetHslFromRgb(c.rgb);
        EXPECT_NEAR(hsl.x, c.hsl.x, 1e-6f) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
        EXPECT_NEAR(hsl.y, c.hsl.y, 1e-6f) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
        EXPECT_NEAR(hsl.z, c.hsl.z, 1e-6f) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
    }
}

TEST(ClassicColor, RgbFromHsv)
{
    struct Case { GmVec3 hsv, rgb; };
    // Hue 0.625 x 6 = 3.75 means sector 3, fraction 0.75: with saturation 0.5, x is 1 - 0.5 and y
    // is 1 - 0.5 x 0.75 = 0.625.
    const Case cases[] = {
        {{1, 1, 1}, {1, 0, 0}},         // hue 1 counts as 0
        {{0.3f, 0, 0.7f}, {0.7f, 0.7f, 0.7f}},
        {{1 / 6.0f, 1, 1}, {1, 1, 0}},
        {{0.25f, 1, 1}, {0.5f, 1, 0}},
        {{0.5f, 1, 1}, {0, 1, 1}},
        {{0.625f, 0.5f, 1}, {0.5f, 0.625f, 1}},
        {{0.75f, 1, 1}, {0.5f, 0, 1}},
        {{11 / 12.0f, 1, 1}, {1, 0, 0.5f}},
        {{1.25f, 1, 1}, {0.5f, 1, 0}},  // a hue beyond 1 wraps
    };
    for (const Case& c : cases) {
        GmVec3 rgb;
        rgb.SetRgbFromHsv(c.hsv);
        EXPECT_NEAR(rgb.x, c.rgb.x, 1e-5f) << c.hsv.x;
        EXPECT_NEAR(rgb.y, c.rgb.y, 1e-5f) << c.hsv.x;
        EXPECT_NEAR(rgb.z, c.rgb.z, 1e-5f) << c.hsv.x;
    }
}
