// The chunk loop (MwChunk.h): CMwNod::Archive and CMwNod::ArchiveChunkVersion.
//
// The loop keeps no state between calls. During a skippable chunk the archive's
// buffer is exchanged for a memory buffer holding exactly the chunk's payload,
// so a handler sees a stream that ends where its chunk ends; the exchange is
// undone by a scope object, so that a read-failure hook that throws leaves the
// archive on its own buffer.
#include "ClassicArchive.h"
#include "ClassicArchiveText.h"
#include "ClassicBufferMemoryTemp.h"
#include "ClassicLog.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwLegacyClassId.h"
#include "MwNod.h"

namespace {

// Set by ArchiveChunkVersion when it refuses a stored version. A skippable
// chunk's rest is dropped with its payload, but a plain chunk carries no size:
// the loop cannot find where it ends, and reading on would take its payload for
// chunk ids. The loop turns a refusal inside a plain chunk into one read failure.
thread_local bool VersionRefused = false;

// Clears the refusal note for one handler call and puts back the note of the
// chunk around it (a handler may read nested nods, whose own loops use the note).
class CVersionRefusalScope
{
public:
    CVersionRefusalScope() : Outer(VersionRefused) { VersionRefused = false; }
    ~CVersionRefusalScope() { VersionRefused = Outer; }
    bool Refused() const { return VersionRefused; }

    CVersionRefusalScope(const CVersionRefusalScope&) = delete;
    CVersionRefusalScope& operator=(const CVersionRefusalScope&) = delete;

private:
    bool Outer;
};

// Shows the archive another buffer for one scope.
class CArchiveBufferSwap
{
public:
    CArchiveBufferSwap(CClassicArchive* archive, CClassicBuffer* buffer)
        : Archive(archive), Own(archive->DetachBuffer(false))
    {
        archive->AttachBuffer(buffer);
    }
    ~CArchiveBufferSwap()
    {
        Archive->DetachBuffer(false);
        Archive->AttachBuffer(Own);
    }

    CArchiveBufferSwap(const CArchiveBufferSwap&) = delete;
    CArchiveBufferSwap& operator=(const CArchiveBufferSwap&) = delete;

private:
    CClassicArchive* Archive;
    CClassicBuffer* Own;
};

// A failure of the stream's own structure: logged as stream corruption and
// passed to the archive's read-failure path, like a short read.
void ReportBrokenStream(const char* what, u32 chunkId)
{
    ClassicLog_LogLinef("[CrashInfo] %s: %08X", what, chunkId);
    ClassicArchive_OnReadFailure();
}

// Writing

// Rare beside plain chunks, and kept out of the loop that writes them (a save
// passes that loop once per nod).
[[gnu::noinline]] void WriteSkippableChunk(CMwNod* nod, CClassicArchive* archive, u32 chunkId)
{
    CClassicBufferMemoryTemp payload;
    {
        CArchiveBufferSwap swap(archive, payload.Get());
        nod->ArchiveChunk(archive, chunkId);
    }
    const u32 size = payload->Size;
    archive->WriteNat32(MwChunk_SkipMarker);
    archive->WriteNat32(size);
    if (size > 0)
        ClassicBuffer_WriteAll(archive->SyncedBuffer(), payload->Data, size);
}

// A chunk that the archive's filter lets through.
void WriteWrittenChunk(CMwNod* nod, CClassicArchive* archive, u32 chunkId, u32 flags)
{
    archive->WriteNatHex(chunkId);
    if (flags & MwChunkFlag_Skippable)
        WriteSkippableChunk(nod, archive, chunkId);
    else
        nod->ArchiveChunk(archive, chunkId);
}

void WriteChunk(CMwNod* nod, CClassicArchive* archive, u32 chunkId, u32 flags)
{
    if (MwChunk_IsWritten(flags, archive->FilterR))
        WriteWrittenChunk(nod, archive, chunkId, flags);
}

// The list and the flags are the nod's own answers, so that a class that
// overrides them is saved as it says. A class that answers as the pattern does
// has the chunks a save writes listed already, which a save of many nods reads
// directly. Apart from the reading loop, so that a nod's save does not pay for
// the reading loop's set-up. Answers the loop's 0.
[[gnu::noinline]] u32 WriteChunkStream(CMwNod* nod, CClassicArchive* archive)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    if (info && info->ChunksFromTables && info->ChainChunksBuilt)
    {
        const u32 filter = archive->FilterR ? 1 : 0;
        const SMwChunkInfo* written = info->WrittenChunks[filter];
        for (u32 i = 0; i < info->WrittenChunkCount[filter]; i++)
            WriteWrittenChunk(nod, archive, written[i].Id, written[i].Flags);
    }
    else
    {
        const u32 count = nod->GetChunkCount();
        for (u32 i = 0; i < count; i++)
        {
            const u32 chunkId = nod->GetChunkId(i);
            WriteChunk(nod, archive, chunkId, nod->GetChunkFlags(chunkId));
        }
    }
    archive->WriteNatHex(MwChunk_EndMarker);
    return 0;
}

// Reading. Each step answers false when the stream cannot be read on.

// A skippable chunk that the class does not read (or does not know): stepped
// over by its size. Without the skip marker the chunk cannot be stepped over,
// and nothing after it can be read.
bool SkipChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 marker = 0;
    if (!archive->ReadNat32(&marker))
        return false;
    if (marker != MwChunk_SkipMarker)
    {
        ReportBrokenStream("Unknown ChunkId", chunkId);
        return false;
    }
    u32 size = 0;
    if (!archive->ReadNat32(&size) || !archive->CheckSizeRead(size))
        return false;
    archive->Skip(size);
    return true;
}

