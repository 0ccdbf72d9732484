// Segments cast at spheres, multi-spheres, ellipsoids and cylinders:
// hand-computed cases, then first hits against the segment sampled in
// thousandths.
#include "GmQueryTestSupport.h"
#include "GmSegmentCasts.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The three shapes below carry different surface ids (4, 5 and 7), so the id RunCases expects also
// shows that a hit's MaterialId was taken from the surface that was cast at.
struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius)
    {
        Radius = radius;
        MaterialId = 4;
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

using CastFn = void (*)(const u32*, const GmSegment*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*);

// Turns values into the pointers a cast routine takes. Hits go into the caller's CHits, so two
// casts into the same one would share its state. The target moves through targetMotion alone: the
// placements built in these tests leave their own Motion at zero.
void Cast(CastFn fn, const GmVec3& origin, const GmVec3& delta, const GmSurfPlacement& target, CHits& hits,
          const GmVec3& targetMotion = {0, 0, 0}, const u32* filter = nullptr)
{
    const GmSegment segment = {origin, delta};
    fn(filter, &segment, &target, &targetMotion, &hits.Q);
}

// Delta is the whole displacement, not a direction, and T is the fraction of it covered at the
// hit: from x = -5 with Delta 10, meeting the surface at x = -1 gives T = 4 / 10 = 0.4. When Hit
// is false, T, Point and Normal are not read.
struct SCastCase {
    const char* Name;
    GmVec3 Origin, Delta, TargetMotion;
    bool Hit;
    f32 T;
    GmVec3 Point, Normal;
};

// Each case must give exactly one hit or none. A failed ASSERT returns from this function only:
// the remaining cases of the list are skipped, while the calling test goes on with its next
// statement.
void RunCases(CastFn fn, const GmSurfPlacement& target, std::initializer_list<SCastCase> cases, u8 materialId)
{
    for (const SCastCase& c : cases)
    {
        // A fresh all-hits query for each case, so that Count() is the number of hits of this cast
        // alone.
        CHits hits;
        Cast(fn, c.Origin, c.Delta, target, hits, c.TargetMotion);
        ASSERT_EQ(hits.Count(), c.Hit ? 1u : 0u) << c.Name;
        if (!c.Hit)
            continue;
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f) << c.Name;
        ExpectNear3(hits[0].Point, c.Point, 1e-4f);
        ExpectNear3(hits[0].Normal, c.Normal, 1e-4f);
        EXPECT_EQ(hits[0].MaterialId, materialId) << c.Name;
        EXPECT_EQ(hits[0].FeatureIndex, 0u) << c.Name;
    }
}

// Brings the point into the ellipsoid's frame and divides by the radii, which turns the surface
// into the unit sphere. With radii (2, 1, 1), the point (1, 0, 0) becomes (0.5, 0, 0), whose
// squared length 0.25 is inside. The surface itself counts as inside, and no radius may be 0.
bool InsideEllipsoid(const GmVec3& p, const GmIso4& l, const GmVec3& radii)
{
    // The transposed rotation undoes the rotation because its matrix is orthonormal. The
    // translation has to come off first, as it is applied last on the way out.
    const GmVec3 q = l.rot.TransformTransposed(p - l.trans);
    return GmVec3{q.x / radii.x, q.y / radii.y, q.z / radii.z}.LengthSq() <= 1.0f;
}

bool InsideCylinder(const GmVec3& p, const GmIso4& l, f32 H, f32 R)
{
    // Column 1 is where the location sends local y, the cylinder's axis. It has unit length, so w
    // is the signed height along the axis, and taking a * w away leaves the offset from the axis
    // to compare with R.
    const GmVec3 a = l.rot.GetColumn(1);
    const f32 w = GmVec3_Dot(a, p - l.trans);
    return std::fabs(w) <= H && ((p - l.trans) - a * w).LengthSq() <= R * R;
}

} // namespace

