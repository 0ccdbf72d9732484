/*
 * Holds a material as a list of shader entries sorted by quality key, each with a day and a night
 * source file, and picks, loads and compares the shaders. Loading fills the entries through
 * ArchiveChunk, then OnArchiveLoaded links the custom material, copies what comes from the base
 * and folds flag effects into RenderFlags. ApplyParametrization chooses the current source;
 * GetShaderForQuality loads one shader on demand, while ResolveShaders loads both slots of each
 * entry for the code that walks them with ShaderIter. A material with a base takes its entries
 * from that base and loads them through its own custom material. The end of the code keeps one
 * default material per collision surface.
 */
#include "PlugMaterial.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugFileGPU.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialFx.h"
#include "PlugMaterialFxFlags.h"
#include "PlugMaterialFxs.h"
#include "PlugShader.h"
#include "PlugShaderPass.h"
#include "PlugShared.h"
#include "SystemFid.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

namespace
{

// The smallest stored size of one entry of each list form, which bounds the
// counts a stream can hold.
u32 EntryBytes(char form)
{
    // Forms A and B take 8 bytes: a 4-byte key and one reference. C adds a 4-byte flag, making 12;
    // D and E add two more file references, making 20. A change to ArchiveEntry's layout must be
    // followed here.
    switch (form)
    {
        case 'A':
        case 'B':
            return 8;
        case 'C':
            return 12;
        default:
            return 20;
    }
}

// Loaded flags words: an old byte-1 value 3 stood for the value 28 of byte 0;
// byte 1 is no longer used.
u32 FixLoadedRenderFlags(u32 flags)
{
    // For example 0x312 has 3 in byte 1, so byte 0 becomes 28 (0x1C) and byte 1 is then cleared,
    // giving 0x1C. The test must come before the clearing.
    if (((flags >> 8) & 0xFF) == 3)
        flags = (flags & ~0xFFu) | 28u;
    return flags & ~0xFF00u;
}

// The file a shader lives in, when it has one of its own.
CSystemFid* FileOf(const CMwNod* nod)
{
    CSystemFid* fid = nod ? nod->Fid : nullptr;
    return fid && fid->IsDiskFile() ? fid : nullptr;
}

// Position in the buffer is the surface id.
CFastBuffer<CMwNod*> SurfaceDefaults;

// A shader reference: a nod of another class is dropped.
void ArchiveShaderRef(CClassicArchive* archive, CMwNodRef& ref)
{
    archive->DoNodRef(ref.Nod);
    if (!archive->IsWriting && ref.Get() && !ref.Get()->IsA(PlugClassId_Shader))
        ref.Set(nullptr);
}

CPlugShader* AsShader(const CMwNodRef& ref)
{
    // The cast is unchecked, so a reference passed here must hold a shader or nothing;
    // ArchiveShaderRef sees to that for references read from a stream.
    return static_cast<CPlugShader*>(ref.Get());
}

// The quality key a shader needs: that of the highest pixel program version
// of its passes.
SPlugShaderQuality MinimalKey(const CPlugShader* shader)
{
    u32 best = 0;
    for (u32 i = 0; i < shader->GetPassCount(); i++)
    {
        const CPlugFileGPU* pixel = shader->GetPass(i)->GetProgram(1);
        if (pixel && (pixel->Version >> 8) > (best >> 8))
            best = pixel->Version;
    }
    // The version has its major number in the high byte. Version 0x0101 gives major 2 with minor
    // 1, and a shader without pixel programs gives major 2 with minor 0. From 0x0200 on the key is
    // plain major 3.
    if ((best >> 8) < 2)
        return SPlugShaderQuality{0, u8(best), 2};
    return SPlugShaderQuality{0, 0, 3};
}

// The slot (0 day, 1 night) whose source is the current one; 0 when neither.
u32 CurrentSlot(const SPlugMaterialShaderEntry& entry)
{
    // When day and night share one file the answer is 0, since the day source is then the current
    // one.
    return entry.DaySource != entry.CurrentSource && entry.NightSource == entry.CurrentSource ? 1 : 0;
}

CSystemFid* SlotSource(const SPlugMaterialShaderEntry& entry, u32 slot)
{
    return slot == 0 ? entry.DaySource : entry.NightSource;
}

bool HasVertexTextures(const CPlugShader* shader)
{
    // Looks at the vertex program of the first pass only. A gap anywhere in the chain from shader
    // to compiled program counts as no vertex textures.
    const CPlugShaderPass* pass = shader ? shader->GetPass(0) : nullptr;
    const CPlugFileGPU* vertex = pass ? pass->GetProgram(0) : nullptr;
    const SGpuCompiledProgram* compiled = vertex ? vertex->GetCompiled() : nullptr;
    return compiled && !compiled->Record.BindingTable.empty();
}

// The display reports vertex textures: nothing here draws, so no.
bool DisplayHasVertexTextures()
{
    return false;
}

// OptionWord2 bits 5-9: the shader's blend fields count.
constexpr u32 BlendMask = 0x1Fu << 5;

} // namespace

