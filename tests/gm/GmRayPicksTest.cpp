// Ray picks of spheres, discs, capsules and meshes: hand-computed cases, the
// mesh pick's choice between triangles in front of and behind the origin, and
// records left alone.
#include "GmQueryTestSupport.h"
#include "GmRayPicks.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

#include <gtest/gtest.h>

namespace {

using PickFn = void (*)(const GmVec3*, const GmVec3*, const GmSurf*, const GmIso4*, GmSurfRayPick*);

GmSurfRayPick Pick(PickFn fn, const GmSurf& surf, const GmIso4& location, const GmVec3& origin,
                   const GmVec3& direction)
{
    GmSurfRayPick pick = {-123.0f, {7, 7, 7}, 0xBEEF};
    fn(&origin, &direction, &surf, &location, &pick);
    return pick;
}

struct SPickCase {
    const char* Name;
    GmVec3 Origin, Direction;
    f32 T;
    GmVec3 Point;
};

void RunCases(PickFn fn, const GmSurf& surf, const GmIso4& location, std::initializer_list<SPickCase> cases)
{
    for (const SPickCase& c : cases)
    {
        const GmSurfRayPick pick = Pick(fn, surf, location, c.Origin, c.Direction);
        EXPECT_NEAR(pick.T, c.T, 1e-5f) << c.Name;
        ExpectNear3(pick.Point, c.Point, 1e-5f);
        EXPECT_EQ(pick.VertexIndex, 0xBEEFu) << c.Name; // the mesh pick's only
    }
}

} // namespace

TEST(GmRayPicks, SphereThroughOrNearest)
{
    GmSurfSphere s;
    s.Radius = 1;
    RunCases(GmSurf_RayPickSphere, s, At({0, 0, 10}),
             {
                 {"through", {0, 0, 0}, {0, 0, 1}, 9, {0, 0, 9}},
                 {"missing", {0, 0, 0}, {1, 0, 0}, 0, {0, 0, 9}},
                 // The line passes through behind the origin: T is negative.
                 {"behind", {0, 0, 0}, {0, 0, -1}, -11, {0, 0, 11}},
                 {"grazing", {0, 1, 0}, {0, 0, 1}, 10, {0, 1, 10}},
             });
}

TEST(GmRayPicks, DiscCrossingRimAndEdgeOn)
{
    GmSurfCircle disc;
    disc.Centre = {0, 0, 0};
    disc.Normal = {0, 1, 0};
    disc.Radius = 1;
    RunCases(GmSurf_RayPickCircle, disc, At({0, 0, 0}),
             {
                 {"inside", {0, 5, 0.5f}, {0, -1, 0}, 5, {0, 0, 0.5f}},
                 {"outside: the rim", {0, 5, 3}, {0, -1, 0}, 5, {0, 0, 1}},
                 {"from below, behind", {0, -2, 0.5f}, {0, -1, 0}, -2, {0, 0, 0.5f}},
                 {"edge-on", {-5, 0, 0}, {1, 0, 0}, 4, {0, 0, 0}},
             });
    // Placed: the centre and normal go through the location (a quarter turn
    // about x sends the normal to +z).
    disc.Centre = {0, 1, 0};
    RunCases(GmSurf_RayPickCircle, disc, QuarterX({2, 0, 0}),
             {{"placed", {2, 0.5f, 6}, {0, 0, -1}, 5, {2, 0.5f, 1}}});
}

TEST(GmRayPicks, CapsuleRaySegment)
{
    GmSurfCapsule c;
    c.Origin = {0, 0, 0};
    c.Direction = {0, 1, 0};
    c.Length = 2;
    c.Radius = 0.5f;
    RunCases(GmSurf_RayPickCapsule, c, At({0, 0, 0}),
             {
                 {"through the side", {5, 1.8f, 0}, {-1, 0, 0}, 4.5f, {0.5f, 1.8f, 0}},
                 // Along the axis every segment point is as near: the end
                 // ahead along the ray is taken, the radius back from it.
                 {"along the axis", {0, 7, 0}, {0, -1, 0}, 6.5f, {0, 0.5f, 0}},
                 // Behind the origin: the ray's start is its nearest point.
                 {"behind", {5, 1, 0}, {1, 0, 0}, 0, {0.5f, 1, 0}},
                 {"passing", {5, 1, 3}, {-1, 0, 0}, 5, {0, 1, 0.5f}},
             });
    // Turned a quarter about x and moved: the segment runs along +z from (1, 0, 0).
    RunCases(GmSurf_RayPickCapsule, c, QuarterX({1, 0, 0}), {{"placed", {6, 0, 1.8f}, {-1, 0, 0}, 4.5f, {1.5f, 0, 1.8f}}});
}

