/*
 * Registers the noise's class and exposes its scales, periods and output bounds as members; no
 * noise is computed here.
 */
#include "FuncNoise.h"

#include "MwMemberTable.h"

CFuncNoise::CFuncNoise()
{
}

CFuncNoise::~CFuncNoise()
{
}

MW_DEFINE_CLASS(CFuncNoise, 0x05044000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CFuncNoise);

// Members 0 to 3 are Scale and 4 to 7 are Period, both in the order x, y, z, t: member 6, PeriodZ,
// is Period[2].
MW_BEGIN_MEMBERS(CFuncNoise)
    MW_MEMBER(0, Real, "ScaleX", Scale[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "ScaleY", Scale[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "ScaleZ", Scale[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "ScaleT", Scale[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "PeriodX", Period[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "PeriodY", Period[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "PeriodZ", Period[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Real, "PeriodT", Period[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Real, "ValMin", ValMin, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Real, "ValMax", ValMax, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncNoise);
