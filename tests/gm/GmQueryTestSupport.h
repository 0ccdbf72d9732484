#pragma once
// Placements, hit and contact records and small meshes for the tests of the
// collision query routines.

#include "GmSurfMesh.h"
#include "GmSurfQuery.h"
#include "GmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

inline constexpr f32 QueryNaN = std::numeric_limits<f32>::quiet_NaN();
inline constexpr f32 QueryInf = std::numeric_limits<f32>::infinity();

// The time in [0, 1] where a gap convex in time (a distance over a straight
// step, less a radius) is least, by ternary search.
template <class F>
double LeastGapTime(const F& gap)
{
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; k++)
    {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (gap(m1) < gap(m2))
            hi = m2;
        else
            lo = m1;
    }
    return (lo + hi) / 2;
}

// The first time in [0, end] at which a gap positive at 0 and not positive at
// end reaches 0, by bisection.
template <class F>
double FirstZeroTime(const F& gap, double end)
{
    double a = 0, b = end;
    for (int k = 0; k < 50; k++)
        (gap((a + b) / 2) > 0 ? a : b) = (a + b) / 2;
    return b;
}

inline GmIso4 At(const GmVec3& t)
{
    GmIso4 l;
    l.SetIdentity();
    l.trans = t;
    return l;
}

// A quarter turn about x (y to z), then the translation.
inline GmIso4 QuarterX(const GmVec3& t)
{
    GmIso4 l = At(t);
    l.rot.SetRotationXQuarter(1);
    return l;
}

// A rotation from Euler-like angles, exact enough for the tests.
inline GmIso4 Rotated(f32 ax, f32 ay, f32 az, const GmVec3& t)
{
    const f32 cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
    const f32 cz = std::cos(az), sz = std::sin(az);
    GmIso4 l = At(t);
    l.rot = {cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz, cy * sz, sx * sy * sz + cx * cz,
             cx * sy * sz - sx * cz, -sy, sx * cy, cx * cy};
    return l;
}

inline GmSurfPlacement Place(GmSurf* shape, const GmIso4& location, const GmVec3& motion = {0, 0, 0})
{
    GmSurfPlacement p{};
    p.Surf = shape;
    p.Location = location;
    p.Motion = motion;
    return p;
}

inline void ExpectNear3(const GmVec3& actual, const GmVec3& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A hit query over its own buffer. Nearest only: item 0 starts as "no hit yet",
// at the all-hits bound, with a feature index no routine writes.
struct CHits {
    CFastBuffer<GmSurfHit> Buffer;
    GmSurfHitQuery Q;

    explicit CHits(bool nearestOnly = false, f32 bound = GmSurfHitQuery_AllHitsBound)
    {
        Q.Hits = &Buffer;
        Q.NearestOnly = nearestOnly ? 1 : 0;
        if (nearestOnly)
        {
            Buffer.SetCount(1);
            Buffer[0] = GmSurfHit{};
            Buffer[0].T = bound;
            Buffer[0].FeatureIndex = 0xDEAD;
        }
    }
    u32 Count() const { return Q.NearestOnly ? Q.AnyHit : Buffer.Count; }
    const GmSurfHit& operator[](u32 i) const { return Buffer[i]; }
    bool Nothing() const { return !Q.AnyHit && !Q.Pushed && Buffer.Count == (Q.NearestOnly ? 1u : 0u); }
};

struct CContacts {
    CFastBuffer<GmSurfContact> Buffer;
    GmSurfContactQuery Q;

    explicit CContacts(bool withBuffer = true) { Q.Contacts = withBuffer ? &Buffer : nullptr; }
    u32 Count() const { return Buffer.Count; }
    const GmSurfContact& operator[](u32 i) const { return Buffer[i]; }
};

// A held mesh in use, released (and its use ended) with the test.
struct CMeshInUse {
    CShapeRef Ref;
    GmSurfMesh* Mesh;

    explicit CMeshInUse(GmSurfMesh* mesh, bool use = true) : Ref(Hold(mesh)), Mesh(mesh), InUse(use)
    {
        if (use)
            Mesh->BeginUse();
    }
    ~CMeshInUse()
    {
        if (InUse)
            Mesh->EndUse();
    }
    CMeshInUse(const CMeshInUse&) = delete;
    CMeshInUse& operator=(const CMeshInUse&) = delete;

private:
    bool InUse;
};

inline void AddTriangle(GmSurfMesh& mesh, const GmVec3& a, const GmVec3& b, const GmVec3& c, u8 materialId = 1)
{
    const u32 base = mesh.Vertices.Count;
    mesh.Vertices.Add(a);
    mesh.Vertices.Add(b);
    mesh.Vertices.Add(c);
    mesh.Triangles.Add({base, base + 1, base + 2, materialId, 0, 0});
}

// The square [-s, s] x [-s, s] of the plane y = 0 facing +y: triangles 0 and 1.
inline GmSurfMesh* Floor(f32 s = 10.0f, u8 materialId = 1)
{
    auto* mesh = new GmSurfMesh();
    AddTriangle(*mesh, {-s, 0, -s}, {-s, 0, s}, {s, 0, s}, materialId);
    AddTriangle(*mesh, {-s, 0, -s}, {s, 0, s}, {s, 0, -s}, materialId);
    return mesh;
}

// count random triangles of edge up to size in [0, extent]^3, surface ids 1 to
// 4, with a few of zero area among them.
inline GmSurfMesh* RandomMesh(u32 count, f32 extent, f32 size, u32 seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<f32> place(0.0f, extent), edge(-size, size);
    auto* mesh = new GmSurfMesh();
    for (u32 i = 0; i < count; i++)
    {
        const GmVec3 a = {place(random), place(random), place(random)};
        const GmVec3 b = a + GmVec3{edge(random), edge(random), edge(random)};
        // Every 50th triangle is a sliver: its third corner on its first edge.
        const GmVec3 c = i % 50 == 7 ? a + (b - a) * 0.5f : a + GmVec3{edge(random), edge(random), edge(random)};
        AddTriangle(*mesh, a, b, c, u8(1 + i % 4));
    }
    return mesh;
}
