/*
 * Archives and exposes the signal settings shared by light functions, and leaves their use to the
 * classes that implement ApplyToLight.
 */
#include "FuncLight.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncLight::CFuncLight()
{
}

CFuncLight::~CFuncLight()
{
}

MW_DEFINE_CLASS(CFuncLight, 0x05018000, MwClass_Abstract);

MW_DEFINE_CHUNKS(CFuncLight,
    {0x05018000, MwChunk_ReadWrite});

void CFuncLight::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05018000:
            // The three values are stored in this order, which existing files depend on.
            archive->DoNat32(&FctType);
            archive->DoReal(&FlickPeriod);
            archive->DoNat32(&FlickCount);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

namespace {
// Indexed by EFctType, so a new type needs its label at the same position and a higher count
// below.
constexpr const char* FctTypeLabels[] = {"Sinus", "Flick"};
constexpr SMwEnumRecord FctTypeEnum = {"CFuncLight::EFctType::", 2, FctTypeLabels};
} // namespace

MW_BEGIN_MEMBERS(CFuncLight)
    MW_MEMBER_ENUM(0, "FctType", FctType, MwMemberFlags_ReadWrite, FctTypeEnum),
    MW_MEMBER(1, Real, "FlickPeriod", FlickPeriod, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Natural, "FlickCount", FlickCount, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncLight);
