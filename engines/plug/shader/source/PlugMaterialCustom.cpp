/*
 * Holds the values a material lays over its shaders (bitmaps, vectors, booleans, naturals, render
 * state, UV animations), archives them in chunks and turns them into a parametrization set. The
 * setters change the fields and then run RebuildParametrization, which builds that set from
 * scratch; Finalize also has the attached material reload its shaders.
 * PlugMaterialCustom_LoadShader uses the result: it pushes a set with the custom values on top,
 * loads the shader file under it and pops it again. A field changed without a rebuild therefore
 * does not reach shaders loaded later.
 */
#include "PlugMaterialCustom.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "GmMath.h"
#include "MwMemberTable.h"
#include "ParametrizationItemFlag.h"
#include "ParametrizationItemNatural.h"
#include "PlugFileImg.h"
#include "PlugParamBitmap.h"
#include "PlugParamRenderState.h"
#include "PlugParamUvAnim.h"
#include "PlugParamVector.h"
#include "PlugMaterial.h"
#include "PlugShader.h"
#include "PlugShaderApply.h"
#include "PlugShaderPass.h"
#include "SystemFid.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"

#include <algorithm>
#include <cstring>

namespace
{

// Null until a callback is set, so SetBitmap tests it before reporting a refused texture size.
PlugMessageCallback MessageCallback = nullptr;

// Load flags of shaders and bitmaps: externals loaded as needed.
constexpr u32 LoadFlags = 7;
// Images up to this size may have any size.
constexpr u32 FreeSizeLimit = 256;

// Accepts 200 (small enough) and 512 (a power of two) but refuses 300. Width and height are tested
// separately, so 512x200 passes.
bool SizeAllowed(u32 size)
{
    return size <= FreeSizeLimit || Math_IsPowerOfTwo(size);
}

// Fails the load under way with a line saying why.
void FailLoad(const char* why)
{
    ClassicLog_LogLinef("[Plug] Custom material: %s.", why);
    ClassicArchive_OnReadFailure();
}

// The list is emptied before the count is read, so a failed read leaves it empty rather than
// holding old items. On true the list already has its full count and the caller fills the items in
// place.
template <class T>
bool ReadListCount(CClassicArchive* archive, CFastArray<T>& list, u32 minItemBytes)
{
    u32 count = 0;
    list.Free();
    return PlugArchive_ReadCount(archive, &count, minItemBytes) && list.SetCount(count);
}

// Must skip the same vectors as the write loop of ArchiveVectors, because the number goes into the
// file ahead of them.
u32 CountSet(const std::vector<SPlugCustomVector>& list)
{
    return u32(std::count_if(list.begin(), list.end(), [](const SPlugCustomVector& v) { return !v.IsUnset(); }));
}

} // namespace

// Replaces the previous callback. With null, a refused texture size still goes to the log.
void PlugMaterialCustom_SetMessageCallback(PlugMessageCallback callback)
{
    MessageCallback = callback;
}

// Packs components into bits 2-4 and elements into bits 5-14, leaving the other flag bits alone: 3
// components and 2 elements give 3 << 2 | 2 << 5 = 0x4C. Larger numbers are cut by the masks (1024
// elements would become 0), so callers check the ranges first. The storage is reset and has at
// least one element even for a count of 0, which keeps Elements[0] valid.
void SPlugCustomVector::SetCounts(u32 components, u32 elements)
{
    Flags = (Flags & ~(0x1FFFu << 2)) | (components & 7u) << 2 | (elements & 0x3FFu) << 5;
    Elements.assign(std::max<u32>(elements, 1), SGpuRegister());
}

CPlugMaterialCustom::CPlugMaterialCustom()
{
}

// The reference is cleared through its raw Nod: this object is already being destroyed, so its
// count must not be released once more.
CPlugMaterialCustom::~CPlugMaterialCustom()
{
    // The material outlives a custom material only by a bug; it must not
    // keep a pointer to this one.
    if (Material && Material->CustomMaterial.Get() == this)
        Material->CustomMaterial.Nod = nullptr;
    Naturals.Free();
    Booleans.Free();
    Bitmaps.Free();
    FunctionFiles.Free();
}

