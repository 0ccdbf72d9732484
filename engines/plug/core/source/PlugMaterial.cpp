/*
 * Loads and saves a material chunk by chunk and picks the shader entry that fits the current
 * quality. The shader list is the central state: an entry pairs a quality key with a shader, held
 * directly or named by its file. ArchiveChunk sends list chunks through ArchiveShaderList to
 * ArchiveEntry, where a form letter from 'A' to 'E' selects the stored layout. OnArchiveLoaded has
 * to run after the chunks, because a material with a base stores no list in the newer chunks and
 * takes the base's there. A buffer shared by the whole process holds one default material per
 * surface id.
 */
#include "PlugMaterial.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugShared.h"
#include "SystemFid.h"

namespace
{

// The smallest stored size of one entry of each list form, which bounds the
// counts a stream can hold.
u32 EntryBytes(char form)
{
    // 'A' and 'B' are a four-byte key and one reference, 'C' adds the by-file flag (12), and 'D'
    // and 'E' add the day and night files (20).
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
    // Byte 1 has to be tested before it is cleared. For example 0x0305 becomes 0x031C and then
    // 0x1C, while 0x0205 just becomes 0x05. A second pass changes nothing, as byte 1 is zero by
    // then.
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

// Indexed by surface id; filled and emptied only by the create and release functions below.
CFastBuffer<CMwNod*> SurfaceDefaults;

} // namespace

CPlugMaterial::CPlugMaterial()
{
}

CPlugMaterial::~CPlugMaterial()
{
}

MW_DEFINE_CLASS(CPlugMaterial, 0x09079000, "CPlugMaterial", MwClass_Creatable, "Material.Hvk");

// The read-only rows keep older files loadable. Saving puts the shader list out through 0x0907900D
// and the render flags through 0x0907900E.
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
        case 0x09079001:
            // Only an effect is saved as the effect.
            if (archive->IsWriting && Fx.Get() && !Fx.Get()->IsA(PlugClassId_MaterialFx))
                Fx.Set(nullptr);
            archive->DoNodRef(Fx.Nod);
            break;
        case 0x09079002:
            // The bits that belong to the base are dropped from the stored word, and the old-chunk
            // bit records where the flags came from.
            archive->DoNat32(&RenderFlags);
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
            // 12 bytes are an identifier, a word and a file reference. Each field must still be
            // read, or the stream would not stand at the next chunk afterwards.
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
                // 24 bytes are the identifier and five words. The break leaves the loop over the
                // two lists, so after a bad count the second list is not tried.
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
            archive->DoNodRef(CustomMaterial.Nod);
            break;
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
            // Unlike the older flag chunks this one is also written, so the conversion is kept to
            // loading.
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
    // The reference comes first because it decides what follows: with a base the chunk ends here,
    // without one the list comes next. Writer and reader make the same test and so agree on the
    // layout.
    archive->DoNodRef(BaseMaterial.Nod);
    if (BaseMaterial.Get())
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
    // A list chunk replaces what an earlier one loaded. After a refused count the list stays
    // empty.
    ClearShaders();
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, EntryBytes(form)) || !Shaders.SetCount(count))
        return;
    for (SPlugMaterialShaderEntry& entry : Shaders)
        ArchiveEntry(archive, entry, form);
}

void CPlugMaterial::ArchiveEntry(CClassicArchive* archive, SPlugMaterialShaderEntry& entry, char form)
{
    // Only form 'E' stores the level. The older forms hold major and minor as 16 bits each, and
    // their level becomes 0.
    if (form == 'E')
        PlugPackedKey_Archive(entry.Quality.Level, entry.Quality.Minor, entry.Quality.Major, archive);
    else
    {
        archive->DoNat16(&entry.Quality.Major);
        // The minor is two bytes in the stream but one in memory, so it passes through a local.
        u16 minor = entry.Quality.Minor;
        archive->DoNat16(&minor);
        entry.Quality.Minor = u8(minor);
        entry.Quality.Level = 0;
    }

    if (form == 'A')
    {
        archive->DoNodRef(entry.Current.Nod);
        return;
    }
    if (form == 'B')
    {
        // One file serves as the current, day and night source.
        archive->DoFid(&entry.CurrentSource);
        entry.DaySource = entry.NightSource = entry.CurrentSource;
        return;
    }

    // A shader that lives in a file of its own is saved by file, any other
    // one inside the material.
    if (archive->IsWriting && !entry.CurrentSource)
        entry.CurrentSource = FileOf(entry.Current.Get());
    // The flag tells the reader which kind of reference follows. Loading by file fills
    // CurrentSource and leaves Current alone; the shader itself is not loaded here.
    u32 byFile = entry.CurrentSource ? 1 : 0;
    archive->DoBool(&byFile);
    if (byFile)
        archive->DoFid(&entry.CurrentSource);
    else
        archive->DoNodRef(entry.Current.Nod);
    if (form == 'C')
    {
        // Form 'C' has no day and night files, so a shader named by file stands in for both. For a
        // shader stored inside the material they are left as they are.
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
    // The count is checked against the stream, at four bytes per word, before memory is taken for
    // it. On failure the list ends up empty.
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
    // Cleared first, so that a refused count leaves no identifiers from before.
    ParamIds.Clear();
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4) || !ParamIds.SetCount(count))
        return;
    for (CMwId& id : ParamIds)
        id.Archive(archive);
}

