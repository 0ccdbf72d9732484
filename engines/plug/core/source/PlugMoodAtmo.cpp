/*
 * Registers an abstract class that has no chunks and no members.
 */
#include "PlugMoodAtmo.h"

#include "MwMemberTable.h"

CPlugMoodAtmo::CPlugMoodAtmo()
{
}

CPlugMoodAtmo::~CPlugMoodAtmo()
{
}

MW_DEFINE_CLASS(CPlugMoodAtmo, PlugClassId_MoodAtmo, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugMoodAtmo);

MW_DEFINE_NO_MEMBERS(CPlugMoodAtmo);
