/*
 * Keeps the sprite parameters in step with their archive, their owner and the parameter system.
 * Loading runs ArchiveChunk for the stored fields, then OnArchiveLoaded, which overrides some of
 * what was read. Several settings share the Flags word, so each setter masks out its own bits and
 * leaves the rest. SetFlags and CopyFrom end in the owner's hook, while SetRenderMode calls it
 * only when the mode bits change.
 */
#include "PlugSpriteParam.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

#include <algorithm>

CPlugSpriteParam::CPlugSpriteParam()
{
}

CPlugSpriteParam::~CPlugSpriteParam()
{
}

MW_DEFINE_CLASS(CPlugSpriteParam, PlugClassId_SpriteParam, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugSpriteParam,
    {0x090AC000, MwChunk_ReadOnly}, {0x090AC001, MwChunk_ReadWrite});

// The order of the calls is the order of the data, so a field can't be moved or inserted without
// misreading stored files. ZBiasFactor is not part of either chunk.
void CPlugSpriteParam::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 1;
    switch (chunkId)
    {
        case 0x090AC001:
            // Only the newer chunk starts with a version. It then falls through to the fields both
            // chunks share.
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            [[fallthrough]];
        case 0x090AC000:
            archive->DoData(&Flags, 4);
            for (f32* f : {&GlobalDirection.x, &GlobalDirection.y, &GlobalDirection.z, &PivotPoint.x, &PivotPoint.y,
                           &GlobalDirTiltFactor})
                archive->DoReal(f);
            // The older chunk ends here; reading on would take bytes that belong to whatever
            // follows it.
            if (chunkId == 0x090AC000)
                break;
            archive->DoReal(&TextureHeightInWorld);
            // A version 0 chunk leaves both visibility fields at the values they had before.
            if (version >= 1)
            {
                archive->DoReal(&VisibleMaxDistAtFov90);
                archive->DoReal(&VisibleMinScreenHeight01);
            }
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Normalises what the chunks gave: bits 6 to 9 of Flags are cleared and the tilt factor becomes
// 0.75 whatever was stored. A positive distance, or a height between 0 and 0.0075, resets the
// visibility pair: 200 and 0.02 become -1 and 0.0075. The defaults of -1 and -1 meet neither
// condition and stay.
void CPlugSpriteParam::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    Flags &= ~(0xFu << 6);
    GlobalDirTiltFactor = 0.75f;
    if (VisibleMaxDistAtFov90 > 0.f || (VisibleMinScreenHeight01 > 0.f && VisibleMinScreenHeight01 < 0.0075f))
    {
        VisibleMaxDistAtFov90 = -1.f;
        VisibleMinScreenHeight01 = 0.0075f;
    }
}

void CPlugSpriteParam::CallHook()
{
    if (HookFunction)
        HookFunction(HookContext, this);
}

// The hook and its context are not copied, so this object goes on reporting to its own owner. The
// call comes last, when every parameter already has its new value.
void CPlugSpriteParam::CopyFrom(const CPlugSpriteParam& source)
{
    Flags = source.Flags;
    GlobalDirection = source.GlobalDirection;
    PivotPoint = source.PivotPoint;
    ZBiasFactor = source.ZBiasFactor;
    GlobalDirTiltFactor = source.GlobalDirTiltFactor;
    TextureHeightInWorld = source.TextureHeightInWorld;
    VisibleMaxDistAtFov90 = source.VisibleMaxDistAtFov90;
    VisibleMinScreenHeight01 = source.VisibleMinScreenHeight01;
    CallHook();
}

void CPlugSpriteParam::SetFlags(const u32* flags)
{
    Flags = *flags;
    CallHook();
}

// Bits above the mask are dropped, so mode 9 is stored as 1. With Flags 0x31, mode 0 and
// radiusInScreen true, the low four bits are cleared and bit 3 is set, giving 0x38; the mode went
// from 1 to 0, so the hook runs.
void CPlugSpriteParam::SetRenderMode(u32 mode, bool radiusInScreen)
{
    const u32 old = GetRenderMode();
    Flags = (Flags & ~(PlugSpriteFlag_RenderModeMask | PlugSpriteFlag_RadiusInScreen)) |
            (mode & PlugSpriteFlag_RenderModeMask) | (radiusInScreen ? PlugSpriteFlag_RadiusInScreen : 0);
    if (GetRenderMode() != old)
        CallHook();
}

