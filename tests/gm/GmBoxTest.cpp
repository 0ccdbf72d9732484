// Boxes with their two stored forms, union and transform, and the small
// geometry types beside them: 2-D isometries, projections, the line of two
// planes, rectangle tests and the two-value list.
#include "GmBox.h"
#include "GmIso3.h"
#include "GmMat4.h"
#include "GmPair.h"
#include "GmPlane.h"
#include "GmProjection.h"
#include "GmRect.h"
#include "GmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const GmIso4 kTurnZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}};

} // namespace

TEST(GmBox, StoredForms)
{
    GmBox box = {{1, 2, 3}, {0.5f, 1, 2}};
    CArchiveOver out(true, false);
    box.Archive(&out.Archive);
    box.ArchiveMinMax(&out.Archive);
    Bytes golden;
    Floats(golden, {1, 2, 3, 0.5f, 1, 2});
    Floats(golden, {0.5f, 1, 1, 1.5f, 3, 5});
    EXPECT_EQ(out.Content(), golden);

    CArchiveOver in(false, false, golden);
    GmBox a, b;
    a.Archive(&in.Archive);
    b.ArchiveMinMax(&in.Archive);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FLOAT_EQ(a.HalfSize.z, 2);
    EXPECT_FLOAT_EQ(b.Center.z, 3);
    EXPECT_FLOAT_EQ(b.HalfSize.z, 2);

    GmMat4 m;
    m.SetIdentity();
    CArchiveOver matrix(true, false);
    m.Archive(&matrix.Archive);
    EXPECT_EQ(matrix.Content().size(), 64u);
    EXPECT_EQ(m.m[5], 1.0f);
    EXPECT_EQ(m.m[6], 0.0f);
}

