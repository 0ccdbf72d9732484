/*
 * Archives the editable item as one body whose layout depends on ItemType, and tells an editor
 * which members apply to that type. ArchiveChunk settles the version, ArchiveBody walks the fields
 * in stream order, and ArchiveShapes and ArchiveSpotLists take the part that differs by type.
 * GetParamInfo applies matching tests on ItemType and the UseMesh switches to set or clear one
 * information bit. ItemType therefore has to be loaded before the shapes are.
 */
#include "GameCommonItemEntityModelEdition.h"

#include "ClassicArchive.h"
#include "GameActionModel.h"
#include "GameItemModel.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamInfo.h"
#include "MwParamPath.h"
#include "PlugCrystal.h"
#include "PlugDynaPointModel.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleEmitterModel.h"
#include "PlugTriggerAction.h"

namespace
{

constexpr u32 CurrentVersion = 2;
constexpr u32 TriggerVersion = 5;
constexpr u32 ChunkId = 0x2E026000;
constexpr u32 ActionModelClassId = 0x2E008000u; // CGameActionModel

// Members whose information says whether they apply to the item's type.
enum : u32
{
    // The values are entry numbers of the member table at the end of the file. GetParamInfo
    // compares them with a position in ClassInfo.Members, so renumbering the table means changing
    // them as well.
    Member_Sprites = 0x02,
    Member_DestroyParticleModel = 0x03,
    Member_UseMeshAsMoveShape = 0x04,
    Member_CustomMoveShapeCrystal = 0x05,
    Member_CustomHitShapeCrystal = 0x07,
    Member_UseMeshAsTriggerShape = 0x08,
    Member_CustomTriggerShapeCrystal = 0x09,
    Member_PickupActionModel = 0x0A,
    Member_TriggeredActions = 0x0B,
    Member_Triggers = 0x0C,
    // First and last of a range that shares one rule: name, description, item class and
    // occupation.
    Member_InventoryFirst = 0x0D,
    Member_InventoryLast = 0x10,
};

// A bool, then the nod only when it is false.
void ArchiveShape(CClassicArchive* archive, u32& useMesh, CMwNod*& custom)
{
    // On reading, DoBool replaces the switch before it is tested, so one test serves both
    // directions. While the switch is on, custom is neither written nor changed.
    archive->DoBool(&useMesh);
    if (!useMesh)
        PlugGameplay_DoClassRef(archive, custom, PlugClassId_Crystal, ChunkId);
}

} // namespace

CGameCommonItemEntityModelEdition::CGameCommonItemEntityModelEdition()
{
    SoundLoc_Permanent.SetIdentity();
    PhyLocation.SetIdentity();
}

CGameCommonItemEntityModelEdition::~CGameCommonItemEntityModelEdition()
{
    // A counted reference added to the class has to join this list, or it is never released. The
    // two buffers below count each element and are released separately.
    for (CMwNod** ref : {&MeshCrystal, &DestroyParticleModel, &LocAnim, &ParticleModel_Alive,
                         &CustomMoveShapeCrystal, &CustomHitShapeCrystal, &CustomTriggerShapeCrystal,
                         &PickupActionModel, &DynaPointModel})
        MwNod_SetRef(*ref, nullptr);
    MwNodBuffer_ReleaseAll(TriggeredActions);
    MwNodBuffer_ReleaseAll(Triggers);
}

MW_DEFINE_CLASS(CGameCommonItemEntityModelEdition, GameClassId_CommonItemEntityModelEdition, MwClass_Creatable);

// The member groups an editor shows the edition's members in.
MW_DEFINE_MEMBER_GROUPS(CGameCommonItemEntityModelEdition,
    {"Visual appearance", 0x2E026001, 0x2E026003, 1},
    {"Gameplay properties", 0x2E026004, 0x2E02600C, 1},
    {"Inventory parameters", 0x2E02600D, 0x2E026010, 1});

MW_DEFINE_CHUNKS(CGameCommonItemEntityModelEdition, {0x2E026000, MwChunk_ReadWrite});