CPlugMaterial::CPlugMaterial()
{
}

CPlugMaterial::CPlugMaterial(CPlugShader* shader)
{
    // A null shader adds nothing and leaves the list empty.
    AddShader(shader, 0, 0);
}

CPlugMaterial::~CPlugMaterial()
{
    // The custom material must not point back at a freed material.
    SetCustomMaterial(nullptr);
    ClearShaders();
}

MW_DEFINE_CLASS(CPlugMaterial, PlugClassId_Material, MwClass_Creatable, "Material.Hvk");

// Each id listed here has its own case in ArchiveChunk. An id added here without one would go to
// the parent class.
MW_DEFINE_CHUNKS(CPlugMaterial,
    {0x09079000, MwChunk_ReadOnly},
    {0x09079001, MwChunk_ReadWrite},
    {0x09079002, MwChunk_ReadOnly},
    {0x09079003, MwChunk_ReadOnly},
    {0x09079004, MwChunk_ReadOnly},
    {0x09079005, MwChunk_ReadOnly},
    {0x09079006, MwChunk_ReadOnly},
    {0x09079007, MwChunk_ReadWrite},
    {0x09079008, MwChunk_ReadOnly},
    {0x09079009, MwChunk_ReadOnly},
    {0x0907900A, MwChunk_ReadOnly},
    {0x0907900B, MwChunk_ReadWrite | MwChunkFlag_NotWithFilterR},
    {0x0907900C, MwChunk_ReadOnly},
    {0x0907900D, MwChunk_ReadWrite},
    {0x0907900E, MwChunk_ReadWrite},
    {0x0907900F, MwChunk_ReadWrite},
    {0x09079010, MwChunk_ReadWrite},
    {0x09079011, MwChunk_ReadWrite});

