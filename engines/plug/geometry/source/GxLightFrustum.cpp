/*
 * Archives and exposes the projection, flags and fade members of a frustum light. What the six
 * floats of Projection mean depends on IsOrtho, so the near, far and ratio accessors branch on it
 * and outside callers should go through them. FrustumFlags packs the face bits, on/off bits and
 * small numeric fields into one word, edited bitwise or through SetField. DerivedProjections is
 * computed from Projection and never archived, so the constructor, OnArchiveLoaded and some
 * SetParam cases rebuild it. GetParam and SetParam serve the members that need this translation
 * and pass the rest to the base class.
 */
#include "GxLightFrustum.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace
{

constexpr f32 DegreesPerRadian = 57.2957795f;

void SetDefaultPerspective(GmProjection& p)
{
    p.SetPerspectiveFov(30.f, 1.f, 0.5f, 10.f);
}

} // namespace

// Projection must be filled before UpdateDerivedProjections, which reads it.
GxLightFrustum::GxLightFrustum()
{
    AttHTnLR = 0.f;
    AttHTnLR2 = 0.f;
    SetDefaultPerspective(Projection);
    UpdateDerivedProjections();
}

GxLightFrustum::~GxLightFrustum()
{
}

MW_DEFINE_CLASS(GxLightFrustum, 0x0400A000, MwClass_Creatable);

// Only 0x0400A006 is marked for writing; the lower ids are layouts that can still be read.
MW_DEFINE_CHUNKS(GxLightFrustum,
    {0x0400A000, MwChunk_ReadOnly}, {0x0400A001, MwChunk_ReadOnly}, {0x0400A002, MwChunk_ReadOnly},
    {0x0400A003, MwChunk_ReadOnly}, {0x0400A004, MwChunk_ReadOnly}, {0x0400A005, MwChunk_ReadOnly},
    {0x0400A006, MwChunk_ReadWrite});

// Form 1 holds two opposite corners, any other form holds the values as Projection stores them.
// Only read-only chunks pass form 1, so there the data flows one way, from box to Projection.
// IsOrtho comes first because it decides how the six values are handled.
void GxLightFrustum::ArchiveProjection(CClassicArchive* archive, u32 form)
{
    archive->DoBool(&Projection.IsOrtho);
    // Order matters: entry i and entry i + 3 belong to the same axis, as centre and half size or
    // as low and high extent.
    f32* values[6] = {&Projection.MinX, &Projection.MinY, &Projection.Near,
                      &Projection.MaxX, &Projection.MaxY, &Projection.Far};
    if (form != 1)
    {
        // The perspective branch moves 24 raw bytes starting at MinX, so the six floats must stay
        // adjacent in GmProjection.
        if (Projection.IsOrtho)
            for (f32* v : values)
                archive->DoReal(v);
        else
            archive->DoData(&Projection.MinX, 24);
        return;
    }
    // The oldest form: a box, minimum corner then maximum corner.
    f32 box[6] = {};
    for (f32& v : box)
        archive->DoReal(&v);
    // Corners become centre and half size on each axis: -2 and 4 give centre 1 and half size 3.
    // Perspective extents already have the stored meaning and are copied.
    if (Projection.IsOrtho)
        for (u32 i = 0; i < 3; i++)
        {
            *values[i] = (box[i] + box[i + 3]) / 2.f;
            *values[i + 3] = (box[i + 3] - box[i]) / 2.f;
        }
    else
        for (u32 i = 0; i < 6; i++)
            *values[i] = box[i];
}

