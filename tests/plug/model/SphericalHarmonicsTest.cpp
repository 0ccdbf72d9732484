// The spherical-harmonic helpers: bands 0 to 2 by value, bands 0 to 5
// orthonormal by integration over the sphere, the band and cosine-lobe
// tables; and the three stored data classes through an object file.
#include "PlugPoissonDiscDistribution.h"
#include "PlugPointsInSphereOpt.h"
#include "PlugSphericalHarmonics.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

TEST(SphericalHarmonics, FirstBandsByValue)
{
    // The array is filled with 9 so that the zeros expected after index 0 show the call clearing
    // the entries beyond the one requested band, not merely leaving them alone.
    f32 out[4] = {9, 9, 9, 9};
    SphericalHarmonics_EvalBasis(1, out, 4, GmVec3{0.f, 0.f, 1.f});
    EXPECT_NEAR(out[0], 0.2820948f, 1e-6f);
    EXPECT_EQ(out[1], 0.f);
    EXPECT_EQ(out[3], 0.f);

    // Band l holds 2l + 1 values starting at index l * l, so three bands fill nine entries.
    // Straight up z, only the middle entry of each band (0, 2, 6) is non-zero; entry 6 is
    // 0.3153916 * (3 * 1 - 1) = 0.6307831.
    f32 up[9];
    SphericalHarmonics_EvalBasis(3, up, 9, GmVec3{0.f, 0.f, 1.f});
    EXPECT_NEAR(up[1], 0.f, 1e-7f);
    EXPECT_NEAR(up[2], 0.4886025f, 1e-6f);
    EXPECT_NEAR(up[3], 0.f, 1e-7f);
    EXPECT_NEAR(up[6], 0.6307831f, 1e-6f);

    // A direction with all three components: the signs of odd m and every
    // band-2 polynomial.
    const f32 s = 1.f / std::sqrt(3.f);
    // Each product of two components is 1/3, hence c2. Entries 6 and 8 cancel, because 3z² - 1 and
    // x² - y² are both zero in this direction.
    const f32 c1 = 0.4886025f * s, c2 = 1.0925484f / 3.f;
    f32 d[9];
    SphericalHarmonics_EvalBasis(3, d, 9, GmVec3{s, s, s});
    const f32 expected[9] = {0.2820948f, -c1, c1, -c1, c2, -c2, 0.f, -c2, 0.f};
    for (u32 i = 0; i < 9; i++)
        EXPECT_NEAR(d[i], expected[i], 1e-6f) << i;
}

TEST(SphericalHarmonics, BandsUpToFiveAreOrthonormal)
{
    // Midpoint rule in (cos theta, phi), where the area element is flat; even
    // steps in phi are exact for the products' trigonometric degrees.
    constexpr u32 Steps = 400;
    constexpr u32 PhiSteps = 32;
    // Six bands, 0 to 5, give 6 * 6 = 36 functions; gram gathers the integral of each pair's
    // product.
    constexpr u32 N = 36;
    std::vector<f64> gram(N * N, 0.0);
    // Room for seven bands, 7 * 7 entries. It has no initial values, so the zeros expected from
    // index 36 on must come from the call itself.
    f32 out[49];
    const f64 cell = (2.0 / Steps) * (2.0 * 3.14159265358979323846 / PhiSteps);
    for (u32 a = 0; a < Steps; a++)
        for (u32 b = 0; b < PhiSteps; b++)
        {
            // Midpoints keep z off the poles: it runs from -0.9975 to 0.9975, so the root below
            // has a positive argument.
            const f64 z = -1.0 + (a + 0.5) * 2.0 / Steps;
            const f64 phi = (b + 0.5) * 2.0 * 3.14159265358979323846 / PhiSteps;
            const f64 r = std::sqrt(1.0 - z * z);
            // Bands past 5 are never written.
            SphericalHarmonics_EvalBasis(7, out, 49, GmVec3{f32(r * std::cos(phi)), f32(r * std::sin(phi)), f32(z)});
            for (u32 i = 36; i < 49; i++)
                ASSERT_EQ(out[i], 0.f);
            for (u32 i = 0; i < N; i++)
                for (u32 j = 0; j < N; j++)
                    gram[i * N + j] += f64(out[i]) * out[j] * cell;
        }
    // The tolerance leaves room for the midpoint rule's error in z, which unlike the sum over phi
    // is not exact, and for f32 rounding.
    for (u32 i = 0; i < N; i++)
        for (u32 j = 0; j < N; j++)
            EXPECT_NEAR(gram[i * N + j], i == j ? 1.0 : 0.0, 1e-3) << i << ", " << j;
}

