/*
 * Measures how a model's geometry covers its lightmap and stores the result in the solid's
 * CPlugSolidGenInfo. Solid2Model_ComputeLightMap collects visual and layer pairs for all levels of
 * detail, has their coordinates fitted, then collects again for the lowest LOD bit and passes
 * those as records to SolidGenInfo_ComputeLightMapStatistics. That function sets sprites aside,
 * lets Visual_ComputeLightMapStats grow one shared set of totals and a list of totals by chart,
 * and writes ranges, charts and metres per UV unit at the end. The totals start as inverted boxes
 * and extremes, so they need a Reset before the first record.
 */
#include "Solid2ModelLightMap.h"

#include "FastString.h"
#include "GmMath.h"
#include "IClassicLog.h"
#include "ModelTreeLightMap.h"
#include "PlugLibMaterial.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelShading.h"
#include "PlugShader.h"
#include "PlugSolid2Model.h"
#include "PlugSolidGenInfo.h"
#include "PlugVertexFormat.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

constexpr u32 LibUvLayerKind_Lightmap = 1;
// Shader flag: the geometry also widens the second UV box.
constexpr u32 ShaderFlag_SecondUvBox = 1u << 0;
// How far coordinates may stray out of [0, 1] before they count as out of range.
constexpr f32 RangeTolerance = 0.0001f;
// The failed geometries the error line names.
constexpr u32 MaxNamedFailures = 4;

// The UV layer of the entry's first lightmap layer, or -1.
s32 EntryLightMapLayer(const SPlugLibMaterial& entry)
{
    for (u32 i = 0; i < entry.UvLayerCount && i < PlugLibMaterial_MaxUvLayers; i++)
        if (entry.UvLayers[i].Kind == LibUvLayerKind_Lightmap)
            return entry.UvLayers[i].UvIndex;
    return -1;
}

// The lightmap layer of material slot index of the first non-empty material
// list (-1: none). False when the material cannot be resolved.
bool MaterialLightMapLayer(CPlugSolid2Model* solid, u32 index, const SPlugLibMaterial* entries, u32 entryCount,
                           IClassicLog* log, s32* layer)
{
    *layer = -1;
    // The first non-empty list decides alone; a slot missing from it is not looked up in the next
    // one. True with a layer of -1 means the material was found and has no lightmap, while false
    // means it was not found, which stops the whole collection.
    if (solid->Materials.Count)
    {
        auto* material = index < solid->Materials.Count ? MwNod_Cast<CPlugMaterial>(solid->Materials[index]) : nullptr;
        CPlugShader* shader = material ? material->GetShaderForQuality() : nullptr;
        if (!shader)
            return false;
        CPlugShader_GetPreLightUvIndex(shader, layer);
        return true;
    }
    u32 found = 0;
    if (solid->MaterialUsers.Count)
    {
        auto* user = index < solid->MaterialUsers.Count ? MwNod_Cast<CPlugMaterialUserInst>(solid->MaterialUsers[index])
                                                        : nullptr;
        // A material built from the user alone would need the material
        // builder, which this program does not have: such a user stays
        // unresolved.
        if (!user || !CPlugModelShading::GetLibraryEntryIndex(user, entries, entryCount, &found, log))
            return false;
        *layer = EntryLightMapLayer(entries[found]);
        return true;
    }
    if (index >= solid->MaterialIds.Count ||
        !CPlugModelShading::FindMaterialInLibrary(&solid->MaterialIds[index], entries, entryCount, &found, nullptr,
                                                  nullptr, log))
        return false;
    *layer = EntryLightMapLayer(entries[found]);
    return true;
}

GmVec2 UvAt(const SPlugVertexDataView& view, u32 i)
{
    // Copied as bytes, so the vertex data needs no alignment. Wider coordinates work too, as just
    // the first two floats are read. The callers keep i below view.Count.
    GmVec2 uv;
    std::memcpy(&uv, view.Data + size_t(i) * view.Stride, sizeof(uv));
    return uv;
}

GmVec3 PositionAt(const SPlugVertexDataView& view, u32 i)
{
    GmVec3 p;
    std::memcpy(&p, view.Data + size_t(i) * view.Stride, sizeof(p));
    return p;
}

void ResetBox(f32* box)
{
    // The order is min u, min v, max u, max v. The box starts inside out so that the first point
    // sets all four sides; one that never gets a point keeps min above max.
    box[0] = box[1] = GmReal_Max;
    box[2] = box[3] = -GmReal_Max;
}

