// The triangle order for the post-transform vertex cache is stored in every
// exported index buffer, so it is pinned here: the index lists of a small grid
// and of a small irregular mesh, and the optimiser against a plain rendering of
// its rules (scores, tie rule, cache size, early stop) on many meshes.
#include "PlugModelTools.h"

#include "MeshBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

using Indices = std::vector<u32>;

// The order written the slow and obvious way, one rule after the other, to
// hold the optimised one to it.
class CReferenceCacheOrder
{
public:
    CReferenceCacheOrder(const Indices& indices, u32 vertexCount, u32 cacheSize)
        : In(indices), S(cacheSize), V(vertexCount), Emitted(indices.size() / 3, false)
    {}

    Indices Run()
    {
        for (u32 t = 0; t < Emitted.size(); t++)
            for (u32 k = 0; k < 3; k++)
                V[In[3 * t + k]].Triangles.push_back(t);
        for (SVertex& v : V)
            v.Score = Score(u32(v.Triangles.size()), -1);
        for (u32 step = 0; step < Emitted.size(); step++)
        {
            if (BestScore < 0.f)
                ScanAll();
            std::vector<u32> building = Emit(u32(Best));
            ScoreCacheTriangles(building);
            if (building.size() > S)
                building.resize(S);
            Previous = building;
        }
        return Out;
    }

private:
    struct SVertex
    {
        f32 Score = 0.f;
        std::vector<u32> Triangles; // not yet emitted
        s32 NewPosition = -1;
    };

    // Valence part 2 / sqrt(v); cache part 0.75 for the three newest entries,
    // then falling to 0 at the cache's end.
    f32 Score(u32 remaining, s32 position) const
    {
        if (remaining == 0)
            return -1.f;
        const f32 valence = f32(2.0 * std::pow(f64(f32(remaining)), -0.5));
        f32 cache = 0.f;
        if (position >= 0 && u32(position) < S)
            cache = position < 3 ? 0.75f : f32(std::pow(f64(1.f - (1.f / f32(S - 3)) * f32(position - 3)), 1.5));
        return valence + cache;
    }
    f32 TriangleScore(u32 t) const { return V[In[3 * t]].Score + V[In[3 * t + 1]].Score + V[In[3 * t + 2]].Score; }
    void Consider(u32 t)
    {
        const f32 score = TriangleScore(t);
        if (score > BestScore)
        {
            Best = t;
            BestScore = score;
        }
    }

    // Every triangle left, in order, until one scores as three lone vertices.
    void ScanAll()
    {
        Best = -1;
        BestScore = -1.f;
        for (u32 t = 0; t < Emitted.size(); t++)
            if (!Emitted[t])
            {
                Consider(t);
                if (TriangleScore(t) >= 3.f * Score(1, -1))
                    return;
            }
    }

    // The triangle's vertices, then the previous cache's, take the new
    // cache's positions in that order.
    std::vector<u32> Emit(u32 t)
    {
        Emitted[t] = true;
        std::vector<u32> building;
        for (u32 k = 0; k < 3; k++)
        {
            const u32 index = In[3 * t + k];
            Out.push_back(index);
            SVertex& v = V[index];
            if (v.NewPosition < 0)
            {
                v.NewPosition = s32(building.size());
                building.push_back(index);
            }
            if (v.Triangles.size() == 1)
            {
                v.Triangles.clear();
                continue;
            }
            for (u32& entry : v.Triangles)
                if (entry == t)
                {
                    entry = v.Triangles.back();
                    break;
                }
            v.Triangles.pop_back();
            v.Score = Score(u32(v.Triangles.size()), v.NewPosition);
        }
        for (u32 index : Previous)
        {
            SVertex& v = V[index];
            if (v.NewPosition >= 0)
                continue;
            v.NewPosition = s32(building.size());
            building.push_back(index);
            v.Score = Score(u32(v.Triangles.size()), v.NewPosition);
        }
        return building;
    }

    // The next best: the first highest triangle of the new cache's vertices.
    void ScoreCacheTriangles(const std::vector<u32>& building)
    {
        Best = -1;
        BestScore = -1.f;
        for (u32 index : building)
        {
            V[index].NewPosition = -1;
            for (u32 candidate : V[index].Triangles)
                Consider(candidate);
        }
    }

    const Indices& In;
    const u32 S;
    std::vector<SVertex> V;
    std::vector<bool> Emitted;
    std::vector<u32> Previous;
    s64 Best = -1;
    f32 BestScore = -1.f;
    Indices Out;
};

Indices Optimised(const Indices& indices, u32 vertexCount, u32 cacheSize)
{
    Indices out(indices.size(), PlugMesh_NoValue);
    CPlugModelTools::OptimizeVertexCache(indices.data(), u32(indices.size()), vertexCount, out.data(), u16(cacheSize));
    return out;
}

