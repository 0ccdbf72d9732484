#pragma once
// The templates the item sources share that need the archive.

#include "ClassicArchive.h"
#include "PlugAnimFileItem.h"

template <class T>
void PlugAnim_ArchivePosition(CClassicArchive* archive, const CFastBuffer<T*>& list, T*& target, const char* what)
{
    u32 position = 0xFFFFFFFFu;
    if (archive->IsWriting)
    {
        if (target)
            position = list.IndexOf(target);
        archive->DoNat32(&position);
        return;
    }
    archive->DoNat32(&position);
    if (position == 0xFFFFFFFFu)
    {
        target = nullptr;
        return;
    }
    if (position >= list.Count)
        PlugAnim_Refuse("%s position %u beyond the %u of its list", what, position, list.Count);
    target = list[position];
}

// A list of records kept by value: the count, then (reading) that many
// records from their defaults, each archived by archiveOne. Whatever the
// replaced records owned is the caller's to free first.
template <class TRecord, class TArchiveOne>
void PlugAnim_ArchiveRecords(CClassicArchive* archive, CFastBuffer<TRecord>& records, u32 minBytes,
                             TArchiveOne archiveOne)
{
    const u32 count = PlugAnim_ArchiveCount(archive, records.Count, minBytes);
    if (!archive->IsWriting)
    {
        records.Free();
        records.SetCount(count);
        records.Fill(TRecord());
    }
    for (u32 i = 0; i < count; i++)
        archiveOne(records[i]);
}
