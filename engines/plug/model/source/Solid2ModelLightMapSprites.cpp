// The sprite side of a solid's lightmap: sprites and geometry that take one
// lightmap sample per object are not charted, so their coordinates come from
// a grid of samples (shared sprites, single-sample geometry) or from the
// charted geometry a sprite stands on.
#include "Solid2ModelLightMap.h"

#include "GmGeometry.h"
#include "GmMath.h"
#include "IClassicLog.h"
#include "ModelTreeLightMap.h"
#include "PlugShader.h"
#include "PlugSolidGenInfo.h"
#include "PlugSpriteParam.h"
#include "PlugVertexFormat.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// The sample grid never grows beyond this many cells a side: a stray
// coordinate cannot ask for a grid of gigabytes.
constexpr u32 MaxSampleGridSide = 1024;
// Visuals with fewer indices than this have all their triangles tested
// without the box test first.
constexpr u32 SmallVisualIndexCount = 13;
// Where a sprite that stands on nothing takes its light.
constexpr GmVec2 UnlitSpriteUv = {1.f, 1.f};
// Given in the sprite's own space, the space ProjectSprite also turns hit normals into before it
// writes them.
constexpr GmVec3 UnlitSpriteNormal = {0.f, 1.f, 0.f};

// Copies bytes at the view's stride, so the two floats may sit among other attributes and need no
// alignment. The index is not checked here: callers keep i below the view's Count.
GmVec2 ReadVec2(const SPlugVertexDataView& view, u32 i)
{
    GmVec2 v;
    std::memcpy(&v, view.Data + size_t(i) * view.Stride, sizeof(v));
    return v;
}

void WriteVec2(const SPlugVertexDataView& view, u32 i, const GmVec2& v)
{
    std::memcpy(view.Data + size_t(i) * view.Stride, &v, sizeof(v));
}

GmVec3 ReadVec3(const SPlugVertexDataView& view, u32 i)
{
    GmVec3 v;
    std::memcpy(&v, view.Data + size_t(i) * view.Stride, sizeof(v));
    return v;
}

// False also when the attribute exists but has no memory behind it, so after true Data can be read
// without another test.
bool ReadPositions(CPlugVisual* visual, SPlugVertexDataView* view)
{
    return visual->GetVertexAttribute(view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) &&
           view->Data;
}

// The point is taken by value: the transform works in place on the copy, and the caller's position
// stays in model space.
GmVec3 Placed(const GmIso4& location, GmVec3 p)
{
    GmVec3_TransformByIso4(p, location);
    return p;
}

// The visual's first own layer of two floats, added when it has none; null
// when none can be had.
SPlugVisualTexCoordLayer* TwoFloatLayer(CPlugVisual* visual)
{
    // A layer of the right kind but without memory is passed over, as there would be nothing to
    // write the coordinates into.
    for (u32 k = 0; k < visual->GetTexCoordLayerCount(); k++)
        if (SPlugVisualTexCoordLayer* layer = visual->GetTexCoordLayerRecord(k); layer->Kind == 0 && layer->Data)
            return layer;
    SPlugVisualTexCoordLayer fresh;
    if (!fresh.AllocLayerOfKind(0, visual->GetVertexCount()))
        return nullptr;
    // The result is looked up again by index, so the caller gets the record held by the visual and
    // not the local one, which ends with this function. A negative index means that the layer was
    // not added.
    const s32 index = visual->AddTexCoordLayer(fresh);
    return index < 0 ? nullptr : visual->GetTexCoordLayerRecord(u32(index));
}

// Cell index of a sample coordinate: rounded, kept inside the grid.
u32 SampleCell(f32 x, u32 size)
{
    // Written as a negated comparison so that NaN lands in cell 0 together with zero and negative
    // coordinates.
    if (!(x > 0.f))
        return 0;
    // Halves round up. With size 4, 1.5 gives cell 2, while 3.7 rounds to 4 and is held at cell 3.
    // The size must be at least 1, or size - 1 wraps around.
    return std::min(u32(std::floor(x + 0.5f)), size - 1);
}

// The grid size a largest coordinate asks for: rounded, plus one.
u32 SampleGridSide(f32 largest, u32 current)
{
    // A largest coordinate of 6.6 rounds to cell 7 and so asks for 8 cells. The clamp inside
    // SampleCell limits what a coordinate can ask for to 1023 + 1 cells; a current side that is
    // larger is kept.
    return std::max(current, SampleCell(largest, MaxSampleGridSide) + 1);
}

