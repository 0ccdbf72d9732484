/*
 * Registers an abstract command class that inherits its install, uninstall and execute behaviour
 * unchanged from CMwCmd.
 */
#include "MwCmdFastCallUser.h"

#include "MwMemberTable.h"

CMwCmdFastCallUser::CMwCmdFastCallUser()
{
}

CMwCmdFastCallUser::~CMwCmdFastCallUser()
{
}

MW_DEFINE_CLASS(CMwCmdFastCallUser, 0x010C0000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFastCallUser);
MW_DEFINE_NO_MEMBERS(CMwCmdFastCallUser);
