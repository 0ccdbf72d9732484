/*
 * Keeps a light's colour, intensities and switches together with the figures derived from them,
 * and reads them from several chunk layouts. Loading fills the plain fields, and OnArchiveLoaded
 * then derives the colours once. At run time SetParam picks a flag bit or a setter by member id,
 * and the setter refreshes what depends on the value. SetIntensity also calls OnIntensityChanged,
 * through which a derived class updates its own data. An inversed light is one with a negative
 * Intensity, not one with a flag.
 */
#include "GxLight.h"

#include "ClassicArchive.h"
#include "GxLightBall.h"
#include "GxLightFrustum.h"
#include "GxLightNotAmbient.h"
#include "GxLightPoint.h"
#include "GxLightSpot.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

#include <cmath>

GxLight::GxLight()
{
    SetShadowRGB(ShadowRGB);
}

GxLight::~GxLight()
{
}

MW_DEFINE_CLASS(GxLight, GxClassId_Light, MwClass_Creatable);

// Only the last layout is written. The cases of the older ones decode into the light without
// testing IsWriting: writing through 0x04001001 would store zeroes and then blacken the light.
MW_DEFINE_CHUNKS(GxLight,
    {0x04001000, MwChunk_ReadOnly}, {0x04001001, MwChunk_ReadOnly}, {0x04001002, MwChunk_ReadOnly},
    {0x04001003, MwChunk_ReadOnly}, {0x04001004, MwChunk_ReadOnly}, {0x04001005, MwChunk_ReadOnly},
    {0x04001006, MwChunk_ReadOnly}, {0x04001007, MwChunk_ReadOnly}, {0x04001008, MwChunk_ReadOnly},
    {0x04001009, MwChunk_ReadWrite});

namespace
{

GmVec3 Absolute(const GmVec3& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// The groups of the oldest layouts: only the first.
constexpr u32 OldGroupFix(u32 flags)
{
    // Bits 7 to 9 are groups 1 to 3 and bit 6 is group 0, so 0x3C0 (all four) becomes 0x040.
    return (flags & ~(7u << 7)) | GxLightFlag_EnableGroup0;
}

} // namespace

void GxLight::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x04001000:
            break;
        case 0x04001001:
        {
            f32 premultiplied[4] = {};
            for (f32& f : premultiplied)
                archive->DoReal(&f);
            u32 lighting = 0, shadow = 0;
            archive->DoBool(&lighting);
            archive->DoBool(&shadow);
            Flags = (Flags & ~(GxLightFlag_DoLighting | GxLightFlag_IsShadowGen)) | (lighting ? GxLightFlag_DoLighting : 0) |
                    (shadow ? GxLightFlag_IsShadowGen : 0) | GxLightFlag_DoSpecular;
            // The stored colour carries the inversion as its sign: (-0.5, -0.2, -0.1) becomes
            // Intensity -1 with Color (0.5, 0.2, 0.1). Intensity's size is not recovered, as it
            // stays multiplied into Color.
            Intensity = premultiplied[0] < 0.f ? -1.f : 1.f;
            Color = Absolute({premultiplied[0], premultiplied[1], premultiplied[2]});
            Flags = OldGroupFix(Flags & ~GxLightFlag_LightMapOnly);
            break;
        }
        case 0x04001002:
        {
            GmVec3 premultiplied;
            ArchiveVec3(archive, premultiplied);
            // The flags must be read before the sign is chosen, and the bit is cleared afterwards
            // because it now means LightMapOnly.
            archive->DoData(&Flags, 4);
            // The old layouts kept the inversion in the flag word.
            Intensity = (Flags & GxLightFlag_LightMapOnly) ? -1.f : 1.f;
            Color = Absolute(premultiplied);
            Flags = OldGroupFix(Flags & ~GxLightFlag_LightMapOnly);
            break;
        }
        case 0x04001003:
        case 0x04001004:
        case 0x04001005:
        case 0x04001006:
        case 0x04001007:
        case 0x04001008:
            // These layouts grow by appending: 0x04001005 adds ShadowIntensity, 0x04001006
            // FlareIntensity and 0x04001007 ShadowRGB. A field that the chunk lacks keeps the
            // value it had, which in a new light is its initial one.
            ArchiveVec3(archive, Color);
            archive->DoReal(&Intensity);
            archive->DoData(&Flags, 4);
            if (chunkId == 0x04001003)
                Flags = OldGroupFix(Flags & ~GxLightFlag_LightMapOnly);
            if (chunkId >= 0x04001005)
                archive->DoReal(&ShadowIntensity);
            if (chunkId >= 0x04001006)
                archive->DoReal(&FlareIntensity);
            if (chunkId >= 0x04001007)
            {
                ArchiveVec3(archive, ShadowRGB);
                if (chunkId == 0x04001007)
                    Flags = OldGroupFix(Flags);
                SetShadowRGB(ShadowRGB);
            }
            break;
        case 0x04001009:
            ArchiveVec3(archive, Color);
            archive->DoData(&Flags, 4);
            // The order of this list is the order in the archive, so it can't be rearranged.
            for (f32* f : {&Intensity, &DiffuseIntensity, &SpecularIntens, &SpecularPower, &ShadowIntensity,
                           &FlareIntensity})
                archive->DoReal(f);
            ArchiveVec3(archive, ShadowRGB);
            // Hue and saturation are not stored, so reading has to derive them again.
            if (!archive->IsWriting)
                SetShadowRGB(ShadowRGB);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void GxLight::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    RecomputeColors();
}

