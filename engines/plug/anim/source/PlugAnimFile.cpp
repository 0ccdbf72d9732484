/*
 * Holds the lists that make up an animation file, lets a caller build them item by item, and
 * archives them as one versioned chunk. Items point to one another in memory, while the Add and
 * Find calls speak in list positions, where a negative one stands for none. An item's targets must
 * therefore be in their lists before it is added or read. A read begins by clearing everything,
 * and a refused or short read clears it again, so a caller finds either the whole content or empty
 * lists.
 */
#include "PlugAnimFile.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugAnimBakedClip.h"
#include "PlugAnimChannelGroup.h"
#include "PlugAnimClip.h"
#include "PlugAnimCurveClip.h"
#include "PlugAnimFileItemArchive.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphStack.h"
#include "PlugAnimJointGroup.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugAnimVariantGroup.h"
#include "PlugSkel.h"
#include "PlugSkelSetup.h"

#include <initializer_list>

namespace
{

constexpr u32 HeaderWordWritten = 3;
// The retired chunk 0x090B0002 holds only its version.
constexpr u32 RetiredChunkVersion = 1;
// Skeletons stored before this version carry no set-up of their own.
constexpr u32 FirstSkelVersionWithSetup = 2;
// The least a stored item takes: one word.
constexpr u32 ItemMinBytes = 4;

// A list of items: the count, then (reading) that many new items, each
// archived. The list holds each new item at once, so a failed read leaves
// nothing unowned.
template <class TItem, class TArchiveOne>
void ArchiveItems(CClassicArchive* archive, CFastBuffer<TItem*>& items, TArchiveOne archiveOne)
{
    // When writing, this gives back the list's own count, so the loop at the end serves both
    // directions.
    const u32 count = PlugAnim_ArchiveCount(archive, items.Count, ItemMinBytes);
    if (!archive->IsWriting)
    {
        PlugAnimItem_ReleaseAll(items);
        items.Reserve(count);
        for (u32 i = 0; i < count; i++)
            items.Add(PlugAnimItem_New<TItem>());
    }
    for (u32 i = 0; i < count; i++)
        archiveOne(*items[i]);
}

template <class TItem>
s32 Append(CFastBuffer<TItem*>& items, TItem* item)
{
    items.Add(item);
    // The item now sits at the end, so the first one added gets position 0.
    return s32(items.Count - 1);
}

template <class TItem>
TItem* At(const CFastBuffer<TItem*>& items, s32 position)
{
    // Turns a negative position, or one past the end, into null. The Add calls can thus be handed
    // the result of a failed lookup, and the item simply has no target.
    return position >= 0 && u32(position) < items.Count ? items[u32(position)] : nullptr;
}

void ArchiveReservedWord(CClassicArchive* archive, u32& kept)
{
    // Writing puts out 0 whatever kept holds, and only reading changes kept. A value read from a
    // file is therefore not carried into the next one written.
    u32 word = 0;
    archive->DoNat32(&word);
    if (!archive->IsWriting)
        kept = word;
}

} // namespace

CPlugAnimFile::CPlugAnimFile()
{
}

CPlugAnimFile::~CPlugAnimFile()
{
    Clear();
}

MW_DEFINE_CLASS(CPlugAnimFile, PlugClassId_AnimFile, MwClass_Creatable);

// 0x090B0000 stands here twice, once as a body chunk for ArchiveChunk and once as a header chunk
// for ArchiveHeaderChunk. Of the body chunks, 0x090B0003 is the one that is also written.
MW_DEFINE_CHUNKS(CPlugAnimFile,
    {0x090B0000, MwChunk_ReadOnly},
    {0x090B0001, MwChunk_ReadOnly},
    {0x090B0002, MwChunk_ReadOnly},
    {0x090B0003, MwChunk_ReadWrite},
    {0x090B0000, MwChunk_HeaderOnly});

