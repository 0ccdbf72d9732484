/*
 * Maps ten chunk layouts onto one set of fields and exposes those fields as parameters.
 * ArchiveChunk picks the layout by id and hands the last four to ArchiveConditions. The order of
 * the archive calls is the file format, so values no longer kept must still be read in their
 * place. SetParam handles the two nod references itself and leaves other members to the base
 * class.
 */
#include "PlugDecoratorTree.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "PlugModelArchive.h"

CPlugDecoratorTree::CPlugDecoratorTree()
{
}

CPlugDecoratorTree::~CPlugDecoratorTree()
{
}

MW_DEFINE_CLASS(CPlugDecoratorTree, PlugClassId_DecoratorTree, MwClass_Creatable, "DecoTree.Hvk");

// Only the last chunk is written. A field that an older chunk lacks keeps the value it had, which
// in a new object is its default.
MW_DEFINE_CHUNKS(CPlugDecoratorTree,
    {0x090A2000, MwChunk_ReadOnly},
    {0x090A2001, MwChunk_ReadOnly},
    {0x090A2002, MwChunk_ReadOnly},
    {0x090A2003, MwChunk_ReadOnly},
    {0x090A2004, MwChunk_ReadOnly},
    {0x090A2005, MwChunk_ReadOnly},
    {0x090A2006, MwChunk_ReadOnly},
    {0x090A2007, MwChunk_ReadOnly},
    {0x090A2008, MwChunk_ReadOnly},
    {0x090A2009, MwChunk_ReadWrite});

namespace
{

// Reads count booleans and discards them, so that the next read starts at the right place in the
// stream.
void DropBools(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 dropped = 0;
        archive->DoBool(&dropped);
    }
}

} // namespace

void CPlugDecoratorTree::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090A2000:
        {
            // Takes the third reference of this layout, which has no field here, and lets it go at
            // the end of the case.
            CMwNodFidRef dropped;
            TreeId.Archive(archive);
            Material.Archive(archive);
            dropped.Archive(archive);
            break;
        }
        case 0x090A2001:
            DropBools(archive, 1);
            archive->DoBool(&TransformVisualToSurface);
            break;
        case 0x090A2002:
        case 0x090A2003:
            TreeId.Archive(archive);
            Material.Archive(archive);
            TreeLight.Archive(archive);
            // The two layouts differ only here: 0x090A2002 has one unused boolean before
            // TransformVisualToSurface, 0x090A2003 has two.
            DropBools(archive, chunkId == 0x090A2002 ? 1 : 2);
            archive->DoBool(&TransformVisualToSurface);
            break;
        case 0x090A2004:
        case 0x090A2005:
        {
            u32 dropped = 0;
            TreeId.Archive(archive);
            // This unused number lies between TreeId and Material, so it cannot be read later or
            // skipped.
            archive->DoNat32(&dropped);
            Material.Archive(archive);
            TreeLight.Archive(archive);
            DropBools(archive, 2);
            archive->DoBool(&TransformVisualToSurface);
            break;
        }
        case 0x090A2006:
        case 0x090A2007:
        case 0x090A2008:
        case 0x090A2009: ArchiveConditions(archive, chunkId); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// The current form (0x090A2009) and the three before it, each a prefix of the
// next but for the existence condition that 0x090A2007 brought.
void CPlugDecoratorTree::ArchiveConditions(CClassicArchive* archive, u32 chunkId)
{
    TreeId.Archive(archive);
    Material.Archive(archive);
    TreeLight.Archive(archive);
    // For 0x090A2006 the stream goes straight from TreeLight to VisibleCond, and ExistCond stays
    // BoolCond_Always in a new object.
    if (chunkId >= 0x090A2007)
        archive->DoNat32(&ExistCond);
    archive->DoNat32(&VisibleCond);
    archive->DoBool(&VisibleApplyOnChilds);
    archive->DoNat32(&ShadowCasterCond);
    archive->DoBool(&ShadowCasterApplyOnChilds);
    archive->DoBool(&TransformVisualToSurface);
    // The id tests add up: 0x090A2007 ends before this point, 0x090A2008 adds NoLocation, and
    // 0x090A2009 adds NoLocation and then CollidableCond. A further field needs a new id and a
    // place after these, or existing files would be misread.
    if (chunkId >= 0x090A2008)
        archive->DoBool(&NoLocation);
    if (chunkId >= 0x090A2009)
        archive->DoNat32(&CollidableCond);
}

u32 CPlugDecoratorTree::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    // These are the indexes of Material and TreeLight in the member table below, so renumbering
    // the table means changing this test too.
    if (index != 1 && index != 2)
        return Super::SetParam(path, value);
    CMwNodFidRef& ref = index == 1 ? Material : TreeLight;
    const u8 position = path->Position;
    path->PopMember();
    u32 result = MwParam_Ok;
    // A longer path is passed on to the reference itself. Otherwise value is the nod pointer, not
    // a pointer to one, and this branch always answers MwParam_Ok.
    if (path->HasMore())
        result = ref.SetParam(path, value);
    else
        ref.SetNod(static_cast<CMwNod*>(const_cast<void*>(value)));
    // A failed set gives the path back as it came in.
    if (result != MwParam_Ok)
        path->Position = position;
    return result;
}

namespace
{

// The position of a name is its EBoolCond value, for example "MediumOnly" at 3 for
// BoolCond_MediumOnly, so both lists must change together.
const char* const BoolCondNames[] = {"Never",         "LowOnly",  "LowAndMedium", "MediumOnly",
                                     "MediumAndHigh", "HighOnly", "Always"};
// The 7 must match the number of names above.
constexpr SMwEnumRecord BoolCondEnum = {"EBoolCond", 7, BoolCondNames};

} // namespace

MW_BEGIN_MEMBERS(CPlugDecoratorTree)
    MW_MEMBER(0, MwId, "TreeId", TreeId, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(1, "Material", Material.Nod, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER_NODREF(2, "TreeLight", TreeLight.Nod, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER_ENUM(3, "ExistCond", ExistCond, MwMemberFlags_ReadWrite, BoolCondEnum),
    MW_MEMBER_ENUM(4, "VisibleCond", VisibleCond, MwMemberFlags_ReadWrite, BoolCondEnum),
    MW_MEMBER(5, Bool, "VisibleApplyOnChilds", VisibleApplyOnChilds, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(6, "ShadowCasterCond", ShadowCasterCond, MwMemberFlags_ReadWrite, BoolCondEnum),
    MW_MEMBER(7, Bool, "ShadowCasterApplyOnChilds", ShadowCasterApplyOnChilds, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Bool, "TransformVisualToSurface", TransformVisualToSurface, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(9, "CollidableCond", CollidableCond, MwMemberFlags_ReadWrite, BoolCondEnum),
    MW_MEMBER(10, Bool, "NoLocation", NoLocation, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugDecoratorTree);
