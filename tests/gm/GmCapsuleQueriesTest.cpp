// Capsules against boxes and meshes: the start sphere and the prisms of the
// triangles, for contacts and sweeps, with their features, filters and sides.
#include "GmCapsuleQueries.h"
#include "GmQueryTestSupport.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// With Origin at zero, the translation of the placement is the centre of the start sphere, and the
// other end lies at Direction * Length from it. Material 9 differs from the box's 6 and the
// floor's 3, so a swap of sides shows up in the checks.
struct CCapsule : GmSurfCapsule {
    CCapsule(const GmVec3& direction, f32 length, f32 radius)
    {
        Origin = {0, 0, 0};
        Direction = direction;
        Length = length;
        Radius = radius;
        MaterialId = 9;
    }
};

struct CBox : GmSurfBox {
    CBox()
    {
        // Centre and half size: the faces lie at -1 and 1 on each axis, so the top is y = 1.
        Box = {{0, 0, 0}, {1, 1, 1}};
        MaterialId = 6;
    }
};

} // namespace

TEST(GmCapsuleQueries, LyingOnABoxTop)
{
    CBox box;
    CCapsule capsule({1, 0, 0}, 0.5f, 0.5f);
    // The start sphere reaches down to 1.4 - 0.5 = 0.9, which is 0.1 below the top face.
    GmSurfPlacement a = Place(&capsule, At({-0.3f, 1.4f, -0.3f})), b = Place(&box, At({0, 0, 0}));
    CContacts contacts;
    GmSurf_ContactCapsuleBox(&a, &b, &contacts.Q);
    bool foundTop = false;
    for (u32 i = 0; i < contacts.Count(); i++)
    {
        const GmSurfContact& c = contacts[i];
        EXPECT_EQ(c.MaterialIdA, 9);
        EXPECT_EQ(c.MaterialIdB, 6);
        EXPECT_EQ(c.PlacementA, &a);
        // Other contacts may come from the prisms, so this picks the one on feature 1 with an
        // upward normal right under the start sphere. The flag makes the test fail if none
        // matches, since the loop alone would pass.
        if (c.FeatureIndex != 1 || std::fabs(c.FeatureNormal.y - 1) > 1e-5f || std::fabs(c.PointB.x + 0.3f) > 1e-5f)
            continue;
        foundTop = true;
        ExpectNear3(c.Penetration, {0, 0.1f, 0});
        ExpectNear3(c.Normal, {0, 1, 0});
        ExpectNear3(c.PointB, {-0.3f, 1, -0.3f});
        ExpectNear3(c.PointA, {-0.3f, 0.9f, -0.3f});
    }
    EXPECT_TRUE(foundTop) << "the top face under the start sphere";

    CContacts question(false);
    GmSurf_ContactCapsuleBox(&a, &b, &question.Q);
    EXPECT_EQ(question.Q.Touching, 1u);
    EXPECT_EQ(question.Q.Decided, 1u);

    // Reversed through the table: seen from the box.
    GmSurf_InitPairTables();
    CContacts reversed;
    // The row is the type of the first shape and the column that of the second, so the placements
    // are passed in the same order, box first.
    GmSurf_ContactTable[GmSurfType_Box * GmSurfType_Count + GmSurfType_Capsule](&b, &a, &reversed.Q);
    ASSERT_EQ(reversed.Count(), contacts.Count());
    ExpectNear3(reversed[0].Normal, -contacts[0].Normal);
}

TEST(GmCapsuleQueries, BoxSweepsThroughTheStartSphereAndThePrisms)
{
    CBox box;
    struct SCase {
        const char* Name;
        GmVec3 Direction;
        GmVec3 From;
        f32 T;
        u32 Feature;
    };
    // Both cases start with the lowest point at y = 1.5, a gap of 0.5 to the top, and move down by
    // 2: T = 0.5 / 2 = 0.25. The feature tells which part of the capsule made the hit.
    const SCase cases[] = {
        // The axis points away from the top: only the start sphere meets it.
        {"axis away", {0, 1, 0}, {-0.3f, 2, -0.3f}, 0.25f, 0},
        // The axis points into the top: the lower end, through the prism of
        // the top triangle under it (box triangle 6).
        {"axis into the face", {0, -1, 0}, {-0.3f, 3, -0.3f}, 0.25f, 6},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CCapsule capsule(c.Direction, 1, 0.5f);
        const GmSurfPlacement mover = Place(&capsule, At(c.From), {0, -2, 0});
        const GmSurfPlacement target = Place(&box, At({0, 0, 0}));
        CHits hits(true);
        GmSurf_SweepCapsuleBox(nullptr, &mover, &target, nullptr, &hits.Q);
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f);
        EXPECT_EQ(hits[0].FeatureIndex, c.Feature);
        ExpectNear3(hits[0].Normal, {0, 1, 0});
        EXPECT_EQ(hits[0].MaterialId, 6);
    }
}

