/*
 * Keeps a shader's option words, passes of GPU programs, layer function and variant shaders, from
 * archive to use. ArchiveChunk fills the fields, converting old chunk layouts to today's bits, and
 * OnArchiveLoaded then reloads programs, checks vertex inputs against layers and marks the shader
 * dirty. ApplyParametrization lays the values of a parametrization set over those fields and
 * records the keys it asked for. GetVariant later loads or derives another shader on demand, with
 * a set pushed as the current one during the load. Most setters end in SetDirty, which calls one
 * program-wide hook; that hook, the generator files and the message context are shared by all
 * shaders and take no lock.
 */
#include "PlugShader.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "FuncShaderLayerUV.h"
#include "FuncShaders.h"
#include "MwMemberTable.h"
#include "PlugFileGPU.h"
#include "PlugFileGPUV.h"
#include "PlugMaterial.h"
#include "ParametrizationItemFlag.h"
#include "PlugMessageContext.h"
#include "PlugOptionalInput.h"
#include "PlugParamBitmap.h"
#include "PlugParamRenderState.h"
#include "PlugParamUvAnim.h"
#include "PlugShaderApply.h"
#include "PlugShaderQuality.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "SystemConfig.h"
#include "SystemConfigDisplay.h"
#include "PlugShaderOptionFormats.h"
#include "PlugShaderPass.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"

#include <algorithm>
#include <set>
#include <cstdio>
#include <cstring>

namespace
{

// SetDirty calls this when a shader goes from clean to dirty, not on each change, and passes
// ChangedContext back as the first argument.
PlugShaderChangedHook ChangedHook = nullptr;
void* ChangedContext = nullptr;
// More than messages depends on this: while it is set, OnArchiveLoaded also skips
// CheckProgramInputs and OnBlendChanged, so the derived input bits keep their archived values.
bool CompileMessagesSilenced = false;
// Borrowed files, indexed by variant. A file here has a second effect: ArchiveVariantTable no
// longer embeds that variant when writing, because it can be made again.
CSystemFid* GeneratorFiles[PlugShader_VariantCount] = {};
CPlugMessageContext* MessageContext = nullptr;

// Ids is filled from this list in parallel and read by EPlugShaderId, so the order here must
// follow the enum. A name moved or inserted here alone would shift the keys after it.
const char* const IdNames[PlugShaderId_Count] = {
    "Shadow", "PreLightV", "VSelfIllum", "VSplitIndex", "VInstancingSM3", "WaterFog", "Projector",
    "DblSideBlackBack", "Opacity", "LightOcc", "BoneCount", "FillValue", "LightFromMap", "PlaneDToAlpha",
    "CubeReflect", "VisibleMaxDist", "VisibleMinScreenHeight", "LightThroughRatioBounce", "PreLightGen",
    "PreLightGenTx", "PreLightGenTy", "PreLightGenTz", "PreLightGenSH0", "PreLightGenSprite",
    "OpacityIsDiffuseAlpha", "Layer ?", "Normal", "ImageSpaceReflectCube"};
CMwId Ids[PlugShaderId_Count];
SMwIdStaticInitHook IdsHook;

void NameIds(s32 start)
{
    Plug_NameIds(Ids, IdNames, start);
}

// Null for a null nod, for a nod without a fid and for a fid that is not a disk file, so a
// non-null result means the nod has a file of its own.
CSystemFid* OwnFileOf(const CMwNod* nod)
{
    CSystemFid* fid = nod ? nod->Fid : nullptr;
    return fid && fid->IsDiskFile() ? fid : nullptr;
}

// n must be below 32; a larger shift of a 32-bit value is undefined.
constexpr u32 Bit(u32 n)
{
    return 1u << n;
}

// Old chunks stored at most 15 in bits 2-6, and an old 30 is today's 17.
u32 LimitField2To6(u32 word)
{
    u32 v = (word >> 2) & 0x1F;
    // 30 is tested before the cap: capped first it would become 15 and never reach 17. So 30 gives
    // 17, 20 gives 15 and 9 stays 9.
    v = v == 30 ? 17 : std::min<u32>(v, 15);
    return (word & ~(0x1Fu << 2)) | v << 2;
}

// The two-bit field at bits 26-27 of a word with bit 18 set: 1 became 2, 2
// and 3 became 3.
u32 NormalizeField26(u32 word)
{
    if (!(word & PlugShaderOpt0_Group))
        return word;
    u32 v = (word >> 26) & 3;
    // Running this twice gives a different result: 1 becomes 2, and a second run would make it 3.
    // A read path must therefore apply it once to a stored word.
    if (v == 1)
        v = 2;
    else if (v == 2)
        v = 3;
    return (word & ~(3u << 26)) | v << 26;
}

// A bit of one of the two old words; word -1 means none.
struct SOldBit
{
    s8 Word;
    u8 Bit;
};

// An old chunk that carries one or two option words of an older layout.
struct SOldOptionChunk
{
    u32 ChunkId;
    // Selects the layout PlugShaderOptions_Convert decodes the words from.
    u8 Format;
    // How many words the chunk stores, 1 or 2. With 1, the second word is passed to the conversion
    // as 0.
    u8 Words;
    bool WithReal;
    bool WithNod;
    bool ReadsStateFlags;
    // A row with neither this nor ReadsStateFlags, such as 0x0900200F, leaves StateFlags as it was
    // before the chunk.
    bool ClearsStateFlags;
    // TcA says whether the texcoord field is set at all; TcB, when also set, narrows it from 0xFFF
    // to 1.
    SOldBit TcA;
    SOldBit TcB;
    // Bits forced on in OptionWord0 after the conversion, for options the old layout did not carry
    // itself.
    u32 SetBits;
};

// The row order does not matter, since rows are found by chunk id. Chunks 0x0900200B, 0x0900200C
// and 0x09002014 to 0x09002016 are not listed because ReadOldChunk decodes them by hand.
const SOldOptionChunk OldOptionChunks[] = {
    {0x09002000, 1, 1, true, false, false, true, {0, 12}, {-1, 0}, 0},
    {0x09002005, 2, 2, false, false, false, true, {1, 13}, {-1, 0}, 0},
    {0x09002008, 3, 1, false, false, false, true, {0, 15}, {-1, 0}, 0},
    {0x09002009, 4, 1, false, false, false, true, {0, 12}, {-1, 0}, 0},
    {0x0900200A, 1, 1, false, false, false, true, {0, 12}, {-1, 0}, 0},
    {0x0900200D, 5, 2, true, true, false, true, {0, 12}, {-1, 0}, 0},
    {0x0900200F, 5, 2, true, true, false, false, {0, 12}, {-1, 0}, 0},
    {0x09002010, 6, 2, true, true, true, false, {0, 12}, {1, 6}, 0},
    {0x09002011, 7, 2, true, true, true, false, {0, 11}, {0, 15}, Bit(11) | Bit(31)},
    {0x09002012, 7, 2, true, true, true, false, {0, 11}, {0, 15}, Bit(11)},
    {0x09002013, 7, 2, true, true, true, false, {0, 11}, {0, 15}, 0},
};

const SOldOptionChunk* FindOldOptionChunk(u32 chunkId)
{
    for (const SOldOptionChunk& chunk : OldOptionChunks)
        if (chunk.ChunkId == chunkId)
            return &chunk;
    return nullptr;
}

bool OldBitSet(const u32 words[2], SOldBit bit)
{
    // Word is tested first because -1 would otherwise index before the array; such a bit counts as
    // clear.
    return bit.Word >= 0 && (words[bit.Word] >> bit.Bit) & 1;
}

// Moves the archive past a value that no field keeps. Without the read, whatever follows in the
// chunk would be taken from the wrong position.
void ReadIgnoredReal(CClassicArchive* archive)
{
    f32 ignored = 0;
    archive->DoReal(&ignored);
}

void ReadIgnoredNod(CClassicArchive* archive)
{
    // A reading archive gives the nod to this local reference, which drops it on return; a writing
    // archive stores an empty reference.
    CMwNodRef ignored;
    archive->DoNodRef(ignored.Nod);
}

// A nod reference that keeps only a nod of the class (or none).
void DoTypedNodRef(CClassicArchive* archive, CMwNodRef& ref, u32 classId)
{
    // The nod is read in full before its class is tested, so a rejected nod still leaves the
    // archive at the right position.
    archive->DoNodRef(ref.Nod);
    if (!archive->IsWriting && ref.Get() && !ref.Get()->IsA(classId))
        ref.Set(nullptr);
}

} // namespace

CMwId PlugShader_GetId(EPlugShaderId which)
{
    // An index outside the table gives a default id instead of reading past the end.
    return which < PlugShaderId_Count ? Ids[which] : CMwId();
}

void PlugShader_InstallIds()
{
    Plug_InstallIdHook(IdsHook, &NameIds);
}

CPlugMessageContext* PlugShader_GetMessageContext()
{
    return MessageContext;
}

void PlugShader_SetMessageContext(CPlugMessageContext* context)
{
    MessageContext = context;
}

void PlugShader_SetChangedHook(PlugShaderChangedHook hook, void* context)
{
    // There is one hook for the whole program: a second call replaces the first, and null turns
    // the calls off.
    ChangedHook = hook;
    ChangedContext = context;
}

