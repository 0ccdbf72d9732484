// Upright cylinders swept against each other and against meshes: the per-axis
// step, the circle and vertical contacts, push-outs, one- and two-sided
// triangles, and sampling of the motion.
#include "GmQueryTestSupport.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfVCylinder.h"
#include "GmSweepAxis.h"
#include "GmVCylinderSweep.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// Sweeps upright cylinders through the pair routines and compares times, normals, points and
// pushes with values worked out by hand. The axis test covers the single step these sweeps build
// on, where two intervals yield an entry and an exit time or, if they already overlap, a depth and
// a push. The pair and mesh tests place a moving cylinder against a still target and read the
// outcome from the hit query. The last test checks random pairs against a plain sampling of the
// motion.
struct CCylinder : GmSurfVCylinder {
    CCylinder(f32 radius, f32 height, u8 materialId = 4)
    {
        Radius = radius;
        Height = height;
        MaterialId = materialId;
    }
};

// The whole motion belongs to the mover, and the target gets a zero vector. Results arrive in the
// query inside hits, which keeps either the nearest hit or all of them, depending on how the
// caller built it.
void SweepPair(GmSurfVCylinder& mover, const GmVec3& from, const GmVec3& motion, GmSurfVCylinder& target,
               const GmVec3& at, CHits& hits, const u32* filter = nullptr)
{
    const GmSurfPlacement m = Place(&mover, At(from), motion);
    const GmSurfPlacement t = Place(&target, At(at));
    const GmVec3 still = {0, 0, 0};
    GmSurf_SweepVCylinderVCylinder(filter, &m, &t, &still, &hits.Q);
}

} // namespace