void CPlugAnimFile::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // These two are accepted without reading anything from the archive.
        case 0x090B0000:
        case 0x090B0001:
            break;
        case 0x090B0002:
        {
            u32 version = RetiredChunkVersion;
            ArchiveChunkVersion(archive, chunkId, &version);
            break;
        }
        case 0x090B0003:
        {
            // Starts as the version to write and becomes the stored one when reading. The body is
            // archived only if ArchiveChunkVersion accepts it, and every branch on the chunk
            // version goes by this number.
            u32 version = PlugAnimFile_ChunkVersion;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveBody(archive, version);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugAnimFile::ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy)
{
    if (*chunkId != 0x090B0000u)
    {
        Super::ArchiveHeaderChunk(archive, chunkId, isHeavy);
        return;
    }
    // Read and ignored.
    u32 word = HeaderWordWritten;
    archive->DoNat32(&word);
}

void CPlugAnimFile::Clear()
{
    // Skeletons are counted nods: the file gives back the one reference it took in AddSkel or
    // ArchiveSkels, and a skeleton still held elsewhere lives on.
    for (CPlugSkel* skel : Skels)
        if (skel)
            skel->Release();
    Skels.Free();
    // Items that refer to others go first; none of them dereferences its
    // targets on the way out.
    PlugAnimItem_ReleaseAll(GraphStacks);
    PlugAnimItem_ReleaseAll(Graphs);
    PlugAnimItem_ReleaseAll(PoseGrids);
    PlugAnimItem_ReleaseAll(PoseGroups);
    PlugAnimItem_ReleaseAll(VariantGroups);
    PlugAnimItem_ReleaseAll(Clips);
    PlugAnimItem_ReleaseAll(SkelPoseData);
    PlugAnimItem_ReleaseAll(CurveClips);
    PlugAnimItem_ReleaseAll(BakedClips);
    PlugAnimItem_ReleaseAll(JointGroups);
    // Channel groups are plain records and not file items, hence the plain delete.
    for (CPlugAnimChannelGroup* group : ChannelGroups)
        delete group;
    ChannelGroups.Free();
    NamedIds.Free();
    TextA.Free();
    TextB.Free();
    // The indexes answer with positions in the lists just emptied, so they are reset along with
    // them.
    for (CPlugAnimNameIndex* index :
         {&SkelIndex, &JointGroupIndex, &ClipIndex, &VariantGroupIndex, &PoseGroupIndex, &PoseGridIndex})
        index->Reset();
}

s32 CPlugAnimFile::AddSkel(CMwId name)
{
    CPlugSkel* skel = new CPlugSkel();
    // The list holds one counted reference for each skeleton, taken here and given back by Clear.
    skel->AddRef();
    skel->Name = name;
    return Append(Skels, skel);
}

s32 CPlugAnimFile::FindSkel(CMwId name) const
{
    return SkelIndex.Find(Skels, name);
}

s32 CPlugAnimFile::AddJointGroup(CMwId name, s32 skelPosition)
{
    CPlugAnimJointGroup* group = PlugAnimItem_New<CPlugAnimJointGroup>();
    group->Name = name;
    group->Skel = At(Skels, skelPosition);
    return Append(JointGroups, group);
}

s32 CPlugAnimFile::FindJointGroup(CMwId name) const
{
    return JointGroupIndex.Find(JointGroups, name);
}

