/*
 * Looks after the engine's built-in shaders, bitmaps and materials: a fixed table names the
 * entries, and the resource chunk stores a file for each name. ArchiveChunk fills the entries'
 * fids, OnArchiveLoaded passes some of them on, and PostLoadSetup, which needs those fids, loads a
 * few nods and sets the two force-Z globals that the variant getters read later. Other shaders are
 * loaded on request. Overlay shaders live in a use-counted cache, so each GetOverlayShader that
 * succeeds needs one ReleaseOverlayShader.
 */
#include "PlugResource.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugFileGPU.h"
#include "PlugMaterial.h"
#include "PlugShader.h"
#include "PlugShaderApply.h"
#include "PlugShaderGeneric.h"
#include "PlugShaderPass.h"
#include "PlugVisualServices.h"
#include "SystemArchiveNod.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"

#include <cmath>
#include <cstring>
#include <vector>

// The position in this table is the PlugRes_ entry number, so the order must match those
// constants. The names are written to the resource file and matched against it, which makes their
// spelling part of the format. The flag is IsFidRef: true lets GetEntryNod load the entry and keep
// its nod, false makes it answer null, and users then load from the fid themselves.
const SPlugResourceEntryInfo PlugResource_Entries[PlugResource_EntryCount] = {
    {"ShaderOverlayBlendTextureModCV", false},
    {"ShaderOverlayBlendTextureSetHue", false},
    {"ShaderOverlayCopyVertexColor", false},
    {"ShaderOverlayMultVertexColor", true},
    {"ShaderOverlayCutOff", false},
    {"ShaderOverlayBlendBitmap2", false},
    {"ShaderDebugBitmap", false},
    {"ShaderBlendColorVertex", false},
    {"ShaderCopyVertexColor_Decal", true},
    {"ShaderShowMiniMap", false},
    {"ShaderMiniMapFogDisc", true},
    {"ShaderMiniMapFogGeom", true},
    {"ShaderMeshPaintLayer", false},
    {"ShaderMeshPaintSticker", false},
    {"ShaderMeshPaintStickerMask", false},
    {"ShaderMeshPaintOcclusion", false},
    {"ShaderLightFromMap", false},
    {"ShaderPeelDepthDiffuse", false},
    {"ShaderFillColor_ShowInvalid", true},
    {"Material_ShowInvalid", true},
    {"ShaderFillColor", false},
    {"ShaderFillConst", false},
    {"ShaderLightColor", false},
    {"ShaderRasterCubeMapFromEyeVectInWorld", false},
    {"ShaderRasterGutterRGBA_Mask_8Taps", true},
    {"ShaderFxTM_GobalFilmCurve", true},
    {"ShaderFx_DebugBitmap", false},
    {"ShaderZOnly", true},
    {"ShaderZOnly_Alpha01", true},
    {"BitmapRenderEnvAtlas", false},
    {"BitmapEditionSprites", false},
    {"BitmapChecker", true},
    {"BitmapInvisible", true},
    {"BitmapMapPyProcX2", true},
    {"PHlslCommon", false},
    {"PHlslCopyColor0", false},
    {"VHlslCommon", false},
    {"VHlslRasterTc", true},
    {"VHlslDefaultSprites", true},
    {"VHlslTcFullYCropX", false},
    {"ShaderLineWithZBias", false},
    {"ShaderT3_Block_ReflectLQ", true},
    {"ShaderT3_CopyGlobal_ToneMap", false},
    {"BitmapT3_LM_Diffuse", true},
    {"ModelShading", true},
    {"MaterialTech3DecalSprite", false},
    {"MaterialTech3DecalSprite_Diffuse", false},
    {"MaterialT3b_Clouds", false},
    {"EditFont_Default", false},
    {"DefaultControlStyle", false},
    {"IconLightBall", true},
    {"IconSound", true},
    {"IconDecal", true},
    {"FuncFxTM_DefaultKeyValueAtAvgLumi", true},
    {"FuncFxBloom_DefaultIntensAtHdrNorm", true},
    {"DefaultMaterialForFonts", true},
    {"DefaultMaterialForFonts_AddModSrcA", true},
};

CMwId PlugResource_IdPosToTexCoord;
// Indexed by variant: variant 2 gives option value 2 and variant 3 gives 15. Variant 3 goes
// without it when the shader takes "Force_Z".
const u8 PlugResource_VariantOption[PlugResource_VariantCount] = {0, 1, 2, 15};
// PostLoadSetup sets both; a variant 3 shader requested earlier would be loaded as if its program
// had no "Force_Z".
bool PlugResource_BlendColorForceZ = false;
bool PlugResource_OverlayForceZ = false;

