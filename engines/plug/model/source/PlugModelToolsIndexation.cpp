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

// The triangle order for a cache of s entries. Each step emits the best
// triangle: its vertices take the cache's first positions and the previous
// cache follows; the next best is the first highest-scoring triangle of the
// cache's vertices, walked in cache order and each vertex's list in its order
// (when no cached vertex has a triangle left, the first triangle left that
// scores as three lone vertices, or the best of all that are left).
//
// The walk is what makes the order, so it stays as it is; what it costs is
// cut in three ways. The cache keeps only its vertices with triangles left, with
// their positions, so that the many whose triangles are all emitted cost
// nothing. And each vertex keeps a bound, at least the score of each of its
// triangles left, so that most vertices of the walk are passed over: from one
// step to the next, a vertex's score can rise only when it is a corner of the
// emitted triangle or moves from the three newest positions to one that
// scores higher; every other vertex only moves back or leaves, and
// sums of lower scores are never higher, even in floating point. So only the
// lists of the raised vertices are scored afresh, raising the bounds of every
// corner of their triangles; a vertex whose bound does not beat the best found
// before it in the walk cannot change the result, ties included, and the
// others are scored in full, which tightens their bounds again.
//
// And the triangle of a dry cache is not searched for among all that are left
// (a mesh of many small islands, a flat-shaded one, runs dry at every island
// and would cost the square of its triangles). The cache runs dry only when
// no vertex it holds has a triangle left, so every vertex with one scores as
// a lone vertex of its count of triangles left; that count, and so its score,
// changes only when the vertex is a corner of an emitted triangle. The
// triangles left are kept in a heap in the order of the walk's pick (those
// scoring as three lone vertices first, by number; then by score, the lower
// number first among equals); when the cache runs dry, the triangles of the
// corners emitted since the last time are entered again with their new
// scores, and entries of emitted triangles or of old scores are dropped as
// they come to the top. The heap is built anew from the triangles left when
// old entries would fill it.
class CCacheOrder
{
public:
    CCacheOrder(const u32* indices, u32 triangles, u32 vertexCount, u32 s, SPlugVertexCacheWork& work)
        : Indices(indices), Triangles(triangles), S(s), VertexBuffer(work.Vertices), ScoreBuffer(work.Scores),
          ListBuffer(work.Lists), EmittedBuffer(work.Emitted), Left(work.Left), Changed(work.Changed),
          ChangedList(work.ChangedList)
    {
        for (u32 p = 0; p <= S; p++)
            for (u32 r = 0; r < ValenceEntries; r++)
                Scores[p][r] = VertexScore_Tables.Valence[r] + PositionScore(p);
        BuildLists(vertexCount);
        EmittedBuffer.SetCount(triangles);
        EmittedBuffer.Fill(0);
        Changed.SetCount(vertexCount);
        Changed.Fill(0);
        ChangedList.Clear();
        ChangedList.Reserve(vertexCount);
        Left.Clear();
        Left.Reserve(LeftCapacity(triangles));
        Threshold = 3.f * VertexScoreAt(1, S);
    }

    // Room for the triangles left and a quarter more: a heap built anew holds
    // at most the triangles, so at least a quarter as many entries come in
    // before the next build, and each build costs a few steps an entry.
    static u32 LeftCapacity(u32 triangles)
    {
        return u32(std::min<u64>(u64(triangles) + triangles / 4 + 64, 0xFFFFFFFFu));
    }

    // The emitted triangles' indices into outIndices, their numbers into
    // outTriangles (either may be null).
    void Run(u32* outIndices, u32* outTriangles)
    {
        s32 best = -1;
        for (u32 step = 0; step < Triangles; step++)
        {
            if (best < 0)
                best = BestLeft();
            // Each step emits a triangle not emitted before, so the output is
            // a permutation of the input's triangles.
            CLASSIC_INVARIANT(best >= 0 && !EmittedBuffer[best]);
            Emit(u32(best), outIndices ? outIndices + 3 * step : nullptr);
            if (outTriangles)
                outTriangles[step] = u32(best);
            PlaceCache();
            ScoreRaisedLists();
            best = BestOfCache();
        }
    }

private:
    static constexpr u32 NotCached = 0xFFFFFFFFu;
    static constexpr u32 Corner = 0xFFFFFFFEu; // a corner of the emitted triangle, not placed yet

