/*
 * Registers this command class as abstract, without chunks or members; Execute stays the inherited
 * empty one.
 */
#include "MwCmdFastCallStatic.h"

#include "MwMemberTable.h"

CMwCmdFastCallStatic::CMwCmdFastCallStatic()
{
}

CMwCmdFastCallStatic::~CMwCmdFastCallStatic()
{
}

MW_DEFINE_CLASS(CMwCmdFastCallStatic, 0x010C4000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFastCallStatic);
MW_DEFINE_NO_MEMBERS(CMwCmdFastCallStatic);