bool PlugShader_CompileMessagesSilenced()
{
    return CompileMessagesSilenced;
}

void PlugShader_SetCompileMessagesSilenced(bool silenced)
{
    CompileMessagesSilenced = silenced;
}

bool PlugShader_IsVariantDerivable(u32 index)
{
    // These indices need no generator file in DeriveVariant: 1, 2 and 5 come from the shader's own
    // file and 10 from the file of variant 6. Keep the two in step, because ArchiveVariantTable
    // does not embed a variant listed here and one that cannot be derived would be lost on saving.
    return index == 1 || index == 2 || index == 5 || index == 10;
}

CSystemFid* PlugShader_GetGeneratorFile(u32 index)
{
    return index < PlugShader_VariantCount ? GeneratorFiles[index] : nullptr;
}

void PlugShader_SetGeneratorFile(u32 index, CSystemFid* fid)
{
    if (index < PlugShader_VariantCount)
        GeneratorFiles[index] = fid;
}

CPlugShader::CPlugShader()
{
}

CPlugShader::~CPlugShader()
{
    SetFunction(nullptr);
    RemoveAllPasses();
    // Runs after the function and the passes are gone and during destruction, so virtual calls
    // made on the shader from the callback reach this class's versions, not those of a derived
    // class.
    if (DestroyContext && DestroyCallback)
        DestroyCallback(DestroyContext, this);
}

MW_DEFINE_CLASS(CPlugShader, PlugClassId_Shader, MwClass_Abstract);

// Read-only chunks are accepted from older files, while the data they carried is now written by
// the read-write ones: the distance of 0x0900201A, for instance, now goes out in 0x0900201B.
// Changing the layout of a read-only chunk breaks files that already contain it.
MW_DEFINE_CHUNKS(CPlugShader,
    {0x09002000, MwChunk_ReadOnly},
    {0x09002001, MwChunk_ReadOnly},
    {0x09002002, MwChunk_ReadOnly},
    {0x09002003, MwChunk_ReadOnly},
    {0x09002004, MwChunk_ReadOnly},
    {0x09002005, MwChunk_ReadOnly},
    {0x09002006, MwChunk_ReadOnly},
    {0x09002007, MwChunk_ReadWrite},
    {0x09002008, MwChunk_ReadOnly},
    {0x09002009, MwChunk_ReadOnly},
    {0x0900200A, MwChunk_ReadOnly},
    {0x0900200B, MwChunk_ReadOnly},
    {0x0900200C, MwChunk_ReadOnly},
    {0x0900200D, MwChunk_ReadOnly},
    {0x0900200E, MwChunk_ReadOnly},
    {0x0900200F, MwChunk_ReadOnly},
    {0x09002010, MwChunk_ReadOnly},
    {0x09002011, MwChunk_ReadOnly},
    {0x09002012, MwChunk_ReadOnly},
    {0x09002013, MwChunk_ReadOnly},
    {0x09002014, MwChunk_ReadOnly},
    {0x09002015, MwChunk_ReadOnly},
    {0x09002016, MwChunk_ReadOnly},
    {0x09002017, MwChunk_ReadOnly},
    {0x09002018, MwChunk_ReadWrite},
    {0x09002019, MwChunk_ReadOnly},
    {0x0900201A, MwChunk_ReadOnly},
    {0x0900201B, MwChunk_ReadWrite},
    {0x0900201C, MwChunk_ReadWrite},
    {0x0900201D, MwChunk_ReadWrite},
    {0x0900201E, MwChunk_ReadWrite},
    {0x0900201F, MwChunk_ReadWrite},
    {0x09002020, MwChunk_ReadWrite});

void CPlugShader::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The value held before ArchiveChunkVersion is the version a chunk is written with. It is 0
    // unless the case raises it, as 0x0900201C and 0x0900201E do.
    u32 version = 0;
    switch (chunkId)
    {
        // These five chunks are accepted without reading anything or changing a field.
        case 0x09002001:
        case 0x09002002:
        case 0x09002003:
        case 0x09002004:
        case 0x09002006:
            break;
        case 0x09002007:
            ArchivePasses(archive);
            break;
        // The older form of two of today's chunks in one: the passes, followed directly by the
        // variants as plain nod references.
        case 0x0900200E:
            ArchivePasses(archive);
            ReadOldVariantList(archive, false);
            break;
        case 0x09002017:
            archive->DoNodRef(AuxNod.Nod);
            break;
        case 0x09002018:
            archive->DoNat32(&AuxWord);
            break;
        case 0x09002019:
            ReadOldVariantList(archive, true);
            break;
        case 0x0900201A:
            archive->DoReal(&VisibleMaxDist);
            break;
        case 0x0900201B:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoReal(&VisibleMaxDist);
            archive->DoReal(&VisibleMinScreenHeight);
            break;
        case 0x0900201C:
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNodRef(AuxNod.Nod);
            // Version 1 stores the linked file itself, and version 0 stored the nod.
            if (version >= 1)
            {
                archive->DoFid(&LinkedFile);
                break;
            }
            archive->DoNodRef(LinkedNod.Nod);
            // LoadLinkedNod works from LinkedFile, so a version 0 link is turned into its file
            // here. A nod without a disk file stays in LinkedNod alone and is not loaded again.
            if (CSystemFid* fid = OwnFileOf(LinkedNod.Get()))
                LinkedFile = fid;
            break;
        case 0x0900201D:
            archive->DoNat32(&InputCheckWord);
            break;
        case 0x0900201E:
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&OptionWord2);
            // Version 0 did not carry the three four-bit fields at bits 17 to 28. They start at 15
            // each, the same as SetOptionFields17To28(15, 15, 15).
            if (!archive->IsWriting && version == 0)
                OptionWord2 |= 0xFFFu << 17;
            break;
        case 0x0900201F:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            ArchiveVariantTable(archive);
            break;
        case 0x09002020:
        {
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&OptionWord0);
            archive->DoNat32(&OptionWord1);
            // Holds a place in the layout: 1.0 is written, and the value read back is dropped. The
            // nod after it is treated the same way.
            f32 one = 1.0f;
            archive->DoReal(&one);
            ReadIgnoredNod(archive);
            // A bit tied to the display configuration does not belong in
            // the file.
            u16 flags = StateFlags;
            // The bit is removed from the local copy, so saving does not change the live shader:
            // 0x1101 is stored as 0x1001. OnArchiveLoaded sets the bit again from the display in
            // use.
            if (archive->IsWriting && ((AuxWord >> 6) & 0xFF) == 1)
                flags &= u16(~0x100u);
            archive->DoNat16(&flags);
            // Writing, the object keeps its own value.
            if (!archive->IsWriting)
                StateFlags = flags;
            break;
        }
        default:
            // Old layouts are decoded for reading alone; a writing archive and ids outside the
            // range go to the base class.
            if (chunkId >= 0x09002000 && chunkId <= 0x0900201A && !archive->IsWriting)
                ReadOldChunk(archive, chunkId);
            else
                Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Brings an old chunk to today's OptionWord0, OptionWord1 and StateFlags. Chunks described by the