TEST(GmCapsuleQueries, MeshSweepsAndContacts)
{
    CMeshInUse floor(Floor(10, 3));
    const GmSurfPlacement mesh = Place(floor.Mesh, At({0, -1, 0}));
    struct SCase {
        const char* Name;
        GmVec3 Direction, From, Motion;
        u32 Filter;
        f32 T; // -1: no hit
    };
    // T is the fraction of Motion covered at the touch. Falling end first, the lower end starts at
    // 2 - 1 = 1 and its lowest point at 0.5, so the gap to the floor at -1 is 1.5 and T = 1.5 / 4
    // = 0.375. Without length and radius the gap is 2, giving 0.5.
    const SCase cases[] = {
        {"falling end first", {0, -1, 0}, {0.3f, 2, -0.2f}, {0, -4, 0}, 0, 0.375f},
        {"falling start first", {0, 1, 0}, {0.3f, 1, -0.2f}, {0, -4, 0}, 0, 0.375f},
        {"filtered", {0, -1, 0}, {0.3f, 2, -0.2f}, {0, -4, 0}, 3, -1},
        {"from below, one-sided", {0, 1, 0}, {0.3f, -4, -0.2f}, {0, 4, 0}, 0, -1},
        // The end leads: the prism of the turned triangle meets it.
        {"from below, two-sided", {0, 1, 0}, {0.3f, -4, -0.2f}, {0, 4, 0}, GmSurfFilter_TwoSided, 0.375f},
        {"no length, no radius", {0, 1, 0}, {0.3f, 1, -0.2f}, {0, -4, 0}, 0, 0.5f},
        {"NaN direction", {QueryNaN, 1, 0}, {0.3f, 2, -0.2f}, {0, -4, 0}, 0, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The shape is chosen by the first letter of the name: a lower-case n gives a bare point.
        // "NaN direction" starts with a capital and keeps length 1 and radius 0.5, so take care
        // when renaming or adding cases.
        const bool point = c.Name[0] == 'n';
        CCapsule capsule(c.Direction, point ? 0 : 1, point ? 0 : 0.5f);
        const GmSurfPlacement mover = Place(&capsule, At(c.From), c.Motion);
        CHits hits(true);
        GmSurf_SweepCapsuleMesh(&c.Filter, &mover, &mesh, nullptr, &hits.Q);
        if (c.T < 0)
        {
            // Cases without a hit stop here, before hits[0] is read.
            EXPECT_TRUE(hits.Nothing());
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f);
        EXPECT_LT(hits[0].FeatureIndex, 2u) << "triangle and prism hits carry the triangle";
        EXPECT_EQ(hits[0].MaterialId, 3);
    }

    // Lying on the floor: contacts from the triangle and from its prism, all
    // of the floor's surface id, none skipped by any filter.
    CCapsule lying({1, 0, 0}, 2, 0.5f);
    // The underside is at -0.6 - 0.5 = -1.1, so it sinks 0.1 into the floor at -1 along its whole
    // length.
    GmSurfPlacement a = Place(&lying, At({0.5f, -0.6f, -3})), b = mesh;
    CContacts contacts;
    GmSurf_ContactCapsuleMesh(&a, &b, &contacts.Q);
    ASSERT_GE(contacts.Count(), 1u);
    EXPECT_LE(contacts.Count(), 16u) << "at most eight tests per triangle met";
    ExpectNear3(contacts[0].Penetration, {0, 0.1f, 0});
    ExpectNear3(contacts[0].PointB, {0.5f, -1, -3});
    for (u32 i = 0; i < contacts.Count(); i++)
        EXPECT_EQ(contacts[i].MaterialIdB, 3);

    // The same capsule at the same height, but the mesh holder is built with false: no touch may
    // be reported.
    CMeshInUse idle(Floor(), false);
    GmSurfPlacement idleMesh = Place(idle.Mesh, At({0, -1, 0}));
    CContacts none;
    GmSurf_ContactCapsuleMesh(&a, &idleMesh, &none.Q);
    EXPECT_EQ(none.Q.Touching, 0u);
}