MW_DEFINE_CLASS(CPlugMaterialCustom, PlugClassId_MaterialCustom, MwClass_Creatable);

// The read-only chunks are older forms, still loaded but not saved. Each one fills the same fields
// as a writable chunk, so ArchiveChunk needs a case for both.
MW_DEFINE_CHUNKS(CPlugMaterialCustom,
    {0x0903A000, MwChunk_ReadOnly},
    {0x0903A001, MwChunk_ReadOnly},
    {0x0903A002, MwChunk_ReadOnly},
    {0x0903A003, MwChunk_ReadOnly},
    {0x0903A004, MwChunk_ReadWrite},
    {0x0903A005, MwChunk_ReadOnly},
    {0x0903A006, MwChunk_ReadWrite},
    {0x0903A007, MwChunk_ReadOnly},
    {0x0903A008, MwChunk_ReadOnly},
    {0x0903A009, MwChunk_SkippableReadOnly},
    {0x0903A00A, MwChunk_ReadWrite},
    {0x0903A00B, MwChunk_ReadOnly},
    {0x0903A00C, MwChunk_ReadWrite},
    {0x0903A00D, MwChunk_ReadWrite},
    {0x0903A00E, MwChunk_SkippableReadOnly},
    {0x0903A00F, MwChunk_SkippableReadWrite},
    {0x0903A010, MwChunk_ReadWrite},
    {0x0903A011, MwChunk_SkippableReadWrite});

void CPlugMaterialCustom::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0903A000:
            ArchiveBitmaps(archive, false, true);
            break;
        case 0x0903A003:
            ArchiveBitmaps(archive, true, true);
            break;
        // Same layout as 0x0903A000, and the bitmap chunk that is registered for writing.
        case 0x0903A006:
            ArchiveBitmaps(archive, false, true);
            break;
        case 0x0903A001:
        case 0x0903A007:
        case 0x0903A008:
            ReadOldVectors(archive, chunkId);
            break;
        case 0x0903A002:
        {
            // The old form names one function node. Only its file is kept, so the list ends up
            // with one entry, or none when the node is null or has no file.
            CMwNodRef function;
            archive->DoNodRef(function.Nod);
            FunctionFiles.Free();
            if (function.Get() && function.Get()->Fid)
                FunctionFiles.Add(function.Get()->Fid);
            break;
        }
        case 0x0903A004:
            ArchiveFunctionFiles(archive);
            break;
        case 0x0903A005:
        case 0x0903A009:
        case 0x0903A00B:
        case 0x0903A00D:
            ArchiveRenderState(archive, chunkId);
            break;
        case 0x0903A00A:
            ArchiveVectors(archive);
            break;
        case 0x0903A00C:
            ArchiveWords(archive, Booleans);
            break;
        // Older form of 0x0903A00F with the distance alone; the other values of that chunk keep
        // what they had.
        case 0x0903A00E:
            archive->DoReal(&VisibleMaxDist);
            break;
        case 0x0903A00F:
        {
            // The version to write, replaced by the file's own on reading. Version 0 has the two
            // reals, 1 adds LightThroughRatioBounce and 2 adds the naturals; what an older file
            // lacks keeps its present value.
            u32 version = 2;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoReal(&VisibleMaxDist);
            archive->DoReal(&VisibleMinScreenHeight);
            if (version >= 1)
                archive->DoReal(&LightThroughRatioBounce);
            if (version >= 2)
                ArchiveWords(archive, Naturals);
            break;
        }
        case 0x0903A010:
            archive->DoNodRef(AttachedObject.Nod);
            break;
        case 0x0903A011:
            archive->DoNat32(&FirstWord);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Writing ignores both switches and uses the layout of 0x0903A006: name, a zero word, file. On
