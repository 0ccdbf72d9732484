#pragma once
// CMwCmdFastCallUser: a command kind of the engine that this program registers (so that
// its class id is known) but never creates: no create function, no members.

#include "MwCmd.h"

class CMwCmdFastCallUser : public CMwCmd
{
    MW_DECLARE_CLASS(CMwCmdFastCallUser, CMwCmd)
public:
    CMwCmdFastCallUser();
    ~CMwCmdFastCallUser() override;
};
