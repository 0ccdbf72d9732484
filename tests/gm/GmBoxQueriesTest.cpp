// The box's queries: box against box over the 15 axes, segment casts by slabs,
// and spheres swept at the box's 12 triangles (also against sampling).
#include "GmBoxQueries.h"
#include "GmBoxTriangles.h"
#include "GmQueryTestSupport.h"
#include "GmSurfBox.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <gtest/gtest.h>

namespace {

// A box ready for queries in one expression. The second vector holds half sizes, so {0.5, 0.5,
// 0.5} is a unit cube, and the default material 6 is what the segment casts expect to find in
// their hits.
struct CBox : GmSurfBox {
    CBox(const GmVec3& centre, const GmVec3& half, u8 materialId = 6)
    {
        Box = {centre, half};
        MaterialId = materialId;
    }
};

struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius) { Radius = radius; }
};

// Casts without a filter. The segment is an origin and a delta, so its end is origin + delta and a
// hit's T is a fraction of that delta. Hits keep the address of the target placement, which must
// therefore outlive them.
void Cast(const GmVec3& origin, const GmVec3& delta, const GmSurfPlacement& target, CHits& hits,
          const GmVec3& targetMotion = {0, 0, 0})
{
    const GmSegment segment = {origin, delta};
    GmSurf_SegmentCastBox(nullptr, &segment, &target, &targetMotion, &hits.Q);
}

} // namespace

TEST(GmBoxQueries, TrianglesFaceOutwardsAndFlatBoxesSkipTheirFirst)
{
    GmBoxTriangles t;
    t.Build({{1, 2, 3}, {0.5f, 1, 2}});
    for (u32 i = 0; i < 12; i++)
    {
        ASSERT_TRUE(t.HasPlane[i]);
        const GmVec3 centre = {1, 2, 3};
        // Outward means that the normal points the same way as the step from the centre to a
        // vertex. The next check puts a second vertex on the plane: normal · vertex + offset = 0.
        EXPECT_GT(GmVec3_Dot(t.Planes[i].Normal, *t.Vertex(i, 0) - centre), 0.0f) << i;
        EXPECT_NEAR(GmVec3_Dot(t.Planes[i].Normal, *t.Vertex(i, 1)) + t.Planes[i].Offset, 0.0f, 1e-5f);
    }
    GmBoxTriangles flat;
    // With no height in y, the four triangles of the x faces, 0 to 3, have no area and so no
    // normal of their own. The y faces are 4 to 7 and keep theirs, the lower one first; the z
    // faces are 8 to 11.
    flat.Build({{0, 0, 0}, {1, 0, 1}});
    // The x faces have no height: before them there is no plane to borrow.
    for (u32 i = 0; i < 4; i++)
        EXPECT_FALSE(flat.HasPlane[i]) << i;
    ASSERT_TRUE(flat.HasPlane[4]);
    ExpectNear3(flat.Planes[4].Normal, {0, -1, 0});
    // The z faces come after the top: they borrow its plane.
    ASSERT_TRUE(flat.HasPlane[8]);
    ExpectNear3(flat.Planes[8].Normal, {0, 1, 0});
}

