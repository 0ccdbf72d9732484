// Collision queries against a large mesh in use: a grid of about a million
// triangles over gentle hills, queried at random places by sphere contacts,
// sphere, capsule, box and vertical-cylinder sweeps and segment casts through
// its box tree, and the same queries as a loop over every triangle. Each
// benchmark reports the triangles its query tests ("tris/query").

#include "ClassicMainThread.h"
#include "GmCapsuleQueries.h"
#include "GmConvexSet.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfMesh.h"
#include "GmSurfMeshQueries.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfVCylinder.h"
#include "GmVCylinderSweep.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

constexpr u32 GridSide = 708; // 2 * 708^2 = 1,002,528 triangles
// The benchmarks step through the queries with i++ % QueryCount. 4096 divides 2^32, so the
// sequence carries on evenly even if the u32 counter wraps.
constexpr u32 QueryCount = 4096;

f32 Height(f32 x, f32 z)
{
    // Stays within half a unit of zero and slopes by at most 0.035 along either axis. The vertices
    // and the query places both use it, so a place's height is relative to the ground below it.
    return 0.5f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
}

// What the benchmarks share: the mesh, its placement and the queries. The constructor leaves the
// mesh in use, so its tree and cooked triangles are there for as long as the program runs.
struct SScene {
    GmSurfMesh* Mesh;
    GmSurfPlacement Target;
    std::vector<GmVec3> Places;  // just above the ground
    std::vector<GmVec3> Motions; // mostly down, about a unit long

    SScene()
    {
        ClassicMainThread_Begin(1);
        Mesh = new GmSurfMesh();
        Mesh->AddRef();
        // Vertices go in row by row along x, the order that corner() below counts on: vertex (1,
        // 1) is index 710.
        for (u32 z = 0; z <= GridSide; ++z)
            for (u32 x = 0; x <= GridSide; ++x)
                Mesh->Vertices.Add({f32(x), Height(f32(x), f32(z)), f32(z)});
        const auto corner = [](u32 x, u32 z) { return z * (GridSide + 1) + x; };
        for (u32 z = 0; z < GridSide; ++z)
            for (u32 x = 0; x < GridSide; ++x)
            {
                const u32 a = corner(x, z), b = corner(x + 1, z), c = corner(x + 1, z + 1), d = corner(x, z + 1);
                // Both triangles share the diagonal from a to c and are wound so that the cross
                // product of their edges, (d - a) x (c - a) for this one, points up, against the
                // mostly downward motions.
                Mesh->Triangles.Add({a, d, c, 1, 0, 0});
                Mesh->Triangles.Add({a, c, b, 1, 0, 0});
            }
        const auto start = std::chrono::steady_clock::now();
        // The vertices and triangles must be in the mesh before this call, which does the cooking
        // and the tree build that the printed time covers.
        Mesh->BeginUse();
        const auto end = std::chrono::steady_clock::now();
        std::printf("Grid of %u triangles: cooking and tree build %.1f ms, %u nodes\n", Mesh->Triangles.Count,
                    std::chrono::duration<double, std::milli>(end - start).count(), Mesh->Tree.Nodes.Count);

        Target = {};
        Target.Surf = Mesh;
        // With an identity location, mesh space and world space are the same. The leaf counts and
        // the loops over triangles rely on that when they use Places and Motions directly on mesh
        // vertices.
        Target.Location.SetIdentity();
        // The seed is fixed, so each run asks the same queries. The places keep two units away
        // from the grid's edges.
        std::mt19937 random(1000000);
        std::uniform_real_distribution<f32> across(2, GridSide - 2), up(0.2f, 1.2f), side(-1, 1);
        for (u32 i = 0; i < QueryCount; ++i)
        {
            const f32 x = across(random), z = across(random);
            Places.push_back({x, Height(x, z) + up(random), z});
            // A braced list evaluates left to right, so the order of the draws is fixed. The drop
            // is drawn apart from the height and lies between 0.4 and 2.4, so the queries mix hits
            // and misses: a point 1.0 up that moves down 0.4 stays above the ground.
            Motions.push_back({side(random), -2 * up(random), side(random)});
        }
    }
};

SScene& Scene()
{
    // The first call builds the scene. Each benchmark makes that call before its timed loop, so
    // the build is not in its result.
    static SScene scene;
    return scene;
}

// The triangles a box walk of the tree meets, for the counter.
u32 Leaves(const GmBox& box)
{
    // Needs the tree that BeginUse built. The box is given as centre and half extents.
    GmSurfMeshTreeBoxQuery query;
    query.Init(Scene().Mesh->Tree, box);
    u32 count = 0;
    while (query.Next())
        ++count;
    return count;
}

