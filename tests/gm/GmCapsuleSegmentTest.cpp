// Closest points of segments in centre-axis-extent form: hand-computed cases,
// then distances against a dense grid of parameters.
#include "GmCapsuleSegment.h"
#include "GmQueryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

const GmCapsuleSegment XAxis = {{0, 0, 0}, {1, 0, 0}, 1};

GmVec3 At(const GmCapsuleSegment& s, f32 t)
{
    return s.Centre + s.Axis * t;
}

GmVec3 RandomUnit(std::mt19937& random)
{
    std::uniform_real_distribution<f32> c(-1.0f, 1.0f);
    for (;;)
    {
        GmVec3 v = {c(random), c(random), c(random)};
        if (v.LengthSq() > 0.01f && v.LengthSq() <= 1.0f && v.Normalize())
            return v;
    }
}

} // namespace

TEST(GmCapsuleSegment, PointClosestAndDistance)
{
    struct Case {
        GmVec3 Point, Closest;
        f32 DistanceSq;
    };
    const Case cases[] = {
        {{3, 2, 0}, {1, 0, 0}, 8},      // beyond the end: clamped
        {{0.5f, 2, 0}, {0.5f, 0, 0}, 4}, // beside the segment
        {{-4, 0, 0}, {-1, 0, 0}, 9},     // beyond the other end
    };
    for (const Case& c : cases)
    {
        GmVec3 closest;
        GmCapsuleSegment_ClosestPoint(XAxis, c.Point, closest);
        ExpectNear3(closest, c.Closest);
        EXPECT_NEAR(GmCapsuleSegment_PointDistanceSq(XAxis, c.Point), c.DistanceSq, 1e-5f);
    }
}

TEST(GmCapsuleSegment, SegmentDistanceCrossingParallelAndOptionalOutputs)
{
    f32 s0 = 9, s1 = 9;
    const GmCapsuleSegment yAbove = {{0, 0, 1}, {0, 1, 0}, 1};
    EXPECT_NEAR(GmCapsuleSegment_SegmentDistanceSq(XAxis, yAbove, &s0, &s1), 1.0f, 1e-6f);
    EXPECT_NEAR(s0, 0.0f, 1e-6f);
    EXPECT_NEAR(s1, 0.0f, 1e-6f);

    // Parallel, overlapping, 0.5 apart: lambda = 0.5 is shared out as
    // s1 = -lambda e1 / (e0 + e1) and s0 = lambda + s1.
    const GmCapsuleSegment beside = {{0.5f, 0.5f, 0}, {1, 0, 0}, 1};
    EXPECT_NEAR(GmCapsuleSegment_SegmentDistanceSq(XAxis, beside, &s0, &s1), 0.25f, 1e-6f);
    EXPECT_NEAR(s0, 0.25f, 1e-6f);
    EXPECT_NEAR(s1, -0.25f, 1e-6f);
    // Opposite directions are parallel too.
    const GmCapsuleSegment reversed = {{0.5f, 0.5f, 0}, {-1, 0, 0}, 1};
    EXPECT_NEAR(GmCapsuleSegment_SegmentDistanceSq(XAxis, reversed, &s0, &s1), 0.25f, 1e-6f);
    EXPECT_NEAR((At(XAxis, s0) - At(reversed, s1)).LengthSq(), 0.25f, 1e-6f);

    // Beyond a corner of the parameter rectangle.
    const GmCapsuleSegment far = {{3, 3, 0}, {0, 1, 0}, 1};
    EXPECT_NEAR(GmCapsuleSegment_SegmentDistanceSq(XAxis, far, nullptr, &s1), 8.0f, 1e-5f);
    EXPECT_NEAR(s1, -1.0f, 1e-6f);

    // Zero-length segments are points.
    const GmCapsuleSegment p = {{0, 2, 0}, {1, 0, 0}, 0}, q = {{0, 2, 3}, {0, 0, 1}, 0};
    EXPECT_NEAR(GmCapsuleSegment_SegmentDistanceSq(p, q, &s0, &s1), 9.0f, 1e-5f);
    EXPECT_EQ(s0, 0.0f);
    EXPECT_EQ(s1, 0.0f);
    const GmCapsuleSegment samePoint = {{0, 2, 0}, {1, 0, 0}, 0};
    EXPECT_EQ(GmCapsuleSegment_SegmentDistanceSq(p, samePoint, &s0, &s1), 0.0f);
}

