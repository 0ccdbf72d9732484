#pragma once
// CPlugMaterial: what a visual is drawn with. It keeps a small table of
// shaders, one entry per quality key, each entry naming a day and a night
// shader (usually by file), and picks the entry that fits the quality of the
// running machine (PlugShaderQuality_Current). A material is self-contained
// (its own table) or based on a library material, whose table it takes.
//
// References: Fx, BaseMaterial, CustomMaterial and each entry's Built and
// Current shaders are counted; the entries' sources are plain fid pointers.
//
// Main thread only.

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugLibMaterial.h"
#include "PlugShaderQuality.h"

constexpr u32 PlugClassId_Material = 0x09079000u;
constexpr u32 PlugClassId_MaterialFx = 0x0907A000u;
constexpr u32 PlugClassId_MaterialCustom = 0x0903A000u;
constexpr u32 PlugClassId_Shader = 0x09002000u;

// MaterialFlags bits.
constexpr u32 PlugMaterialFlag_NoSourceSelection = 1u << 2;
constexpr u32 PlugMaterialFlag_VertexTextures = 1u << 4;
// RenderFlags: the default, the bits taken from the base material on load,
// and the mark of an old flags chunk.
constexpr u32 PlugMaterialRender_Default = 0x800E0000u;
constexpr u32 PlugMaterialRender_FromBase = 0x01E00000u; // bits 21-24
constexpr u32 PlugMaterialRender_OldChunk = 0x80000000u;

// The index GetShaderIndexForQuality answers for an empty table.
constexpr u32 PlugMaterial_NoShader = 0xFFFFFFFFu;

// One row of the shader table.
struct SPlugMaterialShaderEntry
{
    SPlugShaderQuality Quality;
    CSystemFid* DaySource = nullptr;
    CSystemFid* NightSource = nullptr;
    CMwNodRef Built[2];                 // the shaders loaded for the day and night sources
    CSystemFid* CurrentSource = nullptr; // one of the two, or null
    CMwNodRef Current;                  // the shader in use
};

class CPlugMaterial : public CPlug
{
    MW_DECLARE_CLASS(CPlugMaterial, CPlug)
public:
    CPlugMaterial();
    ~CPlugMaterial() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Base material bits and lists copied, keys of major 3 read with minor 0.
    void OnArchiveLoaded() override;

    // The entry for the current quality: the last one whose key is not above
    // the current key (its minor taken as 0 unless its major is 2); entry 0
    // when none qualifies; PlugMaterial_NoShader for an empty table.
    u32 GetShaderIndexForQuality() const;
    // True when some entry's Current is shader; *outIndex (may be null) gets
    // the first such entry.
    bool FindShader(const CMwNod* shader, u32* outIndex) const;
    // Drops every entry's Current, then empties the table.
    void ClearShaders();

    // Fields after those of CPlug, in order.
    u32 MaterialFlags = 0;
    u32 RenderFlags = PlugMaterialRender_Default;
    CMwNodRef Fx; // a CPlugMaterialFx
    CFastArray<SPlugMaterialShaderEntry> Shaders; // ascending keys
    CMwNodRef BaseMaterial;   // a CPlugMaterial
    CMwNodRef CustomMaterial; // a CPlugMaterialCustom
    CFastArray<u32> ExtraWords;
    f32 ExtraReal = 1.0f;
    CFastBuffer<CMwId> ParamIds;
    u8 SurfaceId = 0; // ESurfaceId of the collision surfaces drawn with it

private:
    // Entry forms of the shader lists, oldest (A) to current (E).
    void ArchiveShaderList(CClassicArchive* archive, char form);
    void ArchiveEntry(CClassicArchive* archive, SPlugMaterialShaderEntry& entry, char form);
    void ArchiveExtraWords(CClassicArchive* archive);
    void ArchiveParamIds(CClassicArchive* archive);
    // A base material, or when there is none a shader list of the form.
    void ArchiveBaseOrList(CClassicArchive* archive, char form, bool withExtraWords);
};

// The default materials of the collision surfaces: entry i is a plain material
// of surface id i. Made at the Plug engine's construction, released at its
// destruction.
void PlugMaterial_CreateSurfaceDefaults();
void PlugMaterial_ReleaseSurfaceDefaults();
u32 PlugMaterial_GetSurfaceDefaultCount();
// The default material of a surface id, or null (none made, or id 69 and up).
CPlugMaterial* PlugMaterial_GetSurfaceDefault(u32 surfaceId);