// reading, withSecondId and withWord tell which extra fields lie between name and file; they are
// read only to keep the archive position right, and dropped.
void CPlugMaterialCustom::ArchiveBitmaps(CClassicArchive* archive, bool withSecondId, bool withWord)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(Bitmaps.Count);
        for (SPlugCustomBitmap& bitmap : Bitmaps)
        {
            bitmap.Name.Archive(archive);
            archive->WriteNat32(0);
            archive->DoFid(&bitmap.Fid);
        }
        return;
    }
    if (!ReadListCount(archive, Bitmaps, 8))
        return;
    for (SPlugCustomBitmap& bitmap : Bitmaps)
    {
        bitmap.Name.Archive(archive);
        if (withSecondId)
        {
            CMwId ignored;
            ignored.Archive(archive);
        }
        u32 ignored = 0;
        if (withWord)
            archive->DoNat32(&ignored);
        archive->DoFid(&bitmap.Fid);
    }
}

// Shared by the booleans (0x0903A00C) and the naturals (0x0903A00F from version 2), so a change of
// layout here touches both chunks.
void CPlugMaterialCustom::ArchiveWords(CClassicArchive* archive, CFastArray<SPlugCustomWord>& list)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(list.Count);
        for (SPlugCustomWord& word : list)
        {
            word.Name.Archive(archive);
            archive->DoNat32(&word.Value);
        }
        return;
    }
    if (!ReadListCount(archive, list, 8))
        return;
    for (SPlugCustomWord& word : list)
    {
        word.Name.Archive(archive);
        archive->DoNat32(&word.Value);
    }
}

// Reads the three old vector forms, each with a single element per vector. 0x0903A007 has a name
// and four reals, 0x0903A001 puts an ignored word before the reals, and 0x0903A008 puts a
// component count and a bool there and stores only that many reals.
void CPlugMaterialCustom::ReadOldVectors(CClassicArchive* archive, u32 chunkId)
{
    for (std::vector<SPlugCustomVector>& list : Vectors)
    {
        list.clear();
        u32 count = 0;
        if (!PlugArchive_ReadCount(archive, &count, 8))
            return;
        list.resize(count);
        for (SPlugCustomVector& vector : list)
        {
            vector.Name.Archive(archive);
            u32 components = 4;
            u32 stored = 0;
            if (chunkId == 0x0903A001)
                archive->DoNat32(&stored); // ignored
            if (chunkId == 0x0903A008)
            {
                archive->DoNat32(&components);
                // Tested before the reals are read, since the count from the file bounds the loop
                // that writes into V.
                if (components > PlugVector_MaxComponents)
                {
                    list.clear();
                    FailLoad("a vector has more than 4 components");
                    return;
                }
                archive->DoBool(&stored);
            }
            vector.SetCounts(chunkId == 0x0903A008 ? components : 1, 1);
            for (u32 c = 0; c < components; c++)
                archive->DoReal(&vector.Elements[0].V[c]);
            vector.Flags &= ~(PlugVector_Unset | PlugVector_Bool);
            // Vectors of this form stay marked unset: they are neither saved nor put in the
            // parametrization until SetVectorElement gives them a value.
            if (chunkId == 0x0903A001)
                vector.Flags |= PlugVector_Unset;
            if (chunkId == 0x0903A008 && stored)
                vector.Flags |= PlugVector_Bool;
        }
    }
}