TEST(GmSweepAxis, ApartApproachingLeavingAndOverlapping)
{
    GmSweepState state;
    // The interval 0 to 1 moves at rate 4 towards 3 to 4. The gap of 2 closes at 2 / 4 = 0.5, and
    // the far ends part at (4 - 0) / 4 = 1.
    GmSweepAxis axis = {0, 1, 3, 4, 4, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(GmSweepAxis_Update(&axis, &state), 1u);
    EXPECT_EQ(state.Overlapping, 0u);
    EXPECT_EQ(state.TEnter, 0.5f);
    EXPECT_EQ(state.TExit, 1.0f);
    ExpectNear3(state.Normal, {-1, 0, 0});

    GmSweepState away;
    axis.Rate = -4;
    EXPECT_EQ(GmSweepAxis_Update(&axis, &away), 0u);
    axis.Rate = QueryNaN;
    EXPECT_EQ(GmSweepAxis_Update(&axis, &away), 0u) << "a NaN rate never approaches";

    GmSweepState overlap;
    // Here 0 to 1 overlaps 0.8 to 2 by 0.2, and the shortest way out leads back along the axis.
    // With rate 0 there is nothing to divide by, so only a depth results.
    GmSweepAxis inside = {0, 1, 0.8f, 2, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(GmSweepAxis_Update(&inside, &overlap), 1u);
    EXPECT_EQ(overlap.Overlapping, 1u);
    EXPECT_NEAR(overlap.MinDepth, 0.2f, 1e-6f);
    ExpectNear3(overlap.PushAxis, {-1, 0, 0});
    EXPECT_FALSE(GmSweepState_HasEntry(overlap, 1)) << "at rest no entry time is set";
}

TEST(GmVCylinderSweep, SideBySideAndFalling)
{
    CCylinder a(0.5f, 2), b(0.5f, 2);
    CHits side(true);
    side.Buffer[0].FeatureIndex = 77;
    // The centres are 3 apart and the radii add up to 1, so the gap of 2 is closed after half of
    // the motion of 4. The point expected below lies on the mover's axis at half its height.
    SweepPair(a, {0, 0, 0}, {4, 0, 0}, b, {3, 0, 0}, side);
    ASSERT_TRUE(side.Q.AnyHit);
    EXPECT_NEAR(side[0].T, 0.5f, 1e-6f);
    ExpectNear3(side[0].Normal, {-1, 0, 0});
    ExpectNear3(side[0].Point, {2, 1, 0});
    EXPECT_EQ(side[0].MaterialId, 4);
    EXPECT_EQ(side[0].FeatureIndex, 0u) << "written, not left as the record held it";

    CHits falling;
    // The base starts 1 above the target's top and falls by 2, and the sideways offset of 0.2 is
    // well within the radii, so the hit is vertical at 0.5.
    SweepPair(a, {0.2f, 3, 0}, {0, -2, 0}, b, {0, 0, 0}, falling);
    ASSERT_EQ(falling.Count(), 1u);
    EXPECT_NEAR(falling[0].T, 0.5f, 1e-6f);
    ExpectNear3(falling[0].Normal, {0, 1, 0});
    ExpectNear3(falling[0].Point, {0.2f, 2, 0});
}

TEST(GmVCylinderSweep, PairsWithoutHit)
{
    CCylinder a(0.5f, 2), b(0.5f, 2);
    CHits leaving;
    SweepPair(a, {0.5f, 0, 0}, {1, 0, 0}, b, {0, 0, 0}, leaving);
    EXPECT_TRUE(leaving.Q.Pushed);
    // The radii add up to 1 and the centres are 0.5 apart, so 0.5 is needed to separate them. An
    // overlap at the start is reported as a push even when the motion gives no hit.
    ExpectNear3(leaving.Q.Push, {0.5f, 0, 0});
    EXPECT_EQ(leaving.Count(), 0u) << "moving away along the normal";

    struct SCase {
        const char* Name;
        GmVec3 From;
        GmVec3 Motion;
    };
    const SCase cases[] = {
        {"apart without horizontal motion", {3, 0, 0}, {0, 1, 0}},
        {"apart and moving away", {3, 0, 0}, {4, 0, 0}},
        {"falling beside", {2, 3, 0}, {0, -4, 0}},
        {"NaN motion", {3, 0, 0}, {QueryNaN, 0, 0}},
        {"infinite start", {QueryInf, 0, 0}, {-4, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        CHits hits;
        SweepPair(a, c.From, c.Motion, b, {0, 0, 0}, hits);
        EXPECT_TRUE(hits.Nothing()) << c.Name;
    }
    // The filter skips a target of its surface id.
    CHits filtered;
    // This equals the material id CCylinder gives by default, so the target is skipped although
    // the same sweep hits it in the test above.
    const u32 filter = 4;
    SweepPair(a, {0, 0, 0}, {4, 0, 0}, b, {3, 0, 0}, filtered, &filter);
    EXPECT_TRUE(filtered.Nothing());
    CCylinder zero(0, 1);
    CHits points;
    SweepPair(zero, {0, 0, 0}, {4, 0, 0}, b, {3, 0, 0}, points);
    ASSERT_EQ(points.Count(), 1u) << "a cylinder of no size still meets the other one";
    // The radius of 0 leaves only the target's 0.5, so the gap is 2.5 and the time 2.5 / 4.
    EXPECT_NEAR(points[0].T, 0.625f, 1e-6f);
}

TEST(GmVCylinderSweep, AgainstTrianglesOfAMesh)
{
    CMeshInUse floor(Floor());
    CCylinder c(0.5f, 2);
    const GmSurfPlacement mesh = Place(floor.Mesh, At({0, -1, 0}));
    const GmVec3 still = {0, 0, 0};
    struct SCase {
        const char* Name;
        GmVec3 From;
        GmVec3 Motion;
        u32 Filter;
        f32 T;      // -1: no hit, -2: not looked at
        bool Pushed;
    };
    // The floor lies at y = -1. Falling from 1 covers 2 of 4, giving 0.5; from below, the top
    // starts at -2, so the gap of 1 gives 0.25. The filter word carries either a surface id to
    // skip or the two-sided flag.
    const SCase cases[] = {
        {"falling on it", {0.3f, 1, 0.2f}, {0, -4, 0}, 0, 0.5f, false},
        {"parallel above", {0, 1, 0}, {4, 0, 0}, 0, -1, false},
        {"from below, one-sided", {0, -4, 0}, {0, 4, 0}, 0, -1, false},
        {"from below, two-sided", {0, -4, 0}, {0, 4, 0}, GmSurfFilter_TwoSided, 0.25f, false},
        {"resting and sliding", {3, -1.1f, 1}, {1, 0, 0}, 0, -2, true},
        {"surface id filtered", {0.3f, 1, 0.2f}, {0, -4, 0}, 1, -1, false},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.Name);
        const GmSurfPlacement m = Place(&c, At(k.From), k.Motion);
        CHits hits(true);
        GmSurf_SweepVCylinderMesh(&k.Filter, &m, &mesh, &still, &hits.Q);
        EXPECT_EQ(bool(hits.Q.Pushed), k.Pushed);
        if (k.Pushed)
            ExpectNear3(hits.Q.Push, {0, 0.1f, 0});
        if (k.T < 0)
        {
            // For -2 the hit is left unchecked, so the test fixes only the push for a cylinder
            // that already overlaps the floor.
            if (k.T == -1)
            {
                EXPECT_FALSE(hits.Q.AnyHit);
            }
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, k.T, 1e-5f);
        EXPECT_EQ(hits[0].MaterialId, 1);
        EXPECT_LT(hits[0].FeatureIndex, 2u);
        EXPECT_EQ(hits[0].Placement, &mesh);
    }
    CMeshInUse idle(Floor(), false);
    const GmSurfPlacement idleMesh = Place(idle.Mesh, At({0, -1, 0}));
    // The same fall hits the floor in use at 0.5, so finding nothing here is due to the mesh not
    // being in use.
    const GmSurfPlacement m = Place(&c, At({0.3f, 1, 0.2f}), {0, -4, 0});
    CHits hits;
    GmSurf_SweepVCylinderMesh(nullptr, &m, &idleMesh, &still, &hits.Q);
    EXPECT_TRUE(hits.Nothing()) << "a mesh not in use has no triangles to meet";
}

TEST(GmVCylinderSweep, TriangleHitNormalOfTheRotatedMesh)
{
    CMeshInUse floor(Floor());
    CCylinder c(0.5f, 2);
    // The floor turned a quarter about x: the wall z = 0, facing +z.
    const GmSurfPlacement wall = Place(floor.Mesh, QuarterX({0, 0, 0}));
    // The side starts 1.5 from the wall and moves 3 towards it, hence the time 0.5; the height of
    // 2 puts the top at y = 1.
    const GmSurfPlacement m = Place(&c, At({0, -1, 2}), {0, 0, -3});
    CHits hits(true);
    GmSurf_SweepVCylinderMesh(nullptr, &m, &wall, nullptr, &hits.Q);
    ASSERT_TRUE(hits.Q.AnyHit);
    EXPECT_NEAR(hits[0].T, 0.5f, 1e-5f);
    ExpectNear3(hits[0].Normal, {0, 0, 1});
    // The cylinder's rim point nearest the wall, at its top, moved to the touch.
    ExpectNear3(hits[0].Point, {0, 1, 0});
}

// Two upright cylinders from separated starts: the hit agrees to one step with
// the first overlapping sample of the motion, and none overlaps before.
TEST(GmVCylinderSweep, PairSweepsAgreeWithSampling)
{
    std::mt19937 random(18);
    std::uniform_real_distribution<f32> unit(-1, 1), size(0.2f, 1.0f);
    u32 hitCount = 0;
    for (u32 round = 0; round < 200; round++)
    {
        CCylinder a(size(random), 2 * size(random)), b(size(random), 2 * size(random));
        const GmVec3 from = {3 * unit(random), 3 * unit(random), 3 * unit(random)};
        // After two thirds of this motion the start cancels out and only a small random offset
        // from the target remains, so many rounds meet it.
        const GmVec3 motion = -from * 1.5f + GmVec3{unit(random), unit(random), unit(random)};
        // The smaller of the horizontal and vertical overlaps is the depth: it is positive only
        // where both overlap, and negative as soon as one axis separates the pair.
        const auto depthAt = [&](f32 t) {
            const GmVec3 p = from + motion * t;
            const f32 across = a.Radius + b.Radius - std::sqrt(p.x * p.x + p.z * p.z);
            const f32 up = std::fmin(p.y + a.Height, b.Height) - std::fmax(p.y, 0.0f);
            return std::fmin(across, up);
        };
        // A pair that overlaps from the start has no entry time to compare.
        if (depthAt(0) >= 0)
            continue;
        CHits hits(true);
        SweepPair(a, from, motion, b, {0, 0, 0}, hits);
        // The value 1001 means that no sample overlapped; the threshold below keeps rounding at a
        // bare touch from counting as overlap.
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
        // One sampling step is 0.001, and the extra 0.0001 allows for rounding. If no sample
        // overlapped although a hit was reported, the contact was a graze, and the depth at the
        // hit time must then be close to zero or more.
        EXPECT_GE(f32(first) / 1000, t - 0.0011f);
        if (first <= 1000)
            EXPECT_LE(f32(first) / 1000, t + 0.0011f);
        else
            EXPECT_GE(depthAt(t), -1e-4f);
    }
    // Without this floor the test could pass with hardly any round reaching the comparison of
    // times.
    EXPECT_GT(hitCount, 20u);
}
