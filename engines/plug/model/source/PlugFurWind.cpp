/*
 * Publishes the wind's values as a member table; the class has no chunks, and its one duty is to
 * drop its counted reference.
 */
#include "PlugFurWind.h"

#include "MwMemberTable.h"
#include "MwNodRef.h"

CPlugFurWind::CPlugFurWind()
{
}

CPlugFurWind::~CPlugFurWind()
{
    // NoiseFunc is a raw pointer, so its count must be given back by hand.
    MwNod_SetRef(NoiseFunc, nullptr);
}

MW_DEFINE_CLASS(CPlugFurWind, PlugClassId_FurWind, MwClass_Creatable, "FurWind.Hvk");

MW_DEFINE_NO_CHUNKS(CPlugFurWind);

MW_BEGIN_MEMBERS(CPlugFurWind)
    MW_MEMBER(0, Vec3, "WorldDir", WorldDir, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "Intensity", Intensity, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(2, "NoiseFunc", NoiseFunc, MwMemberFlags_ReadWrite, CMwNod),
MW_END_MEMBERS(CPlugFurWind);
