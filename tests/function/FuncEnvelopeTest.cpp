// The envelope's value, the colour gradients' colour spaces and chunks, and
// the noise that keeps nothing of its own.
#include "FuncColorGradient.h"
#include "FuncEnvelope.h"
#include "FuncFullColorGradient.h"
#include "FuncNoise.h"
#include "FunctionTestSupport.h"
#include "MwParamByPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

// One row of envelope parameters, so that each case below reads as data; brace order is the four
// key values, the two inner key positions, frequency, amplitude and modulation kind.
struct SEnvelopeSetup
{
    f32 Values[4];
    f32 Pos1, Pos2, Frequency, Amplitude;
    u32 ModFunc;
};

void Configure(CFuncEnvelope& envelope, const SEnvelopeSetup& setup)
{
    // The four values sit at 0, KeyFramePos1, KeyFramePos2 and 1, so only the two inner positions
    // can be set.
    for (u32 i = 0; i < 4; i++)
        envelope.KeyFrameValue[i] = setup.Values[i];
    envelope.KeyFramePos1 = setup.Pos1;
    envelope.KeyFramePos2 = setup.Pos2;
    envelope.Frequency = setup.Frequency;
    envelope.Amplitude = setup.Amplitude;
    envelope.ModFunc = setup.ModFunc;
}

TEST(FuncEnvelope, ValuesAlongTheKeysWithTheModulation)
{
    // Each value equals its own position, so the envelope returns X itself: 0.1 gives 0.1. That
    // makes clamping visible too, as -3 gives 0 and 7 gives 1, and NAN gives 0 as well.
    const SEnvelopeSetup ramp = {{0, 0.2f, 0.8f, 1}, 0.2f, 0.8f, 0, 0, 0};
    const SEnvelopeSetup flat = {{2.5f, 2.5f, 2.5f, 2.5f}, 0.2f, 0.8f, 3, 0, 0};
    // With all key values at 0 only the modulation is left. Kind 0 starts at zero and reaches its
    // amplitude a quarter period in, 0.5 at X 0.25; kind 1 starts at 0.5 and is back at zero
    // there.
    const SEnvelopeSetup sine = {{0, 0, 0, 0}, 0.2f, 0.8f, 1, 0.5f, 0};
    const SEnvelopeSetup cosine = {{0, 0, 0, 0}, 0.2f, 0.8f, 1, 0.5f, 1};
    const SEnvelopeSetup tiny = {{0, 0, 0, 0}, 0.2f, 0.8f, 1, 0.000001f, 1};
    // The first segment has no length, so X 0 must yield the second value, 2, without dividing by
    // the zero span. The row after it mirrors this at X 1, which yields the third value, 3.
    const SEnvelopeSetup emptyFirst = {{1, 2, 3, 4}, 0.0f, 0.5f, 0, 0, 0};
    const SEnvelopeSetup emptyLast = {{1, 2, 3, 4}, 0.5f, 1.0f, 0, 0, 0};
    struct
    {
        const SEnvelopeSetup* Setup;
        f32 X;
        f32 Value;
    } const cases[] = {
        {&ramp, 0.0f, 0.0f},       {&ramp, 0.1f, 0.1f},        {&ramp, 0.5f, 0.5f},   {&ramp, 0.9f, 0.9f},
        {&ramp, -3.0f, 0.0f},      {&ramp, 7.0f, 1.0f},        {&ramp, NAN, 0.0f},    {&flat, 0.3f, 2.5f},
        {&sine, 0.0f, 0.0f},       {&sine, 0.25f, 0.5f},       {&cosine, 0.0f, 0.5f}, {&cosine, 0.25f, 0.0f},
        {&tiny, 0.0f, 0.0f},       {&emptyFirst, 0.0f, 2.0f},  {&emptyLast, 1.0f, 3.0f},
        {&emptyLast, 0.75f, 2.5f},
    };
    for (const auto& c : cases)
    {
        CFuncEnvelope envelope;
        Configure(envelope, *c.Setup);
        EXPECT_NEAR(CFuncEnvelope_EvalAt(&envelope, c.X), c.Value, 1e-6f) << (c.Setup - &ramp) << " at " << c.X;
    }
    // A newly built envelope is exactly zero at every X tried, including one below the range.
    CFuncEnvelope fresh;
    for (f32 x : {-1.0f, 0.0f, 0.5f, 1.0f})
        EXPECT_EQ(CFuncEnvelope_EvalAt(&fresh, x), 0.0f);
}

TEST(FuncEnvelope, ChunkKeepsEveryValue)
{
    CFuncEnvelope envelope;
    envelope.KeyFrameValue[3] = 2.0f;
    envelope.ModFunc = CFuncEnvelope::Sin;
    Bytes golden;
    Word(golden, 0x05036000);
    // Four key values, then 0.2 and 0.8, which nothing set here and which are therefore the
    // positions a new envelope starts with.
    for (f32 v : {0.0f, 0.0f, 0.0f, 2.0f, 0.2f, 0.8f, 0.0f, 0.0f})
        Real(golden, v);
    Word(golden, 1);
    EndMarker(golden);
    EXPECT_EQ(FuncTest_Save(&envelope), golden);
    CFuncEnvelope read;
    // Moved off its default, so that finding 0.2 after the load proves the stream was read and not
    // merely that the default survived.
    read.KeyFramePos1 = 0.5f;
    ASSERT_EQ(FuncTest_Load(&read, golden), 0u);
    EXPECT_EQ(read.KeyFramePos1, 0.2f);
    EXPECT_EQ(read.KeyFramePos2, 0.8f);
    EXPECT_EQ(read.ModFunc, 1u);
}