    // Position: S when just beyond the cache, NotCached when out of it.
    using SVertex = SPlugVertexCacheWork::SVertex;

    // The position part is zero from position S on: beyond the cache.
    f32 PositionScore(u32 p) const { return p < S ? VertexScore_Tables.CachePosition[S][p] : 0.f; }
    f32 VertexScoreAt(u32 remaining, u32 position) const
    {
        if (remaining < ValenceEntries)
            return Scores[position][remaining];
        return SVertexScoreTables::ValenceScore(remaining) + PositionScore(position);
    }
    f32 TriangleScore(u32 t) const
    {
        const u32* corners = Indices + 3 * t;
        return VertexScores[corners[0]] + VertexScores[corners[1]] + VertexScores[corners[2]];
    }

    void BuildLists(u32 vertexCount)
    {
        VertexBuffer.SetCount(vertexCount);
        std::memset(VertexBuffer.Items, 0, sizeof(SVertex) * vertexCount);
        Vertices = VertexBuffer.Items;
        ScoreBuffer.SetCount(vertexCount);
        VertexScores = ScoreBuffer.Items;
        for (u32 i = 0; i < Triangles * 3; i++)
            Vertices[Indices[i]].Remaining++;
        u32 offset = 0;
        for (u32 v = 0; v < vertexCount; v++)
        {
            SVertex& vertex = Vertices[v];
            vertex.Offset = offset;
            offset += vertex.Remaining;
            VertexScores[v] = TableScore(vertex.Remaining, u32(-1), VertexScore_Tables.CachePosition[S], S);
            vertex.Remaining = 0;
            vertex.Position = NotCached;
        }
        ListBuffer.SetCount(offset);
        Lists = ListBuffer.Items;
        for (u32 t = 0; t < Triangles; t++)
            for (u32 k = 0; k < 3; k++)
            {
                SVertex& vertex = Vertices[Indices[3 * t + k]];
                Lists[vertex.Offset + vertex.Remaining++] = t;
            }
    }

    // Of every triangle left, the first that scores as three lone vertices,
    // or else the first highest: the top of the heap once it is up to date.
    s32 BestLeft()
    {
        if (!LeftStarted)
        {
            FillLeft();
            LeftStarted = true;
        }
        else
            EnterChanged();
        while (Left.Count)
        {
            const SLeft& top = Left.Items[0];
            if (!EmittedBuffer[top.Triangle] && top.Score == TriangleScore(top.Triangle))
                return s32(top.Triangle);
            std::pop_heap(Left.Items, Left.Items + Left.Count, LeftAfter{Threshold});
            Left.Count--;
        }
        return -1;
    }

    using SLeft = SPlugVertexCacheWork::SLeft;

    // The heap's order: a after b when the walk over the triangles left, by
    // number, would pick b first.
    struct LeftAfter
    {
        f32 Threshold;
        bool operator()(const SLeft& a, const SLeft& b) const
        {
            const bool aLone = a.Score >= Threshold, bLone = b.Score >= Threshold;
            if (aLone != bLone)
                return bLone;
            if (!aLone && a.Score != b.Score)
                return a.Score < b.Score;
            return a.Triangle > b.Triangle;
        }
    };

    // Every triangle left, with its score now.
    void FillLeft()
    {
        Left.Clear();
        for (u32 t = 0; t < Triangles; t++)
            if (!EmittedBuffer[t])
                Left.Add({TriangleScore(t), t});
        std::make_heap(Left.Items, Left.Items + Left.Count, LeftAfter{Threshold});
    }