void GrowBox(f32* box, const GmVec2& uv)
{
    box[0] = std::min(box[0], uv.x);
    box[1] = std::min(box[1], uv.y);
    box[2] = std::max(box[2], uv.x);
    box[3] = std::max(box[3], uv.y);
}

void GrowChartBoxes(SPlugLightMapChartStats& stats, const GmVec2& uv, bool second)
{
    GrowBox(stats.UvBox, uv);
    if (second)
        GrowBox(stats.UvBox2, uv);
}

bool IsOutOfRange(f32 x)
{
    // With the tolerance, 1.00005 still passes and 1.001 does not.
    return x < -RangeTolerance || x > 1.f + RangeTolerance;
}

f32 Quotient(f32 a, f32 b)
{
    f32 q = 0.f;
    return GmReal_SafeDivide(&q, a, b) ? q : 0.f;
}

f32 TriangleWorldArea(const GmVec3& a, const GmVec3& b, const GmVec3& c)
{
    return std::sqrt(GmVec3_Cross(b - a, c - a).LengthSq()) * 0.5f;
}

f32 TriangleUvArea(const GmVec2& a, const GmVec2& b, const GmVec2& c)
{
    // The absolute value makes mirrored triangles count like the others.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

// Sums over the triangles kept for one visual or one chart. Weighted holds world area times metres
// per UV unit, so Weighted / WorldArea is the mean weighted by area.
struct SChartSums
{
    f32 Weighted = 0.f;
    f32 WorldArea = 0.f;
    f32 UvArea = 0.f;
};

// The chart of a vertex, or -1 when the visual keeps none or the vertex
// belongs to no chart.
s32 VertexChart(const CPlugVisual* visual, u32 vertex)
{
    // UvGroups may be empty or shorter than the vertex list, so its size is tested before the
    // entry is read.
    if (vertex >= visual->UvGroups.Count || visual->UvGroups[vertex] == ModelTreeLightMap_NoChart)
        return -1;
    return visual->UvGroups[vertex];
}

SPlugLightMapChartStats& ChartOf(CFastBuffer<SPlugLightMapChartStats>& charts, u32 chart)
{
    // Fills the gap up to the wanted chart with reset entries: asking for chart 2 in an empty list
    // makes 0, 1 and 2. A later call may grow the buffer, so use the reference at once.
    while (charts.Count <= chart)
        charts.AddSlot()->Reset();
    return charts[chart];
}

// Measures the record's layer against the world into the accumulators.
void MeasureRecord(SPlugLightMapStats& stats, CFastBuffer<SPlugLightMapChartStats>& charts,
                   const SPlugLightMapRecord& record, u32 layer, f32* outRatio)
{
    SPlugMetersPerUv overall;
    CFastBuffer<SPlugChartMetersPerUv> perChart;
    // A visual that cannot be measured adds nothing to the totals; its material is noted for the
    // verbose log, and outRatio keeps the caller's value.
    if (!Visual_ComputeMetersPerUv(record.Visual, layer, &overall, &perChart))
    {
        if (record.Material)
            stats.Unmeasured.Add(record.Material);
        return;
    }
    // An entry without area stands for a chart number with no usable triangles and has no ratio to
    // add.
    for (u32 k = 0; k < perChart.Count; k++)
        if (perChart[k].WorldArea > 0.f)
            LightMapStats_AddRatio(ChartOf(charts, k), perChart[k].Ratio, perChart[k].WorldArea, perChart[k].UvArea,
                                   record.Material);
    LightMapStats_AddRatio(stats, overall.Ratio, overall.WorldArea, overall.UvArea, record.Material);
    if (overall.InvalidFraction > stats.WorstInvalid)
    {
        stats.WorstInvalid = overall.InvalidFraction;
        stats.WorstMaterial = record.Material;
    }
    *outRatio = overall.Ratio;
}

// "LightMap" with the error bits, then a line for each of the first failed
// geometries.
void LogLightMapError(IClassicLog* log, u32 flags, const CFastBuffer<const SPlugLightMapRecord*>& failed,
                      const CPlugSolid2Model* solid)
{
    CFastString text("LightMap");
    if (flags & LightMapError_MissingMapper)
        text.Append(" MissingMapper");
    if (flags & LightMapError_OutOfRangeU)
        text.Append(" OutOfRangeU");
    if (flags & LightMapError_OutOfRangeV)
        text.Append(" OutOfRangeV");
    for (u32 i = 0; i < failed.Count && i < MaxNamedFailures; i++)
    {
        u32 index = 0;
        while (solid && index < solid->Visuals.Count && solid->Visuals[index] != failed[i]->Visual)
            index++;
        char line[64];
        std::snprintf(line, sizeof(line), "\r\n  Visual %u", index);
        text.Append(line);
    }
    IClassicLog::Printf(log, "%s\r\n", text.GetText());
}

// The texel density and the used part of the lightmap, with their warnings.
void StoreMetersPerUv(CPlugSolidGenInfo* info, const SPlugLightMapStats& stats, bool verbose, IClassicLog* log)
{
    info->MetersPerUv = stats.RatioSum / stats.WorldArea;
    const f32 boxArea = (stats.UvBox[2] - stats.UvBox[0]) * (stats.UvBox[3] - stats.UvBox[1]);
    f32 used = 1.f;
    // Fails when the box has no area, and then no warning about the used part is given.
    const bool hasUsed = GmReal_SafeDivide(&used, stats.UvArea, boxArea);
    const f32 spread = Quotient(stats.RatioMax, stats.RatioMin);
    if (spread > 32.f)
    {
        // Over a spread of 32 the mean is replaced by the extreme that is nearer to 1 as a factor.
        // Extremes of 0.5 and 40 give farMin 2 and farMax 40, so 0.5 is stored; 0.01 and 2 give
        // 100 and 2, so 2 is stored.
        const f32 farMin = std::max(stats.RatioMin, Quotient(1.f, stats.RatioMin));
        const f32 farMax = std::max(stats.RatioMax, Quotient(1.f, stats.RatioMax));
        info->MetersPerUv = farMin > farMax ? stats.RatioMax : stats.RatioMin;
        IClassicLog::Printf(log, "Big Max(Meter/Uv)/Min(Meter/Uv) > 32\r\n");
    }
    if (hasUsed && used < 0.1f)
        IClassicLog::Printf(log, "Only %d %% of LightMap used\r\n", int(std::floor(used * 100.f)));
    if (!verbose)
        return;
    IClassicLog::Printf(log, "->%.3fuv/m\r\n", double(Quotient(1.f, info->MetersPerUv)));
    if (stats.WorstInvalid > 0.05f)
        IClassicLog::Printf(log, "%d %% of (world) surface is invalid\r\n", int(stats.WorstInvalid * 100.f));
    for (u32 i = 0; i < stats.Unmeasured.Count; i++)
        IClassicLog::Printf(log, "meter/texel ratio compute failed !!\r\n");
}

void StoreCharts(CPlugSolidGenInfo* info, const CFastBuffer<SPlugLightMapChartStats>& charts)
{
    info->Charts.SetCount(charts.Count);
    for (u32 k = 0; k < charts.Count; k++)
    {
        // A chart with no measured area gets a ratio of 0, and a number that no vertex uses keeps
        // the inside-out box in Range.
        info->Charts[k].Ratio = Quotient(charts[k].RatioSum, charts[k].WorldArea);
        std::memcpy(info->Charts[k].Range, charts[k].UvBox, sizeof(charts[k].UvBox));
    }
}

// The record through the material's shaders, the first that measures it.
bool MeasureWithMaterialShaders(SPlugLightMapStats& stats, CFastBuffer<SPlugLightMapChartStats>& charts,
                                const SPlugLightMapRecord& record, u32* flags,
                                CFastBuffer<const SPlugLightMapRecord*>& failed, f32* ratio)
{
    if (!record.Material->ResolveShaders())
        return false;
    CPlugMaterial::ShaderIter it;
    // Stops at the first shader with a lightmap layer, even if the visual lacks the coordinates of
    // that layer: this too returns true, with a flag raised. Falling out of the loop means that no
    // shader has such a layer.
    while (CPlugShader* shader = record.Material->ShaderIter_Next(it))
        if (Visual_ComputeLightMapStats(stats, charts, record, flags, failed, ratio, shader))
            return true;
    return false;
}

// The records that are not charted geometry, by how they get their lightmap
// coordinates.
struct SSpriteRecords
{
    CFastBuffer<CPlugVisual*> Shared;                // sprites of one shared grid
    CFastBuffer<const SPlugLightMapRecord*> Dropped; // sprites dropped onto the geometry below
    CFastBuffer<SPlugLightMapSample> Samples;        // one sample per object
};

bool HasSamplePoints(CPlugVisual* visual, u32 layer)
{
    SPlugVertexDataView positions, uvs;
    return visual->GetVertexAttribute(&positions, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr,
                                      false) &&
           positions.Data && positions.Count && PlugVisual_GetTexCoordView(visual, layer, &uvs) && uvs.Count;
}

// Sprites drawn with a shader, and geometry whose shader takes one sample per
// object, get their lightmap coordinates from a grid or from the geometry
// below them rather than from charts: they are sorted out here and not
// measured.
bool SortSpriteRecord(const SPlugLightMapRecord& record, SSpriteRecords& sprites)
{
    if (!record.Shader || !record.Visual)
        return false;
    // True means that the record is dealt with and must not be measured, even when it went into no
    // list. A sprite whose coordinate layers cannot be made is left out in that way.
    if (auto* sprite = MwNod_Cast<CPlugVisualSprite>(record.Visual))
    {
        if (record.Shader->GetKind() == PlugShaderKind_SharedSprite)
            sprites.Shared.Add(record.Visual);
        else if (sprite->EnsureTexCoordLayers(record.Shader))
            sprites.Dropped.Add(&record);
        return true;
    }
    s32 layer = -1;
    if (!PlugShader_IsLightMapSingleSample(record.Shader, &layer))
        return false;
    // The lists keep pointers to the caller's records, which have to outlive them.
    if (layer >= 0 && HasSamplePoints(record.Visual, u32(layer)))
        sprites.Samples.Add(SPlugLightMapSample{&record, u32(layer)});
    return true;
}

} // namespace