void CPlugMaterial::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09079000:
            ArchiveShaderList(archive, 'A');
            break;
        // This changes the material being saved, not just the stream: an Fx of another class is
        // gone from memory afterwards.
        case 0x09079001:
            // Only an effect is saved as the effect.
            if (archive->IsWriting && Fx.Get() && !Fx.Get()->IsA(PlugClassId_MaterialFx))
                Fx.Set(nullptr);
            archive->DoNodRef(Fx.Nod);
            if (!archive->IsWriting && Fx.Get() && !Fx.Get()->IsA(PlugClassId_MaterialFx))
                Fx.Set(nullptr);
            break;
        case 0x09079002:
            archive->DoNat32(&RenderFlags);
            // This form does not supply the FromBase bits, so they are cleared. Chunk 0x0907900A
            // keeps them.
            RenderFlags = FixLoadedRenderFlags((RenderFlags & ~PlugMaterialRender_FromBase) |
                                               PlugMaterialRender_OldChunk);
            break;
        case 0x09079003:
            ArchiveShaderList(archive, 'B');
            break;
        case 0x09079004:
            ArchiveShaderList(archive, 'C');
            break;
        case 0x09079005:
        {
            // Retired: {identifier, word, file} records, read and dropped.
            u32 count = 0;
            // The smallest record is three 4-byte values. They must be read though they are
            // dropped, since the data behind them is found only by consuming them.
            if (!PlugArchive_ReadCount(archive, &count, 12))
                break;
            for (u32 i = 0; i < count; i++)
            {
                CMwId id;
                id.Archive(archive);
                u32 word = 0;
                archive->DoNat32(&word);
                CSystemFid* fid = nullptr;
                archive->DoFid(&fid);
            }
            break;
        }
        case 0x09079006:
            // Retired: two lists of {identifier, word, four reals}, read and dropped.
            for (u32 list = 0; list < 2; list++)
            {
                u32 count = 0;
                // This break leaves the loop over the two lists, so a bad first count also skips
                // the second list. The 24 bytes are a 4-byte identifier and the five words below.
                if (!PlugArchive_ReadCount(archive, &count, 24))
                    break;
                for (u32 i = 0; i < count; i++)
                {
                    CMwId id;
                    id.Archive(archive);
                    u32 words[5];
                    archive->DoData(words, sizeof(words));
                }
            }
            break;
        case 0x09079007:
        {
            if (archive->IsWriting)
            {
                archive->DoNodRef(CustomMaterial.Nod);
                break;
            }
            // Read into a local reference first, so that SetCustomMaterial can set both directions
            // of the link. A nod of another class casts to null and leaves the material without a
            // custom one.
            CMwNodRef read;
            archive->DoNodRef(read.Nod);
            SetCustomMaterial(MwNod_Cast<CPlugMaterialCustom>(read.Get()));
            break;
        }
        case 0x09079008:
            ArchiveBaseOrList(archive, 'C', false);
            break;
        case 0x09079009:
            ArchiveBaseOrList(archive, 'D', false);
            break;
        case 0x0907900A:
            archive->DoNat32(&RenderFlags);
            RenderFlags = FixLoadedRenderFlags(RenderFlags | PlugMaterialRender_OldChunk);
            break;
        case 0x0907900B:
        {
            // Retired reference: read and released, written as none.
            CMwNodRef retired;
            archive->DoNodRef(retired.Nod);
            break;
        }
        case 0x0907900C:
            ArchiveBaseOrList(archive, 'D', true);
            break;
        case 0x0907900D:
            ArchiveBaseOrList(archive, 'E', true);
            break;
        case 0x0907900E:
            archive->DoNat32(&RenderFlags);
            // This chunk is also written, and saving must not alter the flags in memory, hence the
            // test that the read-only flag chunks do without.
            if (!archive->IsWriting)
                RenderFlags = FixLoadedRenderFlags(RenderFlags);
            break;
        case 0x0907900F:
            archive->DoNat32(&MaterialFlags);
            break;
        case 0x09079010:
            archive->DoReal(&ExtraReal);
            break;
        case 0x09079011:
            ArchiveParamIds(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugMaterial::ArchiveBaseOrList(CClassicArchive* archive, char form, bool withExtraWords)
{
    archive->DoNodRef(BaseMaterial.Nod);
    // The stream holds a list only when it names no base at all.
    const bool named = BaseMaterial.Get() != nullptr;
    // A file may name a nod of any class as the base, or a material that
    // cannot be one: the base is then none.
    if (!archive->IsWriting)
    {
        // Bases go one level deep: a material that has a base cannot serve as one. This keeps
        // InstantiateFromBase from having to follow a chain.
        CPlugMaterial* base = MwNod_Cast<CPlugMaterial>(BaseMaterial.Get());
        if (!base || base == this || base->BaseMaterial.Get() || (MaterialFlags & PlugMaterialFlag_NoSourceSelection))
            BaseMaterial.Set(nullptr);
    }
    // Tests what the stream named, not what was kept. With a rejected base there is still no list
    // in the stream, and reading one would take the following data for a count.
    if (named)
        return;
    ArchiveShaderList(archive, form);
    if (withExtraWords)
        ArchiveExtraWords(archive);
}

void CPlugMaterial::ArchiveShaderList(CClassicArchive* archive, char form)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(Shaders.Count);
        for (SPlugMaterialShaderEntry& entry : Shaders)
            ArchiveEntry(archive, entry, form);
        return;
    }
    // The old entries go before the count is read, so a refused count leaves an empty list and not
    // a stale one.
    ClearShaders();
    u32 count = 0;
    // The count is checked against the entry size of this form before any room is made for it.
    if (!PlugArchive_ReadCount(archive, &count, EntryBytes(form)) || !Shaders.SetCount(count))
        return;
    for (SPlugMaterialShaderEntry& entry : Shaders)
        ArchiveEntry(archive, entry, form);
}

// Each form extends the one before it: A holds the shader itself, B a file, C either of the two, D
// adds separate day and night files, and E packs the key. The order of the calls is the stream
// layout.
void CPlugMaterial::ArchiveEntry(CClassicArchive* archive, SPlugMaterialShaderEntry& entry, char form)
{
    if (form == 'E')
        PlugPackedKey_Archive(entry.Quality.Level, entry.Quality.Minor, entry.Quality.Major, archive);
    else
    {
        archive->DoNat16(&entry.Quality.Major);
        // The stream holds 16 bits but the field is narrower, so the value passes through a local.
        // These forms carry no level.
        u16 minor = entry.Quality.Minor;
        archive->DoNat16(&minor);
        entry.Quality.Minor = u8(minor);
        entry.Quality.Level = 0;
    }

    if (form == 'A')
    {
        ArchiveShaderRef(archive, entry.Current);
        return;
    }
    if (form == 'B')
    {
        archive->DoFid(&entry.CurrentSource);
        // One file was stored for the entry, so it serves by day and by night.
        entry.DaySource = entry.NightSource = entry.CurrentSource;
        return;
    }

    // A shader that lives in a file of its own is saved by file, any other
    // one inside the material.
    if (archive->IsWriting && !entry.CurrentSource)
        entry.CurrentSource = FileOf(entry.Current.Get());
    // When writing, this decides the form of the reference; when reading, the stored value
    // replaces it. Saving can also fill CurrentSource, just above.
    u32 byFile = entry.CurrentSource ? 1 : 0;
    archive->DoBool(&byFile);
    if (byFile)
        archive->DoFid(&entry.CurrentSource);
    else
        ArchiveShaderRef(archive, entry.Current);
    if (form == 'C')
    {
        // Form C has no separate day and night files. A shader held inside the material leaves
        // both unset.
        if (byFile && !archive->IsWriting)
            entry.DaySource = entry.NightSource = entry.CurrentSource;
        return;
    }
    archive->DoFid(&entry.DaySource);
    archive->DoFid(&entry.NightSource);
}

