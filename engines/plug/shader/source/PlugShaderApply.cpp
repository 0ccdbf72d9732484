/*
 * Keeps a shader's bitmap layers in step with the samplers that its passes' pixel programs
 * declare, and derives blend and lighting bits from the result. A load goes through ArchiveChunk,
 * which fills layers, the pool and packed words; OnArchiveLoaded then reloads programs, retires
 * spare passes, binds layers to samplers and runs the three Analyse steps, in that order.
 * ApplyParametrization takes another path: it overrides blending from the set, places shadow and
 * projector layers, then names layers after samplers. Layers and LayerPool hold one counted
 * reference per entry, and a layer moving between them carries its reference along. DecalLayer is
 * an uncounted pointer into Layers.
 */
#include "PlugShaderApply.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FuncShaders.h"
#include "MwMemberTable.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugFileGPUP.h"
#include "PlugFileGPUV.h"
#include "PlugMessageContext.h"
#include "PlugParamRenderState.h"
#include "PlugShaderPass.h"
#include "PlugShaderQuality.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// n must stay below 32, since a wider shift of a 32-bit value is undefined.
constexpr u32 Bit(u32 n)
{
    return 1u << n;
}

constexpr u32 UnnamedSampler = 0xFFFFFFFFu;
// ShadowLayerBytes hold a layer index in a byte; 0xFF means none.
constexpr u32 MaxShadowLayerIndex = 254;

// Rows are addressed by preset number, so their order matters to callers: 0 overwrites the target,
// 1 mixes by source alpha, 2 adds, 3 multiplies and 5 adds weighted by source alpha.
const struct
{
    u32 Src, Dst;
} Presets[PlugApplyPreset_Count] = {
    {GxBlend_One, GxBlend_Zero},         {GxBlend_SrcAlpha, GxBlend_InvSrcAlpha}, {GxBlend_One, GxBlend_One},
    {GxBlend_DstColor, GxBlend_Zero},    {GxBlend_DstColor, 2},                   {GxBlend_SrcAlpha, GxBlend_One},
};

// Shared by the living apply shaders: the first one creates it, and an instance holds one
// reference for its lifetime.
CPlugBitmap* DefaultBitmap = nullptr;
// Counts living shaders apart from the bitmap's own references, because layers can hold the bitmap
// as well.
u32 DefaultBitmapUsers = 0;

enum EApplyId : u32
{
    ApplyId_PNormal,
    ApplyId_PyNormal,
    ApplyId_PxzNormal,
    ApplyId_Diffuse,
    ApplyId_PDiffuse,
    ApplyId_PxzDiffuse,
    ApplyId_ShadowLDir0,
    ApplyId_DeferredLightMask,
    ApplyId_Count
};
// Matched to EApplyId by position. An enum entry added without its name here would leave a null
// pointer at the end of the list.
const char* const ApplyIdNames[ApplyId_Count] = {"PNormal", "PyNormal", "PxzNormal", "Diffuse",
                                                 "PDiffuse", "PxzDiffuse", "ShadowLDir0", "DeferredLightMask"};
CMwId ApplyIds[ApplyId_Count];
SMwIdStaticInitHook ApplyIdsHook;

void NameApplyIds(s32 start)
{
    Plug_NameIds(ApplyIds, ApplyIdNames, start);
}

CMwId IdOf(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// The formats whose alpha the blend analysis leaves to the shader.
bool IsFormatOfAlphaSet(u32 format)
{
    switch (format)
    {
        case 5: case 6: case 10: case 11: case 19: case 20: case 24: case 25: case 26: case 27: case 28: case 31:
        case 32:
            return true;
        default:
            return false;
    }
}

// Slot 0 is the vertex program and slot 1 the pixel program. A null pass gives null, so callers
// can hand in GetPass(0) even when the shader has no passes.
CPlugFileGPU* ProgramOf(const CPlugShaderPass* pass, u32 slot)
{
    return pass ? pass->GetProgram(slot) : nullptr;
}

CPlugFileGPUV* VertexOf(const CPlugShaderPass* pass)
{
    CPlugFileGPU* program = ProgramOf(pass, 0);
    return program && program->IsA(PlugClassId_FileGPUV) ? static_cast<CPlugFileGPUV*>(program) : nullptr;
}

// The result points into the program's own compile record, so it lives no longer than the program
// does.
const std::vector<SGpuIdValue>* SamplersOf(const CPlugFileGPU* program)
{
    return program ? &program->CompileRecord.BindingTable : nullptr;
}

u32 SamplerCount(const CPlugFileGPU* program)
{
    return program ? u32(program->CompileRecord.BindingTable.size()) : 0;
}

bool Declares(CPlugFileGPU* program, EPlugShaderId key)
{
    return program && program->IsParamRelevant(PlugShader_GetId(key));
}

// The probe starts at 0, so without a current set the answer is 0, which callers take as switched
// off. It is added to used whatever the outcome, so the set records that the key was asked for.
u32 LookupValue(const CSystemParametrization* current, CSystemParametrization* used, EPlugShaderId key)
{
    CSystemParamSwitch probe(PlugShader_GetId(key).Value, 0);
    if (current)
        current->FindEntry(probe);
    if (used)
        used->AddEntry(&probe);
    return probe.Value;
}

void FailLoad(const char* what, const CMwNod* nod)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    ClassicLog_LogLinef("[Plug] Apply shader: a %s of the file is a %s (%08X), not a bitmap address: the load fails.",
                        what, info && info->Name ? info->Name : "?", nod->GetClassId());
    ClassicArchive_OnReadFailure();
}

// A list of layers as stored: the references, each of which must be a
// bitmap address (a null one leaves no hole in the list).
bool ReadAddressList(CClassicArchive* archive, u32 count, std::vector<CPlugBitmapAddress*>& out, const char* what)
{
    for (u32 i = 0; i < count; i++)
    {
        CMwNodRef read;
        archive->DoNodRef(read.Nod);
        if (!read.Get())
            continue;
        if (!read.Get()->IsA(PlugClassId_BitmapAddress))
        {
            FailLoad(what, read.Get());
            // Layers read before the bad one stay in out with their references; the caller's list
            // owns them and releases them later.
            return false;
        }
        // read gives up its own reference at the end of the iteration, so the list needs one of
        // its own.
        read.Get()->AddRef();
        out.push_back(static_cast<CPlugBitmapAddress*>(read.Get()));
    }
    return true;
}

void WriteAddressList(CClassicArchive* archive, const std::vector<CPlugBitmapAddress*>& list)
{
    archive->WriteNat32(u32(list.size()));
    for (CPlugBitmapAddress* layer : list)
    {
        // The archive call wants the address of a base class pointer; a local copy supplies it
        // without exposing the list's entry.
        CMwNod* nod = layer;
        archive->DoNodPtr(&nod);
    }
}

bool HasName(const CPlugBitmapAddress* layer, std::initializer_list<CMwId> names)
{
    for (const CMwId& name : names)
        if (layer->GetName() == name)
            return true;
    return false;
}

} // namespace

