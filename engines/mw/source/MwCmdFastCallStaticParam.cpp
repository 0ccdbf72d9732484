/*
 * Gives this command class its id and an abstract registration; it adds no data or behaviour to
 * CMwCmd.
 */
#include "MwCmdFastCallStaticParam.h"

#include "MwMemberTable.h"

CMwCmdFastCallStaticParam::CMwCmdFastCallStaticParam()
{
}

CMwCmdFastCallStaticParam::~CMwCmdFastCallStaticParam()
{
}

MW_DEFINE_CLASS(CMwCmdFastCallStaticParam, 0x010C5000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CMwCmdFastCallStaticParam);
MW_DEFINE_NO_MEMBERS(CMwCmdFastCallStaticParam);
