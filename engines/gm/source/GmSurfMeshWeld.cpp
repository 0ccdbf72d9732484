#include "GmSurfMeshWeld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{

// Below this squared tolerance the grid's cells would be too small to hold
// meshes of ordinary sizes; the scan takes such welds.
constexpr f64 SmallestGridTolerance = 1e-30;
// A cell coordinate (a position divided by the cell size) must stay below this
// for the cell arithmetic to keep its margin; farther vertices go to the scan.
constexpr f64 LargestCellCoordinate = 1099511627776.0; // 2^40
// Cells are four tolerances wide: a vertex's partners then lie in its own cell
// or the neighbour on the side of the cell's half it is in, 8 cells in all.
constexpr f64 CellsPerTolerance = 4.0;
constexpr u32 NoVertex = 0xFFFFFFFFu;
constexpr u32 InitialSlots = 1024; // a power of two

bool IsWithin(const GmVec3& a, const GmVec3& b, f32 squaredTolerance)
{
    // The scan's own comparison, so that the two agree to the last bit.
    return (a - b).LengthSq() <= squaredTolerance;
}

struct SCellKey
{
    s64 X, Y, Z;
    bool operator==(const SCellKey& other) const { return X == other.X && Y == other.Y && Z == other.Z; }
};

struct SCellSlot
{
    SCellKey Key;
    u32 FirstKept; // NoVertex for an empty slot
};

// An open-addressed table from cells to the kept vertices in them (a list
// through NextInCell), and the kept vertices in the order they were kept.
struct SWeldGrid
{
    f64 CellsPerUnit = 0.0;
    CFastBuffer<SCellSlot> Slots;
    u32 UsedSlots = 0;
    CFastBuffer<GmVec3> Kept;
    CFastBuffer<u32> NextInCell;
    // For each x of a kept vertex, the first vertex kept with it.
    std::map<f32, u32> FirstKeptAtX;
};

u64 HashCell(const SCellKey& key)
{
    u64 h = u64(key.X) * 0x9E3779B97F4A7C15ull;
    h ^= u64(key.Y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= u64(key.Z) * 0x165667B19E3779F9ull + (h >> 32);
    return h ^ (h >> 31);
}

void ClearSlots(CFastBuffer<SCellSlot>& slots, u32 count)
{
    slots.SetCount(count);
    for (SCellSlot& slot : slots)
        slot.FirstKept = NoVertex;
}

// The slot of a cell: its own, or the empty one where it would go.
u32 FindSlot(const CFastBuffer<SCellSlot>& slots, const SCellKey& key)
{
    const u32 mask = slots.Count - 1;
    for (u32 i = u32(HashCell(key)) & mask;; i = (i + 1) & mask)
        if (slots[i].FirstKept == NoVertex || slots[i].Key == key)
            return i;
}

void GrowSlots(SWeldGrid& grid)
{
    CFastBuffer<SCellSlot> old;
    old.MoveFrom(grid.Slots);
    ClearSlots(grid.Slots, old.Count * 2);
    for (const SCellSlot& slot : old)
        if (slot.FirstKept != NoVertex)
            grid.Slots[FindSlot(grid.Slots, slot.Key)] = slot;
}

f64 CellCoordinate(const SWeldGrid& grid, f32 value)
{
    return f64(value) * grid.CellsPerUnit;
}

SCellKey CellOf(const SWeldGrid& grid, const GmVec3& v)
{
    return {s64(std::floor(CellCoordinate(grid, v.x))), s64(std::floor(CellCoordinate(grid, v.y))),
            s64(std::floor(CellCoordinate(grid, v.z)))};
}

// The neighbour cell on the side of the half of its cell a coordinate is in.
s64 NearSide(f64 coordinate, s64 cell)
{
    return coordinate - f64(cell) < 0.5 ? cell - 1 : cell + 1;
}

void Keep(SWeldGrid& grid, const GmVec3& v)
{
    const u32 index = grid.Kept.Count;
    grid.Kept.Add(v);
    if ((grid.UsedSlots + 1) * 2 > grid.Slots.Count)
        GrowSlots(grid);
    const SCellKey key = CellOf(grid, v);
    SCellSlot& slot = grid.Slots[FindSlot(grid.Slots, key)];
    if (slot.FirstKept == NoVertex)
    {
        slot.Key = key;
        grid.UsedSlots++;
    }
    grid.NextInCell.Add(slot.FirstKept);
    slot.FirstKept = index;
    grid.FirstKeptAtX.emplace(v.x, index);
}

// Which of two kept vertices the scan meets first.
bool ComesFirst(const SWeldGrid& grid, u32 a, u32 b)
{
    const f32 ax = grid.Kept[a].x, bx = grid.Kept[b].x;
    return ax > bx || (ax == bx && a < b);
}

// The kept vertex a vertex maps to, or NoVertex when the scan would insert it.
u32 FindPartner(const SWeldGrid& grid, const GmVec3& v, f32 squaredTolerance)
{
    const f64 cx = CellCoordinate(grid, v.x), cy = CellCoordinate(grid, v.y), cz = CellCoordinate(grid, v.z);
    const SCellKey home = CellOf(grid, v);
    const s64 xs[2] = {home.X, NearSide(cx, home.X)};
    const s64 ys[2] = {home.Y, NearSide(cy, home.Y)};
    const s64 zs[2] = {home.Z, NearSide(cz, home.Z)};
    // Of the kept vertices within the tolerance: the first the scan meets
    // among those with x at or above v's, and the first below it.
    u32 atOrAbove = NoVertex, below = NoVertex;
    for (s64 x : xs)
        for (s64 y : ys)
            for (s64 z : zs)
            {
                const SCellSlot& slot = grid.Slots[FindSlot(grid.Slots, {x, y, z})];
                for (u32 k = slot.FirstKept; k != NoVertex; k = grid.NextInCell[k])
                {
                    if (!IsWithin(v, grid.Kept[k], squaredTolerance))
                        continue;
                    u32& best = grid.Kept[k].x >= v.x ? atOrAbove : below;
                    if (best == NoVertex || ComesFirst(grid, k, best))
                        best = k;
                }
            }
    if (atOrAbove != NoVertex || below == NoVertex)
        return atOrAbove;
    // The scan stops at the first kept vertex below v's x: the partner below
    // counts only when it is that one, the first kept at the largest x below v's.
    const auto at = grid.FirstKeptAtX.find(grid.Kept[below].x);
    if (at->second != below)
        return NoVertex;
    const auto next = std::next(at);
    return next == grid.FirstKeptAtX.end() || next->first >= v.x ? below : NoVertex;
}

bool GridCanHold(const GmVec3* vertices, u32 count, f32 squaredTolerance, f64 cellsPerUnit)
{
    if (!(f64(squaredTolerance) >= SmallestGridTolerance) || !std::isfinite(squaredTolerance))
        return false;
    for (u32 i = 0; i < count; i++)
        for (f32 c : {vertices[i].x, vertices[i].y, vertices[i].z})
            if (!std::isfinite(c) || std::fabs(f64(c) * cellsPerUnit) >= LargestCellCoordinate)
                return false;
    return true;
}

} // namespace