// Borrowed pointer; null while no apply shader exists.
CPlugBitmap* PlugShaderApply_GetDefaultBitmap()
{
    return DefaultBitmap;
}

void PlugShaderApply_InstallIds()
{
    Plug_InstallIdHook(ApplyIdsHook, &NameApplyIds);
}

CPlugShaderApply::CPlugShaderApply()
{
    if (!DefaultBitmap)
        DefaultBitmap = new CPlugBitmap();
    DefaultBitmap->AddRef();
    DefaultBitmapUsers++;
}

CPlugShaderApply::~CPlugShaderApply()
{
    RemoveAllPasses();
    for (CPlugBitmapAddress* layer : Layers)
        ReleaseLayer(layer);
    Layers.clear();
    ClearPool();
    for (CPlugShaderPass* pass : RetiredPasses)
    {
        // Whoever still holds the pass after this must not find a pointer to the destroyed shader
        // in it.
        pass->Owner = nullptr;
        pass->Release();
    }
    RetiredPasses.clear();
    // The global forgets the default bitmap with the last apply shader: a
    // layer that outlives it keeps its own reference, and the global never
    // points at a bitmap it does not hold.
    CPlugBitmap* bitmap = DefaultBitmap;
    // With two shaders alive, the first destructor takes the count from 2 to 1 and keeps the
    // global; the second takes it to 0 and clears it, so the next constructor makes a new bitmap.
    // The local copy keeps the pointer for the Release that follows.
    if (--DefaultBitmapUsers == 0)
        DefaultBitmap = nullptr;
    bitmap->Release();
}

MW_DEFINE_CLASS(CPlugShaderApply, PlugClassId_ShaderApply, MwClass_Creatable);

// 0x0902600B and 0x0902600E are read and never written (flags 5); 0x0902600F
// is written only in 'E' object files (flags 7). The two old layer chunks of
// the class's former identifier are read only.
MW_DEFINE_CHUNKS(CPlugShaderApply,
    {0x09026000, MwChunk_ReadOnly},
    {0x09026001, MwChunk_ReadOnly},
    {0x09026002, MwChunk_ReadWrite},
    {0x09026003, MwChunk_ReadOnly},
    {0x09026004, MwChunk_ReadWrite},
    {0x09026005, MwChunk_ReadOnly},
    {0x09026006, MwChunk_ReadOnly},
    {0x09026007, MwChunk_ReadOnly},
    {0x09026008, MwChunk_ReadOnly},
    {0x09026009, MwChunk_ReadOnly},
    {0x0902600A, MwChunk_ReadWrite},
    {0x0902600B, MwChunkFlag_Read | MwChunkFlag_NotWithFilterR},
    {0x0902600C, MwChunk_ReadWrite},
    {0x0902600D, MwChunk_ReadOnly},
    {0x0902600E, MwChunkFlag_Read | MwChunkFlag_NotWithFilterR},
    {0x0902600F, MwChunk_ReadWrite | MwChunkFlag_NotWithFilterR},
    {0x09026010, MwChunk_ReadWrite},
    {0x09026011, MwChunk_ReadWrite},
    {0x09063001, MwChunk_ReadOnly},
    {0x09063002, MwChunk_ReadOnly});

// The order of the reads within a case is the stored format and must not change. The older blend
// chunks translate their contents into BlendWord, ApplyWord1 and AlphaBlendWord, the three words
// that 0x0902600A stores directly.
void CPlugShaderApply::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09026000:
        {
            u32 src = 0, dst = 0;
            archive->DoNat32(&src);
            archive->DoNat32(&dst);
            ArchiveLayers(archive);
            // The source factor goes to bits 0-4 and the destination to bits 5-9; the rest of the
            // word is kept. Source 5 with destination 6 gives 5 | 6 << 5 = 197. The word is
            // written directly, without the setters' change handling.
            BlendWord = (BlendWord & ~0x3FFu) | (src & 0x1F) | (dst & 0x1F) << 5 | PlugApplyBlend_Bit29;
            break;
        }
        case 0x09026001:
        {
            // This chunk begins with the whole content of 0x09026000. The qualified call stays in
            // this class even if a subclass overrides the method.
            CPlugShaderApply::ArchiveChunk(archive, 0x09026000);
            u32 w = 0;
            archive->DoNat32(&w);
            // Bit 0 of the stored word chooses 3 or 6 for bits 24-26, and its next eight bits land
            // in bits 14-21. For w = 0x101 that means field 3 and the byte 0x80.
            BlendWord = (BlendWord & ~(0xFFu << 14) & ~(7u << 24)) | ((w >> 1) & 0xFF) << 14 | (w & 1 ? 3u : 6u) << 24 |
                        PlugApplyBlend_Bit29;
            break;
        }
        case 0x09026002:
            ArchiveLayers(archive);
            break;
        case 0x09026003:
            // The older the chunk, the more high bits of its word are dropped: three here, two for
            // 0x09026005 and one for 0x09026006.
            ReadOldBlendWord(archive, Bit(22) | Bit(23) | Bit(31));
            break;
        case 0x09026004:
        {
            // The four bytes travel as one word, lowest byte first, so 1, 2, 3, 4 become
            // 0x04030201. It is packed before the call because the same call serves writing and
            // reading.
            u32 packed = u32(ApplyBytes[0]) | u32(ApplyBytes[1]) << 8 | u32(ApplyBytes[2]) << 16 |
                         u32(ApplyBytes[3]) << 24;
            archive->DoNat32(&packed);
            for (u32 i = 0; i < 4; i++)
                ApplyBytes[i] = u8(packed >> (8 * i));
            break;
        }
        case 0x09026005:
            ReadOldBlendWord(archive, Bit(23) | Bit(31));
            break;
        case 0x09026006:
            ReadOldBlendWord(archive, Bit(31));
            break;
        case 0x09026007:
        case 0x09026008:
        case 0x09026009:
            // Three steps of one growing format: 0x09026007 holds one word, 0x09026008 two and
            // 0x09026009 three. Reading one word too many or too few would shift whatever follows
            // in the archive.
            archive->DoNat32(&BlendWord);
            BlendWord = (BlendWord & ~Bit(31)) | PlugApplyBlend_Bit29;
            if (chunkId == 0x09026007)
                break;
            archive->DoNat32(&ApplyWord1);
            ApplyWord1 &= 0x7FFFFF;
            if (chunkId == 0x09026009)
            {
                archive->DoNat32(&AlphaBlendWord);
                AlphaBlendWord &= 0x3FFFF;
            }
            break;
        case 0x0902600A:
            archive->DoNat32(&BlendWord);
            archive->DoNat32(&ApplyWord1);
            archive->DoNat32(&AlphaBlendWord);
            // Masking is done on reading only, so stray bits of a file do not enter the words: 23
            // bits of ApplyWord1 and 18 of AlphaBlendWord are kept.
            if (!archive->IsWriting)
            {
                BlendWord &= ~Bit(31);
                ApplyWord1 &= 0x7FFFFF;
                AlphaBlendWord &= 0x3FFFF;
            }
            break;
        // These chunks transfer no data here; the cases keep their identifiers from going on to
        // the base class.
        case 0x0902600B:
        case 0x0902600E:
        case 0x0902600F:
            break;
        case 0x0902600C:
            ArchivePool(archive);
            break;
        case 0x0902600D:
        {
            u8 b = 0;
            archive->DoNat8(&b);
            // The old chunk carries four bits, which become the high half of ApplyByte: a stored 5
            // gives 0x50 plus the present low half. 0x09026010 stores the whole byte.
            ApplyByte = u8((ApplyByte & 0x0F) | (b & 0x0F) << 4);
            break;
        }
        case 0x09026010:
            archive->DoNat8(&ApplyByte);
            break;
        case 0x09026011:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            // No class of this program gives sampler bitmaps: whatever the
            // file holds is carried through to the next save.
            archive->DoNodRef(SamplerBitmaps.Nod);
            break;
        }
        case 0x09063001:
        case 0x09063002:
            if (!archive->IsWriting)
                ReadOldLayers(archive, chunkId == 0x09063001);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Reading replaces the present layers. The new ones are bound to this shader once the list is