s32 CPlugAnimFile::AddBakedClip(const SPlugAnimKeyTiming& timing, const SPlugAnimClipParams& params,
                                s32 jointGroupPosition)
{
    CPlugAnimBakedClip* clip = PlugAnimItem_New<CPlugAnimBakedClip>();
    clip->Timing = timing;
    clip->JointGroup = At(JointGroups, jointGroupPosition);
    // The group must have all its joints by now, because the key array gets its size here and does
    // not follow later changes: 30 keys over 20 joints make 600 TransQuats. Without a group the
    // clip holds no keys at all.
    const u32 joints = clip->JointGroup ? clip->JointGroup->Joints.Count : 0;
    clip->Keys.SetCount(timing.KeyCount * joints);
    // Root rotations come one per key and not per joint, and only when the parameters ask for
    // them; otherwise the list stays empty, which CheckSizes also accepts.
    if (params.Flags & PlugAnimClip_RootRotation)
        clip->RootRotations.SetCount(timing.KeyCount);
    clip->Params.CopyFrom(params);
    return Append(BakedClips, clip);
}

s32 CPlugAnimFile::AddClip(CMwId name, s32 bakedClipPosition, s32 curveClipPosition)
{
    CPlugAnimClip* clip = PlugAnimItem_New<CPlugAnimClip>();
    clip->Name = name;
    clip->BakedClip = At(BakedClips, bakedClipPosition);
    clip->CurveClip = At(CurveClips, curveClipPosition);
    return Append(Clips, clip);
}

s32 CPlugAnimFile::FindClip(CMwId name) const
{
    return ClipIndex.Find(Clips, name);
}

s32 CPlugAnimFile::FindBakedClipOfClip(CMwId name) const
{
    // An unknown name and a clip without a baked clip, such as one over a curve clip alone, both
    // end in -1.
    const CPlugAnimClip* clip = At(Clips, FindClip(name));
    if (!clip || !clip->BakedClip)
        return -1;
    // The clip stores a pointer, so its position is found again by searching the list. 0xFFFFFFFF,
    // the search's own sign for a miss, is turned into the -1 used here.
    const u32 position = BakedClips.IndexOf(clip->BakedClip);
    return position == 0xFFFFFFFFu ? -1 : s32(position);
}

s32 CPlugAnimFile::AddPoseGroup(CMwId name, s32 jointGroupPosition, u32 poseCount)
{
    CPlugAnimPoseGroup* group = PlugAnimItem_New<CPlugAnimPoseGroup>();
    group->Name = name;
    group->JointGroup = At(JointGroups, jointGroupPosition);
    group->PoseCount = poseCount;
    // As for baked clips, the joints must be in the group beforehand: 4 poses over 20 joints give
    // 80 entries.
    const u32 joints = group->JointGroup ? group->JointGroup->Joints.Count : 0;
    group->Poses.SetCount(poseCount * joints);
    // A pose whose take cannot be sampled keeps its row: the identity, so that
    // the saved bytes never depend on what the memory held.
    group->Poses.Fill(PlugAnim_IdentityTransQuat());
    return Append(PoseGroups, group);
}

s32 CPlugAnimFile::FindPoseGroup(CMwId name) const
{
    return PoseGroupIndex.Find(PoseGroups, name);
}

s32 CPlugAnimFile::AddPoseGrid(CMwId name, s32 jointGroupPosition)
{
    CPlugAnimPoseGrid* grid = PlugAnimItem_New<CPlugAnimPoseGrid>();
    grid->Name = name;
    grid->JointGroup = At(JointGroups, jointGroupPosition);
    return Append(PoseGrids, grid);
}

s32 CPlugAnimFile::FindPoseGrid(CMwId name) const
{
    return PoseGridIndex.Find(PoseGrids, name);
}

s32 CPlugAnimFile::AddVariantGroup(CMwId name)
{
    CPlugAnimVariantGroup* group = PlugAnimItem_New<CPlugAnimVariantGroup>();
    group->Name = name;
    return Append(VariantGroups, group);
}

s32 CPlugAnimFile::FindVariantGroup(CMwId name) const
{
    return VariantGroupIndex.Find(VariantGroups, name);
}