// Each case must consume exactly what its layout holds, in order. Older layouts are brought to the
// present flag word by clearing or converting the fields they don't supply in that form.
void GxLightFrustum::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    constexpr u32 TechniqueBits = 7u << GxLightFrustumFlag_TechniqueShift;
    switch (chunkId)
    {
        case 0x0400A000:
        {
            ArchiveProjection(archive, 1);
            u32 attenuation = 0, bit5 = 0;
            archive->DoBool(&attenuation);
            archive->DoBool(&bit5);
            // This layout has two separate bools in place of a flag word. They replace the
            // attenuation bit and bit 5 (the UseFaceNegZ member), the technique drops to 0, and
            // the other bits keep their present values.
            FrustumFlags = (FrustumFlags & ~(GxLightFrustumFlag_DoAttenuation | (1u << 5) | TechniqueBits)) |
                           (attenuation ? GxLightFrustumFlag_DoAttenuation : 0) | (bit5 ? 1u << 5 : 0);
            break;
        }
        case 0x0400A001:
            ArchiveProjection(archive, 1);
            archive->DoData(&FrustumFlags, 4);
            break;
        case 0x0400A002:
        case 0x0400A003:
        case 0x0400A004:
        {
            ArchiveProjection(archive, 2);
            archive->DoData(&FrustumFlags, 4);
            // The technique read from these three layouts is discarded, leaving 0, which is
            // RenderCube.
            FrustumFlags &= ~TechniqueBits;
            // Only 0x0400A003 carries the two extra numbers; reading them for its neighbours would
            // shift everything after them.
            if (chunkId != 0x0400A003)
                break;
            u32 x = 0, y = 0;
            archive->DoNat32(&x);
            archive->DoNat32(&y);
            // The blend pair of the old layout names the way the light applies.
            static const u32 Pairs[4][2] = {{6, 1}, {6, 0}, {1, 1}, {6, 2}};
            // The index of the matching pair is the apply value: (6, 0) gives 1 and (1, 1) gives
            // 2. An unlisted pair leaves 0.
            u32 apply = 0;
            for (u32 i = 0; i < 4; i++)
                if (Pairs[i][0] == x && Pairs[i][1] == y)
                    apply = i;
            SetField(GxLightFrustumFlag_ApplyShift, 4, apply);
            break;
        }
        case 0x0400A005:
        case 0x0400A006:
            ArchiveProjection(archive, 3);
            archive->DoData(&FrustumFlags, 4);
            // The shadow group bits of the earlier layout are not kept; group 0 is set in their
            // place.
            if (chunkId == 0x0400A005)
                SetField(GxLightFrustumFlag_ShadowGroupShift, 4, 0);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// The chunks change Projection only, so the derived pair is rebuilt once loading is done.
void GxLightFrustum::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    UpdateDerivedProjections();
}

// Replaces one field and leaves its neighbours alone. Excess high bits are cut off, not saturated:
// shift 7 and width 4 give mask 0x780, and a value of 16 would be stored as 0. Width must be below
// 32.
void GxLightFrustum::SetField(u32 shift, u32 width, u32 value)
{
    const u32 mask = ((1u << width) - 1) << shift;
    FrustumFlags = (FrustumFlags & ~mask) | ((value << shift) & mask);
}

// When orthographic, Near is the centre depth and Far the half depth, so centre 5 and half 5 give
// a near face at 0 and a far face at 10.
f32 GxLightFrustum::GetNear() const
{
    return Projection.IsOrtho ? Projection.Near - Projection.Far : Projection.Near;
}

f32 GxLightFrustum::GetFar() const
{
    return Projection.IsOrtho ? Projection.Near + Projection.Far : Projection.Far;
}

// Half sizes have the same ratio as full sizes, so the orthographic case divides them directly. A
// zero height yields 0 instead of a division by zero.
f32 GxLightFrustum::GetRatio() const
{
    if (Projection.IsOrtho)
        return Projection.MaxY != 0.f ? Projection.MaxX / Projection.MaxY : 0.f;
    const f32 height = Projection.MaxY - Projection.MinY;
    return height != 0.f ? (Projection.MaxX - Projection.MinX) / height : 0.f;
}

void GxLightFrustum::SetNear(f32 n)
{
    if (!Projection.IsOrtho)
    {
        Projection.Near = n;
        return;
    }
    // Orthographic: the far face stays where it is.
    const f32 farFace = Projection.Near + Projection.Far;
    Projection.Near = (farFace + n) / 2.f;
    Projection.Far = (farFace - n) / 2.f;
}