Indices GridIndices(u32 w, u32 h)
{
    Indices indices;
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++)
        {
            const u32 v = y * (w + 1) + x;
            indices.insert(indices.end(), {v, v + 1, v + w + 2, v, v + w + 2, v + w + 1});
        }
    return indices;
}

// A fan of 70 triangles round vertex 0 (beyond the valence table), a strip, a
// triangle with a repeated corner, a pair sharing an edge and two triangles on
// their own.
Indices IrregularIndices()
{
    Indices indices;
    for (u32 i = 0; i < 70; i++)
        indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % 70});
    for (u32 i = 0; i < 10; i++)
        indices.insert(indices.end(), {71 + i, 72 + i, 73 + i});
    indices.insert(indices.end(), {83, 83, 84, 84, 85, 86, 86, 85, 87, 88, 89, 90, 91, 92, 93});
    return indices;
}

// The cells of a Collada grid, two triangles each, in the order the Mesh
// command meets them: a tie at nearly every step.
Indices ColladaGridIndices(u32 w, u32 h)
{
    Indices indices;
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++)
        {
            const u32 a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return indices;
}

// Triangles of which some corners repeat, in the given pattern over random
// vertices: all three the same, one pair in each place, or none.
Indices DegenerateIndices(u32 seed, u32 triangles, u32 vertices)
{
    u32 state = seed;
    auto next = [&]() {
        state = state * 22695477u + 1u;
        return (state >> 10) % vertices;
    };
    Indices indices;
    for (u32 t = 0; t < triangles; t++)
    {
        const u32 a = next(), b = next(), c = next();
        switch (t % 5)
        {
            case 0: indices.insert(indices.end(), {a, a, a}); break;
            case 1: indices.insert(indices.end(), {a, a, b}); break;
            case 2: indices.insert(indices.end(), {a, b, a}); break;
            case 3: indices.insert(indices.end(), {b, a, a}); break;
            default: indices.insert(indices.end(), {a, b, c}); break;
        }
    }
    return indices;
}

// A mesh of triangles picked at random over few vertices: shared edges,
// repeated corners and loose triangles, in any order.
Indices RandomIndices(u32 seed, u32 triangles, u32 vertices)
{
    u32 state = seed;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    Indices indices;
    for (u32 t = 0; t < triangles; t++)
    {
        const u32 a = next() % vertices;
        const u32 near = (a + 1 + next() % 6) % vertices;
        const u32 b = next() % 8 ? near : next() % vertices;
        indices.insert(indices.end(), {a, b, (b + 1 + next() % 3) % vertices});
    }
    return indices;
}

// Islands of a flat-shaded mesh, each of its own vertices: fans of 1 to
// maxSize triangles round a first vertex (a square is a fan of two), of
// sizes and corner orders drawn from seed; shuffled, the triangles of all the
// islands are mixed.
Indices IslandIndices(u32 seed, u32 islands, u32 maxSize, bool shuffled, u32* vertexCount)
{
    u32 state = seed;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::array<u32, 3>> triangles;
    u32 v = 0;
    for (u32 i = 0; i < islands; i++)
    {
        const u32 size = 1 + next() % maxSize;
        for (u32 k = 0; k < size; k++)
        {
            std::array<u32, 3> t = {v, v + 1 + k, v + 2 + k};
            if (next() % 3 == 0)
                std::swap(t[1], t[2]);
            triangles.push_back(t);
        }
        v += size + 2;
    }
    if (shuffled)
        for (u32 i = u32(triangles.size()); i > 1; i--)
            std::swap(triangles[i - 1], triangles[next() % i]);
    Indices indices;
    for (const auto& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    *vertexCount = v;
    return indices;
}

class PlugModelVertexCacheTest : public ModelEngineTest
{
};

} // namespace