// Both lists go into one chunk, one after the other, each with its own count. A vector is its
// name, component count, element count, bool flag and then the reals, element by element; reading
// must follow the same order.
void CPlugMaterialCustom::ArchiveVectors(CClassicArchive* archive)
{
    for (std::vector<SPlugCustomVector>& list : Vectors)
    {
        if (archive->IsWriting)
        {
            // A vector never set is not saved.
            archive->WriteNat32(CountSet(list));
            for (SPlugCustomVector& vector : list)
            {
                if (vector.IsUnset())
                    continue;
                vector.Name.Archive(archive);
                archive->WriteNat32(vector.ComponentCount());
                archive->WriteNat32(vector.ElementCount());
                u32 stored = (vector.Flags & PlugVector_Bool) ? 1 : 0;
                archive->DoBool(&stored);
                // Bounded by the storage as well as by the count in the flags, because the two are
                // kept separately.
                for (u32 e = 0; e < vector.ElementCount() && e < vector.Elements.size(); e++)
                    for (u32 c = 0; c < vector.ComponentCount(); c++)
                        archive->DoReal(&vector.Elements[e].V[c]);
            }
            continue;
        }
        list.clear();
        u32 count = 0;
        if (!PlugArchive_ReadCount(archive, &count, 16))
            return;
        list.resize(count);
        for (SPlugCustomVector& vector : list)
        {
            vector.Name.Archive(archive);
            u32 components = 0, elements = 0, stored = 0;
            archive->DoNat32(&components);
            archive->DoNat32(&elements);
            archive->DoBool(&stored);
            // Wider than the flags hold: the values would not fit their
            // storage.
            if (components > PlugVector_MaxComponents || elements > PlugVector_MaxElements)
            {
                list.clear();
                FailLoad("a vector is wider than 4 components or longer than 1023 elements");
                return;
            }
            // Sizes the storage for the loop below, so it has to come after the range test and
            // before the first real is read.
            vector.SetCounts(components, elements);
            vector.Flags &= ~(PlugVector_Unset | PlugVector_Bool);
            if (stored)
                vector.Flags |= PlugVector_Bool;
            for (u32 e = 0; e < elements; e++)
                for (u32 c = 0; c < components; c++)
                    archive->DoReal(&vector.Elements[e].V[c]);
        }
    }
}

// The layout grows with the chunk: 0x0903A005 has the first word only, 0x0903A009 and 0x0903A00B
// add the trailing words, and 0x0903A00D also has RenderWord1. The visibility words follow only
// when bit 0 of RenderWord0 is set, in writing as in reading.
void CPlugMaterialCustom::ArchiveRenderState(CClassicArchive* archive, u32 chunkId)
{
    archive->DoNat32(&RenderWord0);
    if (chunkId == 0x0903A00D)
        archive->DoNat32(&RenderWord1);
    if (chunkId != 0x0903A005)
    {
        archive->DoNat32(&TrailingWords[0]);
        archive->DoNat32(&TrailingWords[1]);
    }
    if (!(RenderWord0 & 1))
        return;
    if (chunkId == 0x0903A005 || chunkId == 0x0903A009)
    {
        // These two forms store the state values without a mask, so the mask is taken as full.
        Visibility[0] = 0xFFFF;
        archive->DoNat16(&Visibility[1]);
        return;
    }
    archive->DoNat16(&Visibility[0]);
    archive->DoNat16(&Visibility[1]);
}

// Reading replaces the whole list, including a file taken from 0x0903A002.
void CPlugMaterialCustom::ArchiveFunctionFiles(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(FunctionFiles.Count);
        for (CSystemFid*& fid : FunctionFiles)
            archive->DoFid(&fid);
        return;
    }
    if (!ReadListCount(archive, FunctionFiles, 4))
        return;
    for (CSystemFid*& fid : FunctionFiles)
        archive->DoFid(&fid);
}

// Takes bit 0x40 out of the visibility mask and, when nothing is left of it, switches the
// visibility state off. A mask of 0x41 becomes 0x01 and stays on; 0x40 becomes 0 and clears bit 0
// of RenderWord0. The parametrization reads both fields, so it has to be built after this.
void CPlugMaterialCustom::OnArchiveLoaded()
{
    if (!(RenderWord0 & 1))
        return;
    const u16 first = Visibility[0];
    Visibility[0] &= u16(~0x40u);
    if (first == 0 || first == 0x40)
        RenderWord0 &= ~1u;
}

