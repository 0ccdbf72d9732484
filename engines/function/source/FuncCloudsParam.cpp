/*
 * Holds the cloud placement values and a short list of distance and height points, and moves them
 * to and from archives and member paths. The two archive helpers are shared: ArchiveChunk uses
 * them for its own chunks, and CFuncClouds calls ArchivePoints for one of its older layouts.
 * GetParam and SetParam present the one point list as two indexed members, one for distances and
 * one for heights.
 */
#include "FuncCloudsParam.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncKeys.h"
#include "FuncMembers.h"
#include "MwMemberTable.h"
#include "MwParamValue.h"

CFuncCloudsParam::CFuncCloudsParam()
{
}

CFuncCloudsParam::~CFuncCloudsParam()
{
}

MW_DEFINE_CLASS(CFuncCloudsParam, 0x05046000, MwClass_Creatable, "FuncCloudsParam.Hvk");

MW_DEFINE_CHUNKS(CFuncCloudsParam,
    {0x05046000, MwChunk_ReadOnly},
    {0x05046001, MwChunk_ReadWrite},
    {0x05046002, MwChunk_ReadWrite});

void CFuncCloudsParam::ArchivePoints(CClassicArchive* archive)
{
    // The points are archived as raw memory, so the struct must stay two packed reals, Dist before
    // Height; another field or padding would change the file format.
    static_assert(sizeof(SFuncCloudsPoint) == 8);
    FastArray_ArchiveRaw(Points, archive);
    // The list is read whole before it is cut, so the archive ends up behind all of it: with five
    // stored points, five are consumed and the first two stay.
    if (!archive->IsWriting && Points.Count > 2)
        Points.SetCount(2);
}

void CFuncCloudsParam::ArchiveValues(CClassicArchive* archive)
{
    // Two chunks share this sequence, so a value added here would also be expected in 0x05046000,
    // which has no version to tell the layouts apart. MaterialUseT3b is therefore archived
    // outside.
    archive->DoNat32(&HeightCenter);
    FuncArchive_DoVec2(archive, HeightCenterXZ);
    archive->DoReal(&BottomNearZ);
    archive->DoReal(&BottomFarZ);
    archive->DoReal(&SpeedScale);
    archive->DoNat32(&Lighting);
}

void CFuncCloudsParam::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05046000: ArchiveValues(archive); break;
        case 0x05046001: ArchivePoints(archive); break;
        case 0x05046002:
        {
            u32 version = 0;
            // When the version step fails, nothing more is read and the values keep what they had.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            ArchiveValues(archive);
            archive->DoBool(&MaterialUseT3b);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// Members

namespace {

// Must match the indices of the two virtual entries in the member table below.
enum : u32
{
    MemberPointDists = 3,
    MemberPointHeights = 4,
};

} // namespace

u32 CFuncCloudsParam::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool dists = MwMember_Is(member, ClassInfo, MemberPointDists);
    if (!dists && !MwMember_Is(member, ClassInfo, MemberPointHeights))
        return Super::GetParam(path, out);
    return FuncMember_Serve(path, [&]() -> u32 {
        u32 index = 0;
        if (!FuncKeys_PopIndex(path, &index))
        {
            // Without an index the answer is the list itself, whichever of the two members was
            // asked for.
            out->Value = &Points;
            return MwParam_Ok;
        }
        if (index >= Points.Count)
            return MwParam_UnknownMember;
        // The result points into the list and is no copy, so it must be used before the list
        // changes. With two points, indices 0 and 1 get here.
        out->Value = dists ? &Points[index].Dist : &Points[index].Height;
        return MwParam_Ok;
    });
}

u32 CFuncCloudsParam::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool dists = MwMember_Is(member, ClassInfo, MemberPointDists);
    if (!dists && !MwMember_Is(member, ClassInfo, MemberPointHeights))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        u32 index = 0;
        if (!FuncKeys_PopIndex(path, &index))
            return MwParam_Ok;
        // The range is tested before the value, so index 2 on two points gives
        // MwParam_UnknownMember even when value is null.
        if (index >= Points.Count)
            return MwParam_UnknownMember;
        if (!value)
            return MwParam_BadPath;
        (dists ? Points[index].Dist : Points[index].Height) = *static_cast<const f32*>(value);
        return MwParam_Ok;
    });
}

namespace {
// A label's position is the stored number, so reordering the labels would change the meaning of
// saved files. The count in each record must match its array.
constexpr const char* HeightCenterLabels[] = {"% Camera", "% WorldXZ"};
constexpr SMwEnumRecord HeightCenterEnum = {"CFuncCloudsParam::EHeightCenter::", 2, HeightCenterLabels};
constexpr const char* LightingLabels[] = {"per object", "per sprite"};
constexpr SMwEnumRecord LightingEnum = {"CFuncCloudsParam::ELighting::", 2, LightingLabels};
} // namespace

// PointDists and PointHeights are virtual because no single field backs them; the overrides above
// find the point from the path.
MW_BEGIN_MEMBERS(CFuncCloudsParam)
    MW_MEMBER_ENUM(0, "HeightCenter", HeightCenter, MwMemberFlags_ReadWrite, HeightCenterEnum),
    MW_MEMBER(1, Vec2, "HeightCenterXZ", HeightCenterXZ, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "BottomNearZ", BottomNearZ, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(3, Real, "PointDists", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Real, "PointHeights", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(5, Real, "BottomFarZ", BottomFarZ, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "SpeedScale", SpeedScale, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(7, "Lighting", Lighting, MwMemberFlags_ReadWrite, LightingEnum),
    MW_MEMBER(8, Bool, "MaterialUseT3b", MaterialUseT3b, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncCloudsParam);
