/*
 * Turns an outline into a hull, checks that the hull surrounds the origin, converts it to (radius,
 * angle) pairs and keeps one period of them. The steps depend on each other: the counter-clockwise
 * order of the hull is what the origin test and the symmetry search rely on. The tolerance found
 * from the outline's extent is passed on to both.
 */
#include "GameItemClipShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 TwoPi = 6.2831855f;
constexpr f32 Pi = 3.1415927f;
constexpr f32 Tolerance = 1e-5f;

f32 Norm(GmVec2 v)
{
    return std::max(std::fabs(v.x), std::fabs(v.y));
}

GmVec2 Sub(GmVec2 a, GmVec2 b)
{
    return GmVec2{a.x - b.x, a.y - b.y};
}

f32 Cross(GmVec2 u, GmVec2 v)
{
    return u.x * v.y - u.y * v.x;
}

f32 Dot(GmVec2 u, GmVec2 v)
{
    return u.x * v.x + u.y * v.y;
}

u32 StartIndex(const CFastBuffer<GmVec2>& points)
{
    // The rightmost point, and the topmost of equals, is sure to be a hull corner, so wrapping can
    // begin there.
    u32 start = 0;
    for (u32 i = 1; i < points.Count; i++)
        if (points[i].x > points[start].x || (points[i].x == points[start].x && points[i].y > points[start].y))
            start = i;
    return start;
}

// The next hull point after last: the point every other lies to the left of,
// the farthest of nearly collinear ones. False when every point is at last.
bool NextCandidate(const CFastBuffer<GmVec2>& points, GmVec2 last, f32 e, GmVec2* next)
{
    u32 c = 0;
    while (c < points.Count && Norm(Sub(points[c], last)) < e)
        c++;
    if (c == points.Count)
        return false;
    GmVec2 candidate = points[c];
    GmVec2 d = Sub(candidate, last);
    for (u32 i = c + 1; i < points.Count; i++)
    {
        const GmVec2 f = Sub(points[i], last);
        if (Norm(f) < e)
            continue;
        // The sign tells the side: positive is left of the current direction and is passed over,
        // negative is right and replaces the candidate. In between, the points are nearly
        // collinear and the farther one wins, which drops points along an edge.
        const f32 r = Cross(d, f) / (Norm(f) * Norm(d));
        if (r >= Tolerance)
            continue;
        if (r <= -Tolerance || std::fabs(Dot(f, d)) > std::fabs(Dot(d, d)))
        {
            candidate = points[i];
            d = f;
        }
    }
    *next = candidate;
    return true;
}

// The origin lies strictly inside the hull, which turns counter-clockwise.
bool SurroundsOrigin(const CFastBuffer<GmVec2>& hull, f32 e)
{
    for (u32 i = 0; i < hull.Count; i++)
    {
        const GmVec2 p = hull[i];
        const GmVec2 d = Sub(hull[(i + 1) % hull.Count], p);
        const GmVec2 toOrigin{-p.x, -p.y};
        // Each edge must have the origin on its left. For the edge (1,0) to (0,1) the cross
        // product is 1, so it passes; an edge through the origin gives 0 and fails.
        if (Norm(d) < e || Norm(p) < e || Cross(d, toOrigin) / (Norm(toOrigin) * Norm(d)) < Tolerance)
            return false;
    }
    return true;
}

f32 WrapAngle(f32 angle)
{
    if (angle >= 0.f && angle < TwoPi)
        return angle;
    double r = std::fmod(double(angle), double(TwoPi));
    if (r < 0.0)
        r += double(TwoPi);
    return f32(r);
}

// delta brought into [-pi, pi).
f32 WrapDelta(f32 delta)
{
    if (delta >= -Pi && delta < Pi)
        return delta;
    // For example 3.5 becomes about -2.783, the same angle one turn earlier. This lets angles on
    // both sides of the zero direction compare as close.
    f32 r = std::fmod(delta + Pi, TwoPi);
    if (r < 0.f)
        r += TwoPi;
    return r - Pi;
}

