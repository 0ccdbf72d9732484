/*
 * Keeps an ordered list of nods, which it either counts references on or merely points at, as
 * UseAddRefRelease says. The flag must match how the held nods were taken, because removal,
 * re-reading and destruction use it to decide whether to release. Nods enter through AddNod, which
 * checks their class, or through the archive, which does not. The member functions at the end
 * expose the count and the list to parameter paths, and leave other members to the base class.
 */
#include "MwRefBuffer.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

#include <algorithm>

CMwRefBuffer::CMwRefBuffer()
{
}

CMwRefBuffer::~CMwRefBuffer()
{
    // Correct only while the flag still describes the nods held; a change of flag has to release
    // or count them as well.
    ReleaseNods(UseAddRefRelease);
}

MW_DEFINE_CLASS(CMwRefBuffer, 0x01026000, MwClass_Creatable, "RefBuffer.Hvk");

MW_DEFINE_CHUNKS(CMwRefBuffer,
    {0x01026000, MwChunk_ReadWrite},
    {0x01026001, MwChunk_ReadWrite});

void CMwRefBuffer::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x01026000:
        {
            // The nods held before a read were counted under the flag they came
            // with, which the read may change.
            const u32 heldCounted = UseAddRefRelease;
            archive->DoNat32(&NodClassId);
            archive->DoBool(&UseAddRefRelease);
            // The old flag decides how the previous nods are let go, the newly read one whether
            // the incoming nods are counted.
            ArchiveNods(archive, heldCounted);
            break;
        }
        case 0x01026001:
            Name.Archive(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Nods as u32 10 (not checked when read), the count and the references; read
// references are counted once all have come, when the buffer counts.
void CMwRefBuffer::ArchiveNods(CClassicArchive* archive, u32 heldCounted)
{
    u32 version = 10;
    archive->DoNat32(&version);
    if (archive->IsWriting)
    {
        MwNodList_Write(archive, Nods.Items, Nods.Count);
        return;
    }
    // The old nods go before the new count is read, so a count that cannot be read or is refused
    // leaves an empty list.
    ReleaseNods(heldCounted);
    Nods.Free();
    u32 count = 0;
    if (!archive->ReadNat32(&count) || !FastArray_CheckArchivedCount(count))
        return;
    // An object file spends at least 4 bytes on each reference: no room is made
    // ahead for more than the stream holds.
    Nods.ReserveExact(std::min(count, archive->GetBytesLeft() / 4));
    // Runs to the archived count even when less room was reserved: with a count of 1000 and 40
    // bytes left, room for 10 is made and Add grows the list if more come. Null references are
    // stored too, so entries may be null.
    for (u32 i = 0; i < count; i++)
    {
        CMwNod* nod = nullptr;
        archive->DoNodPtr(&nod);
        if (!Nods.Add(nod))
        {
            ClassicLog_LogLine("[Mw] No memory for the nods of a CMwRefBuffer being read.");
            ClassicArchive_OnReadFailure();
            // What came so far is kept and counted like a complete read.
            break;
        }
    }
    if (UseAddRefRelease)
        MwNodBuffer_AddRefAll(Nods);
}

// The caller passes the flag the nods were taken under, which during a read may differ from the
// current member. Uncounted nods are only forgotten, as they may already be gone.
void CMwRefBuffer::ReleaseNods(u32 counted)
{
    if (counted)
    {
        MwNodBuffer_ReleaseAll(Nods);
        return;
    }
    for (CMwNod*& nod : Nods)
        nod = nullptr;
    Nods.Clear();
}

void CMwRefBuffer::AddNod(CMwNod* nod)
{
    // A NodClassId of 0 admits every class. Null or unfitting nods are dropped without a report,
    // and a nod already in the list is added again.
    if (!nod || (NodClassId != 0 && !nod->IsA(NodClassId)))
        return;
    if (UseAddRefRelease)
        MwNodBuffer_AddNod(Nods, nod);
    else
        Nods.Add(nod);
}

CMwNod* CMwRefBuffer::GetNod(u32 index) const
{
    return index < Nods.Count ? Nods.Items[index] : nullptr;
}

void CMwRefBuffer::RemoveAt(u32 index)
{
    if (index >= Nods.Count)
        return;
    CMwNod* nod = Nods.Items[index];
    // Shifts the later nods down by one, which keeps their order but changes their indices.
    for (u32 i = index + 1; i < Nods.Count; i++)
        Nods.Items[i - 1] = Nods.Items[i];
    Nods.Count--;
    // The freed slot is nulled so that no stale pointer stays behind the end.
    Nods.Items[Nods.Count] = nullptr;
    // Released once the list is consistent: the release may destroy the nod.
    if (UseAddRefRelease && nod)
        nod->Release();
}

bool CMwRefBuffer::RemoveNotOfClass()
{
    bool removed = false;
    u32 index = 0;
    while (index < Nods.Count)
    {
        const CMwNod* nod = Nods.Items[index];
        if (nod && nod->IsA(NodClassId))
        {
            index++;
            continue;
        }
        // The index stays put, because the next nod has just moved into this place. Null entries
        // are removed as well.
        RemoveAt(index);
        removed = true;
    }
    return removed;
}

// Members

u32 CMwRefBuffer::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The member is only peeked at until it is known to belong here, so the base class gets the
    // path unconsumed.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>(Nods.Count);
    return MwParam_Ok;
}

u32 CMwRefBuffer::AddParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 1))
        return Super::AddParamItem(path, value);
    path->PopMember();
    // A path that goes on addresses something inside one nod, so the call is passed to that item
    // and the list itself does not change.
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(Nods.Items, Nods.Count, path), path,
                                             value, true);
    // Here value is the nod itself, and Ok is returned even when AddNod turns it down.
    AddNod(static_cast<CMwNod*>(const_cast<void*>(value)));
    return MwParam_Ok;
}

u32 CMwRefBuffer::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 1))
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(CMwParamPath_GetNodArrayItemPtr(Nods.Items, Nods.Count, path), path,
                                             value, false);
    // Unlike in AddParamItem, value points at the u32 index of the nod to remove.
    if (!value || *static_cast<const u32*>(value) >= Nods.Count)
        return MwParam_BadPath;
    RemoveAt(*static_cast<const u32*>(value));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CMwRefBuffer)
    MW_MEMBER_VIRTUAL(0, Natural, "Count", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_NOD_ARRAY(1, FastBuffer, "Nods", Nods, MwMemberFlag_Read | MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove,
                        "Nod", CMwNod),
    MW_MEMBER(2, Bool, "UseAddRefRelease", UseAddRefRelease, MwMemberFlags_ReadOnly),
    MW_MEMBER(3, Natural, "NodClassId", NodClassId, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CMwRefBuffer);
