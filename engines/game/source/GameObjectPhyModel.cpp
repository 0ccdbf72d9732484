/*
 * Saves and loads an item's collision and action data, and marks which members apply to the owning
 * item. ArchiveChunk picks the layout for each chunk; the current one goes through ArchiveBody,
 * where the version decides which fields exist and where they stand. Reading and writing run the
 * same steps, so their order is the file format. A trigger or action count that cannot fit in the
 * stream ends the body early and leaves the later fields as they were.
 */
#include "GameObjectPhyModel.h"

#include "ClassicArchive.h"
#include "GameActionModel.h"
#include "GameItemModel.h"
#include "GameObjectArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamInfo.h"
#include "MwParamPath.h"
#include "PlugDynaPointModel.h"
#include "PlugGameplayArchive.h"
#include "PlugTriggerAction.h"


namespace
{

constexpr u32 CurrentVersion = 14;
// Used in two places: chunk 0x2E006000 stores no trigger version, so its triggers are read at this
// one, and ArchiveBody writes it ahead of the list.
constexpr s32 TriggerVersion = 5;
constexpr u32 SurfaceClassId = 0x0900C000u;     // CPlugSurface

// Turns Items\Foo into \Items\Foo. The result no longer starts with Items, so a second pass
// changes nothing.
void PrependSeparatorToItemsPath(CFastStringInt& path)
{
    if (GameObject_StartsWithNoCase(path, "Items"))
        path.PrependAscii("\\");
}

void AppendFidOf(const CMwNod* nod, CFastBuffer<CSystemFid*>& fids)
{
    if (nod && nod->Fid)
        fids.Add(nod->Fid);
}

} // namespace

CGameObjectPhyModel::CGameObjectPhyModel()
{
    PhyLocation.SetIdentity();
}

CGameObjectPhyModel::~CGameObjectPhyModel()
{
    MwNod_SetRef(DynaPointModel, nullptr);
    MwNodBuffer_ReleaseAll(Triggers);
    MwNodBuffer_ReleaseAll(Actions);
}

MW_DEFINE_CLASS(CGameObjectPhyModel, GameClassId_ObjectPhyModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CGameObjectPhyModel,
    {0x2E006000, MwChunk_ReadOnly},
    {0x2E006001, MwChunk_ReadWrite},
    {0x2E006002, MwChunk_SkippableReadOnly});

void CGameObjectPhyModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2E006000:
            GameObject_DoRefNod(archive, TriggerShape, SurfaceClassId, chunkId);
            // The trailing reference is read only if the triggers were, because a refused count
            // leaves the stream in front of unread trigger data.
            if (GameObject_ArchiveTriggers(archive, Triggers, TriggerVersion))
                PlugGameplay_DoDroppedRef(archive);
            return;
        case 0x2E006001:
        {
            u32 version = CurrentVersion;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveBody(archive, version);
            return;
        }
        case 0x2E006002: PlugGameplay_DoDroppedRef(archive); return;
        default: Super::ArchiveChunk(archive, chunkId); return;
    }
}

bool CGameObjectPhyModel::ArchiveActions(CClassicArchive* archive)
{
    u32 count = Actions.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        MwNodBuffer_ReleaseAll(Actions);
        // A chunk stream takes at least its end marker.
        if (!archive->CheckCountRead(count, 4))
            return false;
        for (u32 i = 0; i < count; i++)
        {
            CMwNod* action = new CGameActionModel();
            action->AddRef();
            Actions.Add(action);
        }
    }
    for (u32 i = 0; i < count; i++)
        if (Actions[i])
            Actions[i]->Archive(archive);
    return true;
}

// Versions up to 10 store the three shape nods at the front, whatever the paths say; from 11 on
// the nods come after the paths, and only for shapes whose path is empty. Version 14, the one
// written, thus gives: trigger version, triggers, move and hit paths, point model, program,
// location, trigger path, action path (with the actions if it is empty), remaining shape nods,
// shared file.
void CGameObjectPhyModel::ArchiveBody(CClassicArchive* archive, u32 version)
{
    const u32 chunkId = 0x2E006001;
    if (version <= 10)
    {
        GameObject_DoRefNod(archive, MoveShape, SurfaceClassId, chunkId);
        GameObject_DoRefNod(archive, HitShape, SurfaceClassId, chunkId);
        GameObject_DoRefNod(archive, TriggerShape, SurfaceClassId, chunkId);
    }
    u32 triggerVersion = u32(TriggerVersion);
    // From version 8 on the file says how its triggers are laid out; older ones mean trigger
    // version 0, not the current 5.
    if (version >= 8)
        archive->DoNat32(&triggerVersion);
    else
        triggerVersion = 0;
    if (!GameObject_ArchiveTriggers(archive, Triggers, s32(triggerVersion)))
        return;
    if (version < 14)
        PlugGameplay_DoDroppedRef(archive);
    if (version >= 2)
        archive->DoStringInt(&MoveShape.Text);
    if (version >= 4)
        archive->DoStringInt(&HitShape.Text);
    if (version >= 3)
    {
        // The flag comes first because the reader must know whether to create an object before its
        // values follow inline. A cleared flag releases the model held so far.
        u32 hasDynaPoint = DynaPointModel != nullptr;
        archive->DoBool(&hasDynaPoint);
        if (!archive->IsWriting)
            MwNod_SetRef(DynaPointModel, hasDynaPoint ? new CPlugDynaPointModel() : nullptr);
        if (CPlugDynaPointModel* dynaPoint = MwNod_Cast<CPlugDynaPointModel>(DynaPointModel))
            dynaPoint->ArchiveInline(archive);
    }
    if (version >= 5)
        archive->DoNat32(&Program);
    if (version >= 6)
        PhyLocation.Archive(*archive);
    if (version >= 7)
        archive->DoStringInt(&TriggerShape.Text);
    if (version >= 9)
    {
        // Versions 9 to 12 store no action path, so the test below sees the text the object
        // already had. On a freshly built object that is empty, and the actions are read.
        if (version >= 13)
            archive->DoStringInt(&ActionModel.Text);
        if (ActionModel.Text.GetLength() == 0 && !ArchiveActions(archive))
            return;
    }
    if (version <= 10 && !archive->IsWriting)
        for (PathNodRef* shape : {&MoveShape, &HitShape, &TriggerShape})
            PrependSeparatorToItemsPath(shape->Text);
    if (version >= 11)
        for (PathNodRef* shape : {&MoveShape, &HitShape, &TriggerShape})
            if (shape->Text.GetLength() == 0)
                GameObject_DoRefNod(archive, *shape, SurfaceClassId, chunkId);
    if (version >= 12)
    {
        archive->DoStringInt(&SharedFileRef.Text);
        if (SharedFileRef.Text.GetLength() == 0)
            GameObject_DoRefNod(archive, SharedFileRef, MwClassId_None, chunkId);
    }
}

