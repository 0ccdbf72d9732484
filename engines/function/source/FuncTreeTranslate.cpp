/*
 * Moves a tree along the line between two points. ApplyToTree reshapes the phase by the flag bits,
 * interpolates and sets the translation. The two flags also appear as Bool members, which GetParam
 * and SetParam translate to and from bits of TranslateFlags.
 */
#include "FuncTreeTranslate.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncMembers.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwParamValue.h"

#include <cmath>

CFuncTreeTranslate::CFuncTreeTranslate()
{
}

CFuncTreeTranslate::~CFuncTreeTranslate()
{
}

MW_DEFINE_CLASS(CFuncTreeTranslate, 0x0500D000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncTreeTranslate,
    {0x0500D000, MwChunk_ReadWrite},
    {0x0500D001, MwChunk_ReadWrite});

void CFuncTreeTranslate::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0500D000:
            FuncArchive_DoVec3(archive, StartPoint);
            FuncArchive_DoVec3(archive, EndPoint);
            break;
        case 0x0500D001: archive->DoData(&TranslateFlags, 4); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncTreeTranslate::ApplyToTree(f32 x, CMwNod* tree, void*)
{
    // Folds the phase into a triangle: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again. It
    // comes before the easing, so both the way out and the way back are eased.
    if (TranslateFlags & 1u)
        x = 1.0f - std::fabs(2.0f * x - 1.0f);
    // Half a cosine wave slows both ends while keeping 0, 0.5 and 1 in place; 0.25 becomes about
    // 0.146.
    if (TranslateFlags & 2u)
        x = 0.5f - std::cos(3.14159265358979f * x) / 2.0f;
    const GmVec3 t{StartPoint.x * (1.0f - x) + EndPoint.x * x, StartPoint.y * (1.0f - x) + EndPoint.y * x,
                   StartPoint.z * (1.0f - x) + EndPoint.z * x};
    FuncPlug_Services().SetTreeLocationTrans(tree, t);
}

// Members

namespace {

// These values must match the indices in the member table below, or FlagOf would pick the wrong
// bit.
enum : u32
{
    MemberIsPingPong = 2,
    MemberIsSmooth = 3,
};

// The flag bit of the member, or 0.
u32 FlagOf(const CMwMemberInfo* member)
{
    if (MwMember_Is(member, CFuncTreeTranslate::ClassInfo, MemberIsPingPong))
        return 1u;
    if (MwMember_Is(member, CFuncTreeTranslate::ClassInfo, MemberIsSmooth))
        return 2u;
    return 0;
}

} // namespace

u32 CFuncTreeTranslate::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 flag = FlagOf(path->PeekMember());
    if (!flag)
        return Super::GetParam(path, out);
    return FuncMember_Serve(path, [&]() -> u32 {
        // The flag has no u32 field to point at, so the answer goes in the scratch value, as 0 or
        // 1 whichever bit it is.
        out->SetScratch<u32>((TranslateFlags & flag) ? 1u : 0u);
        return MwParam_Ok;
    });
}

u32 CFuncTreeTranslate::SetParam(CMwParamPath* path, const void* value)
{
    const u32 flag = FlagOf(path->PeekMember());
    if (!flag)
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (!value)
            return MwParam_BadPath;
        // A nonzero value sets the bit and zero clears it, leaving the other bit alone: from 1,
        // setting IsSmooth gives 3, and clearing IsPingPong then gives 2.
        TranslateFlags = *static_cast<const u32*>(value) ? (TranslateFlags | flag) : (TranslateFlags & ~flag);
        return MwParam_Ok;
    });
}

MW_BEGIN_MEMBERS(CFuncTreeTranslate)
    MW_MEMBER(0, Vec3, "StartPoint", StartPoint, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Vec3, "EndPoint", EndPoint, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(2, Bool, "IsPingPong", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(3, Bool, "IsSmooth", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CFuncTreeTranslate);