namespace
{

constexpr u32 LoadFlags = 7;
constexpr u32 ClassId_ShaderGeneric = 0x09004000u;

// Read when the chunk is written and in PostLoadSetup, so the mode has to be chosen before either.
// It is shared by all resources.
bool NoMedia = false;
SMwIdStaticInitHook ResourceIdsHook;

void NameResourceIds(s32 start)
{
    if (start)
        PlugResource_IdPosToTexCoord.SetFromName("VisualPos2PzTexCoord");
    else
        PlugResource_IdPosToTexCoord = CMwId();
}

// The GPU program entries, which a no-media build neither writes nor loads.
// "VHlslTcFullYCropX" stays: it is not one of the programs such a build does
// without.
bool IsMediaOnlyEntry(u32 entry)
{
    switch (entry)
    {
        case PlugRes_PHlslCommon:
        case PlugRes_PHlslCopyColor0:
        case PlugRes_VHlslCommon:
        case PlugRes_VHlslRasterTc:
        case PlugRes_VHlslDefaultSprites: return true;
        default: return false;
    }
}

CMwId ForceZId()
{
    CMwId id;
    id.SetFromName("Force_Z");
    return id;
}

// Whether the vertex program of the shader's first pass declares "Force_Z".
bool TakesForceZ(const CMwNod* nod)
{
    const CPlugShader* shader = static_cast<const CPlugShader*>(nod);
    if (!shader || shader->GetPassCount() == 0)
        return false;
    const CPlugFileGPU* vertex = shader->GetPass(0)->GetProgram(0);
    return vertex && vertex->FindDefine(ForceZId());
}

// The load under the current set, kept only when the nod is of the class.
bool LoadParametrized(CMwNodRef& out, CSystemFid* fid, u32 classId)
{
    CMwNod* nod = nullptr;
    const bool loaded = fid && CSystemArchiveNod_LoadNodFromFidParametrized(&nod, fid, LoadFlags);
    if (!loaded || !nod || !nod->IsA(classId))
    {
        out.Set(nullptr);
        // A nod of the wrong class that nothing references would have no owner, so it is deleted
        // here; one with references belongs to its holders.
        if (nod && nod->RefCount == 0)
            nod->Delete(1);
        return false;
    }
    out.Set(nod);
    return true;
}

// The blend of an overlay request. On the overlay shader's own blend (source
// "1", destination "1-SrcAlpha"), kind 1 keeps it without a separate alpha
// blend and kind 5 makes it additive with an additive alpha; other kinds keep
// it. A shader file with another blend takes the preset of the kind's number.
void ApplyOverlayBlendKind(CPlugShaderApply* shader, u32 blendKind)
{
    u32 src = 0, dst = 0;
    shader->GetBlendFactors(&src, &dst);
    if (src != GxBlend_One || dst != GxBlend_InvSrcAlpha)
    {
        shader->ApplyPreset(blendKind);
        return;
    }
    if (blendKind == 1)
    {
        // The word is changed directly rather than through a setter, so the shader has to be
        // marked dirty by hand.
        shader->AlphaBlendWord &= ~1u;
        shader->SetDirty(true, true);
    }
    else if (blendKind == 5)
    {
        shader->SetBlendFactors(GxBlend_One, GxBlend_One);
        shader->SetAlphaBlend(GxBlend_Zero, GxBlend_One, 0);
    }
}

// The default set with extra switches on, current for the duration of a
// load.
class CPushedDefines
{
public:
    CPushedDefines(const CMwId* defines, u32 count) : Set(SystemParametrization_GetDefaultSet())
    {
        for (u32 i = 0; i < count; i++)
        {
            CSystemParamSwitch entry(defines[i].Value, 1);
            Set.AddEntry(&entry);
        }
        // The address of the member is pushed, so this object has to outlive the load and must not
        // move.
        CSystemParametrization_PushCurrent(&Set, false);
    }
    // Takes off the current set, whichever it is, so these objects must nest strictly.
    ~CPushedDefines() { CSystemParametrization_PopCurrent(); }

private:
    CSystemParametrization Set;
};

} // namespace

void PlugResource_InstallIds()
{
    Plug_InstallIdHook(ResourceIdsHook, &NameResourceIds);
}

void PlugResource_SetNoMediaMode(bool noMedia)
{
    NoMedia = noMedia;
}

