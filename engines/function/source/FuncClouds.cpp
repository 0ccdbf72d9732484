/*
 * Loads, saves and edits the cloud set-up, which is split between this nod and two counted
 * children, the solids and the parameters. ArchiveChunk maps each layout onto the same fields; the
 * older ones write straight into the children, so these are created on demand first. The current
 * layout stores the children as references checked against their class. SetParam handles the three
 * image and material references itself and passes other members to the base class.
 */
#include "FuncClouds.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncCloudsParam.h"
#include "FuncCloudsSolids.h"
#include "FuncMembers.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

CFuncClouds::CFuncClouds()
{
}

CFuncClouds::~CFuncClouds()
{
    // Setting null gives up the reference this nod holds on each child.
    MwNod_SetRef(Solids, nullptr);
    MwNod_SetRef(CloudsParam, nullptr);
}

MW_DEFINE_CLASS(CFuncClouds, 0x0503A000, MwClass_Creatable, "FuncClouds.Hvk");

MW_DEFINE_CHUNKS(CFuncClouds,
    {0x0503A000, MwChunk_ReadOnly},
    {0x0503A001, MwChunk_ReadOnly},
    {0x0503A002, MwChunk_ReadOnly},
    {0x0503A003, MwChunk_ReadOnly},
    {0x0503A004, MwChunk_ReadOnly},
    {0x0503A005, MwChunk_ReadOnly},
    {0x0503A006, MwChunk_ReadOnly},
    {0x0503A007, MwChunk_ReadWrite});

CFuncCloudsParam* CFuncClouds::GetParams() const
{
    // The cast is unchecked: it relies on whatever fills CloudsParam storing only this class, as
    // the class test in ArchiveChunk does for nods read from a file.
    return static_cast<CFuncCloudsParam*>(CloudsParam);
}

CFuncCloudsSolids* CFuncClouds::GetSolids() const
{
    return static_cast<CFuncCloudsSolids*>(Solids);
}

CFuncCloudsParam* CFuncClouds::GetOrCreateParams()
{
    if (!CloudsParam)
    {
        // The local reference keeps the new nod alive until the field has taken its own count;
        // afterwards the field alone holds it.
        CMwNodRef made(new CFuncCloudsParam());
        MwNod_SetRef(CloudsParam, made.Get());
    }
    return GetParams();
}

CFuncCloudsSolids* CFuncClouds::GetOrCreateSolids()
{
    if (!Solids)
    {
        CMwNodRef made(new CFuncCloudsSolids());
        MwNod_SetRef(Solids, made.Get());
    }
    return GetSolids();
}

void CFuncClouds::SetDefaultContent()
{
    // Both children are made before either held one is replaced.
    CMwNodRef solids(new CFuncCloudsSolids());
    CMwNodRef params(new CFuncCloudsParam());
    MwNod_SetRef(Solids, solids.Get());
    MwNod_SetRef(CloudsParam, params.Get());
}

void CFuncClouds::ArchiveOldLayout(CClassicArchive* archive)
{
    // The order of the calls below is the file layout: solid references, the two bottom heights,
    // the two images, then the lighting. Moving one would misread every value after it.
    CFuncCloudsParam* params = GetOrCreateParams();
    GetOrCreateSolids()->ArchiveSolidFids(archive);
    archive->DoReal(&params->BottomNearZ);
    archive->DoReal(&params->BottomFarZ);
    ImageColorMin.Archive(archive);
    ImageColorMax.Archive(archive);
    archive->DoNat32(&params->Lighting);
}

void CFuncClouds::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0503A000: ArchiveOldLayout(archive); break;
        case 0x0503A001:
        case 0x0503A004:
            ArchiveOldLayout(archive);
            // GetParams cannot be null here, because ArchiveOldLayout has just created the
            // parameters if they were missing. The scaling below applies to 0x0503A001 alone: a
            // stored 50 becomes 97.192, which is also the default SpeedScale, while 0x0503A004
            // keeps its value as read.
            archive->DoReal(&GetParams()->SpeedScale);
            // The oldest files kept the speed in other units.
            if (chunkId == 0x0503A001)
                GetParams()->SpeedScale *= 1.94384f;
            break;
        case 0x0503A002: GetOrCreateParams()->ArchivePoints(archive); break;
        case 0x0503A003:
        {
            // This chunk carries only the height centre, so the parameters may not exist yet when
            // it is read.
            CFuncCloudsParam* params = GetOrCreateParams();
            archive->DoNat32(&params->HeightCenter);
            FuncArchive_DoVec2(archive, params->HeightCenterXZ);
            break;
        }
        case 0x0503A005: MaterialModelToForce.Archive(archive); break;
        case 0x0503A006:
            // The solids are embedded in this layout, not referenced, so the object must exist
            // before GetSolids is dereferenced further down. The parameters are already a
            // reference here and need no such preparation.
            GetOrCreateSolids();
            ImageColorMin.Archive(archive);
            ImageColorMax.Archive(archive);
            MaterialModelToForce.Archive(archive);
            GetSolids()->ArchiveSolidFids(archive);
            FuncArchive_DoNodRefOfClass(archive, this, "CloudsParam", CloudsParam,
                                        CFuncCloudsParam::ClassInfo.ClassId);
            break;
        case 0x0503A007:
            ImageColorMin.Archive(archive);
            ImageColorMax.Archive(archive);
            MaterialModelToForce.Archive(archive);
            FuncArchive_DoNodRefOfClass(archive, this, "Solids", Solids, CFuncCloudsSolids::ClassInfo.ClassId);
            FuncArchive_DoNodRefOfClass(archive, this, "CloudsParam", CloudsParam,
                                        CFuncCloudsParam::ClassInfo.ClassId);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// Members

namespace {

// These values must equal the indices in the member table at the end, since MwMember_Is compares
// against them.
enum : u32
{
    MemberSolids = 0,
    MemberImageColorMin = 1,
    MemberImageColorMax = 2,
    MemberMaterialModelToForce = 3,
    MemberCloudsParam = 4,
};

} // namespace

u32 CFuncClouds::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Stays null for Solids, CloudsParam and inherited members, which then take the base class
    // path.
    CMwNodFidRef* ref = nullptr;
    if (MwMember_Is(member, ClassInfo, MemberImageColorMin))
        ref = &ImageColorMin;
    else if (MwMember_Is(member, ClassInfo, MemberImageColorMax))
        ref = &ImageColorMax;
    else if (MwMember_Is(member, ClassInfo, MemberMaterialModelToForce))
        ref = &MaterialModelToForce;
    if (!ref)
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() { return FuncMember_SetFidRef(*ref, path, value); });
}

MW_BEGIN_MEMBERS(CFuncClouds)
    MW_MEMBER_NODREF(0, "Solids", Solids, MwMemberFlags_ReadWrite, CFuncCloudsSolids),
    MW_MEMBER_NODREF(1, "ImageColorMin", ImageColorMin.Nod, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER_NODREF(2, "ImageColorMax", ImageColorMax.Nod, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER_NODREF(3, "MaterialModelToForce", MaterialModelToForce.Nod,
                     MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER_NODREF(4, "CloudsParam", CloudsParam, MwMemberFlags_ReadWrite, CFuncCloudsParam),
MW_END_MEMBERS(CFuncClouds);