// table share one path, and the rest are decoded case by case below.
void CPlugShader::ReadOldChunk(CClassicArchive* archive, u32 chunkId)
{
    if (const SOldOptionChunk* old = FindOldOptionChunk(chunkId))
    {
        // Zeroed so that a one-word chunk converts with a second word of 0.
        u32 words[2] = {};
        for (u32 i = 0; i < old->Words; i++)
            archive->DoNat32(&words[i]);
        // The real, the nod and the state flags follow the words in this order in the file, so
        // these steps cannot be swapped.
        if (old->WithReal)
            ReadIgnoredReal(archive);
        if (old->WithNod)
            ReadIgnoredNod(archive);
        if (old->ReadsStateFlags)
            archive->DoNat16(&StateFlags);
        if (old->ClearsStateFlags)
            StateFlags = 0;
        PlugShaderOptions_Convert(old->Format, words[0], words[1], OptionWord0, OptionWord1);
        // Must follow the conversion, which writes OptionWord0 and would otherwise discard these
        // bits.
        OptionWord0 |= old->SetBits;
        // The texcoord field: none, one set, or all of them.
        u32 tc = 0;
        // For 0x09002010, bit 12 of the first word set gives 1 if bit 6 of the second word is also
        // set, else 0xFFF. Rows whose TcB has word -1 give 0xFFF whenever TcA is set, and a clear
        // TcA gives 0.
        if (OldBitSet(words, old->TcA))
            tc = OldBitSet(words, old->TcB) ? 1 : 0xFFF;
        OptionWord1 = (OptionWord1 & ~(0xFFFu << 4)) | tc << 4;
        OptionWord0 = NormalizeField26(OptionWord0);
        return;
    }
    u32 word = 0;
    switch (chunkId)
    {
        case 0x0900200B:
        {
            u32 unused = 0;
            archive->DoNat32(&word);
            // The second word is read just to keep the position; OptionWord1 keeps its value in
            // this case.
            archive->DoNat32(&unused);
            ReadIgnoredReal(archive);
            OptionWord0 = NormalizeField26((LimitField2To6(word) & ~Bit(9)) | Bit(11));
            StateFlags = 0;
            break;
        }
        case 0x0900200C:
            archive->DoNat32(&word);
            ReadIgnoredReal(archive);
            ReadIgnoredNod(archive);
            StateFlags = 0;
            // Unlike 0x0900200B, this chunk's field at bits 2 to 6 is cleared, not limited, and
            // bit 9 is kept.
            OptionWord0 = NormalizeField26((word & ~(0x1Fu << 2)) | Bit(11));
            break;
        case 0x09002014:
        case 0x09002015:
        case 0x09002016:
            archive->DoNat32(&word);
            archive->DoNat32(&OptionWord1);
            ReadIgnoredReal(archive);
            ReadIgnoredNod(archive);
            archive->DoNat16(&StateFlags);
            OptionWord0 = LimitField2To6(word);
            // Of these three chunks, just 0x09002014 has the older numbering at bits 26 and 27.
            // Normalizing the other two would turn a valid 1 into 2.
            if (chunkId == 0x09002014)
                OptionWord0 = NormalizeField26(OptionWord0);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

bool CPlugShader::PassesNeedSaving() const
{
    // Passes whose programs are all generated from a fixed stage are made
    // again from it; only a program of a file needs the passes saved.
    for (u32 i = 0; i < PassCount; i++)
        for (u32 slot = 0; slot < 2; slot++)
            if (const CPlugFileGPU* program = Passes[i]->GetProgram(slot))
                if (program->FixedStageName.GetLength() == 0)
                    return true;
    return false;
}

// Writes or reads the layer function, the pass count, the passes and one closing nod reference.
// Reading replaces the function and the passes the shader had.
void CPlugShader::ArchivePasses(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        archive->DoNodRef(Function.Nod);
        // When each program comes from a fixed stage the count is written as 0, and the file then
        // holds no passes at all.
        const u32 count = PassesNeedSaving() ? PassCount : 0;
        archive->WriteNat32(count);
        for (u32 i = 0; i < count; i++)
        {
            CMwNod* pass = Passes[i];
            archive->DoNodPtr(&pass);
        }
        // An empty reference closes the list. The reader consumes it after its loop, so the two
        // sides must change together.
        CMwNod* none = nullptr;
        archive->DoNodPtr(&none);
        return;
    }
    CMwNodRef function;
    DoTypedNodRef(archive, function, PlugClassId_FuncShader);
    SetFunction(function.Get());
    // The old passes go before the count is read, so a bad count leaves the shader with no passes
    // instead of stale ones.
    RemoveAllPasses();
    u32 count = 0;
    if (!PlugArchive_ReadFixedCount(archive, &count, 4, PlugShader_MaxPasses, "shader passes"))
        return;
    for (u32 i = 0; i < count; i++)
    {
        CMwNodRef read;
        DoTypedNodRef(archive, read, PlugClassId_ShaderPass);
        CPlugShaderPass* pass = static_cast<CPlugShaderPass*>(read.Get());
        // An Owner already set means the pass belongs to another shader or appeared earlier in
        // this same list. Skipped passes leave no gap: PassCount moves on for accepted ones alone,
        // so it can end below count.
        if (!pass || pass->Owner)
            continue; // a pass has one shader
        // Passes holds plain pointers, so the reference is counted by hand here and given back in
        // RemoveAllPasses or SetPassProgram.
        pass->AddRef();
        pass->SetOwner(this, PassCount);
        Passes[PassCount++] = pass;
    }
    ReadIgnoredNod(archive);
}

// Each entry is a file, or, when there is no file, a flag followed by the embedded shader if the
// flag is 1. The entry count comes first, so a table of another length can still be read.
void CPlugShader::ArchiveVariantTable(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(PlugShader_VariantCount);
        for (u32 i = 0; i < PlugShader_VariantCount; i++)
        {
            archive->DoFid(&VariantFiles[i]);
            if (VariantFiles[i])
                continue;
            // Only a variant that cannot be made again is embedded.
            u32 embedded = PlugShader_IsVariantDerivable(i) || GeneratorFiles[i] ? 0 : 1;
            // The flag is written even when it is 0, since the reader expects one after each empty
            // file. A variant that is left out is made again on demand by GetVariant.
            archive->DoBool(&embedded);
            if (embedded)
                archive->DoNodRef(Variants[i].Nod);
        }
        return;
    }
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    for (u32 i = 0; i < count; i++)
    {
        CSystemFid* fid = nullptr;
        archive->DoFid(&fid);
        CMwNodRef variant;
        if (!fid)
        {
            u32 embedded = 0;
            archive->DoBool(&embedded);
            if (embedded)
                DoTypedNodRef(archive, variant, PlugClassId_Shader);
        }
        // Entries beyond today's table have been read by this point and are then dropped, so a
        // longer table loads without upsetting what follows it.
        if (i >= PlugShader_VariantCount)
            continue;
        VariantFiles[i] = fid;
        // A shader that held a counted reference to itself would never be freed, so a variant
        // equal to this shader is stored as none. GetVariant finds that case again by comparing
        // files.
        Variants[i].Set(variant.Get() == this ? nullptr : variant.Get());
    }
}

// Reads the two older variant lists. With byFileForm an entry is a file or, failing that, a nod;
// without it an entry is always a nod. Neither has the flag that ArchiveVariantTable writes.
void CPlugShader::ReadOldVariantList(CClassicArchive* archive, bool byFileForm)
{
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    for (u32 i = 0; i < count; i++)
    {
        CSystemFid* fid = nullptr;
        if (byFileForm)
            archive->DoFid(&fid);
        CMwNodRef variant;
        if (!fid)
            DoTypedNodRef(archive, variant, PlugClassId_Shader);
        if (i >= PlugShader_VariantCount)
            continue;
        // The nod form names no file, so the file is taken from the nod that was loaded.
        if (!byFileForm)
            fid = OwnFileOf(variant.Get());
        VariantFiles[i] = fid;
        Variants[i].Set(variant.Get() == this ? nullptr : variant.Get());
    }
}

// Wraps the shader in a temporary material and saves that. A failed save is logged and not
// reported to the caller.
void CPlugShader::SaveInContainer(const CFastStringInt& fileName)
{
    CPlugMaterial* material = new CPlugMaterial(this);
    // Holds the material for the length of the save; the Release at the end gives this reference
    // back.
    material->AddRef();
    if (!ArchiveNod_SaveToFileName(fileName, material, nullptr, 8, 7, 1))
    {
        CFastString name;
        name.AppendStringInt(fileName);
        ClassicLog_LogLinef("[Plug] The shader could not be saved as \"%s\".", name.GetText());
    }
    material->Release();
}

bool CPlugShader::IsLayered() const
{
    return false;
}

// The id is made from the layer's text, so a search by id and a search by text agree on the names.
void CPlugShader::GetLayerNameId(u32 index, CMwId* out) const
{
    CFastString name;
    GetLayerNameText(index, &name);
    out->SetName(name.GetText(), name.GetLength());
}

u32 CPlugShader::QueryTwoPassBlend(u32, u32*, u32*)
{
    // The base class answers 0 and leaves the two outputs untouched, so a caller must test the
    // result before using them.
    return 0;
}

namespace
{

// A named value of the set: looked up, and recorded as used either way.
CSystemParamSwitch LookupNamedValue(const CSystemParametrization* current, CSystemParametrization* used,
                                    EPlugShaderId key)
{
    // The probe starts at 0, the value that stands for a key the set does not have. Callers
    // therefore cannot tell a missing key from one stored as 0.
    CSystemParamSwitch probe(PlugShader_GetId(key).Value, 0);
    if (current)
        current->FindEntry(probe);
    if (used)
        used->AddEntry(&probe);
    return probe;
}

// Replaces the masked bits and keeps the others: word 1100, from 0010 and mask 0110 give 1010 in
// binary.
u32 CopyBits(u32 word, u32 from, u32 mask)
{
    return (word & ~mask) | (from & mask);
}

} // namespace

// The flags of the entry say which options it carries, and values sit at the same bit positions in
// ValueA and ValueB as in the option words, so they are copied without shifting.
void CPlugShader::ApplyRenderStateEntry(const CPlugParamRenderState& state)
{
    // These writes follow the material's state and do not mark the shader
    // dirty: the load that applies them rebuilds it anyway.
    const u32 flags = state.Flags;
    // Bits outside StateMask keep their value: StateFlags 0x1005 with mask 0x0004 and values 0
    // becomes 0x1001.
    if ((flags & Bit(0)) && state.StateMask != 0)
        StateFlags = u16((StateFlags & ~state.StateMask) | (state.StateValues & state.StateMask));
    // This option and the next two are written whenever an entry is present, so a clear flag
    // switches the option off. The options further down are left alone when their flag is clear.
    OptionWord1 = CopyBits(OptionWord1, (flags & Bit(1)) ? Bit(16) : 0, Bit(16));
    AuxWord = CopyBits(AuxWord, (flags & Bit(29)) ? Bit(1) : 0, Bit(1));
    OptionWord2 = CopyBits(OptionWord2, (flags & Bit(30)) ? Bit(15) : 0, Bit(15));
    if (flags & Bit(28))
        OptionWord0 = CopyBits(OptionWord0, state.ValueA, 0x7Fu << 19);
    if (state.Flags2 & Bit(15))
    {
        // The sign of a five-bit signed field: -1 is stored as 31.
        const s32 field = s32((state.ValueA >> 2) & 0x1F);
        const s32 value = field & 0x10 ? field - 32 : field;
        // The size is dropped and just the sign kept: 28 stands for -4 and is stored as 31, 5 is
        // stored as 1, and 0 stays 0.
        const u32 sign = value < 0 ? 31 : value > 0 ? 1 : 0;
        OptionWord0 = (OptionWord0 & ~(0x1Fu << 2)) | sign << 2;
    }
    static const struct
    {
        u32 FlagBit, OptionBit;
    } valueABits[] = {{2, 10}, {3, 13}, {5, 30}, {6, 9}, {7, 31}};
    // FlagBit decides whether the option is copied, and OptionBit is its position in both ValueA
    // and OptionWord0.
    for (const auto& b : valueABits)
        if (flags & Bit(b.FlagBit))
            OptionWord0 = CopyBits(OptionWord0, state.ValueA, Bit(b.OptionBit));
    if (flags & Bit(4))
        OptionWord1 = CopyBits(OptionWord1, state.ValueB, 0xFFFu << 4);
    if (flags & Bit(9))
        OptionWord1 = CopyBits(OptionWord1, state.ValueB, Bit(18));
}

