#pragma once
// CMwCmdFastCallStaticParam: a command kind of the engine that this program registers (so that
// its class id is known) but never creates: no create function, no members.

#include "MwCmd.h"

class CMwCmdFastCallStaticParam : public CMwCmd
{
    MW_DECLARE_CLASS(CMwCmdFastCallStaticParam, CMwCmd)
public:
    CMwCmdFastCallStaticParam();
    ~CMwCmdFastCallStaticParam() override;
};
