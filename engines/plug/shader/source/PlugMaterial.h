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

class CPlugMaterialCustom;
class CPlugShader;

// A tree as the materials and their effects see it: its flags word, its
// visual and its shader (the scene tree fills it).
struct SPlugMaterialTree
{
    u32* Flags = nullptr;
    class CPlugVisual* Visual = nullptr;
    CPlugShader* Shader = nullptr;
};

class CPlugMaterial : public CPlug
{
    MW_DECLARE_CLASS(CPlugMaterial, CPlug)
public:
    CPlugMaterial();
    // A material around one shader, under the shader's own quality key.
    explicit CPlugMaterial(CPlugShader* shader);
    ~CPlugMaterial() override;

    // A position of the shader walk: entry, slot (0 day, 1 night) and
    // variant (0 the shader, 1 its variant 7).
    struct ShaderIter
    {
        u32 Entry = 0;
        u32 Slot = 0;
        u32 Variant = 0;
    };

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

    // Puts shader under its own quality key (raised to minMajor and
    // minLevel): 1 for a new entry, 0 for an entry of that key updated.
    u32 AddShader(CPlugShader* shader, u32 minMajor, u32 minLevel);
    // The shader of the current quality, loaded on demand; null when none.
    CPlugShader* GetShaderForQuality();
    // Loads every entry's day and night shaders; false when one is missing.
    bool ResolveShaders();
    bool AreShadersResolved() const;
    // A base with a base of its own, the material itself, or any base while
    // source selection is off, counts as none.
    void SetBaseMaterial(CPlugMaterial* base);
    // Refused (false) for a custom material attached to another material.
    bool SetCustomMaterial(CPlugMaterialCustom* custom);
    CPlugMaterial* GetBaseMaterial() const;
    CPlugMaterialCustom* GetCustomMaterial() const;
    // The custom material's values changed: reload the shaders through it.
    void ReloadShadersForCustom();

    CPlugShader* ShaderIter_Get(const ShaderIter& it) const;
    bool ShaderIter_IsValid(const ShaderIter& it) const { return ShaderIter_Get(it) != nullptr; }
    CPlugShader* ShaderIter_Next(ShaderIter& it) const;

    // Queries of the model tools: the union of the vertex input masks, the
    // largest texcoord count, the input checks, the blend value.
    void GetShaderFlagsUnion(u32* out);
    u32 GetMaxTexCoordCount();
    void CheckShaderInputs();
    u32 GetBlendValue();
    bool IsSameAs(CPlugMaterial* other);
    // Same object; or both without shaders; or the same shaders in the same
    // order and, where the blend fields count, the same blend value.
    bool IsEquivalent(CPlugMaterial* other) { return IsSameAs(other); }
    void ApplyToTree(const SPlugMaterialTree& tree);

    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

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
    CPlugShader* LoadCurrent(SPlugMaterialShaderEntry& entry, CPlugMaterialCustom* custom);
    CPlugMaterialCustom* CustomForLoads() const;
    void InstantiateFromBase();
    // Folds flag-set effects into RenderFlags and drops them.
    void FoldFlagEffects();
};

// The default materials of the collision surfaces: entry i is a plain material
// of surface id i. Made at the Plug engine's construction, released at its
// destruction.
void PlugMaterial_CreateSurfaceDefaults();
void PlugMaterial_ReleaseSurfaceDefaults();
u32 PlugMaterial_GetSurfaceDefaultCount();
// The default material of a surface id, or null (none made, or id 69 and up).
CPlugMaterial* PlugMaterial_GetSurfaceDefault(u32 surfaceId);

// The key under which materials may share one merged visual: 0 when the main
// shader's third option word has no bit in 0x3E0 (or there is no material or
// shader), else bits 10-14 of that word. A material carries no override of
// the key in this program.
u32 CPlugMaterial_GetMergeKey(CPlugMaterial* material);