// complete, since the file does not supply the owner.
void CPlugShaderApply::ArchiveLayers(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        WriteAddressList(archive, Layers);
        return;
    }
    for (CPlugBitmapAddress* layer : Layers)
        ReleaseLayer(layer);
    Layers.clear();
    // It pointed into the list just released; AnalyseLayers chooses a new one after the load.
    DecalLayer = nullptr;
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    ReadAddressList(archive, count, Layers, "layer");
    for (CPlugBitmapAddress* layer : Layers)
        layer->Bind(this);
}

// The stored form is a version word, written as 10, followed by the counted list. A read discards
// the old pool first.
void CPlugShaderApply::ArchivePool(CClassicArchive* archive)
{
    u32 version = 10;
    if (archive->IsWriting)
    {
        archive->WriteNat32(version);
        WriteAddressList(archive, LayerPool);
        return;
    }
    ClearPool();
    archive->DoNat32(&version); // not checked
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    ReadAddressList(archive, count, LayerPool, "pooled layer");
    for (CPlugBitmapAddress* layer : LayerPool)
        layer->Bind(this);
}

// The old word has a single bit 13 where the present one has a three-bit field at bits 24-26: set
// becomes 3, clear becomes 6. So 0x2001 turns into 0x03000001 before clearBits is removed and bit
// 29 is added.
void CPlugShaderApply::ReadOldBlendWord(CClassicArchive* archive, u32 clearBits)
{
    u32 w = 0;
    archive->DoNat32(&w);
    const u32 field = w & Bit(13) ? 3u : 6u;
    w = (w & ~Bit(13) & ~(7u << 24)) | field << 24;
    BlendWord = (w & ~clearBits) | PlugApplyBlend_Bit29;
}

// Converts a fixed group of five layer references and a small flag word. The copies are appended
// to whatever Layers already holds, and the blend preset is worked out from the flags, the bitmaps
// and the render state as it stands at that moment.
void CPlugShaderApply::ReadOldLayers(CClassicArchive* archive, bool textWord)
{
    u32 w = 0;
    if (textWord)
        archive->DoDataText(&w, 4);
    else
        archive->DoNat32(&w);
    w &= 0x3F;
    u32 ignored = 0;
    archive->DoNat32(&ignored);
    // The old layers are only copied: they go when the chunk is done, also
    // when a failed read unwinds out of it.
    struct SOldLayers
    {
        std::vector<CPlugBitmapAddress*> List;
        ~SOldLayers()
        {
            for (CPlugBitmapAddress* layer : List)
                layer->Release();
        }
    } old;
    // On failure the local list still releases what it read, and the shader's layers and blend
    // stay as they were.
    if (!ReadAddressList(archive, 5, old.List, "old layer"))
        return;
    bool fourComponents = false;
    for (CPlugBitmapAddress* layer : old.List)
    {
        AddLayerCopy(layer);
        const CPlugBitmap* bitmap = layer->GetBitmap();
        fourComponents |= bitmap && bitmap->GetImageNbComp() >= 4;
    }
    // Bit 0 wins and gives the additive preset, so flags of 3 end as preset 2. Otherwise bit 1,
    // bit 2 or a four-component bitmap gives alpha blending. With none of these, a constant
    // opacity below 0.99 gives alpha blending too, and anything else is opaque.
    u32 preset = 1;
    if (w & 1)
        preset = 2;
    else if (!(w & 6) && !fourComponents)
    {
        const u32 bits = RenderState.StateBits;
        const bool constantB = (bits & PlugGenericState_BOn) && !(bits & PlugGenericState_BFromVertices);
        preset = constantB && RenderState.Opacity < 0.99f ? 1 : 0;
    }
    ApplyPreset(preset);
}

// Layers

bool CPlugShaderApply::IsLayered() const
{
    return true;
}

u32 CPlugShaderApply::GetLayerCount() const
{
    return u32(Layers.size());
}

u32 CPlugShaderApply::GetInputLayerCount() const
{
    return GetLayerCount();
}

// The list has no empty slots, so slots and layers are the same number, and GetLayerAt and
// GetLayerAt2 can both answer through GetLayer.
u32 CPlugShaderApply::GetLayerSlotCount() const
{
    return GetLayerCount();
}

void CPlugShaderApply::GetLayerNameId(u32 index, CMwId* out) const
{
    *out = index < Layers.size() ? Layers[index]->GetName() : CMwId();
}

void CPlugShaderApply::GetLayerNameText(u32 index, CFastString* out) const
{
    const char* text = index < Layers.size() ? Layers[index]->GetName().GetName() : nullptr;
    out->Set(text ? text : "");
}

// The pointer is borrowed, and an index beyond the end gives null.
CPlugBitmapAddress* CPlugShaderApply::GetLayer(u32 index) const
{
    return index < Layers.size() ? Layers[index] : nullptr;
}

CPlugBitmapAddress* CPlugShaderApply::GetLayerAt(u32 index) const
{
    return GetLayer(index);
}

CPlugBitmapAddress* CPlugShaderApply::GetLayerAt2(u32 index) const
{
    return GetLayer(index);
}

// The given layer is not adopted: its settings are copied into a layer this shader owns. A nod of
// another class is ignored, and null removes the layer at index.
void CPlugShaderApply::SetLayer(u32 index, CMwNod* layer)
{
    if (layer && !layer->IsA(PlugClassId_BitmapAddress))
        return;
    SetLayerFrom(index, static_cast<CPlugBitmapAddress*>(layer));
}

// Unlike RemoveLayer, this releases the layers for good and puts none of them in the pool.
void CPlugShaderApply::RemoveAllLayers()
{
    for (CPlugBitmapAddress* layer : Layers)
        ReleaseLayer(layer);
    Layers.clear();
    DecalLayer = nullptr;
    SetDirty(true, true);
}

// Compares identity, not names, so a copy of a layer is not found.
s32 CPlugShaderApply::FindLayer(const CMwNod* layer) const
{
    for (size_t i = 0; i < Layers.size(); i++)
        if (Layers[i] == layer)
            return s32(i);
    return -1;
}