// One lightmapped indexed-triangle visual a sprite may stand on, in world
// space.
struct SSpriteGround
{
    // Positions and normals are copies in world space, but Uvs and Indices point into the visual's
    // own memory. The visual's layers and index array must therefore stay in place while the
    // ground is in use.
    CPlugVisual* Visual = nullptr;
    std::vector<GmVec3> Positions;
    std::vector<GmVec3> Normals; // empty: the face normal serves
    GmVec3 Min, Max;             // of the positions, so that a whole visual is passed over at once
    SPlugVertexDataView Uvs;
    const u16* Indices = nullptr;
    u32 IndexCount = 0;
};

void AddGround(std::vector<SSpriteGround>& grounds, const SPlugLightMapRecord& record)
{
    auto* triangles = MwNod_Cast<CPlugVisualIndexedTriangles>(record.Visual);
    // The shader's choice of layer comes before the one in the record. A negative answer means
    // there is no lightmap layer, and the visual is then no ground.
    const s32 layer = record.Shader ? PlugShader_GetPreLightGenLayerIndex(record.Shader) : s32(record.Layer);
    SPlugVertexDataView positions, normals;
    SSpriteGround ground;
    if (!triangles || layer < 0 || !triangles->GetIndexArray() || !ReadPositions(record.Visual, &positions) ||
        !PlugVisual_GetTexCoordView(record.Visual, u32(layer), &ground.Uvs))
        return;
    // Vertices that lack either a position or a coordinate are cut off. DropOnto rejects corners
    // at or past this count, so HitUv can read any corner of a hit without a check of its own.
    const u32 vertices = std::min(positions.Count, ground.Uvs.Count);
    ground.Visual = record.Visual;
    // The box starts inside out, so the first placed position sets both its ends.
    ground.Min = {GmReal_Max, GmReal_Max, GmReal_Max};
    ground.Max = {-GmReal_Max, -GmReal_Max, -GmReal_Max};
    for (u32 i = 0; i < vertices; i++)
    {
        const GmVec3 p = Placed(record.Location, ReadVec3(positions, i));
        ground.Positions.push_back(p);
        ground.Min = {std::min(ground.Min.x, p.x), std::min(ground.Min.y, p.y), std::min(ground.Min.z, p.z)};
        ground.Max = {std::max(ground.Max.x, p.x), std::max(ground.Max.y, p.y), std::max(ground.Max.z, p.z)};
    }
    // Normals are taken only when there is one for each kept vertex; otherwise the list stays
    // empty and HitNormal falls back to the face. They are rotated here but not brought to unit
    // length, which HitNormal does after blending.
    if (record.Visual->GetVertexAttribute(&normals, PlugVertexUsage_Normal, PlugVertexFormat_Float3, nullptr,
                                          false) &&
        normals.Data && normals.Count >= vertices)
        for (u32 i = 0; i < vertices; i++)
            ground.Normals.push_back(record.Location.rot.Transform(ReadVec3(normals, i)));
    ground.Indices = triangles->GetIndexArray()->Items;
    ground.IndexCount = triangles->GetIndexArray()->Count;
    grounds.push_back(std::move(ground));
}

// Where a sprite's drop met the ground.
struct SSpriteHit
{
    // Stays null until a triangle is hit, which is how ProjectSprite tells a hit from a miss.
    const SSpriteGround* Ground = nullptr;
    u32 Corners[3] = {};
    // Corner 0 has the remaining weight, 1 - U - V.
    f32 U = 0.f, V = 0.f; // weights of corners 1 and 2
    // Distance from the start of the drop, and the limit that the next hit must beat. It has to be
    // set to a huge value before the first DropOnto: with the default of 0 no hit could be nearer.
    f32 T = 0.f;
};

bool BoxMissesSegment(const GmVec3& min, const GmVec3& max, const GmVec3& a, const GmVec3& b)
{
    return !Box_OverlapsSegment((min + max) * 0.5f, (max - min) * 0.5f, a, b);
}

// A coarse test on the triangle's bounding box: true rules the triangle out, false still leaves
// the exact ray test to be done.
bool TriangleMissesSegment(const GmVec3& p0, const GmVec3& p1, const GmVec3& p2, const GmVec3& a, const GmVec3& b)
{
    const GmVec3 min = {std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}), std::min({p0.z, p1.z, p2.z})};
    const GmVec3 max = {std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y}), std::max({p0.z, p1.z, p2.z})};
    return BoxMissesSegment(min, max, a, b);
}

