// Separating-axis tests between convex vertex sets: the overlap at rest with a
// margin, the sweep with its push-out and first touch, sets without vertices or
// axes, and the sweep of two boxes against sampling of the motion.
#include "GmBoxQueries.h"
#include "GmConvexSet.h"
#include "GmQueryTestSupport.h"
#include "GmSurfBox.h"
#include "GmSurfMeshQueries.h"

#include <gtest/gtest.h>

namespace {

const GmVec3 UnitAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// An axis-aligned cube as a set: 8 corners, face and edge axes x, y, z.
struct CCube {
    GmVec3 Corners[8];
    GmConvexSet Set;

    CCube(const GmVec3& lo, f32 size)
    {
        for (u32 k = 0; k < 8; k++)
            Corners[k] = lo + GmVec3{(k & 4) ? size : 0, (k & 2) ? size : 0, (k & 1) ? size : 0};
        Set = {8, Corners, 3, UnitAxes, 3, UnitAxes};
    }
};

void SweepCube(const CCube& a, const CCube& b, const GmVec3& motion, CHits& hits)
{
    GmConvexSet_Sweep(a.Set, b.Set, motion, nullptr, 7, 3, At({0, 0, 0}), motion, &hits.Q);
}

} // namespace

TEST(GmConvexSet, OverlapDepthDirectionAndMargins)
{
    const CCube a({-0.5f, -0.5f, -0.5f}, 1);
    GmVec3 direction = {9, 9, 9};
    f32 depth = -1;
    ASSERT_TRUE(GmConvexSet_Overlap(a.Set, CCube({0.3f, -0.5f, -0.5f}, 1).Set, 0, direction, depth));
    EXPECT_NEAR(depth, 0.2f, 1e-6f);
    ExpectNear3(direction, {-1, 0, 0});

    const CCube far({0.65f, -0.5f, -0.5f}, 1);
    EXPECT_FALSE(GmConvexSet_Overlap(a.Set, far.Set, 0.1f, direction, depth));
    ASSERT_TRUE(GmConvexSet_Overlap(a.Set, far.Set, 0.2f, direction, depth));
    EXPECT_NEAR(depth, 0.05f, 1e-6f);
    ExpectNear3(direction, {-1, 0, 0});

    // Cubes in the same place: equal depths both ways on every axis give +L
    // of the first axis.
    ASSERT_TRUE(GmConvexSet_Overlap(a.Set, CCube({-0.5f, -0.5f, -0.5f}, 1).Set, 0, direction, depth));
    EXPECT_NEAR(depth, 1.0f, 1e-6f);
    ExpectNear3(direction, {1, 0, 0});
}

TEST(GmConvexSet, SetsWithoutVerticesOrAxesNeitherOverlapNorSweep)
{
    const CCube a({-0.5f, -0.5f, -0.5f}, 1);
    const GmConvexSet noVertices = {0, nullptr, 3, UnitAxes, 3, UnitAxes};
    GmConvexSet noAxes = a.Set;
    noAxes.FaceAxisCount = noAxes.EdgeAxisCount = 0;
    // Only parallel edges and a zero face axis: still no axis.
    const GmVec3 zero = {0, 0, 0};
    GmConvexSet parallelOnly = a.Set;
    parallelOnly.FaceAxisCount = 1;
    parallelOnly.FaceAxes = &zero;
    parallelOnly.EdgeAxisCount = 1;
    const GmConvexSet xEdgeOnly = {8, a.Corners, 0, nullptr, 1, UnitAxes};

    struct SCase {
        const char* Name;
        GmConvexSet A, B;
    };
    const SCase cases[] = {{"no vertices", noVertices, a.Set},
                           {"no vertices in b", a.Set, noVertices},
                           {"no axes", noAxes, noAxes},
                           {"parallel edges only", parallelOnly, xEdgeOnly}};
    for (const SCase& c : cases)
    {
        GmVec3 direction = {9, 9, 9};
        f32 depth = -1;
        EXPECT_FALSE(GmConvexSet_Overlap(c.A, c.B, 0, direction, depth)) << c.Name;
        EXPECT_EQ(depth, -1.0f) << c.Name;
        CHits hits;
        GmConvexSet_Sweep(c.A, c.B, {1, 0, 0}, nullptr, 0, 0, At({0, 0, 0}), {1, 0, 0}, &hits.Q);
        EXPECT_TRUE(hits.Nothing()) << c.Name;
    }
}