void GxLightFrustum::SetFar(f32 f)
{
    if (!Projection.IsOrtho)
    {
        Projection.Far = f;
        return;
    }
    // The mirror of SetNear: the near face is held and the centre and half depth are recomputed
    // around it.
    const f32 nearFace = Projection.Near - Projection.Far;
    Projection.Near = (nearFace + f) / 2.f;
    Projection.Far = (f - nearFace) / 2.f;
}

void GxLightFrustum::UpdateDerivedProjections()
{
    // An orthographic projection leaves the derived pair as it was.
    if (Projection.IsOrtho)
        return;
    Projection.GetSideX(DerivedProjections[0]);
    Projection.GetSideY(DerivedProjections[1]);
}

// Members.

namespace
{

// Each value is the class id plus the member's index in the table at the end, so the two must be
// changed together.
enum : u32
{
    Member_IsOrtho = 0x0400A000,
    Member_NearZ,
    Member_FarZ,
    Member_FovY,
    Member_RatioXY,
    Member_SizeX,
    Member_SizeY,
    Member_DoAttenuation,
    Member_Apply,
    Member_Technique,
    Member_ShadowGroup,
    Member_DoFadeZ,
    Member_RatioFadeZ,
    Member_UseFacePosX,
    Member_UseFaceNegZ = Member_UseFacePosX + 5,
};

// The flag bit of a bool member, or 0.
u32 FrustumBitOfMember(u32 id)
{
    // The six face members are consecutive and map to bits 0 to 5. UseFacePosZ is the fifth, bit
    // 4, which is the initial FrustumFlags value of 16.
    if (id >= Member_UseFacePosX && id <= Member_UseFaceNegZ)
        return 1u << (id - Member_UseFacePosX);
    if (id == Member_DoAttenuation)
        return GxLightFrustumFlag_DoAttenuation;
    if (id == Member_DoFadeZ)
        return GxLightFrustumFlag_DoFadeZ;
    return 0;
}

} // namespace

u32 GxLightFrustum::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    // RatioFadeZ lies inside the id range but is bound to a plain field, so the base class handles
    // it.
    if (!member || member->MemberId < Member_IsOrtho || member->MemberId > Member_UseFaceNegZ ||
        member->MemberId == Member_RatioFadeZ)
        return Super::GetParam(path, out);
    const u32 id = member->MemberId;
    path->PopMember();
    const GmProjection& p = Projection;
    if (const u32 bit = FrustumBitOfMember(id))
        out->SetScratch<u32>((FrustumFlags & bit) != 0);
    else
        switch (id)
        {
            case Member_IsOrtho: out->SetScratch<u32>(p.IsOrtho != 0); break;
            case Member_NearZ: out->SetScratch<f32>(GetNear()); break;
            case Member_FarZ: out->SetScratch<f32>(GetFar()); break;
            // Extents are at unit distance, so half the height is the tangent of the half angle: a
            // height of 1 gives 2 * atan(0.5), about 53.13 degrees.
            case Member_FovY: out->SetScratch<f32>(2.f * std::atan(std::fabs(p.MaxY - p.MinY) / 2.f) * DegreesPerRadian); break;
            case Member_RatioXY: out->SetScratch<f32>(GetRatio()); break;
            case Member_SizeX: out->SetScratch<f32>(p.IsOrtho ? 2.f * p.MaxX : p.MaxX - p.MinX); break;
            case Member_SizeY: out->SetScratch<f32>(p.IsOrtho ? 2.f * p.MaxY : p.MaxY - p.MinY); break;
            case Member_Apply: out->SetScratch<u32>(GetApply()); break;
            case Member_Technique: out->SetScratch<u32>(GetTechnique()); break;
            // Only the shadow group id can arrive here; the other ids have a case or a flag bit,
            // or were turned away above.
            default: out->SetScratch<u32>(GetShadowGroup()); break;
        }
    return MwParam_Ok;
}

