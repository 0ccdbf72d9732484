#pragma once
// CPlugFurWind: the wind that moves fur, described by its members alone.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_FurWind = 0x090A6000u;

class CPlugFurWind : public CMwNod
{
    MW_DECLARE_CLASS(CPlugFurWind, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugFurWind);
public:
    CPlugFurWind();
    ~CPlugFurWind() override;

    GmVec3 WorldDir = {0.f, 1.f, 0.f};
    f32 Intensity = 0.f;
    // A counted CFuncNoise; the function engine sits above this one, so the
    // member is typed by the nod base.
    CMwNod* NoiseFunc = nullptr;
};