bool PlugVisual_GetTexCoordView(CPlugVisual* visual, u32 layer, SPlugVertexDataView* view)
{
    if (!visual || layer >= PlugVisual_MaxTexCoordLayers)
        return false;
    // Takes the narrowest format the visual offers, from two to four floats; UvAt reads the first
    // two in any case. The loop relies on the three format values being consecutive.
    for (u32 format = PlugVertexFormat_Float2; format <= PlugVertexFormat_Float4; format++)
        if (visual->GetVertexAttribute(view, PlugVertexUsage_TexCoord0 + layer, format, nullptr, false) && view->Data)
            return true;
    return false;
}

void SPlugLightMapChartStats::Reset()
{
    ResetBox(UvBox);
    ResetBox(UvBox2);
    RatioMin = GmReal_Max;
    RatioMax = -GmReal_Max;
    RatioSum = 0.f;
    WorldArea = 0.f;
    UvArea = 0.f;
}

void SPlugLightMapStats::Reset()
{
    SPlugLightMapChartStats::Reset();
    // Reset clears Strict as well, so a caller sets the mode afterwards.
    Strict = 0;
    WorstInvalid = 0.f;
    WorstMaterial = nullptr;
    Unmeasured.Clear();
}

void LightMapStats_AddRatio(SPlugLightMapChartStats& stats, f32 ratio, f32 worldArea, f32 uvArea,
                            const CPlugMaterial* material)
{
    // Slivers are skipped: their ratio would move the extremes while carrying no weight in the
    // mean.
    if (worldArea < 1e-20f)
        return;
    // A ratio of 2 on a material of scale 1.5 counts as 3; with 10 square metres it adds 30 to
    // RatioSum and 10 to WorldArea, so the mean is RatioSum / WorldArea.
    const f32 c = ratio * PlugMaterial_GetLightMapScale(material);
    stats.RatioMin = std::min(stats.RatioMin, c);
    stats.RatioMax = std::max(stats.RatioMax, c);
    stats.RatioSum += c * worldArea;
    stats.WorldArea += worldArea;
    stats.UvArea += uvArea;
}

