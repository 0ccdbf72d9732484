/*
 * Checks geometry and scalar helpers with small inputs whose results can be worked out by hand.
 * Most tests call a function directly or walk a table of cases, and stream the inputs or a label
 * so that a failure names its row. Outputs are often preset to values no correct result has, which
 * shows whether a call wrote them or left them alone. The tests share no changing state and can
 * run in any order.
 */
#include "GmGeometry.h"
#include "GmMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A right triangle in the plane z = 0, counter-clockwise seen from +z, so rays going down -z meet
// its front. Corner 1 lies along x and corner 2 along y, which makes u and v simply the x and y of
// the hit point.
const GmVec3 kCorner0 = {0, 0, 0}, kCorner1 = {1, 0, 0}, kCorner2 = {0, 1, 0};

// twoSided and front are the expected answers of the two intersection functions. u, v and t count
// only where a hit is reported.
struct RayCase {
    const char* what;
    GmVec3 origin, dir;
    bool twoSided, front;
    f32 u, v, t;
};

} // namespace

TEST(GmRay, IntersectTriangle)
{
    // First row: from z = 1 going down by 1 per unit of t, the ray reaches z = 0 at t = 1, at x =
    // 0.25 and y = 0.25. A triangle behind the origin still counts as a hit, with t = -1, so a
    // caller that wants forward hits must test t itself. Points on an edge or corner are inside;
    // on the long edge u + v is exactly 1.
    const RayCase cases[] = {
        {"from the front", {0.25f, 0.25f, 1}, {0, 0, -1}, true, true, 0.25f, 0.25f, 1},
        {"from the back", {0.25f, 0.25f, -1}, {0, 0, 1}, true, false, 0.25f, 0.25f, 1},
        {"behind the origin", {0.25f, 0.25f, -1}, {0, 0, -1}, true, true, 0.25f, 0.25f, -1},
        {"on corner 0", {0, 0, 1}, {0, 0, -1}, true, true, 0, 0, 1},
        {"on corner 1", {1, 0, 1}, {0, 0, -1}, true, true, 1, 0, 1},
        {"on corner 2", {0, 1, 1}, {0, 0, -1}, true, true, 0, 1, 1},
        {"on the long edge", {0.5f, 0.5f, 2}, {0, 0, -1}, true, true, 0.5f, 0.5f, 2},
        {"outside the long edge", {0.5f, 0.5001f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"outside edge 0-1", {0.5f, -0.001f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"outside edge 0-2", {-0.001f, 0.5f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"parallel to the plane", {0.25f, 0.25f, 0}, {1, 0, 0}, false, false, 0, 0, 0},
        {"parallel above the plane", {0.25f, 0.25f, 1}, {0, 1, 0}, false, false, 0, 0, 0},
    };
    for (const RayCase& c : cases) {
        f32 u = -1, v = -1, t = -1;
        const bool hit = GmRay_IntersectTriangle(c.origin, c.dir, kCorner0, kCorner1, kCorner2, &u, &v, &t);
        EXPECT_EQ(hit, c.twoSided) << c.what;
        if (hit) {
            EXPECT_FLOAT_EQ(u, c.u) << c.what;
            EXPECT_FLOAT_EQ(v, c.v) << c.what;
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        }
        // Reset, so that results left from the two-sided call can't pass for those of the
        // front-only one.
        u = v = t = -1;
        const bool frontHit = GmRay_IntersectTriangleFront(c.origin, c.dir, kCorner0, kCorner1, kCorner2, &u, &v, &t);
        EXPECT_EQ(frontHit, c.front) << c.what;
        if (frontHit) {
            EXPECT_FLOAT_EQ(u, c.u) << c.what;
            EXPECT_FLOAT_EQ(v, c.v) << c.what;
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        }
    }
}

TEST(GmRay, DegenerateTriangleNeverHits)
{
    // All corners in one point, or on one line: no area, no hit (and no NaN).
    const GmVec3 p = {0.5f, 0.5f, 0};
    f32 u, v, t;
    EXPECT_FALSE(GmRay_IntersectTriangle({0.5f, 0.5f, 1}, {0, 0, -1}, p, p, p, &u, &v, &t));
    EXPECT_FALSE(GmRay_IntersectTriangle({0.5f, 0.5f, 1}, {0, 0, -1}, p, p, {1, 1, 0}, &u, &v, &t));
    EXPECT_FALSE(GmRay_IntersectTriangle({0.5f, 0, 1}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, &u, &v, &t));
    EXPECT_FALSE(GmRay_IntersectTriangleFront({0.5f, 0.5f, 1}, {0, 0, -1}, p, p, p, &u, &v, &t));
}

TEST(GmTri2, Gradients)
{
    // Positions 2 x u along X and 3 x v along Y.
    const GmVec3 a[3] = {{0, 0, 5}, {2, 0, 5}, {0, 3, 5}};
    // The corners differ by one unit of u or v, so the gradients are plain corner differences:
    // dA/du = (2, 0, 0) and dA/dv = (0, 3, 0).
    const GmVec2 w[3] = {{0, 0}, {1, 0}, {0, 1}};
    // The struct holds pointers to the corners and texture coordinates, so those arrays must
    // outlive it.
    GmTri2_Gradients g = {{&a[0], &a[1], &a[2]}, {&w[0], &w[1], &w[2]}, {}, {}};
    bool ccw = false;
    EXPECT_EQ(GmTri2_ComputeGradients(g, &ccw), 7u);
    EXPECT_TRUE(ccw);
    EXPECT_FLOAT_EQ(g.dAdu.x, 2);
    EXPECT_FLOAT_EQ(g.dAdu.y, 0);
    EXPECT_FLOAT_EQ(g.dAdv.y, 3);
    EXPECT_FLOAT_EQ(g.dAdv.z, 0);

    // Mirrored texture coordinates: clockwise, dA/dv flips.
    const GmVec2 mirrored[3] = {{0, 0}, {1, 0}, {0, -1}};
    // Corner 2 now has v = -1 for the same 3 units of Y, so dA/dv.y = 3 / -1 = -3. ccw is preset
    // to the opposite answer to show that the call writes it.
    g.uv[2] = &mirrored[2];
    ccw = true;
    EXPECT_EQ(GmTri2_ComputeGradients(g, &ccw), 7u);
    EXPECT_FALSE(ccw);
    EXPECT_FLOAT_EQ(g.dAdv.y, -3);

    // All texture coordinates on one line: zero gradients, result 0.
    const GmVec2 line[3] = {{0, 0}, {1, 1}, {2, 2}};
    // The texture area is 1 x 2 - 1 x 2 = 0, which would mean dividing by zero. The gradients
    // start at 9 to show that they are cleared, not skipped.
    g = {{&a[0], &a[1], &a[2]}, {&line[0], &line[1], &line[2]}, {9, 9, 9}, {9, 9, 9}};
    // The orientation output is optional and may be null.
    EXPECT_EQ(GmTri2_ComputeGradients(g, nullptr), 0u);
    EXPECT_EQ(g.dAdu.x, 0.0f);
    EXPECT_EQ(g.dAdv.z, 0.0f);
}

TEST(GmVec3, Angles)
{
    const f32 halfPi = 1.5707964f;
    EXPECT_FLOAT_EQ(GmVec3::AngleBetween({1, 0, 0}, {0, 0, 1}), halfPi);
    // A dot product a rounding step above 1 is clamped instead of giving NaN.
    EXPECT_EQ(GmVec3::AngleBetween({1.0000001f, 0, 0}, {1, 0, 0}), 0.0f);
    // The same clamp at the lower end: a dot product just below -1 gives pi.
    EXPECT_FLOAT_EQ(GmVec3::AngleBetween({1, 0, 0}, {-1.0000001f, 0, 0}), 3.1415927f);
    // About Y, x turns to -z: (x cross -z) . up > 0.
    EXPECT_FLOAT_EQ(GmVec3::SignedAngleUp({1, 0, 0}, {0, 0, -1}), halfPi);
    EXPECT_FLOAT_EQ(GmVec3::SignedAngleUp({1, 0, 0}, {0, 0, 1}), -halfPi);
    // The third argument is the axis that decides the sign: x cross y is +z, which points against
    // (0, 0, -1), so the angle is negative.
    EXPECT_FLOAT_EQ(GmVec3::SignedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), -halfPi);
    EXPECT_EQ(GmVec3::SignedAngleUp({0, 0, 1}, {0, 0, 1}), 0.0f);
}

TEST(GmVec, Barycentric)
{
    // The fields around p make the stride larger than a GmVec3, so stepping through the vertices
    // as a packed array would read wrong values.
    struct Vertex { u32 tag; GmVec3 p; u8 pad; };
    const Vertex vertices[4] = {{1, {9, 9, 9}, 0}, {2, {0, 0, 0}, 0}, {3, {4, 0, 0}, 0}, {4, {0, 8, 2}, 0}};
    // Three vertex indices, then the weights of the second and third corner; the first gets the
    // rest, 1 - 0.25 - 0.5 = 0.25. So x = 0.25 x 4 = 1, y = 0.5 x 8 = 4 and z = 0.5 x 2 = 1.
    // Vertex 0, with its 9s, is not referenced and would show up if an index were off by one.
    const GmTriHit hit = {1, 2, 3, 0.25f, 0.5f};
    GmVec3 p;
    p.SetBarycentric(&vertices[0].p, sizeof(Vertex), hit);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 4);
    EXPECT_FLOAT_EQ(p.z, 1);

    const GmVec2 points[3] = {{0, 0}, {4, 0}, {0, 8}};
    GmVec2 q;
    // The 2D version takes a packed array and no stride.
    q.SetBarycentric(points, {0, 1, 2, 0.25f, 0.5f});
    EXPECT_FLOAT_EQ(q.x, 1);
    EXPECT_FLOAT_EQ(q.y, 4);
}

TEST(GmPolygon2, SignedArea)
{
    // Counter-clockwise order gives a positive area, clockwise a negative one. Fewer than three
    // points enclose nothing, so counts of 0 and 1 must give 0.
    const GmVec2 square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_FLOAT_EQ(GmPolygon2_SignedArea(square, 4), 4);
    const GmVec2 clockwise[3] = {{0, 0}, {0, 1}, {1, 0}};
    EXPECT_FLOAT_EQ(GmPolygon2_SignedArea(clockwise, 3), -0.5f);
    EXPECT_EQ(GmPolygon2_SignedArea(square, 0), 0.0f);
    EXPECT_EQ(GmPolygon2_SignedArea(square, 1), 0.0f);
}

TEST(GmMath, SolveQuadratic)
{
    struct Case { f32 a, b, c; bool ok; f32 r0, r1; };
    // A single root is returned in both outputs. With a = 1e-6 there is a second root near
    // -2000000, but so small an a counts as zero and the equation is solved as 2x - 4 = 0. In the
    // same way 1e-6 x + 1e-6 = 0 counts as 0 = 0, solved by 0, although x = -1 would be the exact
    // root.
    const Case cases[] = {
        {1, -3, 2, true, 1, 2},
        {-1, 3, -2, true, 1, 2},       // a < 0: still r0 <= r1
        {0, 2, -4, true, 2, 2},        // linear
        {1e-6f, 2, -4, true, 2, 2},    // nearly linear
        {0, 1e-6f, 1e-6f, true, 0, 0}, // 0 = 0
        {0, 0, 1, false, 0, 0},        // 1 = 0
        {1, 0, 1, false, 0, 0},        // no real root
        {1, -2, 1, true, 1, 1},        // double root
        {1, NAN, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        f32 r0 = -99, r1 = -99;
        EXPECT_EQ(GmMath_SolveQuadratic(&r0, &r1, c.a, c.b, c.c), c.ok) << c.a << " " << c.b << " " << c.c;
        if (!c.ok)
            continue;
        EXPECT_FLOAT_EQ(r0, c.r0) << c.a << " " << c.b << " " << c.c;
        EXPECT_FLOAT_EQ(r1, c.r1) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(GmReal, SafeDivide)
{
    struct Case { f32 a, b; bool ok; f32 quotient; };
    // The overflow guard is cautious: 1e33 / 0.5 = 2e33 would still fit in an f32 but is refused.
    const Case cases[] = {
        {1e33f, 0.5f, false, 0},
        {1, 0, false, 0},
        {0, 0, false, 0},
        {1, 4, true, 0.25f},
        {1e38f, 2, true, 5e37f},  // |b| >= 1 never overflows
        {-3, -0.5f, true, 6},
    };
    for (const Case& c : cases) {
        f32 out = -99;
        EXPECT_EQ(GmReal_SafeDivide(&out, c.a, c.b), c.ok) << c.a << " / " << c.b;
        // A refused division must leave the output as it was, here -99.
        EXPECT_FLOAT_EQ(out, c.ok ? c.quotient : -99.0f) << c.a << " / " << c.b;
    }
}

TEST(GmReal, FiniteAndPowersOfTwo)
{
    EXPECT_TRUE(GmReal_IsFinite(std::numeric_limits<f32>::max()));
    EXPECT_TRUE(GmReal_IsFinite(std::numeric_limits<f32>::denorm_min()));
    EXPECT_FALSE(GmReal_IsFinite(INFINITY));
    EXPECT_FALSE(GmReal_IsFinite(-INFINITY));
    EXPECT_FALSE(GmReal_IsFinite(NAN));

    // Zero needs its own answer: the usual test x & (x - 1) gives 0 for it too.
    EXPECT_FALSE(Math_IsPowerOfTwo(0));
    EXPECT_TRUE(Math_IsPowerOfTwo(1));
    EXPECT_TRUE(Math_IsPowerOfTwo(0x80000000u));
    EXPECT_FALSE(Math_IsPowerOfTwo(6));
    EXPECT_FALSE(Math_IsPowerOfTwo(0xFFFFFFFFu));
}