TEST_F(PlugModelVertexCacheTest, TheOrderOfSmallMeshesIsPinned)
{
    // Worked by hand: the lone triangles 2 and 3 reach the early-stop score
    // (three vertices of one triangle each) and go first; then triangle 0, the
    // first of the equal pair, and its neighbour through the cached edge.
    EXPECT_EQ(Optimised({0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9}, 10, 32), (Indices{4, 5, 6, 7, 8, 9, 0, 1, 2, 2, 1, 3}));

    // A 4 x 3 grid of two triangles a cell.
    EXPECT_EQ(Optimised(GridIndices(4, 3), 20, 32),
              (Indices{3,  4,  9,  3,  9,  8,  2, 3,  8,  8,  9,  14, 2, 8,  7,  1,  2,  7,  8,  14, 13, 7,  8,  13,
                       13, 14, 19, 13, 19, 18, 1, 7,  6,  0,  1,  6,  0, 6,  5,  7,  13, 12, 12, 13, 18, 6,  7,  12,
                       12, 18, 17, 5,  6,  11, 6, 12, 11, 11, 12, 17, 5, 11, 10, 11, 17, 16, 10, 11, 16, 10, 16, 15}));

    // The irregular mesh: the lone triangles first, the triangle with the
    // repeated corner after the pair, then the strip and, last, the fan of
    // vertex 0 taken side by side from edge 0-1.
    EXPECT_EQ(Optimised(IrregularIndices(), 94, 32),
              (Indices{88, 89, 90, 91, 92, 93, 86, 85, 87, 84, 85, 86, 83, 83, 84, 71, 72, 73, 72, 73, 74, 73, 74, 75,
                       74, 75, 76, 75, 76, 77, 76, 77, 78, 77, 78, 79, 78, 79, 80, 79, 80, 81, 80, 81, 82, 0,  1,  2,
                       0,  70, 1,  0,  2,  3,  0,  69, 70, 0,  3,  4,  0,  68, 69, 0,  4,  5,  0,  67, 68, 0,  5,  6,
                       0,  66, 67, 0,  6,  7,  0,  65, 66, 0,  7,  8,  0,  64, 65, 0,  8,  9,  0,  63, 64, 0,  9,  10,
                       0,  62, 63, 0,  10, 11, 0,  61, 62, 0,  11, 12, 0,  60, 61, 0,  12, 13, 0,  59, 60, 0,  13, 14,
                       0,  58, 59, 0,  14, 15, 0,  57, 58, 0,  15, 16, 0,  56, 57, 0,  16, 17, 0,  55, 56, 0,  17, 18,
                       0,  54, 55, 0,  18, 19, 0,  53, 54, 0,  19, 20, 0,  52, 53, 0,  20, 21, 0,  51, 52, 0,  21, 22,
                       0,  50, 51, 0,  22, 23, 0,  49, 50, 0,  23, 24, 0,  48, 49, 0,  24, 25, 0,  47, 48, 0,  25, 26,
                       0,  46, 47, 0,  26, 27, 0,  45, 46, 0,  27, 28, 0,  44, 45, 0,  28, 29, 0,  43, 44, 0,  29, 30,
                       0,  42, 43, 0,  30, 31, 0,  41, 42, 0,  31, 32, 0,  40, 41, 0,  32, 33, 0,  39, 40, 0,  33, 34,
                       0,  38, 39, 0,  34, 35, 0,  37, 38, 0,  35, 36, 0,  36, 37}));
}

TEST_F(PlugModelVertexCacheTest, TheOptimiserFollowsEveryRuleOnManyMeshes)
{
    struct SCase
    {
        const char* Name;
        Indices Triangles;
        u32 Vertices;
    };
    std::vector<SCase> cases = {{"grid 12 x 9", GridIndices(12, 9), 13 * 10},
                                {"grid 40 x 3", GridIndices(40, 3), 41 * 4},
                                {"irregular", IrregularIndices(), 94}};
    for (u32 seed = 1; seed <= 6; seed++)
        cases.push_back({"random", RandomIndices(seed, 40 + 70 * seed, 20 + 30 * seed), 20 + 30 * seed});
    // The sizes below four, the export's 32 and the table's limit of 64; a
    // larger request is held to the limit.
    for (const u32 cacheSize : {1u, 3u, 4u, 7u, 16u, 32u, 64u})
        for (const SCase& c : cases)
            EXPECT_EQ(Optimised(c.Triangles, c.Vertices, cacheSize),
                      CReferenceCacheOrder(c.Triangles, c.Vertices, cacheSize).Run())
                << c.Name << ", " << c.Triangles.size() / 3 << " triangles, cache " << cacheSize;
    const Indices grid = GridIndices(12, 9);
    EXPECT_EQ(Optimised(grid, 130, 200), Optimised(grid, 130, 64));
}

TEST_F(PlugModelVertexCacheTest, TheOptimiserKeepsTheOrderOnLargeTiedAndDenseMeshes)
{
    // The step passes over cached vertices that cannot hold the next best: on
    // long runs with ties at every step, on vertices of many triangles (whose
    // scores rise and fall most), on repeated corners and on lone triangles of
    // equal scores, it must still pick what the plain walk picks.
    struct SCase
    {
        const char* Name;
        Indices Triangles;
        u32 Vertices;
    };
    std::vector<SCase> cases = {{"collada grid 40 x 30", ColladaGridIndices(40, 30), 41 * 31},
                                {"collada grid 90 x 2", ColladaGridIndices(90, 2), 91 * 3},
                                {"grid 25 x 25", GridIndices(25, 25), 26 * 26}};
    for (u32 seed = 1; seed <= 4; seed++)
    {
        cases.push_back({"dense", RandomIndices(100 + seed, 150 * seed, 12 + 4 * seed), 12 + 4 * seed});
        cases.push_back({"degenerate", DegenerateIndices(seed, 150 * seed, 10 * seed), 10 * seed});
    }
    Indices lone;
    for (u32 v = 0; v < 90; v++)
        lone.push_back(v);
    cases.push_back({"lone triangles", lone, 90});
    Indices fan = IrregularIndices();
    for (u32 i = 0; i < 130; i++)
        fan.insert(fan.end(), {94, 95 + i, 95 + (i + 1) % 130});
    cases.push_back({"two fans", fan, 225});
    for (const u32 cacheSize : {0u, 2u, 5u, 8u, 31u, 32u, 33u, 64u, 1000u})
        for (const SCase& c : cases)
            EXPECT_EQ(Optimised(c.Triangles, c.Vertices, cacheSize),
                      CReferenceCacheOrder(c.Triangles, c.Vertices, std::min(cacheSize, 64u)).Run())
                << c.Name << ", " << c.Triangles.size() / 3 << " triangles, cache " << cacheSize;
}