bool Visual_ComputeMetersPerUv(CPlugVisual* visual, u32 layer, SPlugMetersPerUv* out,
                               CFastBuffer<SPlugChartMetersPerUv>* charts)
{
    // Works in two passes: the first finds each triangle's areas and the overall ratio of world to
    // UV area, the second drops the triangles far above that ratio and averages the rest. Returns
    // false, with out untouched, when the visual has no indexed triangles, positions or
    // coordinates, or too little area.
    auto* triangles = MwNod_Cast<CPlugVisualIndexedTriangles>(visual);
    SPlugVertexDataView positions, uvs;
    if (!triangles || !triangles->GetIndexArray() ||
        !visual->GetVertexAttribute(&positions, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
        !positions.Data || !PlugVisual_GetTexCoordView(visual, layer, &uvs))
        return false;
    const CFastBuffer<u16>& indices = *triangles->GetIndexArray();
    const u32 vertexCount = std::min(positions.Count, uvs.Count);
    const u32 triangleCount = indices.Count / 3;
    CFastBuffer<f32> worldAreas, uvAreas;
    worldAreas.SetCount(triangleCount);
    uvAreas.SetCount(triangleCount);
    f32 totalWorld = 0.f, totalUv = 0.f;
    for (u32 t = 0; t < triangleCount; t++)
    {
        const u16* v = indices.Items + 3 * t;
        // A triangle with an index past the shorter of the two views keeps zero areas and so adds
        // nothing in the second pass.
        worldAreas[t] = uvAreas[t] = 0.f;
        if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount)
            continue;
        worldAreas[t] = TriangleWorldArea(PositionAt(positions, v[0]), PositionAt(positions, v[1]),
                                          PositionAt(positions, v[2]));
        uvAreas[t] = TriangleUvArea(UvAt(uvs, v[0]), UvAt(uvs, v[1]), UvAt(uvs, v[2]));
        totalWorld += worldAreas[t];
        totalUv += uvAreas[t];
    }
    f32 overall = 0.f;
    if (totalWorld < 1e-5f || !GmReal_SafeDivide(&overall, totalWorld, totalUv))
        return false;
    SChartSums valid;
    CFastBuffer<SChartSums> chartSums;
    f32 invalidArea = 0.f;
    for (u32 t = 0; t < triangleCount; t++)
    {
        const f32 a = worldAreas[t];
        f32 own = 0.f;
        // Both sides are ratios of areas, so the limit of 16 means 4 times in length. Triangles
        // squeezed to a line or a point in UV land here as well, and their world area feeds
        // InvalidFraction.
        if (!GmReal_SafeDivide(&own, a, uvAreas[t]) || own > 16.f * overall)
        {
            invalidArea += a;
            continue;
        }
        // The root turns an area ratio into a length ratio: 8 square metres on 0.02 of UV area
        // give 400, hence 20 metres per UV unit, which enters the sum as 160.
        const f32 weighted = a * std::sqrt(own);
        valid.Weighted += weighted;
        valid.WorldArea += a;
        valid.UvArea += uvAreas[t];
        // The first vertex decides the chart for the whole triangle.
        const s32 chart = VertexChart(visual, indices[3 * t]);
        if (chart < 0)
            continue;
        while (chartSums.Count <= u32(chart))
            *chartSums.AddSlot() = SChartSums();
        chartSums[u32(chart)].Weighted += weighted;
        chartSums[u32(chart)].WorldArea += a;
        chartSums[u32(chart)].UvArea += uvAreas[t];
    }
    out->Ratio = Quotient(valid.Weighted, valid.WorldArea);
    out->WorldArea = valid.WorldArea;
    // Includes the UV area of invalid triangles, unlike WorldArea and the sums by chart.
    // StoreMetersPerUv compares it with the UV box, which the vertices of those triangles widen
    // too.
    out->UvArea = totalUv;
    out->InvalidFraction = invalidArea / totalWorld;
    if (charts)
    {
        charts->SetCount(chartSums.Count);
        for (u32 k = 0; k < chartSums.Count; k++)
        {
            const SChartSums& s = chartSums[k];
            (*charts)[k] = s.WorldArea < 1e-20f ? SPlugChartMetersPerUv()
                                                : SPlugChartMetersPerUv{s.Weighted / s.WorldArea, s.WorldArea,
                                                                        s.UvArea};
        }
    }
    return true;
}