// Lists the bitmaps first, in their own order, then the booleans whose name is not in the list
// yet. SetBitmaps relies on this order, as it matches the leading pairs to Bitmaps by position.
void CPlugMaterialCustom::GetBitmaps(std::vector<SPlugCustomBitmapPair>& out) const
{
    out.clear();
    for (const SPlugCustomBitmap& bitmap : Bitmaps)
        out.push_back({reinterpret_cast<uintptr_t>(bitmap.Fid), bitmap.Name});
    for (const SPlugCustomWord& boolean : Booleans)
    {
        const bool listed = std::any_of(out.begin(), out.end(),
                                        [&](const SPlugCustomBitmapPair& pair) { return pair.Name == boolean.Name; });
        // The value is inverted: a boolean of 0 is listed as 1, any other value as 0. SetBitmaps
        // inverts it back.
        if (!listed)
            out.push_back({boolean.Value == 0 ? 1u : 0u, boolean.Name});
    }
}

SPlugCustomWord* CPlugMaterialCustom::FindBoolean(CMwId name)
{
    for (SPlugCustomWord& boolean : Booleans)
        if (boolean.Name == name)
            return &boolean;
    return nullptr;
}

// Takes a list in the form GetBitmaps gives. With 3 bitmaps and 2 booleans it accepts 3 to 5
// pairs; any other size is refused before anything changes.
bool CPlugMaterialCustom::SetBitmaps(const std::vector<SPlugCustomBitmapPair>& pairs)
{
    if (pairs.size() < Bitmaps.Count || pairs.size() > Bitmaps.Count + Booleans.Count)
        return false;
    for (u32 i = 0; i < pairs.size(); i++)
    {
        const SPlugCustomBitmapPair& pair = pairs[i];
        // A non-zero value at a bitmap's position is its new file. A zero there keeps the old file
        // and instead sets the boolean of the same name, if there is one, to 1.
        if (pair.Value && i < Bitmaps.Count)
        {
            Bitmaps[i].Fid = reinterpret_cast<CSystemFid*>(pair.Value);
            continue;
        }
        if (SPlugCustomWord* boolean = FindBoolean(pair.Name))
            boolean->Value = pair.Value == 0 ? 1 : 0;
    }
    Finalize();
    return true;
}

// False means nothing changed: a bad index, the file already in place, a failed load or a refused
// size. The file is loaded before the entry is touched, so a failure keeps the old bitmap.
bool CPlugMaterialCustom::SetBitmap(u32 index, CSystemFid* fid, bool checkSize)
{
    if (index >= Bitmaps.Count || Bitmaps[index].Fid == fid)
        return false;
    CMwNodRef loaded;
    if (!NodRef_LoadFromFid(loaded, fid, LoadFlags))
        return false;
    // Null when the loaded node is not an image; the size test is then skipped.
    CPlugFileImg* image = MwNod_Cast<CPlugFileImg>(loaded.Get());
    if (checkSize && image && (!SizeAllowed(image->Width) || !SizeAllowed(image->Height)))
    {
        CFastStringInt wide;
        fid->GetFullName(wide, false, false);
        CFastString name;
        name.AppendStringInt(wide);
        char text[512];
        std::snprintf(text, sizeof(text), "Invalid texture size (%ux%u, instead of power of two) for \"%s\"\r\n",
                      image->Width, image->Height, name.GetText());
        // The log line leaves off the closing line break (2 characters), while the callback gets
        // the text with it.
        ClassicLog_LogLinef("[Plug] %.*s", int(std::strlen(text) - 2), text);
        if (MessageCallback)
            MessageCallback(1, "Console", text);
        return false;
    }
    // The layer of the parameter's name takes the bitmap through the set: the
    // shaders with bitmap layers read their bitmaps from it when they load.
    Bitmaps[index].Fid = fid;
    RebuildParametrization();
    return true;
}

