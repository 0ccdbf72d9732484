/*
 * Archives a clip built of tracks and brings older layouts to the same fields. Archive branches on
 * the curve-clip version: parts a version lacks are skipped, emptied or given default tracks, and
 * a read below version 6 ends by setting flags and, for one old layout, remapping the joint
 * records. The slots own their tracks through plain pointers, so a track must be deleted before
 * its slot is given another, and a track that moves must leave null behind.
 */
#include "PlugAnimCurveClip.h"

#include "ClassicArchive.h"
#include "PlugAnimTrack.h"

namespace
{

// What a curve clip writes where older files had a marker of their layout.
constexpr u32 MarkerWritten = 1;
// The marker of the older layout of 42 joint records.
constexpr u32 LegacyMarker = 2;

// Records 1, 2 and 4 of the old layout take the tracks of these records.
struct SLegacyMove
{
    u32 To;
    u32 From;
};
// No target here is also a source, so the order of the moves does not matter. Each source lies
// beyond the five records kept.
constexpr SLegacyMove LegacyMoves[] = {{1, 14}, {2, 28}, {4, 7}};
constexpr u32 LegacyKeptRecords = 5;

void ArchiveSlots(CClassicArchive* archive, CPlugAnimTrack** slots, u32 count)
{
    for (u32 i = 0; i < count; i++)
        PlugAnimTrack_ArchiveSlot(archive, slots[i]);
}

void SetJointSet(CPlugAnimTrack* slots[4], const GmQuatTrans& rest)
{
    // The slots are about to be overwritten, and nothing else would free the tracks they hold.
    PlugAnim_DeleteTracks(slots, 4);
    CPlugAnimTrack_CreateJointSet(rest, slots);
}

void ArchiveJointRecords(CClassicArchive* archive, CFastBuffer<SPlugAnimJointTracks>& records)
{
    // The last argument is the least number of bytes a record takes: 4 for the name and 4 for each
    // of the 10 slots, 44 in all.
    const u32 count = PlugAnim_ArchiveCount(archive, records.Count, 4 + 4 * SPlugAnimJointTracks::SlotCount);
    if (!archive->IsWriting)
    {
        PlugAnim_DeleteJointTracks(records);
        records.SetCount(count);
        // Every slot has to be null before anything reads or deletes it, also when the read breaks
        // off halfway through the records.
        records.Fill(SPlugAnimJointTracks());
    }
    for (u32 i = 0; i < count; i++)
    {
        records[i].Name.Archive(archive);
        ArchiveSlots(archive, records[i].Tracks, SPlugAnimJointTracks::SlotCount);
    }
}

} // namespace

void PlugAnim_DeleteTracks(CPlugAnimTrack** slots, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        delete slots[i];
        // Lets the same slots be passed again, by Archive and later by the destructor, since
        // deleting null does nothing.
        slots[i] = nullptr;
    }
}

void PlugAnim_DeleteJointTracks(CFastBuffer<SPlugAnimJointTracks>& records)
{
    for (SPlugAnimJointTracks& record : records)
        PlugAnim_DeleteTracks(record.Tracks, SPlugAnimJointTracks::SlotCount);
    records.Free();
}

SPlugAnimTrackGroup::~SPlugAnimTrackGroup()
{
    // The records hold plain pointers, so freeing the buffer alone would leave their tracks
    // behind.
    PlugAnim_DeleteJointTracks(Records);
}

CPlugAnimCurveClip::CPlugAnimCurveClip()
{
    // Only the identifiers of the play parameters are set on creation; the
    // other fields start from zero here.
    Params.MinPlaySpeed = Params.MaxPlaySpeed = Params.PlaySpeed = 0.0f;
    Params.Flags = 0;
}

CPlugAnimCurveClip::~CPlugAnimCurveClip()
{
    DeleteGroups();
    PlugAnim_DeleteJointTracks(JointTracks);
    PlugAnim_DeleteTracks(TransformA, 4);
    PlugAnim_DeleteTracks(TransformB, 4);
    PlugAnim_DeleteTracks(Pair, 2);
    PlugAnim_DeleteTracks(TransformC, 4);
    PlugAnim_DeleteTracks(ExtraTracks.Items, ExtraTracks.Count);
}

void CPlugAnimCurveClip::DeleteGroups()
{
    for (u32 i = 0; i < GroupCount; i++)
    {
        delete Groups[i];
        Groups[i] = nullptr;
    }
    GroupCount = 0;
}