s32 CPlugShaderApply::GetLayerTexCoord(u32 index) const
{
    return index < Layers.size() ? Layers[index]->GetTexCoordIndex() : -1;
}

void CPlugShaderApply::SetLayerTexCoord(u32 index, s32 texCoord)
{
    if (index < Layers.size())
        Layers[index]->SetTexCoordIndex(texCoord, 0);
}

u32 CPlugShaderApply::GetLayerCoordClass(u32 index) const
{
    return index < Layers.size() ? Layers[index]->GetCoordClass() : 0;
}

CPlugBitmapAddress* CPlugShaderApply::AddBitmapLayer(CMwNod* bitmap, s32 texCoordIndex)
{
    SetDirty(true, true);
    // A real texcoord index must be covered by the shader's count: index 2 with a count of 1
    // raises the count to 3. The index -1 means generated coordinates and needs no set.
    if (texCoordIndex != -1 && texCoordIndex >= s32(GetTexCoordCount()))
        SetTexCoordCount(u32(texCoordIndex) + 1);
    CPlugBitmapAddress* layer = new CPlugBitmapAddress();
    layer->Init(this, bitmap, texCoordIndex);
    InsertLayer(u32(Layers.size()), layer);
    return layer;
}

// A null source gives a layer with its default settings. The returned pointer is borrowed, as the
// list holds the reference.
CPlugBitmapAddress* CPlugShaderApply::AddLayerCopy(const CPlugBitmapAddress* source)
{
    SetDirty(true, true);
    CPlugBitmapAddress* layer = new CPlugBitmapAddress();
    if (source)
        layer->CopyFrom(*source);
    layer->Bind(this);
    InsertLayer(u32(Layers.size()), layer);
    return layer;
}

// An index beyond the end appends, however far off it is: index 7 with two layers creates layer 2.
// Inside the list the existing layer object is kept and only its settings change, so pointers to
// it stay valid. A null source removes the layer, or does nothing when there is none.
void CPlugShaderApply::SetLayerFrom(u32 index, const CPlugBitmapAddress* source)
{
    if (index >= Layers.size())
    {
        if (source)
            AddLayerCopy(source);
    }
    else if (source)
        Layers[index]->CopyFrom(*source);
    else
        RemoveLayer(index);
    SetDirty(true, true);
}

// The layer is set aside rather than lost, so that TakePooledLayer can bring it back by name with
// its settings when a sampler asks for it.
void CPlugShaderApply::RemoveLayer(u32 index)
{
    if (index >= Layers.size())
        return;
    CPlugBitmapAddress* layer = Layers[index];
    Layers.erase(Layers.begin() + index);
    // DecalLayer holds no reference, so it must be dropped before the layer can go away.
    if (DecalLayer == layer)
        DecalLayer = nullptr;
    auto pooled = std::find_if(LayerPool.begin(), LayerPool.end(), [&](const CPlugBitmapAddress* candidate) {
        return candidate->GetName() == layer->GetName();
    });
    // A pooled layer of the same name takes over the settings, so the removal adds no second entry
    // under that name. The removed layer is released only after the copy, because that may destroy
    // it.
    if (pooled != LayerPool.end())
    {
        (*pooled)->CopyFrom(*layer);
        ReleaseLayer(layer);
    }
    else
        LayerPool.push_back(layer);
    SetDirty(true, true);
}

// Moves the first pooled layer called name into Layers at index, or at the end if index is larger.
// Returns 1 when it did and 0 when the pool has no such layer.
u32 CPlugShaderApply::TakePooledLayer(u32 index, const CMwId& name)
{
    auto pooled = std::find_if(LayerPool.begin(), LayerPool.end(),
                               [&](const CPlugBitmapAddress* candidate) { return candidate->GetName() == name; });
    if (pooled == LayerPool.end())
        return 0;
    // The pointer is taken before the erase, which invalidates the iterator. There is no AddRef
    // because the pool's reference passes to Layers.
    CPlugBitmapAddress* layer = *pooled;
    LayerPool.erase(pooled);
    Layers.insert(Layers.begin() + std::min<size_t>(index, Layers.size()), layer);
    layer->Bind(this);
    return 1;
}

// The layer that decides about blending: the one at the first pass's flagged pixel binding, or
// layer 0. A flagged binding of 2 picks layer 2 of three, but with only two layers it falls back
// to layer 0. Binding and layer numbers are taken as equal here. Without layers the result is null
// and outIndex is left alone.
CPlugBitmapAddress* CPlugShaderApply::GetMainLayer(u32* outIndex) const
{
    if (Layers.empty())
        return nullptr;
    u32 index = 0;
    CPlugFileGPU* pixel = ProgramOf(GetPass(0), 1);
    if (pixel && pixel->IsA(PlugClassId_FileGPUP))
    {
        const u32 flagged = static_cast<CPlugFileGPUP*>(pixel)->FirstFlaggedBinding;
        if (flagged != 0xFFFFFFFFu && flagged < Layers.size())
            index = flagged;
    }
    if (outIndex)
        *outIndex = index;
    return Layers[index];
}

// Adds the list's reference and clamps index to the end. A layer coming from the pool must not
// pass through here, since it already carries its reference.
void CPlugShaderApply::InsertLayer(u32 index, CPlugBitmapAddress* layer)
{
    layer->AddRef();
    layer->Bind(this);
    Layers.insert(Layers.begin() + std::min<size_t>(index, Layers.size()), layer);
}

CPlugBitmapAddress* CPlugShaderApply::AddDefaultLayer(s32 texCoordIndex)
{
    CPlugBitmapAddress* layer = new CPlugBitmapAddress();
    layer->Init(this, DefaultBitmap, texCoordIndex);
    InsertLayer(u32(Layers.size()), layer);
    SetDirty(true, true);
    return layer;
}

void CPlugShaderApply::ReleaseLayer(CPlugBitmapAddress* layer)
{
    // A layer that someone else still holds must not point back here.
    if (layer->Owner == this)
        layer->Owner = nullptr;
    layer->Release();
}

void CPlugShaderApply::ClearPool()
{
    for (CPlugBitmapAddress* layer : LayerPool)
        ReleaseLayer(layer);
    LayerPool.clear();
}

// Blend

void CPlugShaderApply::GetBlendFactors(u32* src, u32* dst) const
{
    *src = BlendWord & 0x1F;
    *dst = (BlendWord >> 5) & 0x1F;
}

// Both factors are cut to five bits. When the word does not change nothing happens, which spares
// the shader a needless rebuild.
void CPlugShaderApply::SetBlendFactors(u32 src, u32 dst)
{
    const u32 word = (BlendWord & ~0x3FFu) | (src & 0x1F) | (dst & 0x1F) << 5;
    if (word == BlendWord)
        return;
    BlendWord = word;
    OnBlendChanged();
    SetDirty(true, true);
}