// Changes one element both in a loaded shader and in the stored vector. Without a material, or
// when no shader declares the name, it returns false and stores nothing.
bool CPlugMaterialCustom::SetVectorElement(u32 list, u32 index, const SGpuRegister& value, u32 element)
{
    if (list >= 2 || index >= Vectors[list].size())
        return false;
    SPlugCustomVector& vector = Vectors[list][index];
    if (element >= vector.ElementCount() || element >= vector.Elements.size())
        return false;
    // The value slot of the first shader whose programs declare the name.
    SPlugGpuParamRange range;
    bool found = false;
    if (Material)
    {
        // The shader of the current quality is asked first, being the one in use; the walk over
        // the other entries runs only when it does not know the name.
        if (CPlugShader* shader = Material->GetShaderForQuality())
            found = shader->FindGpuParamRange(vector.Name, &range);
        CPlugMaterial::ShaderIter it;
        while (!found)
        {
            CPlugShader* shader = Material->ShaderIter_Next(it);
            if (!shader)
                break;
            found = shader->FindGpuParamRange(vector.Name, &range);
        }
    }
    if (!found || element >= range.RegisterCount)
        return false;
    // Written straight into the shader's values, so no reload is needed. Each element takes four
    // values: element 2 starts at Values + 8.
    std::memcpy(range.Values + 4 * element, value.V, sizeof(value.V));
    vector.Elements[element] = value;
    // From here on the vector counts as set, so it is saved and enters the parametrization rebuilt
    // below.
    vector.Flags &= ~PlugVector_Unset;
    RebuildParametrization();
    return true;
}

// The records replace the function files, which are dropped. UvAnims is emptied before the copy,
// so records must not point into it.
void CPlugMaterialCustom::SetUvAnims(const SPlugUvAnim* records, u32 count)
{
    FunctionFiles.Free();
    UvAnims.Clear();
    for (u32 i = 0; i < count; i++)
        UvAnims.Add(records[i]);
    Finalize();
}

// value packs the mask in its low half and the state values in its high half: 0x00030001 gives
// mask 1 and values 3. Without value, switching on empties the mask and switching off leaves both
// words as they were.
void CPlugMaterialCustom::SetVisibleFlag(bool on, const u32* value)
{
    RenderWord0 = on ? RenderWord0 | 1u : RenderWord0 & ~1u;
    if (value)
    {
        Visibility[0] = u16(*value);
        Visibility[1] = u16(*value >> 16);
    }
    else if (on)
        Visibility[0] = 0;
    RebuildParametrization();
}

// Adds a boolean of value 1 for each parameter id of the base material that has none yet, so
// values already loaded or set win. The ids are read only when the material changes; a call with
// the same material returns at once.
void CPlugMaterialCustom::SetMaterial(CPlugMaterial* material)
{
    if (material == Material)
        return;
    Material = material;
    if (const CPlugMaterial* base = material ? material->GetBaseMaterial() : nullptr)
        for (const CMwId& id : base->ParamIds)
            if (!FindBoolean(id))
                Booleans.Add(SPlugCustomWord{id, 1});
    RebuildParametrization();
}