// Members: the flag fields go through the class.

u32 CPlugSpriteParam::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The member is only peeked at until its id is known to be one of the five flag fields, so the
    // base class receives the path untouched. An empty member counts as id 0 and goes there too.
    const CMwMemberInfo* member = path->PeekMember();
    const u32 id = member ? member->MemberId : 0;
    if (id < 0x090AC000 || id > 0x090AC004)
        return Super::GetParam(path, out);
    path->PopMember();
    switch (id)
    {
        case 0x090AC000: out->SetScratch<u32>(GetRenderMode()); break;
        case 0x090AC001: out->SetScratch<u32>((Flags >> PlugSpriteFlag_UsageShift) & 31); break;
        case 0x090AC002: out->SetScratch<u32>((Flags & PlugSpriteFlag_RadiusInScreen) != 0); break;
        case 0x090AC003: out->SetScratch<u32>((Flags & PlugSpriteFlag_UseGlobalDir) != 0); break;
        default: out->SetScratch<u32>((Flags & PlugSpriteFlag_SortBackToFront) != 0); break;
    }
    return MwParam_Ok;
}

u32 CPlugSpriteParam::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const u32 id = member ? member->MemberId : 0;
    // A null value, or a path that goes on past this member, is left to the base class.
    if (id < 0x090AC000 || id > 0x090AC004 || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    path->PopMember();
    // Booleans are read as a full u32 as well, so value must point to four readable bytes.
    const u32 v = *static_cast<const u32*>(value);
    auto setBit = [&](u32 bit) { Flags = v ? Flags | bit : Flags & ~bit; };
    switch (id)
    {
        case 0x090AC000: SetRenderMode(v, Flags & PlugSpriteFlag_RadiusInScreen); break;
        case 0x090AC001:
            // Usage has five bits, 11 to 15. Clamping stores 40 as 31; shifted unclamped, it would
            // spill into bit 16.
            Flags = (Flags & ~(31u << PlugSpriteFlag_UsageShift)) | (std::min(v, 31u) << PlugSpriteFlag_UsageShift);
            break;
        case 0x090AC002: setBit(PlugSpriteFlag_RadiusInScreen); break;
        case 0x090AC003: setBit(PlugSpriteFlag_UseGlobalDir); break;
        default: setBit(PlugSpriteFlag_SortBackToFront); break;
    }
    return MwParam_Ok;
}

// The first number of a row is the end of its member id: row 1 is the 0x090AC001 handled in
// GetParam and SetParam. Renumbering a virtual row means changing both switches.
MW_BEGIN_MEMBERS(CPlugSpriteParam)
    // "Quad", "RotatedQuad" by their index.
    MW_MEMBER_VIRTUAL(0, Natural, "RenderMode", MwMemberFlags_ClassReadWrite),
    // "Unknown", "T3 Clouds", "T3 TreeFoliageSH", "T3 Decal3d" by their index.
    MW_MEMBER_VIRTUAL(1, Natural, "Usage", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(2, Bool, "RadiusInScreen", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(3, Bool, "UseGlobalDir", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Bool, "SortBackToFront", MwMemberFlags_ClassReadWrite),
    MW_MEMBER(5, Vec3, "GlobalDirection", GlobalDirection, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Vec2, "PivotPoint", PivotPoint, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(7, "GlobalDirTiltFactor", GlobalDirTiltFactor, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER_REAL_RANGE(8, "ZBiasFactor", ZBiasFactor, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER(9, Real, "TextureHeightInWorld", TextureHeightInWorld, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Real, "VisibleMaxDistAtFov90", VisibleMaxDistAtFov90, MwMemberFlags_ReadWrite),
    MW_MEMBER(11, Real, "VisibleMinScreenHeight01", VisibleMinScreenHeight01, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugSpriteParam);
