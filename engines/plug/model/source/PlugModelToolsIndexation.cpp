#include "PlugModelTools.h"

#include "ClassicAssert.h"
#include "ClassicHash.h"
#include "ClassicProfiler.h"
#include "PlugModelTupleChains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Unique indexation (one index per distinct tuple of corner values) and the
// triangle order for the post-transform vertex cache.

namespace
{

constexpr u32 TupleWords = PlugMeshChannel_Count;
constexpr u32 MaxCacheSize = 64;
constexpr u32 ValenceEntries = 64;

// Scores are table look-ups: the tables are filled once, before any mesh work.
struct SVertexScoreTables
{
    f32 CachePosition[MaxCacheSize + 1][MaxCacheSize] = {};
    f32 Valence[ValenceEntries] = {};

    SVertexScoreTables()
    {
        for (u32 s = 0; s <= MaxCacheSize; s++)
            for (u32 p = 0; p < s; p++)
                CachePosition[s][p] = PositionScore(s, p);
        for (u32 v = 0; v < ValenceEntries; v++)
            Valence[v] = ValenceScore(v);
    }
    static f32 PositionScore(u32 s, u32 p)
    {
        if (p < 3)
            return 0.75f;
        const f32 linear = 1.f - (1.f / f32(s - 3)) * f32(p - 3);
        return f32(std::pow(f64(linear), 1.5));
    }
    static f32 ValenceScore(u32 v) { return f32(2.0 * std::pow(f64(f32(v)), -0.5)); }
};

const SVertexScoreTables VertexScore_Tables;

// Every corner value of the channels names a value their stores hold: the
// indexation copies the stores through them.
bool ValuesInStores(const CPlugModelMesh& mesh, const u32* channels, u32 channelCount)
{
    for (u32 c = 0; c < channelCount; c++)
    {
        const u32 count = mesh.GetChannelValueCount(channels[c]);
        for (const SPlugModelMeshBlock& block : mesh.Blocks)
            for (u32 value : block.Channels[channels[c]])
                if (value >= count)
                    return false;
    }
    return true;
}

// The score of a vertex for the cache of size s whose row of position scores
// is given; a position of -1 (or any beyond the cache) scores no cache part.
inline f32 TableScore(u32 remaining, u32 position, const f32* positionScores, u32 s)
{
    if (remaining == 0)
        return -1.f;
    const f32 valence =
        remaining < ValenceEntries ? VertexScore_Tables.Valence[remaining] : SVertexScoreTables::ValenceScore(remaining);
    return valence + (position < s ? positionScores[position] : 0.f);
}

bool IsTriangleMesh(const CPlugModelMesh& mesh)
{
    for (const SPlugModelMeshBlock& block : mesh.Blocks)
        if (block.CornerCount != 3 && block.GetPolygonCount() != 0)
            return false;
    return true;
}

} // namespace

f32 CPlugModelTools::VertexScore(u32 remainingTriangles, u32 cachePosition, u32 cacheSize)
{
    const u32 s = cacheSize > MaxCacheSize ? MaxCacheSize : cacheSize;
    return TableScore(remainingTriangles, cachePosition, VertexScore_Tables.CachePosition[s], s);
}

