/*
 * Reads and writes the model block of GPU particles in four chunks, each starting with its own
 * version. Writing uses the newest layout; reading an older one converts its values into the
 * present words or leaves later words as they were. The motion chunk fills words 0 and 1, which
 * the oldest look chunk needs for its size, so motion has to be read before look. The look chunk
 * also brings in the texture, as a reference or by name. Once loading ends, the two ratio words
 * are clamped.
 */
#include "PlugParticleGpuModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugGameplayArchive.h"

namespace
{

constexpr u32 TextureLoadFlags = 7;

// Searches from the end, so "a?b?c" becomes "a?b" and "?x" becomes empty. The test with i-- ends
// the loop at index 0 without wrapping the unsigned counter.
void DropQuerySuffix(CFastStringInt& name)
{
    const u16* text = name.GetText();
    for (u32 i = name.GetLength(); i-- > 0;)
        if (text[i] == '?')
        {
            name.Truncate(i);
            return;
        }
}

} // namespace

// A non-null result carries one reference that the caller must release. The suffix is cut first,
// so the name check and the file lookup work on the same text.
CMwNod* PlugParticleGpu_LoadTextureByName(const CFastStringInt& storedName)
{
    CFastStringInt name = storedName;
    DropQuerySuffix(name);
    if (name.GetLength() == 0 || Plug_NoVisualFlag)
        return nullptr;
    if (!PlugGameplay_IsSafeRelativeName(name))
    {
        CFastString utf8;
        utf8.AppendStringInt(name);
        ClassicLog_LogLinef("[Plug] The particle texture name \"%s\" leaves the data folder: refused.",
                            utf8.GetText());
        return nullptr;
    }
    CSystemFid* fid = PlugGameplay_FidOfName(name);
    if (!fid)
        return nullptr;
    CMwNodRef loaded;
    if (!ArchiveNod_LoadBitmapFromFid(loaded, fid, TextureLoadFlags))
        return nullptr;
    CMwNod* texture = loaded.Get();
    // Without this reference the nod would depend on loaded, which goes out of scope on return.
    texture->AddRef(); // handed to the caller
    return texture;
}

CPlugParticleGpuModel::CPlugParticleGpuModel()
{
}

CPlugParticleGpuModel::~CPlugParticleGpuModel()
{
}

MW_DEFINE_CLASS(CPlugParticleGpuModel, PlugClassId_ParticleGpuModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleGpuModel,
    {0x090C6000, MwChunk_ReadWrite},
    {0x090C6001, MwChunk_ReadWrite},
    {0x090C6002, MwChunk_ReadWrite},
    {0x090C6003, MwChunk_ReadWrite});

void CPlugParticleGpuModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 0;
    SPlugGpuWords<PlugGpuModel_WordCount>& words = Model.Words;
    switch (chunkId)
    {
        case 0x090C6000: ArchiveMotion(archive); break;
        case 0x090C6001:
            version = 2;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            words.DoReals(archive, 9, 10);
            if (version >= 1)
            {
                words.DoBool(archive, 11);
                words.DoBool(archive, 12);
            }
            if (version >= 2)
                words.DoBool(archive, 13);
            break;
        case 0x090C6002: ArchiveLook(archive); break;
        case 0x090C6003:
            // This chunk has a single layout, so version stays at the 0 set above.
            if (ArchiveChunkVersion(archive, chunkId, &version))
                words.DoReals(archive, 14, 15);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugParticleGpuModel::ArchiveMotion(CClassicArchive* archive)
{
    u32 version = 6;
    if (!ArchiveChunkVersion(archive, 0x090C6000, &version))
        return;
    SPlugGpuWords<PlugGpuModel_WordCount>& words = Model.Words;
    if (version >= 4)
        words.DoReals(archive, 5, 6, 0, 1);
    else
    {
        Model.ArchivePair(archive, 5, 6);
        Model.ArchivePair(archive, 0, 1);
    }
    if (version == 0)
    {
        // Version 0 halves the sum after the pair rule: a stored (3, 1) gives 4, then 2, with the
        // ratio still 0.5. Nothing else follows in that layout.
        words.SetReal(0, words.Real(0) * 0.5f);
        return;
    }
    if (version >= 2)
        words.DoReals(archive, 3, 4);
    if (version >= 3)
        words.DoReal(archive, 2);
    if (version >= 5)
        words.DoBool(archive, 7);
    if (version >= 6)
        words.DoBool(archive, 8);
}

void CPlugParticleGpuModel::ArchiveTexture(CClassicArchive* archive, u32 version)
{
    // Before version 7 the stream has no by-name flag, so nothing may be read for it; word 38
    // keeps its value, 0 in a new block.
    if (version < 7)
    {
        PlugGameplay_DoClassRef(archive, Model.Texture, PlugClassId_Bitmap, 0x090C6002);
        return;
    }
    SPlugGpuWords<PlugGpuModel_WordCount>& words = Model.Words;
    words.DoBool(archive, PlugGpuModel_TextureByName);
    if (!words.Bits[PlugGpuModel_TextureByName])
    {
        PlugGameplay_DoClassRef(archive, Model.Texture, PlugClassId_Bitmap, 0x090C6002);
        return;
    }
    CFastStringInt name;
    if (archive->IsWriting)
        PlugGameplay_NameOfFid(Model.Texture ? Model.Texture->Fid : nullptr, name);
    archive->DoStringInt(&name);
    if (!archive->IsWriting)
    {
        CMwNod* texture = PlugParticleGpu_LoadTextureByName(name);
        // The model takes its own reference and the loader's is then released; without that
        // release the texture would never be freed. A name that gives no texture clears the
        // reference held before.
        MwNod_SetRef(Model.Texture, texture);
        if (texture)
            texture->Release();
    }
}

void CPlugParticleGpuModel::ArchiveLook(CClassicArchive* archive)
{
    u32 version = 11;
    if (!ArchiveChunkVersion(archive, 0x090C6002, &version))
        return;
    SPlugGpuWords<PlugGpuModel_WordCount>& words = Model.Words;
    words.DoReal(archive, 20);
    ArchiveTexture(archive, version);
    if (version >= 8)
    {
        words.DoBool(archive, 40);
        words.DoReal(archive, 45);
    }
    words.DoReals(archive, 21, 22);
    words.DoNat(archive, 18);
    words.DoNat(archive, 19);
    // Version 4 and later store words 25, 23 and 24. Version 3 lacks word 24, which then repeats
    // word 23, and earlier versions hold one real from which all three are derived.
    if (version >= 3)
    {
        words.DoReals(archive, 25, 23);
        if (version >= 4)
            words.DoReal(archive, 24);
        else
            words.Bits[24] = words.Bits[23];
    }
    else
    {
        f32 x = 0.0f;
        archive->DoReal(&x);
        Model.SetFadeFromOldReal(x);
    }
    words.DoReals(archive, 27, 28);
    words.DoBool(archive, 33);
    if (version >= 2)
        words.DoBool(archive, 34);
    if (version >= 5)
        words.DoBool(archive, 35);
    if (version >= 6)
    {
        words.DoBool(archive, 36);
        words.DoReal(archive, 37);
    }
    else
    {
        // Word 20 was read at the start of this chunk, and words 0 and 1 come from the motion
        // chunk.
        if (version == 0)
            Model.ScaleOldSize();
        // Set by hand, so that reading an old layout into a block already in use also ends with
        // the defaults 1 and 0.
        words.Bits[36] = 1;
        words.SetReal(37, 0.0f);
    }
    if (version >= 9)
    {
        PlugGameplay_DoClassRef(archive, Model.Nod17, MwClassId_None, 0x090C6002);
        words.DoBool(archive, 39);
        words.DoBool(archive, 41);
        words.DoBool(archive, 42);
        words.DoBool(archive, 43);
        words.DoReal(archive, 46);
    }
    if (version >= 10)
    {
        words.DoReal(archive, 26);
        words.DoBool(archive, 44);
    }
    if (version >= 11)
    {
        words.DoReal(archive, 47);
        words.DoBool(archive, 48);
    }
}

void CPlugParticleGpuModel::OnArchiveLoaded()
{
    // From motion version 4 on, ratios are read as stored, so a 1.2 becomes 0.95 here; older pairs
    // were already clamped in the pair rule.
    Model.ClampRatios();
}

MW_DEFINE_NO_MEMBERS(CPlugParticleGpuModel);
