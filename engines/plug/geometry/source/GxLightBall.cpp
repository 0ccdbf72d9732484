/*
 * Turns a ball light's radii and falloff settings into three records of four coefficients, for
 * lighting, specular and index. Changes flow one way: RecomputeRadii makes each radius without a
 * custom flag follow Radius, then RecomputeAttenuation rebuilds the records from the radii.
 * Setters, parameter changes and the end of loading enter this chain at the step they affect.
 * BallFlags packs the custom bits together with the attenuation type and the tweak, which choose
 * the formula.
 */
#include "GxLightBall.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

#include <algorithm>
#include <cmath>

GxLightBall::GxLightBall()
{
    // The initial radii already agree with each other, so only the coefficients, which start at
    // zero, need computing.
    RecomputeAttenuation();
}

GxLightBall::~GxLightBall()
{
}

MW_DEFINE_CLASS(GxLightBall, 0x04002000, MwClass_Creatable);

MW_DEFINE_CHUNKS(GxLightBall,
    {0x04002000, MwChunk_ReadOnly}, {0x04002001, MwChunk_ReadOnly}, {0x04002002, MwChunk_ReadOnly},
    {0x04002003, MwChunk_ReadOnly}, {0x04002004, MwChunk_ReadOnly}, {0x04002005, MwChunk_ReadOnly},
    {0x04002006, MwChunk_ReadOnly}, {0x04002007, MwChunk_ReadOnly}, {0x04002008, MwChunk_ReadWrite},
    {0x04002009, MwChunk_ReadWrite}, {0x0400200A, MwChunk_ReadWrite});

void GxLightBall::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    auto real = [archive](f32& f) { archive->DoReal(&f); };
    auto ambient = [&] {
        real(AmbientRGB.x);
        real(AmbientRGB.y);
        real(AmbientRGB.z);
    };
    const bool reading = !archive->IsWriting;
    switch (chunkId)
    {
        case 0x04002000:
        case 0x04002001:
        case 0x04002002:
            real(Radius);
            real(LegacyA);
            real(LegacyB);
            if (chunkId >= 0x04002001)
                real(EmittingRadius);
            if (chunkId == 0x04002002)
            {
                ambient();
                RadiusSpecular = Radius;
            }
            break;
        case 0x04002003:
        {
            real(Radius);
            real(RadiusSpecular);
            real(EmittingRadius);
            real(LegacyA);
            real(LegacyB);
            ambient();
            // This layout has no flag word, so the custom bit is worked out from the radii. The
            // tolerance is relative: for a radius of 10 it is 0.0001, so 10.00005 counts as equal
            // and 12 as custom. Without the bit, OnArchiveLoaded would replace the stored specular
            // radius by Radius.
            const f32 scale = std::max({1.f, std::fabs(Radius), std::fabs(RadiusSpecular)});
            if (std::fabs(Radius - RadiusSpecular) > 0.00001f * scale)
                BallFlags |= GxLightBallFlag_CustomRadiusSpecular;
            break;
        }
        case 0x04002004:
        case 0x04002005:
        case 0x04002006:
            archive->DoData(&BallFlags, 4);
            real(Radius);
            real(RadiusSpecular);
            real(RadiusShadow);
            if (chunkId != 0x04002004)
                real(RadiusFlare);
            real(EmittingRadius);
            real(LegacyA);
            real(LegacyB);
            ambient();
            // 0x04002004 holds no flare radius, so bit 2 is cleared too and the flare follows
            // Radius. Both layouts clear bits 3 to 5, which selects HyperTnL, the type that uses
            // the two factors just read.
            if (chunkId == 0x04002004)
                BallFlags &= ~(0xFu << 2);
            else if (chunkId == 0x04002005)
                BallFlags &= ~(0x7u << 3);
            break;
        case 0x04002007:
        case 0x04002008:
            archive->DoData(&BallFlags, 4);
            for (f32* f : {&Radius, &RadiusSpecular, &RadiusShadow, &RadiusFlare, &EmittingRadius})
                real(*f);
            // The later layouts store AttHTnLR and AttHTnLR2 themselves, so no factors are read
            // here.
            if (chunkId == 0x04002008)
                real(EmittingCylinderLenZ);
            real(AttHTnLR);
            real(AttHTnLR2);
            ambient();
            real(AttHyper2DerivAt0);
            real(AttHyper2Tension);
            break;
        case 0x04002009:
            real(RadiusIndex);
            break;
        case 0x0400200A:
            real(AttQuadFactor);
            break;
        default:
            return Super::ArchiveChunk(archive, chunkId);
    }
    // LegacyA starts at -1, so this runs only once a chunk has supplied the factors. With Radius
    // 10, factors 0.2 and 0.01 become 2 and 1; ComputeAttenuation divides by r and r squared,
    // which gives 0.2 and 0.01 back for the lighting record.
    if (reading && LegacyA > -0.5f)
    {
        AttHTnLR = Radius * LegacyA;
        AttHTnLR2 = LegacyB * Radius * Radius;
    }
}

