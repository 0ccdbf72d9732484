/*
 * Archives a clip as its name, the positions of its baked and curve clips in the file's lists and
 * its play parameters, so both lists must be filled before clips are read.
 */
#include "PlugAnimClip.h"

#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"

void CPlugAnimClip::Archive(CClassicArchive* archive, const SPlugAnimVersions& versions, CPlugAnimFile& file)
{
    Name.Archive(archive);
    PlugAnim_ArchivePosition(archive, file.BakedClips, BakedClip, "clip baked clip");
    if (versions.Chunk < 7)
        PlugAnim_DropWord(archive);
    if (versions.Clip >= 2)
        PlugAnim_ArchivePosition(archive, file.CurveClips, CurveClip, "clip curve clip");
    if (versions.Clip >= 3)
        Params.Archive(archive, versions.PlayParams);
}