TEST(SphericalHarmonics, BandsAndCosineLobe)
{
    // The band is the whole part of the index's square root: 1 to 3 lie in band 1 and 4 opens band
    // 2. Likewise 35 closes band 5 and 36 opens band 6.
    const u32 bands[] = {0, 1, 1, 1, 2};
    for (u32 i = 0; i < 5; i++)
        EXPECT_EQ(SphericalHarmonics_BandOfCoefficient(i), bands[i]);
    EXPECT_EQ(SphericalHarmonics_BandOfCoefficient(35), 5u);
    EXPECT_EQ(SphericalHarmonics_BandOfCoefficient(36), 6u);
    // The factor depends on the coefficient's band and is scaled so that band 0 gives 1. Odd bands
    // above 1 vanish, which covers indices 9 to 15 (band 3) and 63 (the end of band 7).
    EXPECT_EQ(SphericalHarmonics_CosineLobeFactor(0), 1.f);
    EXPECT_FLOAT_EQ(SphericalHarmonics_CosineLobeFactor(3), 2.f / 3.f);
    for (u32 i = 9; i < 16; i++)
        EXPECT_EQ(SphericalHarmonics_CosineLobeFactor(i), 0.f);
    EXPECT_FLOAT_EQ(SphericalHarmonics_CosineLobeFactor(16), -1.f / 24.f);
    EXPECT_FLOAT_EQ(SphericalHarmonics_CosineLobeFactor(63), 0.f);
    // Past the table's last band.
    EXPECT_EQ(SphericalHarmonics_CosineLobeFactor(64), 0.f);
    EXPECT_EQ(SphericalHarmonics_CosineLobeFactor(0xFFFFFFFFu), 0.f);
}

TEST(SphericalHarmonics, CoefficientChunkBytes)
{
    CPlugSphericalHarmonics sh;
    sh.Layout = 3;
    sh.Coefficients.Add(1.f);  // 0x3F800000
    sh.Coefficients.Add(-2.f); // 0xC0000000
    Bytes expected;
    // The chunk's id, then Layout, the coefficient count and the raw bits of both floats.
    for (u32 w : {0x090AA000u, 3u, 2u, 0x3F800000u, 0xC0000000u})
        Word(expected, w);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    // Writing and reading are each held against the same fixed bytes, so an error made alike in
    // both directions can't cancel out as it could in a plain round trip.
    EXPECT_EQ(WriteChunkStream(sh), expected);
    CPlugSphericalHarmonics back;
    ASSERT_EQ(ReadChunkStream(back, expected), 0u);
    ASSERT_EQ(back.Coefficients.Count, 2u);
    EXPECT_EQ(back.Coefficients[1], -2.f);
}

// GoogleTest wants one fixture class per suite name, so these TEST_F cases need a name apart from
// the plain TEST suite above.
class SphericalHarmonicsNodTest : public ModelEngineTest
{
};

TEST_F(SphericalHarmonicsNodTest, DataClassesCopyThroughObjectFiles)
{
    auto* sh = Own(new CPlugSphericalHarmonics());
    sh->Layout = 7;
    sh->Coefficients.Add(0.5f);
    sh->Coefficients.Add(-2.f);
    // The cast doesn't check the class, but it keeps a null pointer null, so the assertion after
    // it still stops the test before any field is read.
    auto* copy = static_cast<CPlugSphericalHarmonics*>(CopyThroughFile(sh));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Layout, 7u);
    ASSERT_EQ(copy->Coefficients.Count, 2u);
    EXPECT_EQ(copy->Coefficients[1], -2.f);

    auto* disc = Own(new CPlugPoissonDiscDistribution());
    // The floats used here have exact binary forms, which is why the copies can be compared with
    // EXPECT_EQ.
    disc->Radius = 0.25f;
    disc->IsSet = 1;
    disc->Points.Add(GmVec2{1.f, 2.f});
    auto* discCopy = static_cast<CPlugPoissonDiscDistribution*>(CopyThroughFile(disc));
    ASSERT_NE(discCopy, nullptr);
    EXPECT_EQ(discCopy->Radius, 0.25f);
    EXPECT_EQ(discCopy->IsSet, 1u);
    ASSERT_EQ(discCopy->Points.Count, 1u);
    EXPECT_EQ(discCopy->Points[0].y, 2.f);

    auto* sphere = Own(new CPlugPointsInSphereOpt());
    // Eight different bytes, so a value cut to 32 bits or with its halves swapped would not
    // compare equal.
    sphere->Items.Add(0x0102030405060708ull);
    sphere->Points.Add(GmVec3{1.f, 2.f, 3.f});
    auto* sphereCopy = static_cast<CPlugPointsInSphereOpt*>(CopyThroughFile(sphere));
    ASSERT_NE(sphereCopy, nullptr);
    ASSERT_EQ(sphereCopy->Items.Count, 1u);
    EXPECT_EQ(sphereCopy->Items[0], 0x0102030405060708ull);
    EXPECT_EQ(sphereCopy->Points[0].z, 3.f);
}

} // namespace