void CGameCommonItemEntityModelEdition::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != ChunkId)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // The value to write; on reading, the stored version replaces it and decides how the body
    // ends.
    u32 version = CurrentVersion;
    if (ArchiveChunkVersion(archive, chunkId, &version))
        ArchiveBody(archive, version);
}

void CGameCommonItemEntityModelEdition::ArchiveBody(CClassicArchive* archive, u32 version)
{
    // Comes first because ArchiveShapes chooses its fields by the type, also while reading.
    archive->DoNat32(&ItemType);
    PlugGameplay_DoClassRef(archive, MeshCrystal, PlugClassId_Crystal, ChunkId);
    GameObject_DoPathThenNod(archive, SharedFileRef, MwClassId_None, ChunkId);
    // A list that fails ends the body, since the next field could no longer be found at a known
    // place. The fields after it keep the values they had.
    if (!GameObject_ArchiveSprites(archive, Sprites, ChunkId) || !PlugCharVisCustom_ArchiveEntries(archive, VisParams))
        return;
    PlugGameplay_DoClassRef(archive, DestroyParticleModel, PlugClassId_ParticleEmitterModel, ChunkId);
    archive->DoNodRef(LocAnim);
    if (!GameObject_ArchiveLights(archive, LightBall, LightBallCount))
        return;
    GameObject_ArchiveParticleAlive(archive, ParticlePathAlive, ParticleModel_Alive, ParticleModelPos_Alive, true);
    GameObject_ArchiveSmashParticle(archive, SmashParticleRef);
    // No count is stored for the five strings, so a different array length would change the
    // format.
    for (CFastStringInt& ref : SoundRefs)
        archive->DoStringInt(&ref);
    SoundLoc_Permanent.Archive(*archive);
    if (!ArchiveShapes(archive))
        return;
    // The flag tells a reader whether the model's data follows. On reading, the value computed
    // here is overwritten by the stored one.
    u32 hasDynaPoint = DynaPointModel != nullptr;
    archive->DoBool(&hasDynaPoint);
    if (!archive->IsWriting)
    {
        // Makes the member agree with the flag before its data is read: false drops a held model,
        // true keeps one of the right class and otherwise creates one for ArchiveInline to fill.
        if (!hasDynaPoint)
            MwNod_SetRef(DynaPointModel, nullptr);
        else if (!MwNod_Cast<CPlugDynaPointModel>(DynaPointModel))
            MwNod_SetRef(DynaPointModel, new CPlugDynaPointModel());
    }
    if (hasDynaPoint)
        if (CPlugDynaPointModel* dynaPoint = MwNod_Cast<CPlugDynaPointModel>(DynaPointModel))
            dynaPoint->ArchiveInline(archive);
    archive->DoNat32(&Program);
    PhyLocation.Archive(*archive);
    // A version 0 body has no inventory fields, so a new object keeps its defaults, Weapon and an
    // occupation of 1000.
    if (version >= 1)
    {
        archive->DoStringInt(&InventoryName);
        archive->DoStringInt(&InventoryDescription);
        archive->DoNat32(&InventoryItemClass);
        archive->DoNat32(&InventoryOccupation);
    }
    // Versions 0 and 1 end with one more reference, which no field receives. Version 1 thus has
    // the inventory fields and this reference, version 2 the inventory fields alone.
    if (version < 2)
        PlugGameplay_DoDroppedRef(archive);
}

bool CGameCommonItemEntityModelEdition::ArchiveShapes(CClassicArchive* archive)
{
    // The sequence by type is: Ornament move, hit; PickUp hit, trigger, action; Spot move, hit,
    // then the two lists. Any other type stores the hit shape alone.
    if (ItemType == GameItemType_Ornament || ItemType == GameItemType_Spot)
        ArchiveShape(archive, UseMeshAsMoveShape, CustomMoveShapeCrystal);
    ArchiveShape(archive, UseMeshAsHitShape, CustomHitShapeCrystal);
    if (ItemType == GameItemType_PickUp)
    {
        ArchiveShape(archive, UseMeshAsTriggerShape, CustomTriggerShapeCrystal);
        PlugGameplay_DoClassRef(archive, PickupActionModel, ActionModelClassId, ChunkId);
    }
    // Only the lists can fail here, and false makes ArchiveBody stop before the flag of the dyna
    // point model.
    if (ItemType == GameItemType_Spot)
        return ArchiveSpotLists(archive);
    return true;
}