void CPlugAnimFile::ArchiveBody(CClassicArchive* archive, u32 version)
{
    // Supplies the version number of each item type. Writing puts these starting values out, while
    // reading replaces them with the stored ones before any list is touched.
    SPlugAnimVersions versions;
    versions.Chunk = version;
    if (archive->IsWriting)
    {
        ArchiveVersionWords(archive, versions);
        ArchiveLists(archive, versions);
        return;
    }
    // Every list is replaced, so that no item is left holding a pointer into
    // a list the body renews.
    Clear();
    // A short read is counted and not thrown, so the count is compared after the read. Taking it
    // here keeps earlier failures from being charged to this body.
    const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
    try
    {
        ArchiveVersionWords(archive, versions);
        ArchiveLists(archive, versions);
    }
    catch (const SPlugAnimRefused& refused)
    {
        // The lists may be half filled at this point, with items whose targets were never settled,
        // so all of them go.
        Clear();
        // A refusal that was already reported must not be counted a second time.
        if (!refused.Reported)
            ClassicArchive_OnReadFailure();
        return;
    }
    // A short read on the way went on with zeros: what was read is not the file.
    if (ClassicArchive_GetReadFailureCount() != failuresBefore)
        Clear();
}

void CPlugAnimFile::ArchiveVersionWords(CClassicArchive* archive, SPlugAnimVersions& versions)
{
    // The order of the words is the file's layout, and the conditions below tell which chunk
    // version brought each one in. A word that the stored version lacks leaves its field at the
    // starting value.
    const u32 v = versions.Chunk;
    archive->DoNat32(&versions.Skel);
    archive->DoNat32(&versions.JointGroup);
    ArchiveReservedWord(archive, ReservedWords[0]);
    archive->DoNat32(&versions.BakedClip);
    archive->DoNat32(&versions.Timing);
    archive->DoNat32(&versions.Clip);
    if (v >= 3)
        archive->DoNat32(&versions.CurveClip);
    if (v >= 4)
    {
        archive->DoNat32(&versions.PlayParams);
        ArchiveReservedWord(archive, ReservedWords[1]);
        archive->DoNat32(&versions.PoseGrid);
        archive->DoNat32(&versions.PoseGraph);
    }
    if (v >= 5)
        ArchiveReservedWord(archive, ReservedWords[2]);
    if (v >= 6)
        archive->DoNat32(&versions.NamedIds);
    if (v >= 8)
    {
        archive->DoNat32(&versions.SkelPoseData);
        ArchiveReservedWord(archive, ReservedWords[3]);
    }
    // Version 0 has two more words here, and one more after the lists, none of which is kept.
    if (v == 0)
    {
        PlugAnim_DropWord(archive);
        PlugAnim_DropWord(archive);
    }
}

void CPlugAnimFile::ArchiveLists(CClassicArchive* archive, const SPlugAnimVersions& versions)
{
    const u32 v = versions.Chunk;
    // Positions are resolved against lists already filled, so this order cannot be changed freely:
    // curve clips look up skeletons, and clips look up both baked and curve clips. Each version
    // test has to agree with the layout, since a list taken or left out wrongly shifts everything
    // that follows it.
    ArchiveSkels(archive, versions);
    ArchiveItems(archive, JointGroups,
                 [&](CPlugAnimJointGroup& group) { group.Archive(archive, versions, *this); });
    // Before version 7 a list of timings stands between the joint groups and the baked clips; it
    // has to be read past to reach the latter.
    if (v < 7)
        DropLegacyTimings(archive);
    ArchiveItems(archive, BakedClips, [&](CPlugAnimBakedClip& clip) { clip.Archive(archive, versions, *this); });
    if (v >= 3)
        ArchiveCurveClips(archive, versions);
    ArchiveItems(archive, Clips, [&](CPlugAnimClip& clip) { clip.Archive(archive, versions, *this); });
    if (v >= 4)
    {
        ArchiveItems(archive, PoseGroups, [&](CPlugAnimPoseGroup& group) { group.Archive(archive, *this); });
        ArchiveItems(archive, PoseGrids, [&](CPlugAnimPoseGrid& grid) { grid.Archive(archive, versions, *this); });
        ArchiveItems(archive, Graphs, [&](CPlugAnimGraph& graph) { graph.Archive(archive, versions.PoseGraph); });
        ArchiveItems(archive, GraphStacks,
                     [&](CPlugAnimGraphStack& stack) { stack.Archive(archive, versions.PoseGraph, *this); });
    }
    if (v >= 5)
        ArchiveItems(archive, VariantGroups, [&](CPlugAnimVariantGroup& group) { group.Archive(archive); });
    if (v >= 6)
        ArchiveNamedIds(archive, versions);
    if (v >= 8)
        ArchiveItems(archive, SkelPoseData, [&](CPlugAnimSkelPoseData& data) { data.Archive(archive, *this); });
    if (v == 0)
        PlugAnim_DropWord(archive);
    if (v >= 9)
    {
        archive->DoStringInt(&TextA);
        archive->DoStringInt(&TextB);
    }
}