void CPlugMaterial::ArchiveExtraWords(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        ExtraWords.Archive(archive);
        return;
    }
    u32 count = 0;
    // Reading goes word by word instead of through ExtraWords.Archive, so that the count is
    // checked first. On failure the list ends empty.
    if (!PlugArchive_ReadCount(archive, &count, 4) || !ExtraWords.SetCount(count))
    {
        ExtraWords.Free();
        return;
    }
    for (u32& word : ExtraWords)
        archive->DoNat32(&word);
}

void CPlugMaterial::ArchiveParamIds(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(ParamIds.Count);
        for (CMwId& id : ParamIds)
            id.Archive(archive);
        return;
    }
    ParamIds.Clear();
    u32 count = 0;
    // Four bytes is the least an identifier takes in the stream. The list was cleared above, so a
    // refused count leaves no old identifiers.
    if (!PlugArchive_ReadCount(archive, &count, 4) || !ParamIds.SetCount(count))
        return;
    for (CMwId& id : ParamIds)
        id.Archive(archive);
}

void CPlugMaterial::OnArchiveLoaded()
{
    // The custom material read is attached to this material now.
    if (CPlugMaterialCustom* custom = GetCustomMaterial())
    {
        // SetCustomMaterial(nullptr) drops the member's reference. Without this one the custom
        // material could be freed before it is attached again.
        CMwNodRef keep(custom);
        // Detaching first is needed because SetCustomMaterial returns at once when given the
        // custom material it already holds.
        SetCustomMaterial(nullptr);
        SetCustomMaterial(custom);
    }
    // A file may name a nod of any class as the base: only a material is one.
    CPlugMaterial* base = MwNod_Cast<CPlugMaterial>(BaseMaterial.Get());
    if (!base || base == this || base->BaseMaterial.Get())
        BaseMaterial.Set(nullptr);
    // base is a bare pointer, and the nod behind it may have been released just above. The
    // reference is therefore tested before base is used.
    if (base && BaseMaterial.Get())
    {
        // Only the bits of the FromBase mask are taken over; the material's other render flags
        // stay its own.
        RenderFlags = (RenderFlags & ~PlugMaterialRender_FromBase) | (base->RenderFlags & PlugMaterialRender_FromBase);
        MaterialFlags = (MaterialFlags & ~PlugMaterialFlag_VertexTextures) |
                        (base->MaterialFlags & PlugMaterialFlag_VertexTextures);
        // Replaces the whole shader list by the base's entries, loaded for this material's custom
        // one.
        InstantiateFromBase();
        ExtraWords.CopyFrom(base->ExtraWords);
    }
    // Must follow the copy of the base's flags: folded earlier, an effect's result could be
    // overwritten in the FromBase bits.
    FoldFlagEffects();
    // Keys of major 3 carry no minor.
    for (SPlugMaterialShaderEntry& entry : Shaders)
        if (entry.Quality.Major == 3)
            entry.Quality.Minor = 0;
}

// Relies on the entries being in ascending key order, as AddShader inserts them. With entries of
// major 2 and 3 and otherwise equal keys, a current quality of major 2 gives index 0 and one of
// major 3 gives index 1.
u32 CPlugMaterial::GetShaderIndexForQuality() const
{
    if (Shaders.Count == 0)
        return PlugMaterial_NoShader;
    SPlugShaderQuality current = PlugShaderQuality_Current;
    // A minor counts only with major 2; entries of major 3 are kept at minor 0.
    if (current.Major != 2)
        current.Minor = 0;
    for (u32 i = Shaders.Count; i-- > 0;)
        if (Shaders.Items[i].Quality.Packed() <= current.Packed())
            return i;
    // The lowest entry is the fallback.
    return 0;
}

// Compares the current shaders only, not the built day and night ones. A null shader finds the
// first entry that has none loaded. outIndex is left untouched when nothing is found.
bool CPlugMaterial::FindShader(const CMwNod* shader, u32* outIndex) const
{
    for (u32 i = 0; i < Shaders.Count; i++)
        if (Shaders.Items[i].Current.Get() == shader)
        {
            if (outIndex)
                *outIndex = i;
            return true;
        }
    return false;
}

void CPlugMaterial::ClearShaders()
{
    for (SPlugMaterialShaderEntry& entry : Shaders)
        entry.Current.Set(nullptr);
    Shaders.Free();
}

