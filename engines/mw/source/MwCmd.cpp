#include "MwCmd.h"

#include "MwCmdBuffer.h"
#include "MwMemberTable.h"

CMwCmd::CMwCmd()
{
}

CMwCmd::~CMwCmd()
{
}

MW_DEFINE_CLASS(CMwCmd, 0x01005000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmd);
MW_DEFINE_NO_MEMBERS(CMwCmd);

void CMwCmd::Execute()
{
}

void CMwCmd::Install()
{
    if (IsInstalled() || !CmdBuffer)
        return;
    // A command whose removal is still pending stays where it is: the buffer
    // then ignores the add, and clearing the pending bit keeps it installed.
    CmdBuffer->AddCommand(this);
    CmdFlags = MwCmdFlag_Installed;
}

void CMwCmd::Uninstall()
{
    if (!IsInstalled())
        return;
    CmdFlags = MwCmdFlag_RemovalPending;
    // The buffer may release its reference here, and it may be the last one.
    CmdBuffer->RemoveCommand(this);
}