// A skippable chunk that the class reads: its payload is read whole into a
// temporary buffer, which the handler then reads as the archive's stream;
// whatever the handler leaves is dropped with the buffer.
bool ReadSkippableChunk(CMwNod* nod, CClassicArchive* archive, u32 chunkId)
{
    u32 marker = 0;
    u32 size = 0;
    if (!archive->ReadNat32(&marker) || !archive->ReadNat32(&size))
        return false;
    // The size comes from the file: checked against what remains before any
    // room is made for it.
    if (!archive->CheckSizeRead(size))
        return false;
    CClassicBufferMemoryTemp payload;
    if (!payload->Reserve(size))
    {
        ReportBrokenStream("No memory for the skippable chunk", chunkId);
        return false;
    }
    const u32 got = size ? archive->SyncedBuffer()->Read(payload->Data, size) : 0;
    if (got < size)
    {
        ClassicArchive_ReportShortRead(size - got, size);
        return false;
    }
    payload->Size = size;
    payload->Position = 0;
    CArchiveBufferSwap swap(archive, payload.Get());
    CVersionRefusalScope refusal; // a refusal only drops the payload's rest
    nod->ArchiveChunk(archive, chunkId);
    return true;
}

// A plain chunk: read in place. Its end is known only to its handler, so a
// handler that refused the stored version leaves the stream where no chunk id is.
bool ReadPlainChunk(CMwNod* nod, CClassicArchive* archive, u32 chunkId)
{
    CVersionRefusalScope refusal;
    nod->ArchiveChunk(archive, chunkId);
    if (!refusal.Refused())
        return true;
    ReportBrokenStream("Unknown version in a chunk that cannot be skipped", chunkId);
    return false;
}

// GetChunkFlags, read from the chain list for a class that answers as the
// pattern does.
u32 ChunkFlagsOf(CMwNod* nod, const CMwClassInfo* info, u32 chunkId)
{
    if (!info || !info->ChunksFromTables || !info->ChainChunksBuilt || chunkId == MwChunk_NoChunk)
        return nod->GetChunkFlags(chunkId);
    for (u32 i = info->ChainChunkCount; i-- > 0;)
        if (info->ChainChunks[i].Id == chunkId)
            return info->ChainChunks[i].Flags;
    return MwChunk_UnknownFlags;
}

// A chunk of a retired class identifier (files written before the class moved)
// is read as the class's current chunk of the same number, with that chunk's
// flags; chunkId becomes the current id. Nothing writes the old ids: the writer
// takes its ids from the class chain. Unknown flags when the nod has no such
// current chunk.
u32 CurrentFlagsOfRetiredChunk(CMwNod* nod, const CMwClassInfo* info, u32& chunkId)
{
    if (chunkId == MwChunk_NoChunk)
        return MwChunk_UnknownFlags;
    const u32 current = CMwClassId_RemapLegacy(MwClassId_GetClass(chunkId)) | MwClassId_GetIndex(chunkId);
    if (current == chunkId)
        return MwChunk_UnknownFlags;
    const u32 flags = ChunkFlagsOf(nod, info, current);
    if (flags != MwChunk_UnknownFlags)
        chunkId = current;
    return flags;
}

bool ReadChunkStream(CMwNod* nod, CClassicArchive* archive)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    for (;;)
    {
        u32 chunkId = 0;
        // A stream that ends before its end marker: the archive has reported it.
        if (!archive->ReadNatHex(&chunkId))
            return false;
        if (chunkId == MwChunk_EndMarker)
            return true;
        u32 flags = ChunkFlagsOf(nod, info, chunkId);
        if (flags == MwChunk_UnknownFlags)
            flags = CurrentFlagsOfRetiredChunk(nod, info, chunkId);
        bool readOn = true;
        if (flags == MwChunk_UnknownFlags || (!(flags & MwChunkFlag_Read) && (flags & MwChunkFlag_Skippable)))
            readOn = SkipChunk(archive, chunkId);
        else if (flags & MwChunkFlag_Skippable)
            readOn = ReadSkippableChunk(nod, archive, chunkId);
        else
            readOn = ReadPlainChunk(nod, archive, chunkId);
        if (!readOn)
            return false;
    }
}

} // namespace

namespace {

// The loop's answer when reading: 0 when the stream was read whole. A failure
// inside a class's own chunk handler shows only as a read failure of the
// archive; it fails the stream as much as a broken chunk does.
[[gnu::noinline]] u32 ReadWholeChunkStream(CMwNod* nod, CClassicArchive* archive)
{
    const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
    const bool complete = ReadChunkStream(nod, archive);
    nod->OnArchiveLoaded();
    return complete && ClassicArchive_GetReadFailureCount() == failuresBefore ? 0 : 1;
}

} // namespace

// Each direction in a function of its own: the dispatch costs a nod nothing
// of the other's set-up.
u32 CMwNod::Archive(CClassicArchive* archive)
{
    if (archive->IsWriting)
        return WriteChunkStream(this, archive);
    return ReadWholeChunkStream(this, archive);
}

bool CMwNod::ArchiveChunkVersion(CClassicArchive* archive, u32 chunkId, u32* version)
{
    const u32 highest = *version;
    archive->DoNat32(version);
    if (*version <= highest)
        return true;
    ClassicLog_LogLinef("ChunkId: %08X uses a unknown version %d (> %d)", chunkId, s32(*version), s32(highest));
    VersionRefused = true;
    return false;
}
