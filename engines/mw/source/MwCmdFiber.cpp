/*
 * Registers an abstract command class with nothing beyond what CMwCmd provides.
 */
#include "MwCmdFiber.h"

#include "MwMemberTable.h"

CMwCmdFiber::CMwCmdFiber()
{
}

CMwCmdFiber::~CMwCmdFiber()
{
}

MW_DEFINE_CLASS(CMwCmdFiber, 0x0101E000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFiber);
MW_DEFINE_NO_MEMBERS(CMwCmdFiber);