const f32 PlugResource_DefaultValue[4] = {1.f, 1.f, 1.f, 1.f};

// The overlay cache.

SPlugOverlayCacheEntry* CPlugOverlayCache::Find(const CMwNod* bitmap, u32 blendKind, u32 variant, u32 addressing)
{
    // Entries with fake perspective are passed over: their shader is meant for one particular
    // quad, and the corners are not part of the key.
    for (SPlugOverlayCacheEntry* entry : Entries)
        if (!entry->FakePerspective && entry->Bitmap.Get() == bitmap && entry->BlendKind == blendKind &&
            entry->Variant == variant && entry->Addressing == addressing)
            return entry;
    return nullptr;
}

SPlugOverlayCacheEntry* CPlugOverlayCache::Add(CMwNod* shader, CMwNod* bitmap, u32 blendKind, u32 variant,
                                               u32 addressing, bool fakePerspective, u32 extra)
{
    SPlugOverlayCacheEntry* entry = new SPlugOverlayCacheEntry();
    // The entry holds a reference to both nods. For the bitmap this also keeps the key valid: its
    // address cannot be taken by a new bitmap while the entry exists.
    entry->Shader.Set(shader);
    entry->Bitmap.Set(bitmap);
    entry->Extra = extra;
    entry->UseCount = extra ? 2 : 1;
    entry->BlendKind = blendKind;
    entry->Variant = u8(variant);
    entry->Addressing = addressing;
    entry->FakePerspective = fakePerspective ? 1 : 0;
    if (!Entries.Add(entry))
    {
        delete entry;
        return nullptr;
    }
    return entry;
}

bool CPlugOverlayCache::Release(const CMwNod* shader)
{
    for (u32 i = 0; i < Entries.Count; i++)
    {
        SPlugOverlayCacheEntry* entry = Entries.Items[i];
        if (entry->Shader.Get() != shader)
            continue;
        if (entry->UseCount > 1)
        {
            entry->UseCount--;
            return true;
        }
        delete entry;
        // The last entry fills the hole, so order is not kept: releasing B from A, B, C, D leaves
        // A, D, C. When the released entry is itself the last, lowering Count is what removes it.
        Entries.Items[i] = Entries.Items[Entries.Count - 1];
        Entries.Count--;
        return true;
    }
    return false;
}

void CPlugOverlayCache::Clear()
{
    for (SPlugOverlayCacheEntry* entry : Entries)
        delete entry;
    Entries.Free();
}

// Builds the projective map from the unit square to the quad and inverts it, which gives the map
// from a position to texture coordinates. Corners 0 to 3 go round the quad and stand for (0,0),
// (1,0), (1,1) and (0,1). On failure out is left untouched.
bool PlugResource_ComputeFakePerspective(const GmVec2 corners[4], GmMat3* out)
{
    const f32 x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
    const f32 x2 = corners[2].x, y2 = corners[2].y, x3 = corners[3].x, y3 = corners[3].y;
    // Both sums are 0 just when the quad is a parallelogram, and then no perspective is needed.
    // For (2,2), (6,2), (6,4), (2,4) the map is x = 4u + 2, y = 2v + 2, and its inverse takes
    // (4,3) to (0.5,0.5).
    const f32 sx = x0 - x1 + x2 - x3;
    const f32 sy = y0 - y1 + y2 - y3;
    GmMat3 map;
    if (sx == 0.0f && sy == 0.0f)
        map = {x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f};
    else
    {
        // Three corners in a line leave no projective map: nothing stands in
        // for it.
        const f32 den = (y3 - y2) * (x1 - x2) - (y1 - y2) * (x3 - x2);
        if (den == 0.0f)
            return false;
        // For (0,0), (4,0), (3,2), (1,2): sx = -2, sy = 0 and den = -4, so g = 0 and h = 1. Then
        // (1,1) maps to ((4 + 2) / 2, 4 / 2) = (3,2), which is corner 2.
        const f32 g = (sx * (y3 - y2) - sy * (x3 - x2)) / den;
        const f32 h = (sy * (x1 - x2) - sx * (y1 - y2)) / den;
        map = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1.0f};
    }
    // The parallelogram branch has no den test, so a quad squashed to a line or a point is refused
    // here.
    if (!map.Invert())
        return false;
    // Reads the nine floats as an array starting at m00. A tiny den or corners that are not finite
    // can still end in infinities or NaN, which must not reach the shader.
    const f32* values = &map.m00;
    for (u32 i = 0; i < 9; i++)
        if (!std::isfinite(values[i]))
            return false;
    *out = map;
    return true;
}