u32 GxLightFrustum::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || !value || path->GetRemaining() > 1 || member->MemberId < Member_IsOrtho ||
        member->MemberId > Member_UseFaceNegZ || member->MemberId == Member_RatioFadeZ)
        return Super::SetParam(path, value);
    const u32 id = member->MemberId;
    path->PopMember();
    // The same four bytes are read both ways; each case uses the view that fits its member's type.
    const f32 real = *static_cast<const f32*>(value);
    const u32 natural = *static_cast<const u32*>(value);
    if (const u32 bit = FrustumBitOfMember(id))
    {
        FrustumFlags = natural ? FrustumFlags | bit : FrustumFlags & ~bit;
        return MwParam_Ok;
    }
    switch (id)
    {
        case Member_IsOrtho:
            // Writing the current mode again must not reset the projection, because a real change
            // replaces it with defaults.
            if ((natural != 0) == (Projection.IsOrtho != 0))
                break;
            if (natural)
                Projection.SetOrtho(0.f, 0.f, 5.f, 1.f, 1.f, 5.f); // centre (0, 0, 5), half sizes (1, 1, 5)
            else
                SetDefaultPerspective(Projection);
            break;
        // Near stays at least 0.01 below far, and FarZ keeps the same gap from its side: with far
        // at 10, near can reach 9.99.
        case Member_NearZ: SetNear(std::min(real, GetFar() - 0.01f)); break;
        case Member_FarZ: SetFar(std::max(real, GetNear() + 0.01f)); break;
        case Member_FovY:
        {
            // These getters depend on IsOrtho, so they must run before it is cleared.
            const f32 ratio = GetRatio(), nearZ = GetNear(), farZ = GetFar();
            Projection.IsOrtho = 0;
            Projection.SetPerspectiveFov(std::clamp(real, 0.01f, 180.f), ratio, nearZ, farZ);
            // At 180 degrees the rounded half angle passes a right angle and
            // its tangent turns negative: keep the extents the right way round.
            if (Projection.MaxY < Projection.MinY)
            {
                std::swap(Projection.MinX, Projection.MaxX);
                std::swap(Projection.MinY, Projection.MaxY);
            }
            break;
        }
        case Member_RatioXY: Projection.SetAspect(real); break;
        case Member_SizeX:
        case Member_SizeY:
            // Setting a size makes the projection orthographic, where half sizes are stored: 4 is
            // kept as 2.
            Projection.IsOrtho = 1;
            (id == Member_SizeX ? Projection.MaxX : Projection.MaxY) = real / 2.f;
            break;
        // Saturates first, because SetField would wrap 16 round to 0.
        case Member_Apply: SetField(GxLightFrustumFlag_ApplyShift, 4, std::min(natural, 15u)); break;
        case Member_Technique: SetField(GxLightFrustumFlag_TechniqueShift, 3, std::min(natural, 7u)); break;
        default: SetField(GxLightFrustumFlag_ShadowGroupShift, 4, std::min(natural, 15u)); break;
    }
    if (id >= Member_NearZ && id <= Member_RatioXY)
        UpdateDerivedProjections();
    return MwParam_Ok;
}

// RatioFadeZ alone is bound to a field with a range; the virtual entries are answered by GetParam
// and SetParam.
MW_BEGIN_MEMBERS(GxLightFrustum)
    MW_MEMBER_VIRTUAL(0, Bool, "IsOrtho", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(1, Real, "NearZ", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(2, Real, "FarZ", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(3, Real, "FovY", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Real, "RatioXY", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(5, Real, "SizeX", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(6, Real, "SizeY", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(7, Bool, "DoAttenuation", MwMemberFlags_ClassReadWrite),
    // "ModulateAdd", "Modulate", "Add", "ModulateX2" by their index.
    MW_MEMBER_VIRTUAL(8, Natural, "Apply", MwMemberFlags_ClassReadWrite),
    // "RenderCube", "2dMaskNoClipZ", "2dBallLight", "GenShadowMask" by their index.
    MW_MEMBER_VIRTUAL(9, Natural, "Technique", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(10, Natural, "iShadowGroup", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(11, Bool, "DoFadeZ", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_REAL_RANGE(12, "RatioFadeZ", RatioFadeZ, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER_VIRTUAL(13, Bool, "UseFacePosX", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(14, Bool, "UseFaceNegX", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(15, Bool, "UseFacePosY", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(16, Bool, "UseFaceNegY", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(17, Bool, "UseFacePosZ", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(18, Bool, "UseFaceNegZ", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(GxLightFrustum);
