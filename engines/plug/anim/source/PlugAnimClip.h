#pragma once
// CPlugAnimClip: a playable clip, a name with play parameters over a baked
// clip or a curve clip.

#include "PlugAnimFileItem.h"

class CPlugAnimBakedClip;
class CPlugAnimCurveClip;
class CPlugAnimFile;

class CPlugAnimClip : public CPlugAnimFileItem
{
public:
    void Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file);

    CMwId Name;
    CPlugAnimBakedClip* BakedClip = nullptr; // in the file's baked-clip list
    CPlugAnimCurveClip* CurveClip = nullptr; // in the file's curve-clip list
    SPlugAnimClipParams Params;
    // Set by the description's reader for the bake; not saved.
    s32 JointGroupPosition = -1;
    s32 DefaultChannelGroupPosition = -1;
};
