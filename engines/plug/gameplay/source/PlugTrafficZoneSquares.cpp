/*
 * Archives a zone's id, squares and four reals, and answers two computed members, its name and its
 * current speed. The speeds, distances and angles are members but are not in the chunk, so loading
 * leaves them as they were. GetParam peeks at the member first and hands those it does not know to
 * the base class.
 */
#include "PlugTrafficZoneSquares.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

namespace
{

// Both numbers are indices in the member table below; moving an entry there without changing them
// would make GetParam answer for the wrong member.
constexpr u32 MemberName = 1;
constexpr u32 MemberCurrentSpeed = 8;
// The stored speed is per millisecond; the member shows it per second.
constexpr f32 CurrentSpeedScale = 1000.0f;

} // namespace

CPlugTrafficZoneSquares::CPlugTrafficZoneSquares()
{
}

CPlugTrafficZoneSquares::~CPlugTrafficZoneSquares()
{
}

MW_DEFINE_CLASS(CPlugTrafficZoneSquares, PlugClassId_TrafficZoneSquares, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTrafficZoneSquares,
    {0x090D2000, MwChunk_ReadWrite});

void CPlugTrafficZoneSquares::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090D2000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // The chunk has no version number, so its layout is fixed: a field added here would shift the
    // reading of existing data.
    Id.Archive(archive);
    FastArray_ArchiveRaw(Squares, archive);
    for (f32& real : Reals)
        archive->DoReal(&real);
}

u32 CPlugTrafficZoneSquares::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    // The helper takes the member off the path itself, so it is not popped here.
    if (MwMember_Is(member, ClassInfo, MemberName))
        return PlugTraffic_GetSquaresName(Id, NameText, path, out);
    if (MwMember_Is(member, ClassInfo, MemberCurrentSpeed))
    {
        path->PopMember();
        // The product exists only for this call, so it goes into the value's scratch storage: a
        // stored 0.03 is shown as 30. The field itself stays per millisecond.
        out->SetScratch<f32>(CurrentSpeed * CurrentSpeedScale);
        return MwParam_Ok;
    }
    return Super::GetParam(path, out);
}

MW_BEGIN_MEMBERS(CPlugTrafficZoneSquares)
    MW_MEMBER(0x0, MwId, "Id", Id, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(0x1, String, "Name", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_ARRAY(0x2, FastBuffer, Nat3, "Squares", Squares, MwMemberFlags_Array, "Square"),
    MW_MEMBER(0x3, Real, "MinSpeed", MinSpeed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x4, Real, "MaxSpeed", MaxSpeed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x5, Real, "MinSpeedDistance", MinSpeedDistance, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x6, Real, "MaxSpeedDistance", MaxSpeedDistance, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x7, Real, "Acceleration", Acceleration, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(0x8, Real, "CurrentSpeed", MwMemberFlags_ClassReadOnly),
    MW_MEMBER(0x9, Real, "CurrentYaw", CurrentYaw, MwMemberFlags_ReadWrite),
    MW_MEMBER(0xA, Real, "CurrentPitch", CurrentPitch, MwMemberFlags_ReadWrite),
    MW_MEMBER(0xB, Real, "PitchSpeed", PitchSpeed, MwMemberFlags_ReadWrite),
    MW_MEMBER(0xC, Real, "YawSpeed", YawSpeed, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTrafficZoneSquares);