void GxLightBall::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    const u32 tweak = GetTweakHN2();
    // Tweaks 2 and 3 do not survive loading: BallFlags 0x90 (HyperNorm2, tweak 2) becomes 0x50
    // (tweak 1). This comes before RecomputeRadii, whose coefficients depend on the tweak.
    if (tweak == 2 || tweak == 3)
        BallFlags = (BallFlags & ~(7u << GxLightBallFlag_TweakShift)) | (1u << GxLightBallFlag_TweakShift);
    RecomputeRadii();
}

void GxLightBall::ResetToWhite()
{
    Super::ResetToWhite();
    SetRadius(2.f, 1.f);
    AttHTnLR = 20.f;
    AttHTnLR2 = 0.f;
}

void GxLightBall::SetRadius(f32 radius, f32 specularFactor)
{
    Radius = radius;
    // The factor lasts only under CustomRadiusSpecular: SetRadius(10, 0.5) leaves 5 with that
    // flag, but RecomputeRadii puts back 10 without it.
    RadiusSpecular = radius * specularFactor;
    RecomputeRadii();
}

void GxLightBall::RecomputeRadii()
{
    if (!(BallFlags & GxLightBallFlag_CustomRadiusSpecular))
        RadiusSpecular = Radius;
    if (!(BallFlags & GxLightBallFlag_CustomRadiusIndex))
        RadiusIndex = Radius;
    if (!(BallFlags & GxLightBallFlag_CustomRadiusShadow))
        RadiusShadow = Radius;
    if (!(BallFlags & GxLightBallFlag_CustomRadiusFlare))
        RadiusFlare = 4.f * Radius;
    // Last, because it reads the radii settled above.
    RecomputeAttenuation();
}

void GxLightBall::RecomputeAttenuation()
{
    ComputeAttenuation(0, Radius);
    ComputeAttenuation(1, RadiusSpecular);
    ComputeAttenuation(2, RadiusIndex);
}

void GxLightBall::ComputeAttenuation(u32 index, f32 r)
{
    f32* out = Attenuation[index];
    // r must not be zero: every formula but that of tweak 2 divides by it or by its square.
    const f32 r2 = r * r;
    const u32 type = GetAttenuationType();
    auto set = [out](f32 a, f32 b, f32 c, f32 d) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = d;
    };
    if (type == GxLightAttenuation_HyperTnL)
        return set(AttHTnLR / r, AttHTnLR2 / r2, 0.f, 0.f);
    if (type == GxLightAttenuation_HdrRadius)
        return set(r2 * AttQuadFactor, 1.f / r2, 0.f, 0.f);
    // Catches Quadratic and also the values 4 to 7, which the three-bit field can hold. For r = 10
    // the coefficient is 0.01.
    if (type != GxLightAttenuation_HyperNorm2)
        return set(1.f / r2, 0.f, 0.f, 0.f);
    const u32 tweak = GetTweakHN2();
    if (tweak == 2)
        return set(0.f, 0.f, 1.f, 0.f);
    if (tweak == 3)
        return set(0.f, 0.f, 1.f, -1.f / r2);
    f32 k = AttHyper2DerivAt0;
    if (tweak == 1)
    {
        // A light brighter than 1 gets a steeper start: Intensity 1 with DiffuseIntensity 2 turns
        // k from -1.5 into -3. This is why a change of intensity has to rebuild the records.
        const f32 s = Intensity * (index == 1 ? SpecularIntens : DiffuseIntensity);
        if (s > 1.f)
            k = s * k;
    }
    // Read as 1 / (a + b*D + c*D*D) + d, the result is 1 at D = 0 and 0 at D = r, with a starting
    // slope of k / r. The defaults k = -1.5 and tension 0.3 give t = 0.7 and e = 0.84, so for r =
    // 10 about (0.84, 0.106, 0.0335, -0.191). The lower limit on t keeps e away from 1, where 1 -
    // e would be a zero divisor.
    const f32 t = std::clamp(1.f - AttHyper2Tension, 0.05f, 1.f);
    f32 e = t * t * t * t / std::min(k, -0.00001f) + 1.f;
    // e is a divisor as well, and reaches zero when k equals minus t to the fourth, such as
    // -0.2401 for t = 0.7.
    if (std::fabs(e) < 0.00001f)
        e = 0.00001f;
    set(e, -(e * e * k) / r, (e * e / (1.f - e) + e * e * k) / r2, (e - 1.f) / e);
}

void GxLightBall::SetAttenuationType(u32 type)
{
    // The mask keeps a large type out of the tweak bits just above: 9 is stored as 1.
    BallFlags = (BallFlags & ~(7u << GxLightBallFlag_AttenuationShift)) | ((type & 7) << GxLightBallFlag_AttenuationShift);
    RecomputeAttenuation();
}

void GxLightBall::SetTweakHN2(u32 tweak)
{
    BallFlags = (BallFlags & ~(7u << GxLightBallFlag_TweakShift)) | ((tweak & 7) << GxLightBallFlag_TweakShift);
    RecomputeAttenuation();
}

// Members.