void GxLight::RecomputeColors()
{
    // A negative Intensity passes into both premultiplied colours: Intensity -1, DiffuseIntensity
    // 0.5 and Color (1, 0.5, 0) give (-0.5, -0.25, 0).
    const f32 factor = Intensity * DiffuseIntensity;
    PremultipliedColor = Color * factor;
    // The factor is applied after the conversion, which is not linear: scaling Color first would
    // give another result.
    LinearColor.SetSrgbToLinear(Color);
    PremultipliedLinearColor = LinearColor * factor;
}

void GxLight::SetColor(const GmVec3& color)
{
    Color = color;
    RecomputeColors();
}

void GxLight::SetIntensity(f32 intensity)
{
    Intensity = intensity;
    // The hook reads the new value, so Intensity must be assigned before it. GxLightBall
    // recomputes its attenuation there.
    OnIntensityChanged();
    RecomputeColors();
}

void GxLight::SetShadowRGB(const GmVec3& rgb)
{
    ShadowRGB = rgb;
    GmVec3 hsl;
    hsl.SetHslFromRgb(rgb);
    ShadowHue = hsl.x;
    ShadowSaturation = hsl.y;
}

void GxLight::ResetToWhite()
{
    // OnIntensityChanged is not called here. A class whose data depends on Intensity refreshes it
    // in its own override, as GxLightBall does through SetRadius. DiffuseIntensity keeps its value
    // and still scales the white.
    Intensity = 1.f;
    SetColor({1.f, 1.f, 1.f});
    Flags &= ~GxLightFlag_IsShadowGen;
}

void GxLight::CopyColorFrom(const GxLight& source)
{
    Color = source.Color;
    Intensity = source.Intensity;
    OnIntensityChanged();
    RecomputeColors();
}

void GxLight::SetNightState(bool on, const GxLight& source)
{
    const u32 bits = GxLightFlag_DoLighting | GxLightFlag_DoSpecular | GxLightFlag_HasLensFlare;
    // Only the three switches change: with on false, the initial 0x4D becomes 0x44, which keeps
    // IsShadowGen and group 0.
    Flags = (Flags & ~bits) | (on ? source.Flags & bits : 0);
}

// Members.

u32 GxLight::FlagBitOfMember(u32 memberId)
{
    // 0 tells GetParam and SetParam that the member is not a plain flag. The group bits follow
    // their ids: 0x04001012 gives bit 6 shifted by 2, which is 0x100.
    switch (memberId)
    {
        case 0x04001007: return GxLightFlag_DoLighting;
        case 0x04001008: return GxLightFlag_LightMapOnly;
        case 0x0400100A: return GxLightFlag_IsShadowGen;
        case 0x0400100B: return GxLightFlag_DoSpecular;
        case 0x0400100C: return GxLightFlag_HasLensFlare;
        case 0x0400100E: return GxLightFlag_HasSprite;
        case 0x0400100F: return GxLightFlag_IgnoreLocalScale;
        case 0x04001010: case 0x04001011: case 0x04001012: case 0x04001013:
            return GxLightFlag_EnableGroup0 << (memberId - 0x04001010);
        default: return 0;
    }
}