// Starts from the default set instead of editing the old one, so values removed since the last
// call leave no entry behind.
void CPlugMaterialCustom::RebuildParametrization()
{
    Parametrization = SystemParametrization_GetDefaultSet();
    CPlugParamRenderState state;
    // The absent mark is stripped, so a RenderWord0 that has this bit does not make the entry
    // count as absent.
    state.Flags = RenderWord0 & ~PlugParamRenderState_Absent;
    state.Flags2 = RenderWord1;
    state.StateMask = Visibility[0];
    state.StateValues = Visibility[1];
    state.ValueA = TrailingWords[0];
    state.ValueB = TrailingWords[1];
    Parametrization.AddEntry(&state);

    // Paired by position with names below; both arrays and the loop count must change together.
    const f32 reals[] = {VisibleMaxDist, VisibleMinScreenHeight, LightThroughRatioBounce};
    const EPlugShaderId names[] = {PlugShaderId_VisibleMaxDist, PlugShaderId_VisibleMinScreenHeight,
                                   PlugShaderId_LightThroughRatioBounce};
    for (u32 i = 0; i < 3; i++)
    {
        // Only values above zero become entries. Written this way round, the test also leaves out
        // NaN.
        if (!(reals[i] > 0.0f))
            continue;
        u32 bits = 0;
        // The switch entry carries a 32-bit word, so the real goes in as its bit pattern: 1.0
        // becomes 0x3F800000.
        std::memcpy(&bits, &reals[i], sizeof(bits));
        CSystemParamSwitch named(PlugShader_GetId(names[i]).Value, bits);
        Parametrization.AddEntry(&named);
    }
    for (const SPlugCustomWord& boolean : Booleans)
    {
        CParametrizationItemFlag entry(false, boolean.Name, boolean.Value, nullptr);
        Parametrization.AddEntry(&entry);
    }
    for (const SPlugCustomWord& natural : Naturals)
    {
        CParametrizationItemNatural entry(natural.Name, natural.Value);
        Parametrization.AddEntry(&entry);
    }
    for (const SPlugCustomBitmap& bitmap : Bitmaps)
    {
        CPlugParamBitmap entry(bitmap.Name, bitmap.Fid);
        Parametrization.AddEntry(&entry);
    }
    for (const std::vector<SPlugCustomVector>& list : Vectors)
        for (const SPlugCustomVector& vector : list)
            if (!vector.IsUnset())
            {
                CPlugParamVector entry(vector.Name, vector.Flags, vector.Elements);
                Parametrization.AddEntry(&entry);
            }
    // The records stand for the older function files.
    CPlugParamUvAnim anim;
    if (UvAnims.Count)
        anim.Records.assign(UvAnims.Items, UvAnims.Items + UvAnims.Count);
    else
        for (CSystemFid* fid : FunctionFiles)
            anim.Functions.push_back(SPlugFunctionFile{fid, CMwNodRef()});
    if (!anim.IsNeutral())
        Parametrization.AddEntry(&anim);
}

// The set comes first, because the reload reads it through PlugMaterialCustom_LoadShader.
void CPlugMaterialCustom::Finalize()
{
    RebuildParametrization();
    if (Material)
        Material->ReloadShadersForCustom();
}

// True only when the load succeeds and gives a node. Without a custom material the shader loads
// under whatever set is current.
bool PlugMaterialCustom_LoadShader(CMwNodRef& out, CSystemFid* fid, CPlugMaterialCustom* custom)
{
    if (!custom)
        return ArchiveNod_LoadShaderFromFid(out, fid, LoadFlags) && out.Get();
    // The defaults, what the caller's set says of files, values and render
    // state (kinds 0 to 6), what the base material's file was loaded under,
    // and the custom material's own values on top.
    CSystemParametrization set = SystemParametrization_GetDefaultSet();
    // Fetched before the push below, after which the current set would be this function's own.
    const CSystemParametrization* current = CSystemParametrization_GetCurrent();
    for (u32 kind = 0; kind <= 6; kind++)
        for (u32 i = 0; i < current->GetKindCount(kind); i++)
            set.AddEntry(current->GetKindEntry(kind, i));
    const CPlugMaterial* material = custom->GetMaterial();
    const CPlugMaterial* base = material ? material->GetBaseMaterial() : nullptr;
    // Contributes only when the base material has a file and that file has a set of its own.
    if (base && base->Fid && base->Fid->ParamSet)
        set.MergeForClassId(*base->Fid->ParamSet, PlugClassId_Shader);
    set.MergeFrom(custom->Parametrization, nullptr, 0);
    // The set is a local, so it must be popped before this function returns, whether or not the
    // load worked.
    CSystemParametrization_PushCurrent(&set, false);
    const bool loaded = ArchiveNod_LoadShaderFromFid(out, fid, LoadFlags);
    CSystemParametrization_PopCurrent();
    // The attached object goes only to bitmap-layer shaders that show
    // opacity in alpha.
    CMwNod* shader = out.Get();
    if (loaded && shader && custom->AttachedObject.Get() && shader->IsA(PlugClassId_ShaderApply) &&
        static_cast<CPlugShaderApply*>(shader)->IsOpacityInAlphaShader())
        static_cast<CPlugShader*>(shader)->HeldNod.Set(custom->AttachedObject.Get());
    return loaded && shader;
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialCustom);
