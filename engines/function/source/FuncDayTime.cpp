/*
 * Archives the parameter record Atmo in chunks, most of them a fixed set of numbered positions
 * stored as reals. ArchiveChunk chooses the positions by chunk id and, in one chunk, by version;
 * ArchiveFogMatter handles the one list of variable length. The same calls read and write, so the
 * order of the positions is the stored layout and must not change.
 */
#include "FuncDayTime.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastBuffer.h"
#include "MwMemberTable.h"

CFuncDayTime::CFuncDayTime()
{
}

CFuncDayTime::~CFuncDayTime()
{
}

MW_DEFINE_CLASS(CFuncDayTime, 0x05045000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncDayTime,
    {0x05045000, MwChunk_ReadWrite},
    {0x05045001, MwChunk_ReadWrite},
    {0x05045002, MwChunk_ReadWrite},
    {0x05045003, MwChunk_ReadOnly},
    {0x05045004, MwChunk_ReadWrite},
    {0x05045005, MwChunk_ReadWrite},
    {0x05045006, MwChunk_ReadWrite},
    {0x05045007, MwChunk_ReadWrite},
    {0x05045008, MwChunk_ReadWrite});

void CFuncDayTime::ArchivePositions(CClassicArchive* archive, std::initializer_list<u32> positions)
{
    // The reals follow the order of the list, not of the numbers: {11, 14, 12} stores position 14
    // before 12.
    for (u32 position : positions)
        archive->DoReal(&Atmo.At(position));
}

void CFuncDayTime::ArchiveFogMatter(CClassicArchive* archive)
{
    // Held in a local so that a count from the stream reaches Atmo only after the checks.
    u32 count = Atmo.FogMatterCount;
    archive->DoNat32(&count);
    // An entry is at least five words.
    if (!archive->IsWriting &&
        (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 20)))
    {
        Atmo.FogMatterCount = 0;
        return;
    }
    u32 kept = count;
    if (!archive->IsWriting && count > SPlugAtmoParams::FogMatterMax)
    {
        // The record has room for three entries: the rest is read and dropped.
        ClassicLog_LogLinef("[Func] CFuncDayTime: %u fog matter entries, the first %u are kept", count,
                            SPlugAtmoParams::FogMatterMax);
        kept = SPlugAtmoParams::FogMatterMax;
    }
    for (u32 i = 0; i < count; i++)
    {
        // Entries beyond the room go into this scratch record, since they must still be read for
        // the stream to stand behind the list. With 5 entries and room for 3, entries 3 and 4 end
        // here.
        SPlugAtmoFogMatter dropped;
        SPlugFogMatter_Archive(i < kept ? Atmo.FogMatter[i] : dropped, archive);
    }
    if (!archive->IsWriting)
        Atmo.FogMatterCount = kept;
}

void CFuncDayTime::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05045000: ArchivePositions(archive, {0, 1, 2, 6, 7}); break;
        case 0x05045001:
        {
            // No field stands behind this flag: it is written as 1, and on reading it is consumed
            // and ignored so that the reals behind it line up.
            u32 dropped = 1;
            archive->DoBool(&dropped);
            ArchivePositions(archive, {3, 4, 5, 8, 9, 10});
            break;
        }
        case 0x05045002: ArchivePositions(archive, {34}); break;
        // 0x05045004 begins with the same six positions and adds 39 and 43, so only that chunk is
        // written.
        case 0x05045003: ArchivePositions(archive, {36, 37, 38, 40, 41, 42}); break;
        case 0x05045004: ArchivePositions(archive, {36, 37, 38, 40, 41, 42, 39, 43}); break;
        case 0x05045005:
        case 0x05045008:
        {
            // Both chunks hold a single real behind their version; the id decides between position
            // 50 and 35.
            u32 version = 0;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchivePositions(archive, {chunkId == 0x05045005 ? 50u : 35u});
            break;
        }
        case 0x05045006: ArchiveFogMatter(archive); break;
        case 0x05045007:
        {
            // Writing starts from version 3, which includes every group below.
            u32 version = 3;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            ArchivePositions(archive, {44, 45, 46, 47, 48, 49});
            // The groups add up with the version: a version 1 chunk fills 44 to 49 and 11 to 16,
            // and leaves 17 to 25 as they were. A further group belongs behind the last one, under
            // a higher version.
            if (version >= 1)
                ArchivePositions(archive, {11, 14, 12, 15, 13, 16});
            if (version >= 2)
                ArchivePositions(archive, {17});
            if (version >= 3)
                ArchivePositions(archive, {18, 19, 20, 22, 23, 24, 21, 25});
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CFuncDayTime);
