// The collision mesh weld through its grid against the scan that defines it:
// the same kept vertices in the same order and the same map, bit for bit, on
// random clouds and on the inputs that could trip a grid (partners across cell
// borders, equal x, a partner whose x is below the vertex's, values the grid
// hands back to the scan).
#include "GmSurfMeshWeld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

void ExpectSameWeld(const std::vector<GmVec3>& vertices, f32 squaredTolerance, const char* what)
{
    CFastBuffer<GmVec3> keptByScan, keptByGrid;
    CFastBuffer<u32> mapByScan, mapByGrid;
    GmSurfMeshWeld_MapByScan(vertices.data(), u32(vertices.size()), squaredTolerance, keptByScan, mapByScan);
    GmSurfMeshWeld_Map(vertices.data(), u32(vertices.size()), squaredTolerance, keptByGrid, mapByGrid);
    ASSERT_EQ(keptByGrid.Count, keptByScan.Count) << what;
    ASSERT_EQ(mapByGrid.Count, mapByScan.Count) << what;
    EXPECT_EQ(std::memcmp(keptByGrid.Items, keptByScan.Items, keptByScan.Count * sizeof(GmVec3)), 0) << what;
    for (u32 i = 0; i < mapByScan.Count; i++)
        ASSERT_EQ(mapByGrid[i], mapByScan[i]) << what << ", vertex " << i;
}

// Coordinates on a lattice of a fraction of the tolerance's distance, each
// nudged by a few units in the last place: near-equal points, points exactly
// at the tolerance, on and beside the grid's cell borders (four distances wide).
std::vector<GmVec3> Lattice(std::mt19937& random, u32 count, f32 distance, f32 step, u32 span)
{
    std::uniform_int_distribution<u32> cell(0, span);
    std::uniform_int_distribution<int> nudge(-3, 3);
    auto coordinate = [&]() {
        f32 c = f32(cell(random)) * step * distance;
        for (int n = nudge(random); n != 0; n += n > 0 ? -1 : 1)
            c = std::nextafter(c, n > 0 ? 1e30f : -1e30f);
        return c;
    };
    std::vector<GmVec3> vertices;
    for (u32 i = 0; i < count; i++)
        vertices.push_back({coordinate(), coordinate(), coordinate()});
    return vertices;
}

TEST(GmSurfMeshWeld, TheGridGivesTheScansResultOnRandomClouds)
{
    std::mt19937 random(20261229);
    for (f32 squaredTolerance : {1e-5f, 1e-2f, 1.0f, 1e-12f})
    {
        const f32 distance = std::sqrt(squaredTolerance);
        for (int trial = 0; trial < 40; trial++)
        {
            std::uniform_real_distribution<f32> spread(-20.0f * distance, 20.0f * distance);
            std::vector<GmVec3> cloud;
            for (int i = 0; i < 300; i++)
                cloud.push_back({spread(random), spread(random), spread(random)});
            ExpectSameWeld(cloud, squaredTolerance, "uniform cloud");
        }
    }
}

TEST(GmSurfMeshWeld, TheGridGivesTheScansResultOnLatticesAndCellBorders)
{
    std::mt19937 random(7);
    struct SCase
    {
        f32 Step; // lattice step in tolerance distances
        u32 Span; // lattice cells per axis
    };
    // Half and whole distances (partners at exactly the tolerance), the grid's
    // cell width and its half, a third (chains of partners) and a coarse one.
    const SCase cases[] = {{0.5f, 12}, {1.0f, 8}, {4.0f, 4}, {2.0f, 6}, {1.0f / 3.0f, 20}, {0.25f, 3}};
    for (f32 squaredTolerance : {1e-5f, 0.25f})
        for (const SCase& c : cases)
            for (int trial = 0; trial < 25; trial++)
                ExpectSameWeld(Lattice(random, 250, std::sqrt(squaredTolerance), c.Step, c.Span), squaredTolerance,
                               "lattice");
}

TEST(GmSurfMeshWeld, TheGridGivesTheScansResultOnTheScansOwnOrderRules)
{
    const f32 d = std::sqrt(1e-5f);
    struct SCase
    {
        const char* What;
        std::vector<GmVec3> Vertices;
    };
    const SCase cases[] = {
        {"equal x: the earlier kept vertex first", {{0, 0, 0}, {0, 1, 0}, {0, 0.5f * d, 0}, {0, 1 + 0.5f * d, 0}}},
        {"the partner below is the next in the list", {{0, 0, 0}, {0.5f * d, 0, 0}}},
        {"a vertex between hides the partner below", {{0, 0, 0}, {0.3f * d, 5, 0}, {0.6f * d, 0, 0}}},
        {"an earlier vertex of the same x hides it", {{0, 5, 0}, {0, 0, 0}, {0.5f * d, 0, 0}}},
        {"a chain rising in x", {{0, 0, 0}, {0.6f * d, 0, 0}, {1.2f * d, 0, 0}, {1.8f * d, 0, 0}, {2.4f * d, 0, 0}}},
        {"a chain falling in x", {{2.4f * d, 0, 0}, {1.8f * d, 0, 0}, {1.2f * d, 0, 0}, {0.6f * d, 0, 0}, {0, 0, 0}}},
        {"signed zeros", {{0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, {-0.0f, 1, 0}, {0.0f, 1, 0}}},
        {"far from the origin", {{1e6f, 1e6f, -1e6f}, {1e6f, 1e6f, -1e6f}, {1e6f + 0.0625f, 1e6f, -1e6f}}},
        {"too far for the cells", {{1e30f, 0, 0}, {1e30f, 0, 0}, {0, 0, 0}, {1e-4f, 0, 0}}},
        {"not a number", {{0, 0, 0}, {std::nanf(""), 0, 0}, {0, 0, 0}, {std::nanf(""), 0, 0}}},
        {"infinities", {{std::numeric_limits<f32>::infinity(), 0, 0}, {std::numeric_limits<f32>::infinity(), 0, 0}, {0, 0, 0}}},
    };
    for (const SCase& c : cases)
        ExpectSameWeld(c.Vertices, 1e-5f, c.What);
}

TEST(GmSurfMeshWeld, TolerancesTheGridCannotHoldGiveTheScansResult)
{
    const std::vector<GmVec3> vertices = {{0, 0, 0}, {0, 0, 0}, {1e-20f, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    for (f32 squaredTolerance : {0.0f, -1.0f, 1e-35f, std::nanf(""), std::numeric_limits<f32>::infinity()})
        ExpectSameWeld(vertices, squaredTolerance, "tolerance");
}

TEST(GmSurfMeshWeld, NoVertexGivesNothing)
{
    CFastBuffer<GmVec3> kept;
    CFastBuffer<u32> map;
    GmSurfMeshWeld_Map(nullptr, 0, 1e-5f, kept, map);
    EXPECT_EQ(kept.Count, 0u);
    EXPECT_EQ(map.Count, 0u);
}

} // namespace