void CPlugAnimFile::ArchiveSkels(CClassicArchive* archive, const SPlugAnimVersions& versions)
{
    const u32 count = PlugAnim_ArchiveCount(archive, Skels.Count, ItemMinBytes);
    if (!archive->IsWriting)
    {
        // Nothing is released first, unlike in ArchiveItems, because ArchiveBody has already
        // cleared the list. Each skeleton is listed as soon as it is made, so Clear can release it
        // when a later read is refused.
        Skels.Reserve(count);
        for (u32 i = 0; i < count; i++)
        {
            CPlugSkel* skel = new CPlugSkel();
            skel->AddRef();
            Skels.Add(skel);
        }
    }
    for (u32 i = 0; i < count; i++)
    {
        CPlugSkel* skel = Skels[i];
        CPlugSkel::ArchiveJoints(archive, skel, versions.Skel);
        // This has to follow ArchiveJoints, since the default set-up is made from the skeleton
        // just read. It applies to skeleton versions 0 and 1.
        if (!archive->IsWriting && versions.Skel < FirstSkelVersionWithSetup)
        {
            // The pointer is about to be overwritten, so a set-up the skeleton already has is
            // deleted first; null is fine here.
            delete skel->Setup;
            skel->Setup = CPlugSkelSetup_CreateDefaultBiped(*skel);
        }
    }
}

void CPlugAnimFile::ArchiveCurveClips(CClassicArchive* archive, const SPlugAnimVersions& versions)
{
    ArchiveItems(archive, CurveClips, [&](CPlugAnimCurveClip& clip) {
        // The skeleton's position precedes the clip's record and is handled here, because the
        // clip's own Archive is not given the file whose list it refers to.
        PlugAnim_ArchivePosition(archive, Skels, clip.Skel, "curve clip skeleton");
        clip.Archive(archive, versions);
    });
}

void CPlugAnimFile::ArchiveNamedIds(CClassicArchive* archive, const SPlugAnimVersions& versions)
{
    PlugAnim_ArchiveRecords(archive, NamedIds, 16,
                            [&](SPlugAnimNamedIds& record) { record.Archive(archive, versions.NamedIds); });
}

void CPlugAnimFile::DropLegacyTimings(CClassicArchive* archive)
{
    // There is no list behind this, so the count handed in is 0; reading gives back the stored
    // number of timings to pass over.
    const u32 count = PlugAnim_ArchiveCount(archive, 0, 16);
    for (u32 i = 0; i < count; i++)
    {
        // A timing takes three words in every timing version; a dropped one
        // is not converted, so its old duration cannot fail the load.
        for (u32 word = 0; word < 3; word++)
            PlugAnim_DropWord(archive);
        // The values after the three words vary in number, so they are read into a temporary
        // buffer that is thrown away on each turn.
        CFastBuffer<GmVec4> dropped;
        dropped.Archive(archive);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugAnimFile);
