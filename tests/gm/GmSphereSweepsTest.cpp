// Spheres and multi-spheres swept against spheres, multi-spheres, ellipsoids
// and capped cylinders: hand-computed cases, then first touches against the
// motion sampled in thousandths of the step.
#include "GmQueryTestSupport.h"
#include "GmSphereSweeps.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius, u8 materialId = 4)
    {
        Radius = radius;
        MaterialId = materialId;
    }
};

struct CEllipsoid : GmSurfEllipsoid {
    explicit CEllipsoid(const GmVec3& radii)
    {
        Radii = radii;
        MaterialId = 5;
    }
};

struct CCylinder : GmSurfCylinder {
    CCylinder(f32 halfHeight, f32 radius)
    {
        HalfHeight = halfHeight;
        Radius = radius;
        MaterialId = 7;
    }
};

using SweepFn = void (*)(const u32*, const GmSurfPlacement*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*);

void Sweep(SweepFn fn, const GmSurfPlacement& mover, const GmSurfPlacement& target, CHits& hits,
           const GmVec3& targetMotion = {0, 0, 0}, const u32* filter = nullptr)
{
    fn(filter, &mover, &target, &targetMotion, &hits.Q);
}

// Distance from p to the solid capped cylinder, and whether its nearest point
// lies on the rim (beyond a cap and outside the side).
f32 CylinderDistance(const GmVec3& p, const GmVec3& c, const GmVec3& a, f32 H, f32 R, bool* rim = nullptr)
{
    const f32 w = GmVec3_Dot(a, p - c);
    const f32 radial = std::sqrt(((p - c) - a * w).LengthSq());
    const f32 dw = std::max(std::fabs(w) - H, 0.0f), dr = std::max(radial - R, 0.0f);
    if (rim)
        *rim = dw > 1e-2f && dr > 1e-2f;
    return std::sqrt(dw * dw + dr * dr);
}

// The sphere-ellipsoid overlap rule, restated: the sphere's radius plus the
// ellipsoid's extent along the centre line passes the centre distance.
bool EllipsoidOverlaps(const GmVec3& s, f32 r, const GmVec3& e, const GmVec3& radii)
{
    GmVec3 u = e - s;
    const f32 dist = std::sqrt(u.LengthSq());
    u.Normalize();
    const f32 reach = 1.0f / std::sqrt(GmVec3{u.x / radii.x, u.y / radii.y, u.z / radii.z}.LengthSq()) + r;
    return reach > dist;
}

} // namespace

