#pragma once
// CPlugResource: the engine's table of built-in resources: 57 shaders,
// materials, bitmaps, GPU programs, fonts, icons, function curves and the
// built-in material library, each named by a fixed name and held as a file
// identifier. The whole table is one object file, loaded by the Plug engine
// after start-up; the loaded object is PlugResource_Current.
//
// Besides the table it derives ready-to-use objects from some entries: the
// shaders that draw 2-D bitmaps (with a reference-counted cache), four
// variants of the vertex-colour overlay shader, the fill shader's "Const"
// value, a pixel program, the default material of unresolved material slots,
// a full-screen triangle and a plain apply shader.
//
// Nothing in this program fills the engine's lookup object behind an overlay
// entry's Extra (a lightmap statistic) nor the resource-side arrays a renderer
// would keep, so they are not kept here: Extra is always 0.
//
// Main thread only; the cache takes no lock.

#include "FastBuffer.h"
#include "GmMat3.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "MwNod.h"

class CPlugBitmap;
class CPlugShader;
class CPlugShaderApply;
class CSystemFid;

constexpr u32 PlugClassId_Resource = 0x090BE000u;
constexpr u32 PlugResource_EntryCount = 57;
constexpr u32 PlugResource_VariantCount = 4;

// The entries, in chunk order.
enum EPlugResourceEntry : u32
{
    PlugRes_ShaderOverlayBlendTextureModCV,
    PlugRes_ShaderOverlayBlendTextureSetHue,
    PlugRes_ShaderOverlayCopyVertexColor,
    PlugRes_ShaderOverlayMultVertexColor,
    PlugRes_ShaderOverlayCutOff,
    PlugRes_ShaderOverlayBlendBitmap2,
    PlugRes_ShaderDebugBitmap,
    PlugRes_ShaderBlendColorVertex,
    PlugRes_ShaderCopyVertexColor_Decal,
    PlugRes_ShaderShowMiniMap,
    PlugRes_ShaderMiniMapFogDisc,
    PlugRes_ShaderMiniMapFogGeom,
    PlugRes_ShaderMeshPaintLayer,
    PlugRes_ShaderMeshPaintSticker,
    PlugRes_ShaderMeshPaintStickerMask,
    PlugRes_ShaderMeshPaintOcclusion,
    PlugRes_ShaderLightFromMap,
    PlugRes_ShaderPeelDepthDiffuse,
    PlugRes_ShaderFillColor_ShowInvalid,
    PlugRes_Material_ShowInvalid,
    PlugRes_ShaderFillColor,
    PlugRes_ShaderFillConst,
    PlugRes_ShaderLightColor,
    PlugRes_ShaderRasterCubeMapFromEyeVectInWorld,
    PlugRes_ShaderRasterGutterRGBA_Mask_8Taps,
    PlugRes_ShaderFxTM_GobalFilmCurve,
    PlugRes_ShaderFx_DebugBitmap,
    PlugRes_ShaderZOnly,
    PlugRes_ShaderZOnly_Alpha01,
    PlugRes_BitmapRenderEnvAtlas,
    PlugRes_BitmapEditionSprites,
    PlugRes_BitmapChecker,
    PlugRes_BitmapInvisible,
    PlugRes_BitmapMapPyProcX2,
    PlugRes_PHlslCommon,
    PlugRes_PHlslCopyColor0,
    PlugRes_VHlslCommon,
    PlugRes_VHlslRasterTc,
    PlugRes_VHlslDefaultSprites,
    PlugRes_VHlslTcFullYCropX,
    PlugRes_ShaderLineWithZBias,
    PlugRes_ShaderT3_Block_ReflectLQ,
    PlugRes_ShaderT3_CopyGlobal_ToneMap,
    PlugRes_BitmapT3_LM_Diffuse,
    PlugRes_ModelShading,
    PlugRes_MaterialTech3DecalSprite,
    PlugRes_MaterialTech3DecalSprite_Diffuse,
    PlugRes_MaterialT3b_Clouds,
    PlugRes_EditFont_Default,
    PlugRes_DefaultControlStyle,
    PlugRes_IconLightBall,
    PlugRes_IconSound,
    PlugRes_IconDecal,
    PlugRes_FuncFxTM_DefaultKeyValueAtAvgLumi,
    PlugRes_FuncFxBloom_DefaultIntensAtHdrNorm,
    PlugRes_DefaultMaterialForFonts,
    PlugRes_DefaultMaterialForFonts_AddModSrcA,
};

// An entry's name and whether its nod is kept with its fid (a fid ref).
struct SPlugResourceEntryInfo
{
    const char* Name;
    bool IsFidRef;
};
extern const SPlugResourceEntryInfo PlugResource_Entries[PlugResource_EntryCount];

// "VisualPos2PzTexCoord": the GPU parameter of the fake-perspective map.
extern CMwId PlugResource_IdPosToTexCoord;
void PlugResource_InstallIds();
// The option byte each overlay variant stores in its shader: {0, 1, 2, 15}.
extern const u8 PlugResource_VariantOption[PlugResource_VariantCount];
// Set by PostLoadSetup: whether the blend and overlay programs take "Force_Z".
extern bool PlugResource_BlendColorForceZ;
extern bool PlugResource_OverlayForceZ;

