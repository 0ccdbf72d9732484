/*
 * Streams a list of fixed-size state entries behind a version, one word and a count. ArchiveChunk
 * settles the version, ArchiveEntries sizes the list, and ArchiveEntry moves each entry;
 * EntryBytes must agree with ArchiveEntry for the size check to hold.
 */
#include "PlugSimuDump.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "PlugParticleEmitterSubModel.h"

namespace
{

constexpr u32 DumpChunk = 0x090CD000u;
constexpr u32 DumpVersionWritten = 1;
constexpr u32 DumpVersionRead = 3;

// The stored words of an entry: location, vector, flags, the first value and,
// at version 1, the fourth.
u64 EntryBytes(u32 version)
{
    // Gives 4 * 20 = 80 bytes at version 0 and 4 * 21 = 84 at version 1. A field added to
    // ArchiveEntry has to be counted here as well.
    return 4u * (12 + 3 + 4 + 1 + (version >= 1 ? 1 : 0));
}

void ArchiveEntry(CClassicArchive* archive, SPlugSimuDumpEntry& entry, u32 version)
{
    PlugParticle_DoIso4(archive, entry.Location);
    for (f32& v : entry.Vector)
        archive->DoReal(&v);
    for (u32& flag : entry.Flags)
        archive->DoBool(&flag);
    archive->DoReal(&entry.Value1);
    if (version >= 1)
        archive->DoReal(&entry.Value4);
}

} // namespace

CPlugSimuDump::CPlugSimuDump()
{
}

CPlugSimuDump::~CPlugSimuDump()
{
}

MW_DEFINE_CLASS(CPlugSimuDump, PlugClassId_SimuDump, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugSimuDump,
    {0x090CD000, MwChunk_ReadWrite});

void CPlugSimuDump::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != DumpChunk)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Versions 2 and 3 are read (nothing follows them); 1 is written.
    u32 version = archive->IsWriting ? DumpVersionWritten : DumpVersionRead;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // At versions 2 and 3 Nat1 and Entries are left as they were.
    if (version <= 1)
        ArchiveEntries(archive, version);
}

void CPlugSimuDump::ArchiveEntries(CClassicArchive* archive, u32 version)
{
    archive->DoNat32(&Nat1);
    u32 count = Entries.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The old entries go before the count is checked, so a refused count leaves an empty list.
        Entries.Free();
        if (count > FastArray_MaxArchivedCount)
        {
            ClassicLog_LogLinef("[CrashInfo] CPlugSimuDump: corrupt entry count %u", count);
            ClassicArchive_OnReadFailure();
            return;
        }
        // Checked before the list is sized: 10 entries at version 1 call for 840 bytes.
        if (!FastArray_CheckArchivedBytes(archive, count, u32(EntryBytes(version))))
            return;
        if (!Entries.SetCount(count))
        {
            ClassicArchive_OnReadFailure();
            return;
        }
    }
    for (u32 i = 0; i < count; i++)
        ArchiveEntry(archive, Entries.Items[i], version);
}

MW_DEFINE_NO_MEMBERS(CPlugSimuDump);