TEST(GmBox, UnionAndTransform)
{
    const GmBox unit = {{0, 0, 0}, {1, 1, 1}};
    GmBox box = GmBox::Empty();
    box.AddBox(unit);
    EXPECT_FLOAT_EQ(box.HalfSize.x, 1) << "empty united with a box is the box";
    box.AddBox(GmBox::Empty());
    EXPECT_FLOAT_EQ(box.HalfSize.x, 1) << "a box united with the empty box stays";
    box.AddBox({{3, 0, 0}, {1, 0.5f, 0.5f}});
    EXPECT_FLOAT_EQ(box.Center.x, 1.5f);
    EXPECT_FLOAT_EQ(box.HalfSize.x, 2.5f);
    EXPECT_FLOAT_EQ(box.HalfSize.y, 1);

    GmBox turned;
    turned.SetTransformed({{1, 0, 0}, {1, 2, 3}}, kTurnZ);
    EXPECT_FLOAT_EQ(turned.Center.y, 1);
    EXPECT_FLOAT_EQ(turned.HalfSize.x, 2);
    EXPECT_FLOAT_EQ(turned.HalfSize.y, 1);
    EXPECT_FLOAT_EQ(turned.HalfSize.z, 3);

    GmBoxOriented oriented;
    oriented.SetFromBox({{1, 2, 3}, {4, 5, 6}});
    oriented.Transform({{1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(oriented.Location.trans.x, 11);
    EXPECT_FLOAT_EQ(oriented.HalfSize.y, 5);
}

TEST(GmIso3, Compositions)
{
    // a: quarter turn then (1, 0); b: translation (0, 2).
    const GmIso3 a = {{0, -1, 1, 0}, {1, 0}};
    const GmIso3 b = {{1, 0, 0, 1}, {0, 2}};
    GmIso3 ab;
    ab.SetMul(a, b); // b after a
    const GmVec2 p = ab.Transform({1, 0});
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 3);

    GmIso3 m = a;
    m.Mul(b);
    EXPECT_FLOAT_EQ(m.Transform({1, 0}).y, 3);
    m.MulInverse(b);
    EXPECT_FLOAT_EQ(m.trans.x, 1);
    EXPECT_FLOAT_EQ(m.trans.y, 0);

    GmIso3 inverse;
    inverse.SetInverse(a);
    const GmVec2 back = inverse.Transform(a.Transform({3, 4}));
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 4);
    inverse.SetIdentity();
    EXPECT_EQ(inverse.rot.m11, 1.0f);
}

TEST(GmProjection, PerspectiveAndOrthographic)
{
    GmProjection p;
    p.SetPerspectiveFov(90, 2, 0.1f, 100);
    EXPECT_EQ(p.IsOrtho, 0u);
    EXPECT_NEAR(p.MinY, -1, 1e-6f);
    EXPECT_NEAR(p.MaxY, 1, 1e-6f);
    EXPECT_NEAR(p.MinX, -2, 1e-6f);
    EXPECT_NEAR(p.MaxX, 2, 1e-6f);
    p.SetAspect(1);
    EXPECT_NEAR(p.MaxX, 1, 1e-6f);
    p.Scale(2, 0.5f);
    EXPECT_NEAR(p.MinX, -2, 1e-6f);
    EXPECT_NEAR(p.MaxY, 0.5f, 1e-6f);
    GmProjection side;
    p.GetSideX(side);
    EXPECT_NEAR(side.MinX, -0.5f, 1e-6f);
    EXPECT_NEAR(side.MaxX, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(side.Far, 100);

    GmProjection o;
    o.SetOrtho(-1, -1, 0, 4, 2, 10);
    EXPECT_EQ(o.IsOrtho, 1u);
    o.SetAspect(3);
    EXPECT_FLOAT_EQ(o.MaxX, 6);
    o.GetSideY(side);
    EXPECT_EQ(side.IsOrtho, 0u);
    EXPECT_FLOAT_EQ(side.Near, -10);
    EXPECT_FLOAT_EQ(side.Far, 10);
    EXPECT_FLOAT_EQ(side.MinY, -0.5f);
    EXPECT_FLOAT_EQ(side.MaxY, 1);
}

TEST(GmPlane, LineOfTwoPlanes)
{
    GmLine line = {{7, 7, 7}, {0, 0, 0}};
    EXPECT_TRUE(GmPlane_IntersectPlanes({{1, 0, 0}, -1}, {{0, 1, 0}, -2}, line));
    EXPECT_FLOAT_EQ(std::fabs(line.Direction.z), 1);
    EXPECT_FLOAT_EQ(line.Point.x, 1);
    EXPECT_FLOAT_EQ(line.Point.y, 2);
    EXPECT_FLOAT_EQ(line.Point.z, 0);

    GmLine kept = {{7, 7, 7}, {9, 9, 9}};
    EXPECT_FALSE(GmPlane_IntersectPlanes({{0, 1, 0}, 0}, {{0, 1, 0}, -3}, kept)) << "parallel planes";
    EXPECT_FLOAT_EQ(kept.Direction.x, 9);
}

TEST(GmRect, SegmentsAndTriangles)
{
    const GmRect r = {0, 0, 1, 1};
    const struct {
        const char* What;
        GmVec2 A, B;
        bool Meets;
    } segments[] = {
        {"an end inside", {0.5f, 0.5f}, {5, 5}, true},
        {"both beyond one side", {2, 0}, {3, 1}, false},
        {"spanning vertically", {0.5f, -1}, {0.5f, 2}, true},
        {"across a corner", {-0.5f, 0.5f}, {0.5f, 1.5f}, true},
        {"past a corner", {-0.5f, 0.8f}, {0.3f, 1.6f}, false},
        {"touching an edge", {1, -1}, {1, 2}, true},
    };
    for (const auto& c : segments)
        EXPECT_EQ(r.IntersectsSegment(c.A, c.B), c.Meets) << c.What;

    u32 inside = 9, solved = 9;
    f32 u = -1, v = -1;
    EXPECT_TRUE(r.OverlapsTriangle({-1, -1}, {4, -1}, {-1, 4}, &inside, &u, &v, &solved));
    EXPECT_EQ(inside, 1u);
    EXPECT_EQ(solved, 1u);
    EXPECT_FLOAT_EQ(u, 0.3f);
    EXPECT_FLOAT_EQ(v, 0.3f);

    // A thin triangle along the bottom edge misses the centre but meets the
    // rectangle by its first edge.
    u = v = -1;
    EXPECT_TRUE(r.OverlapsTriangle({-1, 0.1f}, {3, 0.1f}, {-1, 0.2f}, &inside, &u, &v, &solved, 1));
    EXPECT_EQ(inside, 0u);
    EXPECT_FLOAT_EQ(u, 0.375f);
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_FALSE(r.OverlapsTriangle({2, 2}, {3, 2}, {2, 3}, &inside));

    GmRectMap map;
    map.SetFromRects({0, 0, 2, 2}, {10, 10, 11, 14});
    EXPECT_FLOAT_EQ(map.ScaleX, 0.5f);
    EXPECT_FLOAT_EQ(map.ScaleY, 2);
    EXPECT_FLOAT_EQ(0 * map.ScaleX + map.OffsetX, 10);
    EXPECT_FLOAT_EQ(2 * map.ScaleY + map.OffsetY, 14);
}

TEST(GmPair, AddReturnsTheOldCount)
{
    GmPair pair;
    const u32 a = 5, b = 6;
    EXPECT_EQ(pair.Add(&a), 0u);
    EXPECT_EQ(pair.Add(&b), 1u);
    EXPECT_EQ(pair.Count, 2u);
    EXPECT_EQ(pair.Items[1], 6u);
}
