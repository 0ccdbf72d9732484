// One convex polyhedron swept against another through the thread's scratch
// memory: prisms falling on prisms, overlaps at the start, shapes without
// corners and scratch memory too small for the copies.
#include "ClassicThreadContext.h"
#include "GmQueryTestSupport.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfQueryRoutines.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

struct CPrism : GmSurfConvexPolyhedron {
    CPrism(f32 a = 0.5f, f32 b = 0.2f, f32 h = 1.8f)
    {
        Kind = 1;
        PrismA = a;
        PrismB = b;
        PrismHeight = h;
        Rebuild();
        MaterialId = 9;
    }
};

void Sweep(const GmSurfPlacement& mover, const GmSurfPlacement& target, CHits& hits,
           const GmVec3& targetMotion = {0, 0, 0})
{
    GmSurf_SweepConvexPolyhedronConvexPolyhedron(nullptr, &mover, &target, &targetMotion, &hits.Q);
}

} // namespace

TEST(GmPolyhedronSweep, PrismFallingOnAPrism)
{
    CPrism mover, target;
    ASSERT_EQ(mover.Vertices.Count, 16u);
    CHits hits;
    // The base at y = 3 falls by 2 onto the top at y = 1.8: T = 0.6.
    Sweep(Place(&mover, At({0.1f, 3, 0}), {0, -2, 0}), Place(&target, At({0, 0, 0})), hits);
    EXPECT_FALSE(hits.Q.Pushed);
    ASSERT_EQ(hits.Count(), 1u);
    EXPECT_NEAR(hits[0].T, 0.6f, 1e-5f);
    ExpectNear3(hits[0].Normal, {0, 1, 0});
    EXPECT_NEAR(hits[0].Point.y, 1.8f, 1e-5f);
    EXPECT_EQ(hits[0].MaterialId, 9);
    EXPECT_EQ(hits[0].FeatureIndex, 0xFFFFFFFFu);

    // The target placed elsewhere and turned a quarter about x: its height
    // runs along world z. Both moving: only the relative motion counts.
    CHits turned;
    Sweep(Place(&mover, QuarterX({5, 0, 3}), {0, 0, -1}), Place(&target, QuarterX({5, 0, 0})), turned, {0, 0, 1});
    ASSERT_EQ(turned.Count(), 1u);
    EXPECT_NEAR(turned[0].T, 0.6f, 1e-5f);
    ExpectNear3(turned[0].Normal, {0, 0, 1});

    // The same motion for both: never closer, no hit.
    CHits together;
    Sweep(Place(&mover, At({0, 3, 0}), {0, -2, 0}), Place(&target, At({0, 0, 0})), together, {0, -2, 0});
    EXPECT_TRUE(together.Nothing());

    // Overlapping at the start by 0.3 vertically: pushed up.
    CHits overlapping;
    Sweep(Place(&mover, At({0, 1.5f, 0}), {0, -1, 0}), Place(&target, At({0, 0, 0})), overlapping);
    ASSERT_TRUE(overlapping.Q.Pushed);
    ExpectNear3(overlapping.Q.Push, {0, 0.3f, 0}, 1e-5f);
}

TEST(GmPolyhedronSweep, NoSweepWithoutCornersOrScratchRoom)
{
    CPrism mover, target;
    GmSurfConvexPolyhedron empty;
    empty.Kind = 0;
    empty.ComputeBox();
    GmBox box;
    empty.GetLocalBox(box);
    EXPECT_TRUE(box.IsEmpty());
    CHits none;
    Sweep(Place(&empty, At({0, 3, 0}), {0, -2, 0}), Place(&target, At({0, 0, 0})), none);
    Sweep(Place(&mover, At({0, 3, 0}), {0, -2, 0}), Place(&empty, At({0, 0, 0})), none);
    EXPECT_TRUE(none.Nothing());

    // Scratch memory with room for less than the mover's copies: no sweep,
    // and the memory is given back.
    CFastLinearAllocator& scratch = ClassicThreadContext_Get()->Scratch;
    const u32 used = scratch.GetUsedSize();
    {
        CFastLinearAllocatorScope fill(scratch);
        const u32 room = scratch.GetCapacity() - scratch.GetUsedSize();
        ASSERT_GT(room, 16u * 12u);
        ASSERT_NE(scratch.Alloc(room - 16 * 12), nullptr); // the corners fit, the axes do not
        CHits short_;
        Sweep(Place(&mover, At({0, 3, 0}), {0, -2, 0}), Place(&target, At({0, 0, 0})), short_);
        EXPECT_TRUE(short_.Nothing());
        EXPECT_EQ(scratch.GetUsedSize(), scratch.GetCapacity() - 16 * 12);
    }
    EXPECT_EQ(scratch.GetUsedSize(), used);

    // Non-finite corners or motions: nothing.
    CHits bad;
    Sweep(Place(&mover, At({0, 3, 0}), {0, QueryNaN, 0}), Place(&target, At({0, 0, 0})), bad);
    mover.Vertices[3].x = QueryInf;
    Sweep(Place(&mover, At({0, 3, 0}), {0, -2, 0}), Place(&target, At({0, 0, 0})), bad);
    EXPECT_TRUE(bad.Nothing());
}
