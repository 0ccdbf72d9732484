#pragma once
// CPlugMaterialCustom: the values one material gives its shader: bitmaps by
// parameter name, boolean and natural parameters, float vectors, three
// visibility values, a block of render state and UV animations. Every change
// is compiled into the object's parametrization set, and the material's
// shader files are loaded under it (PlugMaterialCustom_LoadShader), so that
// one shader file yields a shader of this material.
//
// References: the attached material is not counted (it owns this object);
// the attached object is counted; bitmap and function files are plain fids.
//
// Main thread only.

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugFileGPU.h"
#include "PlugMaterialUserInst.h"
#include "SystemParametrization.h"

#include <vector>

class CPlugMaterial;
class CPlugShader;

// Render-state word defaults.
constexpr u32 PlugCustomRender0_Default = 0x01FC0000u; // bit 0: the visibility values are in use
constexpr u32 PlugCustomRender1_Default = 0x00007F00u;

// Vector flags: bit 0 unset, bit 1 a stored boolean, bits 2-4 component
// count, bits 5-14 element count.
constexpr u32 PlugVector_Unset = 1u << 0;
constexpr u32 PlugVector_Bool = 1u << 1;
constexpr u32 PlugVector_MaxComponents = 4;
constexpr u32 PlugVector_MaxElements = 1023;

struct SPlugCustomBitmap
{
    CMwId Name;
    CSystemFid* Fid = nullptr;
};
struct SPlugCustomWord
{
    CMwId Name;
    u32 Value = 0;
};
struct SPlugCustomVector
{
    CMwId Name;
    u32 Flags = PlugVector_Unset | 1u << 2 | 1u << 5;
    std::vector<SGpuRegister> Elements = std::vector<SGpuRegister>(1);

    u32 ComponentCount() const { return (Flags >> 2) & 7u; }
    u32 ElementCount() const { return (Flags >> 5) & 0x3FFu; }
    bool IsUnset() const { return (Flags & PlugVector_Unset) != 0; }
    // Sizes the element storage too.
    void SetCounts(u32 components, u32 elements);
};
// One pair of GetBitmaps: a bitmap's fid, or a boolean as 1 for 0 and 0 for
// anything else; a pointer-wide value so that a fid fits.
struct SPlugCustomBitmapPair
{
    uintptr_t Value = 0;
    CMwId Name;
};

// The message callback of the engine (level, channel, text); the size check
// of SetBitmap tells it.
typedef void (*PlugMessageCallback)(u32 level, const char* channel, const char* text);
void PlugMaterialCustom_SetMessageCallback(PlugMessageCallback callback);

class CPlugMaterialCustom : public CPlug
{
    MW_DECLARE_CLASS(CPlugMaterialCustom, CPlug)
public:
    CPlugMaterialCustom();
    ~CPlugMaterialCustom() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    void GetBitmaps(std::vector<SPlugCustomBitmapPair>& out) const;
    // False (nothing changed) for a pair count outside [bitmaps, bitmaps +
    // booleans].
    bool SetBitmaps(const std::vector<SPlugCustomBitmapPair>& pairs);
    // With checkSize an image wider or higher than 256 pixels that is not a
    // power of two there is refused (false, with a message).
    bool SetBitmap(u32 index, CSystemFid* fid, bool checkSize);
    // Element element of entry index of list (0 or 1), in the entry and in
    // the shader's value slot; false when nothing changed.
    bool SetVectorElement(u32 list, u32 index, const SGpuRegister& value, u32 element);
    void SetUvAnims(const SPlugUvAnim* records, u32 count);
    void SetVisibleFlag(bool on, const u32* value);
    void SetMaterial(CPlugMaterial* material);
    CPlugMaterial* GetMaterial() const { return Material; }

    void RebuildParametrization();
    // Rebuilds, then has the material reload its shaders.
    void Finalize();

    // Fields after those of CPlug, in order.
    u32 FirstWord = 0xFFFFFFFFu;
    f32 VisibleMaxDist = -1.0f;
    f32 VisibleMinScreenHeight = -1.0f;
    f32 LightThroughRatioBounce = 0.0f;
    u16 Visibility[2] = {};
    u32 TrailingWords[2] = {};
    CPlugMaterial* Material = nullptr;
    CFastArray<SPlugCustomWord> Naturals;
    CFastArray<SPlugCustomWord> Booleans;
    CFastArray<SPlugCustomBitmap> Bitmaps;
    std::vector<SPlugCustomVector> Vectors[2];
    CFastArray<CSystemFid*> FunctionFiles;
    CFastBuffer<SPlugUvAnim> UvAnims;
    u32 RenderWord0 = PlugCustomRender0_Default;
    u32 RenderWord1 = PlugCustomRender1_Default;
    CMwNodRef AttachedObject;
    CSystemParametrization Parametrization;

private:
    void ArchiveBitmaps(CClassicArchive* archive, bool withSecondId, bool withWord);
    void ArchiveWords(CClassicArchive* archive, CFastArray<SPlugCustomWord>& list);
    void ArchiveVectors(CClassicArchive* archive);
    void ReadOldVectors(CClassicArchive* archive, u32 chunkId);
    void ArchiveRenderState(CClassicArchive* archive, u32 chunkId);
    void ArchiveFunctionFiles(CClassicArchive* archive);
    SPlugCustomWord* FindBoolean(CMwId name);
};

// Loads a shader file under the custom material's set (null: the current
// one) into out; false (out null) when it does not load or is no shader.
bool PlugMaterialCustom_LoadShader(CMwNodRef& out, CSystemFid* fid, CPlugMaterialCustom* custom);