TEST(GmCapsuleSegment, RayClosest)
{
    struct Case {
        const char* Name;
        GmVec3 Origin, Direction;
        f32 S;
        GmVec3 Q;
    };
    const Case cases[] = {
        {"towards", {0, 5, 0}, {0, -1, 0}, 5, {0, 0, 0}},
        {"away", {3, 5, 0}, {0, 1, 0}, 0, {1, 0, 0}},
        // Parallel: the end ahead along the ray.
        {"parallel", {-5, 1, 0}, {1, 0, 0}, 6, {1, 0, 0}},
        {"parallel back", {5, 1, 0}, {-1, 0, 0}, 6, {-1, 0, 0}},
        {"past an end", {3, 2, 1}, {0, 0, -1}, 1, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        f32 s;
        GmVec3 q;
        GmRay_ClosestToCapsuleSegment(c.Origin, c.Direction, XAxis, s, q);
        EXPECT_NEAR(s, c.S, 1e-5f) << c.Name;
        ExpectNear3(q, c.Q);
    }
}

TEST(GmCapsuleSegment, DistancesAgreeWithADenseParameterGrid)
{
    std::mt19937 random(34);
    std::uniform_real_distribution<f32> place(-2.0f, 2.0f), extent(0.0f, 2.0f);
    constexpr int Grid = 200;
    for (int n = 0; n < 200; n++)
    {
        const GmCapsuleSegment a = {{place(random), place(random), place(random)}, RandomUnit(random), extent(random)};
        GmCapsuleSegment b = {{place(random), place(random), place(random)}, RandomUnit(random), extent(random)};
        if (n % 10 == 0)
            b.Axis = a.Axis; // parallel pairs too
        f32 s0, s1;
        const f32 exact = GmCapsuleSegment_SegmentDistanceSq(a, b, &s0, &s1);
        ASSERT_GE(s0, -a.HalfLength - 1e-5f);
        ASSERT_LE(s0, a.HalfLength + 1e-5f);
        ASSERT_GE(s1, -b.HalfLength - 1e-5f);
        ASSERT_LE(s1, b.HalfLength + 1e-5f);
        EXPECT_NEAR((At(a, s0) - At(b, s1)).LengthSq(), exact, 1e-3f) << n;

        f32 grid = 3.4e38f, rayGrid = 3.4e38f;
        for (int i = 0; i <= Grid; i++)
        {
            const GmVec3 p = At(a, a.HalfLength * (2.0f * i / Grid - 1.0f));
            for (int j = 0; j <= Grid; j++)
                grid = std::min(grid, (p - At(b, b.HalfLength * (2.0f * j / Grid - 1.0f))).LengthSq());
            // The ray starts at a's centre along its axis, sampled to 4 units.
            rayGrid = std::min(rayGrid, GmCapsuleSegment_PointDistanceSq(b, a.Centre + a.Axis * (4.0f * i / Grid)));
        }
        // Never above a sampled pair, and within a grid step of the best one.
        EXPECT_LE(std::sqrt(exact), std::sqrt(grid) + 1e-4f) << n;
        EXPECT_GE(std::sqrt(exact), std::sqrt(grid) - 0.03f) << n;

        f32 s;
        GmVec3 q;
        GmRay_ClosestToCapsuleSegment(a.Centre, a.Axis, b, s, q);
        ASSERT_GE(s, 0.0f);
        const f32 ray = (a.Centre + a.Axis * s - q).LengthSq();
        EXPECT_LE(std::sqrt(ray), std::sqrt(rayGrid) + 1e-3f) << n;
        if (s <= 4.0f)
        {
            EXPECT_GE(std::sqrt(ray), std::sqrt(rayGrid) - 0.03f) << n;
        }
    }
}

namespace {

// The distance from p to the segment a-b, in doubles (exact for a point
// segment too).
double PointSegmentDistance(const GmVec3& a, const GmVec3& b, const GmVec3& p)
{
    const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double w[3] = {double(p.x) - a.x, double(p.y) - a.y, double(p.z) - a.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = dd > 0 ? std::clamp((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd, 0.0, 1.0) : 0.0;
    double sq = 0;
    for (int i = 0; i < 3; i++)
        sq += (w[i] - d[i] * t) * (w[i] - d[i] * t);
    return std::sqrt(sq);
}

// The distance between two segments by dense sampling of the first, each
// sample measured exactly to the second: never below the true distance,
// and above it by at most half a sampling step.
double SampledSegmentDistance(const GmCapsuleSegment& a, const GmCapsuleSegment& b, int samples)
{
    const GmVec3 b0 = At(b, -b.HalfLength), b1 = At(b, b.HalfLength);
    double best = 1e300;
    for (int i = 0; i <= samples; i++)
        best = std::min(best, PointSegmentDistance(b0, b1, At(a, a.HalfLength * (2.0f * i / samples - 1.0f))));
    return best;
}

} // namespace

// Point segments (no length) on either side or both, parallel and crossing
// pairs: every distance and its two parameters against the sampled
// reference.
TEST(GmCapsuleSegment, SegmentDistanceAgreesWithASampledReferenceDegenerateSegmentsAmongThem)
{
    std::mt19937 random(136);
    std::uniform_real_distribution<f32> place(-2.0f, 2.0f), extent(0.0f, 2.0f);
    constexpr int Samples = 1000;
    for (int n = 0; n < 4000; n++)
    {
        GmCapsuleSegment a = {{place(random), place(random), place(random)}, RandomUnit(random), extent(random)};
        GmCapsuleSegment b = {{place(random), place(random), place(random)}, RandomUnit(random), extent(random)};
        switch (n % 8)
        {
            case 0: a.HalfLength = 0; break;
            case 1: b.HalfLength = 0; break;
            case 2: a.HalfLength = b.HalfLength = 0; break;
            case 3: b.Axis = a.Axis; break;
            case 4: b.Axis = a.Axis * -1.0f; break;
            default: break;
        }
        f32 s0 = 9, s1 = 9;
        const double exact = std::sqrt(GmCapsuleSegment_SegmentDistanceSq(a, b, &s0, &s1));
        // Sample the longer one: the step is then the finer bound.
        const double sampled = a.HalfLength >= b.HalfLength ? SampledSegmentDistance(a, b, Samples)
                                                            : SampledSegmentDistance(b, a, Samples);
        const double step = std::max(a.HalfLength, b.HalfLength) * 2.0 / Samples;
        SCOPED_TRACE(n);
        EXPECT_LE(exact, sampled + 1e-4);
        EXPECT_GE(exact, sampled - step - 1e-4);
        ASSERT_LE(std::fabs(s0), a.HalfLength + 1e-5f);
        ASSERT_LE(std::fabs(s1), b.HalfLength + 1e-5f);
        EXPECT_NEAR(std::sqrt((At(a, s0) - At(b, s1)).LengthSq()), exact, 1e-3);
    }
}