// The nearest triangle the segment from start, length long along the unit
// direction, crosses.
void DropOnto(const SSpriteGround& ground, const GmVec3& start, const GmVec3& direction, f32 length, SSpriteHit* best)
{
    // best is carried from one ground to the next, so after a call for each ground it holds the
    // nearest hit of them all.
    const u32 vertexCount = u32(ground.Positions.size());
    const GmVec3 end = start + direction * length;
    // Up to 12 indices, four triangles, go straight to the ray test; this turns off both the box
    // test of the whole visual and the one per triangle.
    const bool testAll = ground.IndexCount < SmallVisualIndexCount;
    if (!testAll && BoxMissesSegment(ground.Min, ground.Max, start, end))
        return;
    // Indices left over after the last full triangle are ignored.
    for (u32 t = 0; t + 2 < ground.IndexCount; t += 3)
    {
        const u16* c = ground.Indices + t;
        if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount)
            continue;
        const GmVec3& p0 = ground.Positions[c[0]];
        const GmVec3& p1 = ground.Positions[c[1]];
        const GmVec3& p2 = ground.Positions[c[2]];
        if (!testAll && TriangleMissesSegment(p0, p1, p2, start, end))
            continue;
        f32 u = 0.f, v = 0.f, hit = 0.f;
        // The negated comparisons also reject a NaN distance. A hit exactly at length does not
        // count, so a sprite of size 0 finds no ground, and of two equally near hits the first one
        // stays.
        if (!GmRay_IntersectTriangle(start, direction, p0, p1, p2, &u, &v, &hit) || !(hit >= 0.f) ||
            !(hit < length) || !(hit < best->T))
            continue;
        *best = {&ground, {c[0], c[1], c[2]}, u, v, hit};
    }
}

GmVec2 HitUv(const SSpriteHit& hit)
{
    const SPlugVertexDataView& uvs = hit.Ground->Uvs;
    // With U = 0.25 and V = 0.5, corner 0 weighs 0.25, and the three coordinates are blended in
    // those shares.
    const f32 w0 = 1.f - hit.U - hit.V;
    return ReadVec2(uvs, hit.Corners[0]) * w0 + ReadVec2(uvs, hit.Corners[1]) * hit.U +
           ReadVec2(uvs, hit.Corners[2]) * hit.V;
}

// The result is in world space either way, as both the normals and the positions of the ground
// were placed by AddGround. A face normal takes its side from the order of the triangle's corners.
GmVec3 HitNormal(const SSpriteHit& hit)
{
    const SSpriteGround& g = *hit.Ground;
    GmVec3 n;
    if (!g.Normals.empty())
        n = g.Normals[hit.Corners[0]] * (1.f - hit.U - hit.V) + g.Normals[hit.Corners[1]] * hit.U +
            g.Normals[hit.Corners[2]] * hit.V;
    else
        n = GmVec3_Cross(g.Positions[hit.Corners[1]] - g.Positions[hit.Corners[0]],
                         g.Positions[hit.Corners[2]] - g.Positions[hit.Corners[0]]);
    n.Normalize();
    return n;
}

// The chart of the hit corner (the one the hit lies nearest), or none.
u16 HitChart(const SSpriteHit& hit)
{
    // Chart numbers cannot be blended, so the corner with the largest weight decides: U = 0.3 and
    // V = 0.2 leave 0.5 for corner 0, which wins. A tie goes to the earlier corner.
    const f32 w0 = 1.f - hit.U - hit.V;
    const u32 corner = w0 >= hit.U && w0 >= hit.V ? hit.Corners[0] : hit.U >= hit.V ? hit.Corners[1] : hit.Corners[2];
    const CFastBuffer<u16>& groups = hit.Ground->Visual->UvGroups;
    // A ground with fewer chart entries than vertices gives no chart for the corners beyond them.
    return corner < groups.Count ? groups[corner] : ModelTreeLightMap_NoChart;
}

// The sprite visual's layer of three floats that takes the normals: the first
// one that is not its lightmap layer.
s32 NormalLayer(CPlugVisual* sprite, s32 lightMapLayer)
{
    // A negative lightMapLayer matches no index, so then the first layer of three floats is taken
    // whichever it is.
    for (u32 k = 0; k < sprite->GetTexCoordLayerCount(); k++)
        if (s32(k) != lightMapLayer && sprite->GetTexCoordLayerRecord(k)->Kind == 1)
            return s32(k);
    return -1;
}

