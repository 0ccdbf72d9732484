/*
 * Saves or loads the group's name, then its clip identifiers.
 */
#include "PlugAnimVariantGroup.h"

#include "ClassicArchive.h"

void CPlugAnimVariantGroup::Archive(CClassicArchive* archive)
{
    Name.Archive(archive);
    PlugAnim_ArchiveIds(archive, ClipNames);
}