// Returns 1 when a new entry was made, and 0 when an entry with the same key took the shader, when
// the shader is null or when the list could not grow.
u32 CPlugMaterial::AddShader(CPlugShader* shader, u32 minMajor, u32 minLevel)
{
    if (!shader)
        return 0;
    SPlugShaderQuality key = MinimalKey(shader);
    key.Level = u8(std::max<u32>(key.Level, minLevel));
    // The minor belongs to the shader's own version and is dropped with it: the key of a 0x0101
    // program, major 2 minor 1, becomes major 3 minor 0 when minMajor is 3.
    if (minMajor > key.Major)
        key = SPlugShaderQuality{0, 0, u16(minMajor)};
    u32 index = 0;
    u32 result = 1;
    // Finds the first entry not below the key. Inserting there keeps the ascending order that
    // GetShaderIndexForQuality needs, and an equal key can only be at this place.
    while (index < Shaders.Count && Shaders[index].Quality.Packed() < key.Packed())
        index++;
    if (index < Shaders.Count && Shaders[index].Quality == key)
        result = 0;
    else
    {
        SPlugMaterialShaderEntry entry;
        entry.Quality = key;
        if (!Shaders.InsertAt(index, entry))
            return 0;
    }
    SPlugMaterialShaderEntry& entry = Shaders[index];
    entry.Current.Set(shader);
    // A shader without a file leaves both sources null. It then lives only through the entry's
    // reference.
    CSystemFid* file = shader->Fid ? shader->Fid->ResolveAlias() : nullptr;
    entry.DaySource = entry.NightSource = file;
    return result;
}

CPlugMaterialCustom* CPlugMaterial::GetCustomMaterial() const
{
    return static_cast<CPlugMaterialCustom*>(CustomMaterial.Get());
}

CPlugMaterial* CPlugMaterial::GetBaseMaterial() const
{
    return static_cast<CPlugMaterial*>(BaseMaterial.Get());
}

CPlugMaterialCustom* CPlugMaterial::CustomForLoads() const
{
    // The custom material takes part in loading only when there is a base. A material with shaders
    // of its own loads them without it.
    return BaseMaterial.Get() ? GetCustomMaterial() : nullptr;
}

CPlugShader* CPlugMaterial::LoadCurrent(SPlugMaterialShaderEntry& entry, CPlugMaterialCustom* custom)
{
    // Without a source the entry is left as it is, including a shader it may already hold.
    if (!entry.CurrentSource)
        return nullptr;
    PlugMaterialCustom_LoadShader(entry.Current, entry.CurrentSource, custom);
    return AsShader(entry.Current);
}

// Not const because it loads on first use and keeps the result in the entry. Null is a normal
// answer: an empty list, vertex textures the display lacks, or a shader that could not be loaded.
CPlugShader* CPlugMaterial::GetShaderForQuality()
{
    if ((MaterialFlags & PlugMaterialFlag_VertexTextures) && !DisplayHasVertexTextures())
        return nullptr;
    const u32 index = GetShaderIndexForQuality();
    if (index >= Shaders.Count)
        return nullptr;
    SPlugMaterialShaderEntry& entry = Shaders[index];
    // While Current is set no load takes place; as long as it stays empty, each call tries again.
    if (entry.Current.Get())
        return AsShader(entry.Current);
    return LoadCurrent(entry, CustomForLoads());
}

bool CPlugMaterial::AreShadersResolved() const
{
    // An entry counts as resolved only with its current shader and both slots filled. An empty
    // list is resolved.
    for (const SPlugMaterialShaderEntry& entry : Shaders)
        if (!entry.Current.Get() || !entry.Built[0].Get() || !entry.Built[1].Get())
            return false;
    return true;
}

// Uses Current and CurrentSource as the working pair for loading each slot, and puts them back at
// the end of each entry. Returns false when a load failed, but still tries the remaining ones.
bool CPlugMaterial::ResolveShaders()
{
    if (AreShadersResolved())
        return true;
    // Worked out anew from the shaders below, so a flag left from earlier shaders does not stay.
    MaterialFlags &= ~PlugMaterialFlag_VertexTextures;
    bool ok = true;
    for (SPlugMaterialShaderEntry& entry : Shaders)
    {
        // Must be taken before the loop, which overwrites CurrentSource. With sources D and N and
        // N current, this is 1: D is loaded into slot 0, N into slot 1, and N is current again
        // afterwards.
        const u32 current = CurrentSlot(entry);
        for (u32 slot = 0; slot < 2; slot++)
        {
            CSystemFid* source = SlotSource(entry, slot);
            // With an unchanged source the loaded shader is used again, so an entry whose day and
            // night file are the same loads it once for both slots. A shader without any source is
            // kept this way too.
            if (source != entry.CurrentSource)
            {
                entry.CurrentSource = source;
                entry.Current.Set(nullptr);
            }
            if (!entry.Current.Get() && !LoadCurrent(entry, CustomForLoads()))
                ok = false;
            if (HasVertexTextures(AsShader(entry.Current)))
                MaterialFlags |= PlugMaterialFlag_VertexTextures;
            entry.Built[slot].Set(entry.Current.Get());
        }
        // An entry whose source matched neither slot ends on its day source.
        entry.CurrentSource = SlotSource(entry, current);
        entry.Current.Set(entry.Built[current].Get());
    }
    return ok;
}

