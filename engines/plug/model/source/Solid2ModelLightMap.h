#pragma once
// The lightmap of a converted solid model: which visuals are lightmapped and
// in which texture-coordinate layer, and the measure of those coordinates
// against the world (texel density in metres per UV unit, the part of the
// lightmap used, coordinates out of range) written into the pre-light record.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "PlugGeometryUtils.h"

class CPlugMaterial;
class CPlugShader;
struct SPlugVertexDataView;
class CPlugSolid2Model;
class CPlugSolidGenInfo;
class CPlugVisual;
class IClassicLog;
struct SPlugLibMaterial;

// Error bits of the statistics.
constexpr u32 LightMapError_MissingMapper = 1u << 0;
constexpr u32 LightMapError_OutOfRangeU = 1u << 1;
constexpr u32 LightMapError_OutOfRangeV = 1u << 2;

// One lightmapped visual as the statistics take it.
struct SPlugLightMapRecord
{
    GmIso4 Location;
    CPlugVisual* Visual = nullptr;
    CPlugMaterial* Material = nullptr; // may be null
    CPlugShader* Shader = nullptr;     // may be null
    u32 Layer = 0;                     // the UV layer when there is no shader
};

// The measures of one chart; the whole lightmap's add what follows.
struct SPlugLightMapChartStats
{
    SPlugLightMapChartStats() { Reset(); }
    void Reset();

    f32 UvBox[4];  // min u, min v, max u, max v
    f32 UvBox2[4]; // the same for shaders that ask for a second box
    f32 RatioMin;
    f32 RatioMax;
    f32 RatioSum; // ratios weighted by world area
    f32 WorldArea;
    f32 UvArea;
};

struct SPlugLightMapStats : SPlugLightMapChartStats
{
    void Reset();

    u32 Strict = 0; // 1: no range checks, the texel density is measured
    f32 WorstInvalid = 0.f;
    const CPlugMaterial* WorstMaterial = nullptr;
    CFastBuffer<const CPlugMaterial*> Unmeasured;
};

// Geometry that takes one lightmap sample per object, with the UV layer its
// shader puts the sample into.
struct SPlugLightMapSample
{
    const SPlugLightMapRecord* Record = nullptr;
    u32 Layer = 0;
};

// The texel density of one visual, and per chart.
struct SPlugMetersPerUv
{
    f32 Ratio = 0.f;
    f32 WorldArea = 0.f; // of the triangles that count
    f32 UvArea = 0.f;    // of all triangles
    f32 InvalidFraction = 0.f;
};

struct SPlugChartMetersPerUv
{
    f32 Ratio = 0.f;
    f32 WorldArea = 0.f;
    f32 UvArea = 0.f;
};

// The {visual, lightmap layer} of every shaded geometry drawn at the levels of
// the pass (0: all, 1: level 0 only), looked up in the first non-empty
// material list of the solid. False when a material cannot be resolved.
bool Solid2Model_CollectLightMapLayers(CPlugSolid2Model* solid, const SPlugLibMaterial* entries, u32 entryCount,
                                       u32 pass, CFastBuffer<SPlugPreLightUv>* out, IClassicLog* log,
                                       void* materialContext);
// The conversion's lightmap pass: collects the layers, fits them into the
// unit square and measures them into a new pre-light record. False on a
// blocking lightmap error.
bool Solid2Model_ComputeLightMap(CPlugSolid2Model* solid, const SPlugLibMaterial* entries, u32 entryCount,
                                 void* materialContext, IClassicLog* log);

// Fills info from the records. False on a blocking lightmap error (logged).
bool SolidGenInfo_ComputeLightMapStatistics(CPlugSolidGenInfo* info, bool strictMaterials, u32 mode,
                                            const SPlugLightMapRecord* records, u32 count, bool verbose,
                                            CPlugSolid2Model* solid, IClassicLog* log);
// One record into the accumulators. False when the record does not count.
bool Visual_ComputeLightMapStats(SPlugLightMapStats& stats, CFastBuffer<SPlugLightMapChartStats>& charts,
                                 const SPlugLightMapRecord& record, u32* flags,
                                 CFastBuffer<const SPlugLightMapRecord*>& failed, f32* outRatio,
                                 const CPlugShader* shader);
// Only indexed-triangle visuals with positions and that layer; false otherwise
// and when the visual has almost no world area.
bool Visual_ComputeMetersPerUv(CPlugVisual* visual, u32 layer, SPlugMetersPerUv* out,
                               CFastBuffer<SPlugChartMetersPerUv>* charts);
void LightMapStats_AddRatio(SPlugLightMapChartStats& stats, f32 ratio, f32 worldArea, f32 uvArea,
                            const CPlugMaterial* material);

// The sprite side of the statistics. Sprites and geometry of one sample per
// object are not charted: they get their lightmap coordinates from a grid, or
// from the charted geometry below them.
//
// Sprites of shared-sprite shaders: one grid cell per sprite over all of them,
// written into each sprite visual's first two-float layer (added when
// missing); the grid's size goes into info. A visual met twice is logged and
// keeps the cells of its first meeting.
void SolidGenInfo_SetSharedSpriteGrid(CPlugSolidGenInfo* info, CPlugVisual* const* sprites, u32 count,
                                      IClassicLog* log);
// Geometry of one sample per object: the grid its sample coordinates span
// becomes the info's grid, each cell boxed around the placed positions of the
// vertices that sample it, and the coordinates are brought into [0, 1].
void SolidGenInfo_SetSampleCells(CPlugSolidGenInfo* info, const SPlugLightMapSample* samples, u32 count);
// Drops every sprite of the sprite records onto the lightmapped indexed
// triangles of records, straight down in the sprite's placement from the
// sprite's foot and at most twice its size far: a sprite takes the lightmap
// coordinate, normal and chart of the nearest hit, or (1, 1) and (0, 1, 0)
// without one.
void SolidGenInfo_ProjectSprites(const SPlugLightMapRecord* const* sprites, u32 spriteCount,
                                 const SPlugLightMapRecord* records, u32 count);
// Separating-axis test of the segment a-b against the box {centre, half size}.
bool Box_OverlapsSegment(const GmVec3& center, const GmVec3& halfSize, const GmVec3& a, const GmVec3& b);
// The two leading floats of every vertex in a texture-coordinate layer of
// two, three or four floats; false when the visual has no such layer.
bool PlugVisual_GetTexCoordView(CPlugVisual* visual, u32 layer, SPlugVertexDataView* view);