// The resources.

CPlugResource::CPlugResource()
{
    BuildPlainApplyShader();
    BuildFullScreenTriangle();
}

CPlugResource::~CPlugResource()
{
    OverlayCache.Clear();
}

MW_DEFINE_CLASS(CPlugResource, PlugClassId_Resource, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugResource, {0x090BE000, MwChunk_ReadWrite});

void CPlugResource::BuildPlainApplyShader()
{
    CPlugShaderApply* shader = new CPlugShaderApply();
    PlainApplyShader.Set(shader);
    shader->SetRenderFlags(0x0100);
    shader->SetRenderState(4, nullptr);
    shader->CheckProgramInputs(nullptr);
}

void CPlugResource::BuildFullScreenTriangle()
{
    // The service may be unset, and FullScreenTriangle then stays empty.
    if (const auto make = PlugVisualServices_Get().NewFullScreenTriangle)
        FullScreenTriangle.Set(make());
}

void CPlugResource::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090BE000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    if (archive->IsWriting)
    {
        // The count goes in front of the pairs, so this pass must apply the same test as the
        // writing loop; in no-media mode it is five less than the table.
        u32 count = 0;
        for (u32 i = 0; i < PlugResource_EntryCount; i++)
            count += NoMedia && IsMediaOnlyEntry(i) ? 0 : 1;
        archive->WriteNat32(count);
        for (u32 i = 0; i < PlugResource_EntryCount; i++)
        {
            if (NoMedia && IsMediaOnlyEntry(i))
                continue;
            CMwId name;
            name.SetFromName(PlugResource_Entries[i].Name);
            name.Archive(archive);
            // DoFid takes the address of a fid pointer; a copy keeps the entry itself out of its
            // reach.
            CSystemFid* fid = Entries[i].Fid;
            archive->DoFid(&fid);
        }
        return;
    }
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 8))
        return;
    struct SPair
    {
        CMwId Name;
        CSystemFid* Fid;
    };
    // All pairs are read before any is used, because the file may hold them in another order than
    // the table.
    std::vector<SPair> pairs(count);
    for (SPair& pair : pairs)
    {
        pair.Fid = nullptr;
        pair.Name.Archive(archive);
        archive->DoFid(&pair.Fid);
    }
    // The first pair of an entry's name gives its fid; names of no entry are
    // ignored.
    for (u32 i = 0; i < PlugResource_EntryCount; i++)
    {
        CSystemFid* fid = nullptr;
        const char* name = PlugResource_Entries[i].Name;
        for (const SPair& pair : pairs)
            if (pair.Name.EqualsName(name, u32(std::strlen(name))))
            {
                fid = pair.Fid;
                break;
            }
        // Runs for entries without a pair too, so their fid becomes null; after a no-media file
        // "PHlslCommon" ends that way.
        SetEntryFid(i, fid);
    }
}

void CPlugResource::SetEntryFid(u32 entry, CSystemFid* fid)
{
    if (entry < PlugResource_EntryCount)
        Entries[entry].SetFid(fid);
}

CMwNod* CPlugResource::GetEntryNod(u32 entry)
{
    if (entry >= PlugResource_EntryCount || !PlugResource_Entries[entry].IsFidRef)
        return nullptr;
    // A nod already present is returned even without a fid, as SetupInvalidFillShader may leave
    // one. With neither, this is null.
    if (Entries[entry].Nod || !Entries[entry].Fid)
        return Entries[entry].Nod;
    return SystemFid_LoadNod(Entries[entry]);
}

void CPlugResource::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    PlugShader_SetGeneratorFile(4, Entries[PlugRes_ShaderLightFromMap].Fid);
    PlugShader_SetGeneratorFile(11, Entries[PlugRes_ShaderPeelDepthDiffuse].Fid);
    // The control style's fid is for the System engine's user interface,
    // which this program does not have; it stays in its entry.
    MiniMapAvailable = Entries[PlugRes_ShaderShowMiniMap].Fid ? 1 : 0;
}

