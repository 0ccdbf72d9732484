// A sphere against one triangle: the overlap at rest (face, edge and vertex
// contacts), the sweep over a step (push-out, start hits, face, edge and vertex
// hits), and the plane, edge and point-in-triangle steps on their own.
#include "GmQueryTestSupport.h"
#include "GmSphereTriangle.h"

#include <gtest/gtest.h>

namespace {

// A large triangle of the plane z = 0, wound to face +z.
const GmVec3 V0 = {-10, -10, 0}, V1 = {10, -10, 0}, V2 = {0, 10, 0};
const GmPlane FacingZ = {{0, 0, 1}, 0};

// Sweeps a sphere of radius 1 with the target placed a quarter turn about x,
// so that every world result shows the rotation.
void Sweep(const GmVec3& centre, const GmVec3& motion, CHits& hits, f32 radius = 1.0f)
{
    GmVec3 dir = motion;
    dir.Normalize();
    GmSphere_SweepTriangle(centre, radius, motion, dir, FacingZ, &V0, &V1, &V2, nullptr, 5, 9,
                           QuarterX({1, 2, 3}), &hits.Q);
}

GmVec3 Rotate(const GmVec3& v)
{
    return QuarterX({0, 0, 0}).rot.Transform(v);
}

GmVec3 ToWorld(GmVec3 p)
{
    GmVec3_TransformByIso4(p, QuarterX({1, 2, 3}));
    return p;
}

} // namespace

TEST(GmSphereTriangle, OverlapAtTheFaceAnEdgeAndBothEndsOfAnEdge)
{
    const GmSphereTriangleOverlap face = GmSphere_TriangleOverlap({0, 0, 0.5f}, 1, FacingZ, V0, V1, V2);
    ASSERT_TRUE(face.Found);
    EXPECT_EQ(face.Face, 1u);
    ExpectNear3(face.ContactPoint, {0, 0, 0});
    ExpectNear3(face.ContactNormal, {0, 0, 1});
    ExpectNear3(face.Push, {0, 0, 0.5f});

    struct SBorder {
        const char* Name;
        GmVec3 Centre;
        GmVec3 Expected; // the touched point of the border
    };
    const SBorder borders[] = {
        {"edge", {0, -10.5f, 0.3f}, {0, -10, 0}},
        {"start vertex of its edge", {-10.5f, -10.3f, 0.3f}, V0},
        {"end vertex of its edge", {0, 10.5f, 0.3f}, V2},
    };
    for (const SBorder& b : borders)
    {
        SCOPED_TRACE(b.Name);
        const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(b.Centre, 1, FacingZ, V0, V1, V2);
        ASSERT_TRUE(o.Found);
        EXPECT_EQ(o.Face, 0u);
        ExpectNear3(o.ContactPoint, b.Expected);
        const GmVec3 toCentre = b.Centre - b.Expected;
        const f32 length = std::sqrt(toCentre.LengthSq());
        ExpectNear3(o.ContactNormal, toCentre * (1 / length));
        ExpectNear3(o.Push, {0, 0, 0.3f * (1 - length) / length});
    }
}

TEST(GmSphereTriangle, OverlapNeedsTheCentreInFrontWithinTheRadius)
{
    const GmVec3 centres[] = {{0, 0, 0}, {0, 0, -0.5f}, {0, 0, 1.5f}, {0, -12, 0.5f}, {QueryNaN, 0, 0.5f}};
    for (const GmVec3& c : centres)
        EXPECT_FALSE(GmSphere_TriangleOverlap(c, 1, FacingZ, V0, V1, V2).Found) << c.x << " " << c.y << " " << c.z;
    // A zero-area triangle has no face to push out of.
    const GmPlane none = {{0, 0, 0}, 0};
    EXPECT_FALSE(GmSphere_TriangleOverlap({0, 0, 0.5f}, 1, none, V0, V0, V1).Found);
    // Nor does a sphere of no size.
    EXPECT_FALSE(GmSphere_TriangleOverlap({0, 0, 0}, 0, FacingZ, V0, V1, V2).Found);
}