// The operation sits in bits 10-12, just above the two factors.
void CPlugShaderApply::SetBlendOperation(u32 op)
{
    const u32 word = (BlendWord & ~(7u << 10)) | (op & 7) << 10;
    if (word == BlendWord)
        return;
    BlendWord = word;
    OnBlendChanged();
    SetDirty(true, true);
}

void CPlugShaderApply::ApplyPreset(u32 index)
{
    if (index >= PlugApplyPreset_Count)
        return;
    // A setter that changes the word runs OnBlendChanged on it as it then stands, so the last one
    // that does so sees the finished operation and factors. An index beyond the table leaves the
    // blend alone.
    SetBlendOperation(0);
    SetBlendFactors(Presets[index].Src, Presets[index].Dst);
}

bool CPlugShaderApply::IsBlendPreset(u32 index) const
{
    if (index >= PlugApplyPreset_Count)
        return false;
    u32 src = 0, dst = 0;
    GetBlendFactors(&src, &dst);
    return GetBlendOperation() == 0 && src == Presets[index].Src && dst == Presets[index].Dst;
}

void CPlugShaderApply::SetAutoBlend(bool on)
{
    if (((BlendWord & PlugApplyBlend_Auto) != 0) == on)
        return;
    // The flag must change first, because ApplyAutoBlend returns at once while it is clear.
    // Switching off does not restore an earlier blend: the shader becomes opaque.
    BlendWord ^= PlugApplyBlend_Auto;
    if (on)
        ApplyAutoBlend();
    else
        ApplyPreset(0);
    SetDirty(true, true);
}

// Four components in the main layer's bitmap are enough for alpha blending unless the bitmap
// forbids it. The main-alpha bit asks for more: the bitmap must also be marked as having alpha.
void CPlugShaderApply::ApplyAutoBlend()
{
    if (!(BlendWord & PlugApplyBlend_Auto))
        return;
    BlendWord &= ~PlugApplyBlend_MainAlpha;
    const CPlugBitmapAddress* main = GetMainLayer(nullptr);
    const CPlugBitmap* bitmap = main ? main->GetBitmap() : nullptr;
    if (bitmap && bitmap->GetImageNbComp() >= 4 && !bitmap->NoAlphaBlending)
    {
        if (bitmap->HasAlpha)
            BlendWord |= PlugApplyBlend_MainAlpha;
        ApplyPreset(1);
    }
    else
        ApplyPreset(0);
}

void CPlugShaderApply::SetAlphaBlend(u32 src, u32 dst, u32 op)
{
    // Bit 0 is set along with the values; source takes bits 1-5, destination bits 6-10 and
    // operation bits 11-13. Source 2, destination 1 and operation 0 give 1 | 4 | 64 = 69. Bits 14
    // and up are kept.
    AlphaBlendWord = (AlphaBlendWord & ~0x3FFFu) | 1u | (src & 0x1F) << 1 | (dst & 0x1F) << 6 | (op & 7) << 11;
    SetDirty(true, true);
}

bool CPlugShaderApply::IsOpacityInAlphaShader() const
{
    // Bit 7 is required, together with either bit 8 or the PreLightWord bit that AnalyseLayers
    // sets for a layer named as the sprite pre-light layer.
    return (OptionWord0 & Bit(7)) && ((OptionWord0 & Bit(8)) || (PreLightWord & Bit(9)));
}

// Derives OptionWord0 bits 7 and 8 from the blend. An operation other than 0, or factors without a
// rule of their own below, set both; the two exceptions are blending by inverse source alpha and
// plain overwriting. The base handler runs last so that it sees the new bits.
void CPlugShaderApply::OnBlendChanged()
{
    u32 src = 0, dst = 0;
    GetBlendFactors(&src, &dst);
    const u32 both = Bit(7) | Bit(8);
    if (GetBlendOperation() != 0)
        OptionWord0 |= both;
    else if (dst == GxBlend_InvSrcAlpha)
    {
        OptionWord0 |= both;
        // With the keep flag set no bitmap is looked up, so bit 8 stays set. Otherwise the main
        // bitmap's format and format flags can clear it, while bit 7 remains.
        const CPlugBitmapAddress* main = BlendWord & PlugApplyBlend_KeepBit8 ? nullptr : GetMainLayer(nullptr);
        const CPlugBitmap* bitmap = main ? main->GetBitmap() : nullptr;
        if (bitmap && bitmap->Format != 7 && !IsFormatOfAlphaSet(bitmap->Format) && (bitmap->FormatFlags & Bit(12)))
            OptionWord0 &= ~Bit(8);
    }
    else if (src == GxBlend_One && dst == GxBlend_Zero)
    {
        OptionWord0 &= ~Bit(8);
        // An overwriting shader loses bit 7 only when bits 24-26 hold 6 and the input check has
        // not raised its bit 2. The value 3, which ApplyParametrization and some old chunks store
        // there, keeps bit 7.
        if (!(InputCheckWord & Bit(2)) && ((BlendWord >> 24) & 7) == 6)
            OptionWord0 &= ~Bit(7);
        else
            OptionWord0 |= Bit(7);
    }
    else
        OptionWord0 |= both;
    CPlugShader::OnBlendChanged();
}

// Recognises one combination: exactly two passes, the shader itself multiplying and the second
// pass at its own preset 2. The outputs are written only on a match, so callers must test the
// result first.
u32 CPlugShaderApply::QueryTwoPassBlend(u32, u32* out1, u32* out2)
{
    if (PassCount != 2 || !IsBlendPreset(3) || !Passes[1]->IsBlendPreset(2))
        return 0;
    if (out1)
        *out1 = 1;
    if (out2)
        *out2 = 0;
    return 1;
}

bool CPlugShaderApply::SetOpacity(f32 value)
{
    // When the base refuses the value the blend must stay untouched. After that, 0.5 selects alpha
    // blending, while 0.9995 already counts as opaque.
    if (!Super::SetOpacity(value))
        return false;
    ApplyPreset(value < 0.999f ? 1 : 0);
    return true;
}

// Parametrization