GmBox PathBox(const GmVec3& at, const GmVec3& motion, const GmVec3& reach)
{
    // The box around the whole path is centred halfway along it. The absolute values keep the half
    // extents positive for a downward motion: from y = 1 with motion -2 and reach 0.5, the centre
    // is 0 and the half height 1.5.
    const GmVec3 half = motion * 0.5f;
    return {at + half, GmVec3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)} + reach};
}

void ReportTested(benchmark::State& state, f64 testedPerQuery)
{
    state.counters["tris/query"] = testedPerQuery;
    // An iteration is one query, so the items per second are queries per second.
    state.SetItemsProcessed(state.iterations());
}

// The tree routines.

void BM_TreeSphereContact(benchmark::State& state)
{
    SScene& s = Scene();
    GmSurfSphere sphere;
    sphere.Radius = 0.5f;
    GmSurfPlacement a = {};
    a.Surf = &sphere;
    a.Location.SetIdentity();
    CFastBuffer<GmSurfContact> contacts;
    f64 tested = 0;
    // Averaged over the first 256 places ahead of the timed loop, so that the count costs the
    // result nothing. The box is the sphere's own, its radius on each axis.
    for (u32 i = 0; i < 256; ++i)
        tested += Leaves({s.Places[i], {0.5f, 0.5f, 0.5f}});
    u32 i = 0;
    for (auto _ : state)
    {
        a.Location.trans = s.Places[i++ % QueryCount];
        // The buffer is shared by the iterations, so it is emptied to keep one query's contacts
        // from piling onto the last one's.
        contacts.Clear();
        GmSurfContactQuery q;
        q.Contacts = &contacts;
        GmSurf_ContactSphereMesh(&a, &s.Target, &q);
        benchmark::DoNotOptimize(q.Touching);
    }
    ReportTested(state, tested / 256);
}
BENCHMARK(BM_TreeSphereContact);

// One sweep routine at the random places, nearest hit only.
template <class TSetUp>
void RunSweep(benchmark::State& state, GmSurf* shape, GmSurfSweepFn sweep, const GmVec3& reach, TSetUp setUp)
{
    SScene& s = Scene();
    GmSurfPlacement mover = {};
    mover.Surf = shape;
    mover.Location.SetIdentity();
    f64 tested = 0;
    for (u32 i = 0; i < 256; ++i)
        tested += Leaves(PathBox(s.Places[i], s.Motions[i], reach));
    CFastBuffer<GmSurfHit> hits;
    hits.SetCount(1);
    u32 i = 0, found = 0;
    for (auto _ : state)
    {
        const u32 k = i++ % QueryCount;
        mover.Location.trans = s.Places[k];
        mover.Motion = s.Motions[k];
        // Called once the placement and motion are set, so a shape could adjust the mover for this
        // query; the callers here pass an empty function.
        setUp(mover);
        // The one hit slot serves each query in turn, so its T goes back to the all-hits bound
        // first. Otherwise the T of the query before would still stand in it.
        hits[0].T = GmSurfHitQuery_AllHitsBound;
        GmSurfHitQuery q;
        q.NearestOnly = 1;
        q.Hits = &hits;
        sweep(nullptr, &mover, &s.Target, nullptr, &q);
        found += q.AnyHit;
    }
    // Summing AnyHit and handing over the sum keeps the sweeps' results in use.
    benchmark::DoNotOptimize(found);
    ReportTested(state, tested / 256);
}

void BM_TreeSphereSweep(benchmark::State& state)
{
    GmSurfSphere sphere;
    sphere.Radius = 0.5f;
    RunSweep(state, &sphere, GmSurf_SweepSphereMesh, {0.5f, 0.5f, 0.5f}, [](GmSurfPlacement&) {});
}
BENCHMARK(BM_TreeSphereSweep);

void BM_TreeCapsuleSweep(benchmark::State& state)
{
    GmSurfCapsule capsule;
    capsule.Origin = {0, 0, 0};
    capsule.Direction = {0, 1, 0};
    capsule.Length = 1.5f;
    capsule.Radius = 0.4f;
    // The vertical reach is half the length plus the radius, 0.75 + 0.4 = 1.15.
    // BM_LoopCapsuleSweep repeats these dimensions, and the two must agree for their times to
    // compare.
    RunSweep(state, &capsule, GmSurf_SweepCapsuleMesh, {0.4f, 1.15f, 0.4f}, [](GmSurfPlacement&) {});
}
BENCHMARK(BM_TreeCapsuleSweep);