TEST(GmSphereTriangle, OverlapPushesAndHitsAtZeroOnlyWhenMovingIn)
{
    CHits into;
    Sweep({0, 0, 0.5f}, {0, 0, -1}, into);
    EXPECT_TRUE(into.Q.Pushed);
    ExpectNear3(into.Q.Push, Rotate({0, 0, 0.5f}));
    ASSERT_EQ(into.Count(), 1u);
    EXPECT_EQ(into[0].T, 0.0f);
    ExpectNear3(into[0].Normal, Rotate({0, 0, 1}));
    ExpectNear3(into[0].Point, ToWorld({0, 0, 0}));
    EXPECT_EQ(into[0].FeatureIndex, 5u);
    EXPECT_EQ(into[0].MaterialId, 9);

    for (const GmVec3& motion : {GmVec3{1, 0, 0}, GmVec3{0, 0, 1}})
    {
        CHits along;
        Sweep({0, 0, 0.5f}, motion, along);
        EXPECT_TRUE(along.Q.Pushed);
        ExpectNear3(along.Q.Push, Rotate({0, 0, 0.5f}));
        EXPECT_EQ(along.Count(), 0u) << "no hit, and the swept test does not run";
    }

    // In nearest-only mode the start hit replaces even a stored hit at 0.
    CHits nearest(true, 0.0f);
    Sweep({0, 0, 0.5f}, {0, 0, -1}, nearest);
    EXPECT_EQ(nearest[0].FeatureIndex, 5u);
}

