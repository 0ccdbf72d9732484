/*
 * Registers CPlugVisualOctree as an abstract class without chunks or members.
 */
#include "PlugVisualOctree.h"

#include "MwMemberTable.h"

MW_DEFINE_CLASS(CPlugVisualOctree, 0x0900A000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugVisualOctree);

MW_DEFINE_NO_MEMBERS(CPlugVisualOctree);