TEST(GmRayPicks, MeshNearestInFrontThenNearestBehind)
{
    GmSurfMesh mesh;
    // Facing squares across the z axis at z = -5, 3 and 7 (triangles 0-1, 2-3, 4-5).
    for (f32 z : {-5.0f, 3.0f, 7.0f})
    {
        AddTriangle(mesh, {-1, -1, z}, {1, -1, z}, {1, 1, z});
        AddTriangle(mesh, {-1, -1, z}, {1, 1, z}, {-1, 1, z});
    }
    const GmSurfRayPick front = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {0.5f, -0.5f, 0}, {0, 0, 1});
    EXPECT_NEAR(front.T, 3, 1e-5f);
    ExpectNear3(front.Point, {0.5f, -0.5f, 3});
    // Nearest corner of triangle 2 (at (1, -1, 3)): vertex 7.
    EXPECT_EQ(front.VertexIndex, 7u);

    // Beyond every square: only triangles behind, the nearest of them.
    const GmSurfRayPick behind = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {0.5f, -0.5f, 10}, {0, 0, 1});
    EXPECT_NEAR(behind.T, -3, 1e-5f);
    ExpectNear3(behind.Point, {0.5f, -0.5f, 7});

    // Placed a quarter turn about x: the squares lie at world y = 5, -3, -7.
    // The ray goes into the mesh's frame, the point comes back out.
    const GmSurfRayPick placed = Pick(GmSurf_RayPickMesh, mesh, QuarterX({0, 0, 1}), {0.5f, -10, 1.5f}, {0, 1, 0});
    EXPECT_NEAR(placed.T, 3, 1e-5f);
    ExpectNear3(placed.Point, {0.5f, -7, 1.5f});

    // Off the line of every triangle: the record stays as it was.
    const GmSurfRayPick none = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {5, 0, 0}, {0, 0, 1});
    EXPECT_EQ(none.T, -123.0f);
    EXPECT_EQ(none.VertexIndex, 0xBEEFu);
}

TEST(GmRayPicks, MeshVertexTiesAndBadIndices)
{
    GmSurfMesh mesh;
    AddTriangle(mesh, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    // On the midpoint of the edge V0-V1 (weights 0.5, 0.5, 0): the first end.
    const GmSurfRayPick edge = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {1, 0, 5}, {0, 0, -1});
    EXPECT_NEAR(edge.T, 5, 1e-5f);
    EXPECT_EQ(edge.VertexIndex, 0u);
    const GmSurfRayPick corner = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {0.1f, 1.8f, 5}, {0, 0, -1});
    EXPECT_EQ(corner.VertexIndex, 2u);

    // Two triangles at the same distance: the first keeps the hit (its
    // corner 2, not the second's corner 3 at the same place).
    GmSurfMesh twins;
    AddTriangle(twins, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    AddTriangle(twins, {0, 2, 0}, {2, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Pick(GmSurf_RayPickMesh, twins, At({0, 0, 0}), {0.1f, 1.8f, 5}, {0, 0, -1}).VertexIndex, 2u);

    // A triangle naming a vertex that does not exist is passed over.
    mesh.Triangles[0].V2 = 99;
    const GmSurfRayPick bad = Pick(GmSurf_RayPickMesh, mesh, At({0, 0, 0}), {1, 0, 5}, {0, 0, -1});
    EXPECT_EQ(bad.T, -123.0f);

    const f32 values[] = {1, 3, 3, 2};
    EXPECT_EQ(GmFloatArray_ArgMax(4, values), 1u);
    EXPECT_EQ(GmFloatArray_ArgMax(1, values + 3), 0u);
    EXPECT_EQ(GmFloatArray_ArgMax(0, values), 0u);
}

TEST(GmRayPicks, NonFiniteInputsLeaveTheRecord)
{
    GmSurfSphere s;
    s.Radius = QueryNaN;
    GmSurfCapsule c;
    c.Origin = {0, 0, 0};
    c.Direction = {0, 1, 0};
    c.Length = 1;
    c.Radius = 1;
    GmSurfMesh mesh;
    AddTriangle(mesh, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0});
    struct Case {
        const char* Name;
        PickFn Fn;
        const GmSurf* Surf;
        GmIso4 Location;
        GmVec3 Origin, Direction;
    };
    const Case cases[] = {
        {"nan radius", GmSurf_RayPickSphere, &s, At({0, 0, 0}), {0, 0, -5}, {0, 0, 1}},
        {"nan origin", GmSurf_RayPickCapsule, &c, At({0, 0, 0}), {QueryNaN, 0, -5}, {0, 0, 1}},
        {"inf direction", GmSurf_RayPickMesh, &mesh, At({0, 0, 0}), {0, 0, -5}, {0, 0, QueryInf}},
        {"nan location", GmSurf_RayPickMesh, &mesh, At({0, QueryNaN, 0}), {0, 0, -5}, {0, 0, 1}},
    };
    for (const Case& k : cases)
    {
        const GmSurfRayPick pick = Pick(k.Fn, *k.Surf, k.Location, k.Origin, k.Direction);
        EXPECT_EQ(pick.T, -123.0f) << k.Name;
        ExpectNear3(pick.Point, {7, 7, 7});
    }
}