bool Visual_ComputeLightMapStats(SPlugLightMapStats& stats, CFastBuffer<SPlugLightMapChartStats>& charts,
                                 const SPlugLightMapRecord& record, u32* flags,
                                 CFastBuffer<const SPlugLightMapRecord*>& failed, f32* outRatio,
                                 const CPlugShader* shader)
{
    // The return value tells whether there was a lightmap layer to look at, not whether it was in
    // order; problems go into flags and failed. The layer of a given shader replaces the record's.
    s32 layer = s32(record.Layer);
    if (shader)
        layer = PlugShader_GetPreLightGenLayerIndex(shader);
    if (layer < 0 || !record.Visual)
        return false;
    SPlugVertexDataView uvs;
    if (!PlugVisual_GetTexCoordView(record.Visual, u32(layer), &uvs))
    {
        failed.Add(&record);
        *flags |= LightMapError_MissingMapper;
        return true;
    }
    const bool second = shader && (shader->OptionWord3 & ShaderFlag_SecondUvBox);
    bool offending = false;
    for (u32 i = 0; i < uvs.Count; i++)
    {
        const GmVec2 uv = UvAt(uvs, i);
        GrowChartBoxes(stats, uv, second);
        if (!stats.Strict)
        {
            const u32 bits = (IsOutOfRange(uv.x) ? LightMapError_OutOfRangeU : 0u) |
                             (IsOutOfRange(uv.y) ? LightMapError_OutOfRangeV : 0u);
            // Lists the record once, however many of its vertices stray.
            if (bits && !offending)
                failed.Add(&record);
            offending |= bits != 0;
            *flags |= bits;
        }
        const s32 chart = VertexChart(record.Visual, i);
        if (chart >= 0)
            GrowChartBoxes(ChartOf(charts, u32(chart)), uv, second);
    }
    if (offending)
        return true;
    if (stats.Strict)
        MeasureRecord(stats, charts, record, u32(layer), outRatio);
    return true;
}