void CGameObjectPhyModel::CollectDependencies(CFastBuffer<CSystemFid*>& fids)
{
    // Only a nod that is present and comes from a file adds an entry; a shape known by its path
    // alone adds nothing. Duplicates are not filtered here.
    AppendFidOf(MoveShape.Nod, fids);
    AppendFidOf(HitShape.Nod, fids);
    AppendFidOf(TriggerShape.Nod, fids);
}

void CGameObjectPhyModel::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    // Taken before the base call, which is given the same path, so the choice below rests on the
    // path as it came in.
    const CMwMemberInfo* member = path ? path->PeekMember() : nullptr;
    Super::GetParamInfo(path, info, context);
    if (!info)
        return;
    const CGameItemModel* item = OwnerItem;
    const u32 type = item ? item->ItemType : GameItemType_Undefined;
    // Without an OwnerItem, each member tested below ends up not shown. For a Spot item,
    // MoveShape, HitShape, Actions and Triggers are shown and TriggerShape is not. Members that
    // are not tested keep what the base class set.
    bool shown = true;
    if (MwMember_Is(member, ClassInfo, 0x00))
        shown = item && (type == GameItemType_Ornament || type == GameItemType_Spot ||
                         type == GameItemType_Decal || type == GameItemType_Block);
    else if (MwMember_Is(member, ClassInfo, 0x03))
        shown = item != nullptr;
    else if (MwMember_Is(member, ClassInfo, 0x06))
        shown = item && type == GameItemType_PickUp;
    else if (MwMember_Is(member, ClassInfo, 0x0D))
        shown = item && type == GameItemType_Spot;
    else if (MwMember_Is(member, ClassInfo, 0x0C))
        shown = item && type != GameItemType_Ornament && type != GameItemType_Group;
    else
        return;
    if (shown)
        info->Words[0] |= 0x4u;
    else
        info->Words[0] &= ~0x4u;
}

namespace
{

// A label's position is the value stored in Program, so new labels go at the end, with the count
// below raised to match.
constexpr const char* ProgramLabels[] = {"None", "Target", "Turret"};
constexpr SMwEnumRecord ProgramEnum = {"EGameObjectPhyModelProgam", 3, ProgramLabels};

} // namespace

// GetParamInfo picks members by these numbers, so changing one here means changing it there too.
MW_BEGIN_MEMBERS(CGameObjectPhyModel)
    MW_MEMBER(0x00, DataRef, "MoveShape", MoveShape, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x01, "MoveShapeNod", MoveShape.Nod, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER(0x02, StringInt, "MoveShapeRefName", MoveShape.Text, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x03, DataRef, "HitShape", HitShape, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x04, "HitShapeNod", HitShape.Nod, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER(0x05, StringInt, "HitShapeRefName", HitShape.Text, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x06, DataRef, "TriggerShape", TriggerShape, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x07, "TriggerShapeNod", TriggerShape.Nod, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER(0x08, StringInt, "TriggerShapeRefName", TriggerShape.Text, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x09, "DynaPointModel", DynaPointModel, MwMemberFlags_ReadWrite, CPlugDynaPointModel),
    MW_MEMBER(0x0A, Natural, "FirePeriod", FirePeriod, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x0B, DataRef, "ActionModel", ActionModel, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF_ARRAY(0x0C, FastBuffer, "Actions", Actions, 0x89, "Action", CGameActionModel),
    MW_MEMBER_NODREF_ARRAY(0x0D, FastBuffer, "Triggers", Triggers, MwMemberFlags_Array, "Trigger", CPlugTriggerAction),
    MW_MEMBER_ENUM(0x0E, "Program", Program, MwMemberFlags_ReadWrite, ProgramEnum),
MW_END_MEMBERS(CGameObjectPhyModel);
