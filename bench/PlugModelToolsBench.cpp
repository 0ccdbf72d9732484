// The mesh tools on a grid of 1,000,000 triangles: triangulating its quads,
// welding the positions of a triangle soup, consolidating a soup whose
// corners carry their own normals and texture coordinates, and ordering the
// grid's triangles for the vertex cache; and the cut of a grid into ordered
// pieces. Reported as triangles per second.
// The tools that share their work among threads run on the grid as a
// Collada file gives it (a normal and a texture value per position) with the
// thread count of the argument: the position and attribute welds, and the
// vertex tangents.

#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugModelThreads.h"
#include "PlugModelTools.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr u32 CellsX = 1000;
constexpr u32 CellsY = 500; // 500,000 quads: 1,000,000 triangles
constexpr u32 Triangles = CellsX * CellsY * 2;

void StartOnce()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

GmVec3 GridPoint(u32 x, u32 y)
{
    return {f32(x) * 0.01f, f32(y) * 0.01f, 0.f};
}

// Shared grid vertices, one quad per cell.
CPlugModelMesh* MakeQuadGrid()
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetVertexCount((CellsX + 1) * (CellsY + 1));
    for (u32 y = 0; y <= CellsY; y++)
        for (u32 x = 0; x <= CellsX; x++)
            mesh->SetPosition(y * (CellsX + 1) + x, GridPoint(x, y));
    for (u32 y = 0; y < CellsY; y++)
        for (u32 x = 0; x < CellsX; x++)
        {
            const u32 p = mesh->AddPolygon(4);
            u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
            const u32 v = y * (CellsX + 1) + x;
            corners[0] = v;
            corners[1] = v + 1;
            corners[2] = v + CellsX + 2;
            corners[3] = v + CellsX + 1;
        }
    return mesh;
}

// Every triangle with vertices, and optionally a normal and a texture
// coordinate per corner, of its own.
CPlugModelMesh* MakeTriangleSoup(bool withAttributes)
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    if (withAttributes)
    {
        mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
        mesh->SetUvLayerCount(1);
    }
    mesh->Positions.Reserve(Triangles * 3);
    for (u32 y = 0; y < CellsY; y++)
        for (u32 x = 0; x < CellsX; x++)
        {
            const GmVec3 quad[4] = {GridPoint(x, y), GridPoint(x + 1, y), GridPoint(x + 1, y + 1), GridPoint(x, y + 1)};
            const u32 triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& triangle : triangles)
            {
                const u32 p = mesh->AddPolygon(3);
                for (u32 k = 0; k < 3; k++)
                {
                    const GmVec3& q = quad[triangle[k]];
                    mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[k] = mesh->AddVertex();
                    mesh->Positions[mesh->GetVertexCount() - 1] = q;
                    if (!withAttributes)
                        continue;
                    mesh->Normals.Add({0.f, 0.f, 1.f});
                    mesh->GetPolygonCorners(p, PlugMeshChannel_Normal)[k] = mesh->Normals.Count - 1;
                    mesh->TexCoords[0].Add({q.x, q.y});
                    mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[k] = mesh->TexCoords[0].Count - 1;
                }
            }
        }
    return mesh;
}

// Shared grid vertices, two triangles per cell, each corner taking the normal
// and texture value of its position.
CPlugModelMesh* MakeTriangleGrid()
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
    mesh->SetUvLayerCount(1);
    mesh->SetVertexCount((CellsX + 1) * (CellsY + 1));
    for (u32 y = 0; y <= CellsY; y++)
        for (u32 x = 0; x <= CellsX; x++)
        {
            const GmVec3 q = GridPoint(x, y);
            mesh->SetPosition(y * (CellsX + 1) + x, q);
            mesh->Normals.Add({0.f, 0.f, 1.f});
            mesh->TexCoords[0].Add({q.x, q.y});
        }
    for (u32 y = 0; y < CellsY; y++)
        for (u32 x = 0; x < CellsX; x++)
        {
            const u32 a = y * (CellsX + 1) + x, b = a + 1, c = a + CellsX + 1, d = c + 1;
            const u32 triangles[2][3] = {{a, c, b}, {b, c, d}};
            for (const auto& triangle : triangles)
            {
                const u32 p = mesh->AddPolygon(3);
                for (u32 channel : {PlugMeshChannel_Position, PlugMeshChannel_Normal, PlugMeshChannel_UvLayer0})
                    for (u32 k = 0; k < 3; k++)
                        mesh->GetPolygonCorners(p, channel)[k] = triangle[k];
            }
        }
    return mesh;
}

void Release(CPlugModelMesh* mesh)
{
    mesh->AddRef();
    mesh->Release();
}

// Runs op on a fresh copy of source per iteration; only op is timed.
template <class Op>
void RunOnCopies(benchmark::State& state, CPlugModelMesh* source, Op op)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CPlugModelMesh* mesh = source->Clone();
        state.ResumeTiming();
        op(mesh);
        state.PauseTiming();
        benchmark::DoNotOptimize(mesh->GetPolyCount());
        Release(mesh);
        state.ResumeTiming();
    }
    state.counters["triangles/s"] = benchmark::Counter(Triangles, benchmark::Counter::kIsIterationInvariantRate);
    Release(source);
}