void CPlugResource::PostLoadSetup()
{
    if (!NoMedia)
        ArchiveNod_LoadShaderApplyFromFid(BlendColorVertexShader[0], Entries[PlugRes_ShaderBlendColorVertex].Fid,
                                          LoadFlags);
    PlugResource_BlendColorForceZ = TakesForceZ(BlendColorVertexShader[0].Get());
    PlugResource_OverlayForceZ = false;
    if (!NoMedia)
    {
        // Loaded only to look at its vertex program; the reference ends with the block.
        CMwNodRef overlay;
        ArchiveNod_LoadShaderApplyFromFid(overlay, Entries[PlugRes_ShaderOverlayBlendTextureModCV].Fid, LoadFlags);
        PlugResource_OverlayForceZ = TakesForceZ(overlay.Get());
    }
    GetEntryNod(PlugRes_ShaderT3_Block_ReflectLQ);
    GetEntryNod(PlugRes_BitmapT3_LM_Diffuse);
    // Has to come before the next line, which reads the nod it puts into the entry.
    SetupInvalidFillShader();
    CMwNod* invalid = Entries[PlugRes_ShaderFillColor_ShowInvalid].Nod;
    // Without a fill shader there is nothing to build the material around:
    // unresolved material slots then stay empty.
    if (invalid && invalid->IsA(PlugClassId_Shader))
        DefaultMaterial.Set(new CPlugMaterial(static_cast<CPlugShader*>(invalid)));
    else
        DefaultMaterial.Set(nullptr);
}

void CPlugResource::SetupInvalidFillShader()
{
    CMwNodFidRef& invalid = Entries[PlugRes_ShaderFillColor_ShowInvalid];
    if (invalid.Fid)
    {
        GetEntryNod(PlugRes_ShaderFillColor_ShowInvalid);
        return;
    }
    CSystemFid* fill = Entries[PlugRes_ShaderFillColor].Fid;
    if (!fill)
        return;
    CMwNodRef shader;
    // The class check is what makes the cast to CPlugShaderGeneric below valid.
    if (!LoadParametrized(shader, fill, ClassId_ShaderGeneric))
        return;
    static const f32 OpaqueRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static_cast<CPlugShaderGeneric*>(shader.Get())->SetRenderState(0, OpaqueRed);
    // Held without a fid of its own: the fill shader's file stays the fill
    // shader's.
    MwNod_SetRef(invalid.Nod, shader.Get());
}

CPlugShaderApply* CPlugResource::GetCopyVertexColorVariant(u32 variant)
{
    CSystemFid* fid = Entries[PlugRes_ShaderOverlayCopyVertexColor].Fid;
    if (!fid || variant >= PlugResource_VariantCount)
        return nullptr;
    // One slot per variant keeps the shader for later calls; a slot that is still empty is tried
    // again.
    CMwNodRef& slot = CopyVertexColorVariants[variant];
    if (slot.Get())
        return static_cast<CPlugShaderApply*>(slot.Get());
    // Variant 0 is the file as it stands. Variant 3 gets "Force_Z" as a define when the program
    // knows it; otherwise variants 1 to 3 load under the current set and take option value 1, 2 or
    // 15.
    if (variant == 0)
        ArchiveNod_LoadShaderApplyFromFid(slot, fid, LoadFlags);
    else if (variant == 3 && PlugResource_BlendColorForceZ)
    {
        const CMwId forceZ = ForceZId();
        CPushedDefines defines(&forceZ, 1);
        ArchiveNod_LoadShaderApplyFromFid(slot, fid, LoadFlags);
    }
    else if (ArchiveNod_LoadShaderApplyParametrized(slot, fid, LoadFlags))
        static_cast<CPlugShaderApply*>(slot.Get())->SetOptionField2To6(PlugResource_VariantOption[variant]);
    return static_cast<CPlugShaderApply*>(slot.Get());
}

