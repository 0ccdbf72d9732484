#pragma once
// CPlugMoodAtmo: a class files may name but nothing creates: it is known to
// the registry only.

#include "Plug.h"

constexpr u32 PlugClassId_MoodAtmo = 0x090FF000u;

class CPlugMoodAtmo : public CPlug
{
    MW_DECLARE_CLASS(CPlugMoodAtmo, CPlug)
public:
    CPlugMoodAtmo();
    ~CPlugMoodAtmo() override;
};
