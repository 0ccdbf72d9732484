// Collision meshes: cooking and box-tree build of a grid of triangles, box walks
// over the tree, and the vertex weld of a polygon mesh whose faces each carry
// their own corners (the quadratic case the polygon-mesh builder meets).

#include "GmSurfMesh.h"

#include <benchmark/benchmark.h>

namespace
{
using u32x3 = u32[3];

// side x side cells of two triangles each in the plane y = 0; with shared
// false every triangle gets its own three vertices.
GmSurfMesh* MakeGrid(u32 side, bool shared)
{
    GmSurfMesh* mesh = new GmSurfMesh();
    mesh->AddRef();
    const auto corner = [side](u32 x, u32 z) { return z * (side + 1) + x; };
    if (shared)
        for (u32 z = 0; z <= side; ++z)
            for (u32 x = 0; x <= side; ++x)
                mesh->Vertices.Add({f32(x), 0.0f, f32(z)});
    for (u32 z = 0; z < side; ++z)
        for (u32 x = 0; x < side; ++x)
        {
            const u32 quad[4] = {corner(x, z), corner(x + 1, z), corner(x + 1, z + 1), corner(x, z + 1)};
            const u32 tris[2][3] = {{quad[0], quad[2], quad[1]}, {quad[0], quad[3], quad[2]}};
            for (const u32x3& tri : tris)
            {
                if (shared)
                {
                    mesh->Triangles.Add({tri[0], tri[1], tri[2], 0, 0, 0});
                    continue;
                }
                const u32 base = mesh->Vertices.Count;
                for (u32 k : tri)
                    mesh->Vertices.Add({f32(k % (side + 1)), 0.0f, f32(k / (side + 1))});
                mesh->Triangles.Add({base, base + 1, base + 2, 0, 0, 0});
            }
        }
    return mesh;
}

void BM_MeshFirstUse(benchmark::State& state)
{
    GmSurfMesh* mesh = MakeGrid(u32(state.range(0)), true);
    for (auto _ : state)
    {
        mesh->BeginUse();
        benchmark::DoNotOptimize(mesh->Tree.Nodes.Items);
        mesh->EndUse();
    }
    state.SetItemsProcessed(state.iterations() * mesh->Triangles.Count);
    mesh->Release();
}
BENCHMARK(BM_MeshFirstUse)->Arg(32)->Arg(128);

void BM_MeshBoxWalk(benchmark::State& state)
{
    const u32 side = u32(state.range(0));
    GmSurfMesh* mesh = MakeGrid(side, true);
    mesh->BeginUse();
    u32 leaves = 0;
    for (auto _ : state)
    {
        // A unit box moved across the grid: a handful of leaves per walk.
        for (u32 i = 0; i < side; ++i)
        {
            GmSurfMeshTreeBoxQuery query;
            query.Init(mesh->Tree, {{f32(i) + 0.5f, 0.0f, f32(side - i) - 0.5f}, {0.5f, 0.5f, 0.5f}});
            while (query.Next())
                ++leaves;
        }
    }
    benchmark::DoNotOptimize(leaves);
    state.SetItemsProcessed(state.iterations() * side);
    mesh->EndUse();
    mesh->Release();
}
BENCHMARK(BM_MeshBoxWalk)->Arg(128);

void BM_MeshWeld(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        GmSurfMesh* mesh = MakeGrid(u32(state.range(0)), false);
        state.ResumeTiming();
        mesh->WeldVertices(1e-5f);
        benchmark::DoNotOptimize(mesh->Vertices.Count);
        state.PauseTiming();
        mesh->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeshWeld)->Arg(16)->Arg(48)->Arg(144)->Arg(432);
} // namespace