bool CGameCommonItemEntityModelEdition::ArchiveSpotLists(CClassicArchive* archive)
{
    if (!PlugGameplay_ArchiveClassRefs(archive, TriggeredActions, ActionModelClassId, ChunkId))
        return false;
    // The triggers have a version of their own, apart from the chunk's: 5 is written, and on
    // reading the stored number decides how they are parsed. It stands after the actions, which it
    // does not cover.
    u32 triggerVersion = TriggerVersion;
    archive->DoNat32(&triggerVersion);
    return GameObject_ArchiveTriggers(archive, Triggers, s32(triggerVersion));
}

void CGameCommonItemEntityModelEdition::NameTriggeredAction(uintptr_t index, CMwParamInfo* info) const
{
    // Text receives the address of the action's own name, not a copy, so it is good only while the
    // action lives. A null element or an index past the end leaves Text as it was.
    if (index < TriggeredActions.Count && TriggeredActions.Items[index])
        info->Text = &static_cast<const CGameActionModel*>(TriggeredActions.Items[index])->ActionName;
}

void CGameCommonItemEntityModelEdition::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    // Peeked before the base call, so that the member is known whatever that call does to the
    // path.
    const CMwMemberInfo* member = path ? path->PeekMember() : nullptr;
    Super::GetParamInfo(path, info, context);
    if (!info || !member)
        return;
    // The count stands for "not found". The table has 17 entries, so a member inherited from the
    // base class keeps index 17 (0x11), lies beyond Member_InventoryLast and leaves through the
    // default case.
    u32 index = ClassInfo.MemberCount;
    for (u32 i = 0; i < ClassInfo.MemberCount; i++)
        if (ClassInfo.Members[i] == member)
            index = i;
    const bool pickUp = ItemType == GameItemType_PickUp;
    const bool moveShape = ItemType == GameItemType_Ornament || ItemType == GameItemType_Spot;
    const bool spot = ItemType == GameItemType_Spot;
    bool shown;
    switch (index)
    {
        case Member_Sprites: shown = pickUp; break;
        case Member_DestroyParticleModel: shown = pickUp && AllowDestroyParticle != 0; break;
        case Member_UseMeshAsMoveShape: shown = moveShape; break;
        // Follows ArchiveShape: a custom mesh matters only while its switch is off. A Spot with
        // UseMeshAsMoveShape at 1 hides this member, at 0 it shows it.
        case Member_CustomMoveShapeCrystal: shown = moveShape && !UseMeshAsMoveShape; break;
        case Member_CustomHitShapeCrystal: shown = !UseMeshAsHitShape; break;
        case Member_UseMeshAsTriggerShape: shown = pickUp; break;
        case Member_CustomTriggerShapeCrystal: shown = pickUp && !UseMeshAsTriggerShape; break;
        case Member_PickupActionModel: shown = pickUp; break;
        case Member_Triggers: shown = spot; break;
        case Member_TriggeredActions:
            // One element of the list (the base leaves the path at the member,
            // with the index one step on) keeps its flag and is shown by the
            // name of its action.
            if (path->GetRemaining() == 2 && path->PeekKind(1) == MwParamPathKind_Index)
            {
                NameTriggeredAction(path->PeekEntry(1), info);
                return;
            }
            shown = spot;
            break;
        default:
            // Entries without a rule, namely ItemType, MeshCrystal and UseMeshAsHitShape, keep the
            // base's information unchanged.
            if (index < Member_InventoryFirst || index > Member_InventoryLast)
                return;
            shown = pickUp;
            break;
    }
    // Touches bit 0x4 alone and keeps the base's other bits: 0x3 becomes 0x7 when shown, and 0x7
    // becomes 0x3 when not.
    info->Words[0] = shown ? (info->Words[0] | 0x4u) : (info->Words[0] & ~0x4u);
}