void CPlugMaterial::SetBaseMaterial(CPlugMaterial* base)
{
    // A refused base is treated as no base, so passing one also removes the base the material had.
    if ((MaterialFlags & PlugMaterialFlag_NoSourceSelection) || (base && (base == this || base->BaseMaterial.Get())))
        base = nullptr;
    // Covers null with no base set, which leaves the material's own shaders and custom material in
    // place.
    if (base == BaseMaterial.Get())
        return;
    BaseMaterial.Set(base);
    if (base)
    {
        InstantiateFromBase();
        return;
    }
    // The entries came from the base and the custom material served to load them, so both go with
    // it.
    SetCustomMaterial(nullptr);
    ClearShaders();
}

void CPlugMaterial::InstantiateFromBase()
{
    const CPlugMaterial* base = GetBaseMaterial();
    ClearShaders();
    if (!base)
        return;
    if (!CustomMaterial.Get())
    {
        // The local reference holds the new custom material until the member has taken its own.
        CMwNodRef custom(new CPlugMaterialCustom());
        SetCustomMaterial(static_cast<CPlugMaterialCustom*>(custom.Get()));
    }
    Shaders.CopyFrom(base->Shaders);
    // Only shaders the base has already loaded are loaded here, each again through this material's
    // custom one instead of shared with the base. Entries without a shader wait for
    // GetShaderForQuality.
    for (SPlugMaterialShaderEntry& entry : Shaders)
        if (entry.Current.Get())
        {
            entry.Current.Set(nullptr);
            LoadCurrent(entry, GetCustomMaterial());
        }
}

// Keeps the link two-way: the material refers to the custom one, which points back. A custom
// material that belongs to another material is refused with false, and nothing changes.
bool CPlugMaterial::SetCustomMaterial(CPlugMaterialCustom* custom)
{
    CPlugMaterialCustom* old = GetCustomMaterial();
    if (custom == old)
        return true;
    if (custom && custom->GetMaterial() && custom->GetMaterial() != this)
        return false;
    // The old one no longer points here.
    if (old && old->GetMaterial() == this)
        old->SetMaterial(nullptr);
    // This may release the last reference to the old custom material, so its pointer back has to
    // be cleared before.
    CustomMaterial.Set(custom);
    if (custom)
        custom->SetMaterial(this);
    return true;
}

// Replaces shaders already loaded after a change to the custom material. It matters only with a
// base, since other materials load without the custom one.
void CPlugMaterial::ReloadShadersForCustom()
{
    if (!BaseMaterial.Get())
        return;
    CPlugMaterialCustom* custom = GetCustomMaterial();
    for (SPlugMaterialShaderEntry& entry : Shaders)
    {
        // Nothing is loaded for this entry yet; its first load will use the custom material as it
        // is then.
        if (!entry.Current.Get())
            continue;
        const u32 current = CurrentSlot(entry);
        for (u32 slot = 0; slot < 2; slot++)
        {
            // Before ResolveShaders has run the slots may be empty. The current one is loaded all
            // the same, because Current is taken from it below; the other is left for
            // ResolveShaders.
            if (!entry.Built[slot].Get() && slot != current)
                continue;
            CSystemFid* source = SlotSource(entry, slot);
            // A slot that cannot be loaded again is emptied, so that no shader made for the old
            // settings stays in it.
            if (!source || !PlugMaterialCustom_LoadShader(entry.Built[slot], source, custom))
                entry.Built[slot].Set(nullptr);
        }
        entry.CurrentSource = SlotSource(entry, current);
        entry.Current.Set(entry.Built[current].Get());
    }
}

// A position is an entry, a slot (day or night) and a variant: 0 is the shader itself, 1 its
// variant 7. Null means past the end, or nothing at that place.
CPlugShader* CPlugMaterial::ShaderIter_Get(const ShaderIter& it) const
{
    if (it.Entry >= Shaders.Count || it.Slot >= 2)
        return nullptr;
    const SPlugMaterialShaderEntry& entry = Shaders[it.Entry];
    // A resolved entry holds both; before that the current one stands for
    // its slot.
    CPlugShader* shader = AsShader(entry.Built[it.Slot]);
    if (!shader && it.Slot == CurrentSlot(entry))
        shader = AsShader(entry.Current);
    if (!shader || it.Variant == 0)
        return shader;
    return it.Variant == 1 ? shader->GetVariant(7) : nullptr;
}

