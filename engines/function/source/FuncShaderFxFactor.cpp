/*
 * Archives and exposes five values that describe how a shader's map is scaled; ApplyPhase leaves
 * the target and the state alone, so whoever holds the function has to read the fields.
 */
#include "FuncShaderFxFactor.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncShaderFxFactor::CFuncShaderFxFactor()
{
}

CFuncShaderFxFactor::~CFuncShaderFxFactor()
{
}

MW_DEFINE_CLASS(CFuncShaderFxFactor, 0x05016000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncShaderFxFactor,
    {0x05016000, MwChunk_ReadOnly},
    {0x05016001, MwChunk_ReadWrite});

void CFuncShaderFxFactor::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05016000:
        case 0x05016001:
            archive->DoNat32(&MapFx);
            archive->DoNat32(&Type);
            archive->DoReal(&Base);
            archive->DoReal(&Amplitude);
            archive->DoReal(&Offset);
            if (chunkId == 0x05016000)
            {
                // The older chunk ends with the period. It passes through a local because it is
                // reached by GetPeriod and SetPeriod; the local starts at the current value.
                f32 period = GetPeriod();
                archive->DoReal(&period);
                SetPeriod(period);
            }
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

u32 CFuncShaderFxFactor::ApplyPhase(f32, CMwNod*, CFuncShaderState**)
{
    // The values are data for the shader that holds the function.
    return 0;
}

namespace {
// The labels are in the order of EMapFx and EFctType, so that a stored number picks its label, and
// the counts 2 and 3 in the records must follow the arrays.
constexpr const char* MapFxLabels[] = {"SelfIllumLuminance", "LightMapIntensity"};
constexpr SMwEnumRecord MapFxEnum = {"CFuncShaderFxFactor::EMapFx::", 2, MapFxLabels};
constexpr const char* TypeLabels[] = {"Linear", "Smooth", "Refresh glow"};
constexpr SMwEnumRecord TypeEnum = {"CFuncShaderFxFactor::EFctType::", 3, TypeLabels};
} // namespace

MW_BEGIN_MEMBERS(CFuncShaderFxFactor)
    MW_MEMBER_ENUM(0, "MapFx", MapFx, MwMemberFlags_ReadWrite, MapFxEnum),
    MW_MEMBER_ENUM(1, "Type", Type, MwMemberFlags_ReadWrite, TypeEnum),
    MW_MEMBER(2, Real, "Base", Base, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "Amplitude", Amplitude, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "Offset", Offset, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncShaderFxFactor);