void BM_TreeBoxSweep(benchmark::State& state)
{
    GmSurfBox box;
    // The centre is 0.5 up and the half height 0.5, so the box spans 0 to 1 in y above the mover's
    // origin. BM_LoopBoxSweep uses the same one.
    box.Box = {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}};
    RunSweep(state, &box, GmSurf_SweepBoxMesh, {0.5f, 0.5f, 0.5f}, [](GmSurfPlacement&) {});
}
BENCHMARK(BM_TreeBoxSweep);

void BM_TreeVCylinderSweep(benchmark::State& state)
{
    GmSurfVCylinder cylinder;
    cylinder.Radius = 0.4f;
    cylinder.Height = 1.8f;
    // The reach is the height, 1.8, on each axis, so the counted box is wider than the 0.4 radius
    // alone would make it.
    RunSweep(state, &cylinder, GmSurf_SweepVCylinderMesh, {1.8f, 1.8f, 1.8f}, [](GmSurfPlacement&) {});
}
BENCHMARK(BM_TreeVCylinderSweep);

void BM_TreeSegmentCast(benchmark::State& state)
{
    SScene& s = Scene();
    f64 tested = 0;
    for (u32 i = 0; i < 256; ++i)
    {
        GmSurfMeshTreeSegmentQuery query;
        // Counts with a segment walk, not a path box, since a segment has no thickness to add. The
        // motion is the segment's whole vector from its start.
        query.Init(s.Mesh->Tree, s.Places[i], s.Motions[i]);
        while (query.Next())
            ++tested;
    }
    CFastBuffer<GmSurfHit> hits;
    hits.SetCount(1);
    u32 i = 0, found = 0;
    for (auto _ : state)
    {
        const u32 k = i++ % QueryCount;
        // A cast takes the segment itself and has no moving surface, so there is no mover
        // placement to fill.
        const GmSegment segment = {s.Places[k], s.Motions[k]};
        hits[0].T = GmSurfHitQuery_AllHitsBound;
        GmSurfHitQuery q;
        q.NearestOnly = 1;
        q.Hits = &hits;
        GmSurf_SegmentCastMesh(nullptr, &segment, &s.Target, nullptr, &q);
        found += q.AnyHit;
    }
    benchmark::DoNotOptimize(found);
    ReportTested(state, tested / 256);
}
BENCHMARK(BM_TreeSegmentCast);

// The same queries as a loop over every cooked triangle, without the tree.

template <class TTriangle>
void RunLoop(benchmark::State& state, TTriangle perTriangle)
{
    SScene& s = Scene();
    const GmSurfMesh& mesh = *s.Mesh;
    CFastBuffer<GmSurfHit> hits;
    hits.SetCount(1);
    u32 i = 0, found = 0;
    for (auto _ : state)
    {
        const u32 k = i++ % QueryCount;
        hits[0].T = GmSurfHitQuery_AllHitsBound;
        GmSurfHitQuery q;
        q.NearestOnly = 1;
        q.Hits = &hits;
        // One query object passes through all the triangles, so a hit found early is in the slot
        // when later triangles are tested.
        for (u32 t = 0; t < mesh.CookedTriangles.Count; ++t)
            perTriangle(mesh, t, s.Places[k], s.Motions[k], q);
        found += q.AnyHit;
    }
    benchmark::DoNotOptimize(found);
    // The count is exact here, not a sample. With about a million triangles to a query, the
    // benchmarks below fix small iteration counts; 20 iterations use the first 20 places.
    ReportTested(state, f64(mesh.CookedTriangles.Count));
}

const GmVec3& V(const GmSurfMesh& mesh, u32 index)
{
    return mesh.Vertices[index];
}

void BM_LoopSphereContact(benchmark::State& state)
{
    u32 touching = 0;
    RunLoop(state, [&](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3&, GmSurfHitQuery&) {
        const GmSurfMeshCookedTriangle& c = mesh.CookedTriangles[t];
        // A plain overlap test that ignores the motion and the hit query, so it counts in its own
        // total and RunLoop's found stays 0.
        touching += GmSphere_TriangleOverlap(at, 0.5f, {c.Normal, c.D}, V(mesh, c.V0), V(mesh, c.V1), V(mesh, c.V2))
                        .Found;
    });
    benchmark::DoNotOptimize(touching);
}
BENCHMARK(BM_LoopSphereContact)->Iterations(20);