void GmSurfMeshWeld_MapByScan(const GmVec3* vertices, u32 count, f32 squaredTolerance, CFastBuffer<GmVec3>& kept,
                              CFastBuffer<u32>& map)
{
    kept.SetCount(0);
    map.SetCount(count);
    if (count == 0)
        return;
    kept.Reserve(count);
    kept.Add(vertices[0]);
    for (u32 i = 0; i < count; i++)
    {
        const GmVec3 v = vertices[i];
        u32 j = 0;
        for (; j < kept.Count; j++)
        {
            if (IsWithin(v, kept[j], squaredTolerance))
                break;
            if (v.x > kept[j].x)
            {
                kept.AddSlot();
                std::memmove(&kept[j + 1], &kept[j], size_t(kept.Count - 1 - j) * sizeof(GmVec3));
                kept[j] = v;
                for (u32 k = 0; k < i; k++)
                    if (map[k] >= j)
                        map[k]++;
                break;
            }
        }
        if (j == kept.Count)
            kept.Add(v);
        map[i] = j;
    }
}

void GmSurfMeshWeld_Map(const GmVec3* vertices, u32 count, f32 squaredTolerance, CFastBuffer<GmVec3>& kept,
                        CFastBuffer<u32>& map)
{
    const f64 cellsPerUnit = 1.0 / (CellsPerTolerance * std::sqrt(f64(squaredTolerance)));
    if (count == 0 || !GridCanHold(vertices, count, squaredTolerance, cellsPerUnit))
    {
        GmSurfMeshWeld_MapByScan(vertices, count, squaredTolerance, kept, map);
        return;
    }
    SWeldGrid grid;
    grid.CellsPerUnit = cellsPerUnit;
    // The table grows with the cells in use, which a weld that merges much
    // keeps far below the vertex count.
    ClearSlots(grid.Slots, InitialSlots);
    grid.Kept.Reserve(count);
    grid.NextInCell.Reserve(count);
    // First each vertex's kept vertex in the order of keeping...
    CFastBuffer<u32> keptIndex;
    keptIndex.SetCount(count);
    for (u32 i = 0; i < count; i++)
    {
        u32 partner = FindPartner(grid, vertices[i], squaredTolerance);
        if (partner == NoVertex)
        {
            partner = grid.Kept.Count;
            Keep(grid, vertices[i]);
        }
        keptIndex[i] = partner;
    }
    // ...then the scan's order: decreasing x, equal x in the order of keeping.
    CFastBuffer<u32> order;
    order.SetCount(grid.Kept.Count);
    for (u32 k = 0; k < order.Count; k++)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&grid](u32 a, u32 b) { return ComesFirst(grid, a, b); });
    CFastBuffer<u32> position;
    position.SetCount(order.Count);
    kept.SetCount(order.Count);
    for (u32 p = 0; p < order.Count; p++)
    {
        position[order[p]] = p;
        kept[p] = grid.Kept[order[p]];
    }
    map.SetCount(count);
    for (u32 i = 0; i < count; i++)
        map[i] = position[keptIndex[i]];
}
