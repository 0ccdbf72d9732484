#pragma once
// CPlugAnimCurveClip: a clip made of animation tracks instead of sampled keys.
// The importer never makes one; files that hold them are read and written
// back unchanged. The clip owns its track groups, their joint track records
// and every track of its slots.

#include "PlugAnimFileItem.h"

class CPlugAnimFile;
class CPlugAnimTrack;
class CPlugSkel;

// A joint's tracks: a name, then three runs of 4, 4 and 2 track slots.
struct SPlugAnimJointTracks
{
    static constexpr u32 SlotCount = 10;

    CMwId Name;
    CPlugAnimTrack* Tracks[SlotCount] = {};
};

struct SPlugAnimTrackGroup
{
    ~SPlugAnimTrackGroup();

    u32 Flags = 0;
    CFastBuffer<SPlugAnimJointTracks> Records;
};

class CPlugAnimCurveClip : public CPlugAnimFileItem
{
public:
    static constexpr u32 MaxTrackGroups = 64;

    CPlugAnimCurveClip();
    ~CPlugAnimCurveClip() override;

    // The record after its skeleton position, by the curve-clip and
    // play-parameter versions.
    void Archive(CClassicArchive* archive, const SPlugAnimVersions& versions);

    SPlugAnimClipParams Params;
    CPlugSkel* Skel = nullptr; // in the file's skeleton list
    CFastBuffer<u32> Values;
    f32 Real = 0.0f;
    u32 Bool = 0;
    SPlugAnimTrackGroup* Groups[MaxTrackGroups] = {};
    u32 GroupCount = 0;
    u32 Flags = 0;
    CFastBuffer<SPlugAnimJointTracks> JointTracks;
    CPlugAnimTrack* TransformA[4] = {};
    CPlugAnimTrack* TransformB[4] = {};
    CPlugAnimTrack* Pair[2] = {};
    CPlugAnimTrack* TransformC[4] = {};
    CFastBuffer<CMwId> Names;
    CFastBuffer<CPlugAnimTrack*> ExtraTracks;

    // Older files: the marker and the layout of 42 joint records whose
    // tracks now sit in the first five.
    static constexpr u32 LegacyRecordCount = 42;

private:
    void ArchiveGroups(CClassicArchive* archive, u32 version);
    void ArchiveExtraTracks(CClassicArchive* archive);
    void ApplyLegacyRemap();
    void DeleteGroups();
};

// Deletes every track of the records and empties them.
void PlugAnim_DeleteJointTracks(CFastBuffer<SPlugAnimJointTracks>& records);
void PlugAnim_DeleteTracks(CPlugAnimTrack** slots, u32 count);
