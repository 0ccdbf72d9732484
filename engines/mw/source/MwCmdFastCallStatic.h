#pragma once
// CMwCmdFastCallStatic: a command kind of the engine that this program registers (so that
// its class id is known) but never creates: no create function, no members.

#include "MwCmd.h"

class CMwCmdFastCallStatic : public CMwCmd
{
    MW_DECLARE_CLASS(CMwCmdFastCallStatic, CMwCmd)
public:
    CMwCmdFastCallStatic();
    ~CMwCmdFastCallStatic() override;
};