TEST_F(PlugModelVertexCacheTest, TheOptimiserKeepsTheOrderOnMeshesOfManyIslands)
{
    // A flat-shaded mesh runs the cache dry at every island: the next triangle
    // is the first that scores as three lone vertices, or else the first
    // highest of all that are left, however they are found.
    struct SCase
    {
        const char* Name;
        Indices Triangles;
        u32 Vertices;
    };
    std::vector<SCase> cases;
    for (u32 seed = 1; seed <= 3; seed++)
        for (const auto& [name, maxSize, shuffled] : {std::tuple{"squares", 2u, false}, std::tuple{"squares, mixed", 2u, true},
                                                      std::tuple{"fans", 6u, false}, std::tuple{"fans, mixed", 6u, true}})
        {
            u32 vertices = 0;
            Indices triangles = IslandIndices(seed, 60 * seed, maxSize, shuffled, &vertices);
            if (std::string(name) == "squares")
                for (u32 t = 0; t < triangles.size() / 3; t += 2)
                    std::swap(triangles[3 * t + 1], triangles[3 * t + 2]);
            cases.push_back({name, triangles, vertices});
        }
    // Islands beside a grid and a fan, and every island a square as a
    // flat-shaded grid's, one after the other.
    u32 vertices = 0;
    Indices islands = IslandIndices(7, 80, 4, true, &vertices);
    for (u32 index : ColladaGridIndices(20, 10))
        islands.push_back(vertices + index);
    cases.push_back({"islands and a grid", islands, vertices + 21 * 11});
    Indices squares;
    for (u32 q = 0; q < 400; q++)
        squares.insert(squares.end(), {4 * q, 4 * q + 2, 4 * q + 1, 4 * q + 1, 4 * q + 2, 4 * q + 3});
    cases.push_back({"flat grid", squares, 1600});
    for (const u32 cacheSize : {0u, 1u, 3u, 4u, 8u, 32u, 64u})
        for (const SCase& c : cases)
            EXPECT_EQ(Optimised(c.Triangles, c.Vertices, cacheSize),
                      CReferenceCacheOrder(c.Triangles, c.Vertices, cacheSize).Run())
                << c.Name << ", " << c.Triangles.size() / 3 << " triangles, cache " << cacheSize;
}

TEST_F(PlugModelVertexCacheTest, TheCacheSizeShowsInTheOrder)
{
    // The export's cache of 32 is a stored choice: a cache one entry smaller
    // or larger orders the same grid otherwise.
    const Indices grid = GridIndices(12, 9);
    EXPECT_NE(Optimised(grid, 130, 31), Optimised(grid, 130, 32));
    EXPECT_NE(Optimised(grid, 130, 33), Optimised(grid, 130, 32));
}

TEST_F(PlugModelVertexCacheTest, TheMeshOperationOrdersWithACacheOf32AndNumbersByFirstUse)
{
    CPlugModelMesh* grid = Own(BuildGrid(12, 9, true));
    const CFastBuffer<u32>& corners = grid->Blocks[0].Channels[PlugMeshChannel_Position];
    const Indices before(corners.begin(), corners.end());
    CPlugModelTools::MeshOptmizeVertexCache(grid);
    Indices expected = CReferenceCacheOrder(before, 130, 32).Run();
    std::vector<u32> oldToNew(130, PlugMesh_NoValue);
    u32 used = 0;
    for (u32& index : expected)
        index = oldToNew[index] == PlugMesh_NoValue ? (oldToNew[index] = used++) : oldToNew[index];
    EXPECT_EQ(Indices(corners.begin(), corners.end()), expected);
    const CFastBuffer<u32>& uvCorners = grid->Blocks[0].Channels[PlugMeshChannel_UvLayer0];
    EXPECT_EQ(Indices(uvCorners.begin(), uvCorners.end()), expected);
}