// Returns the shader at the position, then moves on by variant, slot and entry, passing over a
// variant or night slot that is not valid. Loops stop at the first null, which may be a missing
// shader and not the end; callers therefore run ResolveShaders first.
CPlugShader* CPlugMaterial::ShaderIter_Next(ShaderIter& it) const
{
    CPlugShader* shader = ShaderIter_Get(it);
    it.Variant++;
    if (it.Variant >= 2 || !ShaderIter_IsValid(it))
    {
        it.Slot++;
        it.Variant = 0;
        if (!ShaderIter_IsValid(it))
        {
            it.Entry++;
            it.Slot = 0;
        }
    }
    return shader;
}

// Covers both day and night shaders, whichever is current, which is why all are resolved first.
// The result is 0 when there are none.
void CPlugMaterial::GetShaderFlagsUnion(u32* out)
{
    ResolveShaders();
    u32 flags = 0;
    ShaderIter it;
    while (CPlugShader* shader = ShaderIter_Next(it))
        flags |= shader->OptionWord3;
    *out = flags;
}

// The largest count over the day and night shaders and their variants, so that a mesh prepared for
// it suits whichever is current.
u32 CPlugMaterial::GetMaxTexCoordCount()
{
    ResolveShaders();
    u32 most = 0;
    ShaderIter it;
    while (CPlugShader* shader = ShaderIter_Next(it))
        most = std::max(most, shader->GetTexCoordCount());
    return most;
}

void CPlugMaterial::CheckShaderInputs()
{
    ResolveShaders();
    ShaderIter it;
    while (CPlugShader* shader = ShaderIter_Next(it))
        shader->CheckProgramInputs(nullptr);
}

u32 CPlugMaterial::GetBlendValue()
{
    const CPlugShader* shader = GetShaderForQuality();
    const u32 word = shader ? shader->OptionWord2 : 0;
    // With bits 5-9 at zero the value is 0 and the custom material is not asked.
    if (!(word & BlendMask))
        return 0;
    const CPlugMaterialCustom* custom = GetCustomMaterial();
    // All bits set means the custom material sets no value of its own.
    if (custom && custom->FirstWord != 0xFFFFFFFFu)
        return custom->FirstWord;
    // Bits 10-14 hold the shader's own value: the word 0xC20 has 1 in bits 5-9 and gives 3.
    return (word >> 10) & 0x1F;
}

// Compares shaders, keys, sources and the blend value; render flags, surface id and effect play no
// part. It can load shaders in both materials.
bool CPlugMaterial::IsSameAs(CPlugMaterial* other)
{
    if (other == this)
        return true;
    if (!other)
        return false;
    if (Shaders.Count == 0 && other->Shaders.Count == 0)
        return true;
    ResolveShaders();
    other->ResolveShaders();
    ShaderIter mine, theirs;
    for (;;)
    {
        CPlugShader* a = ShaderIter_Next(mine);
        CPlugShader* b = other->ShaderIter_Next(theirs);
        // The walks go in step, so a walk that ends early meets a shader of the other one and the
        // materials differ.
        if (a != b)
            return false;
        if (!a)
            break;
    }
    // Both walks stopped together, possibly at a missing shader: the tables
    // must then agree on their keys and sources too.
    if (Shaders.Count != other->Shaders.Count)
        return false;
    for (u32 i = 0; i < Shaders.Count; i++)
    {
        const SPlugMaterialShaderEntry& a = Shaders[i];
        const SPlugMaterialShaderEntry& b = other->Shaders[i];
        if (!(a.Quality == b.Quality) || a.DaySource != b.DaySource || a.NightSource != b.NightSource)
            return false;
    }
    // The blend value can differ even with equal shaders, since a custom material may replace it.
    // It counts only when the shader blends.
    const CPlugShader* shader = GetShaderForQuality();
    if (!shader || !(shader->OptionWord2 & BlendMask))
        return true;
    return GetBlendValue() == other->GetBlendValue();
}

void CPlugMaterial::ApplyToTree(const SPlugMaterialTree& tree)
{
    // Copies render bit 17 to tree bit 3 and bit 18 to tree bit 14, clearing as well as setting.
    // RenderFlags of 0x20000 sets bit 3 and clears bit 14.
    if (tree.Flags)
    {
        *tree.Flags = (*tree.Flags & ~(1u << 3)) | ((RenderFlags >> 17) & 1) << 3;
        *tree.Flags = (*tree.Flags & ~(1u << 14)) | ((RenderFlags >> 18) & 1) << 14;
    }
    // Collecting the shader flags can load shaders, so it is done only when bit 19 or 20 asks for
    // it.
    if (RenderFlags & (3u << 19))
    {
        u32 flags = 0;
        GetShaderFlagsUnion(&flags);
        PlugMaterialFx_ApplyVisualFlags(tree.Visual, RenderFlags, flags);
    }
    CPlugMaterialFx* fx = MwNod_Cast<CPlugMaterialFx>(Fx.Get());
    if (fx && (fx->GetFxKind() & PlugFxKind_ApplyToTree))
        fx->ApplyToTree(tree);
}