TEST(GmSphereSweeps, SpherePairs)
{
    CSphere a(1, 3), b(1, 9);
    struct Case {
        const char* Name;
        GmVec3 StartA, MotionA, StartB, MotionB;
        f32 RadiusA;
        bool Hit;
        f32 T;
        GmVec3 Point, Normal;
    };
    const Case cases[] = {
        // Overlapping at the start is a hit at 0 even while moving apart.
        {"overlap apart", {0, 0, 0}, {-1, 0, 0}, {1.5f, 0, 0}, {0, 0, 0}, 1, true, 0, {1, 0, 0}, {-1, 0, 0}},
        {"head on", {-4, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, true, 0.5f, {-1, 0, 0}, {-1, 0, 0}},
        // Both moving: the target's motion counts, the point is where A is.
        {"both move", {-4, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-2, 0, 0}, 1, true, 0.5f, {-2, 0, 0}, {-1, 0, 0}},
        // Closest approach exactly the sum of radii: the double root.
        {"grazing", {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {0, 0, 0}, 0.5f, true, 0.5f, {2, 0.5f, 0}, {0, -1, 0}},
        {"same motion", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {1, 0, 0}, 1, false, 0, {}, {}},
        {"no motion", {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}, 1, false, 0, {}, {}},
        // Met before the step (roots -0.4 and -0.2) and now separating.
        {"met before", {0, 0, 0}, {10, 0, 0}, {-4, 0, 0}, {0, 0, 0}, 1, false, 0, {}, {}},
        {"too late", {-4, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, false, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        a.Radius = c.RadiusA;
        b.Radius = c.Name[0] == 'g' ? 0.5f : 1.0f;
        CHits hits;
        Sweep(GmSurf_SweepSphereSphere, Place(&a, At(c.StartA), c.MotionA), Place(&b, At(c.StartB)), hits, c.MotionB);
        ASSERT_EQ(hits.Count(), c.Hit ? 1u : 0u) << c.Name;
        if (!c.Hit)
            continue;
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f) << c.Name;
        ExpectNear3(hits[0].Point, c.Point, 1e-4f);
        ExpectNear3(hits[0].Normal, c.Normal, 1e-4f);
        EXPECT_EQ(hits[0].MaterialId, 9);
        EXPECT_EQ(hits[0].FeatureIndex, 0u);
    }

    // The filter names the target's surface id: nothing.
    const u32 filter = 0x100 | 9;
    CHits filtered;
    Sweep(GmSurf_SweepSphereSphere, Place(&a, At({-4, 0, 0}), {4, 0, 0}), Place(&b, At({0, 0, 0})), filtered, {0, 0, 0},
          &filter);
    EXPECT_TRUE(filtered.Nothing());
}

TEST(GmSphereSweeps, SpherePairsAgreeWithSampling)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<f32> place(-3.0f, 3.0f), size(0.1f, 1.0f);
    u32 compared = 0;
    for (int n = 0; n < 400; n++)
    {
        CSphere a(size(random)), b(size(random));
        const GmVec3 ca = {place(random), place(random), place(random)}, cb = {place(random), place(random), 0};
        // Mostly aimed at the target, so that many pairs meet.
        const GmVec3 va = (cb - ca) * (size(random) * 2.0f) + GmVec3{place(random), place(random), place(random)} * 0.3f;
        const GmVec3 vb = {place(random) * 0.3f, 0, 0};
        const f32 reach = a.Radius + b.Radius;
        const auto apart = [&](f32 t) { return ((ca + va * t) - (cb + vb * t)).LengthSq() >= reach * reach; };
        if (!apart(0))
            continue;
        int first = -1;
        for (int k = 0; k <= 1000 && first < 0; k++)
            if (!apart(k / 1000.0f))
                first = k;
        CHits hits;
        Sweep(GmSurf_SweepSphereSphere, Place(&a, At(ca), va), Place(&b, At(cb)), hits, vb);
        if (first < 0)
        {
            // Only a graze between two samples may be found without one.
            for (u32 i = 0; i < hits.Count(); i++)
                EXPECT_LT(((ca + va * hits[i].T) - (cb + vb * hits[i].T)).LengthSq(), reach * reach * 1.001f) << n;
            continue;
        }
        compared++;
        ASSERT_EQ(hits.Count(), 1u) << n;
        EXPECT_LE(hits[0].T, first / 1000.0f + 1e-5f) << n;
        EXPECT_GE(hits[0].T, first / 1000.0f - 1e-3f) << n;
        // The point is on the mover's surface at the touch, facing the target.
        const GmVec3 at = ca + va * hits[0].T;
        EXPECT_NEAR(std::sqrt((hits[0].Point - at).LengthSq()), a.Radius, 1e-4f) << n;
    }
    EXPECT_GT(compared, 50u);
}

// The touch time solved in double precision, at metre and millimetre sizes
// and with motions from a tenth to ten times the spheres' size: no size of
// its own decides whether the spheres meet.
TEST(GmSphereSweeps, SpherePairsMeetAtTheExactTimeAtEveryScale)
{
    for (const f32 scale : {1.0f, 0.001f})
    {
        SCOPED_TRACE(scale);
        std::mt19937 random(17);
        std::uniform_real_distribution<f32> place(-3.0f, 3.0f), size(0.1f, 1.0f), speed(-1.0f, 1.0f);
        u32 hitsExpected = 0, wrong = 0;
        for (int n = 0; n < 2000; n++)
        {
            CSphere a(size(random) * scale), b(size(random) * scale);
            const GmVec3 ca = GmVec3{place(random), place(random), place(random)} * scale;
            const GmVec3 cb = GmVec3{place(random), place(random), place(random)} * scale;
            const f32 pace = std::pow(10.0f, speed(random));
            const GmVec3 va = ((cb - ca) + GmVec3{place(random), place(random), place(random)} * scale) * pace;
            const double dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
            const double reach = double(a.Radius) + double(b.Radius);
            const double qa = double(va.x) * va.x + double(va.y) * va.y + double(va.z) * va.z;
            const double qb = 2 * (dx * va.x + dy * va.y + dz * va.z);
            const double qc = dx * dx + dy * dy + dz * dz - reach * reach;
            const double disc = qb * qb - 4 * qa * qc;
            // Starting apart by a clear margin, and no graze or touch at the end.
            if (qc < 1e-3 * reach * reach || std::fabs(disc) < 1e-3 * qb * qb)
                continue;
            const double t = disc > 0 && qb < 0 ? (-qb - std::sqrt(disc)) / (2 * qa) : -1;
            if (std::fabs(t - 1) < 1e-3)
                continue;
            const bool meet = t >= 0 && t < 1;
            hitsExpected += meet;
            CHits hits;
            Sweep(GmSurf_SweepSphereSphere, Place(&a, At(ca), va), Place(&b, At(cb)), hits);
            if (hits.Count() != (meet ? 1u : 0u) || (meet && std::fabs(hits[0].T - t) > 1e-4))
                wrong++;
        }
        EXPECT_GT(hitsExpected, 200u);
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(GmSphereSweeps, NearestOnlyKeepsTheEarlierOfEqualTimes)
{
    CSphere a(0.5f), b(0.5f);
    const GmSurfPlacement mover = Place(&a, At({-1.4f, 0, 0}), {1, 0, 0}), target = Place(&b, At({0, 0, 0}));
    CHits first;
    Sweep(GmSurf_SweepSphereSphere, mover, target, first);
    ASSERT_EQ(first.Count(), 1u);
    EXPECT_NEAR(first[0].T, 0.4f, 1e-5f);
    // A slot already holding that time is not replaced.
    CHits nearest(true, first[0].T);
    Sweep(GmSurf_SweepSphereSphere, mover, target, nearest);
    EXPECT_EQ(nearest[0].FeatureIndex, 0xDEADu);
    EXPECT_FALSE(nearest.Q.AnyHit);
}

TEST(GmSphereSweeps, MultiSpheresListEveryPairOrKeepTheNearest)
{
    GmSurfMultiSphere three, two;
    three.MaterialId = 1;
    two.MaterialId = 2;
    for (f32 y : {0.0f, 0.1f, 0.2f})
        three.AddSphere({0, y, 0}, 1);
    two.AddSphere({0, 0, 0}, 1);
    two.AddSphere({0, 0, 0.1f}, 1);
    CHits six;
    Sweep(GmSurf_SweepMultiSphereMultiSphere, Place(&three, At({0, 0, 0}), {1, 0, 0}), Place(&two, At({1, 0, 0})),
          six);
    ASSERT_EQ(six.Count(), 6u);
    for (u32 i = 0; i < 6; i++)
    {
        EXPECT_EQ(six[i].T, 0.0f);
        EXPECT_EQ(six[i].FeatureIndex, 0u); // the sub-sphere is not named
        EXPECT_EQ(six[i].MaterialId, 2);
    }

    // Sub-spheres placed by the full location: the multi-sphere turned a
    // quarter about x puts local y along world z.
    GmSurfMultiSphere falling;
    falling.AddSphere({0, 3, 0}, 0.5f); // world (0, 0, 3): T = 0.8
    falling.AddSphere({0, 2, 0}, 0.5f); // world (0, 0, 2): T = 0.4
    CSphere ground(0.5f);
    const GmSurfPlacement mover = Place(&falling, QuarterX({0, 0, 0}), {0, 0, -2.5f});
    CHits all, nearest(true);
    Sweep(GmSurf_SweepMultiSphereSphere, mover, Place(&ground, At({0, 0, 0})), all);
    Sweep(GmSurf_SweepMultiSphereSphere, mover, Place(&ground, At({0, 0, 0})), nearest);
    ASSERT_EQ(all.Count(), 2u);
    EXPECT_NEAR(all[0].T, 0.8f, 1e-5f);
    EXPECT_NEAR(all[1].T, 0.4f, 1e-5f);
    ASSERT_EQ(nearest.Count(), 1u);
    EXPECT_NEAR(nearest[0].T, 0.4f, 1e-5f);
    ExpectNear3(nearest[0].Point, {0, 0, 0.5f}, 1e-4f);

    // A sphere against the target's sub-spheres.
    CSphere ball(0.5f);
    CHits against;
    Sweep(GmSurf_SweepSphereMultiSphere, Place(&ball, At({0, 0, 4}), {0, 0, -4}), Place(&falling, QuarterX({0, 0, 0})),
          against);
    ASSERT_EQ(against.Count(), 2u);
    EXPECT_NEAR(against[0].T, 0.0f, 1e-5f);  // sub-sphere 0 at z = 3 already touches
    EXPECT_NEAR(against[1].T, 0.25f, 1e-5f); // sub-sphere 1 at z = 2
}

TEST(GmSphereSweeps, SphereEllipsoidPushesAtTheStartOrFindsTheFirstTouch)
{
    CSphere s(1);
    CEllipsoid e({2, 1, 1});
    // Overlapping by 0.5 along x: pushed back, hit at 0 whatever the motion.
    CHits start;
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({0, 0, 0}), {-3, 1, 0}), Place(&e, At({2.5f, 0, 0})), start);
    ASSERT_TRUE(start.Q.Pushed);
    ExpectNear3(start.Q.Push, {-0.5f, 0, 0});
    ASSERT_EQ(start.Count(), 1u);
    EXPECT_EQ(start[0].T, 0.0f);
    ExpectNear3(start[0].Normal, {-1, 0, 0});
    ExpectNear3(start[0].Point, {1, 0, 0});
    EXPECT_EQ(start[0].MaterialId, 5);

    // Reaching it during the step: the touch at x = -2.5 of the centre.
    s.Radius = 0.5f;
    CHits moving;
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({-5, 0, 0}), {10, 0, 0}), Place(&e, At({0, 0, 0})), moving);
    EXPECT_FALSE(moving.Q.Pushed);
    ASSERT_EQ(moving.Count(), 1u);
    EXPECT_GE(moving[0].T, 0.25f - 1e-6f);
    EXPECT_LE(moving[0].T, 0.25f + 1e-4f);
    ExpectNear3(moving[0].Normal, {-1, 0, 0});
    ExpectNear3(moving[0].Point, {-2, 0, 0}, 2e-3f);

    // A slow mover is still found (the touch at 0.5 after 0.002 units).
    CHits slow;
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({-2.501f, 0, 0}), {0.002f, 0, 0}), Place(&e, At({0, 0, 0})), slow);
    ASSERT_EQ(slow.Count(), 1u);
    EXPECT_NEAR(slow[0].T, 0.5f, 1e-3f);

    // Passing above it, and a start overlap beyond the bound, give no hit.
    CHits past;
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({-5, 1.6f, 0}), {10, 0, 0}), Place(&e, At({0, 0, 0})), past);
    EXPECT_TRUE(past.Nothing());
    CHits bounded(true, 0.0f);
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({0, 0, 0})), Place(&e, At({0, 0, 0})), bounded);
    EXPECT_FALSE(bounded.Q.AnyHit);
    // Coincident centres: pushed down by the full reach.
    ExpectNear3(bounded.Q.Push, {0, -1.5f, 0});

    CEllipsoid flat({2, 0, 1});
    CHits none;
    Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At({0, 0, 0})), Place(&flat, At({0, 0, 0})), none);
    EXPECT_TRUE(none.Nothing());
}

