// The export of a grid of 1,000,000 triangles into indexed-triangle visuals
// (slot folding, consolidation, normals, material needs with tangents, unique
// indexation, the split below 65536 vertices and the vertex-cache order).
// Reported beside the time: the average cache miss ratio (vertices loaded per
// triangle through a 32-entry first-in first-out cache) of the input order and
// of the exported order.

#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugLibMaterial.h"
#include "PlugModelExport.h"
#include "PlugModelMesh.h"
#include "PlugVisualIndexedTriangles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr u32 CellsX = 1000;
constexpr u32 CellsY = 500; // 500,000 cells: 1,000,000 triangles
constexpr u32 Triangles = CellsX * CellsY * 2;
constexpr u32 CacheSize = 32;

void StartOnce()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

// Shared grid vertices with texture coordinates, triangles in row order, one
// material slot.
CPlugModelMesh* MakeGrid()
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->AddRef();
    mesh->SetUvLayerCount(1);
    const u32 row = CellsX + 1;
    mesh->SetVertexCount(row * (CellsY + 1));
    for (u32 y = 0; y <= CellsY; y++)
        for (u32 x = 0; x <= CellsX; x++)
        {
            mesh->SetPosition(y * row + x, {f32(x) * 0.01f, f32(y) * 0.01f, 0.f});
            mesh->TexCoords[0].Add({f32(x) / CellsX, f32(y) / CellsY});
        }
    for (u32 y = 0; y < CellsY; y++)
        for (u32 x = 0; x < CellsX; x++)
        {
            const u32 v = y * row + x;
            const u32 triangles[2][3] = {{v, v + 1, v + row + 1}, {v, v + row + 1, v + row}};
            for (const auto& triangle : triangles)
            {
                const u32 p = mesh->AddPolygon(3);
                for (u32 k = 0; k < 3; k++)
                {
                    mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[k] = triangle[k];
                    mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[k] = triangle[k];
                }
            }
        }
    mesh->SetMaterialCount(1);
    CMwId name;
    name.SetFromName("Ground");
    mesh->SetMaterialId(0, name);
    return mesh;
}

// Misses through a first-in first-out cache, as a ring of the last loads.
u64 CacheMisses(const u16* indices, u32 count)
{
    u32 ring[CacheSize];
    u32 used = 0, next = 0;
    u64 misses = 0;
    for (u32 i = 0; i < count; i++)
    {
        bool hit = false;
        for (u32 j = 0; j < used && !hit; j++)
            hit = ring[j] == indices[i];
        if (hit)
            continue;
        misses++;
        ring[next] = indices[i];
        next = (next + 1) % CacheSize;
        used = used < CacheSize ? used + 1 : used;
    }
    return misses;
}

double InputMissRatio(const CPlugModelMesh* mesh)
{
    const CFastBuffer<u32>& corners = mesh->Blocks[0].Channels[PlugMeshChannel_Position];
    std::vector<u16> low(corners.Count);
    // The input order through the same cache: vertex numbers only compare, so
    // the low 16 bits of a row-ordered grid do (rows are far shorter than 65536).
    for (u32 i = 0; i < corners.Count; i++)
        low[i] = u16(corners[i]);
    return double(CacheMisses(low.data(), corners.Count)) / Triangles;
}

void BM_ExportGrid(benchmark::State& state)
{
    StartOnce();
    CPlugModelMesh* mesh = MakeGrid();
    SPlugLibMaterial entry;
    entry.Name.SetFromName("Ground");
    entry.UvLayers[0] = {0, 0}; // BaseMaterial into layer 0: tangents too
    entry.UvLayerCount = 1;
    CrystalConvertParams params;
    params.MaterialLibrary = &entry;
    params.MaterialLibraryCount = 1;
    GmIso4 location;
    location.SetIdentity();
    double outputRatio = 0.0;
    u32 visuals = 0;
    for (auto _ : state)
    {
        CFastBuffer<SPlugExportedPart> parts;
        const bool done = CPlugModelExport::NewExportPath(mesh, &location, &params, &parts, nullptr);
        state.PauseTiming();
        if (!done)
        {
            state.SkipWithError("export failed");
            break;
        }
        u64 misses = 0, triangles = 0;
        for (SPlugExportedPart& part : parts)
        {
            CPlugVisualIndexedTriangles* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(part.Visual.Get());
            CFastBuffer<u16>* indices = visual ? visual->GetIndexArray() : nullptr;
            if (!indices)
                continue;
            misses += CacheMisses(indices->Items, indices->Count);
            triangles += indices->Count / 3;
        }
        outputRatio = triangles ? double(misses) / double(triangles) : 0.0;
        visuals = parts.Count;
        state.ResumeTiming();
    }
    state.counters["triangles/s"] = benchmark::Counter(Triangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ACMR_in"] = InputMissRatio(mesh);
    state.counters["ACMR_out"] = outputRatio;
    state.counters["visuals"] = visuals;
    mesh->Release();
}

} // namespace

BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
