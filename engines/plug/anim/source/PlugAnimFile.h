#pragma once
// CPlugAnimFile: the whole animation set of a character ("Player.Anim.hvk"):
// skeletons, the joint groups cut out of them, baked clips and the clips that
// name them, curve clips, pose groups and grids, variant groups, the graphs
// and their stacks, and records kept for files that hold them.
//
// Each list holds one reference to each of its items (the skeletons are nods
// and hold one nod reference); a graph stack's graphs are held by the graph
// list only. Items refer to each other by pointer in memory and by position
// in the target's list in the file (0xFFFFFFFF for none). Everything is saved
// in chunk 0x090B0003, whose body starts with the version words of its records.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugAnimFileItem.h"
#include "PlugAnimNameIndex.h"
#include "PlugAnimSkelPoseData.h"

class CPlugAnimBakedClip;
class CPlugAnimChannelGroup;
class CPlugAnimClip;
class CPlugAnimCurveClip;
class CPlugAnimGraph;
class CPlugAnimGraphStack;
class CPlugAnimJointGroup;
class CPlugAnimPoseGrid;
class CPlugAnimPoseGroup;
class CPlugAnimVariantGroup;
class CPlugSkel;
class CSystemFid;
class IClassicLog;

constexpr u32 PlugClassId_AnimFile = 0x090B0000u;
// The highest chunk-3 version this program reads and the one it writes.
constexpr u32 PlugAnimFile_ChunkVersion = 9;

class CPlugAnimFile : public CMwNod
{
    MW_DECLARE_CLASS(CPlugAnimFile, CMwNod)

public:
    CPlugAnimFile();
    ~CPlugAnimFile() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy) override;

    // Each Find gives the position of the first item of that name, or -1,
    // through a hashed index of its list; each Add appends a new item and
    // gives its position. (Code that renames or replaces an item in place, not
    // at the end, clears the file or empties that list first.)
    s32 AddSkel(CMwId name);
    s32 FindSkel(CMwId name) const;
    s32 AddJointGroup(CMwId name, s32 skelPosition);
    s32 FindJointGroup(CMwId name) const;
    // Keys sized to KeyCount x the group's joints (unset), root rotations to
    // KeyCount when the parameters turn the root.
    s32 AddBakedClip(const SPlugAnimKeyTiming& timing, const SPlugAnimClipParams& params, s32 jointGroupPosition);
    s32 AddClip(CMwId name, s32 bakedClipPosition, s32 curveClipPosition);
    s32 FindClip(CMwId name) const;
    // The position of the named clip's baked clip, or -1.
    s32 FindBakedClipOfClip(CMwId name) const;
    // Poses sized to poseCount x the group's joints, every one the identity.
    s32 AddPoseGroup(CMwId name, s32 jointGroupPosition, u32 poseCount);
    s32 FindPoseGroup(CMwId name) const;
    s32 AddPoseGrid(CMwId name, s32 jointGroupPosition);
    s32 FindPoseGrid(CMwId name) const;
    s32 AddVariantGroup(CMwId name);
    s32 FindVariantGroup(CMwId name) const;

    // The body of chunk 0x090B0003 of that version. Reading replaces every
    // list; what it refuses (a position beyond its list, sizes that disagree,
    // a count beyond an in-place array, an unknown kind) is logged, leaves the
    // file empty and fails the read.
    void ArchiveBody(CClassicArchive* archive, u32 version);

    // Releases every item and empties every list and text.
    void Clear();

    // From the XML description of a character skin (PlugAnimFileXml.cpp):
    // false after its message; what was added before stays in the file.
    // givenSkel is the skeleton "UseGivenSource" copies (may be null).
    bool LoadFromXml(CSystemFid* fid, const CPlugSkel* givenSkel, IClassicLog* log);

    // From FBX files (FbxAnim.cpp). The skeleton import adds a skeleton named
    // name from the joints under the root node: type 1 keeps them, any other
    // type converts them to the canonical skeleton.
    bool ImportFbxSkel(const char* path, CMwId initTake, CMwId name, const char* rootNodeName, u32 type, f32 scale,
                       IClassicLog* log);
    // Bakes the file's pose groups, pose grids and clips from the takes of
    // the same names (a clip for each take first when importAllTakes). A clip
    // it cannot bake fails it, unless the clip keeps a baked clip of its own
    // or is one of ownTakeClips, the clips the caller bakes from their own
    // takes afterwards.
    bool BakeFbxFile(const char* path, CPlugSkel* skel, CMwId initTake, bool importAllTakes, f32 scale,
                     IClassicLog* log, const u32* ownTakeClips = nullptr, u32 ownTakeClipCount = 0);
    // Bakes clip clips[i] from take takes[i], in order; the first failure
    // stops.
    bool BakeFbxTakes(const char* path, const u32* clips, u32 clipCount, const CMwId* takes, u32 takeCount, f32 scale,
                      IClassicLog* log);

    // Fields, in order.
    CFastBuffer<CPlugSkel*> Skels;
    CFastBuffer<CPlugAnimJointGroup*> JointGroups;
    CFastBuffer<CPlugAnimChannelGroup*> ChannelGroups; // owned records, never saved
    CFastBuffer<CPlugAnimBakedClip*> BakedClips;
    CFastBuffer<CPlugAnimCurveClip*> CurveClips;
    CFastBuffer<CPlugAnimSkelPoseData*> SkelPoseData;
    CFastBuffer<CPlugAnimClip*> Clips;
    CFastBuffer<CPlugAnimVariantGroup*> VariantGroups;
    CFastBuffer<CPlugAnimPoseGroup*> PoseGroups;
    CFastBuffer<CPlugAnimPoseGrid*> PoseGrids;
    CFastBuffer<CPlugAnimGraph*> Graphs;
    CFastBuffer<CPlugAnimGraphStack*> GraphStacks;
    CFastBuffer<SPlugAnimNamedIds> NamedIds;
    // Carried through load and save; the importer never sets them.
    CFastStringInt TextA;
    CFastStringInt TextB;
    // The reserved version words a file held; kept for inspection and written
    // 0 as every file written today holds them.
    u32 ReservedWords[4] = {};

private:
    void ArchiveVersionWords(CClassicArchive* archive, SPlugAnimVersions& versions);
    void ArchiveLists(CClassicArchive* archive, const SPlugAnimVersions& versions);
    void ArchiveSkels(CClassicArchive* archive, const SPlugAnimVersions& versions);
    void ArchiveCurveClips(CClassicArchive* archive, const SPlugAnimVersions& versions);
    void ArchiveNamedIds(CClassicArchive* archive, const SPlugAnimVersions& versions);
    static void DropLegacyTimings(CClassicArchive* archive);

    // Of the lists found by name, in the order of the fields.
    mutable CPlugAnimNameIndex SkelIndex;
    mutable CPlugAnimNameIndex JointGroupIndex;
    mutable CPlugAnimNameIndex ClipIndex;
    mutable CPlugAnimNameIndex VariantGroupIndex;
    mutable CPlugAnimNameIndex PoseGroupIndex;
    mutable CPlugAnimNameIndex PoseGridIndex;
};
