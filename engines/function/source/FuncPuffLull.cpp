/*
 * Stores the settings of wind puffs and lulls, loads them from the current layout or two older
 * ones, and serves them to parameter paths. ArchiveChunk reads or builds the two materials first
 * and then runs ArchiveCommon, which the three chunks share. The inverse tile size is not
 * archived: OnArchiveLoaded derives it through SetTileSizeInWorld, and so does SetParam, so that
 * the pair stays in step. GetParam and SetParam handle only the strengths, the lifetimes and, on
 * writes, the tile size; other members go to the base class.
 */
#include "FuncPuffLull.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FuncArchive.h"
#include "FuncMembers.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamTextTime.h"
#include "MwParamValue.h"

namespace {

// The smallest tile size kept, so that the division in SetTileSizeInWorld cannot meet zero: the
// inverse is at most about 10000.
constexpr f32 MinTileSize = 0.0001f;

} // namespace

CFuncPuffLull::CFuncPuffLull()
{
}

CFuncPuffLull::~CFuncPuffLull()
{
    // Both materials are counted references, so setting them to null gives back the counts this
    // object holds.
    MwNod_SetRef(MaterialPuff, nullptr);
    MwNod_SetRef(MaterialLull, nullptr);
}

MW_DEFINE_CLASS(CFuncPuffLull, 0x05035000, MwClass_Creatable, "FuncPuffLull.Hvk");

MW_DEFINE_CHUNKS(CFuncPuffLull,
    {0x05035000, MwChunk_ReadOnly},
    {0x05035001, MwChunk_ReadOnly},
    {0x05035002, MwChunk_ReadWrite});

// The order of these calls is the file layout, for reading and writing alike, and the older chunks
// depend on it too, so a new field needs a new chunk. The tile size arrives here unchecked and
// without its inverse; OnArchiveLoaded settles both.
void CFuncPuffLull::ArchiveCommon(CClassicArchive* archive)
{
    archive->DoReal(&BlendPuff);
    archive->DoReal(&BlendLull);
    archive->DoReal(&TileSizeInWorld);
    archive->DoNat32(&GenCount);
    archive->DoReal(&GenPuffRatio);
    FuncArchive_DoVec2(archive, GenSize);
    archive->DoReal(&GenPuffWDMin);
    archive->DoReal(&GenPuffWDMax);
    archive->DoReal(&GenLullWDMin);
    archive->DoReal(&GenLullWDMax);
    archive->DoNat32(&GenLifeTimeMin);
    archive->DoNat32(&GenLifeTimeMax);
}

void CFuncPuffLull::BuildMaterialsFromBitmap(CClassicArchive* archive)
{
    CMwNod* bitmap = nullptr;
    archive->DoNodPtr(&bitmap);
    // Without a bitmap the materials stay as they were; the caller still reads the common fields
    // that follow.
    if (!bitmap)
        return;
    // The file kept only the bitmap: the Plug engine makes the two materials
    // around it. The bitmap itself is not kept.
    IFuncPlugServices& plug = FuncPlug_Services();
    MwNod_SetRef(MaterialPuff, plug.MakeWindMaterialFromBitmap(bitmap, false));
    MwNod_SetRef(MaterialLull, plug.MakeWindMaterialFromBitmap(bitmap, true));
    if (!MaterialPuff || !MaterialLull)
        ClassicLog_LogLinef("[Func] CFuncPuffLull: the materials of an old file's bitmap could not be made");
}

void CFuncPuffLull::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05035000:
        case 0x05035001:
            // The bitmap comes before the common fields in these layouts; in another order the
            // later values would be read from the wrong place.
            BuildMaterialsFromBitmap(archive);
            ArchiveCommon(archive);
            if (chunkId == 0x05035001)
            {
                archive->DoReal(&PuffWDMax);
                archive->DoReal(&PuffWDMax);
            }
            break;
        case 0x05035002:
            FuncArchive_DoNodRefOfClass(archive, this, "MaterialPuff", MaterialPuff, FuncPlugClassId_Material);
            FuncArchive_DoNodRefOfClass(archive, this, "MaterialLull", MaterialLull, FuncPlugClassId_Material);
            ArchiveCommon(archive);
            archive->DoReal(&PuffWDMax);
            archive->DoReal(&PuffWDMax);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncPuffLull::SetTileSizeInWorld(f32 size)
{
    // Written so that a NaN fails the comparison and takes the minimum as well. A size of 500
    // gives an inverse of 0.002; 0 or -5 becomes 0.0001.
    TileSizeInWorld = size >= MinTileSize ? size : MinTileSize;
    InvTileSizeInWorld = 1.0f / TileSizeInWorld;
}

void CFuncPuffLull::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // Passing the loaded size back through its setter applies the minimum and computes the
    // inverse.
    SetTileSizeInWorld(TileSizeInWorld);
}

// Members

