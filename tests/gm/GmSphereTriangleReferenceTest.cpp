// A sphere against one triangle, checked on random cases against a reference
// computed here in double precision: the nearest point of the triangle for the
// overlap at rest, and the first time the distance from the moving centre to
// the triangle falls to the radius for the sweep. Each case family runs at the
// metre and the millimetre scale, and on sliver triangles.
#include "GmQueryTestSupport.h"
#include "GmSphereTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 Of(const GmVec3& v)
{
    return {v.x, v.y, v.z};
}
D3 operator-(const D3& a, const D3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator+(const D3& a, const D3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator*(const D3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const D3& a)
{
    return std::sqrt(Dot(a, a));
}

// The point of segment a-b nearest to p.
D3 NearestOnSegment(const D3& p, const D3& a, const D3& b)
{
    const D3 e = b - a;
    const double l = Dot(e, e);
    const double s = l > 0 ? std::clamp(Dot(p - a, e) / l, 0.0, 1.0) : 0.0;
    return a + e * s;
}

struct SNearest {
    D3 Point;
    double Distance;
    bool Inside;        // the foot of p lies inside the face
    double BorderSlack; // distance of that foot from the nearest edge line
};

// The point of the triangle nearest to p, by brute force: the foot on the
// plane when it lies inside, else the nearest of the three edges.
SNearest NearestOnTriangle(const D3& p, const D3 v[3])
{
    const D3 n0 = Cross(v[1] - v[0], v[2] - v[0]);
    const D3 n = n0 * (1.0 / Length(n0));
    const D3 foot = p - n * Dot(n, p - v[0]);
    bool inside = true;
    double slack = 1e300;
    for (int i = 0; i < 3; i++)
    {
        const D3 e = v[(i + 1) % 3] - v[i];
        const D3 out = Cross(e, n) * (1.0 / Length(e));
        const double m = Dot(out, foot - v[i]);
        inside = inside && m <= 0;
        slack = std::min(slack, std::fabs(m));
    }
    SNearest result{foot, Length(p - foot), inside, slack};
    if (inside)
        return result;
    result.Distance = 1e300;
    for (int i = 0; i < 3; i++)
    {
        const D3 q = NearestOnSegment(p, v[i], v[(i + 1) % 3]);
        if (Length(p - q) < result.Distance)
        {
            result.Point = q;
            result.Distance = Length(p - q);
        }
    }
    return result;
}

struct SFirstTouch {
    bool Touches = false;
    double T = 0;
    D3 Point;       // the touched point of the triangle
    double Closest; // the least distance over the step minus the radius
    double Rate;    // how fast the distance falls at T, per unit of motion
};

// The distance from the moving centre to the triangle is convex in time: its
// least value over the step is found by ternary search, and the first time it
// reaches the radius by bisection before it.
SFirstTouch FirstTouch(const D3& c, const D3& v, double r, const D3 tri[3])
{
    const auto gap = [&](double t) { return NearestOnTriangle(c + v * t, tri).Distance - r; };
    const double tMin = LeastGapTime(gap);
    SFirstTouch touch;
    const double least = std::min({gap(0), gap(1), gap(tMin)});
    touch.Closest = least;
    if (least > 0)
        return touch;
    const double b = FirstZeroTime(gap, gap(1) == least ? 1.0 : tMin);
    touch.Touches = true;
    touch.T = b;
    touch.Point = NearestOnTriangle(c + v * b, tri).Point;
    const double dt = 1e-6;
    touch.Rate = (gap(std::max(b - dt, 0.0)) - gap(b + dt)) / (b + dt - std::max(b - dt, 0.0)) / Length(v);
    return touch;
}

struct STriangle {
    GmVec3 V[3];
    GmPlane Plane;
    D3 Ref[3];
};

STriangle MakeTriangle(const GmVec3& a, const GmVec3& b, const GmVec3& c)
{
    STriangle t{{a, b, c}, {}, {Of(a), Of(b), Of(c)}};
    // Normalised whatever its size, as the cooked triangles of a mesh are.
    GmVec3 n = GmVec3_Cross(b - a, c - a);
    n = n * (1.0f / std::sqrt(n.LengthSq()));
    t.Plane = {n, -GmVec3_Dot(n, a)};
    return t;
}

// A random triangle of about the given size, not a sliver.
STriangle RandomTriangle(std::mt19937& random, f32 scale)
{
    std::uniform_real_distribution<f32> place(-1.0f, 1.0f);
    for (;;)
    {
        const auto point = [&] { return GmVec3{place(random), place(random), place(random)} * scale; };
        const STriangle t = MakeTriangle(point(), point(), point());
        const D3 n = Cross(t.Ref[1] - t.Ref[0], t.Ref[2] - t.Ref[0]);
        double longest = 0;
        for (int i = 0; i < 3; i++)
            longest = std::max(longest, Length(t.Ref[(i + 1) % 3] - t.Ref[i]));
        if (Length(n) > 0.05 * longest * longest)
            return t;
    }
}

GmVec3 Unit(GmVec3 v)
{
    v.Normalize();
    return v;
}

// A case that went wrong, written out so that it can be replayed by hand.
std::string Describe(const STriangle& t, const GmVec3& c, f32 r, const GmVec3& motion)
{
    std::ostringstream out;
    out.precision(9);
    for (const GmVec3& v : t.V)
        out << "V(" << v.x << ", " << v.y << ", " << v.z << ") ";
    out << "C(" << c.x << ", " << c.y << ", " << c.z << ") r " << r << " motion(" << motion.x << ", " << motion.y
        << ", " << motion.z << ")";
    return out.str();
}

struct SOverlapTally {
    u32 Compared = 0, Wrong = 0;
    std::string First;
};

// A resting sphere whose centre lies in front of the triangle within its
// radius: found exactly when the triangle comes within the radius, at the
// nearest point, with the normal towards the centre and the push of its kind.
void CheckOverlap(const STriangle& t, const GmVec3& c, f32 r, f32 scale, SOverlapTally& tally)
{
    const SNearest ref = NearestOnTriangle(Of(c), t.Ref);
    const double tol = 1e-3 * scale;
    const D3 n = Of(t.Plane.Normal);
    const double e = Dot(n, Of(c) - t.Ref[0]);
    // Too near a decision to call: the radius, a border, the floors.
    if (std::fabs(ref.Distance - r) < tol || ref.BorderSlack < tol || ref.Distance < 0.02 * r || e < tol)
        return;
    tally.Compared++;
    const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(c, r, t.Plane, t.V[0], t.V[1], t.V[2]);
    bool right = o.Found == (ref.Distance < r);
    if (right && o.Found)
    {
        const D3 toCentre = (Of(c) - ref.Point) * (1.0 / ref.Distance);
        const D3 push = ref.Inside ? n * (r - e) : n * (Dot(Of(c) - ref.Point, n) * (r - ref.Distance) / ref.Distance);
        right = o.Face == (ref.Inside ? 1u : 0u) && Length(Of(o.ContactPoint) - ref.Point) < tol
             && Length(Of(o.ContactNormal) - toCentre) < 1e-3 && Length(Of(o.Push) - push) < tol;
    }
    if (!right && tally.Wrong++ == 0)
        tally.First = Describe(t, c, r, {0, 0, 0}) + (o.Found ? " found" : " missed");
}

struct SSweepTally {
    u32 Compared = 0, Hits = 0, Missed = 0, Late = 0, Early = 0, Wrong = 0;
    std::string First;
    u32 Faults() const { return Missed + Late + Early + Wrong; }
};

void Note(SSweepTally& tally, u32& counter, const STriangle& t, const GmVec3& c, f32 r, const GmVec3& motion,
          const char* what)
{
    if (tally.Faults() == 0)
        tally.First = std::string(what) + ": " + Describe(t, c, r, motion);
    counter++;
}

// A sphere that starts clear of the triangle in front of it and moves towards
// its plane: hit exactly when the reference touches within the step, at the
// reference time and point, with the normal from the point to the centre.
void CheckSweep(const STriangle& t, const GmVec3& c, f32 r, const GmVec3& motion, f32 scale, SSweepTally& tally)
{
    const SFirstTouch ref = FirstTouch(Of(c), Of(motion), r, t.Ref);
    const double tol = 1e-3 * scale;
    if (NearestOnTriangle(Of(c), t.Ref).Distance < r + tol || std::fabs(ref.Closest) < tol)
        return;
    if (ref.Touches && (ref.T > 0.999 || ref.Rate < 1e-2))
        return;
    tally.Compared++;
    CHits hits;
    GmSphere_SweepTriangle(c, r, motion, Unit(motion), t.Plane, &t.V[0], &t.V[1], &t.V[2], nullptr, 0, 0,
                           At({0, 0, 0}), &hits.Q);
    if (!ref.Touches)
    {
        if (hits.Count() != 0)
            Note(tally, tally.Early, t, c, r, motion, "hit without a touch");
        return;
    }
    tally.Hits++;
    if (hits.Count() != 1)
        return Note(tally, tally.Missed, t, c, r, motion, "missed");
    const GmSurfHit& hit = hits[0];
    if (hit.T > ref.T + 1e-3)
        return Note(tally, tally.Late, t, c, r, motion, "late");
    if (hit.T < ref.T - 1e-3)
        return Note(tally, tally.Early, t, c, r, motion, "early");
    const D3 centre = Of(c) + Of(motion) * ref.T;
    const D3 normal = (centre - ref.Point) * (1.0 / Length(centre - ref.Point));
    if (Length(Of(hit.Point) - ref.Point) > 2 * tol || Length(Of(hit.Normal) - normal) > 1e-2)
        Note(tally, tally.Wrong, t, c, r, motion, "wrong point or normal");
}

// A centre near the triangle and in front of its plane at the given height
// range, in units of the radius.
GmVec3 CentreInFront(std::mt19937& random, const STriangle& t, f32 r, f32 scale, f32 lowest, f32 highest)
{
    std::uniform_real_distribution<f32> place(-1.6f, 1.6f), height(lowest, highest);
    const GmVec3 p = {place(random) * scale, place(random) * scale, place(random) * scale};
    const GmVec3& n = t.Plane.Normal;
    const f32 e = GmVec3_Dot(n, p - t.V[0]);
    return p + n * (height(random) * r - e);
}

} // namespace

TEST(GmSphereTriangleReference, RestingOverlapTakesTheNearestPointAtEveryScale)
{
    for (const f32 scale : {1.0f, 0.001f})
    {
        SCOPED_TRACE(scale);
        std::mt19937 random(11);
        std::uniform_real_distribution<f32> radius(0.1f, 0.8f);
        SOverlapTally tally;
        for (int n = 0; n < 3000; n++)
        {
            const STriangle t = RandomTriangle(random, scale);
            const f32 r = radius(random) * scale;
            CheckOverlap(t, CentreInFront(random, t, r, scale, 0.0f, 1.0f), r, scale, tally);
        }
        EXPECT_GT(tally.Compared, 2000u);
        EXPECT_EQ(tally.Wrong, 0u) << tally.First;
    }
}

TEST(GmSphereTriangleReference, SweepsMeetTheFirstTouchAtEveryScale)
{
    for (const f32 scale : {1.0f, 0.001f})
    {
        SCOPED_TRACE(scale);
        std::mt19937 random(5);
        std::uniform_real_distribution<f32> radius(0.05f, 0.5f), place(-1.2f, 1.2f), reach(0.5f, 2.5f);
        SSweepTally tally;
        for (int n = 0; n < 3000; n++)
        {
            const STriangle t = RandomTriangle(random, scale);
            const f32 r = radius(random) * scale;
            const GmVec3 c = CentreInFront(random, t, r, scale, 0.0f, 3.0f);
            const GmVec3 aim = GmVec3{place(random), place(random), place(random)} * scale;
            const GmVec3 motion = (aim - c) * reach(random);
            if (GmVec3_Dot(motion, t.Plane.Normal) > 0.0f)
                continue;
            CheckSweep(t, c, r, motion, scale, tally);
        }
        EXPECT_GT(tally.Hits, 600u);
        EXPECT_EQ(tally.Faults(), 0u) << tally.Missed << " missed, " << tally.Late << " late, " << tally.Early
                                      << " early, " << tally.Wrong << " wrong of " << tally.Hits << " hits in "
                                      << tally.Compared << "; first " << tally.First;
    }
}

TEST(GmSphereTriangleReference, SliverTrianglesGiveNoContactOffThem)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<f32> place(-1.0f, 1.0f), along(0.0f, 1.0f), thin(-7.0f, -2.5f), radius(0.1f, 0.6f);
    u32 found = 0, falseContacts = 0, swept = 0, falseHits = 0;
    std::string first;
    for (int n = 0; n < 2000; n++)
    {
        // The third corner lies a tiny height off the line of the first two.
        const GmVec3 a = {place(random), place(random), place(random)}, b = {place(random), place(random), place(random)};
        const GmVec3 across = Unit(GmVec3_Cross(b - a, {place(random), place(random), place(random)}));
        const f32 height = std::pow(10.0f, thin(random)) * std::sqrt((b - a).LengthSq());
        const STriangle t = MakeTriangle(a, b, a + (b - a) * along(random) + across * height);
        if (!(t.Plane.Normal.LengthSq() > 0.5f))
            continue;
        const f32 r = radius(random);
        const GmVec3 c = CentreInFront(random, t, r, 1.0f, 0.0f, 1.0f);
        const SNearest ref = NearestOnTriangle(Of(c), t.Ref);
        const GmSphereTriangleOverlap o = GmSphere_TriangleOverlap(c, r, t.Plane, t.V[0], t.V[1], t.V[2]);
        if (o.Found)
        {
            found++;
            if (ref.Distance > r + 1e-4 || NearestOnTriangle(Of(o.ContactPoint), t.Ref).Distance > 1e-4)
                if (falseContacts++ == 0)
                    first = "overlap " + Describe(t, c, r, {0, 0, 0});
        }

        // Swept, nothing may be met before the reference's first touch.
        const GmVec3 motion = (GmVec3{place(random), place(random), place(random)} - c) * 2.0f;
        if (ref.Distance < r + 1e-3)
            continue;
        const SFirstTouch touch = FirstTouch(Of(c), Of(motion), r, t.Ref);
        CHits hits;
        GmSphere_SweepTriangle(c, r, motion, Unit(motion), t.Plane, &t.V[0], &t.V[1], &t.V[2], nullptr, 0, 0,
                               At({0, 0, 0}), &hits.Q);
        swept++;
        if (hits.Count() && (!touch.Touches ? touch.Closest > 1e-3 : hits[0].T < touch.T - 1e-3))
            if (falseHits++ == 0 && first.empty())
                first = "sweep " + Describe(t, c, r, motion);
    }
    EXPECT_GT(swept, 1000u);
    EXPECT_EQ(falseContacts, 0u) << "of " << found << "; first " << first;
    EXPECT_EQ(falseHits, 0u) << "of " << swept << "; first " << first;
}