bool SolidGenInfo_ComputeLightMapStatistics(CPlugSolidGenInfo* info, bool strictMaterials, u32 mode,
                                            const SPlugLightMapRecord* records, u32 count, bool verbose,
                                            CPlugSolid2Model* solid, IClassicLog* log)
{
    // The low byte is the lightmap mode, filled in near the end, so it stays 0 on the earlier
    // returns. Clearing the grid here keeps an old one from surviving when there are no records.
    info->FlagWord = (info->FlagWord & ~0xFFu) | (1u << 8);
    info->GridColumns = info->GridRows = 0;
    info->Cells.Clear();
    if (count == 0)
        return true;
    SPlugLightMapStats stats;
    stats.Reset();
    stats.Strict = mode == 1 ? 1u : 0u;
    CFastBuffer<SPlugLightMapChartStats> charts;
    charts.Reserve(32);
    CFastBuffer<const SPlugLightMapRecord*> failed;
    SSpriteRecords sprites;
    u32 flags = 0;
    bool filled = false;
    for (u32 r = 0; r < count; r++)
    {
        const SPlugLightMapRecord& record = records[r];
        if (SortSpriteRecord(record, sprites))
            continue;
        f32 ratio = 0.f;
        bool measured = false;
        if (strictMaterials && record.Material)
            measured = MeasureWithMaterialShaders(stats, charts, record, &flags, failed, &ratio);
        else
            measured = Visual_ComputeLightMapStats(stats, charts, record, &flags, failed, &ratio, nullptr);
        filled |= measured;
        const f32 scale = PlugMaterial_GetLightMapScale(record.Material);
        // ratio stays 0 for a record that was looked at but not measured, and the test keeps it
        // out of the division. A ratio of 4 at scale 1 prints 0.2500.
        if (measured && verbose && ratio > 1e-7f)
            IClassicLog::Printf(log, "  %.4fuv/m (%.2f)\r\n", double(1.f / ratio / scale), double(scale));
    }
    // Comes before the test of filled, so a model of sprites alone still gets its grid. A shared
    // grid takes precedence over sample cells.
    if (sprites.Shared.Count)
        SolidGenInfo_SetSharedSpriteGrid(info, sprites.Shared.Items, sprites.Shared.Count, log);
    else if (sprites.Samples.Count)
        SolidGenInfo_SetSampleCells(info, sprites.Samples.Items, sprites.Samples.Count);
    if (!filled)
        return true;
    if (mode == 1)
        SolidGenInfo_ProjectSprites(sprites.Dropped.Items, sprites.Dropped.Count, records, count);
    // In mode 0 a greatest u of 1 gives floor(1.95) = 1. When no vertex was read the box is still
    // inside out, and the clamp turns its huge negative side into 0 before the cast.
    const u32 lightMapMode =
        mode == 0 ? u32(std::clamp(std::floor(stats.UvBox[2] + 0.95f), 0.f, 255.f)) : 1u;
    if (mode == 0 && lightMapMode >= 17)
        flags |= LightMapError_OutOfRangeU;
    // Set before the error exits, so a failed run leaves a density of -1 and inside-out ranges
    // instead of old values.
    info->MetersPerUv = -1.f;
    ResetBox(info->Ranges[0]);
    ResetBox(info->Ranges[1]);
    if (flags)
    {
        // With strictMaterials, missing coordinates are tolerated: nothing is logged, the result
        // is true and the lightmap mode stays 0.
        if ((flags & LightMapError_MissingMapper) && strictMaterials)
            return true;
        LogLightMapError(log, flags, failed, solid);
        return false;
    }
    std::memcpy(info->Ranges[0], stats.UvBox, sizeof(stats.UvBox));
    std::memcpy(info->Ranges[1], stats.UvBox2, sizeof(stats.UvBox2));
    info->FlagWord = (info->FlagWord & ~0xFFu) | lightMapMode;
    StoreCharts(info, charts);
    // The area test guards the division by WorldArea in StoreMetersPerUv.
    if (mode == 1 && lightMapMode == 1 && stats.WorldArea > 0.f)
        StoreMetersPerUv(info, stats, verbose, log);
    return true;
}

