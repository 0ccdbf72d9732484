/*
 * Archives a pose group in one layout without versions, so the order of the calls is the format;
 * the file's joint groups must be loaded first.
 */
#include "PlugAnimPoseGroup.h"

#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"

void CPlugAnimPoseGroup::Archive(CClassicArchive* archive, CPlugAnimFile& file)
{
    Name.Archive(archive);
    PlugAnim_ArchivePosition(archive, file.JointGroups, JointGroup, "pose group joint group");
    archive->DoNat32(&PoseCount);
    Poses.Archive(archive);
    Coordinates.Archive(archive);
    PlugAnim_ArchiveIds(archive, PoseNames);
    archive->DoBool(&HasDifferenceFromClip);
    DifferenceFromClip.Archive(archive);
}