void WriteNormal(CPlugVisual* sprite, s32 layer, u32 vertex, const GmVec3& normal)
{
    // A layer of -1, NormalLayer's answer for none, is accepted here and nothing is written, so
    // the caller need not test it.
    SPlugVisualTexCoordLayer* record = layer < 0 ? nullptr : sprite->GetTexCoordLayerRecord(u32(layer));
    if (record && record->Data && vertex < record->Count)
        std::memcpy(record->Data + size_t(vertex) * sizeof(GmVec3), &normal, sizeof(normal));
}

void SetChart(CPlugVisual* sprite, u32 vertex, u32 vertexCount, u16 chart)
{
    // The chart list is made only when a first real chart arrives. If sprites 0 and 1 hit nothing
    // and sprite 2 lands on chart 5, the first two calls return early, and the third fills the
    // list with no chart and then sets entry 2.
    if (sprite->UvGroups.Count != vertexCount)
    {
        if (chart == ModelTreeLightMap_NoChart)
            return;
        sprite->UvGroups.SetCount(vertexCount);
        sprite->UvGroups.Fill(ModelTreeLightMap_NoChart);
    }
    sprite->UvGroups[vertex] = chart;
}

void ProjectSprite(const SPlugLightMapRecord& record, const std::vector<SSpriteGround>& grounds)
{
    auto* sprite = MwNod_Cast<CPlugVisualSprite>(record.Visual);
    // A sprite's normal slot carries its size first.
    SPlugVertexDataView positions, sizes, uvs;
    const s32 layer = PlugShader_GetPreLightGenLayerIndex(record.Shader);
    if (!sprite || !ReadPositions(sprite, &positions) ||
        !sprite->GetVertexAttribute(&sizes, PlugVertexUsage_Normal, PlugVertexFormat_Float3, nullptr, false) ||
        !sizes.Data)
        return;
    // Without a lightmap layer the drop is still made, since the normal and the chart are stored
    // elsewhere.
    const bool hasUvs = layer >= 0 && PlugVisual_GetTexCoordView(sprite, u32(layer), &uvs);
    const s32 normalLayer = NormalLayer(sprite, layer);
    const CPlugSpriteParam& param = *sprite->SpriteParam;
    // The placement's own y axis in world space. At unit length it makes the drop's distances
    // world units; the sprite's size is used as it is, without the placement's scale.
    GmVec3 up = record.Location.rot.Transform({0.f, 1.f, 0.f});
    up.Normalize();
    // Each vertex of the visual is one sprite.
    const u32 count = sprite->GetVertexCount();
    for (u32 i = 0; i < std::min({count, positions.Count, sizes.Count}); i++)
    {
        const f32 size = ReadVec3(sizes, i).x;
        // The sprite's foot: half its size below its centre, moved by its
        // pivot when the quad follows the global direction.
        f32 rise = -0.5f * size;
        // For size 2 the foot lies 1 below the centre; a pivot y of 0.5 adds 1 and brings it back
        // to the centre.
        if (param.Flags & PlugSpriteFlag_UseGlobalDir)
            rise += param.PivotPoint.y * size;
        const GmVec3 foot = Placed(record.Location, ReadVec3(positions, i)) + up * rise;
        SSpriteHit hit;
        hit.T = GmReal_Max;
        // With size 2 and no pivot the drop runs from 1 to 5 below the centre. All grounds share
        // one hit, so the nearest wins whatever their order.
        for (const SSpriteGround& ground : grounds)
            DropOnto(ground, foot, -up, 2.f * size, &hit);
        GmVec2 uv = UnlitSpriteUv;
        GmVec3 normal = UnlitSpriteNormal;
        if (hit.Ground)
        {
            uv = HitUv(hit);
            // The transposed rotation takes the world normal back into the sprite's space. It
            // undoes the length as well only for a pure rotation, hence the second normalization.
            normal = record.Location.rot.TransformTransposed(HitNormal(hit));
            normal.Normalize();
            // A ground without any charts leaves the sprite's chart entry as it was.
            if (hit.Ground->Visual->UvGroups.Count)
                SetChart(sprite, i, count, HitChart(hit));
        }
        else
            SetChart(sprite, i, count, ModelTreeLightMap_NoChart);
        if (hasUvs && i < uvs.Count)
            WriteVec2(uvs, i, uv);
        WriteNormal(sprite, normalLayer, i, normal);
    }
    sprite->MarkDirty();
}

} // namespace

