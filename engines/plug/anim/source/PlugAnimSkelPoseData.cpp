/*
 * Moves two file records through the archive in a fixed field order, one routine each for saving
 * and loading.
 */
#include "PlugAnimSkelPoseData.h"

#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"

void CPlugAnimSkelPoseData::Archive(CClassicArchive* archive, CPlugAnimFile& file)
{
    Record.Pairs.Archive(archive);
    Record.TransQuatsA.Archive(archive);
    Record.TransQuatsB.Archive(archive);
    PlugAnim_ArchivePosition(archive, file.Skels, Skel, "skeleton pose data skeleton");
}

void SPlugAnimNamedIds::Archive(CClassicArchive* archive, u32 version)
{
    Name.Archive(archive);
    for (CMwId& id : Ids)
        id.Archive(archive);
    // A version 0 record holds no value, so loading one resets the field.
    if (version >= 1)
        archive->DoNat32(&Value);
    else if (!archive->IsWriting)
        Value = 0;
}