void CPlugShaderApply::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                                            CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, used, dependencies);

    CPlugParamRenderState state;
    if (current)
        current->FindEntry(state);
    if (state.IsPresent() && (state.Flags & Bit(8)))
    {
        // Flags bits 10-17 replace bits 14-21 of the blend word, and the field at bits 24-26
        // becomes 3.
        BlendWord = (BlendWord & ~(0xFFu << 14) & ~(7u << 24)) | ((state.Flags >> 10) & 0xFF) << 14 | 3u << 24;
        // Fills the 23 used bits of ApplyWord1: eight from Flags bits 18-25, then eight and seven
        // from the low fifteen bits of Flags2.
        ApplyWord1 = (ApplyWord1 & ~0x7FFFFFu) | ((state.Flags >> 18) & 0xFF) | (state.Flags2 & 0xFF) << 8 |
                     ((state.Flags2 >> 8) & 0x7F) << 16;
    }
    // Either bit forces source and destination to one. The mask covers thirteen bits, so the blend
    // operation is reset to 0 as well.
    if (state.IsPresent() && (state.Flags & (Bit(26) | Bit(27))))
        BlendWord = (BlendWord & ~0x1FFFu) | GxBlend_One | GxBlend_One << 5;

    // Reset before binding, because BindShadowLayers returns early in several cases and old
    // indices would otherwise survive.
    std::fill(std::begin(ShadowLayerBytes), std::end(ShadowLayerBytes), u8(0xFF));
    BindShadowLayers(current, used);
    BindProjectorLayer(current, used);

    CPlugFileGPU* pixel0 = ProgramOf(GetPass(0), 1);
    // The value is looked up only when the program declares the key, so used does not collect keys
    // that have no effect on this shader.
    if (Declares(pixel0, PlugShaderId_Opacity) && LookupValue(current, used, PlugShaderId_Opacity) != 0)
    {
        TrimLayersToSamplers(SamplerCount(pixel0));
        SetAutoBlend(false);
    }
    if (CanParametrize(PlugShader_GetId(PlugShaderId_LightFromMap)) &&
        LookupValue(current, used, PlugShaderId_LightFromMap) != 0)
        SetAutoBlend(false);
    if (Declares(pixel0, PlugShaderId_LightOcc))
    {
        // The value itself is not needed; the call is made so that the key enters used.
        LookupValue(current, used, PlugShaderId_LightOcc);
        TrimLayersToSamplers(SamplerCount(pixel0));
    }
    // Numbered names come first; BindSamplers then replaces the names of layers that still count
    // as automatically named.
    NameLayers();
    BindSamplers();
}

// Works from the end so that the remaining layers keep their indices: with five layers and three
// samplers, layer 4 goes and then layer 3. They move to the pool, and a count of 0 empties the
// list.
void CPlugShaderApply::TrimLayersToSamplers(u32 samplerCount)
{
    while (Layers.size() > samplerCount)
        RemoveLayer(u32(Layers.size()) - 1);
}

CPlugBitmapAddress* CPlugShaderApply::LayerForSampler(u32 index)
{
    // A layer index must fit its byte; default layers fill the list up to it.
    if (index > MaxShadowLayerIndex)
        return nullptr;
    // Index 4 with two layers present adds three default layers, at 2, 3 and 4.
    while (Layers.size() <= index)
        AddDefaultLayer(-1);
    return Layers[index];
}

// The index is not checked, so LayerForSampler must have succeeded for it beforehand.
void CPlugShaderApply::ConfigureShadowLayer(u32 index, u32 filtering)
{
    CPlugBitmapAddress* layer = Layers[index];
    layer->SetFlagBit0(false);
    layer->SetWantedFiltering(filtering);
    layer->SetTexAddress(PlugTexAddress_Clamp, PlugTexAddress_Clamp, 0, 0);
    layer->SetMipMapLodBias(0.0f);
    layer->SetCoordKind(PlugCoordKind_ShadowProjection, true);
}

void CPlugShaderApply::BindShadowLayers(const CSystemParametrization* current, CSystemParametrization* used)
{
    if (PlugShaderQuality_Current.Major < 3)
        return;
    bool declared = false;
    // One pass must declare the key in both of its programs; a declaration split over two passes
    // does not count.
    for (u32 p = 0; p < PassCount && !declared; p++)
        declared = Declares(ProgramOf(Passes[p], 0), PlugShaderId_Shadow) &&
                   Declares(ProgramOf(Passes[p], 1), PlugShaderId_Shadow);
    if (!declared)
        return;
    // The low byte is the number of shadow layers, capped at four because ShadowLayerBytes has
    // four entries: 0x106 reads as 6 and becomes 4.
    const u32 n = std::min<u32>(LookupValue(current, used, PlugShaderId_Shadow) & 0xFF, 4);
    if (n == 0 || PlugShader_CompileMessagesSilenced())
        return;
    // Layers are numbered across the passes, so the samplers of earlier passes come first. If pass
    // 0 has three samplers and the shadow program is in pass 1, its sampler 2 uses layer 5.
    u32 base = 0;
    CPlugFileGPU* pixel = nullptr;
    for (u32 p = 0; p < PassCount; p++)
    {
        CPlugFileGPU* candidate = ProgramOf(Passes[p], 1);
        if (Declares(candidate, PlugShaderId_Shadow))
        {
            pixel = candidate;
            break;
        }
        base += SamplerCount(candidate);
    }
    if (!pixel)
        return;
    for (u32 k = 0; k < n; k++)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "HvkShadow%u", k);
        const s32 sampler = pixel->FindBindingIndex(IdOf(name));
        // The first missing name ends the search, so the filled bytes have no gaps between them.
        if (sampler < 0)
            break;
        const u32 index = base + u32(sampler);
        if (!LayerForSampler(index))
            break;
        ConfigureShadowLayer(index, 1);
        ShadowLayerBytes[k] = u8(index);
    }
}

void CPlugShaderApply::BindProjectorLayer(const CSystemParametrization* current, CSystemParametrization* used)
{
    // With exactly one pass no offset is needed: the sampler's index is the layer's index.
    if (PlugShaderQuality_Current.Major < 3 || PassCount != 1 || !Declares(ProgramOf(Passes[0], 0), PlugShaderId_Projector) ||
        !Declares(ProgramOf(Passes[0], 1), PlugShaderId_Projector))
        return;
    const u32 value = LookupValue(current, used, PlugShaderId_Projector);
    if (value == 0)
        return;
    const s32 sampler = ProgramOf(Passes[0], 1)->FindBindingIndex(PlugShader_GetId(PlugShaderId_Projector));
    if (sampler < 0 || !LayerForSampler(u32(sampler)))
        return;
    // Bit 10 of the value selects filtering 0 instead of 1 for the projector layer.
    ConfigureShadowLayer(u32(sampler), value & Bit(10) ? 0 : 1);
}

void CPlugShaderApply::NameLayers()
{
    const CMwId automatic = PlugShader_GetId(PlugShaderId_Layer);
    for (u32 i = 0; i < Layers.size(); i++)
    {
        CPlugBitmapAddress* layer = Layers[i];
        layer->Bind(this);
        // One character counts the layers: from the eleventh on it runs past
        // '9'; a layer whose character would not be printable keeps "Layer ?".
        const u32 code = 48 + i;
        // Only layers still carrying the general automatic name are numbered. Layer 2 becomes
        // "Layer 2", layer 10 has code 58 and becomes "Layer :", and layer 78 with code 126 is the
        // last to be renamed.
        if (layer->GetName() == automatic && layer->HasAutoName() && code <= 126)
        {
            char name[8] = "Layer ";
            // The array's unused bytes are zero, so the text stays terminated after this
            // character.
            name[6] = char(code);
            layer->SetName(IdOf(name));
        }
    }
}