TEST(GmSphereSweeps, SphereEllipsoidFirstTouchAgreesWithSampling)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<f32> place(-4.0f, 4.0f), size(0.3f, 2.0f);
    u32 compared = 0;
    for (int n = 0; n < 300; n++)
    {
        const GmVec3 radii = {size(random), size(random), size(random)};
        const f32 r = size(random) * 0.5f;
        const GmVec3 start = {place(random), place(random), place(random)};
        const GmVec3 motion = GmVec3{place(random), place(random), place(random)} * 2.0f - start;
        if (EllipsoidOverlaps(start, r, {0, 0, 0}, radii))
            continue;
        int first = -1;
        for (int k = 0; k <= 1000 && first < 0; k++)
            if (EllipsoidOverlaps(start + motion * (k / 1000.0f), r, {0, 0, 0}, radii))
                first = k;
        CSphere s(r);
        CEllipsoid e(radii);
        CHits hits;
        Sweep(GmSurf_SweepSphereEllipsoid, Place(&s, At(start), motion), Place(&e, At({0, 0, 0})), hits);
        ASSERT_EQ(hits.Count(), first >= 0 ? 1u : 0u) << n;
        if (first < 0)
            continue;
        compared++;
        EXPECT_NEAR(hits[0].T, first / 1000.0f, 1.2e-3f) << n;
    }
    EXPECT_GT(compared, 30u);
}

