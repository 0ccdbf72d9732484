#pragma once
// CFunc: the root of every class of the Function engine. It adds nothing to
// CMwNod; it names the family (IsA 0x05010000) and gives the engine's default
// file suffix.

#include "MwNod.h"

class CFunc : public CMwNod
{
    MW_DECLARE_CLASS(CFunc, CMwNod)
public:
    CFunc();
    ~CFunc() override;
};

constexpr u32 FuncClassId_Func = 0x05010000u;