    // The triangles left of the corners emitted since the last time, with
    // their new scores; past the heap's room, the heap is built anew instead.
    void EnterChanged()
    {
        bool filled = false;
        for (u32 index : ChangedList)
        {
            Changed[index] = 0;
            const SVertex& v = Vertices[index];
            if (filled || v.Remaining == 0)
                continue;
            if (u64(Left.Count) + v.Remaining > LeftCapacity(Triangles))
            {
                FillLeft();
                filled = true;
                continue;
            }
            const u32* list = Lists + v.Offset;
            for (u32 j = 0; j < v.Remaining; j++)
            {
                Left.Add({TriangleScore(list[j]), list[j]});
                std::push_heap(Left.Items, Left.Items + Left.Count, LeftAfter{Threshold});
            }
        }
        ChangedList.Clear();
    }

    // Writes the triangle and takes it from its corners' lists; notes its
    // distinct corners in order and the cache positions they leave.
    void Emit(u32 t, u32* out)
    {
        EmittedBuffer[t] = 1;
        const u32* corners = Indices + 3 * t;
        CornerCount = 0;
        LeftPositions[0] = LeftPositions[1] = LeftPositions[2] = NotCached;
        u32 left = 0;
        for (u32 k = 0; k < 3; k++)
        {
            const u32 index = corners[k];
            if (out)
                out[k] = index;
            SVertex& v = Vertices[index];
            if (!Changed[index])
            {
                Changed[index] = 1;
                ChangedList.Add(index);
            }
            if (v.Position != Corner)
            {
                Corners[CornerCount++] = index;
                if (v.Position < S)
                    LeftPositions[left++] = v.Position;
                v.Position = Corner;
            }
            u32* list = Lists + v.Offset;
            for (u32 j = 0; j < v.Remaining; j++)
                if (list[j] == t)
                {
                    list[j] = list[v.Remaining - 1];
                    break;
                }
            v.Remaining--;
        }
    }

    // The new cache: the emitted triangle's corners, then the previous cache's
    // vertices in their order, each moved back by the corners placed before it
    // less the corners that left from before it. Scores follow the positions;
    // the vertices whose scores rose are noted.
    void PlaceCache()
    {
        u32 liveCorners = 0;
        for (u32 c = 0; c < CornerCount; c++)
            liveCorners += Vertices[Corners[c]].Remaining != 0 ? 1u : 0u;
        RaisedCount = 0;
        u32 count = liveCorners;
        for (u32 j = 0; j < CacheCount; j++)
        {
            const u32 index = Cache[j];
            SVertex& v = Vertices[index];
            const u32 old = v.Position;
            if (old >= S) // a corner, placed below, or beyond the cache since the last step
            {
                if (old == S)
                    v.Position = NotCached;
                continue;
            }
            const u32 leftBefore = u32(LeftPositions[0] < old) + u32(LeftPositions[1] < old) +
                                   u32(LeftPositions[2] < old);
            v.Position = std::min(old + CornerCount - leftBefore, S);
            const f32 score = VertexScoreAt(v.Remaining, v.Position);
            Raised[count] = score > VertexScores[index];
            if (Raised[count])
                RaisedSlots[RaisedCount++] = count;
            VertexScores[index] = score;
            Next[count++] = index;
        }
        NextCount = count;
        count = 0;
        for (u32 c = 0; c < CornerCount; c++)
        {
            SVertex& v = Vertices[Corners[c]];
            if (v.Remaining == 0)
            {
                v.Position = NotCached;
                continue;
            }
            v.Position = std::min(c, S);
            VertexScores[Corners[c]] = VertexScoreAt(v.Remaining, v.Position);
            Raised[count] = 1;
            RaisedSlots[RaisedCount++] = count;
            Next[count++] = Corners[c];
        }
    }

    // The raised vertices' lists, scored afresh: each such vertex's first
    // highest triangle, and the bounds of every corner of those triangles.
    void ScoreRaisedLists()
    {
        for (u32 r = 0; r < RaisedCount; r++)
        {
            const u32 slot = RaisedSlots[r];
            SVertex& v = Vertices[Next[slot]];
            const u32* list = Lists + v.Offset;
            f32 own = -1.f;
            for (u32 j = 0; j < v.Remaining; j++)
            {
                const u32* corners = Indices + 3 * list[j];
                const f32 score = VertexScores[corners[0]] + VertexScores[corners[1]] + VertexScores[corners[2]];
                if (score > own)
                {
                    own = score;
                    RaisedBest[slot] = list[j];
                }
                for (u32 k = 0; k < 3; k++)
                    Vertices[corners[k]].Bound = std::max(Vertices[corners[k]].Bound, score);
            }
            v.Bound = own;
        }
    }

