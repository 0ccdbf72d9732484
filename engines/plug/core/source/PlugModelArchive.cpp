/*
 * Archives counted lists of nods and identifiers in both directions, and finds a member's place in
 * a class's table. On reading, both lists take their length from PlugModelArchive_Count, which
 * turns a refused count into 0 before anything is sized.
 */
#include "PlugModelArchive.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

void PlugModelArchive_NodList(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(nods.Count);
        for (u32 i = 0; i < nods.Count; i++)
            archive->DoNodRef(nods.Items[i]);
        return;
    }
    MwNodBuffer_ReleaseAll(nods);
    const u32 count = PlugModelArchive_Count(archive, 0, 4);
    if (!nods.SetCount(count))
        return;
    for (u32 i = 0; i < count; i++)
    {
        // The slot is null before DoNodRef receives it by reference, so no leftover pointer can be
        // taken for a held nod.
        nods.Items[i] = nullptr;
        archive->DoNodRef(nods.Items[i]);
    }
}

void PlugModelArchive_IdList(CClassicArchive* archive, CFastBuffer<CMwId>& ids)
{
    // When writing, this returns ids.Count unchanged, so the loop below serves both directions.
    const u32 count = PlugModelArchive_Count(archive, ids.Count, 4);
    if (!archive->IsWriting && !ids.SetCount(count))
        return;
    for (u32 i = 0; i < count; i++)
    {
        if (!archive->IsWriting)
            ids.Items[i] = CMwId();
        ids.Items[i].Archive(archive);
    }
}

u32 PlugModelArchive_Count(CClassicArchive* archive, u32 count, u32 minBytes)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(count);
        return count;
    }
    u32 read = 0;
    if (!archive->ReadNat32(&read))
        return 0;
    // With minBytes 4, a count of 1000 has to be backed by 4000 bytes of stream.
    if (!FastArray_CheckArchivedCount(read) || !FastArray_CheckArchivedBytes(archive, read, minBytes))
        return 0;
    return read;
}

u32 PlugModel_MemberIndex(const CMwMemberInfo* member, const CMwClassInfo& info)
{
    // A null member skips the loop and gets the not-found value.
    for (u32 i = 0; member && i < info.MemberCount; i++)
        if (MwMember_Is(member, info, i))
            return i;
    return 0xFFFFFFFFu;
}