TEST(GmSphereSweeps, SphereCylinderFacesAndRim)
{
    CSphere s(0.5f);
    CCylinder cylinder(1, 0.5f);
    const f32 h = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* Name;
        GmVec3 Start, Motion, TargetMotion;
        bool Hit;
        f32 T;
        GmVec3 Point, Normal;
    };
    const Case cases[] = {
        {"onto the cap", {0, 3, 0}, {0, -2, 0}, {0, 0, 0}, true, 0.75f, {0, 1, 0}, {0, 1, 0}},
        {"cap rising", {0, 3, 0}, {0, -1, 0}, {0, 1, 0}, true, 0.75f, {0, 1.75f, 0}, {0, 1, 0}},
        {"into the side", {3, 0, 0}, {-4, 0, 0}, {0, 0, 0}, true, 0.5f, {0.5f, 0, 0}, {1, 0, 0}},
        {"under the cap", {0, -3, 0}, {0, 2, 0}, {0, 0, 0}, true, 0.75f, {0, -1, 0}, {0, -1, 0}},
        // Clips only the grown cylinder's corner: every rim sample misses.
        {"past the rim", {0.45f, 1.95f, 0}, {1, -1, 0}, {0, 0, 0}, false, 0, {}, {}},
        // Not moving, already over the rim: one sample at the start.
        {"resting on the rim", {0.8f, 1.3f, 0}, {0, 0, 0}, {0, 0, 0}, true, 0, {0.5f, 1, 0}, {h, h, 0}},
        {"beside", {3, 0, 0}, {0, 0, 2}, {0, 0, 0}, false, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        CHits hits;
        Sweep(GmSurf_SweepSphereCylinder, Place(&s, At(c.Start), c.Motion), Place(&cylinder, At({0, 0, 0})), hits,
              c.TargetMotion);
        ASSERT_EQ(hits.Count(), c.Hit ? 1u : 0u) << c.Name;
        if (!c.Hit)
            continue;
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f) << c.Name;
        ExpectNear3(hits[0].Point, c.Point, 1e-4f);
        ExpectNear3(hits[0].Normal, c.Normal, 1e-4f);
        EXPECT_EQ(hits[0].MaterialId, 7);
    }
}

