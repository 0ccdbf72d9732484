#include "MwNodRef.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"

#include <algorithm>

namespace {

// Reads an archived count of references: false, with the array to be left
// empty, when it could not be read, is corrupt, or is more references than the
// stream still holds.
bool ReadArchivedCount(CClassicArchive* archive, u32* count)
{
    *count = 0;
    if (!archive->ReadNat32(count))
        return false;
    if (FastArray_CheckArchivedCount(*count) && archive->CheckCountRead(*count, archive->GetNodRefBytes()))
        return true;
    *count = 0;
    return false;
}

// Room for the references of a count read from a stream. An object file spends
// at least 4 bytes on each reference, so room beyond what the stream still
// holds is never made ahead; a plain archive carries no bytes for references
// and its buffer simply grows as they come.
void ReserveForReferences(CFastBuffer<CMwNod*>& nods, CClassicArchive* archive, u32 count)
{
    nods.ReserveExact(std::min(count, archive->GetBytesLeft() / 4));
}

// Reads count references (DoNodPtr) into the empty buffer, counted. False
// when no room could be had.
bool ReadReferences(CFastBuffer<CMwNod*>& nods, CClassicArchive* archive, u32 count, bool counted)
{
    // Most lists of a tree are empty (its leaves'): they ask the stream nothing.
    if (count == 0)
        return true;
    ReserveForReferences(nods, archive, count);
    for (u32 i = 0; i < count; i++)
    {
        CMwNod* nod = nullptr;
        archive->DoNodPtr(&nod);
        CMwNod** slot = nods.AddSlot();
        if (!slot)
        {
            ClassicLog_LogLine("[Mw] No memory for an array of nods being read.");
            ClassicArchive_OnReadFailure();
            return false;
        }
        if (counted)
            MwNod_SetRef(*slot, nod);
        else
            *slot = nod;
    }
    return true;
}

// The version a nod buffer is stored with.
constexpr u32 NodBufferVersion = 10;

void WriteReferences(CClassicArchive* archive, CMwNod* const* nods, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        // DoNodPtr takes a slot (reading stores into it): it gets a copy.
        CMwNod* nod = nods[i];
        archive->DoNodPtr(&nod);
    }
}

} // namespace

// The counted nod reference of every chunk handler.
void CClassicArchive::DoNodRef(CMwNod*& ref)
{
    CMwNod* nod = ref;
    DoNodPtr(&nod);
    MwNod_SetRef(ref, nod);
}

// CFastBuffer<CMwNod*>

bool MwNodBuffer_AddNod(CFastBuffer<CMwNod*>& nods, CMwNod* nod)
{
    CMwNod** slot = nods.AddSlot();
    if (!slot)
        return false;
    MwNod_SetRef(*slot, nod);
    return true;
}

void MwNodBuffer_RemoveNodRange(CFastBuffer<CMwNod*>& nods, u32 start, u32 n)
{
    if (start >= nods.Count || n == 0)
        return;
    n = std::min(n, nods.Count - start);
    for (u32 i = start; i < start + n; i++)
    {
        CMwNod* nod = nods.Items[i];
        nods.Items[i] = nullptr;
        if (nod)
            nod->Release();
    }
    // A move hands each reference over: adding to the target and releasing the
    // source would leave every count as it is.
    for (u32 i = start + n; i < nods.Count; i++)
    {
        nods.Items[i - n] = nods.Items[i];
        nods.Items[i] = nullptr;
    }
    nods.Count -= n;
}

void MwNodBuffer_ReleaseAll(CFastBuffer<CMwNod*>& nods)
{
    for (u32 i = 0; i < nods.Count; i++)
    {
        CMwNod* nod = nods.Items[i];
        nods.Items[i] = nullptr;
        if (nod)
            nod->Release();
    }
    nods.Count = 0;
}

void MwNodBuffer_AddRefAll(CFastBuffer<CMwNod*>& nods)
{
    for (CMwNod* nod : nods)
        if (nod)
            nod->AddRef();
}

u32 MwNodBuffer_AddUniqueRef(CFastBuffer<CMwNod*>& nods, CMwNod* nod)
{
    const u32 index = nods.IndexOf(nod);
    if (index != 0xFFFFFFFFu)
        return index;
    return MwNodBuffer_AddNod(nods, nod) ? nods.Count - 1 : 0xFFFFFFFFu;
}

bool MwNodBuffer_Copy(CFastBuffer<CMwNod*>& nods, const CFastBuffer<CMwNod*>& source)
{
    if (&nods == &source)
        return true;
    MwNodBuffer_ReleaseAll(nods);
    if (!nods.Reserve(source.Count))
        return false;
    for (CMwNod* nod : source)
        MwNodBuffer_AddNod(nods, nod);
    return true;
}

void MwNodList_Write(CClassicArchive* archive, CMwNod* const* nods, u32 count)
{
    archive->WriteNat32(count);
    WriteReferences(archive, nods, count);
}

bool MwNodBuffer_ArchiveNods(CFastBuffer<CMwNod*>& nods, CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        // Nearly every nod of a save owns such a buffer: its version and count
        // go in one step where the form allows.
        const u32 head[2] = {NodBufferVersion, nods.Count};
        if (!archive->PutNat32sInPlace(head, 2))
        {
            archive->WriteNat32(NodBufferVersion);
            archive->WriteNat32(nods.Count);
        }
        WriteReferences(archive, nods.Items, nods.Count);
        return true;
    }
    u32 version = NodBufferVersion;
    archive->DoNat32(&version);
    // Nearly every nod of a load reads into a list of its own that is still
    // empty, and most of those lists stay empty (a tree's leaves): neither
    // asks more than the count.
    if (nods.Count != 0)
        MwNodBuffer_ReleaseAll(nods);
    nods.Free();
    u32 count = 0;
    if (!ReadArchivedCount(archive, &count))
        return false;
    if (count == 0 || ReadReferences(nods, archive, count, true))
        return true;
    MwNodBuffer_ReleaseAll(nods);
    return false;
}

// CFastBuffer<CMwNodRef>

bool MwNodRefBuffer_ArchiveCount(CFastBuffer<CMwNodRef>& nods, CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(nods.Count);
        return true;
    }
    nods.Free(); // releases every holder
    u32 count = 0;
    if (!ReadArchivedCount(archive, &count))
        return false;
    if (count == 0)
        return true;
    if (!nods.InitReserve(count))
    {
        ClassicLog_LogLine("[Mw] No memory for an array of nods being read.");
        ClassicArchive_OnReadFailure();
        return false;
    }
    nods.SetCountRaw(count);
    return true;
}

bool MwNodRefBuffer_ArchiveAll(CFastBuffer<CMwNodRef>& nods, CClassicArchive* archive)
{
    if (!MwNodRefBuffer_ArchiveCount(nods, archive))
        return false;
    for (CMwNodRef& ref : nods)
        archive->DoNodRef(ref.Nod);
    return true;
}

// CFastArray<CMwNod*>

bool MwNodArray_Archive(CFastArray<CMwNod*>& nods, CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        MwNodList_Write(archive, nods.Items, nods.Count);
        return true;
    }
    nods.Free();
    u32 count = 0;
    if (!ReadArchivedCount(archive, &count))
        return false;
    // Collected in a growing buffer, then moved into an array of exactly count.
    CFastBuffer<CMwNod*> read;
    if (!ReadReferences(read, archive, count, false) || !nods.SetCount(count))
        return false;
    for (u32 i = 0; i < count; i++)
        nods.Items[i] = read.Items[i];
    return true;
}