void CPlugShaderApply::BindSamplers()
{
    // One layer index runs on through the passes, while unnamed samplers use up no layer.
    u32 index = 0;
    for (u32 p = 0; p < PassCount; p++)
    {
        const std::vector<SGpuIdValue>* samplers = SamplersOf(ProgramOf(Passes[p], 1));
        if (!samplers)
            continue;
        for (const SGpuIdValue& sampler : *samplers)
        {
            if (sampler.Id == UnnamedSampler)
                continue;
            const CMwId name(sampler.Id);
            // The index moves one step at a time and the list grows whenever it falls short, so a
            // single default layer is enough to make Layers[index] valid.
            if (index >= Layers.size())
            {
                if (CPlugMessageContext* context = PlugShader_GetMessageContext())
                {
                    const char* text = name.GetName();
                    context->ReportError(true).AppendText("Incomplete shader (").AppendText(text ? text : "").AppendText(")");
                }
                AddDefaultLayer(0);
            }
            CPlugBitmapAddress* layer = Layers[index];
            // A name that was given explicitly is kept, even when it differs from the sampler's.
            if (layer->HasAutoName())
                layer->SetName(name);
            index++;
        }
    }
}

// After a load

void CPlugShaderApply::OnArchiveLoaded()
{
    // The base runs here and again further down, because reloading programs, retiring passes and
    // binding layers change what its program and input checks look at.
    CPlugShader::OnArchiveLoaded();
    if (PlugShaderQuality_Windowless)
        return;
    // Cleared here and raised again by AnalyseLayers when a pre-light layer is present;
    // AnalysePreLight does its work only if it is set.
    StateFlags &= u16(~Bit(12));
    // Layers whose bitmap comes from a procedural image are passed to the
    // programs by name; no procedural image class exists in this program, so
    // there are none.
    const std::vector<CMwId> generated;
    for (u32 p = 0; p < PassCount; p++)
    {
        Passes[p]->SetOwner(this, p);
        Passes[p]->ReloadPrograms(&generated, PlugShader_GetMessageContext());
    }
    // Retiring comes before binding so that the sampler walk covers only the passes that remain.
    RetireBlendOnlyPasses();
    BindLayersToSamplers();
    // Sampler bitmaps would fill the first pass's unbound samplers from
    // {name, bitmap} entries; no class of this program gives such entries.
    CPlugShader::OnArchiveLoaded();
    // The order matters: AnalyseLayers resets PreLightWord and sets the state bit that
    // AnalysePreLight tests, and both need the layers in their final places.
    AnalyseLayers();
    AnalysePreLight();
    AnalyseBlend();
    ApplyByte &= 0xF0;
}

void CPlugShaderApply::RetireBlendOnlyPasses()
{
    // Runs backwards, so closing a gap does not skip a pass, and stops before pass 0, which is not
    // retired. A pass qualifies when its pixel program has no samplers and both its blend factors
    // are 1.
    for (u32 p = PassCount; p-- > 1;)
    {
        CPlugShaderPass* pass = Passes[p];
        CPlugFileGPU* pixel = ProgramOf(pass, 1);
        if (!pixel || SamplerCount(pixel) != 0 || pass->GetBlendSrc() != 1 || pass->GetBlendDst() != 1)
            continue;
        RetiredPasses.push_back(pass); // keeps the pass's reference
        for (u32 i = p; i + 1 < PassCount; i++)
        {
            Passes[i] = Passes[i + 1];
            Passes[i]->SetOwner(this, i);
        }
        Passes[--PassCount] = nullptr;
    }
    const CMwId vertexAlpha = IdOf("VertexAlpha");
    for (u32 p = 0; p < PassCount; p++)
    {
        const CPlugFileGPUV* vertex = VertexOf(Passes[p]);
        // The input bit alone is not enough: the vertex program must also declare a natural named
        // VertexAlpha before the shader's own bit 9 is set.
        if (!vertex || !(vertex->InputFlags & Bit(9)))
            continue;
        for (const SGpuNatural& natural : vertex->Naturals)
            if (natural.Name == vertexAlpha)
                VertexInputFlags |= Bit(9);
    }
}

void CPlugShaderApply::RemoveLayerFunctions(const CMwId& name)
{
    CMwNod* function = GetFunction();
    if (!function)
        return;
    CFuncShader* slot = static_cast<CFuncShader*>(function);
    // Several functions can belong to one layer name, so removal repeats until it finds no more.
    // When nothing is left the shader drops its function altogether.
    while (slot && CFuncShader_RemoveLayerFunc(&slot, name))
    {
    }
    if (!slot)
        SetFunction(nullptr);
}

// Reorders Layers to follow the named samplers, pass by pass. A layer that fits no sampler is
// pooled and the same sampler tries the next one. With layers A, B, C and samplers A, C and an
// empty pool: A fits, B is removed, C fits, and B waits in the pool.
void CPlugShaderApply::BindLayersToSamplers()
{
    CPlugShaderPass* first = GetPass(0);
    CPlugFileGPU* pixel0 = ProgramOf(first, 1);
    const SGpuCompiledProgram* compiled = pixel0 ? pixel0->GetCompiled() : nullptr;
    // The high part of the profile version must be at least 2: 0x0300 gives 3 and goes on, 0x0104
    // gives 1 and leaves the layers as loaded.
    if (!ProgramOf(first, 0) || !compiled || (compiled->Profile.Version >> 8) < 2)
        return;
    const CMwId shadow0 = IdOf("HvkShadow0");
    u32 i = 0;
    for (u32 p = 0; p < PassCount; p++)
    {
        const std::vector<SGpuIdValue>* samplers = SamplersOf(ProgramOf(Passes[p], 1));
        if (!samplers || !ProgramOf(Passes[p], 1))
            return;
        // The sampler index does not advance when a layer is removed. The loop still ends, because
        // such a round makes Layers shorter.
        for (size_t s = 0; s < samplers->size();)
        {
            if ((*samplers)[s].Id == UnnamedSampler)
            {
                s++;
                continue;
            }
            const CMwId name((*samplers)[s].Id);
            if (i >= Layers.size())
            {
                // The layers ran out: the rest of this program's samplers
                // take back their pooled layers, and the walk ends.
                for (; s < samplers->size(); s++)
                    if ((*samplers)[s].Id != UnnamedSampler && TakePooledLayer(i, CMwId((*samplers)[s].Id)))
                        i++;
                // This leaves the whole function, so samplers of later passes are not looked at.
                return;
            }
            CPlugBitmapAddress* layer = Layers[i];
            // An unnamed layer takes the sampler's name. On a mismatch the pool is tried first:
            // TakePooledLayer puts its layer at i and the present one shifts to i + 1, to be
            // compared with the next sampler.
            if (layer->GetName().IsUnassigned())
                layer->SetName(name);
            else if (layer->GetName() != name && !TakePooledLayer(i, name))
            {
                // A missing first shadow layer is not a sign of a surplus layer, so a new one is
                // inserted and the present layer moves up by one.
                if (name != shadow0)
                {
                    // A surplus layer: it and its animations go, and the
                    // sampler meets the next layer.
                    RemoveLayerFunctions(layer->GetName());
                    // This must follow the removal of the functions, which reads the layer's name:
                    // RemoveLayer can release the last reference to the layer.
                    RemoveLayer(i);
                    continue;
                }
                CPlugBitmapAddress* shadow = new CPlugBitmapAddress();
                shadow->Init(this, DefaultBitmap, -1);
                shadow->SetCoordKind(PlugCoordKind_CameraPosition, false);
                InsertLayer(i, shadow);
                if (i <= MaxShadowLayerIndex)
                    ShadowLayerBytes[0] = u8(i);
            }
            i++;
            s++;
        }
    }
}