void BM_Triangulate(benchmark::State& state)
{
    StartOnce();
    RunOnCopies(state, MakeQuadGrid(), [](CPlugModelMesh* mesh) { CPlugModelTools::MeshTriangulate(mesh); });
}

// With state.range(0) threads.
void BM_WeldPositions(benchmark::State& state)
{
    StartOnce();
    PlugModelTools_SetThreadCount(u32(state.range(0)));
    RunOnCopies(state, MakeTriangleSoup(false),
                [](CPlugModelMesh* mesh) { CPlugModelTools::MeshWeldPositions(mesh, 0, 1e-5f, 1e-5f); });
    PlugModelTools_SetThreadCount(0);
}

void BM_Consolidate(benchmark::State& state)
{
    StartOnce();
    PlugModelTools_SetThreadCount(u32(state.range(0)));
    RunOnCopies(state, MakeTriangleSoup(true), [](CPlugModelMesh* mesh) {
        CPlugModelTools::MeshConsolidate(mesh, &MeshConsolidateParams_GetDefault());
    });
    PlugModelTools_SetThreadCount(0);
}

// The shared tools on the triangle grid with state.range(0) threads.
template <class Op>
void RunOnGrid(benchmark::State& state, Op op)
{
    StartOnce();
    PlugModelTools_SetThreadCount(u32(state.range(0)));
    RunOnCopies(state, MakeTriangleGrid(), op);
    PlugModelTools_SetThreadCount(0);
}

void BM_GridWeldPositions(benchmark::State& state)
{
    RunOnGrid(state, [](CPlugModelMesh* mesh) { CPlugModelTools::MeshWeldPositions(mesh, 0, 1e-5f, 1e-5f); });
}

void BM_GridWeldAttributes(benchmark::State& state)
{
    RunOnGrid(state, [](CPlugModelMesh* mesh) {
        const u32 channels[] = {PlugMeshChannel_Normal, PlugMeshChannel_UvLayer0};
        CPlugModelTools::MeshWeldVertexAttributes(mesh, PlugMeshChannel_Position, &MeshConsolidateParams_GetDefault(),
                                                  channels, 2);
    });
}

void BM_GridVertexTangents(benchmark::State& state)
{
    RunOnGrid(state, [](CPlugModelMesh* mesh) { CPlugModelTools::MeshAutoComputeVertexTangents(mesh); });
}

// The grid's triangles in the order of a Collada grid's cells, two a cell,
// ordered for the export's cache of 32.
void BM_OptimizeVertexCache(benchmark::State& state)
{
    std::vector<u32> indices;
    indices.reserve(Triangles * 3);
    for (u32 y = 0; y < CellsY; y++)
        for (u32 x = 0; x < CellsX; x++)
        {
            const u32 a = y * (CellsX + 1) + x, b = a + 1, c = a + CellsX + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    std::vector<u32> ordered(indices.size());
    for (auto _ : state)
    {
        CPlugModelTools::OptimizeVertexCache(indices.data(), u32(indices.size()), (CellsX + 1) * (CellsY + 1),
                                             ordered.data(), 32);
        benchmark::DoNotOptimize(ordered.data());
    }
    state.counters["triangles/s"] = benchmark::Counter(Triangles, benchmark::Counter::kIsIterationInvariantRate);
}

// A triangle grid of cells x cells squares cut into pieces below the export's
// vertex limit, each ordered for the vertex cache, on 1 or 8 threads: the
// smallest grid that is cut at all (two pieces) and one of 1,000,000
// triangles.
void BM_SplitOrderedPieces(benchmark::State& state)
{
    StartOnce();
    const u32 cells = u32(state.range(0));
    const u32 threads = u32(state.range(1));
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetVertexCount((cells + 1) * (cells + 1));
    for (u32 y = 0; y <= cells; y++)
        for (u32 x = 0; x <= cells; x++)
            mesh->SetPosition(y * (cells + 1) + x, GridPoint(x, y));
    mesh->AddPolygons(2 * cells * cells, 3);
    u32* corners = mesh->GetPolygonCorners(0, PlugMeshChannel_Position);
    for (u32 y = 0; y < cells; y++)
        for (u32 x = 0; x < cells; x++)
        {
            const u32 a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            for (u32 v : {a, c, b, b, c, d})
                *corners++ = v;
        }
    u32 pieces = 0;
    for (auto _ : state)
    {
        pieces = 0;
        CPlugModelTools::MeshSplitByMaxIndexationEach(
            mesh, 0xFFFF,
            [&](CPlugModelMesh* piece) {
                pieces++;
                piece->Release();
            },
            true, threads);
    }
    state.counters["pieces"] = pieces;
    state.counters["triangles/s"] =
        benchmark::Counter(2.0 * cells * cells, benchmark::Counter::kIsIterationInvariantRate);
    Release(mesh);
}

} // namespace

BENCHMARK(BM_Triangulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldPositions)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Consolidate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptimizeVertexCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOrderedPieces)
    ->Args({256, 1})
    ->Args({256, 8})
    ->Args({708, 1})
    ->Args({708, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridWeldPositions)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridWeldAttributes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridVertexTangents)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