// Applies the set in current and adds the keys it looked up to used, found or not. Any of the
// three pointers may be null: without current the defaults apply, and without used or dependencies
// nothing is recorded there.
void CPlugShader::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                                       CFastBuffer<SFileDependency>* dependencies)
{
    CPlugParamRenderState state;
    if (current)
        current->FindEntry(state);
    // Recorded even when the lookup found nothing, so used also shows that the shader asks for
    // this entry.
    if (used)
        used->AddEntry(&state);
    if (state.IsPresent())
        ApplyRenderStateEntry(state);

    const u32 fill = LookupNamedValue(current, used, PlugShaderId_FillValue).Value;
    SetOptionBit17(fill != 0);
    // A nonzero fill puts 2 in bits 26 and 27, 63 in bits 19 to 25, and sets bit 28, plus bit 29
    // unless bit 8 is on. A zero fill clears bit 17 and leaves this group as it was.
    if (fill != 0)
        SetOptionGroup18To29(false, 2, 63, true, true);

    const struct
    {
        EPlugShaderId Key;
        f32* Field;
    } reals[] = {{PlugShaderId_VisibleMaxDist, &VisibleMaxDist},
                 {PlugShaderId_VisibleMinScreenHeight, &VisibleMinScreenHeight},
                 {PlugShaderId_LightThroughRatioBounce, &LightThroughRatioBounce}};
    for (const auto& r : reals)
    {
        const f32 value = LookupNamedValue(current, used, r.Key).GetReal();
        // 0 is taken as "not given", so a set can replace one of these three values but cannot
        // force it to 0.
        if (value != 0.0f)
            *r.Field = value;
    }

    ApplyUvAnimations(current, used);

    if (!dependencies)
        return;
    for (u32 p = 0; p < PassCount; p++)
        for (u32 slot = 0; slot < PlugShaderPass_SlotCount; slot++)
        {
            CPlugFileGPU* program = Passes[p]->GetProgram(slot);
            CSystemFid* file = program ? program->Fid : nullptr;
            if (!file)
                continue;
            // The second member is false for the file of a program and true for the shader's own
            // file, added after the loop.
            dependencies->Add(SFileDependency{file, false});
            if (file->ParamSet && used)
                PlugOptionalInput_AddSkipsFromUses(*file->ParamSet, *used, Passes[p]->SlotParams[slot], true);
        }
    if (Fid)
        dependencies->Add(SFileDependency{Fid, true});
}

s32 CPlugShader::GetLayerTexCoord(u32) const
{
    // -1 means that the layer uses no texcoord set; CheckLayerTexCoords leaves such a layer alone.
    return -1;
}

void CPlugShader::SetLayerTexCoord(u32, s32)
{
}

u32 CPlugShader::GetLayerCoordClass(u32) const
{
    return 0;
}

namespace
{

constexpr u32 TexCoordSets = 8;

u32 TexCoordField(u32 word, u32 set)
{
    // Two bits per set from bit 11 up: set 0 is at bits 11 and 12, set 7 at bits 25 and 26. A
    // field of 0 means the set is unused.
    return (word >> (11 + 2 * set)) & 3;
}

// The number of texcoord sets a vertex input mask covers, counted from the
// top: every unused set above the last used one is not covered.
u32 CoveredTexCoordSets(u32 word)
{
    // Gaps below the last used set are counted: with sets 0 and 2 in use the result is 3, and with
    // none it is 0.
    u32 n = TexCoordSets;
    while (n > 0 && TexCoordField(word, n - 1) == 0)
        n--;
    return n;
}

// Sets 7 downward that are in use, cleared again; set 0 always stays.
u32 ClearTopTexCoordRun(u32 word)
{
    // Stops at the first unused set: with 0, 1, 5, 6 and 7 in use, 7, 6 and 5 are cleared while 0
    // and 1 stay.
    for (u32 set = TexCoordSets - 1; set >= 1 && TexCoordField(word, set) != 0; set--)
        word &= ~(3u << (11 + 2 * set));
    return word;
}

// Slot 0 is the vertex slot. A null pass, an empty slot and a program of another class all give
// null.
CPlugFileGPUV* VertexProgramOf(const CPlugShaderPass* pass)
{
    CPlugFileGPU* program = pass ? pass->GetProgram(0) : nullptr;
    return program && program->IsA(PlugClassId_FileGPUV) ? static_cast<CPlugFileGPUV*>(program) : nullptr;
}

bool HasDefine(const CPlugFileGPU* program, const char* name, bool prefix)
{
    if (!program)
        return false;
    const size_t length = std::strlen(name);
    for (const SGpuDefine& define : program->GetDefines())
    {
        // A define whose id has no text is passed over, since neither comparison accepts null.
        const char* text = define.Name.GetName();
        if (text && (prefix ? std::strncmp(text, name, length) == 0 : std::strcmp(text, name) == 0))
            return true;
    }
    return false;
}

} // namespace

// Some programs remap or synthesize their texcoords, so a differing count is expected of them and
// not reported. Needs a first pass; the caller has one, because vertex is that pass's own program.
bool CPlugShader::IsTexCoordMismatchExcused(const CPlugFileGPUV* vertex) const
{
    constexpr u32 VHlslClassId = 0x09074000u;
    if (vertex->IsA(VHlslClassId) &&
        (HasDefine(vertex, "InputTc_", true) || HasDefine(vertex, "FakePerspective", false)))
        return true;
    return HasDefine(Passes[0]->GetProgram(1), "ILightInput", false);
}

// Rebuilds the derived input state from scratch: the texcoord count in bits 0 to 3 of OptionWord1,
// bit 0 of OptionWord2, and the vertex input mask in OptionWord3. It must run again whenever a
// vertex program changes, as SetPassProgram does.
void CPlugShader::CheckProgramInputs(CPlugMessageContext* report)
{
    OptionWord1 &= ~0xFu;
    OptionWord2 &= ~Bit(0);
    OptionWord3 = 1;
    bool implicit = false;
    for (u32 p = 0; p < PassCount; p++)
    {
        CPlugFileGPUV* vertex = VertexProgramOf(Passes[p]);
        if (!vertex)
            continue;
        // InputFlags is read straight after this, so a program not yet compiled is compiled first.
        if (!vertex->GetCompiled())
            vertex->Compile(0, report, 0);
        const u32 flags = vertex->InputFlags;
        if (vertex->InstanceMask != 0)
        {
            OptionWord2 |= Bit(0);
            // Inputs fed per instance are taken out of the mask: flags 0x2801 with an instance
            // mask of 0x2000 leave 0x0801. Bit 0 of OptionWord2 records this and later switches
            // off the count comparison.
            OptionWord3 = (OptionWord3 | flags) & ~vertex->InstanceMask;
        }
        else if (flags & Bit(0))
        {
            OptionWord3 |= flags;
            // With set 7 in use, the run of used sets from the top down is removed from the mask
            // and handled like the instance inputs above.
            if (TexCoordField(flags, TexCoordSets - 1) != 0)
            {
                OptionWord3 = ClearTopTexCoordRun(OptionWord3);
                OptionWord2 |= Bit(0);
            }
        }
        else
        {
            // Flags without bit 0 do not describe the inputs fully, so the layout comes from
            // elsewhere and the count comparison in CheckLayerTexCoords is skipped.
            implicit = true;
            u32 declared = 0;
            if (OptionWord1 & (3u << 28))
                OptionWord3 = flags;
            else if (PlugFileGPUV_InputDeclaration(&declared, *vertex))
                OptionWord3 |= declared;
        }
    }
    // Taken after the loop, because the mask must hold the inputs of all passes before its sets
    // can be counted.
    const u32 n = CoveredTexCoordSets(OptionWord3);
    CPlugFileGPUV* vertex0 = VertexProgramOf(GetPass(0));
    if (GetInputLayerCount() != 0 || vertex0)
        CheckLayerTexCoords(vertex0, n, implicit, report);
    // Bit 20 is on by default. It goes off when the mask has bits 0 and 5 and the first vertex
    // program uses either of the two engine constants.
    OptionWord1 |= Bit(20);
    if ((OptionWord3 & Bit(0)) && (OptionWord3 & Bit(5)) && vertex0 &&
        (vertex0->UsesEngineConstant(41, 3) || vertex0->UsesEngineConstant(42, 3)))
        OptionWord1 &= ~Bit(20);
}