u32 GxLight::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return Super::GetParam(path, out);
    if (const u32 bit = FlagBitOfMember(member->MemberId))
    {
        path->PopMember();
        out->SetScratch<u32>((Flags & bit) != 0);
        return MwParam_Ok;
    }
    if (member->MemberId == 0x04001009)
    {
        path->PopMember();
        out->SetScratch<u32>(IsInversed());
        return MwParam_Ok;
    }
    return Super::GetParam(path, out);
}

u32 GxLight::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Only a path that ends at this member is handled here; a longer one, or a null value, goes to
    // the base class with the path untouched.
    if (!member || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    const u32 id = member->MemberId;
    if (const u32 bit = FlagBitOfMember(id))
    {
        path->PopMember();
        // Any nonzero value sets the bit. Clearing group 2 when it is the only one left turns
        // group 0 on.
        Flags = *static_cast<const u32*>(value) ? Flags | bit : Flags & ~bit;
        // A light is always in at least one group.
        if (!(Flags & GxLightFlag_EnableGroups))
            Flags |= GxLightFlag_EnableGroup0;
        return MwParam_Ok;
    }
    switch (id)
    {
        case 0x04001000: path->PopMember(); SetColor(*static_cast<const GmVec3*>(value)); return MwParam_Ok;
        case 0x04001001: path->PopMember(); SetIntensity(*static_cast<const f32*>(value)); return MwParam_Ok;
        case 0x04001002:
            path->PopMember();
            DiffuseIntensity = *static_cast<const f32*>(value);
            OnIntensityChanged();
            RecomputeColors();
            return MwParam_Ok;
        case 0x04001006: path->PopMember(); SetShadowRGB(*static_cast<const GmVec3*>(value)); return MwParam_Ok;
        case 0x04001009:
            path->PopMember();
            // The size of Intensity is replaced along with its sign: 0.5 becomes -1 when set and 1
            // when cleared.
            SetIntensity(*static_cast<const u32*>(value) ? -1.f : 1.f);
            return MwParam_Ok;
        default: return Super::SetParam(path, value);
    }
}

namespace
{
// Marks the stored members that have their own case in SetParam, because other fields are derived
// from them.
constexpr u32 ClassWrite = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
} // namespace

// A member's id is the class id plus its index, so EnableGroup2, 18, is 0x04001012 in the switches
// above. Virtual members have no field and are answered by GetParam and SetParam.
MW_BEGIN_MEMBERS(GxLight)
    MW_MEMBER(0, Vec3, "Color", Color, ClassWrite),
    MW_MEMBER_REAL_RANGE(1, "Intensity", Intensity, ClassWrite, 0.f, 1.f),
    MW_MEMBER_REAL_RANGE(2, "DiffuseIntensity", DiffuseIntensity, ClassWrite, 0.f, 1.f),
    MW_MEMBER(3, Real, "SpecularIntens", SpecularIntens, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "SpecularPower", SpecularPower, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(5, "ShadowIntensity", ShadowIntensity, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER(6, Vec3, "ShadowRGB", ShadowRGB, ClassWrite),
    MW_MEMBER_VIRTUAL(7, Bool, "DoLighting", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(8, Bool, "LightMapOnly", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(9, Bool, "IsInversed", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(10, Bool, "IsShadowGen", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(11, Bool, "DoSpecular", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(12, Bool, "HasLensFlare", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_REAL_RANGE(13, "FlareIntensity", FlareIntensity, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER_VIRTUAL(14, Bool, "HasSprite", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(15, Bool, "IgnoreLocalScale", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(16, Bool, "EnableGroup0", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(17, Bool, "EnableGroup1", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(18, Bool, "EnableGroup2", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(19, Bool, "EnableGroup3", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NOD(20, "PlugLight", PlugLight, MwMemberFlags_ReadOnly, CMwNod),
MW_END_MEMBERS(GxLight);

// Id order is not base-first order: GxLightBall is listed before GxLightPoint, its base.
void GxLight_RegisterClasses()
{
    // Class-id order, as every registration list.
    static CMwClassInfo* const Classes[] = {
        &GxLight::ClassInfo,           // 0x04001000
        &GxLightBall::ClassInfo,       // 0x04002000
        &GxLightPoint::ClassInfo,      // 0x04003000
        &GxLightNotAmbient::ClassInfo, // 0x04006000
        &GxLightFrustum::ClassInfo,    // 0x0400A000
        &GxLightSpot::ClassInfo,       // 0x0400B000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
}