// The System engine's no-media mode, in which the GPU program entries are
// neither written nor loaded. Off unless the host says otherwise.
void PlugResource_SetNoMediaMode(bool noMedia);

// The render value a shader made in place of a missing built-in one starts
// from: opaque white, so that what it draws keeps its own colours.
extern const f32 PlugResource_DefaultValue[4];

// One cached 2-D bitmap shader with its key. The bitmap is counted, so that a
// key never matches a new bitmap at a freed one's address.
struct SPlugOverlayCacheEntry
{
    CMwNodRef Shader;
    u32 UseCount = 0;
    u32 Extra = 0;
    CMwNodRef Bitmap;
    u32 Addressing = 0;
    u32 BlendKind = 0;
    u8 Variant = 0;
    u8 FakePerspective = 0;
};

// The cache of 2-D bitmap shaders.
class CPlugOverlayCache
{
public:
    ~CPlugOverlayCache() { Clear(); }

    // The entry of a request without corners, or null.
    SPlugOverlayCacheEntry* Find(const CMwNod* bitmap, u32 blendKind, u32 variant, u32 addressing);
    // A new entry holding shader (counted) and the key; UseCount 2 when extra
    // is not 0, else 1.
    SPlugOverlayCacheEntry* Add(CMwNod* shader, CMwNod* bitmap, u32 blendKind, u32 variant, u32 addressing,
                                bool fakePerspective, u32 extra);
    // One holder less for the entry of shader: when it was the last, the
    // entry goes (the last entry takes its place). False when no entry holds
    // shader.
    bool Release(const CMwNod* shader);
    void Clear();
    u32 GetCount() const { return Entries.Count; }
    SPlugOverlayCacheEntry* GetEntry(u32 i) const { return i < Entries.Count ? Entries.Items[i] : nullptr; }

private:
    CFastBuffer<SPlugOverlayCacheEntry*> Entries; // owned
};

// The fake-perspective map of a quad: the inverse of the projective map of
// the unit square onto corners (the images of (0,0), (1,0), (1,1), (0,1)).
// False, out untouched, for a degenerate quad (no projective map, a singular
// map or values that are not finite).
bool PlugResource_ComputeFakePerspective(const GmVec2 corners[4], GmMat3* out);

class CPlugResource : public CMwNod
{
    MW_DECLARE_CLASS(CPlugResource, CMwNod)
public:
    // Entries null; the plain apply shader and the full-screen triangle
    // built (the triangle by the visuals, through PlugVisualSeam.h).
    CPlugResource();
    // Releases every reference, every entry's nod and the cached shaders.
    ~CPlugResource() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Publishes the generator files and whether the mini-map is available.
    void OnArchiveLoaded() override;

    // Run by the Plug engine after loading: the Force_Z flags, the invalid
    // fill shader and the default material.
    void PostLoadSetup();

    // The cached 2-D shader of a bitmap (never null), with the fake-perspective
    // map of corners when given (then never shared): its first layer samples
    // the bitmap, with addressing 0-3 on both coordinates and the bitmap's
    // own filtering (4 or more leaves the layer's sampling as loaded). Null,
    // with no entry added, when the overlay shader does not load.
    CPlugShaderApply* GetOverlayShader(CPlugBitmap* bitmap, u32 blendKind, u32 variant, u32 addressing,
                                       const GmVec2* corners);
    void ReleaseOverlayShader(CPlugShaderApply* shader);
    // Variant 0-3 of "ShaderOverlayCopyVertexColor", loaded on first use.
    CPlugShaderApply* GetCopyVertexColorVariant(u32 variant);
    // "ShaderFillConst" loaded into shader; value receives its "Const" value
    // (four floats), or null.
    void GetFillConst(CMwNodRef& shader, f32** value);
    void SetFillConst(CMwNodRef& shader, const f32 rgba[4]);
    // "PHlslCopyColor0" as a pixel program, or null.
    CMwNod* GetCopyColorPixelProgram(CMwNodRef& out);

    CSystemFid* GetEntryFid(u32 entry) const { return entry < PlugResource_EntryCount ? Entries[entry].Fid : nullptr; }
    void SetEntryFid(u32 entry, CSystemFid* fid);
    // The entry's nod, loaded from its fid when needed (fid refs only).
    CMwNod* GetEntryNod(u32 entry);

    // Fields after those of CMwNod, in order.
    u32 MiniMapAvailable = 0;
    CPlugOverlayCache OverlayCache;
    CMwNodRef PlainApplyShader;
    CMwNodRef CopyVertexColorVariants[PlugResource_VariantCount];
    CMwNodRef BlendColorVertexShader[PlugResource_VariantCount]; // only the first is used
    CMwNodRef FullScreenTriangle;
    CMwNodFidRef Entries[PlugResource_EntryCount]; // a plain fid entry never holds a nod
    CMwNodRef DefaultMaterial;

private:
    void BuildPlainApplyShader();
    void BuildFullScreenTriangle();
    void SetupInvalidFillShader();
    void PrepareOverlayShader(CPlugShaderApply* shader, CPlugBitmap* bitmap, u32 blendKind, u32 variant,
                              u32 addressing, bool forceZ);
};