bool Box_OverlapsSegment(const GmVec3& center, const GmVec3& halfSize, const GmVec3& a, const GmVec3& b)
{
    const GmVec3 e = (b - a) * 0.5f; // half the segment
    const GmVec3 d = a + e - center; // its middle, from the box's centre
    const GmVec3 h = halfSize;
    const f32 ex = std::fabs(e.x), ey = std::fabs(e.y), ez = std::fabs(e.z);
    // The box's own three axes. The comparisons are strict, so touching counts as overlap; a box
    // of no thickness, as a level triangle has, can therefore still be met.
    if (std::fabs(d.x) > h.x + ex || std::fabs(d.y) > h.y + ey || std::fabs(d.z) > h.z + ez)
        return false;
    // The axes across the segment and each box axis.
    if (std::fabs(d.y * e.z - d.z * e.y) > h.y * ez + h.z * ey)
        return false;
    if (std::fabs(d.z * e.x - d.x * e.z) > h.x * ez + h.z * ex)
        return false;
    // The last axis catches diagonals that pass a corner. For a box of half size 1 at the origin
    // and a segment from (3, 0, 0) to (0, 3, 0), the earlier tests find no gap, but here 4.5
    // exceeds 3 and there is no overlap.
    return std::fabs(d.x * e.y - d.y * e.x) <= h.x * ey + h.y * ex;
}

void SolidGenInfo_SetSharedSpriteGrid(CPlugSolidGenInfo* info, CPlugVisual* const* sprites, u32 count,
                                      IClassicLog* log)
{
    // Holds each visual once, in order of first meeting. The count and the cell numbering below
    // both go by this list, so they agree.
    CFastBuffer<CPlugVisual*> visuals;
    u32 n = 0;
    for (u32 s = 0; s < count; s++)
    {
        CPlugVisual* visual = sprites[s];
        if (std::find(visuals.Items, visuals.Items + visuals.Count, visual) != visuals.Items + visuals.Count)
        {
            IClassicLog::Printf(log, "%s\r\n", "Shared sprite geom (can't store SH)");
            continue;
        }
        visuals.Add(visual);
        n += visual->GetVertexCount();
    }
    // Without sprites the grid already in info is left alone, and the column formula never sees a
    // count of 0.
    if (n == 0)
        return;
    // The smallest side whose square holds n. Taking off 0.5 keeps exact squares clear of
    // rounding: 4 gives 2 columns, 5 gives 3.
    const u32 columns = u32(std::ceil(std::sqrt(f64(n) - 0.5)));
    // One row fewer than columns when that is enough: 5 sprites fit 3 by 2, while 9 need 3 by 3.
    const u32 rows = columns + (columns * (columns - 1) < n ? 1u : 0u) - 1;
    info->GridColumns = columns;
    info->GridRows = rows;
    // Runs on across the visuals, and also over vertices that cannot be written, so each sprite
    // keeps the cell that its place in the count gives it.
    u32 j = 0;
    for (CPlugVisual* visual : visuals)
    {
        const u32 vertices = visual->GetVertexCount();
        SPlugVisualTexCoordLayer* layer = TwoFloatLayer(visual);
        for (u32 i = 0; i < vertices; i++, j++)
        {
            const u32 col = j % columns, row = j / columns;
            // The first and last cells lie on 0 and 1. In a 3 by 2 grid, sprite 4 is in column 1
            // of row 1 and gets (0.5, 1). A single column or row gets 0, which avoids dividing by
            // zero.
            const GmVec2 uv = {columns < 2 ? 0.f : f32(col) / f32(columns - 1),
                               rows < 2 ? 0.f : f32(row) / f32(rows - 1)};
            if (layer && i < layer->Count)
                std::memcpy(layer->Data + size_t(i) * sizeof(GmVec2), &uv, sizeof(uv));
        }
        visual->MarkDirty();
    }
}