// Brings the layers' texcoord sets and the vertex input mask into agreement. Without a vertex
// program the layers decide the mask; with one, the program's count n wins and layers beyond it
// are moved.
void CPlugShader::CheckLayerTexCoords(const CPlugFileGPUV* vertex0, u32 n, bool implicit,
                                      CPlugMessageContext* report)
{
    const u32 layers = GetLayerCount();
    for (u32 i = 0; i < layers; i++)
    {
        const u32 coordClass = GetLayerCoordClass(i);
        if (!vertex0 && (coordClass == 2 || coordClass == 3))
            OptionWord3 |= Bit(6);
        const s32 t = GetLayerTexCoord(i);
        // The count was cleared by CheckProgramInputs and grows to cover the highest set used: a
        // layer on set 4 raises a count of 2 to 5.
        if (t >= 0 && u32(t) >= GetTexCoordCount())
            SetTexCoordCount(u32(t) + 1);
    }
    if (!vertex0)
    {
        // Marks each set below the count as in use with the value 1: a count of 3 sets bits 11, 13
        // and 15. The second test is needed because the count can reach 15 while the mask has room
        // for 8 sets.
        for (u32 set = 0; set < GetTexCoordCount() && set < TexCoordSets; set++)
            OptionWord3 = (OptionWord3 & ~(3u << (11 + 2 * set))) | 1u << (11 + 2 * set);
        return;
    }
    const u32 count = GetTexCoordCount();
    if (layers && !implicit && !(InputCheckWord & Bit(0)) && !(OptionWord2 & Bit(0)) && count != n)
    {
        if (!IsTexCoordMismatchExcused(vertex0) && report)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "Shader TexCoordCount (%u) does not match vertex shader (%u)", count, n);
            report->ReportError(true).Append(text);
        }
        for (u32 i = 0; i < layers; i++)
        {
            const s32 t = GetLayerTexCoord(i);
            // Layers past the program's sets, or on the shader's last set, move to the program's
            // last one. With count 4 and n 2, sets 2 and 3 become 1; with count 2 and n 4, set 1
            // becomes 3. With n 0 they become -1, which means none.
            if (t != -1 && (t >= s32(n) || t == s32(count) - 1))
                SetLayerTexCoord(i, s32(n) - 1);
        }
    }
    SetTexCoordCount(n);
}

void CPlugShader::SetTexCoordCount(u32 count)
{
    // Four bits hold the count: a layer index beyond them must not spill
    // into the option bits above.
    OptionWord1 = (OptionWord1 & ~0xFu) | std::min<u32>(count, 15);
}

void CPlugShader::OnBlendChanged()
{
    u32 src = 0, dst = 0;
    GetBlendFactors(&src, &dst);
    const bool alphaBlend = src == 4 && dst == 5;
    // Bits 13 and 14 survive with bit 8 on if the blend pair is 4 and 5 or bit 19 of OptionWord1
    // is set. Nothing is marked dirty here; OnArchiveLoaded does so after this call.
    if ((OptionWord0 & PlugShaderOpt0_Bit8) && !alphaBlend && !(OptionWord1 & Bit(19)))
        OptionWord0 &= ~(Bit(13) | Bit(14));
}

// The base pair of 1 and 0 never counts as alpha blending in OnBlendChanged.
void CPlugShader::GetBlendFactors(u32* src, u32* dst) const
{
    *src = 1;
    *dst = 0;
}

bool CPlugShader::CanSetVertexProgram(u32, CPlugFileGPU*)
{
    return true;
}

bool CPlugShader::CanSetPixelProgram(u32, CPlugFileGPU*)
{
    return true;
}

void CPlugShader::SetDirty(bool dirty, bool rebuild)
{
    // The rebuild bit follows the latest call, even when the dirty bit does not change and the
    // function returns early below.
    OptionWord0 = rebuild ? OptionWord0 | PlugShaderOpt0_Rebuild : OptionWord0 & ~PlugShaderOpt0_Rebuild;
    const bool wasDirty = (OptionWord0 & PlugShaderOpt0_Dirty) != 0;
    if (wasDirty == dirty)
        return;
    OptionWord0 = dirty ? OptionWord0 | PlugShaderOpt0_Dirty : OptionWord0 & ~PlugShaderOpt0_Dirty;
    // Several setters in a row on a shader that is already dirty produce one call to the hook, so
    // the hook must not count changes.
    if (dirty && ChangedHook)
        ChangedHook(ChangedContext, this);
}

void CPlugShader::SetOptionField2To6(u8 value)
{
    OptionWord0 = (OptionWord0 & ~(0x1Fu << 2)) | u32(value & 0x1F) << 2;
    SetDirty(true, true);
}

void CPlugShader::SetOptionBit10(bool on)
{
    if (((OptionWord0 & Bit(10)) != 0) == on)
        return;
    OptionWord0 ^= Bit(10);
    SetDirty(true, true);
}

void CPlugShader::SetOptionBit12(bool on)
{
    // Unlike the neighbouring setters this one does not mark the shader dirty; a caller that needs
    // a rebuild must ask for it.
    OptionWord0 = on ? OptionWord0 | Bit(12) : OptionWord0 & ~Bit(12);
}

void CPlugShader::SetOptionBits13To14(bool bit13, bool bit14)
{
    OptionWord0 = (OptionWord0 & ~(Bit(13) | Bit(14))) | (bit13 ? Bit(13) : 0) | (bit14 ? Bit(14) : 0);
    SetDirty(true, true);
}

void CPlugShader::SetOptionBit17(bool on)
{
    if (((OptionWord1 & Bit(17)) != 0) == on)
        return;
    OptionWord1 ^= Bit(17);
    SetDirty(true, true);
}

void CPlugShader::SetOptionBits4To15(u32 value)
{
    // The same twelve-bit field that ReadOldChunk fills from the old texcoord bits. Higher bits of
    // value are cut off, and the shader is not marked dirty.
    OptionWord1 = (OptionWord1 & ~(0xFFFu << 4)) | (value & 0xFFF) << 4;
}

void CPlugShader::SetOptionGroup18To29(bool flag, u32 a, s8 value, bool c, bool d)
{
    // Seven bits could hold -64, but the range is kept symmetric at -63 to 63.
    const s32 clamped = std::clamp<s32>(value, -63, 63);
    u32 word = OptionWord0 & ~(0xFFFu << 18);
    // The value is stored in seven-bit two's complement: -5 becomes 123, which
    // GetOptionValue19To25 turns back into -5.
    word |= (flag ? Bit(18) : 0) | (u32(clamped) & 0x7F) << 19 | (a & 3) << 26 | (c ? Bit(28) : 0);
    // Bit 29 is refused while bit 8 is on; it was cleared with the rest of the group, so it then
    // stays off.
    if (d && !(OptionWord0 & PlugShaderOpt0_Bit8))
        word |= Bit(29);
    OptionWord0 = word;
    // Only ever switched on here: a later call with flag false leaves bit 29 of OptionWord2 set.
    if (flag)
        OptionWord2 |= Bit(29);
    SetDirty(true, true);
}

s32 CPlugShader::GetOptionValue19To25() const
{
    const u32 field = (OptionWord0 >> 19) & 0x7F;
    // Bit 6 of the field is its sign, so values from 64 up have 128 taken off.
    return field & 0x40 ? s32(field) - 128 : s32(field);
}

void CPlugShader::SetOptionFields17To28(u8 a, u8 b, u8 c)
{
    // The fields sit at bits 17, 21 and 25: (3, 15, 15) gives 0x1FE60000. Comparing them first
    // avoids a rebuild when nothing changes.
    const u32 fields = u32(a & 0xF) << 17 | u32(b & 0xF) << 21 | u32(c & 0xF) << 25;
    if ((OptionWord2 & (0xFFFu << 17)) == fields)
        return;
    OptionWord2 = (OptionWord2 & ~(0xFFFu << 17)) | fields;
    SetDirty(true, true);
}

void CPlugShader::SetRenderFlags(u16 flags)
{
    StateFlags = flags;
}

s32 CPlugShader::FindLayerIndexByText(const CFastString& name) const
{
    // Returns the first of several layers with the same name, or -1. The lengths are compared
    // first because std::equal reads as many characters from name as the layer's text has.
    const u32 count = GetLayerCount();
    for (u32 i = 0; i < count; i++)
    {
        CFastString text;
        GetLayerNameText(i, &text);
        if (text.GetLength() == name.GetLength() &&
            std::equal(text.GetText(), text.GetText() + text.GetLength(), name.GetText()))
            return s32(i);
    }
    return -1;
}

s32 CPlugShader::FindLayerIndexByName(const CMwId& name) const
{
    const u32 count = GetLayerCount();
    for (u32 i = 0; i < count; i++)
    {
        CMwId id;
        GetLayerNameId(i, &id);
        if (id == name)
            return s32(i);
    }
    return -1;
}

CMwNod* CPlugShader::GetLayerByText(const CFastString& name) const
{
    const s32 index = FindLayerIndexByText(name);
    return index < 0 ? nullptr : GetLayer(u32(index));
}

