#pragma once
// CMwCmdFiber: a command kind of the engine that this program registers (so that
// its class id is known) but never creates: no create function, no members.

#include "MwCmd.h"

class CMwCmdFiber : public CMwCmd
{
    MW_DECLARE_CLASS(CMwCmdFiber, CMwCmd)
public:
    CMwCmdFiber();
    ~CMwCmdFiber() override;
};
