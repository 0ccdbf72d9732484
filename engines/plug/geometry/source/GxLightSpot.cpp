/*
 * Keeps a spot light's cone angles consistent and turns them into cosines. The five angles are the
 * source data and Cosines is a cache of them, so loading, SetAngles and SetParam all end in
 * RecomputeAngles. Two bits in SpotFlags decide whether the flare and shadow angles stand on their
 * own or follow the main cone.
 */
#include "GxLightSpot.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

#include <algorithm>
#include <cmath>

GxLightSpot::GxLightSpot()
{
    Flags |= GxLightFlag_LightMapOnly;
    // Fills Cosines, which starts as zeros, from the default angles.
    RecomputeAngles();
}

GxLightSpot::~GxLightSpot()
{
}

MW_DEFINE_CLASS(GxLightSpot, 0x0400B000, MwClass_Creatable);

MW_DEFINE_CHUNKS(GxLightSpot,
    {0x0400B000, MwChunk_ReadOnly}, {0x0400B001, MwChunk_ReadOnly}, {0x0400B002, MwChunk_ReadWrite});

void GxLightSpot::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    f32 dropped = 0.f;
    switch (chunkId)
    {
        case 0x0400B000:
            archive->DoReal(&AngleInner);
            archive->DoReal(&AngleOuter);
            archive->DoReal(&dropped);
            AngleFlare = 2.f * AngleOuter;
            break;
        case 0x0400B001:
        {
            archive->DoReal(&AngleInner);
            archive->DoReal(&AngleOuter);
            archive->DoReal(&AngleFlare);
            archive->DoReal(&dropped);
            // The tolerance grows with the angles: at 45 degrees it is about 0.00045. A flare
            // angle that really differs gets the custom flag, without which RecomputeAngles would
            // overwrite it with the outer angle.
            const f32 scale = std::max({1.f, std::fabs(AngleFlare), std::fabs(AngleOuter)});
            if (std::fabs(AngleFlare - AngleOuter) > 0.00001f * scale)
                SpotFlags |= GxLightSpotFlag_CustomAngleFlare;
            break;
        }
        case 0x0400B002:
            archive->DoData(&SpotFlags, 4);
            // The sixth real has no field, but it must still pass through to keep the layout; it
            // is written as 0.
            for (f32* f : {&AngleInner, &AngleOuter, &AngleFlare, &AngleInnerShadow, &AngleOuterShadow, &dropped})
                archive->DoReal(f);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void GxLightSpot::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    RecomputeAngles();
}

// The flare factor has an effect only while the custom flare flag is set; otherwise
// RecomputeAngles puts the outer angle back.
void GxLightSpot::SetAngles(f32 inner, f32 outer, f32 flareFactor)
{
    AngleInner = inner;
    AngleOuter = outer;
    AngleFlare = outer * flareFactor;
    RecomputeAngles();
}

// Must run after any change to an angle or to SpotFlags. Angles without their custom flag are
// replaced first, so the cosines see the final values.
void GxLightSpot::RecomputeAngles()
{
    if (!(SpotFlags & GxLightSpotFlag_CustomAngleFlare))
        AngleFlare = AngleOuter;
    if (!(SpotFlags & GxLightSpotFlag_CustomAngleShadow))
    {
        AngleInnerShadow = AngleInner;
        AngleOuterShadow = AngleOuter;
    }
    const f32 angles[5] = {AngleInner, AngleOuter, AngleFlare, AngleInnerShadow, AngleOuterShadow};
    // Dividing by 360 rather than 180 takes the half angle: a cone of 90 degrees gives cos 45,
    // about 0.7071.
    for (u32 i = 0; i < 5; i++)
        Cosines[i] = std::cos(angles[i] * 3.14159265f / 360.f);
}

// Only the two custom flags need unpacking; the angles are plain fields left to the base class.
u32 GxLightSpot::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || (member->MemberId != 0x0400B002 && member->MemberId != 0x0400B004))
        return Super::GetParam(path, out);
    const u32 bit = member->MemberId == 0x0400B002 ? GxLightSpotFlag_CustomAngleFlare : GxLightSpotFlag_CustomAngleShadow;
    path->PopMember();
    out->SetScratch<u32>((SpotFlags & bit) != 0);
    return MwParam_Ok;
}

u32 GxLightSpot::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    // The flag cases ignore this value and read the same bytes as an integer.
    const f32 v = std::clamp(*static_cast<const f32*>(value), 0.f, 179.f);
    switch (member->MemberId)
    {
        // Each limit is held against its partner, so inner never passes outer: asking for 60 with
        // outer at 45 stores 45.
        case 0x0400B000: AngleInner = std::min(v, AngleOuter); break;
        case 0x0400B001: AngleOuter = std::max(v, AngleInner); break;
        case 0x0400B003: AngleFlare = std::max(v, AngleInner); break;
        case 0x0400B005: AngleInnerShadow = std::min(v, AngleOuterShadow); break;
        case 0x0400B006: AngleOuterShadow = std::max(v, AngleInnerShadow); break;
        case 0x0400B002:
        case 0x0400B004:
        {
            const u32 bit =
                member->MemberId == 0x0400B002 ? GxLightSpotFlag_CustomAngleFlare : GxLightSpotFlag_CustomAngleShadow;
            SpotFlags = *static_cast<const u32*>(value) ? SpotFlags | bit : SpotFlags & ~bit;
            break;
        }
        default: return Super::SetParam(path, value);
    }
    // The path advances only here, so the default case hands it to the base class untouched.
    path->PopMember();
    RecomputeAngles();
    return MwParam_Ok;
}

namespace
{
constexpr u32 ClassWrite = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
} // namespace

MW_BEGIN_MEMBERS(GxLightSpot)
    MW_MEMBER_REAL_RANGE(0, "AngleInner", AngleInner, ClassWrite, 0.f, 179.f),
    MW_MEMBER_REAL_RANGE(1, "AngleOuter", AngleOuter, ClassWrite, 0.f, 179.f),
    MW_MEMBER_VIRTUAL(2, Bool, "CustomAngleFlare", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_REAL_RANGE(3, "AngleFlare", AngleFlare, ClassWrite, 0.f, 179.f),
    MW_MEMBER_VIRTUAL(4, Bool, "CustomAngleShadow", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_REAL_RANGE(5, "AngleInnerShadow", AngleInnerShadow, ClassWrite, 0.f, 179.f),
    MW_MEMBER_REAL_RANGE(6, "AngleOuterShadow", AngleOuterShadow, ClassWrite, 0.f, 179.f),
MW_END_MEMBERS(GxLightSpot);