TEST(GmSphereTriangle, SweptHitsOfTheFaceEdgesAndVertices)
{
    struct SCase {
        const char* Name;
        GmVec3 Centre;
        GmVec3 Motion;
        f32 T;
        GmVec3 Point;  // local
        GmVec3 Normal; // local
    };
    const f32 s = std::sqrt(0.5f);
    const SCase cases[] = {
        {"face", {0, 0, 2}, {0, 0, -4}, 0.25f, {0, 0, 0}, {0, 0, 1}},
        // Beyond the bottom edge and moving at it along -z and +y.
        {"edge", {0, -10.5f - s, 0.5f + s}, {0, 2, -2}, 0.25f, {0, -10, 0}, {0, -s, s}},
        {"vertex", {0, 13, 0}, {0, -4, 0}, 0.5f, V2, {0, 1, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CHits hits;
        Sweep(c.Centre, c.Motion, hits);
        EXPECT_FALSE(hits.Q.Pushed);
        ASSERT_EQ(hits.Count(), 1u);
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f);
        ExpectNear3(hits[0].Point, ToWorld(c.Point), 1e-4f);
        ExpectNear3(hits[0].Normal, Rotate(c.Normal), 1e-4f);
    }
}

TEST(GmSphereTriangle, SweepsThatFindNothing)
{
    struct SCase {
        const char* Name;
        GmVec3 Centre;
        GmVec3 Motion;
    };
    const SCase cases[] = {
        {"moving away from the front", {0, 0, 2}, {0, 0, 4}},
        {"too short", {0, 0, 3}, {0, 0, -1}},
        {"parallel to the face", {0, 0, 2}, {4, 0, 0}},
        {"centre on the plane", {0, 0, 0}, {0, 0, -1}},
        {"no motion", {0, 0, 2}, {0, 0, 0}},
        {"from behind", {0, 0, -2}, {0, 0, 4}},
        {"NaN motion", {0, 0, 2}, {0, 0, QueryNaN}},
        {"infinite motion", {0, 0, 2}, {0, 0, -QueryInf}},
    };
    for (const SCase& c : cases)
    {
        CHits hits;
        Sweep(c.Centre, c.Motion, hits);
        EXPECT_EQ(hits.Count(), 0u) << c.Name;
        EXPECT_FALSE(hits.Q.Pushed) << c.Name;
    }
}

TEST(GmSphereTriangle, NearestOnlyKeepsTheEarlierHit)
{
    CHits nearest(true, 0.2f);
    Sweep({0, 0, 2}, {0, 0, -4}, nearest);
    EXPECT_FALSE(nearest.Q.AnyHit) << "T = 0.25 is not below the stored 0.2";
    CHits later(true, 0.3f);
    Sweep({0, 0, 2}, {0, 0, -4}, later);
    EXPECT_NEAR(later[0].T, 0.25f, 1e-6f);
}

TEST(GmSphereTriangle, EdgeSweepLineVertexAndGrazing)
{
    f32 t = -1;
    GmVec3 p;
    // Moving along the edge's line: only the start vertex is met.
    ASSERT_TRUE(GmSphere_SweepEdge({-2, 0.5f, 0}, {4, 0, 0}, 1, {0, 0, 0}, {1, 0, 0}, t, p));
    EXPECT_NEAR(t, (16 - std::sqrt(48.0f)) / 32, 1e-5f);
    ExpectNear3(p, {0, 0, 0});
    // Across the edge: its line, at the foot of the centre.
    ASSERT_TRUE(GmSphere_SweepEdge({-2, 0.25f, 0}, {1.5f, 0, 0}, 1, {0, -1, 0}, {0, 1, 0}, t, p));
    EXPECT_NEAR(t, 2.0f / 3.0f, 1e-5f);
    ExpectNear3(p, {0, 0.25f, 0});
    // Touching exactly at the end of the step is not a hit.
    EXPECT_FALSE(GmSphere_SweepEdge({-2, 0, 0}, {1, 0, 0}, 1, {0, -1, 0}, {0, 1, 0}, t, p));
    // A zero-area triangle in a sweep is met only at its edges.
    CHits sliver;
    const GmVec3 a = {-1, 0, 0}, b = {1, 0, 0};
    GmSphere_SweepTriangle({0, 0, 3}, 1, {0, 0, -4}, {0, 0, -1}, {{0, 0, 0}, 0}, &a, &b, &a, nullptr, 0, 0,
                           At({0, 0, 0}), &sliver.Q);
    ASSERT_EQ(sliver.Count(), 1u);
    EXPECT_NEAR(sliver[0].T, 0.5f, 1e-5f);
    ExpectNear3(sliver[0].Normal, {0, 0, 1});
}

TEST(GmSphereTriangle, PlaneSweepAndPointInTriangle)
{
    f32 t;
    GmVec3 p;
    ASSERT_TRUE(GmSphere_SweepPlane({0, 0, 2}, {0, 0, -4}, 1, FacingZ, t, p));
    EXPECT_EQ(t, 0.25f);
    EXPECT_FALSE(GmSphere_SweepPlane({0, 0, 2}, {0, 0, QueryNaN}, 1, FacingZ, t, p));
    EXPECT_FALSE(GmSphere_SweepPlane({0, 0, 0.5f}, {0, 0, -4}, 1, FacingZ, t, p)) << "already behind";

    // Inside, on the border (inclusive), outside; for each dominant axis.
    const GmVec3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
    for (const GmVec3& n : normals)
    {
        // The triangle V0, V1, V2 turned so that its normal is n.
        const auto turn = [&n](const GmVec3& v) {
            if (n.x != 0)
                return GmVec3{0, v.y, -v.x * n.x};
            if (n.y != 0)
                return GmVec3{v.x, 0, v.y * n.y};
            return GmVec3{v.x * n.z, v.y, 0};
        };
        SCOPED_TRACE(n.x + 2 * n.y + 3 * n.z);
        EXPECT_TRUE(GmTriangle_ContainsPoint(turn({0, 0, 0}), turn(V0), turn(V1), turn(V2), n));
        EXPECT_TRUE(GmTriangle_ContainsPoint(turn({0, -10, 0}), turn(V0), turn(V1), turn(V2), n));
        EXPECT_FALSE(GmTriangle_ContainsPoint(turn({0, -10.01f, 0}), turn(V0), turn(V1), turn(V2), n));
        EXPECT_FALSE(GmTriangle_ContainsPoint(turn({9, 9, 0}), turn(V0), turn(V1), turn(V2), n));
    }
}