void BM_LoopSphereSweep(benchmark::State& state)
{
    RunLoop(state, [](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3& motion, GmSurfHitQuery& q) {
        const GmSurfMeshCookedTriangle& c = mesh.CookedTriangles[t];
        GmVec3 dir = motion;
        // The motion always drops by at least 0.4, so its length is never zero. The direction is
        // worked out again for each triangle, and that cost is part of the loop's time.
        dir.Normalize();
        GmSphere_SweepTriangle(at, 0.5f, motion, dir, {c.Normal, c.D}, &V(mesh, c.V0), &V(mesh, c.V1), &V(mesh, c.V2),
                               &Scene().Target, t, c.MaterialId, Scene().Target.Location, &q);
    });
}
BENCHMARK(BM_LoopSphereSweep)->Iterations(20);

void BM_LoopCapsuleSweep(benchmark::State& state)
{
    GmSurfCapsule capsule;
    capsule.Origin = {0, 0, 0};
    capsule.Direction = {0, 1, 0};
    capsule.Length = 1.5f;
    capsule.Radius = 0.4f;
    GmSurfPlacement mover = {};
    mover.Surf = &capsule;
    mover.Location.SetIdentity();
    RunLoop(state, [&](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3& motion, GmSurfHitQuery& q) {
        mover.Location.trans = at;
        // The capsule is brought into the mesh's frame for each triangle, so this work too is in
        // the measured time.
        const GmCapsuleInFrame inFrame = GmCapsule_InFrame(mover, Scene().Target.Location);
        const GmSurfMeshCookedTriangle& c = mesh.CookedTriangles[t];
        GmVec3 dir = motion;
        dir.Normalize();
        GmCapsule_SweepTriangle(inFrame, motion, dir, &V(mesh, c.V0), &V(mesh, c.V1), &V(mesh, c.V2), {c.Normal, c.D},
                                t, t, c.MaterialId, &Scene().Target, &q);
    });
}
BENCHMARK(BM_LoopCapsuleSweep)->Iterations(10);

void BM_LoopBoxSweep(benchmark::State& state)
{
    GmSurfBox box;
    box.Box = {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}};
    RunLoop(state, [&](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3& motion, GmSurfHitQuery& q) {
        GmIso4 l;
        l.SetIdentity();
        l.trans = at;
        GmBoxConvexSet set;
        GmSurfBox_GetConvexSet(box, l, set);
        const GmSurfMeshCookedTriangle& c = mesh.CookedTriangles[t];
        const GmVec3 p[3] = {V(mesh, c.V0), V(mesh, c.V1), V(mesh, c.V2)};
        // The edges run round the triangle, each from one corner to the next and the last back to
        // p[0].
        const GmVec3 edges[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
        // The set points at p, edges and the cooked normal instead of holding copies, so it is
        // good only while those live, here until the sweep returns.
        const GmConvexSet triangle = {3, p, 1, &c.Normal, 3, edges};
        GmConvexSet_Sweep(set.Set, triangle, motion, &Scene().Target, t, c.MaterialId, Scene().Target.Location, motion,
                          &q);
    });
}
BENCHMARK(BM_LoopBoxSweep)->Iterations(5);

void BM_LoopVCylinderSweep(benchmark::State& state)
{
    RunLoop(state, [](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3& motion, GmSurfHitQuery& q) {
        const GmSurfMeshCookedTriangle& c = mesh.CookedTriangles[t];
        // Skips triangles that face along the motion. An upward normal with a motion of (0.3, -1,
        // 0) gives -1 and is tested, as is a dot product of zero. Skipped triangles still count in
        // tris/query.
        if (GmVec3_Dot(c.Normal, motion) > 0.0f)
            return;
        // D goes in negated here, whereas the sphere and capsule tests take it as stored, beside
        // the normal.
        GmVCylinder_SweepTriangle(at, {0, 1, 0}, 0.4f, 1.8f, motion, c.Normal, -c.D, V(mesh, c.V0), V(mesh, c.V1),
                                  V(mesh, c.V2), &Scene().Target, t, c.MaterialId, Scene().Target.Location, motion,
                                  &q);
    });
}
BENCHMARK(BM_LoopVCylinderSweep)->Iterations(5);

void BM_LoopSegmentCast(benchmark::State& state)
{
    RunLoop(state, [](const GmSurfMesh& mesh, u32 t, const GmVec3& at, const GmVec3& motion, GmSurfHitQuery& q) {
        // The routine is given no query, so the bound goes in through hitT and a hit is written
        // back by hand. That needs the one slot that RunLoop sets up. u and v are not used
        // afterwards.
        f32 hitT = q.Bound(), u, v;
        if (GmTriangle_SegmentHit(mesh.Vertices.Items, mesh.CookedTriangles.Items, t, at, motion, 0, hitT, u, v))
        {
            q.Hits->Items[0].T = hitT;
            q.AnyHit = 1;
        }
    });
}
BENCHMARK(BM_LoopSegmentCast)->Iterations(20);

} // namespace