// The centres are 0.8 apart in x with half sizes of 0.5, so the depth there is 0.5 + 0.5 - 0.8 =
// 0.2, against 1 in y and z. The contact takes x, the least.
TEST(GmBoxQueries, BoxBoxContactAtTheAxisOfLeastDepth)
{
    CBox a({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 3), b({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 8);
    GmSurfPlacement pa = Place(&a, At({1, 1, 1})), pb = Place(&b, At({1.8f, 1, 1}));
    CContacts contacts;
    GmSurf_ContactBoxBox(&pa, &pb, &contacts.Q);
    ASSERT_EQ(contacts.Count(), 1u);
    const GmSurfContact& c = contacts[0];
    ExpectNear3(c.Penetration, {-0.2f, 0, 0});
    ExpectNear3(c.Normal, {-1, 0, 0});
    // A reaches up to x = 1.5 and B starts at 1.3; both points lie in the middle of that overlap,
    // at 1.4.
    ExpectNear3(c.PointA, {1.4f, 1, 1});
    ExpectNear3(c.PointB, {1.4f, 1, 1});
    EXPECT_EQ(c.FeatureIndex, 1u);
    ExpectNear3(c.FeatureNormal, {-1, 0, 0});
    EXPECT_EQ(c.MaterialIdA, 3);
    EXPECT_EQ(c.MaterialIdB, 8);
    EXPECT_EQ(c.PlacementA, &pa);

    // Reversed through the table: seen from the other box.
    GmSurf_InitPairTables();
    CContacts reversed;
    // The table is flat, with the first shape's type as row and the second's as column. Passing pb
    // first swaps the roles, so the normal turns round.
    GmSurf_ContactTable[GmSurfType_Box * GmSurfType_Count + GmSurfType_Box](&pb, &pa, &reversed.Q);
    ASSERT_EQ(reversed.Count(), 1u);
    ExpectNear3(reversed[0].Normal, {1, 0, 0});

    // A box off its origin and a rotated one: B's centre 0.9 along A's x.
    CBox offset({2, 0, 0}, {0.5f, 0.5f, 0.5f});
    // The box centre (2, 0, 0) and the placement at x = -2 cancel, since a quarter turn about x
    // leaves x alone. The centres are then 0.9 apart and the depth is 0.1. Leaving out the box's
    // own centre would find them far apart.
    GmSurfPlacement po = Place(&offset, QuarterX({-2, 0, 0.1f})), pr = Place(&b, QuarterX({0.9f, 0, 0}));
    CContacts turned;
    GmSurf_ContactBoxBox(&po, &pr, &turned.Q);
    ASSERT_EQ(turned.Count(), 1u);
    ExpectNear3(turned[0].Penetration, {-0.1f, 0, 0});
}

TEST(GmBoxQueries, BoxPairsWithoutContact)
{
    CBox a({0, 0, 0}, {0.5f, 0.5f, 0.5f}), zero({0, 0, 0}, {0, 0, 0});
    struct SCase {
        const char* Name;
        GmSurfBox* B;
        GmIso4 At;
    };
    // In the first case the distance 1.2 exceeds the summed half sizes of 1. Zero boxes give no
    // usable axis, and with NaN no comparison holds; both must end as no contact and not as a
    // contact of undefined depth.
    const SCase cases[] = {
        {"1.2 apart", &a, At({1.2f, 0, 0})},
        {"zero boxes at one place: every axis skipped", &zero, At({0, 0, 0})},
        {"NaN place", &a, At({QueryNaN, 0, 0})},
    };
    for (const SCase& c : cases)
    {
        // The case's box serves as both partners; only the second placement moves.
        GmSurfPlacement pa = Place(c.B, At({0, 0, 0})), pb = Place(c.B, c.At);
        CContacts contacts;
        GmSurf_ContactBoxBox(&pa, &pb, &contacts.Q);
        EXPECT_EQ(contacts.Q.Touching, 0u) << c.Name;
        EXPECT_EQ(contacts.Count(), 0u) << c.Name;
    }
    GmSurfPlacement pa = Place(&a, At({0, 0, 0})), pb = Place(&a, At({0.8f, 0, 0}));
    // Built with false, the query is a yes or no question: the overlap of 0.2 sets Touching and
    // marks the query as decided.
    CContacts question(false);
    GmSurf_ContactBoxBox(&pa, &pb, &question.Q);
    EXPECT_EQ(question.Q.Touching, 1u);
    EXPECT_EQ(question.Q.Decided, 1u);
}

TEST(GmBoxQueries, SegmentCasts)
{
    CBox unit({0, 0, 0}, {0.5f, 0.5f, 0.5f}), far({10, 0, 0}, {1, 1, 1});
    struct SCase {
        const char* Name;
        GmSurfBox* Box;
        GmIso4 Location;
        GmVec3 Origin, Delta;
        f32 T; // -1: no hit
        GmVec3 Point, Normal;
    };
    // T is the way to the entered face over the delta: from -2 to -0.5 is 1.5 of 4, or 0.375; from
    // 0 to 9 is 9 of 20, or 0.45; from 3 down to 0.5 is 2.5 of 5, or 0.5. A start inside gives T =
    // 0 and a normal against the motion. Without motion the nearest face counts: from (0.1, 0.3,
    // -0.2) the faces are 0.4, 0.2 and 0.3 away, so y wins.
    const SCase cases[] = {
        {"at the lower x face", &unit, At({0, 0, 0}), {-2, 0, 0}, {4, 0, 0}, 0.375f, {-0.5f, 0, 0}, {-1, 0, 0}},
        {"a box off its origin", &far, At({0, 0, 0}), {0, 0, 0}, {20, 0, 0}, 0.45f, {9, 0, 0}, {-1, 0, 0}},
        {"upper y face of a turned box", &unit, QuarterX({0, 0, 0}), {0.2f, 0.1f, 3}, {0, 0, -5}, 0.5f,
         {0.2f, 0.1f, 0.5f}, {0, 0, 1}},
        {"starting inside", &unit, At({0, 0, 0}), {0.1f, 0, 0}, {0, 2, 0}, 0, {0.1f, 0, 0}, {0, -1, 0}},
        {"inside without motion: the nearest face", &unit, At({0, 0, 0}), {0.1f, 0.3f, -0.2f}, {0, 0, 0}, 0,
         {0.1f, 0.3f, -0.2f}, {0, 1, 0}},
        {"pointing away", &unit, At({0, 0, 0}), {-2, 0, 0}, {-4, 0, 0}, -1, {}, {}},
        {"ending before", &unit, At({0, 0, 0}), {-2, 0, 0}, {1, 0, 0}, -1, {}, {}},
        {"passing beside", &unit, At({0, 0, 0}), {-2, 0.6f, 0}, {4, 0, 0}, -1, {}, {}},
        {"zero length outside", &unit, At({0, 0, 0}), {-2, 0, 0}, {0, 0, 0}, -1, {}, {}},
        {"NaN delta", &unit, At({0, 0, 0}), {-2, 0, 0}, {QueryNaN, 0, 0}, -1, {}, {}},
        {"infinite origin", &unit, At({0, 0, 0}), {-QueryInf, 0, 0}, {4, 0, 0}, -1, {}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const GmSurfPlacement target = Place(c.Box, c.Location);
        CHits hits(true);
        Cast(c.Origin, c.Delta, target, hits);
        // A negative T marks the misses; their Point and Normal are left empty and are not
        // compared.
        if (c.T < 0)
        {
            EXPECT_TRUE(hits.Nothing());
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-6f);
        ExpectNear3(hits[0].Point, c.Point);
        ExpectNear3(hits[0].Normal, c.Normal);
        EXPECT_EQ(hits[0].MaterialId, 6);
        EXPECT_EQ(hits[0].FeatureIndex, 0u) << "written, not left as the record held it";
        EXPECT_EQ(hits[0].Placement, &target);
    }

    // The relative motion of a moving box, and the bound of nearest-only.
    const GmSurfPlacement target = Place(&unit, At({0, 0, 0}));
    CHits moving;
    // The segment moves by +2 and the box by -2, so the relative delta is 4 and T is 0.375 as
    // before. The point is -2 + 0.375 * 2 = -1.25, which is also where the moving face has got to:
    // -0.5 - 0.375 * 2.
    Cast({-2, 0, 0}, {2, 0, 0}, target, moving, {-2, 0, 0});
    ASSERT_EQ(moving.Count(), 1u);
    EXPECT_NEAR(moving[0].T, 0.375f, 1e-6f);
    ExpectNear3(moving[0].Point, {-1.25f, 0, 0}); // along the segment's own delta
    // The bound equals the T this cast would give. A hit must be strictly nearer than the bound,
    // so none is recorded.
    CHits bounded(true, 0.375f);
    Cast({-2, 0, 0}, {4, 0, 0}, target, bounded);
    EXPECT_FALSE(bounded.Q.AnyHit);
}

// A sweep has two separate results: a hit with its time, and a push out of an overlap that exists
// at the start. Either can occur without the other, so each case states both.
TEST(GmBoxQueries, SphereSweepsAtTheTriangles)
{
    CBox box({0, 0, 0}, {1, 1, 1}, 5), flat({0, 0, 0}, {1, 0, 1}, 5);
    CSphere sphere(0.5f);
    struct SCase {
        const char* Name;
        GmSurfBox* Box;
        GmVec3 From, Motion;
        f32 T;
        GmVec3 Normal;
        bool Pushed;
    };
    // Onto the top the centre stops at y = 1.5, after 0.5 of 3. Onto the flat box it stops at 0.5,
    // after 1.5 of 3. At the edge (1, 1) the centre stops 0.5 / sqrt(2) beyond it in x and y, so T
    // is (1 - 0.354) / 2, about 0.323. A start in overlap gives T = 0 when moving in, and no hit
    // when sliding along the face.
    const SCase cases[] = {
        {"onto the top", &box, {0.2f, 2, 0.3f}, {0, -3, 0}, 0.5f / 3, {0, 1, 0}, false},
        {"onto an edge", &box, {2, 2, 0}, {-2, -2, 0}, (1 - 0.5f / std::sqrt(2.0f)) / 2,
         {std::sqrt(0.5f), std::sqrt(0.5f), 0}, false},
        {"onto a flat box", &flat, {0.2f, 2, 0.3f}, {0, -3, 0}, 0.5f, {0, 1, 0}, false},
        {"overlapping a face, moving in", &box, {0.5f, 1.3f, 0.5f}, {0, -1, 0}, 0, {0, 1, 0}, true},
        {"overlapping a face, sliding", &box, {0.5f, 1.3f, 0.5f}, {1, 0, 0}, -1, {}, true},
        {"no motion", &box, {0.2f, 2, 0.3f}, {0, 0, 0}, -1, {}, false},
        {"moving away", &box, {0.2f, 2, 0.3f}, {0, 3, 0}, -1, {}, false},
        {"NaN motion", &box, {0.2f, 2, 0.3f}, {0, QueryNaN, 0}, -1, {}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const GmSurfPlacement mover = Place(&sphere, At(c.From), c.Motion);
        const GmSurfPlacement target = Place(c.Box, At({0, 0, 0}));
        const u32 filter = 5; // a box is never skipped for its surface id
        CHits hits(true);
        GmSurf_SweepSphereBox(&filter, &mover, &target, nullptr, &hits.Q);
        EXPECT_EQ(bool(hits.Q.Pushed), c.Pushed);
        // Both overlapping cases start at y = 1.3, which is 0.3 above the top with a radius of
        // 0.5, so the way out is 0.2 upwards.
        if (c.Pushed)
            ExpectNear3(hits.Q.Push, {0, 0.2f, 0});
        if (c.T < 0)
        {
            EXPECT_FALSE(hits.Q.AnyHit);
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f);
        ExpectNear3(hits[0].Normal, c.Normal);
        EXPECT_EQ(hits[0].FeatureIndex, 0u);
        EXPECT_EQ(hits[0].MaterialId, 5);
    }
}

TEST(GmBoxQueries, MultiSphereSweepsEverySphere)
{
    CBox box({0, 0, 0}, {1, 1, 1});
    GmSurfMultiSphere spheres;
    spheres.AddSphere({0, 0, 0}, 0.5f);
    spheres.AddSphere({0, -1, 0}, 0.25f); // nearer the box in the turned frame
    // Turned a quarter about x: the second sphere sits at z = -1 from the origin.
    const GmSurfPlacement mover = Place(&spheres, QuarterX({0, 0, 4}), {0, 0, -4});
    const GmSurfPlacement target = Place(&box, At({0, 0, 0}));
    CHits all;
    GmSurf_SweepMultiSphereBox(nullptr, &mover, &target, nullptr, &all.Q);
    ASSERT_GE(all.Count(), 2u);
    // Any start above 1 would do, since T is a fraction of the motion. The minimum is taken over
    // all hits because their order is not relied on.
    f32 nearest = 2;
    for (u32 i = 0; i < all.Count(); i++)
        nearest = std::fmin(nearest, all[i].T);
    EXPECT_NEAR(nearest, (3 - 1 - 0.25f) / 4, 1e-5f);
}

// Spheres swept at turned boxes from separated starts: the hit agrees to one
// step with the first overlapping sample, and none overlaps before it.
TEST(GmBoxQueries, SphereSweepsAgreeWithSampling)
{
    // The seed fixes the generator's numbers, but the standard leaves the distributions' mapping
    // and the order of evaluating function arguments open, so the rounds may differ between
    // compilers and libraries. The checks must hold for whatever set comes out.
    std::mt19937 random(132);
    std::uniform_real_distribution<f32> unit(-1, 1), size(0.1f, 1.0f), angle(0, 3.1f);
    u32 hitCount = 0;
    for (u32 round = 0; round < 150; round++)
    {
        CBox box({unit(random) * 0.3f, 0, 0}, {size(random), size(random), size(random)});
        CSphere sphere(size(random) * 0.8f);
        const GmIso4 l = Rotated(angle(random), angle(random), angle(random), {unit(random), 0, 0});
        const GmVec3 from = {3 * unit(random), 3 * unit(random), 3 * unit(random)};
        // The path runs one and a half times the way to the box's placement, plus some scatter, so
        // many spheres reach the box within the step.
        const GmVec3 motion = (l.trans - from) * 1.5f + GmVec3{unit(random), unit(random), unit(random)};
        // Overlap depth at time t: the sphere's centre is taken into the box's frame and clamped
        // to the box, which gives the nearest point. Positive means overlap, negative a gap; with
        // the centre inside the box the depth stays at the radius.
        const auto depthAt = [&](f32 t) {
            const GmVec3 c = l.rot.TransformTransposed(from + motion * t - l.trans);
            const GmVec3 lo = box.Box.GetMin(), hi = box.Box.GetMax();
            const GmVec3 nearest = {std::fmax(lo.x, std::fmin(c.x, hi.x)), std::fmax(lo.y, std::fmin(c.y, hi.y)),
                                    std::fmax(lo.z, std::fmin(c.z, hi.z))};
            return sphere.Radius - std::sqrt((c - nearest).LengthSq());
        };
        // A sphere that touches or overlaps at the start has no first touch to compare.
        if (depthAt(0) >= 0)
            continue;
        const GmSurfPlacement mover = Place(&sphere, At(from), motion);
        const GmSurfPlacement target = Place(&box, l);
        CHits hits(true);
        GmSurf_SweepSphereBox(nullptr, &mover, &target, nullptr, &hits.Q);
        // 1001 means that no sample overlapped, one past the last sample at t = 1. The search
        // keeps the first index found and then stops.
        u32 first = 1001;
        for (u32 k = 0; k <= 1000 && first > 1000; k++)
            if (depthAt(f32(k) / 1000) > 1e-4f)
                first = k;
        SCOPED_TRACE(round);
        if (!hits.Q.AnyHit)
        {
            // A reported miss is right only if no sample overlapped by more than the tolerance of
            // 1e-4.
            EXPECT_EQ(first, 1001u);
            continue;
        }
        hitCount++;
        const f32 t = hits[0].T;
        // No sample may overlap earlier than one step of 0.001 before the hit. Without any
        // overlapping sample the left side is 1.001, and the check holds for every T up to 1.
        EXPECT_GE(f32(first) / 1000, t - 0.0011f);
        // The hit lies between two samples, so the first overlap comes at most a step later. If
        // there is none, the sphere only grazed the box or met it at the very end, and touching at
        // t is what is asked.
        if (first <= 1000)
            EXPECT_LE(f32(first) / 1000, t + 0.0011f);
        else
            EXPECT_GE(depthAt(t), -1e-4f);
        EXPECT_NEAR(depthAt(t), 0.0f, 1e-4f) << "touching at the hit";
    }
    // Keeps the test from passing on misses alone.
    EXPECT_GT(hitCount, 20u);
}

// Spheres aimed near the corners and edges of turned boxes, at the metre and
// the millimetre scale, against the first touch computed in double precision
// (the distance to the box is convex along the path): every touch is met at
// its time, so no sphere passes through a corner.
TEST(GmBoxQueries, SphereSweepsMeetCornersAtTheFirstTouch)
{
    for (const f32 scale : {1.0f, 0.001f})
    {
        SCOPED_TRACE(scale);
        // Seeded anew for each scale, and the draws of a round do not depend on the scale or on
        // whether it is skipped later. Both scales therefore see the same shapes and paths, one a
        // thousandth of the size of the other.
        std::mt19937 random(29);
        std::uniform_real_distribution<f32> unit(-1, 1), size(0.2f, 1.0f), angle(0, 3.1f), radius(0.05f, 0.4f);
        std::uniform_int_distribution<int> sign(0, 1);
        u32 compared = 0, touches = 0, wrong = 0;
        for (u32 round = 0; round < 2000; round++)
        {
            const GmVec3 half = GmVec3{size(random), size(random), size(random)} * scale;
            CBox box({0, 0, 0}, half);
            CSphere sphere(radius(random) * scale);
            const GmIso4 l = Rotated(angle(random), angle(random), angle(random), GmVec3{unit(random), 0, 0} * scale);
            // A corner of the box, in the world, and a path that passes near it.
            const GmVec3 cornerLocal = {sign(random) ? half.x : -half.x, sign(random) ? half.y : -half.y,
                                        sign(random) ? half.z : -half.z};
            GmVec3 corner = cornerLocal;
            GmVec3_TransformByIso4(corner, l);
            // Every other path starts on the line of an edge through that corner,
            // beyond it: within the radius of the line but clear of the box.
            GmVec3 from = corner + GmVec3{unit(random), unit(random), unit(random)} * (2.5f * scale);
            if (round % 2)
            {
                // Odd rounds go through the three axes in turn: rounds 1, 3 and 5 give x, y and z.
                const u32 axis = round / 2 % 3;
                // Points along the edge and away from the box, which takes the sign of the
                // corner's own coordinate.
                GmVec3 along = {0, 0, 0};
                *GmVec_GetComponentPtr(along, axis) = *GmVec_GetComponentPtr(cornerLocal, axis) > 0 ? 1.0f : -1.0f;
                // At most half a radius in each of the two directions across the edge, so at most
                // 0.71 of the radius from its line.
                GmVec3 offset = GmVec3{unit(random), unit(random), unit(random)} * (0.5f * sphere.Radius);
                *GmVec_GetComponentPtr(offset, axis) = 0;
                // The start is at least 1.2 radii plus half the scale beyond the corner along the
                // edge, so the sphere begins clear of the box although the edge's line runs
                // through it.
                GmVec3 local = cornerLocal + along * ((1.0f + size(random)) * sphere.Radius + 0.5f * scale) + offset;
                GmVec3_TransformByIso4(local, l);
                from = local;
            }
            const GmVec3 aim = corner + GmVec3{unit(random), unit(random), unit(random)} * (0.5f * scale);
            // Going 1.2 to 2 times the way to the aim puts the passage near the corner at t
            // between 0.5 and 0.83, well inside the step.
            const GmVec3 motion = (aim - from) * (1.0f + size(random));
            // The distance from the sphere's surface to the box, negative in overlap. The box is
            // centred on its own origin, so by symmetry the absolute coordinate less the half
            // size, cut off at zero, is the distance on each axis.
            const auto gap = [&](double t) {
                const GmVec3 at = l.rot.TransformTransposed(from + motion * f32(t) - l.trans);
                double sq = 0;
                for (u32 i = 0; i < 3; i++)
                {
                    const double c = *GmVec_GetComponentPtr(at, i), h = *GmVec_GetComponentPtr(half, i);
                    const double d = std::fmax(std::fabs(c) - h, 0.0);
                    sq += d * d;
                }
                return std::sqrt(sq) - sphere.Radius;
            };
            // The least gap may also lie at the end of the step, when the sphere is still
            // approaching, so t = 1 is looked at as well.
            const double tMin = LeastGapTime(gap), least = std::fmin(gap(tMin), gap(1));
            const double margin = 2e-3 * scale;
            // Skips starts that touch or nearly do, and paths whose least gap is within the margin
            // of zero, where rounding in single precision could decide between hit and miss either
            // way.
            if (gap(0) < margin || std::fabs(least) < margin)
                continue;
            // Stays -1 when the path never touches, which is the value that stands for an expected
            // miss below.
            double first = -1;
            if (least < 0)
            {
                // The search is given an end where the gap is negative. With the gap positive at 0
                // and convex along the path, there is exactly one crossing between the two.
                first = FirstZeroTime(gap, gap(1) == least ? 1 : tMin);
                // The second condition compares the gap 0.001 before the touch with the gap at it.
                // If it closes by less than a thousandth of the margin, the contact is so shallow
                // that a tiny error in distance becomes a large one in time.
                if (first > 0.998 || gap(first - 1e-3) - gap(first) < 1e-3 * margin)
                    continue; // at the end of the step or grazing
            }
            compared++;
            touches += first >= 0;
            CHits hits(true);
            const GmSurfPlacement mover = Place(&sphere, At(from), motion);
            const GmSurfPlacement target = Place(&box, l);
            GmSurf_SweepSphereBox(nullptr, &mover, &target, nullptr, &hits.Q);
            // Wrong if only one side finds a touch, or if the times differ by more than 0.001. The
            // hit is read only once both are known to agree that there is one, so hits[0] exists
            // there.
            if (bool(hits.Q.AnyHit) != (first >= 0) || (first >= 0 && std::fabs(hits[0].T - first) > 1e-3))
                wrong++;
        }
        // At least a quarter of the 2000 rounds must be real touches, so that the zero count of
        // wrong sweeps means something.
        EXPECT_GT(touches, 500u);
        EXPECT_EQ(wrong, 0u) << "of " << compared << " sweeps, " << touches << " touching";
    }
}