TEST(GmSegmentCasts, Sphere)
{
    CSphere s(1);
    RunCases(GmSurf_SegmentCastSphere, Place(&s, At({0, 0, 0})),
             {
                 {"through", {-5, 0, 0}, {10, 0, 0}, {0, 0, 0}, true, 0.4f, {-1, 0, 0}, {-1, 0, 0}},
                 {"start inside", {0.5f, 0, 0}, {5, 0, 0}, {0, 0, 0}, true, 0, {0.5f, 0, 0}, {1, 0, 0}},
                 {"too short", {-5, 0, 0}, {4 / 1.2f, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
                 {"ends on it", {-5, 0, 0}, {4, 0, 0}, {0, 0, 0}, true, 1, {-1, 0, 0}, {-1, 0, 0}},
                 {"tangent", {-5, 1, 0}, {10, 0, 0}, {0, 0, 0}, true, 0.5f, {0, 1, 0}, {0, 1, 0}},
                 // The sphere moves as the point does: w = 0, no root.
                 {"moving along", {-5, 0, 0}, {10, 0, 0}, {10, 0, 0}, false, 0, {}, {}},
                 // Moving towards the point: met earlier; the normal from where it is.
                 {"moving target", {-5, 0, 0}, {10, 0, 0}, {-2, 0, 0}, true, 1.0f / 3, {-5 + 10.0f / 3, 0, 0},
                  {-1, 0, 0}},
                 {"zero length outside", {-5, 0, 0}, {0, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
                 {"zero length inside", {0, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}, true, 0, {0, 0.5f, 0}, {0, 1, 0}},
                 {"behind", {5, 0, 0}, {10, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
             },
             4);
    // The filter names the sphere's surface id.
    const u32 filter = 4;
    CHits filtered;
    Cast(GmSurf_SegmentCastSphere, {-5, 0, 0}, {10, 0, 0}, Place(&s, At({0, 0, 0})), filtered, {0, 0, 0}, &filter);
    // The same cast hits at T = 0.4 in the "through" case, so only the filter can have removed the
    // hit here.
    EXPECT_TRUE(filtered.Nothing());
}

TEST(GmSegmentCasts, MultiSphereNamesTheSubSphere)
{
    GmSurfMultiSphere m;
    m.MaterialId = 2;
    m.AddSphere({0, 5, 0}, 0.5f);
    m.AddSphere({2, 0, 0}, 0.5f);  // on the path, farther
    m.AddSphere({0, -5, 0}, 0.5f);
    m.AddSphere({-2, 0, 0}, 0.5f); // on the path, first
    CHits all, nearest(true);
    // The all-hits query reports in sub-sphere order, not in order of time. Sphere 1 is entered at
    // x = 1.5, T = 6.5 / 10 = 0.65, and comes before sphere 3, entered at x = -2.5, T = 2.5 / 10 =
    // 0.25. The nearest-only query must therefore replace its first find with the later, nearer
    // one.
    Cast(GmSurf_SegmentCastMultiSphere, {-5, 0, 0}, {10, 0, 0}, Place(&m, At({0, 0, 0})), all);
    Cast(GmSurf_SegmentCastMultiSphere, {-5, 0, 0}, {10, 0, 0}, Place(&m, At({0, 0, 0})), nearest);
    ASSERT_EQ(all.Count(), 2u);
    EXPECT_EQ(all[0].FeatureIndex, 1u);
    EXPECT_NEAR(all[0].T, 0.65f, 1e-5f);
    EXPECT_EQ(all[1].FeatureIndex, 3u);
    EXPECT_NEAR(all[1].T, 0.25f, 1e-5f);
    ASSERT_EQ(nearest.Count(), 1u);
    EXPECT_EQ(nearest[0].FeatureIndex, 3u);
    EXPECT_EQ(nearest[0].MaterialId, 2);
}

TEST(GmSegmentCasts, Ellipsoid)
{
    CEllipsoid e({2, 1, 1});
    RunCases(GmSurf_SegmentCastEllipsoid, Place(&e, At({0, 0, 0})),
             {
                 {"along x", {-5, 0, 0}, {10, 0, 0}, {0, 0, 0}, true, 0.3f, {-2, 0, 0}, {-1, 0, 0}},
                 {"along y", {0, -5, 0}, {0, 10, 0}, {0, 0, 0}, true, 0.4f, {0, -1, 0}, {0, -1, 0}},
                 {"start inside", {1, 0, 0}, {10, 0, 0}, {0, 0, 0}, true, 0, {1, 0, 0}, {1, 0, 0}},
                 {"beside", {-5, 1.1f, 0}, {10, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
             },
             5);
    // Turned a quarter about x, its local y radius lies along world z.
    CEllipsoid turned({1, 2, 1});
    // The radius of 2 now lies along z, so the surface is met at z = -2 after 3 of the 10 units.
    // Left unturned, the radius there would be 1 and T would be 0.4.
    RunCases(GmSurf_SegmentCastEllipsoid, Place(&turned, QuarterX({0, 0, 0})),
             {{"turned", {0, 0, -5}, {0, 0, 10}, {0, 0, 0}, true, 0.3f, {0, 0, -2}, {0, 0, -1}}}, 5);
    // Both flat ellipsoids are crossed through their centre along the thin axis, and still no hit
    // is expected. The radius of 1e-6 is tried in y and in z, so that a check of a single axis
    // would not pass.
    CEllipsoid flat({2, 1e-6f, 1});
    RunCases(GmSurf_SegmentCastEllipsoid, Place(&flat, At({0, 0, 0})),
             {{"flat", {0, -5, 0}, {0, 10, 0}, {0, 0, 0}, false, 0, {}, {}}}, 5);
    CEllipsoid flatInZ({2, 1, 1e-6f});
    RunCases(GmSurf_SegmentCastEllipsoid, Place(&flatInZ, At({0, 0, 0})),
             {{"flat in z", {0, 0, -5}, {0, 0, 10}, {0, 0, 0}, false, 0, {}, {}}}, 5);
}

TEST(GmSegmentCasts, Cylinder)
{
    CCylinder c(1, 0.5f);
    RunCases(GmSurf_SegmentCastCylinder, Place(&c, At({0, 0, 0})),
             {
                 // Parallel to the axis, in through the top cap.
                 {"down the axis", {0.2f, 5, 0}, {0, -10, 0}, {0, 0, 0}, true, 0.4f, {0.2f, 1, 0}, {0, 1, 0}},
                 {"up the axis", {0.2f, -5, 0}, {0, 10, 0}, {0, 0, 0}, true, 0.4f, {0.2f, -1, 0}, {0, -1, 0}},
                 {"parallel outside", {0.6f, 5, 0}, {0, -10, 0}, {0, 0, 0}, false, 0, {}, {}},
                 {"side", {3, 0, 0}, {-6, 0, 0}, {0, 0, 0}, true, 2.5f / 6, {0.5f, 0, 0}, {1, 0, 0}},
                 {"beside", {3, 0, 1}, {-6, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
                 // Slanted through the bottom cap at T = 0.5, x = 0.15.
                 {"slanted cap", {0.1f, -3, 0}, {0.1f, 4, 0}, {0, 0, 0}, true, 0.5f, {0.15f, -1, 0}, {0, -1, 0}},
                 {"slanted top cap", {0.1f, 3, 0}, {0.1f, -4, 0}, {0, 0, 0}, true, 0.5f, {0.15f, 1, 0}, {0, 1, 0}},
                 {"above the caps", {-3, 2, 0}, {6, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
                 // The cylinder moving towards the point: the point stays in
                 // the cylinder's starting frame.
                 {"moving", {3, 0, 0}, {-3, 0, 0}, {3, 0, 0}, true, 2.5f / 6, {0.5f, 0, 0}, {1, 0, 0}},
                 {"too short", {3, 0, 0}, {-2, 0, 0}, {0, 0, 0}, false, 0, {}, {}},
             },
             7);
    // Turned a quarter about x: the axis lies along world z.
    RunCases(GmSurf_SegmentCastCylinder, Place(&c, QuarterX({0, 0, 0})),
             {{"turned", {0, 0, 5}, {0, 0, -10}, {0, 0, 0}, true, 0.4f, {0, 0, 1}, {0, 0, 1}}}, 7);

    // A time equal to the bound is accepted; the filter is not consulted.
    CHits first;
    Cast(GmSurf_SegmentCastCylinder, {3, 0, 0}, {-6, 0, 0}, Place(&c, At({0, 0, 0})), first);
    ASSERT_EQ(first.Count(), 1u);
    // Starts item 0 at the very time the same cast has just given. Were the bound compared
    // strictly, the repeated cast would leave AnyHit at 0.
    CHits bounded(true, first[0].T);
    // This is the cylinder's own surface id, the kind of match that makes the sphere cast above
    // drop its hit.
    const u32 filter = 7;
    Cast(GmSurf_SegmentCastCylinder, {3, 0, 0}, {-6, 0, 0}, Place(&c, At({0, 0, 0})), bounded, {0, 0, 0}, &filter);
    EXPECT_TRUE(bounded.Q.AnyHit);
    // Item 0 started with feature index 0xDEAD, so 0 shows that the record was written and not
    // just flagged.
    EXPECT_EQ(bounded[0].FeatureIndex, 0u);
}

// Walks each segment in 1001 samples and takes the first one inside the shape as the reference.
// The cast must report a time between that sample and the one before it.
TEST(GmSegmentCasts, FirstHitsAgreeWithSampling)
{
    // The fixed seed repeats the same sequence in each run, so the n printed by a failure can be
    // found again.
    std::mt19937 random(21);
    std::uniform_real_distribution<f32> place(-4.0f, 4.0f), size(0.3f, 1.5f), angle(0.0f, 3.0f);
    u32 compared = 0;
    for (int n = 0; n < 600; n++)
    {
        const GmIso4 l = Rotated(angle(random), angle(random), angle(random), {place(random) * 0.2f, 0, 0});
        const GmVec3 origin = {place(random), place(random), place(random)};
        // Aims at a point within 1.2 of the world origin on each axis, while the shape's centre is
        // at most 0.8 from it along x. Free end points would miss far more often and leave little
        // to compare.
        const GmVec3 delta = GmVec3{place(random), place(random), place(random)} * 0.3f - origin;
        const GmVec3 radii = {size(random), size(random), size(random)};
        CEllipsoid e(radii);
        // The three radii are shared out: x and y serve as the cylinder's half height and radius,
        // z as the sphere's radius. All three shapes are built each time, and n % 3 picks the one
        // used, both in the inside test and in the cast.
        CCylinder c(radii.x, radii.y);
        CSphere s(radii.z);
        const bool ellipsoid = n % 3 == 0, cylinder = n % 3 == 1;
        const auto inside = [&](const GmVec3& p) {
            if (ellipsoid)
                return InsideEllipsoid(p, l, radii);
            if (cylinder)
                return InsideCylinder(p, l, radii.x, radii.y);
            return (p - l.trans).LengthSq() <= radii.z * radii.z;
        };
        // A start inside would give T = 0 with nothing to search for. Skipping it also means that
        // sample 0 is outside, so a found sample has k of at least 1 and an outside sample before
        // it.
        if (inside(origin))
            continue;
        int first = -1;
        for (int k = 0; k <= 1000 && first < 0; k++)
            if (inside(origin + delta * (k / 1000.0f)))
                first = k;
        CHits hits;
        const GmSurfPlacement target = Place(ellipsoid ? static_cast<GmSurf*>(&e) : cylinder ? static_cast<GmSurf*>(&c)
                                                                                             : static_cast<GmSurf*>(&s),
                                             l);
        Cast(ellipsoid ? GmSurf_SegmentCastEllipsoid : cylinder ? GmSurf_SegmentCastCylinder : GmSurf_SegmentCastSphere,
             origin, delta, target, hits);
        // (A graze between two samples may be found without one.)
        if (first < 0)
            continue;
        compared++;
        ASSERT_EQ(hits.Count(), 1u) << n;
        // With first = 412, sample 411 was outside and 412 inside, so the entry lies between 0.411
        // and 0.412. The upper limit has only a rounding allowance; the lower one is a full sample
        // step down.
        EXPECT_LE(hits[0].T, first / 1000.0f + 1e-5f) << n;
        EXPECT_GE(hits[0].T, first / 1000.0f - 1e-3f) << n;
    }
    // Keeps the test from passing emptily: if the ranges above were changed so that most segments
    // missed or started inside, the loop would skip them without a failure.
    EXPECT_GT(compared, 100u);
}

TEST(GmSegmentCasts, NonFiniteInputsGiveNothing)
{
    CSphere s(1), nanSphere(QueryNaN);
    CCylinder c(1, 1);
    // The infinite radius is in y while the segment runs along x, so the bad value is not on the
    // path of the cast. The NaN motion and NaN place cases below are also in y.
    CEllipsoid e({1, QueryInf, 1});
    struct Case {
        const char* Name;
        CastFn Fn;
        GmVec3 Origin, Delta;
        GmSurfPlacement Target;
        GmVec3 TargetMotion;
    };
    // Each case spoils one input and keeps the others finite. The placements hold pointers to the
    // shapes above, which must outlive this table.
    const Case cases[] = {
        {"nan origin", GmSurf_SegmentCastSphere, {QueryNaN, 0, 0}, {10, 0, 0}, Place(&s, At({0, 0, 0})), {0, 0, 0}},
        {"inf delta", GmSurf_SegmentCastCylinder, {-5, 0, 0}, {QueryInf, 0, 0}, Place(&c, At({0, 0, 0})), {0, 0, 0}},
        {"nan radius", GmSurf_SegmentCastSphere, {-5, 0, 0}, {10, 0, 0}, Place(&nanSphere, At({0, 0, 0})), {0, 0, 0}},
        {"inf radius", GmSurf_SegmentCastEllipsoid, {-5, 0, 0}, {10, 0, 0}, Place(&e, At({0, 0, 0})), {0, 0, 0}},
        {"nan motion", GmSurf_SegmentCastCylinder, {-5, 0, 0}, {10, 0, 0}, Place(&c, At({0, 0, 0})), {0, QueryNaN, 0}},
        {"nan place", GmSurf_SegmentCastCylinder, {-5, 0, 0}, {10, 0, 0}, Place(&c, At({0, QueryNaN, 0})), {0, 0, 0}},
    };
    for (const Case& k : cases)
    {
        CHits hits;
        Cast(k.Fn, k.Origin, k.Delta, k.Target, hits, k.TargetMotion);
        // Stricter than a zero count: AnyHit and Pushed must be unset as well as the buffer empty.
        EXPECT_TRUE(hits.Nothing()) << k.Name;
    }
}
