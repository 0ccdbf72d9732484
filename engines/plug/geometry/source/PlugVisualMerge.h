#pragma once
// The vertex side of building one visual from several: the geometry of other
// visuals, each placed by a location, is copied into a 3-D visual, and the
// place of each part is kept as a sub-visual so that a part can later be put
// in front of another or taken out again. The indexed-triangle visual calls
// these and keeps its indices in step.
//
// Every operation answers false, with a logged reason and the target left as
// it was, when it cannot be carried out whole (a source that is the target, a
// source without readable vertices, a sub-visual that does not exist, a first
// stream that cannot grow).

#include "GmIso4.h"
#include "PlugVisual3D.h"

class CFastString;
class CPlugShader;
class CPlugVertexStream;

// (u, v) becomes (u * ScaleU + OffsetU, v * ScaleV + OffsetV).
struct SPlugVisualUvTransform
{
    f32 ScaleU = 1.f, ScaleV = 1.f, OffsetU = 0.f, OffsetV = 0.f;
};

// Option bits of a merge entry.
constexpr u32 PlugVisualMerge_ConstantBlendIndices = 1u << 0;
constexpr u32 PlugVisualMerge_AdjustTexCoords = 1u << 1;
constexpr u32 PlugVisualMerge_RecordSubVisuals = 1u << 2;

// Derived flags: what a visual provides (bits 6 and up) and, after a
// comparison, where it differs from the reference (bits 0-5).
constexpr u32 PlugVisualMergeFlag_Normal = 1u << 6;
constexpr u32 PlugVisualMergeFlag_Color0 = 1u << 7;
constexpr u32 PlugVisualMergeFlag_TangentU = 1u << 8;
constexpr u32 PlugVisualMergeFlag_TangentV = 1u << 9;
constexpr u32 PlugVisualMergeFlag_Skin = 1u << 10;
constexpr u32 PlugVisualMergeFlag_FewerLayers = 1u << 5;
constexpr u32 PlugVisualMerge_LayerShift = 11;
constexpr u32 PlugVisualMerge_LayerMask = 0xFu << PlugVisualMerge_LayerShift;

// One visual to merge. The merge operations write DerivedFlags.
struct SPlugVisualMergeSource
{
    CPlugVisual* Source = nullptr;
    const GmIso4* Placement = nullptr; // null: placed as it is
    // The shader the merged visual is drawn with. A merge gives every source
    // the usages of the first entry's shader; with
    // PlugVisualMerge_AdjustTexCoords, the entry's pre-light layer names the
    // coordinates that take the entry's (or the table's) transform.
    CPlugShader* Shader = nullptr;
    u32 BlendIndices = 0;              // with PlugVisualMerge_ConstantBlendIndices
    SPlugVisualUvTransform Transform;
    s32 AtlasBase = -1;
    u32 Options = 0;
    u32 DerivedFlags = 0;
};

// The caller's transforms for atlas-placed coordinates: a vertex of UV group
// g in an entry of atlas base b takes Items[g + b]. An index outside the
// table takes the entry's own transform.
struct SPlugVisualUvTable
{
    const SPlugVisualUvTransform* Items = nullptr;
    u32 Count = 0;
};

// Which texture-coordinate layer of the entry's source is adjusted (-1 for
// none), with the entry's transform and the atlas base that reaches into the
// table (-1: the table is not used).
s32 PlugVisualMerge_GetMergeUvTransform(const SPlugVisualMergeSource& entry, SPlugVisualUvTransform* transform,
                                        s32* base);

// The visual's derived flags (bits 6-14) from its displayed usage mask.
u32 PlugVisualMerge_GetDerivedFlags(CPlugVisual* visual);
// Gives the source its difference bits against *reference and adjusts the
// reference to what both can provide.
void PlugVisualMerge_Compare(SPlugVisualMergeSource* source, u32* reference);
// True when the visual gives every usage the shader's vertex input mask
// wants (a sprite counted with what its parameters and the shader's mode
// add); otherwise *missingOut (when given) receives the missing usages.
bool PlugVisualMerge_MatchUsageMask(CPlugShader* shader, CPlugVisual* visual, u32* missingOut);
// Gives the visual the missing usages it can (within *allowed when given):
// default texture-coordinate layers, normals, colours, computed tangents, a
// colour in its first stream.
void PlugVisualMerge_MakeUsages(CPlugVisual* visual, CPlugShader* shader, const u32* allowed, CFastString* log);
// A new static stream (no reference taken) with the source's attributes and
// vertices plus an opaque white Color0.
CPlugVertexStream* PlugVisualMerge_BuildStreamWithColor(CPlugVertexStream* source);

// Moves the visual's own arrays into one new vertex stream, notifications
// muted around the change.
void PlugVisualMerge_ConvertToStream(CPlugVisual* visual, const u32* wantedMask);

// The vertices of the sources replace the target's. *indexCountOut (when
// given) receives the sum of the sources' triangle-index counts.
bool PlugVisualMerge_MergeVertices(CPlugVisual3D* target, SPlugVisualMergeSource* sources, u32 count,
                                   const u32* wantedMask, const u32* convertMask, u32* indexCountOut,
                                   const SPlugVisualUvTable& table = {});
// The source's vertices after the target's (the target has vertices). The
// table serves a target with streams; own arrays take the entry's transform.
bool PlugVisualMerge_AppendVertices(CPlugVisual3D* target, SPlugVisualMergeSource* source, const u32* convertMask,
                                    const SPlugVisualUvTable& table = {});
// The source's vertices in front of those of sub-visual part.
bool PlugVisualMerge_InsertVertices(CPlugVisual3D* target, SPlugVisualMergeSource* source, u32 part,
                                    const u32* convertMask);
// Sub-visual part and its vertices are taken out.
bool PlugVisualMerge_RemoveVertices(CPlugVisual3D* target, u32 part);

// The first vertex after sub-visual part (the vertex count for the last).
u32 PlugVisualMerge_GetPartVertexEnd(CPlugVisual* visual, u32 part);
