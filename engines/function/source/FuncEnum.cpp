/*
 * Archives a list of image nods and keeps a slot for a cache handle beside each one. Reading the
 * entries leaves the handles at zero; OnArchiveLoaded then passes each entry through SetEntry,
 * which takes the handles, and fills the two resolved lists. A handle taken from the cache is
 * owned here and goes back when its entry is replaced, the entries are read again or the object
 * dies. ResetHandles sizes the slots, so it has to run after the entry count changes and before
 * SetEntry.
 */
#include "FuncEnum.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "MwMemberTable.h"

CFuncEnum::CFuncEnum()
{
}

CFuncEnum::~CFuncEnum()
{
    // Setting null returns the slot's handle and drops the counted nod. ResetHandles afterwards
    // returns handles in slots that SetEntry passes over because no entry matches them.
    for (u32 i = 0; i < Entries.Count; i++)
        SetEntry(nullptr, i);
    ResetHandles();
    MwNod_SetRef(Source, nullptr);
}

MW_DEFINE_CLASS(CFuncEnum, 0x0500E000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncEnum,
    {0x0500E000, MwChunk_ReadOnly},
    {0x0500E001, MwChunk_ReadOnly},
    {0x0500E002, MwChunk_ReadOnly},
    {0x0500E003, MwChunk_ReadOnly},
    {0x0500E004, MwChunk_ReadOnly},
    {0x0500E005, MwChunk_ReadWrite},
    {0x0500E006, MwChunk_ReadWrite},
    {0x0500E007, MwChunk_ReadWrite});

void CFuncEnum::ResetHandles()
{
    IFuncPlugServices& plug = FuncPlug_Services();
    for (FuncBitmapShaderHandle& handle : Handles)
    {
        // Handles go back before the resize below, because a slot cut off by SetCount would take
        // its handle with it. Zeroing the slot keeps a second call from releasing the same handle
        // twice.
        if (handle)
            plug.ReleaseBitmapShader(handle);
        handle = 0;
    }
    if (Handles.SetCount(Entries.Count))
        for (FuncBitmapShaderHandle& handle : Handles)
            handle = 0;
}

void CFuncEnum::ArchiveEntries(CClassicArchive* archive)
{
    if (!archive->IsWriting)
    {
        // The handles belong to the old entries, so they are returned before the read replaces
        // those entries.
        ResetHandles();
        Handles.Free();
    }
    try
    {
        MwNodRefBuffer_ArchiveAll(Entries, archive);
    }
    catch (...)
    {
        // A read the failure path cuts short leaves as many handles as
        // entries all the same.
        ResetHandles();
        throw;
    }
    if (!archive->IsWriting)
        ResetHandles();
}

void CFuncEnum::FillEntryWords()
{
    if (!EntryWords.SetCount(Entries.Count))
        return;
    for (u32& word : EntryWords)
        word = 0xFFFFFFFFu;
}

void CFuncEnum::ArchiveCurrent(CClassicArchive* archive)
{
    archive->DoNat32(&SelectionA);
    ArchiveEntries(archive);
    Id.Archive(archive);
    archive->DoNat32(&SelectionB);
    archive->DoNat32(&SelectionC);
    EntryWords.Archive(archive);
}

void CFuncEnum::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0500E000:
            // This layout carries no SelectionA, hence the reset to 0. The words are filled after
            // the entries because their number comes from the entry count.
            ArchiveEntries(archive);
            FillEntryWords();
            SelectionA = 0;
            break;
        case 0x0500E001:
            archive->DoNat32(&SelectionA);
            ArchiveEntries(archive);
            FillEntryWords();
            break;
        case 0x0500E002: Id.Archive(archive); break;
        case 0x0500E003:
            archive->DoNat32(&SelectionB);
            // A stored 0 is read as 1, the value a new object starts with.
            if (SelectionB == 0)
                SelectionB = 1;
            break;
        case 0x0500E004: ArchiveCurrent(archive); break;
        case 0x0500E005:
            ArchiveCurrent(archive);
            FuncArchive_DoReals(archive, Rect, 4);
            break;
        case 0x0500E006: archive->DoNodRef(Source); break;
        case 0x0500E007: FuncArchive_DoReals(archive, Offset, 2); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncEnum::SetEntry(CMwNod* nod, u32 index)
{
    // Both lists are tested because a failed resize in ResetHandles can leave fewer slots than
    // entries.
    if (index >= Entries.Count || index >= Handles.Count)
        return;
    IFuncPlugServices& plug = FuncPlug_Services();
    // The old handle is returned while the entry still holds its nod, and the zero stays in the
    // slot unless the new nod is a bitmap.
    if (Handles[index])
    {
        plug.ReleaseBitmapShader(Handles[index]);
        Handles[index] = 0;
    }
    Entries[index].Set(nod);
    if (!nod)
        return;
    if (nod->IsA(FuncPlugClassId_Bitmap))
        Handles[index] = plug.AcquireBitmapShader(nod);
    else if (nod->IsA(FuncPlugClassId_Shader))
    {
        plug.SetShaderOptionBits4To15(nod, 0);
        plug.SetShaderOptionBit12(nod, false);
        plug.SetShaderOptionBits13And14(nod, false, false);
    }
}

namespace {

// The first non-zero layer value of a shader, in layer order.
u32 FirstLayerValue(IFuncPlugServices& plug, CMwNod* shader)
{
    if (!shader)
        return 0;
    // Layer values 0, 0, 7, 3 give 7. A result of 0 covers a null shader, a shader without layers
    // and one whose layers all hold 0.
    const u32 count = plug.GetLayerCount(shader);
    for (u32 i = 0; i < count; i++)
        if (const u32 value = plug.GetLayerValue(shader, i))
            return value;
    return 0;
}

} // namespace

void CFuncEnum::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    ResetHandles();
    for (u32 i = 0; i < Entries.Count; i++)
        SetEntry(Entries[i].Get(), i);
    IFuncPlugServices& plug = FuncPlug_Services();
    // Both lists are sized or both are emptied, so one index serves for the two of them.
    if (!ResolvedShaders.SetCount(Entries.Count) || !ResolvedValues.SetCount(Entries.Count))
    {
        ResolvedShaders.Free();
        ResolvedValues.Free();
        return;
    }
    for (u32 i = 0; i < Entries.Count; i++)
    {
        CMwNod* nod = Entries[i].Get();
        uintptr_t shader = 0;
        u32 value = 0;
        if (nod && nod->IsA(FuncPlugClassId_Material))
        {
            // The material's shader is kept as a plain integer and no reference is taken here, so
            // this list does not keep it alive.
            CMwNod* own = plug.GetMaterialShaderForQuality(nod);
            shader = reinterpret_cast<uintptr_t>(own);
            value = FirstLayerValue(plug, own);
        }
        else if (nod && nod->IsA(FuncPlugClassId_Shader))
        {
            shader = Handles[i];
            value = FirstLayerValue(plug, nod);
        }
        else if (nod && nod->IsA(FuncPlugClassId_Bitmap))
        {
            shader = Handles[i];
            value = plug.GetBitmapValue(nod);
        }
        ResolvedShaders[i] = shader;
        ResolvedValues[i] = value;
    }
}

MW_DEFINE_NO_MEMBERS(CFuncEnum);