bool CPlugModelTools::MeshMakeUniqueIndexation(CPlugModelMesh* mesh, const u32* channels, u32 channelCount)
{
    CClassicProfilerScope scope("CPlugModelTools_MeshMakeUniqueIndexation");
    if (channelCount == 0 || channelCount > TupleWords || mesh->GetPolyCount() == 0 || mesh->GetSpriteCount() ||
        mesh->Lines.Count)
        return true;
    if (!ValuesInStores(*mesh, channels, channelCount))
        return false;
    u32 corners = 0;
    for (const SPlugModelMeshBlock& block : mesh->Blocks)
        corners += block.Channels[PlugMeshChannel_Position].Count;
    const u32 keyCount = mesh->GetChannelValueCount(channels[0]);
    u32 strays = 0;
    for (const SPlugModelMeshBlock& block : mesh->Blocks)
        for (u32 value : block.Channels[channels[0]])
            strays += value >= keyCount ? 1u : 0u;
    // The tuples keep only the given channels' values, in the given order.
    SPlugModelTupleChains chains;
    if (!chains.Start(channelCount, keyCount, strays))
        return false;
    // Room for as many tuples as the largest channel has values: no fewer
    // once every value is used.
    u32 values = 0;
    for (u32 c = 0; c < channelCount; c++)
        values = std::max(values, std::min(mesh->GetChannelValueCount(channels[c]), corners));
    chains.Tuples.Reserve(u32(std::min<u64>(u64(values) * channelCount, 0xFFFFFFFFu)));
    chains.Next.Reserve(values);
    for (SPlugModelMeshBlock& block : mesh->Blocks)
    {
        const u32 n = block.Channels[PlugMeshChannel_Position].Count;
        for (u32 i = 0; i < n; i++)
        {
            u32 tuple[TupleWords];
            for (u32 c = 0; c < channelCount; c++)
                tuple[c] = block.Channels[channels[c]][i];
            const u32 index = chains.FindOrAdd(tuple);
            for (u32 c = 0; c < channelCount; c++)
                block.Channels[channels[c]][i] = index;
        }
    }
    const u32 tupleCount = chains.Next.Count;
    chains.Heads.Free(); // before the channels are copied
    chains.Next.Free();
    const CFastBuffer<u32>& tuples = chains.Tuples;
    CFastBuffer<u32> newToOld;
    newToOld.SetCount(tupleCount);
    for (u32 c = 0; c < channelCount; c++)
    {
        for (u32 t = 0; t < tupleCount; t++)
            newToOld[t] = tuples[t * channelCount + c];
        MeshRemapChannelValues(mesh, channels[c], newToOld.Items, tupleCount);
    }
    return true;
}

void CPlugModelTools::OptimizeVertexCache(const u32* indices, u32 indexCount, u32 vertexCount, u32* outIndices,
                                          u16 cacheSize)
{
    const u32 s = cacheSize > MaxCacheSize ? MaxCacheSize : cacheSize;
    const f32* positionScores = VertexScore_Tables.CachePosition[s];
    const u32 triangles = indexCount / 3;
    // Flat arrays: the scores that every candidate triangle reads apart from
    // the triangle lists, which only the cache's vertices walk.
    struct SVertexTriangles
    {
        u32 Offset;
        u32 Remaining; // not yet emitted
    };
    CFastBuffer<SVertexTriangles> vertexBuffer;
    vertexBuffer.SetCount(vertexCount);
    std::memset(vertexBuffer.Items, 0, sizeof(SVertexTriangles) * vertexCount);
    SVertexTriangles* vertices = vertexBuffer.Items;
    CFastBuffer<f32> scoreBuffer;
    scoreBuffer.SetCount(vertexCount);
    f32* scores = scoreBuffer.Items;
    for (u32 i = 0; i < triangles * 3; i++)
        vertices[indices[i]].Remaining++;
    u32 offset = 0;
    for (u32 v = 0; v < vertexCount; v++)
    {
        vertices[v].Offset = offset;
        offset += vertices[v].Remaining;
        scores[v] = TableScore(vertices[v].Remaining, u32(-1), positionScores, s);
        vertices[v].Remaining = 0;
    }
    CFastBuffer<u32> listBuffer;
    listBuffer.SetCount(offset);
    u32* lists = listBuffer.Items;
    for (u32 t = 0; t < triangles; t++)
        for (u32 k = 0; k < 3; k++)
        {
            SVertexTriangles& v = vertices[indices[3 * t + k]];
            lists[v.Offset + v.Remaining++] = t;
        }
    CFastBuffer<u8> emittedBuffer;
    emittedBuffer.SetCount(triangles);
    emittedBuffer.Fill(0);
    u8* emitted = emittedBuffer.Items;
    // The cache being built holds the emitted triangle's vertices and the
    // previous cache: at most s + 3 entries, of which the first s are kept.
    u32 previous[MaxCacheSize + 3];
    u32 previousCount = 0;
    u32 building[MaxCacheSize + 3];
    auto triangleScore = [&](u32 t) {
        const u32* corners = indices + 3 * t;
        return scores[corners[0]] + scores[corners[1]] + scores[corners[2]];
    };
    const f32 threshold = 3.f * TableScore(1, u32(-1), positionScores, s);
    s32 best = -1;
    f32 bestScore = -1.f;
    u32 out = 0;
    // Every triangle before this one is emitted: a fresh search starts here,
    // so that searching again and again never rescans the emitted front.
    u32 firstLeft = 0;
    for (u32 step = 0; step < triangles; step++)
    {
        if (bestScore < 0.f)
        {
            best = -1;
            while (firstLeft < triangles && emitted[firstLeft])
                firstLeft++;
            for (u32 t = firstLeft; t < triangles; t++)
            {
                if (emitted[t])
                    continue;
                const f32 score = triangleScore(t);
                if (best < 0 || score > bestScore)
                {
                    best = s32(t);
                    bestScore = score;
                }
                if (score >= threshold)
                    break;
            }
        }
        // Each step emits a triangle not emitted before, so the output is a
        // permutation of the input's triangles.
        CLASSIC_INVARIANT(best >= 0 && !emitted[best]);
        const u32 t = u32(best);
        emitted[t] = 1;
        const u32* corners = indices + 3 * t;
        // The triangle's vertices take the first positions (a repeated corner
        // keeps its first), and leave the triangle's list.
        u32 buildingCount = 0;
        for (u32 k = 0; k < 3; k++)
        {
            const u32 index = corners[k];
            outIndices[out++] = index;
            u32 position = 0;
            while (position < buildingCount && building[position] != index)
                position++;
            if (position == buildingCount)
                building[buildingCount++] = index;
            SVertexTriangles& v = vertices[index];
            if (v.Remaining == 1)
            {
                v.Remaining = 0;
                continue;
            }
            u32* list = lists + v.Offset;
            for (u32 j = 0; j < v.Remaining; j++)
                if (list[j] == t)
                {
                    list[j] = list[v.Remaining - 1];
                    break;
                }
            v.Remaining--;
            scores[index] = TableScore(v.Remaining, position, positionScores, s);
        }
        // The previous cache follows in its order; only the triangle's own
        // vertices can be placed already.
        for (u32 j = 0; j < previousCount; j++)
        {
            const u32 index = previous[j];
            if (index == corners[0] || index == corners[1] || index == corners[2])
                continue;
            scores[index] = TableScore(vertices[index].Remaining, buildingCount, positionScores, s);
            building[buildingCount++] = index;
        }
        // The next best: the first highest triangle left among the cache's.
        best = -1;
        bestScore = -1.f;
        for (u32 b = 0; b < buildingCount; b++)
        {
            const SVertexTriangles& v = vertices[building[b]];
            const u32* list = lists + v.Offset;
            for (u32 j = 0; j < v.Remaining; j++)
            {
                const f32 score = triangleScore(list[j]);
                if (score > bestScore)
                {
                    best = s32(list[j]);
                    bestScore = score;
                }
            }
        }
        previousCount = buildingCount < s ? buildingCount : s;
        std::memcpy(previous, building, sizeof(u32) * previousCount);
    }
}