bool PeriodFits(const CFastBuffer<GmVec2>& polar, u32 length, f32 e)
{
    const u32 k = polar.Count / length;
    // With 8 points and length 2 there are 4 periods, each turned by a quarter. Every point must
    // match its counterpart in the first period in radius and in angle.
    const f32 step = TwoPi / f32(k);
    for (u32 j = 1; j < k; j++)
        for (u32 i = 0; i < length; i++)
        {
            const GmVec2 a = polar[j * length + i];
            const GmVec2 b = polar[i];
            if (std::fabs(a.x - b.x) >= e)
                return false;
            if (std::fabs(WrapDelta(a.y - f32(j) * step - b.y)) >= Tolerance)
                return false;
        }
    return true;
}

u32 FindSymmetry(const CFastBuffer<GmVec2>& polar, f32 e)
{
    const u32 m = polar.Count;
    // The shortest period is tried first, so the largest symmetry is found: a centred square fits
    // at length 1 and gives 4.
    for (u32 length = 1; length <= m / 2; length++)
        if (m % length == 0 && PeriodFits(polar, length, e))
            return m / length;
    return 1;
}

} // namespace

SGameItemPolyGen& GameItemPolyGen_Settings()
{
    static SGameItemPolyGen settings;
    return settings;
}

void GameItemClipShape_ConvexHull(const CFastBuffer<GmVec2>& outline, CFastBuffer<GmVec2>& hull, f32* tolerance)
{
    *tolerance = 0.f;
    hull.Clear();
    if (outline.Count < 3)
    {
        hull.Copy(outline);
        return;
    }
    f32 largest = 0.f;
    for (const GmVec2& p : outline)
        largest = std::max(largest, Norm(p));
    const f32 e = std::max(largest, 1.f) * Tolerance;
    *tolerance = e;
    hull.Add(outline[StartIndex(outline)]);
    // The cap ends the loop even when rounding keeps the walk from returning to its first point.
    while (hull.Count < 2 * outline.Count)
    {
        GmVec2 next{};
        if (!NextCandidate(outline, hull[hull.Count - 1], e, &next) || Norm(Sub(next, hull[0])) <= e)
            break;
        hull.Add(next);
    }
}

void GameItemClipShape_Compute(const CFastBuffer<GmVec2>& outline, CFastBuffer<GmVec2>& polar, u32* symmetry)
{
    polar.Clear();
    *symmetry = 0;
    CFastBuffer<GmVec2> hull;
    f32 e = 0.f;
    GameItemClipShape_ConvexHull(outline, hull, &e);
    if (hull.Count < 3 || !SurroundsOrigin(hull, e))
        return;
    CFastBuffer<GmVec2> all;
    for (const GmVec2& p : hull)
        all.Add(GmVec2{std::sqrt(p.x * p.x + p.y * p.y), WrapAngle(std::atan2(p.y, p.x))});
    const u32 m = all.Count;
    *symmetry = FindSymmetry(all, e);
    // Angles rise along the hull and drop once where they pass zero. Starting at that drop puts
    // the smallest angle first: 5.9, 0.5, 2, 4 starts at 0.5.
    u32 start = 0;
    for (u32 c = 0; c < m; c++)
        if (all[c].y < all[0].y)
        {
            start = c;
            break;
        }
    for (u32 j = 0; j < m / *symmetry; j++)
    {
        GmVec2 p = all[(start + j) % m];
        if (p.y < 0.f)
            p.y += TwoPi;
        polar.Add(p);
    }
}

bool GameItemClipShape_Generate(const SGameItemPolyGen& settings, CFastBuffer<GmVec2>& outline)
{
    const u32 n = settings.EdgeCount;
    const f32 radius = settings.Radius;
    // Refused before Clear, so the caller's outline survives.
    if (n < 3 || n > GameItemPolyGen_MaxEdgeCount || radius < Tolerance)
        return false;
    outline.Clear();
    f32 angle = settings.AngleOffsetInDegrees * Pi / 180.f;
    const f32 step = TwoPi / f32(n);
    for (u32 i = 0; i < n; i++)
    {
        outline.Add(GmVec2{std::cos(angle) * radius, std::sin(angle) * radius});
        angle += step;
    }
    return true;
}
