/*
 * Registers CPlugVisualPath as a creatable class with no chunks or members of its own.
 */
#include "PlugVisualPath.h"

#include "MwMemberTable.h"

CPlugVisualPath::CPlugVisualPath()
{
}

CPlugVisualPath::~CPlugVisualPath()
{
}

MW_DEFINE_CLASS(CPlugVisualPath, 0x0903C000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualPath);

MW_DEFINE_NO_MEMBERS(CPlugVisualPath);