// Builds a gradient chunk by hand: four colours of three reals, the first one grey and the others
// white, then the two inner positions. The colour space word is written only for the chunk that
// carries it.
Bytes GradientStream(u32 chunk, f32 grey, bool withSpace, u32 space)
{
    Bytes bytes;
    Word(bytes, chunk);
    for (u32 i = 0; i < 12; i++)
        Real(bytes, i < 3 ? grey : 1.0f);
    Real(bytes, 0.25f);
    Real(bytes, 0.75f);
    if (withSpace)
        Word(bytes, space);
    EndMarker(bytes);
    return bytes;
}

TEST(FuncColorGradient, LoadedGradientsAreLinear)
{
    // The expected value comes from the same conversion the vector type offers, so the cases check
    // when the load converts and not the formula.
    GmVec3 linear;
    linear.SetSrgbToLinear(GmVec3{0.5f, 0.5f, 0.5f});
    struct
    {
        Bytes Stream;
        f32 Expected;
    } const cases[] = {
        {GradientStream(0x05038000, 0.5f, false, 0), linear.x}, // older files: sRGB
        {GradientStream(0x05038001, 0.5f, true, 0), 0.5f},
        {GradientStream(0x05038001, 0.5f, true, 1), linear.x},
    };
    for (const auto& c : cases)
    {
        CFuncColorGradient gradient;
        ASSERT_EQ(FuncTest_Load(&gradient, c.Stream), 0u);
        // Whatever space the stream names, the gradient ends up in space 0 with its colours
        // converted to match.
        EXPECT_EQ(gradient.ColorSpace, 0u);
        EXPECT_NEAR(gradient.KeyColors[0].y, c.Expected, 1e-6f);
        // White is the same in both spaces, so this key holds in every case; the looser tolerance
        // leaves room for rounding in the conversion.
        EXPECT_NEAR(gradient.KeyColors[1].y, 1.0f, 1e-5f);
        EXPECT_EQ(gradient.KeyPositions[1], 0.25f);
        EXPECT_EQ(gradient.KeyPositions[2], 0.75f);
    }
    // Only the first colour and the positions are set, since new keys are already white. Saving
    // uses the newer chunk and states space 0.
    CFuncColorGradient gradient;
    gradient.KeyColors[0] = GmVec3{0.5f, 0.5f, 0.5f};
    gradient.KeyPositions[1] = 0.25f;
    gradient.KeyPositions[2] = 0.75f;
    EXPECT_EQ(FuncTest_Save(&gradient), GradientStream(0x05038001, 0.5f, true, 0));
}

TEST(FuncColorGradient, SettingTheColorSpaceConvertsOnce)
{
    CFuncColorGradient gradient;
    // Three different components, none of them white, so a conversion shows; red is the one
    // compared.
    gradient.KeyColors[2] = GmVec3{0.5f, 0.25f, 0.0f};
    GmVec3 srgb;
    srgb.SetLinearToSrgb(gradient.KeyColors[2]);
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncColorGradient::ClassInfo, "ColorSpace");
    const u32 space = 1;
    EXPECT_EQ(CMwNod_SetParamByPath(&gradient, &path, &space), 0u);
    EXPECT_EQ(gradient.ColorSpace, 1u);
    EXPECT_NEAR(gradient.KeyColors[0].x, 1.0f, 1e-5f);
    EXPECT_EQ(gradient.KeyColors[2].x, srgb.x);
    // Rewinds the path so that the same object can be used for a second call.
    path.Position = 0;
    EXPECT_EQ(CMwNod_SetParamByPath(&gradient, &path, &space), 0u);
    // Setting the space it already has must leave the colours alone; a second conversion would
    // brighten 0.5 again.
    EXPECT_EQ(gradient.KeyColors[2].x, srgb.x);
}

TEST(FuncColorGradient, FullGradientChunk)
{
    CFuncFullColorGradient gradient;
    gradient.KeyColors[1].w = 0.5f;
    gradient.KeyFramePos1 = 0.3f;
    Bytes golden;
    Word(golden, 0x05039000);
    // Four colours of four reals: index 7 is 1 * 4 + 3, the w of the second colour.
    for (u32 i = 0; i < 16; i++)
        Real(golden, i == 7 ? 0.5f : 1.0f);
    Real(golden, 0.3f);
    Real(golden, 1.0f);
    EndMarker(golden);
    EXPECT_EQ(FuncTest_Save(&gradient), golden);
    CFuncFullColorGradient read;
    ASSERT_EQ(FuncTest_Load(&read, golden), 0u);
    EXPECT_EQ(read.KeyColors[1].w, 0.5f);
    EXPECT_EQ(read.KeyFramePos1, 0.3f);
}

TEST(FuncNoise, StoresNothingOfItsOwn)
{
    CFuncNoise noise;
    // A value off its default, which must not show up in the saved bytes.
    noise.Scale[0] = 5.0f;
    const Bytes bytes = FuncTest_Save(&noise);
    Bytes golden;
    EndMarker(golden);
    EXPECT_EQ(bytes, golden);
    CFuncNoise read;
    ASSERT_EQ(FuncTest_Load(&read, bytes), 0u);
    // With nothing in the stream to read, the new noise keeps its defaults; the 5 set above is
    // lost.
    EXPECT_EQ(read.Scale[0], 1.0f);
    EXPECT_EQ(read.Period[3], 1000.0f);
    EXPECT_EQ(read.ValMax, 1.0f);
}

} // namespace