CPlugShaderApply* CPlugResource::GetOverlayShader(CPlugBitmap* bitmap, u32 blendKind, u32 variant, u32 addressing,
                                                  const GmVec2* corners)
{
    if (!bitmap || variant >= PlugResource_VariantCount)
        return nullptr;
    if (!corners)
        if (SPlugOverlayCacheEntry* entry = OverlayCache.Find(bitmap, blendKind, variant, addressing))
        {
            entry->UseCount++;
            return static_cast<CPlugShaderApply*>(entry->Shader.Get());
        }
    CSystemFid* fid = Entries[PlugRes_ShaderOverlayBlendTextureModCV].Fid;
    if (!fid)
        return nullptr;
    // Loaded before any entry is made: a failed load leaves the cache as it
    // was and gives null.
    const bool forceZ = variant == 3 && PlugResource_OverlayForceZ;
    CMwNodRef loaded;
    {
        // Room for both defines at once; the block ends the push as soon as the load is over.
        CMwId defines[2];
        u32 count = 0;
        if (corners)
            defines[count++].SetFromName("FakePerspective");
        if (forceZ)
            defines[count++] = ForceZId();
        CPushedDefines pushed(defines, count);
        ArchiveNod_LoadShaderApplyParametrized(loaded, fid, LoadFlags);
    }
    CPlugShaderApply* shader = static_cast<CPlugShaderApply*>(loaded.Get());
    if (!shader)
        return nullptr;
    // Nothing fills the lookup object that would give Extra: it is 0.
    if (!OverlayCache.Add(shader, bitmap, blendKind, variant, addressing, corners != nullptr, 0))
        return nullptr;
    // Happens once per entry: a later hit in the cache returns the shader as prepared here.
    PrepareOverlayShader(shader, bitmap, blendKind, variant, addressing, forceZ);
    if (corners)
    {
        GmMat3 map;
        SPlugGpuParamRange range;
        // A quad without a map is only logged; the shader is still returned, with the matrix
        // values it already has.
        if (!PlugResource_ComputeFakePerspective(corners, &map))
            ClassicLog_LogLinef("[Plug] CPlugResource: degenerate quad, no fake perspective");
        else if (shader->FindGpuParamRange(PlugResource_IdPosToTexCoord, &range) && range.RegisterCount >= 3)
        {
            // Three registers of four floats, one matrix row each with a 0 as padding, which is
            // why at least 3 registers are asked for. The quad (2,2), (6,2), (6,4), (2,4) gives
            // 0.25, 0, -0.5, 0 as the first.
            const f32 rows[12] = {map.m00, map.m01, map.m02, 0.0f, map.m10, map.m11,
                                  map.m12, 0.0f,    map.m20, map.m21, map.m22, 0.0f};
            std::memcpy(range.Values, rows, sizeof(rows));
        }
    }
    return shader;
}

void CPlugResource::PrepareOverlayShader(CPlugShaderApply* shader, CPlugBitmap* bitmap, u32 blendKind, u32 variant,
                                         u32 addressing, bool forceZ)
{
    // Options the shader file came with are cleared first, so that the steps below start from a
    // known state.
    shader->SetOptionBits4To15(0);
    shader->SetOptionBit12(false);
    shader->SetOptionBits13To14(false, false);
    // A shader file without layers has no sampler to give the bitmap to: the
    // layer steps are skipped, the option steps still apply.
    CPlugBitmapAddress* layer = shader->GetLayer(0);
    if (layer)
        layer->SetBitmap(bitmap);
    ApplyOverlayBlendKind(shader, blendKind);
    // With "Force_Z" the define given at load time takes the place of the option value.
    if (!forceZ)
        shader->SetOptionField2To6(PlugResource_VariantOption[variant]);
    // An addressing of 4 or more leaves the layer's own addressing and filtering alone; the number
    // still counts in the cache key.
    if (!layer || addressing >= 4)
        return;
    layer->SetFlagBit0(false);
    layer->SetTexAddress(addressing, addressing, 0, 0);
    layer->SetWantedFiltering(bitmap->WantedFiltering);
    layer->SetTcTransformKind(false, true);
}

void CPlugResource::ReleaseOverlayShader(CPlugShaderApply* shader)
{
    OverlayCache.Release(shader);
}

void CPlugResource::GetFillConst(CMwNodRef& shader, f32** value)
{
    *value = nullptr;
    if (!LoadParametrized(shader, Entries[PlugRes_ShaderFillConst].Fid, PlugClassId_Shader))
        return;
    // The value pointer is looked up in the shader just loaded, so the caller should use it only
    // while keeping that reference.
    CMwId id;
    id.SetFromName("Const");
    *value = static_cast<CPlugShader*>(shader.Get())->FindGpuParamValue(id, nullptr, nullptr, nullptr, nullptr);
}

void CPlugResource::SetFillConst(CMwNodRef& shader, const f32 rgba[4])
{
    // The caller's reference is replaced by the shader loaded here. Without the file or the
    // constant no value is written.
    f32* value = nullptr;
    GetFillConst(shader, &value);
    if (value)
        std::memcpy(value, rgba, 4 * sizeof(f32));
}

CMwNod* CPlugResource::GetCopyColorPixelProgram(CMwNodRef& out)
{
    ArchiveNod_LoadPixelProgramFromFid(out, Entries[PlugRes_PHlslCopyColor0].Fid, LoadFlags);
    return out.Get();
}

MW_DEFINE_NO_MEMBERS(CPlugResource);