void CPlugMaterial::FoldFlagEffects()
{
    CMwNod* fx = Fx.Get();
    if (CPlugMaterialFxFlags* flags = MwNod_Cast<CPlugMaterialFxFlags>(fx))
    {
        // The flags are read before the effect is let go, since clearing Fx may free it.
        RenderFlags = PlugMaterialFxFlags_Merge(RenderFlags, flags->Flags);
        Fx.Set(nullptr);
        return;
    }
    // A list gives up its flags but stays as the effect, unlike a lone flags effect.
    if (CPlugMaterialFxs* list = MwNod_Cast<CPlugMaterialFxs>(fx))
        RenderFlags = list->TakeFlags(RenderFlags);
}

void CPlugMaterial::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                         CFastBuffer<SFileDependency>* dependencies)
{
    bool night = false;
    // The key is looked up only if some entry has a day source that differs from its night source,
    // and once for all entries. Otherwise nothing is recorded, and the material does not depend on
    // it.
    for (const SPlugMaterialShaderEntry& entry : Shaders)
        if (entry.DaySource && entry.DaySource != entry.NightSource)
        {
            // The set records that the material depends on the key.
            CSystemParamSwitch probe(CPlug_IdIsNight.Value, 0);
            // The probe starts at 0, so day holds when there is no set or the set does not change
            // it.
            if (current)
                current->FindEntry(probe);
            if (recorder)
                recorder->AddEntry(&probe);
            night = probe.Value != 0;
            break;
        }
    for (SPlugMaterialShaderEntry& entry : Shaders)
        entry.CurrentSource = (MaterialFlags & PlugMaterialFlag_NoSourceSelection) ? nullptr
                              : night                                            ? entry.NightSource
                                                                                 : entry.DaySource;
    // Loads the shader for the present quality, so that its file can be listed below.
    if (Shaders.Count)
        GetShaderForQuality();
    if (!dependencies)
        return;
    for (const SPlugMaterialShaderEntry& entry : Shaders)
    {
        CSystemFid* file = entry.Current.Get() ? entry.Current.Get()->Fid : nullptr;
        // The second field is false for the file of the loaded shader and true for the sources
        // below. Within an entry a file is listed once: with D loaded, day source D and night
        // source N, the result is D with false and N with true.
        if (file)
            dependencies->Add(SFileDependency{file, false});
        if (entry.DaySource && entry.DaySource != file)
            dependencies->Add(SFileDependency{entry.DaySource, true});
        if (entry.NightSource && entry.NightSource != file && entry.NightSource != entry.DaySource)
            dependencies->Add(SFileDependency{entry.NightSource, true});
    }
    if (const CPlugMaterialCustom* custom = GetCustomMaterial())
        for (const SPlugCustomBitmap& bitmap : custom->Bitmaps)
            if (bitmap.Fid)
                dependencies->Add(SFileDependency{bitmap.Fid, true});
}

// The default materials of the collision surfaces.

void PlugMaterial_CreateSurfaceDefaults()
{
    // Makes a repeated call start from an empty buffer; otherwise the new materials would land
    // behind the old ones and their positions would no longer be their ids.
    PlugMaterial_ReleaseSurfaceDefaults();
    for (u32 id = 0; id < PlugSurfaceId_Count; id++)
    {
        CPlugMaterial* material = new CPlugMaterial();
        material->SurfaceId = u8(id);
        MwNodBuffer_AddNod(SurfaceDefaults, material);
    }
}

void PlugMaterial_ReleaseSurfaceDefaults()
{
    // The buffer holds bare pointers, so the nods must be released before its memory goes.
    MwNodBuffer_ReleaseAll(SurfaceDefaults);
    SurfaceDefaults.Free();
}

u32 PlugMaterial_GetSurfaceDefaultCount()
{
    return SurfaceDefaults.Count;
}

CPlugMaterial* PlugMaterial_GetSurfaceDefault(u32 surfaceId)
{
    // The bound is the present count, so null is returned for id 69 and also before the defaults
    // are created or after their release.
    return surfaceId < SurfaceDefaults.Count ? static_cast<CPlugMaterial*>(SurfaceDefaults.Items[surfaceId]) : nullptr;
}

MW_DEFINE_NO_MEMBERS(CPlugMaterial);

u32 CPlugMaterial_GetMergeKey(CPlugMaterial* material)
{
    const CPlugShader* shader = material ? material->GetShaderForQuality() : nullptr;
    // The same bits as BlendMask. Unlike GetBlendValue, the key comes from the shader alone,
    // without the custom material's FirstWord; it runs from 0 to 31, and 0 also stands for no
    // material or no shader.
    if (!shader || !(shader->OptionWord2 & 0x3E0u))
        return 0;
    return (shader->OptionWord2 >> 10) & 0x1Fu;
}