// A cylinder without height or radius, met in its corner only after the step
// (at 1.5): its rim has no distance left to search, and the negative distance
// gives no count of samples.
TEST(GmSphereSweeps, SphereCylinderMetInTheCornerAfterTheStep)
{
    CSphere point(0);
    CCylinder flat(1e-30f, 0);
    CHits hits;
    Sweep(GmSurf_SweepSphereCylinder, Place(&point, At({1, 0.5f, 1}), {0, 0, 0}), Place(&flat, At({0, 0, 0})), hits,
          {0, 0.5f, 0.5f});
    EXPECT_EQ(hits.Count(), 0u);
}

TEST(GmSphereSweeps, MultiSphereCylinderKeepsTheNearestSubSphere)
{
    GmSurfMultiSphere m;
    m.AddSphere({0, 2.1f, 0}, 0.5f); // T = 0.3
    m.AddSphere({0.2f, 1.9f, 0}, 0.5f); // T = 0.2
    CCylinder cylinder(1, 0.5f);
    CHits all, nearest(true);
    Sweep(GmSurf_SweepMultiSphereCylinder, Place(&m, At({0, 0, 0}), {0, -2, 0}), Place(&cylinder, At({0, 0, 0})), all);
    Sweep(GmSurf_SweepMultiSphereCylinder, Place(&m, At({0, 0, 0}), {0, -2, 0}), Place(&cylinder, At({0, 0, 0})),
          nearest);
    ASSERT_EQ(all.Count(), 2u);
    EXPECT_NEAR(all[0].T, 0.3f, 1e-5f);
    EXPECT_NEAR(all[1].T, 0.2f, 1e-5f);
    ASSERT_EQ(nearest.Count(), 1u);
    EXPECT_NEAR(nearest[0].T, 0.2f, 1e-5f);
    ExpectNear3(nearest[0].Point, {0.2f, 1, 0}, 1e-4f);
}

