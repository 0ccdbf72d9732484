/*
 * Keeps four colour keys and converts them between linear and sRGB. Reading a chunk fills the keys
 * and records the space they were stored in; OnArchiveLoaded then brings them to linear, so
 * ColorSpace must be right by that time. SetColorSpace does the converting for both the load and
 * the by-path write of "ColorSpace".
 */
#include "FuncColorGradient.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

CFuncColorGradient::CFuncColorGradient()
{
}

CFuncColorGradient::~CFuncColorGradient()
{
}

MW_DEFINE_CLASS(CFuncColorGradient, 0x05038000, MwClass_Creatable, "FuncColorGradient.Hvk");

MW_DEFINE_CHUNKS(CFuncColorGradient,
    {0x05038000, MwChunk_ReadOnly},
    {0x05038001, MwChunk_ReadWrite});

void CFuncColorGradient::ArchiveKeys(CClassicArchive* archive)
{
    for (GmVec3& colour : KeyColors)
    {
        archive->DoReal(&colour.x);
        archive->DoReal(&colour.y);
        archive->DoReal(&colour.z);
    }
    // Positions 0 and 3 are not archived and keep their defaults, 0 and 1, in a newly built
    // gradient.
    archive->DoReal(&KeyPositions[1]);
    archive->DoReal(&KeyPositions[2]);
}

void CFuncColorGradient::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05038000:
            ArchiveKeys(archive);
            // This chunk carries no space, so it is set by hand. With the default Linear left in
            // place, OnArchiveLoaded would see nothing to do and the colours would stay sRGB.
            ColorSpace = Srgb;
            break;
        case 0x05038001:
            ArchiveKeys(archive);
            archive->DoNat32(&ColorSpace);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncColorGradient::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    SetColorSpace(Linear);
}

void CFuncColorGradient::SetColorSpace(u32 space)
{
    // Converting twice would spoil the colours: an sRGB 0.5 becomes about 0.21 in linear, and a
    // second pass would make it about 0.04.
    if (space == ColorSpace)
        return;
    for (GmVec3& colour : KeyColors)
    {
        // The source is a copy, so the conversion does not read components it has already
        // overwritten.
        const GmVec3 from = colour;
        if (space == Linear)
            colour.SetSrgbToLinear(from);
        else
            colour.SetLinearToSrgb(from);
    }
    ColorSpace = space;
}

// Members

namespace {

enum : u32
{
    // Must equal the index of "ColorSpace" in the member table below.
    MemberColorSpace = 0,
};

// The labels stand in the order of EColorSpace, as the value is their index.
constexpr const char* ColorSpaceLabels[] = {"Linear", "sRGB"};
constexpr SMwEnumRecord ColorSpaceEnum = {"CFuncColorGradient::EColorSpace::", 2, ColorSpaceLabels};

} // namespace

u32 CFuncColorGradient::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberColorSpace))
        return Super::SetParam(path, value);
    // Tested before the member is popped, so a refused write leaves the path where it was.
    if (!value)
        return MwParam_BadPath;
    path->PopMember();
    SetColorSpace(*static_cast<const u32*>(value));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CFuncColorGradient)
    MW_MEMBER_ENUM(0, "ColorSpace", ColorSpace, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, ColorSpaceEnum),
    MW_MEMBER(1, Color, "KeyFrameValue0", KeyColors[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Color, "KeyFrameValue1", KeyColors[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Color, "KeyFrameValue2", KeyColors[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Color, "KeyFrameValue3", KeyColors[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "KeyFramePos1", KeyPositions[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "KeyFramePos2", KeyPositions[2], MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncColorGradient);