namespace {

// These values must match the ids in the member table below, because MemberIndex compares by
// index. MemberCount is one past the last id, 0x10.
enum : u32
{
    MemberTileSizeInWorld = 0x00,
    MemberPuffWDMax = 0x01,
    MemberLullWDMax = 0x02,
    MemberGenPuffWDMin = 0x06,
    MemberGenLullWDMax = 0x09,
    MemberGenLifeTimeMin = 0x0A,
    MemberGenLifeTimeMax = 0x0B,
    MemberCount = 0x11,
};

u32 MemberIndex(const CMwMemberInfo* member)
{
    for (u32 i = 0; i < MemberCount; i++)
        if (MwMember_Is(member, CFuncPuffLull::ClassInfo, i))
            return i;
    // Not a member of this class: StrengthField answers null for this value, so GetParam and
    // SetParam pass the path to the base class.
    return MemberCount;
}

// The strength field of a member, or null.
f32* StrengthField(CFuncPuffLull& puffLull, u32 member)
{
    switch (member)
    {
        case MemberPuffWDMax: return &puffLull.PuffWDMax;
        case MemberLullWDMax: return &puffLull.LullWDMax;
        case 0x06: return &puffLull.GenPuffWDMin;
        case 0x07: return &puffLull.GenPuffWDMax;
        case 0x08: return &puffLull.GenLullWDMin;
        case 0x09: return &puffLull.GenLullWDMax;
        default: return nullptr;
    }
}

} // namespace

u32 CFuncPuffLull::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 member = MemberIndex(path->PeekMember());
    f32* strength = StrengthField(*this, member);
    const bool lifeTime = member == MemberGenLifeTimeMin || member == MemberGenLifeTimeMax;
    if (!strength && !lifeTime)
        return Super::GetParam(path, out);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (strength)
        {
            // The answer points at the live field, not at a copy.
            out->Value = strength;
            return MwParam_Ok;
        }
        // One text for every such read: valid until the next one.
        static CFastString text;
        MwTime_ToText(s32(member == MemberGenLifeTimeMin ? GenLifeTimeMin : GenLifeTimeMax), &text);
        out->Value = &text;
        return MwParam_Ok;
    });
}

u32 CFuncPuffLull::SetParam(CMwParamPath* path, const void* value)
{
    const u32 member = MemberIndex(path->PeekMember());
    f32* strength = StrengthField(*this, member);
    const bool lifeTime = member == MemberGenLifeTimeMin || member == MemberGenLifeTimeMax;
    // The tile size is caught here but not in GetParam: a write has to refresh the inverse, while
    // a read needs nothing extra.
    if (!strength && !lifeTime && member != MemberTileSizeInWorld)
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (!value)
            return MwParam_BadPath;
        if (member == MemberTileSizeInWorld)
            SetTileSizeInWorld(*static_cast<const f32*>(value));
        else if (strength)
            *strength = *static_cast<const f32*>(value);
        else
        {
            // The lifetimes are milliseconds in memory and text to the caller. Text that
            // MwTime_FromText does not accept leaves the field unchanged.
            s32 ms = 0;
            if (MwTime_FromText(static_cast<const CFastString*>(value)->GetText(), &ms))
                (member == MemberGenLifeTimeMin ? GenLifeTimeMin : GenLifeTimeMax) = u32(ms);
        }
        return MwParam_Ok;
    });
}

namespace {
constexpr u32 ClassRange = MwMemberFlags_ClassReadWrite;
} // namespace

MW_BEGIN_MEMBERS(CFuncPuffLull)
    MW_MEMBER(0x00, Real, "TileSizeInWorld", TileSizeInWorld, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MwMember_RealRange(0x01, 0, "PuffWDMax", ClassRange, 0.0f, 1.0f),
    MwMember_RealRange(0x02, 0, "LullWDMax", ClassRange, 0.0f, 1.0f),
    MW_MEMBER(0x03, Natural, "GenCount", GenCount, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(0x04, "GenPuffRatio", GenPuffRatio, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER(0x05, Vec2, "GenSize", GenSize, MwMemberFlags_ReadWrite),
    MwMember_RealRange(0x06, 0, "GenPuffWDMin", ClassRange, 0.0f, 1.0f),
    MwMember_RealRange(0x07, 0, "GenPuffWDMax", ClassRange, 0.0f, 1.0f),
    MwMember_RealRange(0x08, 0, "GenLullWDMin", ClassRange, 0.0f, 1.0f),
    MwMember_RealRange(0x09, 0, "GenLullWDMax", ClassRange, 0.0f, 1.0f),
    MW_MEMBER_VIRTUAL(0x0A, String, "GenLifeTimeMin", ClassRange),
    MW_MEMBER_VIRTUAL(0x0B, String, "GenLifeTimeMax", ClassRange),
    MW_MEMBER_REAL_RANGE(0x0C, "BlendPuff", BlendPuff, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER_REAL_RANGE(0x0D, "BlendLull", BlendLull, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER_REAL_RANGE(0x0E, "Combine2nd8th", Combine2nd8th, MwMemberFlags_ReadWrite, 0.0f, 1.0f),
    MW_MEMBER_NODREF(0x0F, "MaterialPuff", MaterialPuff, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x10, "MaterialLull", MaterialLull, MwMemberFlags_ReadWrite, CMwNod),
MW_END_MEMBERS(CFuncPuffLull);