bool Solid2Model_CollectLightMapLayers(CPlugSolid2Model* solid, const SPlugLibMaterial* entries, u32 entryCount,
                                       u32 pass, CFastBuffer<SPlugPreLightUv>* out, IClassicLog* log,
                                       void* materialContext)
{
    (void)materialContext;
    out->Clear();
    // Pass 0 takes every level of detail, another pass just the geometry whose mask has the lowest
    // bit.
    const u32 mask = pass == 0 ? PlugSolid2Model_AllLods : 1u;
    if (!entries)
        entryCount = 0;
    for (const CPlugSolid2Model_ShadedGeom& geom : solid->ShadedGeoms)
    {
        if (!(geom.LodMask & mask) || geom.MaterialIndex == PlugSolid2Model_NoIndex)
            continue;
        // Without a material list the geometry is skipped; MaterialLightMapLayer would report an
        // unresolved slot and fail the whole solid.
        if (!solid->Materials.Count && !solid->MaterialUsers.Count && !solid->MaterialIds.Count)
            continue;
        s32 layer = -1;
        if (!MaterialLightMapLayer(solid, geom.MaterialIndex, entries, entryCount, log, &layer))
            return false;
        auto* visual = MwNod_Cast<CPlugVisual>(solid->GetVisual(geom.VisualIndex));
        // A resolved material without a lightmap is no failure; its geometry is simply left out.
        if (layer >= 0 && visual)
            out->Add(SPlugPreLightUv{visual, u32(layer)});
    }
    return true;
}

bool Solid2Model_ComputeLightMap(CPlugSolid2Model* solid, const SPlugLibMaterial* entries, u32 entryCount,
                                 void* materialContext, IClassicLog* log)
{
    CFastBuffer<SPlugPreLightUv> layers;
    if (!Solid2Model_CollectLightMapLayers(solid, entries, entryCount, 0, &layers, log, materialContext))
        return false;
    // Fitting covers all levels and comes first, since figures taken earlier would describe
    // coordinates that are about to be fitted.
    CPlugVisual_FitPreLightUvs(layers.Items, layers.Count);
    if (!Solid2Model_CollectLightMapLayers(solid, entries, entryCount, 1, &layers, log, materialContext))
        return false;
    CFastBuffer<SPlugLightMapRecord> records;
    records.SetCount(layers.Count);
    for (u32 i = 0; i < layers.Count; i++)
    {
        records[i] = SPlugLightMapRecord();
        records[i].Location.SetIdentity();
        records[i].Visual = layers[i].Visual;
        records[i].Layer = layers[i].TexCoordIndex;
    }
    // The solid owns this object, and pointers to the old one end here. The false returns above
    // keep the old info, while a false from the statistics leaves the new one in place.
    delete solid->PreLightGenInfo;
    solid->PreLightGenInfo = new CPlugSolidGenInfo();
    return SolidGenInfo_ComputeLightMapStatistics(solid->PreLightGenInfo, true, 1, records.Items, records.Count,
                                                  false, solid, log);
}