void SolidGenInfo_SetSampleCells(CPlugSolidGenInfo* info, const SPlugLightMapSample* samples, u32 count)
{
    // At this point the coordinates count samples (0, 1, 2 and so on), so the largest one gives
    // the grid's size. The division that ends this function must come last, as both passes before
    // it read these units.
    f32 largestU = 0.f, largestV = 0.f;
    for (u32 s = 0; s < count; s++)
    {
        SPlugVertexDataView uvs;
        if (PlugVisual_GetTexCoordView(samples[s].Record->Visual, samples[s].Layer, &uvs))
            for (u32 i = 0; i < uvs.Count; i++)
            {
                const GmVec2 uv = ReadVec2(uvs, i);
                largestU = std::max(largestU, uv.x);
                largestV = std::max(largestV, uv.y);
            }
    }
    // A grid already in info, such as the one for shared sprites, can grow here but not shrink.
    const u32 columns = SampleGridSide(largestU, info->GridColumns);
    const u32 rows = SampleGridSide(largestV, info->GridRows);
    info->GridColumns = columns;
    info->GridRows = rows;

    // The placed positions of the vertices of each cell.
    std::vector<GmVec3> mins(size_t(columns) * rows, GmVec3{GmReal_Max, GmReal_Max, GmReal_Max});
    std::vector<GmVec3> maxs(mins.size(), GmVec3{-GmReal_Max, -GmReal_Max, -GmReal_Max});
    for (u32 s = 0; s < count; s++)
    {
        const SPlugLightMapRecord& record = *samples[s].Record;
        SPlugVertexDataView positions, uvs;
        if (!ReadPositions(record.Visual, &positions) ||
            !PlugVisual_GetTexCoordView(record.Visual, samples[s].Layer, &uvs))
            continue;
        for (u32 i = 0; i < std::min(positions.Count, uvs.Count); i++)
        {
            const GmVec2 uv = ReadVec2(uvs, i);
            // Cells are stored row by row: with 4 columns, the coordinate (2, 1) falls into cell 1
            // * 4 + 2 = 6.
            const size_t cell = size_t(SampleCell(uv.y, rows)) * columns + SampleCell(uv.x, columns);
            const GmVec3 p = Placed(record.Location, ReadVec3(positions, i));
            mins[cell] = {std::min(mins[cell].x, p.x), std::min(mins[cell].y, p.y), std::min(mins[cell].z, p.z)};
            maxs[cell] = {std::max(maxs[cell].x, p.x), std::max(maxs[cell].y, p.y), std::max(maxs[cell].z, p.z)};
        }
    }
    info->Cells.SetCount(u32(mins.size()));
    // A cell that no vertex sampled still has its minimum above its maximum and is marked by a
    // half size of -1. A cell with a single vertex has a half size of 0 and so stays distinct from
    // an empty one.
    for (size_t c = 0; c < mins.size(); c++)
        info->Cells[u32(c)] = mins[c].x > maxs[c].x
                                  ? SPlugSolidGenCell{{0.f, 0.f, 0.f}, {-1.f, -1.f, -1.f}}
                                  : SPlugSolidGenCell{(mins[c] + maxs[c]) * 0.5f, (maxs[c] - mins[c]) * 0.5f};

    // Into [0, 1]; a layer shared by two records is brought in once.
    const f32 spanU = std::max(1.f, largestU), spanV = std::max(1.f, largestV);
    // Layers are told apart by the address of their data. Dividing one twice would shrink it
    // again: with a largest coordinate of 3, a 3 would become 1 and then a third.
    std::vector<const u8*> done;
    for (u32 s = 0; s < count; s++)
    {
        SPlugVertexDataView uvs;
        if (!PlugVisual_GetTexCoordView(samples[s].Record->Visual, samples[s].Layer, &uvs) ||
            std::find(done.begin(), done.end(), uvs.Data) != done.end())
            continue;
        done.push_back(uvs.Data);
        for (u32 i = 0; i < uvs.Count; i++)
        {
            // With a largest u of 3, the values 0 to 3 become 0, 1/3, 2/3 and 1. The spans are at
            // least 1, so coordinates that do not pass 1 keep their values and nothing is divided
            // by zero.
            const GmVec2 uv = ReadVec2(uvs, i);
            WriteVec2(uvs, i, {uv.x / spanU, uv.y / spanV});
        }
        samples[s].Record->Visual->MarkDirty();
    }
}

void SolidGenInfo_ProjectSprites(const SPlugLightMapRecord* const* sprites, u32 spriteCount,
                                 const SPlugLightMapRecord* records, u32 count)
{
    if (spriteCount == 0)
        return;
    std::vector<SSpriteGround> grounds;
    // All records are offered; AddGround drops those that are not indexed triangles or lack
    // indices, positions or the lightmap layer.
    for (u32 r = 0; r < count; r++)
        AddGround(grounds, records[r]);
    // Starts only when the list of grounds is complete, because hits hold pointers into it and
    // adding another ground could move its elements.
    for (u32 s = 0; s < spriteCount; s++)
        ProjectSprite(*sprites[s], grounds);
}