    // The walk over the cache, passing over the vertices whose bound does not
    // beat the best before them; it becomes the next step's previous cache.
    s32 BestOfCache()
    {
        s32 best = -1;
        f32 bestScore = -1.f;
        for (u32 slot = 0; slot < NextCount; slot++)
        {
            SVertex& v = Vertices[Next[slot]];
            if (!(v.Bound > bestScore))
                continue;
            if (Raised[slot])
            {
                best = s32(RaisedBest[slot]);
                bestScore = v.Bound;
                continue;
            }
            const u32* list = Lists + v.Offset;
            f32 own = -1.f;
            u32 ownBest = 0;
            for (u32 j = 0; j < v.Remaining; j++)
            {
                const f32 score = TriangleScore(list[j]);
                if (score > own)
                {
                    own = score;
                    ownBest = list[j];
                }
            }
            v.Bound = own;
            if (own > bestScore)
            {
                best = s32(ownBest);
                bestScore = own;
            }
        }
        std::memcpy(Cache, Next, sizeof(u32) * NextCount);
        CacheCount = NextCount;
        return best;
    }

    const u32* Indices;
    const u32 Triangles;
    const u32 S;
    f32 Scores[MaxCacheSize + 1][ValenceEntries]; // by position (S: beyond the cache) and triangles left
    f32 Threshold = 0.f;
    CFastBuffer<SVertex>& VertexBuffer;
    CFastBuffer<f32>& ScoreBuffer;
    CFastBuffer<u32>& ListBuffer;
    CFastBuffer<u8>& EmittedBuffer;
    CFastBuffer<SLeft>& Left; // a heap by LeftAfter
    CFastBuffer<u8>& Changed;
    CFastBuffer<u32>& ChangedList;
    bool LeftStarted = false;
    SVertex* Vertices = nullptr;
    f32* VertexScores = nullptr;
    u32* Lists = nullptr;
    // The emitted triangle's distinct corners, and the positions among the
    // previous cache that they leave (NotCached for none).
    u32 Corners[3] = {};
    u32 CornerCount = 0;
    u32 LeftPositions[3] = {};
    // The previous cache's vertices with triangles left, in order, and the new
    // one's, with which of them rose and each raised one's first best.
    u32 Cache[MaxCacheSize + 3] = {};
    u32 CacheCount = 0;
    u32 Next[MaxCacheSize + 3] = {};
    u32 NextCount = 0;
    u8 Raised[MaxCacheSize + 3] = {};
    u32 RaisedSlots[MaxCacheSize + 3] = {};
    u32 RaisedCount = 0;
    u32 RaisedBest[MaxCacheSize + 3] = {};
};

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
    SPlugVertexCacheWork work;
    CCacheOrder order(indices, indexCount / 3, vertexCount, cacheSize > MaxCacheSize ? MaxCacheSize : cacheSize,
                      work);
    order.Run(outIndices, nullptr);
}

void CPlugModelTools::OrderTrianglesForVertexCache(const u32* indices, u32 triangleCount, u32 vertexCount,
                                                   u32* outTriangles, u16 cacheSize, SPlugVertexCacheWork* work)
{
    CCacheOrder order(indices, triangleCount, vertexCount, cacheSize > MaxCacheSize ? MaxCacheSize : cacheSize,
                      *work);
    order.Run(nullptr, outTriangles);
}

void CPlugModelTools::ReserveVertexCacheWork(SPlugVertexCacheWork* work, u32 triangleCount, u32 vertexCount)
{
    work->Vertices.ReserveExact(vertexCount);
    work->Scores.ReserveExact(vertexCount);
    work->Lists.ReserveExact(3 * triangleCount);
    work->Emitted.ReserveExact(triangleCount);
    work->Left.ReserveExact(CCacheOrder::LeftCapacity(triangleCount));
    work->Changed.ReserveExact(vertexCount);
    work->ChangedList.ReserveExact(vertexCount);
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