TEST(GmConvexSet, SweepFirstTouchAndPushOut)
{
    const CCube a({-0.5f, -0.5f, -0.5f}, 1);
    CHits hits;
    SweepCube(a, CCube({2, -0.5f, -0.5f}, 1), {3, 0, 0}, hits);
    EXPECT_FALSE(hits.Q.Pushed);
    ASSERT_EQ(hits.Count(), 1u);
    EXPECT_NEAR(hits[0].T, 0.5f, 1e-6f);
    ExpectNear3(hits[0].Normal, {-1, 0, 0});
    // The first corner of a at its largest x, where it is at the touch.
    ExpectNear3(hits[0].Point, {2, -0.5f, -0.5f});
    EXPECT_EQ(hits[0].FeatureIndex, 7u);
    EXPECT_EQ(hits[0].MaterialId, 3);

    CHits overlapping;
    SweepCube(a, CCube({0.3f, -0.5f, -0.5f}, 1), {-1, 0, 0}, overlapping);
    EXPECT_TRUE(overlapping.Q.Pushed);
    ExpectNear3(overlapping.Q.Push, {-0.2f, 0, 0});
    // Overlapping at the start: touching at 0, seen along the axis of least depth.
    ASSERT_EQ(overlapping.Count(), 1u);
    EXPECT_EQ(overlapping[0].T, 0.0f);
    ExpectNear3(overlapping[0].Normal, {-1, 0, 0});
}

TEST(GmConvexSet, SweepsWithoutHit)
{
    const CCube a({-0.5f, -0.5f, -0.5f}, 1);
    const CCube b({2, -0.5f, -0.5f}, 1);
    struct SCase {
        const char* Name;
        GmVec3 Motion;
        f32 Bound;
    };
    const SCase cases[] = {
        {"moving apart", {-3, 0, 0}, GmSurfHitQuery_AllHitsBound},
        {"passing beside", {3, 3, 0}, GmSurfHitQuery_AllHitsBound},
        {"too short", {1, 0, 0}, GmSurfHitQuery_AllHitsBound},
        {"not below the bound", {3, 0, 0}, 0.5f},
        {"NaN motion", {QueryNaN, 0, 0}, GmSurfHitQuery_AllHitsBound},
    };
    for (const SCase& c : cases)
    {
        CHits hits(true, c.Bound);
        SweepCube(a, b, c.Motion, hits);
        EXPECT_FALSE(hits.Q.AnyHit) << c.Name;
        EXPECT_FALSE(hits.Q.Pushed) << c.Name;
    }
}

// Oriented boxes swept against each other from separated starts: the hit time
// agrees to one step with the first overlapping sample of 1/1000 steps, and no
// sample before it overlaps. The samples use the box-box test.
TEST(GmConvexSet, BoxSweepsAgreeWithSampling)
{
    std::mt19937 random(33);
    std::uniform_real_distribution<f32> unit(-1, 1), half(0.2f, 1.0f), angle(0, 3.1f);
    u32 hitCount = 0;
    for (u32 round = 0; round < 60; round++)
    {
        GmSurfBox boxA, boxB;
        boxA.Box = {{0, 0, 0}, {half(random), half(random), half(random)}};
        boxB.Box = {{0, 0, 0}, {half(random), half(random), half(random)}};
        const GmIso4 la = Rotated(angle(random), angle(random), angle(random), {unit(random), 0, unit(random)});
        const GmIso4 lb = Rotated(angle(random), angle(random), angle(random), {unit(random) * 4, 3, 0});
        const GmVec3 motion = (lb.trans - la.trans) * 1.4f + GmVec3{unit(random), unit(random), unit(random)};
        GmVec3 vector, point;
        if (GmBox_SeparatingAxes(la, boxA.Box.HalfSize, lb, boxB.Box.HalfSize, vector, point))
            continue;

        GmBoxConvexSet setA, setB;
        GmIso4 aInB = la;
        aInB.PreMultiplyInverse(lb);
        GmSurfBox_GetConvexSet(boxA, aInB, setA);
        GmSurfBox_GetConvexSet(boxB, At({0, 0, 0}), setB);
        CHits hits(true);
        GmConvexSet_Sweep(setA.Set, setB.Set, lb.rot.TransformTransposed(motion), nullptr, 0, 0, lb, motion, &hits.Q);

        const auto depthAt = [&](f32 t) {
            GmIso4 moved = la;
            moved.trans = la.trans + motion * t;
            return GmBox_SeparatingAxes(moved, boxA.Box.HalfSize, lb, boxB.Box.HalfSize, vector, point)
                ? std::sqrt(vector.LengthSq())
                : -1.0f;
        };
        u32 first = 1001;
        for (u32 k = 0; k <= 1000 && first > 1000; k++)
            if (depthAt(f32(k) / 1000) > 1e-4f)
                first = k;
        SCOPED_TRACE(round);
        if (!hits.Q.AnyHit)
        {
            EXPECT_EQ(first, 1001u);
            continue;
        }
        hitCount++;
        const f32 t = hits[0].T;
        EXPECT_GE(f32(first) / 1000, t - 0.0011f) << "a sample overlaps before the hit";
        if (first <= 1000)
            EXPECT_LE(f32(first) / 1000, t + 0.0011f) << "the hit comes after the first overlap";
        else
            // A graze: touching at the hit, never deeper than the sample floor.
            EXPECT_GE(std::fmax(depthAt(t), depthAt(std::fmin(t + 0.0005f, 1.0f))), 0.0f);
    }
    EXPECT_GT(hitCount, 10u);
}