void CPlugModelTools::MeshOptmizeVertexCache(CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools_MeshOptmizeVertexCache");
    if (!IsTriangleMesh(*mesh) || mesh->Blocks.Count != 1 || mesh->Blocks[0].CornerCount != 3 ||
        mesh->GetSpriteCount() || mesh->Lines.Count)
        return;
    SPlugModelMeshBlock& block = mesh->Blocks[0];
    CFastBuffer<u32>& positions = block.Channels[PlugMeshChannel_Position];
    const u32 vertexCount = mesh->GetVertexCount();
    for (u32 c = 1; c < PlugMeshChannel_Count; c++)
    {
        if (!mesh->HasChannel(c))
            continue;
        if (mesh->GetChannelValueCount(c) != vertexCount || block.Channels[c].Count != positions.Count ||
            std::memcmp(block.Channels[c].Items, positions.Items, 4 * u64(positions.Count)) != 0)
            return;
    }
    for (u32 index : positions)
        if (index >= vertexCount)
            return;
    CFastBuffer<u32> ordered;
    ordered.SetCount(positions.Count);
    OptimizeVertexCache(positions.Items, positions.Count, vertexCount, ordered.Items, 32);
    CFastBuffer<u32> oldToNew;
    oldToNew.SetCount(vertexCount);
    oldToNew.Fill(0xFFFFFFFFu);
    CFastBuffer<u32> newToOld;
    for (u32& index : ordered)
    {
        if (oldToNew[index] == 0xFFFFFFFFu)
        {
            oldToNew[index] = newToOld.Count;
            newToOld.Add(index);
        }
        index = oldToNew[index];
    }
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
    {
        if (!mesh->HasChannel(c))
            continue;
        MeshRemapChannelValues(mesh, c, newToOld.Items, newToOld.Count);
        block.Channels[c].Copy(ordered);
    }
}