CMwNod* CPlugShader::GetLayerByName(const CMwId& name) const
{
    const s32 index = FindLayerIndexByName(name);
    return index < 0 ? nullptr : GetLayer(u32(index));
}

CMwNod* CPlugShader::GetPreLightGenLayer() const
{
    // Bit 12 of StateFlags marks a shader that generates pre-lighting; without it the layer is not
    // looked for, even if one has the name.
    if (!(StateFlags & Bit(12)))
        return nullptr;
    if (CMwNod* layer = GetLayerByText(CFastString("PreLightGen")))
        return layer;
    return GetPreLightGenTxLayer();
}

CMwNod* CPlugShader::GetPreLightGenTxLayer() const
{
    return GetLayerByText(CFastString("PreLightGenTx"));
}

void CPlugShader::SetPassPixelProgram(u32 passIndex, CPlugFileGPU* program, CPlugMessageContext* report)
{
    // Null skips the acceptance test, because a null program means clearing the slot. The vertex
    // version works the same way.
    if (program && !CanSetPixelProgram(passIndex, program))
        return;
    SetPassProgram(passIndex, program, 1, report);
}

void CPlugShader::SetPassVertexProgram(u32 passIndex, CPlugFileGPU* program, CPlugMessageContext* report)
{
    if (program && !CanSetVertexProgram(passIndex, program))
        return;
    SetPassProgram(passIndex, program, 0, report);
}

// Fills or clears one slot of a pass, adding the pass when passIndex is the next free one and
// removing it once both slots are empty. The array thus stays packed and Passes[0] exists whenever
// PassCount is not 0.
void CPlugShader::SetPassProgram(u32 passIndex, CPlugFileGPU* program, u32 slot, CPlugMessageContext* report)
{
    // Clearing a slot of a pass that does not exist is already done, so nothing is reported or
    // marked dirty.
    if (!program && passIndex >= PassCount)
        return;
    if (passIndex > PassCount || passIndex >= PlugShader_MaxPasses)
    {
        // Two passes at most, made in order.
        if (report)
            report->ReportError(true).AppendText("A shader holds two passes at most, made in order.");
        return;
    }
    if (passIndex == PassCount)
    {
        CPlugShaderPass* pass = new CPlugShaderPass();
        pass->AddRef();
        pass->SetOwner(this, passIndex);
        Passes[PassCount++] = pass;
    }
    CPlugShaderPass* pass = Passes[passIndex];
    pass->SetProgram(slot, program, report);
    // Tested after SetProgram, so a pass just added also goes again if its slot ended up empty.
    if (!pass->GetProgram(0) && !pass->GetProgram(1))
    {
        // Cleared before the release, since the pass may outlive it through another reference and
        // must not point back to this shader. A pass with an Owner would also be refused by
        // ArchivePasses.
        pass->Owner = nullptr;
        pass->Release();
        for (u32 i = passIndex; i + 1 < PassCount; i++)
        {
            Passes[i] = Passes[i + 1];
            // Each pass knows its index, so moved passes are told their new one: after pass 0 is
            // removed, the former pass 1 becomes 0.
            Passes[i]->SetOwner(this, i);
        }
        Passes[--PassCount] = nullptr;
    }
    // The derived input state depends on vertex programs, so a change of slot 1 does not need the
    // check.
    if (slot == 0)
        CheckProgramInputs(report);
    SetDirty(true, true);
}

void CPlugShader::RemoveAllPasses()
{
    for (u32 i = 0; i < PassCount; i++)
    {
        Passes[i]->Owner = nullptr;
        Passes[i]->Release();
        Passes[i] = nullptr;
    }
    PassCount = 0;
}

bool CPlugShader::HasSpriteMark() const
{
    return PassCount && Passes[0]->SpriteMark;
}

u32 CPlugShader::GetSpriteLevel() const
{
    return PassCount ? Passes[0]->SpriteLevel : 0;
}

bool CPlugShader::QuerySprite() const
{
    return false;
}

CMwNod* CPlugShader::GetFunction() const
{
    return Function.Get();
}

void CPlugShader::SetFunction(CMwNod* function)
{
    // A nod of another class is ignored and the current function stays; null is accepted and
    // clears it.
    if (function && !function->IsA(PlugClassId_FuncShader))
        return;
    // The per-instance state belongs to the old function; nothing here makes
    // one, so there is none to delete.
    Function.Set(function);
}

// Looks the parameter up through the passes and their slots in order. The result points into the
// pass's own values, so writing through it changes them, and it must not be kept across a resize
// of those values. The outputs are written on success alone.
f32* CPlugShader::FindGpuParamValue(CMwId id, const SGpuIdValue** outEntry, CPlugShaderPass** outPass,
                                    u32* outProgramIndex, u32* outEntryIndex) const
{
    for (u32 i = 0; i < PassCount; i++)
    {
        CPlugShaderPass* pass = Passes[i];
        for (u32 slot = 0; slot < PlugShaderPass_SlotCount; slot++)
        {
            const CPlugFileGPU* program = pass->GetProgram(slot);
            s32 reg = -1;
            const SGpuIdValue* entry = program ? program->FindParam(id, &reg) : nullptr;
            if (!entry)
                continue;
            // The first program that knows the parameter decides; a register
            // outside the pass's values gives nothing.
            if (reg < 0 || u32(reg) >= pass->Values[slot].size())
                return nullptr;
            if (outEntry)
                *outEntry = entry;
            if (outPass)
                *outPass = pass;
            if (outProgramIndex)
                *outProgramIndex = slot;
            // Works as an index because FindParam's entry lies inside the program's own
            // ParamTable.
            if (outEntryIndex)
                *outEntryIndex = u32(entry - program->CompileRecord.ParamTable.data());
            return pass->Values[slot][u32(reg)].V;
        }
    }
    return nullptr;
}

bool CPlugShader::FindGpuParamRange(CMwId id, SPlugGpuParamRange* out) const
{
    CPlugShaderPass* pass = nullptr;
    u32 slot = 0;
    f32* values = FindGpuParamValue(id, nullptr, &pass, &slot, nullptr);
    if (!values)
        return false;
    // The size in registers is the constant's, cut at the end of the values.
    const u32 reg = u32((reinterpret_cast<SGpuRegister*>(values) - pass->Values[slot].data()));
    // A parameter without a binding of its name counts as one register.
    u32 count = 1;
    for (const SPlugGpuParamBinding& binding : pass->Bindings[slot])
        if (binding.Name == id)
            count = binding.RegisterCount();
    out->Values = values;
    // With the parameter at register 6, a size of 4 and 8 registers in the pass, the result is 2,
    // so a caller can loop over RegisterCount without leaving the array.
    out->RegisterCount = std::min<u32>(count, u32(pass->Values[slot].size()) - reg);
    return true;
}