void CPlugAnimCurveClip::Archive(CClassicArchive* archive, const SPlugAnimVersions& versions)
{
    const u32 c = versions.CurveClip;
    if (c < 2)
        PlugAnim_DropWord(archive);
    if (c >= 3)
        Params.Archive(archive, versions.PlayParams);
    archive->DoReal(&Real);
    archive->DoBool(&Bool);
    Values.Archive(archive);
    // Writing puts out 1. A read value is looked at again only below version 6, to recognise the
    // layout of 42 records.
    u32 marker = MarkerWritten;
    archive->DoNat32(&marker);
    ArchiveGroups(archive, c);
    if (c >= 4)
        ArchiveJointRecords(archive, JointTracks);
    // Versions 1 to 4 have four words at this place which no field keeps.
    if (c >= 1 && c < 5)
    {
        PlugAnim_DropWord(archive);
        for (u32 i = 0; i < 3; i++)
            PlugAnim_DropWord(archive);
    }
    const GmQuatTrans identity = PlugAnim_IdentityTransQuat();
    if (c >= 5)
        ArchiveSlots(archive, TransformA, 4);
    else
        SetJointSet(TransformA, identity);
    if (c >= 7)
    {
        ArchiveSlots(archive, TransformB, 4);
        // When reading, an empty slot gets a real track at 0 before the archive call, as
        // ArchiveExtraTracks does for its slots; writing leaves the slots as they are.
        for (CPlugAnimTrack*& track : Pair)
            if (!track && !archive->IsWriting)
                track = CPlugAnimTrack_CreateReal(0.0f);
        ArchiveSlots(archive, Pair, 2);
    }
    else
    {
        SetJointSet(TransformB, identity);
        PlugAnim_DeleteTracks(Pair, 2);
        Pair[0] = CPlugAnimTrack_CreateReal(0.0f);
        Pair[1] = CPlugAnimTrack_CreateReal(0.0f);
    }
    if (c >= 8)
        ArchiveSlots(archive, TransformC, 4);
    else
    {
        // The default of this set is the identity moved by 1 along x, unlike the plain identity of
        // the two sets above.
        GmQuatTrans unitX = identity;
        unitX.trans.x = 1.0f;
        SetJointSet(TransformC, unitX);
    }
    if (c >= 10)
    {
        ArchiveExtraTracks(archive);
        PlugAnim_ArchiveIds(archive, Names);
    }
    else
    {
        // The tracks go before the array, which holds the pointers needed to delete them.
        PlugAnim_DeleteTracks(ExtraTracks.Items, ExtraTracks.Count);
        ExtraTracks.Free();
        Names.Free();
    }
    if (c >= 6)
    {
        // Up to version 10 there is at most one flag word, for the single group; from version 11
        // there is one per group. The words come after the groups, so each Groups[i] exists by
        // now.
        const u32 groupFlags = c <= 10 ? (GroupCount ? 1u : 0u) : GroupCount;
        for (u32 i = 0; i < groupFlags; i++)
            archive->DoNat32(&Groups[i]->Flags);
        archive->DoNat32(&Flags);
        return;
    }
    // The rest makes up for what versions below 6 do not store, so it applies to reading alone.
    if (archive->IsWriting)
        return;
    // Both signs are needed: the marker 2 and exactly 42 records. The remap indexes records as
    // high as 28 and relies on that count.
    if (marker == LegacyMarker && JointTracks.Count == LegacyRecordCount)
        ApplyLegacyRemap();
    // With no flag words stored, bit 0 is cleared in the first group and set in the clip.
    if (GroupCount)
        Groups[0]->Flags &= ~1u;
    Flags |= 1u;
}

void CPlugAnimCurveClip::ArchiveGroups(CClassicArchive* archive, u32 version)
{
    if (!archive->IsWriting)
        DeleteGroups();
    u32 count = 1;
    // From version 11 the number of groups is stored and limited to MaxTrackGroups, the size of
    // Groups. Older layouts have no count, and reading them takes one group.
    if (version > 10)
        count = PlugAnim_ArchiveLimitedCount(archive, GroupCount, MaxTrackGroups, "track groups");
    else if (archive->IsWriting)
        count = GroupCount ? 1 : 0; // the older layouts hold one group
    for (u32 i = 0; i < count; i++)
    {
        if (!archive->IsWriting)
        {
            Groups[i] = new SPlugAnimTrackGroup();
            // Raised before the group's records are read, so that DeleteGroups still finds this
            // group when the read is refused.
            GroupCount = i + 1;
        }
        ArchiveJointRecords(archive, Groups[i]->Records);
    }
}

void CPlugAnimCurveClip::ArchiveExtraTracks(CClassicArchive* archive)
{
    const u32 count = PlugAnim_ArchiveCount(archive, ExtraTracks.Count, 4);
    if (!archive->IsWriting)
    {
        PlugAnim_DeleteTracks(ExtraTracks.Items, ExtraTracks.Count);
        ExtraTracks.Free();
        for (u32 i = 0; i < count; i++)
            ExtraTracks.Add(CPlugAnimTrack_CreateReal(0.0f));
    }
    ArchiveSlots(archive, ExtraTracks.Items, count);
}

void CPlugAnimCurveClip::ApplyLegacyRemap()
{
    // Record 3 keeps its own tracks: the old layout gives it no source.
    for (const SLegacyMove& move : LegacyMoves)
    {
        SPlugAnimJointTracks& to = JointTracks[move.To];
        SPlugAnimJointTracks& from = JointTracks[move.From];
        // The target's own tracks go first, then it takes over the source's pointers. The source
        // is nulled so that the deletion below does not free them: record 1 takes the tracks of
        // record 14, which is empty when the later loop reaches it. Names stay where they are.
        PlugAnim_DeleteTracks(to.Tracks, SPlugAnimJointTracks::SlotCount);
        for (u32 i = 0; i < SPlugAnimJointTracks::SlotCount; i++)
        {
            to.Tracks[i] = from.Tracks[i];
            from.Tracks[i] = nullptr;
        }
    }
    for (u32 i = LegacyKeptRecords; i < JointTracks.Count; i++)
        PlugAnim_DeleteTracks(JointTracks[i].Tracks, SPlugAnimJointTracks::SlotCount);
    // The list may be cut only now, since records 5 to 41 held the pointers to the tracks just
    // deleted.
    JointTracks.SetCount(LegacyKeptRecords);
}