namespace
{

u32 CustomBitOfMember(u32 memberId)
{
    // The bits do not follow the member order, as the index radius has bit 9, so they are listed
    // one by one.
    switch (memberId)
    {
        case 0x04002002: return GxLightBallFlag_CustomRadiusSpecular;
        case 0x04002004: return GxLightBallFlag_CustomRadiusIndex;
        case 0x04002006: return GxLightBallFlag_CustomRadiusShadow;
        case 0x04002008: return GxLightBallFlag_CustomRadiusFlare;
        default: return 0;
    }
}

} // namespace

u32 GxLightBall::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return Super::GetParam(path, out);
    u32 answer = 0;
    if (const u32 bit = CustomBitOfMember(member->MemberId))
        answer = (BallFlags & bit) != 0;
    else if (member->MemberId == 0x0400200C)
        answer = GetAttenuationType();
    else if (member->MemberId == 0x0400200D)
        answer = GetTweakHN2();
    else
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>(answer);
    return MwParam_Ok;
}

u32 GxLightBall::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    const u32 id = member->MemberId;
    // The same four bytes are read both ways, and the member's id decides which reading counts.
    const f32 real = *static_cast<const f32*>(value);
    const u32 natural = *static_cast<const u32*>(value);
    if (const u32 bit = CustomBitOfMember(id))
    {
        // Clearing a flag makes that radius follow Radius at once; setting it keeps the current
        // radius.
        BallFlags = natural ? BallFlags | bit : BallFlags & ~bit;
        RecomputeRadii();
    }
    else
        switch (id)
        {
            // The lower limit also keeps the divisions in ComputeAttenuation away from zero.
            case 0x04002001: SetRadius(std::clamp(real, 0.01f, 50.f), 1.f); break;
            // A radius stays only while its Custom flag is set.
            case 0x04002003: RadiusSpecular = real; RecomputeRadii(); break;
            case 0x04002005: RadiusIndex = real; RecomputeRadii(); break;
            case 0x04002007: RadiusShadow = real; RecomputeRadii(); break;
            case 0x04002009: RadiusFlare = real; RecomputeRadii(); break;
            case 0x0400200C: SetAttenuationType(std::min(natural, 3u)); break;
            case 0x0400200D: SetTweakHN2(std::min(natural, 3u)); break;
            case 0x04002010: AttHyper2DerivAt0 = std::clamp(real, -5.f, 0.f); RecomputeAttenuation(); break;
            case 0x04002011: AttHyper2Tension = std::clamp(real, 0.f, 1.f); RecomputeAttenuation(); break;
            default: return Super::SetParam(path, value);
        }
    // Reached only for handled members, so the base class gets an unpopped path in the default
    // case.
    path->PopMember();
    return MwParam_Ok;
}

namespace
{
constexpr u32 ClassWrite = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
} // namespace

// Indices are decimal here and hexadecimal in the ids: TweakHN2, 13, is 0x0400200D.
MW_BEGIN_MEMBERS(GxLightBall)
    MW_MEMBER(0, Vec3, "AmbientRGB", AmbientRGB, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(1, "Radius", Radius, ClassWrite, 0.01f, 50.f),
    MW_MEMBER_VIRTUAL(2, Bool, "CustomRadiusSpecular", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(3, Real, "RadiusSpecular", RadiusSpecular, ClassWrite),
    MW_MEMBER_VIRTUAL(4, Bool, "CustomRadiusIndex", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(5, Real, "RadiusIndex", RadiusIndex, ClassWrite),
    MW_MEMBER_VIRTUAL(6, Bool, "CustomRadiusShadow", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(7, Real, "RadiusShadow", RadiusShadow, ClassWrite),
    MW_MEMBER_VIRTUAL(8, Bool, "CustomRadiusFlare", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(9, Real, "RadiusFlare", RadiusFlare, ClassWrite),
    MW_MEMBER(10, Real, "EmittingRadius", EmittingRadius, MwMemberFlags_ReadWrite),
    MW_MEMBER(11, Real, "EmittingCylinderLenZ", EmittingCylinderLenZ, MwMemberFlags_ReadWrite),
    // "HyperTnL", "1-(D/R)^2", "HyperNorm2", "HdrRadius" by their index.
    MW_MEMBER_VIRTUAL(12, Natural, "AttenuationType", MwMemberFlags_ClassReadWrite),
    // "None", "Intens=>DerivAt0", "1/D^2", "1/D^2 - k" by their index.
    MW_MEMBER_VIRTUAL(13, Natural, "TweakHN2", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_REAL_RANGE(14, "AttHTnLR", AttHTnLR, MwMemberFlags_ReadOnly, 0.f, 10.f),
    MW_MEMBER_REAL_RANGE(15, "AttHTnLR2", AttHTnLR2, MwMemberFlags_ReadOnly, 0.f, 10.f),
    MW_MEMBER_REAL_RANGE(16, "AttHyper2DerivAt0", AttHyper2DerivAt0, ClassWrite, -5.f, 0.f),
    MW_MEMBER_REAL_RANGE(17, "AttHyper2Tension", AttHyper2Tension, ClassWrite, 0.f, 1.f),
MW_END_MEMBERS(GxLightBall);