namespace
{

CSystemFid* ResolvedFile(CSystemFid* fid)
{
    // Following the alias lets two fids that lead to the same file compare equal, as GetVariant
    // needs.
    return fid ? fid->ResolveAlias() : nullptr;
}

// The set a variant is loaded under: the file's own set (the default set
// when it has none).
CSystemParametrization OwnSetOf(const CMwNod* nod)
{
    // Returned by value, so callers can add keys for one load without changing the file's own set.
    const CSystemFid* fid = nod->Fid;
    return fid && fid->ParamSet ? *fid->ParamSet : SystemParametrization_GetDefaultSet();
}

void AddFlag(CSystemParametrization& set, const CMwId& key)
{
    CParametrizationItemFlag flag(false, key, 1, nullptr);
    set.AddEntry(&flag);
}

void AddValue(CSystemParametrization& set, const CMwId& key, u32 value)
{
    CSystemParamSwitch entry(key.Value, value);
    set.AddEntry(&entry);
}

void AddFileValue(CSystemParametrization& set, const CMwId& key, CSystemFid* fid)
{
    CPlugParamBitmap entry(key, fid);
    set.AddEntry(&entry);
}

// Loads a shader from fid under set; null when the file holds no shader.
CMwNodRef LoadShaderUnder(const CSystemParametrization& set, CSystemFid* fid)
{
    CMwNodRef out;
    if (!fid)
        return out;
    // The push and the pop must stay paired with no return between them, since an entry left
    // behind would apply to later loads and point to a set that may be gone.
    CSystemParametrization_PushCurrent(&set, false);
    CMwNod* nod = nullptr;
    if (CSystemArchiveNod_LoadNodFromFidParametrized(&nod, fid, 7) && nod && nod->IsA(PlugClassId_Shader))
        out.Set(nod);
    CSystemParametrization_PopCurrent();
    return out;
}

CMwId IdFromName(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

CSystemFid* BitmapFileOf(const CMwNod* layer)
{
    if (!layer || !layer->IsA(PlugClassId_BitmapAddress))
        return nullptr;
    const CPlugBitmap* bitmap = static_cast<const CPlugBitmapAddress*>(layer)->GetBitmap();
    // The image file is preferred to the bitmap's own file; no layer, another class of layer or no
    // bitmap gives null.
    return bitmap ? (bitmap->ImageFid ? bitmap->ImageFid : bitmap->Fid) : nullptr;
}

} // namespace

CSystemParametrization CPlugShader::MakeVariantSet() const
{
    CSystemParametrization set = OwnSetOf(this);
    // The defines the single pass was built with are carried over, so a variant is loaded under
    // the same conditions. With two passes nothing is added.
    if (PassCount == 1)
        for (const CMwId& define : Passes[0]->VertexSkipMaps)
            AddFlag(set, define);
    return set;
}

CPlugShader* CPlugShader::LoadVariantFromFile(u32 index)
{
    CSystemParametrization set = MakeVariantSet();
    if (index == 9)
    {
        // The shadow variant keeps the shader's own state flags.
        CPlugParamRenderState state;
        if (set.FindEntry(state))
        {
            // With bit 0 of Flags and the mask cleared, ApplyRenderStateEntry skips its StateFlags
            // step, while the other options of the entry still apply.
            state.Flags &= ~1u;
            state.StateMask = 0;
            set.AddEntry(&state);
        }
    }
    CMwNodRef loaded = LoadShaderUnder(set, VariantFiles[index]);
    // The file can lead back to this shader, which must not hold a reference to itself.
    if (loaded.Get() == this)
        return nullptr;
    Variants[index].Set(loaded.Get());
    return static_cast<CPlugShader*>(loaded.Get());
}

CPlugShader* CPlugShader::DeriveVariant(u32 index)
{
    // Each index is attempted once, and only for a shader of a file.
    if (index == 0 || !(PendingVariantMask & Bit(index)) || !OwnFileOf(this))
        return nullptr;
    // Cleared before the attempt, so a failure is not tried again on the next call. A success
    // needs no second attempt because it is stored in Variants.
    PendingVariantMask &= ~Bit(index);
    CSystemParametrization set = MakeVariantSet();
    CMwNodRef loaded;
    if ((index == 4 || index == 11) && GeneratorFiles[index])
    {
        CPlugFileGPUV* vertex = VertexProgramOf(GetPass(0));
        if (vertex && !vertex->GetCompiled())
            vertex->Compile(0, nullptr, 0);
        // The generator works from declared vertex inputs, so a program whose flags lack bit 0
        // cannot be used.
        if (vertex && !(vertex->InputFlags & Bit(0)))
            return nullptr;
        const CMwId preLightGen = PlugShader_GetId(PlugShaderId_PreLightGen);
        s32 layer = FindLayerIndexByName(preLightGen);
        const bool named = layer >= 0;
        // A layer named PreLightGen is preferred; PreLightGenTx is the fallback, and it does not
        // pass its bitmap file on below.
        if (!named)
            layer = FindLayerIndexByName(PlugShader_GetId(PlugShaderId_PreLightGenTx));
        if (layer < 0)
            return nullptr;
        const s32 texCoord = GetLayerTexCoord(u32(layer));
        // Set 0 is what the generator assumes, so just a different one is stated: a layer on set 2
        // adds InputTc_PreLightGen with the value 2.
        if (texCoord != 0)
            AddValue(set, IdFromName("InputTc_PreLightGen"), u32(texCoord));
        if (named)
            AddFileValue(set, preLightGen, BitmapFileOf(GetLayer(u32(layer))));
        if (index == 11)
        {
            const CMwId opacityInAlpha = IdFromName("OpacityInAlpha");
            CMwNod* main = IsA(PlugClassId_ShaderApply)
                               ? static_cast<CPlugShaderApply*>(this)->GetMainLayer(nullptr)
                               : nullptr;
            // Bit 7 chooses how opacity is given: the main layer's bitmap file when it is on, a
            // plain flag when it is off.
            if (OptionWord0 & Bit(7))
                AddFileValue(set, opacityInAlpha, BitmapFileOf(main));
            else
                AddFlag(set, opacityInAlpha);
        }
        loaded = LoadShaderUnder(set, GeneratorFiles[index]);
    }
    else if (index == 10)
    {
        // Variant 10 is the file of variant 6 loaded again with ILightInput, so without that file
        // there is nothing to derive from.
        if (!VariantFiles[6])
            return nullptr;
        AddFlag(set, IdFromName("ILightInput"));
        loaded = LoadShaderUnder(set, VariantFiles[6]);
        if (CPlugShader* variant = static_cast<CPlugShader*>(loaded.Get()))
        {
            variant->SetOptionBit10(true);
            if (variant->IsA(PlugClassId_ShaderApply))
                static_cast<CPlugShaderApply*>(variant)->ApplyPreset(2);
        }
    }
    else if (index == 1 || index == 2 || index == 5)
    {
        const EPlugShaderId key =
            index == 1 ? PlugShaderId_DblSideBlackBack : index == 2 ? PlugShaderId_Opacity : PlugShaderId_PlaneDToAlpha;
        // If the programs do not react to the key, loading the file again with it would give no
        // different shader.
        if (!CanParametrize(PlugShader_GetId(key)))
            return nullptr;
        AddValue(set, PlugShader_GetId(key), 1);
        // The shader's own file is loaded once more, with the key set to 1, to obtain a separate
        // object.
        loaded = LoadShaderUnder(set, Fid);
        if (loaded.Get() != this && index == 1 && loaded.Get())
            static_cast<CPlugShader*>(loaded.Get())->SetOptionBit10(true);
    }
    if (loaded.Get() == this)
        return nullptr;
    Variants[index].Set(loaded.Get());
    return static_cast<CPlugShader*>(loaded.Get());
}

// Tries the stored variant, then its file, then derivation, and returns null when none applies.
// The result is owned by Variants, except when it is this shader itself, so callers do not release
// it.
CPlugShader* CPlugShader::GetVariant(u32 index)
{
    if (index >= PlugShader_VariantCount)
        return nullptr;
    if (CMwNod* stored = Variants[index].Get())
        return static_cast<CPlugShader*>(stored);
    // The pre-lit variants only exist for shaders that generate pre-lighting.
    if ((index == 6 || index == 11) && !(StateFlags & Bit(12)) && ((OptionWord1 >> 24) & 7) != 3)
        return nullptr;
    CSystemFid* own = OwnFileOf(this);
    CPlugShader* variant = nullptr;
    if (VariantFiles[index] && own)
    {
        // The shader is its own variant here. It is returned without being stored, which avoids a
        // reference to itself.
        if (ResolvedFile(VariantFiles[index]) == ResolvedFile(own))
            return this;
        variant = LoadVariantFromFile(index);
    }
    else if (PlugShader_IsVariantDerivable(index) || GeneratorFiles[index])
        variant = DeriveVariant(index);
    if (!variant)
        return nullptr;
    variant->VariantIndex = index;
    // The case where the shader is its own variant 12 returned above, so OnArchiveLoaded applies
    // the rule for it.
    if (index == 12)
        variant->ApplyVariant12Rule();
    return variant;
}

void CPlugShader::ApplyVariant12Rule()
{
    // Below Major 3 the fields keep their loaded values. From 3 up they become 3, 15, 15 when
    // Level is under 3, and 7, 7, 15 otherwise.
    if (PlugShaderQuality_Current.Major < 3)
        return;
    if (PlugShaderQuality_Current.Level < 3)
        SetOptionFields17To28(3, 15, 15);
    else
        SetOptionFields17To28(7, 7, 15);
}

// A shader without passes counts as compiled, so OnArchiveLoaded reports no error for it.
bool CPlugShader::IsCompiled() const
{
    for (u32 i = 0; i < PassCount; i++)
        if (!Passes[i]->IsValid())
            return false;
    return true;
}

// Tells whether loading the shader with this key would change its programs. Four keys ask the
// vertex program alone, DblSideBlackBack asks the pixel program alone, and the others need both to
// react.
bool CPlugShader::CanParametrize(const CMwId& key) const
{
    if (key == PlugShader_GetId(PlugShaderId_LightFromMap) && !(StateFlags & Bit(12)))
        return false;
    // Holds for exactly one pass; a shader with none or two cannot be parametrized.
    if (PassCount != 1)
        return false;
    CPlugFileGPU* vertex = Passes[0]->GetProgram(0);
    CPlugFileGPU* pixel = Passes[0]->GetProgram(1);
    const bool v = vertex && vertex->IsParamRelevant(key);
    if (key == PlugShader_GetId(PlugShaderId_PlaneDToAlpha) || key == PlugShader_GetId(PlugShaderId_VSelfIllum) ||
        key == PlugShader_GetId(PlugShaderId_VSplitIndex) || key == PlugShader_GetId(PlugShaderId_VInstancingSM3))
        return v;
    const bool p = pixel && pixel->IsParamRelevant(key);
    if (key == PlugShader_GetId(PlugShaderId_DblSideBlackBack))
        return p;
    return v && p;
}

namespace
{

// The layer names a function animates, through its lists; a list met twice
// (a cycle, or one list held twice) is walked once.
void CollectLayerNames(CMwNod* function, std::set<const CMwNod*>& visited, std::vector<CMwId>& names)
{
    // The insertion is both the test and the mark, so a list that contains itself ends here on the
    // second visit.
    if (!function || !visited.insert(function).second)
        return;
    if (function->IsA(CFuncShaders::ClassInfo.ClassId))
    {
        const CFuncShaders* list = static_cast<const CFuncShaders*>(function);
        for (u32 i = 0; i < list->FuncShaders.Count; i++)
            CollectLayerNames(list->FuncShaders[i], visited, names);
    }
    else if (function->IsA(CFuncShaderLayerUV::ClassInfo.ClassId))
        names.push_back(IdFromName(static_cast<const CFuncShaderLayerUV*>(function)->LayerName.GetText()));
}

// A layer function made from a UV-animation record; null for a type that
// makes none.
CMwNodRef MakeLayerFunction(const SPlugUvAnim& record)
{
    static const CMwId transLinear = IdFromName("TransLinear");
    static const CMwId transSubTexture = IdFromName("TransSubTexture");
    CMwNodRef out;
    if (record.Type != transLinear && record.Type != transSubTexture)
        return out;
    CFuncShaderLayerUV* function = new CFuncShaderLayerUV();
    // The reference takes the new function at once, so it is counted before it is filled in.
    out.Set(function);
    const char* layer = record.Layer.GetName();
    function->SetLayerName(layer ? layer : "");
    function->SetPeriod(record.Period);
    function->SetInputId(record.InputVal);
    if (record.Type == transLinear)
    {
        function->SetAnimKind(CFuncShaderLayerUV::TransLinear);
        function->SetReal(2, record.Params.Linear.ScaleU);
        function->SetReal(3, record.Params.Linear.ScaleV);
    }
    else
    {
        function->SetAnimKind(CFuncShaderLayerUV::TransSubTexture);
        function->SetFrameCount(0, record.Params.SubTexture.Count);
        function->SetFrameCount(1, record.Params.SubTexture.CountX);
        function->SetNatural(2, record.Params.SubTexture.CountY);
        function->SetBit(5, 0, false);
    }
    // Comes after the frame counts are set, because the layout is worked out from them.
    function->UpdateFrameLayout();
    return out;
}

} // namespace

void CPlugShader::ApplyUvAnimations(const CSystemParametrization* current, CSystemParametrization* used)
{
    CPlugParamUvAnim entry;
    if (current)
        current->FindEntry(entry);
    if (used)
        used->AddEntry(&entry);
    // Function files take precedence: when there is at least one, the records are not looked at.
    if (!entry.Functions.empty())
    {
        for (SPlugFunctionFile& file : entry.Functions)
        {
            // Loaded only when the entry does not hold the nod yet. If the load gives nothing, the
            // null nod is ignored by AddLayerFunction.
            if (!file.Nod.Get() && file.Fid)
                NodRef_LoadFromFid(file.Nod, file.Fid, 0);
            CMwNod* nod = file.Nod.Get();
            if (nod && !nod->IsA(PlugClassId_FuncShader))
            {
                ClassicLog_LogLinef("[Plug] A UV animation file holds a %s, not a shader function: skipped.",
                                    nod->GetClassInfo() ? nod->GetClassInfo()->Name : "?");
                continue;
            }
            AddLayerFunction(nod);
        }
        return;
    }
    // A record of an unknown type gives a null function, which AddLayerFunction skips without
    // stopping the others.
    for (const SPlugUvAnim& record : entry.Records)
    {
        CMwNodRef function = MakeLayerFunction(record);
        AddLayerFunction(function.Get());
    }
}

// Adds a function to what the shader already animates. Functions for the same layers are removed
// first; then the new one becomes the function, joins an existing list, or is put in a new list
// with the current one.
void CPlugShader::AddLayerFunction(CMwNod* function)
{
    if (!function)
        return;
    // Keeps the function alive: it may already be part of the current function, and
    // SetFunction(nullptr) below could drop the last other reference.
    CMwNodRef held(function);
    std::set<const CMwNod*> visited;
    std::vector<CMwId> names;
    CollectLayerNames(function, visited, names);
    // The new function replaces what the current one does to its layers.
    for (const CMwId& name : names)
    {
        CFuncShader* slot = static_cast<CFuncShader*>(GetFunction());
        // Repeats until no function for the name is left, since a list can hold several. slot
        // becomes null when the whole function was removed, and the shader's reference is then
        // cleared too.
        while (slot && CFuncShader_RemoveLayerFunc(&slot, name))
        {
        }
        if (!slot)
            SetFunction(nullptr);
    }
    for (const CMwId& name : names)
    {
        const char* text = name.GetName();
        if (FindLayerIndexByText(CFastString(text ? text : "")) < 0)
            return; // a function for a layer the shader lacks is dropped
    }
    CMwNod* existing = GetFunction();
    if (!existing)
    {
        SetFunction(function);
        return;
    }
    if (existing == function)
        return;
    if (existing->IsA(CFuncShaders::ClassInfo.ClassId))
    {
        static_cast<CFuncShaders*>(existing)->AddShaderFunc(static_cast<CFuncShader*>(function));
        return;
    }
    // The existing function is added before the new one and the list is set last, so the list
    // already holds the existing function when the shader gives up its own reference.
    CMwNodRef list(new CFuncShaders());
    static_cast<CFuncShaders*>(list.Get())->AddShaderFunc(static_cast<CFuncShader*>(existing));
    static_cast<CFuncShaders*>(list.Get())->AddShaderFunc(static_cast<CFuncShader*>(function));
    SetFunction(list.Get());
}

// Finishes a shader after its chunks are read. The order matters: the programs must be there
// before their inputs are checked, and the inputs and blend bits must be settled before the shader
// is announced as dirty.
void CPlugShader::OnArchiveLoaded()
{
    // Without a window none of the steps below run, so programs are not reloaded and the shader is
    // not marked dirty.
    if (PlugShaderQuality_Windowless)
        return;
    if (!(StateFlags & Bit(2)))
        StateFlags |= 1;
    // A state bit tied to the display configuration in use: set while its
    // option is 0. The option is the display's shadow setting: the bit
    // marks a shader drawn without shadows.
    if (((AuxWord >> 6) & 0xFF) == 1 && CurrentSystemConfig)
        if (const CSystemConfigDisplay* display = CurrentSystemConfig->GetActiveDisplay())
            StateFlags = display->Shadows == 0 ? u16(StateFlags | 0x100) : u16(StateFlags & ~0x100);
    OptionWord0 &= ~Bit(30);
    // A CPlugShaderApply is left out of this reload; for other shaders the passes get their owner
    // and index again before their programs load.
    if (!IsA(PlugClassId_ShaderApply))
        for (u32 p = 0; p < PassCount; p++)
        {
            Passes[p]->SetOwner(this, p);
            Passes[p]->ReloadPrograms(nullptr, nullptr);
        }
    if (!CompileMessagesSilenced)
    {
        CheckProgramInputs(MessageContext);
        OnBlendChanged();
    }
    // The dirty bit is cleared so that SetDirty below sees a change from clean to dirty. With an
    // archived dirty bit left on, the hook would not be called for the loaded shader.
    OptionWord0 = (OptionWord0 & ~(PlugShaderOpt0_Dirty | Bit(31))) | Bit(15);
    // Matches SetOptionGroup18To29, which sets the same bit along with the group flag.
    if (OptionWord0 & PlugShaderOpt0_Group)
        OptionWord2 |= Bit(29);
    CSystemFid* own = OwnFileOf(this);
    // GetVariant(12) returns this same shader in this case, before its own call of the rule, so
    // the rule is applied here.
    if (own && VariantFiles[12] && ResolvedFile(VariantFiles[12]) == ResolvedFile(own))
        ApplyVariant12Rule();
    SetDirty(true, true);
    // The layer functions of this program name their layer; none designates
    // it by index, so there are no names to fill in.
    LoadLinkedNod();
    if (!CompileMessagesSilenced && !IsCompiled() && MessageContext)
        MessageContext->ReportError(true).AppendText("Invalid shader (compilation failed)");
    // Bit 0 of LoadState keeps the answer for VSplitIndex, worked out after the programs have been
    // loaded.
    LoadState = CanParametrize(PlugShader_GetId(PlugShaderId_VSplitIndex)) ? LoadState | 1u : LoadState & ~1u;
}

void CPlugShader::LoadLinkedNod()
{
    // A pass is needed because its defines are read below.
    if (!LinkedFile || PassCount == 0)
        return;
    // Starts from the default set, not from the file's own set as MakeVariantSet does, and adds
    // just the defines of the first pass.
    CSystemParametrization set = SystemParametrization_GetDefaultSet();
    for (const CMwId& define : Passes[0]->VertexSkipMaps)
        AddFlag(set, define);
    CSystemParametrization_PushCurrent(&set, false);
    CMwNod* nod = nullptr;
    // A link back to this shader is refused, as it would keep itself alive. When the load fails,
    // LinkedNod keeps what it held before.
    if (CSystemArchiveNod_LoadNodFromFidParametrized(&nod, LinkedFile, 7) && nod && nod != this)
        LinkedNod.Set(nod);
    CSystemParametrization_PopCurrent();
}

bool ArchiveNod_LoadShaderFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(out, fid, loadFlags, PlugClassId_Shader);
}

bool ArchiveNod_SaveToFileName(const CFastStringInt& fileName, CMwNod* nod, CSystemFids* folder, u32 saveMode,
                               u32 loadMode, u32 onlyIfChanged)
{
    return CSystemArchiveNod::SaveToFile(nod, fileName.GetView(), folder, saveMode, loadMode, onlyIfChanged != 0);
}

MW_DEFINE_NO_MEMBERS(CPlugShader);