// Rebuilds the summary bits from nothing out of the layers' bitmaps and names, so it can run again
// after the layers change.
void CPlugShaderApply::AnalyseLayers()
{
    // 0x7C sets bits 2-6, the five-bit layer index used by AnalysePreLight, to 31, which means
    // none.
    PreLightWord = 0x7C;
    InputCheckWord &= ~Bit(1);
    LayerSummary = 0;
    DecalLayer = nullptr;
    const CMwId preLightGen = PlugShader_GetId(PlugShaderId_PreLightGen);
    const CMwId preLightGenTx = PlugShader_GetId(PlugShaderId_PreLightGenTx);
    u32 countedTargets = 0;
    for (CPlugBitmapAddress* layer : Layers)
    {
        layer->Bind(this);
        if (const CPlugBitmap* bitmap = layer->GetBitmap())
        {
            if (bitmap->RenderKind != PlugBitmapRender_None)
                LayerSummary |= Bit(0);
            if (bitmap->RenderKind == PlugBitmapRender_Target)
            {
                LayerSummary |= Bit(1);
                switch (bitmap->RenderTargetCode)
                {
                    case 0:
                        if (bitmap->RenderTargetKind == 5 && (bitmap->RenderTargetFlags & 0x800))
                            LayerSummary |= Bit(8);
                        break;
                    // Counted instead of flagged: bit 7 of the summary needs at least two such
                    // layers.
                    case 2: countedTargets++; break;
                    case 6: LayerSummary |= Bit(4); break;
                    case 10: LayerSummary |= Bit(5); break;
                    case 11: LayerSummary |= Bit(3); break;
                    case 12: LayerSummary |= Bit(2); break;
                    default: break;
                }
            }
            // The first layer with decals is taken, but one with generated coordinates gives way
            // to a later one with a real texcoord set. For texcoords -1, 1, 0 the second layer is
            // chosen.
            if (bitmap->HasDecals &&
                (!DecalLayer || (DecalLayer->GetTexCoordIndex() == -1 && layer->GetTexCoordIndex() != -1)))
                DecalLayer = layer;
        }
        const CMwId& name = layer->GetName();
        if (name == PlugShader_GetId(PlugShaderId_ImageSpaceReflectCube))
            LayerSummary |= Bit(6);
        if (name == preLightGen || name == preLightGenTx)
            StateFlags |= u16(Bit(12));
        if (name == PlugShader_GetId(PlugShaderId_PreLightGenSH0))
            PreLightWord |= Bit(0);
        if (name == PlugShader_GetId(PlugShaderId_PreLightGenSprite))
            PreLightWord |= Bit(9);
        if (name == ApplyIds[ApplyId_ShadowLDir0] || name == ApplyIds[ApplyId_DeferredLightMask])
            InputCheckWord |= Bit(1);
    }
    if (countedTargets >= 2)
        LayerSummary |= Bit(7);
}

void CPlugShaderApply::AnalysePreLight()
{
    if (!(StateFlags & Bit(12)))
        return;
    const CPlugFileGPUV* vertex = VertexOf(GetPass(0));
    // A vertex program without input bit 0 gets bit 8 alone, and the search through the layers is
    // skipped. A first pass without a vertex program does go on.
    if (vertex && !(vertex->InputFlags & Bit(0)))
    {
        PreLightWord |= Bit(8);
        return;
    }
    // Gives the indices, in layer order, of layers that carry one of the names and have a
    // coordinate kind other than 0.
    auto collect = [&](std::initializer_list<CMwId> names) {
        std::vector<u32> found;
        for (u32 i = 0; i < Layers.size(); i++)
            if (Layers[i]->GetCoordKind() != 0 && HasName(Layers[i], names))
                found.push_back(i);
        return found;
    };
    std::vector<u32> collected = collect({PlugShader_GetId(PlugShaderId_Normal), ApplyIds[ApplyId_PNormal],
                                          ApplyIds[ApplyId_PyNormal], ApplyIds[ApplyId_PxzNormal]});
    // Normal layers raise bit 1 by themselves; otherwise it is raised when OptionWord3 lacks bit
    // 27 or bit 29. Diffuse layers are collected only in that second case.
    bool bit1 = !collected.empty() || !(OptionWord3 & Bit(27)) || !(OptionWord3 & Bit(29));
    if (bit1 && collected.empty())
        collected = collect({ApplyIds[ApplyId_Diffuse], ApplyIds[ApplyId_PDiffuse], ApplyIds[ApplyId_PxzDiffuse]});
    if (collected.size() >= 2)
        PreLightWord |= Bit(7);
    // The first collected layer is used, unless there are exactly two and the first is not a
    // reflection. For layers 1 and 3 with layer 1 not reflecting, index 3 is stored as 3 << 2 =
    // 12.
    u32 index = collected.empty() ? 31 : collected[0];
    if (collected.size() == 2 && Layers[collected[0]]->GetCoordKind() != PlugCoordKind_Reflect)
        index = collected[1];
    // Five bits hold the index; one beyond them reads as none.
    PreLightWord = (PreLightWord & ~(0x1Fu << 2)) | std::min<u32>(index, 31) << 2;
    // If the layers and option bits did not decide it, the vertex program's use of engine
    // constants can still raise bit 1.
    if (!bit1 && vertex && vertex->UsesEngineConstant(260, 2))
        bit1 = true;
    if (bit1)
        PreLightWord |= Bit(1);
}

// Decides the main-alpha bit again, now that layers and bitmaps are settled. Automatic blending
// chooses the preset as well; an explicit blend keeps its factors and gets the bit only for plain
// alpha blending with a suitable main bitmap.
void CPlugShaderApply::AnalyseBlend()
{
    if (BlendWord & PlugApplyBlend_Auto)
        ApplyAutoBlend();
    else
    {
        BlendWord &= ~PlugApplyBlend_MainAlpha;
        u32 src = 0, dst = 0;
        GetBlendFactors(&src, &dst);
        const CPlugBitmapAddress* main = GetMainLayer(nullptr);
        const CPlugBitmap* bitmap = main ? main->GetBitmap() : nullptr;
        if (src == GxBlend_SrcAlpha && dst == GxBlend_InvSrcAlpha && GetBlendOperation() == 0 && bitmap &&
            bitmap->GetImageNbComp() >= 4 && bitmap->HasAlpha && bitmap->AlphaBlendFormat)
            BlendWord |= PlugApplyBlend_MainAlpha;
    }
    // Tested last so that the forced bit holds whichever branch ran before.
    if (BlendWord & PlugApplyBlend_ForceMainAlpha)
        BlendWord |= PlugApplyBlend_MainAlpha;
}

MW_DEFINE_NO_MEMBERS(CPlugShaderApply);
