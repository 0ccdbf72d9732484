// Point distances to spheres and the shapes near a probe capsule:
// hand-computed cases, then gaps against points sampled along the probe.
#include "GmProximityQueries.h"
#include "GmQueryTestSupport.h"
#include "GmSurfCapsule.h"
#include "GmSurfCylinder.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius)
    {
        Radius = radius;
        MaterialId = 4;
    }
};

struct CCapsule : GmSurfCapsule {
    CCapsule(const GmVec3& origin, const GmVec3& direction, f32 length, f32 radius)
    {
        Origin = origin;
        Direction = direction;
        Length = length;
        Radius = radius;
        MaterialId = 6;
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

using ProximityFn = void (*)(const u32*, const GmCapsuleSegment*, f32, const GmSurfPlacement*, GmSurfProximityQuery*);

const GmCapsuleSegment XProbe = {{0, 0, 0}, {1, 0, 0}, 2};

// The records of one call in All mode.
struct CFound {
    CFastBuffer<GmSurfProximity> All;
    GmSurfProximityQuery Q;

    CFound(ProximityFn fn, f32 r, const GmSurfPlacement& shape, const GmCapsuleSegment& probe = XProbe,
           const u32* filter = nullptr)
    {
        Q.All = &All;
        fn(filter, &probe, r, &shape, &Q);
    }
};

void ExpectRecord(const CFound& found, f32 gap, const GmVec3& onShape, const GmVec3& onSegment, const char* name)
{
    ASSERT_EQ(found.All.Count, 1u) << name;
    EXPECT_EQ(found.Q.Found, 1u);
    EXPECT_NEAR(found.All[0].Distance, gap, 1e-5f) << name;
    ExpectNear3(found.All[0].PointOnShape, onShape);
    ExpectNear3(found.All[0].PointOnSegment, onSegment);
}

f32 SegmentPointDistance(const GmVec3& a, const GmVec3& b, const GmVec3& p)
{
    const GmVec3 d = b - a;
    const f32 t = std::clamp(GmVec3_Dot(p - a, d) / d.LengthSq(), 0.0f, 1.0f);
    return std::sqrt((a + d * t - p).LengthSq());
}

} // namespace

TEST(GmPointDistance, SpheresAndSubSpheres)
{
    CSphere s(1);
    const GmSurfPlacement at = Place(&s, At({0, 0, 0}));
    f32 distance = -1;
    GmVec3 direction = {9, 9, 9};
    const GmVec3 centre = {0, 0, 0}, far = {0, 5, 0};
    GmSurf_PointDistanceSphere(&centre, &at, &distance, &direction);
    EXPECT_EQ(distance, 0.0f);
    ExpectNear3(direction, {0, 0, 0});
    GmSurf_PointDistanceSphere(&far, &at, &distance, &direction);
    EXPECT_NEAR(distance, 4.0f, 1e-6f);
    ExpectNear3(direction, {0, -1, 0});
    // Within 1e-5 of the surface counts as on it.
    s.Radius = 1.999995f;
    const GmVec3 two = {2, 0, 0};
    GmSurf_PointDistanceSphere(&two, &at, &distance, &direction);
    EXPECT_EQ(distance, 0.0f);

    GmSurfMultiSphere m;
    const GmSurfPlacement multi = Place(&m, QuarterX({0, 0, 1}));
    direction = {9, 9, 9};
    GmSurf_PointDistanceMultiSphere(&centre, &multi, &distance, &direction);
    EXPECT_EQ(distance, 3.4028235e38f);
    ExpectNear3(direction, {9, 9, 9});
    // Two sub-spheres 3 away (local y is world z): the first of the tie speaks.
    m.AddSphere({0, 2, 0}, 1); // world (0, 0, 3)
    m.AddSphere({0, -4, 0}, 1); // world (0, 0, -3)
    m.AddSphere({0, 9, 0}, 1);
    GmSurf_PointDistanceMultiSphere(&centre, &multi, &distance, &direction);
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    ExpectNear3(direction, {0, 0, 1});

    // A NaN point leaves the outputs alone.
    const GmVec3 bad = {QueryNaN, 0, 0};
    distance = -1;
    GmSurf_PointDistanceSphere(&bad, &at, &distance, &direction);
    GmSurf_PointDistanceMultiSphere(&bad, &multi, &distance, &direction);
    EXPECT_EQ(distance, -1.0f);
}

TEST(GmCapsuleProximity, Spheres)
{
    CSphere s(1);
    const GmSurfPlacement beside = Place(&s, At({0.5f, 1.5f, 0}));
    // 1.5 from the segment: beyond r = 0.4 plus the radius, within 0.6.
    EXPECT_EQ(CFound(GmSurf_CapsuleProximitySphere, 0.4f, beside).All.Count, 0u);
    ExpectRecord(CFound(GmSurf_CapsuleProximitySphere, 0.6f, beside), 0.5f, {0.5f, 0.5f, 0}, {0.5f, 0, 0}, "beside");
    // Through the sphere: both points at the segment's point nearest the centre.
    ExpectRecord(CFound(GmSurf_CapsuleProximitySphere, 0.1f, Place(&s, At({0.5f, 0.3f, 0}))), 0, {0.5f, 0, 0},
                 {0.5f, 0, 0}, "through");
    // Beyond the end of the segment.
    ExpectRecord(CFound(GmSurf_CapsuleProximitySphere, 1, Place(&s, At({3.5f, 0, 0}))), 0.5f, {2.5f, 0, 0},
                 {2, 0, 0}, "end");
    const u32 filter = 4;
    EXPECT_EQ(CFound(GmSurf_CapsuleProximitySphere, 0.6f, beside, XProbe, &filter).All.Count, 0u);

    GmSurfMultiSphere m;
    m.AddSphere({0, 9, 0}, 1);
    m.AddSphere({0, 1.3f, 0}, 1);  // gap 0.3
    m.AddSphere({1, -1.2f, 0}, 1); // gap 0.2
    m.AddSphere({-1, -1.2f, 0}, 1); // gap 0.2 again: the earlier stays
    ExpectRecord(CFound(GmSurf_CapsuleProximityMultiSphere, 0.5f, Place(&m, At({0, 0, 0}))), 0.2f, {1, -0.2f, 0},
                 {1, 0, 0}, "multi");
}

TEST(GmCapsuleProximity, NearestModeDiffersBetweenTheFamilies)
{
    CSphere s(1);
    CCapsule c({0, 0, 0}, {0, 1, 0}, 2, 1);
    // Both shapes lie 0.5 from the probe; Nearest is preset to 0.1 with
    // nothing found yet.
    const GmSurfPlacement sphere = Place(&s, At({0.5f, 1.5f, 0})), capsule = Place(&c, At({0.5f, 1.5f, 0}));
    GmSurfProximity nearest = {0.1f, nullptr, {}, {}};
    GmSurfProximityQuery q;
    q.Nearest = &nearest;
    GmSurf_CapsuleProximitySphere(nullptr, &XProbe, 0.6f, &sphere, &q);
    EXPECT_EQ(q.Found, 1u);
    EXPECT_NEAR(nearest.Distance, 0.5f, 1e-5f);
    // Once found, an equal gap does not overwrite: the first stays.
    const GmSurfPlacement twin = Place(&s, At({0.5f, 1.5f, 0}));
    GmSurf_CapsuleProximitySphere(nullptr, &XProbe, 0.6f, &twin, &q);
    EXPECT_EQ(nearest.Placement, &sphere);

    nearest.Distance = 0.1f;
    GmSurfProximityQuery forCapsule;
    forCapsule.Nearest = &nearest;
    GmSurf_CapsuleProximityCapsule(nullptr, &XProbe, 0.6f, &capsule, &forCapsule);
    EXPECT_EQ(forCapsule.Found, 0u);
    EXPECT_EQ(nearest.Distance, 0.1f);

    // With both present the capsule fills Nearest, the sphere All.
    CFastBuffer<GmSurfProximity> all;
    nearest.Distance = 9;
    GmSurfProximityQuery both;
    both.Nearest = &nearest;
    both.All = &all;
    GmSurf_CapsuleProximityCapsule(nullptr, &XProbe, 0.6f, &capsule, &both);
    EXPECT_EQ(all.Count, 0u);
    EXPECT_NEAR(nearest.Distance, 0.5f, 1e-5f);
    GmSurf_CapsuleProximitySphere(nullptr, &XProbe, 0.6f, &sphere, &both);
    EXPECT_EQ(all.Count, 1u);
}

TEST(GmCapsuleProximity, CapsulesAndCylinders)
{
    CCapsule capsule({0, 0, 0}, {0, 1, 0}, 2, 0.5f);
    // Its axis runs from (3, -1, 0) to (3, 1, 0): 1 from the probe's end.
    const GmSurfPlacement upright = Place(&capsule, At({3, -1, 0}));
    ExpectRecord(CFound(GmSurf_CapsuleProximityCapsule, 0.6f, upright), 0.5f, {2.5f, 0, 0}, {2, 0, 0}, "capsule");
    EXPECT_EQ(CFound(GmSurf_CapsuleProximityCapsule, 0.4f, upright).All.Count, 0u);
    EXPECT_EQ(CFound(GmSurf_CapsuleProximityCapsule, 0.5f, upright).All.Count, 1u) << "a gap of exactly r counts";
    // Turned a quarter about x the same capsule runs along z, crossing the probe.
    const CFound crossing(GmSurf_CapsuleProximityCapsule, 0.1f, Place(&capsule, QuarterX({1, 0, -1})));
    ASSERT_EQ(crossing.All.Count, 1u);
    EXPECT_EQ(crossing.All[0].Distance, 0.0f);
    ExpectNear3(crossing.All[0].PointOnSegment, {1, 0, 0});
    // A point probe beside the capsule's axis: the same gap whatever its axis.
    const GmSurfPlacement atOrigin = Place(&capsule, At({0, -1, 0}));
    for (const GmVec3& axis : {GmVec3{0.6f, 0.8f, 0}, GmVec3{1, 0, 0}, GmVec3{0, 1, 0}})
        ExpectRecord(CFound(GmSurf_CapsuleProximityCapsule, 2, atOrigin, {{2, 0.5f, 0}, axis, 0}), 1.5f,
                     {0.5f, 0.5f, 0}, {2, 0.5f, 0}, "point probe");

    CCylinder cylinder(1, 0.5f);
    struct Case {
        const char* Name;
        GmIso4 Location;
        f32 Gap;
        GmVec3 OnShape, OnSegment;
    };
    const Case cases[] = {
        {"through the side", At({0, 0, 0}), 0, {0, 0, 0}, {0, 0, 0}},
        {"above the cap", At({0.1f, -1.3f, 0}), 0.3f, {0.1f, -0.3f, 0}, {0.1f, 0, 0}},
        {"beside", At({0, 0, 1.2f}), 0.7f, {0, 0, 0.7f}, {0, 0, 0}},
        {"past the rim", At({2.5f, -1.3f, 0}), std::sqrt(0.09f + 0.0f), {2, -0.3f, 0}, {2, 0, 0}},
        {"turned", QuarterX({0, 1.2f, 0}), 0.7f, {0, 0.7f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectRecord(CFound(GmSurf_CapsuleProximityCylinder, 1, Place(&cylinder, c.Location)), c.Gap, c.OnShape,
                     c.OnSegment, c.Name);
    // A probe whose point nearest the axis lies above the cap, past nothing,
    // while its other end is inside: it enters, at the point of it nearest
    // the axis between the caps.
    CCylinder wide(1, 1);
    const GmVec3 from = {0, 1.05f, 0}, to = {0.95f, 0.5f, 0};
    GmVec3 along = to - from;
    const f32 length = std::sqrt(along.LengthSq());
    along.Normalize();
    const GmCapsuleSegment entering = {(from + to) * 0.5f, along, length * 0.5f};
    const f32 t = 0.05f / 0.55f; // where it crosses the cap plane y = 1
    ExpectRecord(CFound(GmSurf_CapsuleProximityCylinder, 0.01f, Place(&wide, At({0, 0, 0})), entering), 0,
                 {0.95f * t, 1, 0}, {0.95f * t, 1, 0}, "entering past the cap");
    EXPECT_EQ(CFound(GmSurf_CapsuleProximityCylinder, 0.2f, Place(&cylinder, At({0, 0, 1.2f}))).All.Count, 0u);
    const u32 filter = 7;
    EXPECT_EQ(CFound(GmSurf_CapsuleProximityCylinder, 1, Place(&cylinder, At({0, 0, 0})), XProbe, &filter).All.Count,
              0u);
}

TEST(GmCapsuleProximity, GapsAgainstSampledProbePoints)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<f32> place(-3.0f, 3.0f), size(0.2f, 1.5f), angle(0.0f, 3.0f);
    u32 recorded[3] = {};
    for (int n = 0; n < 3000; n++)
    {
        GmVec3 axis = {place(random), place(random), place(random)};
        if (!axis.Normalize())
            continue;
        GmCapsuleSegment probe = {{place(random), place(random), place(random)}, axis, size(random)};
        if (n % 4 == 0)
            probe.HalfLength = 0; // a point probe (a sphere)
        const GmIso4 l = Rotated(angle(random), angle(random), angle(random), {place(random), 0, 0});
        const f32 radius = size(random) * 0.5f, extent = size(random), r = 1.5f;
        CSphere s(radius);
        CCapsule capsule({0, -extent, 0}, {0, 1, 0}, 2 * extent, radius);
        CCylinder cylinder(extent, radius);
        const u32 kind = n % 3;
        const GmVec3 a = l.rot.GetColumn(1), c = l.trans;
        // The true gap from a probe point to each shape's surface (0 inside).
        const auto gapAt = [&](const GmVec3& p) {
            if (kind == 0)
                return std::max(std::sqrt((p - c).LengthSq()) - radius, 0.0f);
            if (kind == 1)
                return std::max(SegmentPointDistance(c - a * extent, c + a * extent, p) - radius, 0.0f);
            const f32 w = GmVec3_Dot(a, p - c), radial = std::sqrt(((p - c) - a * w).LengthSq());
            const f32 dw = std::max(std::fabs(w) - extent, 0.0f), dr = std::max(radial - radius, 0.0f);
            return std::sqrt(dw * dw + dr * dr);
        };
        f32 sampled = 3.4e38f;
        for (int k = 0; k <= 1000; k++)
            sampled = std::min(sampled, gapAt(probe.Centre + probe.Axis * (probe.HalfLength * (k / 500.0f - 1.0f))));
        GmSurf* shapes[3] = {&s, &capsule, &cylinder};
        const ProximityFn fns[3] = {GmSurf_CapsuleProximitySphere, GmSurf_CapsuleProximityCapsule,
                                    GmSurf_CapsuleProximityCylinder};
        const CFound found(fns[kind], r, Place(shapes[kind], l), probe);
        // The round shapes' gaps are exact. The cylinder's is 0 for a probe
        // that enters it; apart, it is measured from the probe's point
        // nearest the axis: never below the true gap, but it may be above
        // it, even past r.
        if (found.All.Count == 0)
        {
            if (kind < 2)
            {
                EXPECT_GT(sampled, r - 1e-2f) << n;
            }
            EXPECT_GT(sampled, 0.0f) << n;
            continue;
        }
        recorded[kind]++;
        const GmSurfProximity& p = found.All[0];
        EXPECT_GE(p.Distance, sampled - 2e-3f) << n;
        if (sampled == 0.0f)
        {
            EXPECT_EQ(p.Distance, 0.0f) << n;
        }
        if (kind < 2)
        {
            EXPECT_NEAR(p.Distance, sampled, 2e-3f) << n;
        }
        // The segment point is where the gap is measured from; apart, the
        // shape point lies the gap away from it.
        EXPECT_LT(gapAt(p.PointOnSegment) - p.Distance, 2e-3f) << n;
        if (p.Distance > 0.0f)
        {
            EXPECT_NEAR(std::sqrt((p.PointOnShape - p.PointOnSegment).LengthSq()), p.Distance, 1e-3f) << n;
        }
    }
    EXPECT_GT(recorded[0], 150u);
    EXPECT_GT(recorded[1], 150u);
    EXPECT_GT(recorded[2], 150u);
}

TEST(GmCapsuleProximity, NonFiniteInputsGiveNothing)
{
    CSphere s(1);
    CCylinder inf(QueryInf, 1);
    const GmCapsuleSegment nanProbe = {{QueryNaN, 0, 0}, {1, 0, 0}, 1};
    EXPECT_EQ(CFound(GmSurf_CapsuleProximitySphere, 5, Place(&s, At({0, 0, 0})), nanProbe).All.Count, 0u);
    EXPECT_EQ(CFound(GmSurf_CapsuleProximitySphere, QueryNaN, Place(&s, At({0, 0, 0}))).All.Count, 0u);
    EXPECT_EQ(CFound(GmSurf_CapsuleProximityCylinder, 5, Place(&inf, At({0, 0, 0}))).All.Count, 0u);
    EXPECT_EQ(CFound(GmSurf_CapsuleProximitySphere, 5, Place(&s, At({0, QueryInf, 0}))).All.Count, 0u);
}