TEST(GmSphereSweeps, SphereCylinderFirstTouchAgreesWithSampling)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<f32> place(-3.0f, 3.0f), size(0.2f, 1.0f), angle(0.0f, 3.0f);
    u32 faces = 0, rims = 0;
    for (int n = 0; n < 400; n++)
    {
        const f32 H = size(random), R = size(random), r = size(random) * 0.5f;
        const GmIso4 l = Rotated(angle(random), angle(random), angle(random), {0, 0, 0});
        const GmVec3 a = l.rot.GetColumn(1);
        const GmVec3 start = {place(random), place(random), place(random)};
        const GmVec3 motion = GmVec3{place(random), place(random), place(random)} * 0.5f - start;
        if (CylinderDistance(start, {0, 0, 0}, a, H, R) <= r)
            continue;
        // The first sample touching the cylinder, and the first inside the
        // cylinder grown by r: where that one lies (beside a face, or in the
        // corner region) says whether the touch is exact or searched on the rim.
        int first = -1, grown = -1;
        GmVec3 grownAt = {};
        for (int k = 0; k <= 1000 && first < 0; k++)
        {
            const GmVec3 p = start + motion * (k / 1000.0f);
            const f32 w = GmVec3_Dot(a, p), radial = std::sqrt((p - a * w).LengthSq());
            if (grown < 0 && std::fabs(w) <= H + r && radial <= R + r)
                grown = k, grownAt = {std::fabs(w), radial, 0};
            if (CylinderDistance(p, {0, 0, 0}, a, H, R) <= r)
                first = k;
        }
        CSphere s(r);
        CCylinder cylinder(H, R);
        CHits hits;
        Sweep(GmSurf_SweepSphereCylinder, Place(&s, At(start), motion), Place(&cylinder, l), hits);
        const f32 len = std::sqrt(motion.LengthSq());
        if (hits.Count())
        {
            // None before: no hit earlier than the first touching sample,
            // allowing for a sample and the rim search's step length of 0.01.
            ASSERT_GE(first, 0) << n;
            EXPECT_GE(hits[0].T, first / 1000.0f - 2e-3f - 0.01f / len) << n;
        }
        if (first < 0)
            continue;
        const bool face = grownAt.x <= H - 0.01f || grownAt.y <= R - 0.01f;
        const bool corner = grownAt.x > H + 0.01f && grownAt.y > R + 0.01f;
        if (face)
        {
            faces++;
            ASSERT_EQ(hits.Count(), 1u) << n;
            EXPECT_NEAR(hits[0].T, first / 1000.0f, 2e-3f) << n;
        }
        else if (corner && hits.Count())
        {
            // On the rim at most one search step (a tenth of the search) late.
            rims++;
            EXPECT_LE(hits[0].T, first / 1000.0f + 0.1f + 2e-3f) << n;
        }
    }
    EXPECT_GT(faces, 20u);
    EXPECT_GT(rims, 2u);
}

TEST(GmSphereSweeps, NonFiniteInputsGiveNothing)
{
    CSphere s(1), nanSphere(QueryNaN);
    CCylinder cylinder(1, 1), infCylinder(QueryInf, 1);
    CEllipsoid e({1, 1, 1});
    struct Case {
        const char* Name;
        SweepFn Fn;
        GmSurfPlacement Mover, Target;
        GmVec3 TargetMotion;
    };
    const Case cases[] = {
        {"nan motion", GmSurf_SweepSphereSphere, Place(&s, At({-4, 0, 0}), {QueryNaN, 0, 0}), Place(&s, At({0, 0, 0})),
         {0, 0, 0}},
        {"nan radius", GmSurf_SweepSphereSphere, Place(&nanSphere, At({-4, 0, 0}), {4, 0, 0}),
         Place(&s, At({0, 0, 0})), {0, 0, 0}},
        {"inf target motion", GmSurf_SweepSphereEllipsoid, Place(&s, At({-4, 0, 0}), {4, 0, 0}),
         Place(&e, At({0, 0, 0})), {QueryInf, 0, 0}},
        {"inf height", GmSurf_SweepSphereCylinder, Place(&s, At({-4, 0, 0}), {4, 0, 0}),
         Place(&infCylinder, At({0, 0, 0})), {0, 0, 0}},
        {"nan place", GmSurf_SweepSphereCylinder, Place(&s, At({QueryNaN, 0, 0}), {4, 0, 0}),
         Place(&cylinder, At({0, 0, 0})), {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CHits hits;
        Sweep(c.Fn, c.Mover, c.Target, hits, c.TargetMotion);
        EXPECT_TRUE(hits.Nothing()) << c.Name;
    }

    // The rim search over a huge distance (the "past the rim" case scaled by
    // 1e8): its step count must be clamped before it becomes a count.
    CHits huge;
    CSphere large(0.5e8f);
    CCylinder wide(1e8f, 0.5e8f);
    Sweep(GmSurf_SweepSphereCylinder, Place(&large, At({0.45e8f, 1.95e8f, 0}), {1e8f, -1e8f, 0}),
          Place(&wide, At({0, 0, 0})), huge);
    EXPECT_TRUE(huge.Nothing());
}