void CPlugMaterial::OnArchiveLoaded()
{
    // A file may name a nod of any class as the base: only a material is one.
    const CMwNod* baseNod = BaseMaterial.Get();
    // This test must come before the static_cast below, which checks nothing itself.
    if (baseNod && !baseNod->IsA(PlugClassId_Material))
        BaseMaterial.Set(nullptr);
    if (const CPlugMaterial* base = static_cast<const CPlugMaterial*>(BaseMaterial.Get()))
    {
        // The base decides the bits under the mask and the material keeps its other bits. The
        // base's values are taken as they stand now, so it has to be loaded completely by this
        // point.
        RenderFlags = (RenderFlags & ~PlugMaterialRender_FromBase) | (base->RenderFlags & PlugMaterialRender_FromBase);
        MaterialFlags = (MaterialFlags & ~PlugMaterialFlag_VertexTextures) |
                        (base->MaterialFlags & PlugMaterialFlag_VertexTextures);
        // The base's table, keys, sources and shaders alike.
        ClearShaders();
        Shaders.CopyFrom(base->Shaders);
        ExtraWords.CopyFrom(base->ExtraWords);
    }
    // Keys of major 3 carry no minor.
    for (SPlugMaterialShaderEntry& entry : Shaders)
        if (entry.Quality.Major == 3)
            entry.Quality.Minor = 0;
}

// Walks from the last entry down and returns the first whose key is not above the current quality,
// which relies on the list being in ascending key order. With majors 1, 2, 3 and a current major
// of 2 (minors and levels equal), entry 2 is too high and entry 1 is returned. An empty list gives
// PlugMaterial_NoShader, which must not be used as an index.
u32 CPlugMaterial::GetShaderIndexForQuality() const
{
    if (Shaders.Count == 0)
        return PlugMaterial_NoShader;
    SPlugShaderQuality current = PlugShaderQuality_Current;
    // Works on a copy, so the global quality stays as it is. The minor counts only for major 2; an
    // entry of major 3 with a minor left in its key would rank above a current major 3, which is
    // why loading clears it.
    if (current.Major != 2)
        current.Minor = 0;
    for (u32 i = Shaders.Count; i-- > 0;)
        if (Shaders.Items[i].Quality.Packed() <= current.Packed())
            return i;
    // The lowest entry is the fallback.
    return 0;
}

// Compares nod pointers, so an entry known only by its file does not match a shader. The index is
// optional and stays untouched when nothing is found.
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
    // The references are let go before the storage that holds them is freed.
    for (SPlugMaterialShaderEntry& entry : Shaders)
        entry.Current.Set(nullptr);
    Shaders.Free();
}

// The default materials of the collision surfaces.

void PlugMaterial_CreateSurfaceDefaults()
{
    // Starting from an empty buffer keeps position and surface id equal, even when this is called
    // again.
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
    // The nods are released first, then the buffer's storage. Afterwards the count is 0 and every
    // lookup gives null.
    MwNodBuffer_ReleaseAll(SurfaceDefaults);
    SurfaceDefaults.Free();
}

u32 PlugMaterial_GetSurfaceDefaultCount()
{
    return SurfaceDefaults.Count;
}

CPlugMaterial* PlugMaterial_GetSurfaceDefault(u32 surfaceId)
{
    // The cast holds because only CPlugMaterial objects are put into the buffer. No reference is
    // added for the caller, so the pointer should not be kept past the release of the defaults.
    return surfaceId < SurfaceDefaults.Count ? static_cast<CPlugMaterial*>(SurfaceDefaults.Items[surfaceId]) : nullptr;
}

MW_DEFINE_NO_MEMBERS(CPlugMaterial);