// The member groups above refer to these entry numbers added to 0x2E026000: "Inventory
// parameters", 0x2E02600D to 0x2E026010, covers entries 0x0D to 0x10. ItemType, entry 0x00, is in
// no group.
MW_BEGIN_MEMBERS(CGameCommonItemEntityModelEdition)
    MW_MEMBER_ENUM(0x00, "ItemType", ItemType, MwMemberFlags_ReadOnly, GameItemTypeEnum, 0x2F80, "Item type"),
    MW_MEMBER_NODREF(0x01, "MeshCrystal", MeshCrystal, MwMemberFlags_ReadWrite, CPlugCrystal, 0x3F80, "Visual mesh"),
    MW_MEMBER_ARRAY(0x02, FastBuffer, DataRef, "Sprites", Sprites, MwMemberFlags_Array, "Sprite", 0x3F80, "Sprites"),
    MW_MEMBER_NODREF(0x03, "DestroyParticleModel", DestroyParticleModel, MwMemberFlags_ReadWrite,
                     CPlugParticleEmitterModel, 0x3F80, "Particles effect when destroyed"),
    MW_MEMBER(0x04, Bool, "UseMeshAsMoveShape", UseMeshAsMoveShape, MwMemberFlags_ReadWrite, 0x3F80,
              "Use visual mesh for player collisions"),
    MW_MEMBER_NODREF(0x05, "CustomMoveShapeCrystal", CustomMoveShapeCrystal, MwMemberFlags_ReadWrite, CPlugCrystal,
                     0x3F80, "Custom mesh for player collisions"),
    MW_MEMBER(0x06, Bool, "UseMeshAsHitShape", UseMeshAsHitShape, MwMemberFlags_ReadWrite, 0x3F80,
              "Use visual mesh for missile collisions"),
    MW_MEMBER_NODREF(0x07, "CustomHitShapeCrystal", CustomHitShapeCrystal, MwMemberFlags_ReadWrite, CPlugCrystal,
                     0x3F80, "Custom mesh for missile collisions"),
    MW_MEMBER(0x08, Bool, "UseMeshAsTriggerShape", UseMeshAsTriggerShape, MwMemberFlags_ReadWrite, 0x3F80,
              "Use visual mesh as trigger zone"),
    MW_MEMBER_NODREF(0x09, "CustomTriggerShapeCrystal", CustomTriggerShapeCrystal, MwMemberFlags_ReadWrite,
                     CPlugCrystal, 0x3F80, "Custom mesh for trigger zone"),
    MW_MEMBER_NODREF(0x0A, "PickupActionModel", PickupActionModel, MwMemberFlags_ReadWrite, CGameActionModel, 0x3F80,
                     "Action gained in trigger zone"),
    MW_MEMBER_NODREF_ARRAY(0x0B, FastBuffer, "TriggeredActions", TriggeredActions, 0x89, "Action", CGameActionModel,
                           0x3F80, "Triggered actions"),
    MW_MEMBER_NODREF_ARRAY(0x0C, FastBuffer, "Triggers", Triggers, MwMemberFlags_Array, "Trigger",
                           CPlugTriggerAction, 0x3F80, "Triggers"),
    MW_MEMBER(0x0D, StringInt, "InventoryName", InventoryName, MwMemberFlags_ReadWrite, 0x3F80, "Name"),
    MW_MEMBER(0x0E, StringInt, "InventoryDescription", InventoryDescription, MwMemberFlags_ReadWrite, 0x3F80,
              "Description"),
    MW_MEMBER_ENUM(0x0F, "InventoryItemClass", InventoryItemClass, MwMemberFlags_ReadWrite, GameInventoryItemClassEnum,
                   0x3F80, "Item class"),
    MW_MEMBER(0x10, Natural, "InventoryOccupation", InventoryOccupation, MwMemberFlags_ReadWrite, 0x3F80, "Occupation"),
MW_END_MEMBERS(CGameCommonItemEntityModelEdition);
