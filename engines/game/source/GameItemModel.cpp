/*
 * Gives the item model its lifetime, its clip shape edits and its access by member path. A path
 * call finds the item's own member by its index in the table at the end, handles the members that
 * need special work, and leaves the others to the parent class with the path restored. Members
 * without a field of their own are computed from the placement parameters, the clip list or the
 * polygon settings shared by all items. The clip shape's polar form and symmetry are derived data,
 * so each edit of the points here is followed by a new computation.
 */
#include "GameItemModel.h"

#include "GameActionModel.h"
#include "GameItemClipShape.h"
#include "GameItemPlacementParam.h"
#include "GameWaypointSpecialProperty.h"
#include "ClassicArchive.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamInfo.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugFile.h"
#include "PlugFileImg.h"
#include "PlugFileZip.h"
#include "PlugTrafficObjectParams.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"

// Sets what the field initialisers cannot. The skin array gets its fixed count and is then filled
// with null, so that no slot holds an undefined file id. The placement parameters exist from the
// start, though the member table lets them be replaced later. The two icon settings override the
// collector's defaults of 0.
CGameItemModel::CGameItemModel()
{
    ItemLoc.SetIdentity();
    TorvuSkinsFids.SetCount(GameItemModel_SkinFidCount);
    for (CSystemFid*& fid : TorvuSkinsFids)
        fid = nullptr;
    MwNod_SetRef(DefaultPlacementParam, new CGameItemPlacementParam());
    IconFidKept = 1;
    IconUseAutoRender = 1;
}

CGameItemModel::~CGameItemModel()
{
    // Every counted reference the item holds directly is given back here, and the two nod lists
    // after it. A new counted field has to join this list, or its nod keeps a count that nobody
    // returns. The file ids are plain pointers and are not released.
    for (CMwNod** ref : {&PhyModelCustom, &VisModelCustom, &PhyModel, &VisModel, &TrafficParams,
                         &AudioEnvironmentInCar, &WaypointSpecialProperty, &DefaultPlacementParam, &ArchetypeCache,
                         &EntityModelEdition, &EntityModel})
        MwNod_SetRef(*ref, nullptr);
    MwNodBuffer_ReleaseAll(Cameras);
    MwNodBuffer_ReleaseAll(Actions);
}

MW_DEFINE_CLASS(CGameItemModel, GameClassId_ItemModel, MwClass_Creatable, "Item.Hvk");

// The member groups an editor shows the item's members in.
MW_DEFINE_MEMBER_GROUPS(CGameItemModel,
    {"Main", 0x2E002000, 0x2E002000, 1},
    {"Actions", 0x2E002001, 0x2E002001, 1},
    {"Map editor options", 0x2E002002, 0x2E002004, 1},
    {"Visual appearance", 0x2E002006, 0x2E002009, 1},
    {"Gameplay properties", 0x2E00200A, 0x2E00200B, 1},
    {"Bot options", 0x2E00200C, 0x2E00200D, 1});

// Type 6 (Cannon) of older files reads as Undefined.
void CGameItemModel::ArchiveItemType(CClassicArchive* archive)
{
    archive->DoNat32(&ItemType);
    // Only a read converts. When writing, the value goes out just as it stands in memory.
    if (!archive->IsWriting && ItemType == GameItemType_Cannon)
        ItemType = GameItemType_Undefined;
}

bool CGameItemModel::IsEntityItem() const
{
    return ItemType == GameItemType_Ornament || ItemType == GameItemType_PickUp || ItemType == GameItemType_Spot;
}

CGameItemPlacementParam* CGameItemModel::GetPlacement() const
{
    // Answers the placement parameters under their own class. The result can be null, and the path
    // calls below then answer MwParam_BadPath for the members computed from it.
    return MwNod_Cast<CGameItemPlacementParam>(DefaultPlacementParam);
}

// Clip shapes

void CGameItemModel::ComputeItemClipShapeOptimized()
{
    // Rewrites both derived fields together. An outline that yields no shape leaves an empty list
    // and symmetry 0, not the previous result.
    GameItemClipShape_Compute(ItemClipShapePoints, ItemClipShapeOptimized_PolarCoords,
                              &ItemClipShapeOptimized_Symmetry);
}

void CGameItemModel::AddItemClipShapePoint()
{
    // The new point starts at the origin. A hull that already surrounds the origin is not changed
    // by it, so the derived shape stays the same until the point is moved.
    ItemClipShapePoints.Add(GmVec2{0.f, 0.f});
    ComputeItemClipShapeOptimized();
}

void CGameItemModel::RemoveLastItemClipShapePoint()
{
    // Without this check Count - 1 would wrap around to the largest u32 on an empty list.
    if (!ItemClipShapePoints.Count)
        return;
    ItemClipShapePoints.SetCount(ItemClipShapePoints.Count - 1);
    ComputeItemClipShapeOptimized();
}

void CGameItemModel::MoveUpItemClipShapePoints()
{
    const u32 n = ItemClipShapePoints.Count;
    if (!n)
        return;
    const GmVec2 last = ItemClipShapePoints[n - 1];
    // Rotates the list by one, so A, B, C becomes C, A, B. Copying from the back reads each point
    // before it is overwritten; only the last one needs saving first.
    for (u32 i = n - 1; i > 0; i--)
        ItemClipShapePoints[i] = ItemClipShapePoints[i - 1];
    ItemClipShapePoints[0] = last;
    ComputeItemClipShapeOptimized();
}

void CGameItemModel::MoveDownItemClipShapePoints()
{
    const u32 n = ItemClipShapePoints.Count;
    if (!n)
        return;
    const GmVec2 first = ItemClipShapePoints[0];
    // The reverse rotation: A, B, C becomes B, C, A. Here the copy runs from the front for the
    // same reason, and the first point is the one saved.
    for (u32 i = 0; i + 1 < n; i++)
        ItemClipShapePoints[i] = ItemClipShapePoints[i + 1];
    ItemClipShapePoints[n - 1] = first;
    ComputeItemClipShapeOptimized();
}

void CGameItemModel::RemoveAllItemClipShapePoints()
{
    if (!ItemClipShapePoints.Count)
        return;
    ItemClipShapePoints.Clear();
    ComputeItemClipShapeOptimized();
}

void CGameItemModel::GeneratePolygonForItemClipShape()
{
    // When the settings are refused, the points stay as they were, so the derived shape still
    // belongs to them and is not recomputed.
    if (GameItemClipShape_Generate(GameItemPolyGen_Settings(), ItemClipShapePoints))
        ComputeItemClipShapeOptimized();
}

// Members

namespace {

// Each value is an entry's position in the member table at the end of the file, because
// ItemMemberAt returns positions. Moving a table entry without changing its value here would send
// calls to the wrong case. Member_Count is one past the last entry, 0x2F.
enum EItemMember : u32
{
    Member_Actions = 0x01,
    Member_DefaultPlacementParam = 0x02,
    Member_VisModel = 0x06,
    Member_VisModelCustom = 0x07,
    Member_DefaultSkinFileRef = 0x08,
    Member_ArchetypeRef = 0x09,
    Member_PhyModel = 0x0A,
    Member_PhyModelCustom = 0x0B,
    Member_HasPath = 0x0C,
    Member_CanFly = 0x0D,
    Member_DefaultSkinFid = 0x10,
    Member_InitFromArchetype = 0x11,
    Member_Cameras = 0x12,
    Member_TorvuSkinsFids = 0x15,
    Member_TrafficParams = 0x18,
    Member_ItemClipsModels = 0x1E,
    Member_ItemClipsDataRefs = 0x1F,
    Member_ItemClipsLocs = 0x20,
    Member_ItemClipShapePoints = 0x22,
    Member_PolyGenEdgeCount = 0x28,
    Member_PolyGenRadius = 0x29,
    Member_PolyGenAngleOffset = 0x2A,
    Member_Count = 0x30,
    Member_None = 0xFFFFFFFFu,
};

// The index of the item's own member at the path's position, or Member_None.
u32 ItemMemberAt(const CMwParamPath* path)
{
    const CMwMemberInfo* member = path->PeekMember();
    const CMwClassInfo& info = CGameItemModel::ClassInfo;
    if (!member || !info.Members)
        return Member_None;
    // Entries are compared by address, not by name or id. A member of the parent class therefore
    // never matches, even when it has the same index in its own table.
    for (u32 i = 0; i < info.MemberCount && i < Member_Count; i++)
        if (info.Members[i] == member)
            return i;
    return Member_None;
}

// After the member entry: the element index the path names, when it names one.
bool PopElementIndex(CMwParamPath* path, u32* index)
{
    // The path is left alone when its next entry is no index, so the caller can still treat the
    // call as one on the whole array.
    if (!path->HasMore() || path->PeekKind(0) != MwParamPathKind_Index)
        return false;
    *index = u32(path->PopEntry());
    return true;
}

// The name of a nod's file relative to the data roots; empty without one.
void RelativeNameOfNod(const CMwNod* nod, CFastStringInt& out)
{
    // Cleared first, so that a nod without a file leaves an empty text and not the name of an
    // earlier one.
    out.Clear();
    const CSystemDataRoots* roots = CSystemDataRoots_GetActive();
    if (nod && nod->Fid && roots)
        roots->GetKindOfFid(nod->Fid, out, SystemDataRoot_DefaultRoot);
}

// A call on the item's own member at the path's position goes to own (the
// member's index, the member popped); a call on any other member, or one own
// leaves to the parent class (MwParam_UnknownMember), goes to parent with the
// path as it came.
template <class Own, class Parent>
u32 RouteItemMember(CMwParamPath* path, Own&& own, Parent&& parent)
{
    const u32 index = ItemMemberAt(path);
    if (index == Member_None)
        return parent();
    // own may take entries off the path before it declines, so the position is saved before the
    // pop. A read of ItemType shows the round trip: its index is 0x00, GetClassMember has no case
    // for it, and the parent then finds the path at the same member again.
    const u8 position = path->Position;
    path->PopMember();
    const u32 result = own(index);
    if (result != MwParam_UnknownMember)
        return result;
    path->Position = position;
    return parent();
}

} // namespace

u32 CGameItemModel::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    return RouteItemMember(
        path, [&](u32 index) { return GetClassMember(index, path, out); },
        [&] { return Super::GetParam(path, out); });
}

u32 CGameItemModel::GetClassMember(u32 index, CMwParamPath* path, CMwParamValue* out)
{
    // Reads the members whose value is not simply the field at the path. Computed values go
    // through SetScratch, since there is no field of the right type to point at.
    // MwParam_UnknownMember is no failure here: it tells RouteItemMember to ask the parent class.
    CGameItemPlacementParam* placement = GetPlacement();
    const SGameItemPolyGen& polyGen = GameItemPolyGen_Settings();
    u32 element = 0;
    switch (index)
    {
        case Member_HasPath:
            if (!placement)
                return MwParam_BadPath;
            out->SetScratch<u32>(placement->HasFlag(GameItemPlacement_HasPath) ? 1u : 0u);
            return MwParam_Ok;
        case Member_CanFly:
            if (!placement)
                return MwParam_BadPath;
            // The answer comes from the placement's step, not from the stored CanFlyValue, which
            // is refreshed on the way. A step of 0.5 reads as 1 and a step of 0 reads as 0.
            CanFlyValue = placement->FlyVStep != 0.f ? 1u : 0u;
            out->SetScratch<u32>(CanFlyValue);
            return MwParam_Ok;
        case Member_ItemClipsModels:
        case Member_ItemClipsDataRefs:
        case Member_ItemClipsLocs:
        {
            // The three lists share one count and one index: element 2 of each belongs to
            // ItemClips[2]. The index has to be taken off the path before the bounds test, and a
            // path without one is refused, so the lists cannot be read whole here.
            if (!PopElementIndex(path, &element) || element >= ItemClips.Count)
                return MwParam_BadPath;
            SGameItemClip& clip = ItemClips[element];
            if (index == Member_ItemClipsModels)
            {
                // A longer path goes on into the clip's model, which must be present. A path that
                // ends here answers the model itself, and that may be null.
                if (path->HasMore())
                    return clip.Model.Nod ? CMwNod_GetParamByPath(clip.Model.Nod, path, out) : MwParam_BadPath;
                out->Value = clip.Model.Nod;
            }
            else if (index == Member_ItemClipsDataRefs)
                out->Value = &clip.Model.Text;
            else
                out->Value = &clip.Loc;
            // The text and the location are answered as pointers into ItemClips. Use them before
            // clips are added or removed, as either may move or replace the element.
            return MwParam_Ok;
        }
        // File ids kept where the members name file nods: a path may not go
        // on into them.
        case Member_DefaultSkinFid:
            // The value is set even when the path is refused, so the caller has to go by the
            // result code.
            out->Value = DefaultSkinFid;
            return path->HasMore() ? MwParam_BadPath : MwParam_Ok;
        case Member_TorvuSkinsFids:
        {
            // Without an index the call is for the whole array. The entry's handler serves it, but
            // only if the path ends here and a handler exists.
            if (!PopElementIndex(path, &element))
            {
                const CMwMemberInfo* member = ClassInfo.Members[index];
                return !path->HasMore() && member->Handler ? member->Handler->Get(&TorvuSkinsFids, path, out)
                                                           : MwParam_BadPath;
            }
            if (element >= TorvuSkinsFids.Count || path->HasMore())
                return MwParam_BadPath;
            out->Value = TorvuSkinsFids[element];
            return MwParam_Ok;
        }
        case Member_PolyGenEdgeCount: out->SetScratch<u32>(polyGen.EdgeCount); return MwParam_Ok;
        case Member_PolyGenRadius: out->SetScratch<f32>(polyGen.Radius); return MwParam_Ok;
        case Member_PolyGenAngleOffset: out->SetScratch<f32>(polyGen.AngleOffsetInDegrees); return MwParam_Ok;
        default: return MwParam_UnknownMember;
    }
}

u32 CGameItemModel::SetParam(CMwParamPath* path, const void* value)
{
    // The action's own answer (whether the archetype loaded) is for its callers
    // in code; through the member it is a done call.
    if (ItemMemberAt(path) == Member_InitFromArchetype)
    {
        // Handled ahead of the routing because SetClassMember has no case for this member. The
        // path and the value are not used.
        InitFromArchetype();
        return 0;
    }
    return RouteItemMember(
        path, [&](u32 index) { return SetClassMember(index, path, value); },
        [&] { return Super::SetParam(path, value); });
}

u32 CGameItemModel::SetClassMember(u32 index, CMwParamPath* path, const void* value)
{
    CGameItemPlacementParam* placement = GetPlacement();
    SGameItemPolyGen& polyGen = GameItemPolyGen_Settings();
    const u32* word = static_cast<const u32*>(value);
    const f32* real = static_cast<const f32*>(value);
    // These members accept a null value, which stands for no nod. The other cases of the switch
    // read through value, so null must be turned away before reaching them.
    const bool isNodMember =
        index == Member_DefaultSkinFid || index == Member_TorvuSkinsFids || index == Member_TrafficParams ||
        index == Member_ItemClipsModels;
    if (!value && !isNodMember)
        return MwParam_BadPath;
    u32 element = 0;
    switch (index)
    {
        case Member_HasPath:
            if (!placement)
                return MwParam_BadPath;
            placement->SetFlag(GameItemPlacement_HasPath, *word != 0);
            return MwParam_Ok;
        case Member_CanFly:
            if (!placement)
                return MwParam_BadPath;
            // Setting the flag also sets the step it is read from. True always stores 1, so an
            // earlier step of 0.25 is lost; false stores 0.
            CanFlyValue = *word;
            placement->FlyVStep = *word ? 1.f : 0.f;
            return MwParam_Ok;
        case Member_DefaultSkinFid:
            if (path->HasMore())
                return MwParam_BadPath;
            // The value must point to a CMwNod, since it is cast without a check. Only that nod's
            // file id is kept, so a nod without a file stores null, just as a null value does.
            DefaultSkinFid = value ? static_cast<const CMwNod*>(value)->Fid : nullptr;
            return MwParam_Ok;
        case Member_TorvuSkinsFids:
        {
            if (!PopElementIndex(path, &element))
            {
                // The whole array: through the array's own handler.
                const CMwMemberInfo* member = ClassInfo.Members[index];
                return member->Handler ? member->Handler->Set(&TorvuSkinsFids, path, value) : MwParam_UnknownMember;
            }
            // The file id array has a fixed count. An index past it is refused and never makes the
            // array grow.
            if (element >= TorvuSkinsFids.Count || path->HasMore())
                return MwParam_BadPath;
            TorvuSkinsFids[element] = value ? static_cast<const CMwNod*>(value)->Fid : nullptr;
            return MwParam_Ok;
        }
        case Member_TrafficParams:
            // A nod of another class casts to null, so setting one clears the reference and does
            // not keep the old one.
            MwNod_SetRef(TrafficParams,
                         MwNod_Cast<CPlugTrafficObjectParams>(static_cast<CMwNod*>(const_cast<void*>(value))));
            return MwParam_Ok;
        case Member_ItemClipsModels:
        case Member_ItemClipsDataRefs:
        case Member_ItemClipsLocs:
            if (!PopElementIndex(path, &element) || element >= ItemClips.Count)
                return MwParam_BadPath;
            // Member and clip index travel in one word: member 0x1F with clip 2 gives 0x1F0002.
            // SetClip takes them apart again and relies on the bounds test made here.
            return SetClip(path, (index << 16) | element, value);
        case Member_ItemClipShapePoints:
            if (!PopElementIndex(path, &element) || element >= ItemClipShapePoints.Count || path->HasMore())
                return MwParam_BadPath;
            ItemClipShapePoints[element] = *static_cast<const GmVec2*>(value);
            ComputeItemClipShapeOptimized();
            return MwParam_Ok;
        // These three change the settings shared by all items. No outline is touched until
        // GeneratePolygonForItemClipShape runs on an item.
        case Member_PolyGenEdgeCount: polyGen.EdgeCount = *word; return MwParam_Ok;
        case Member_PolyGenRadius: polyGen.Radius = *real; return MwParam_Ok;
        case Member_PolyGenAngleOffset: polyGen.AngleOffsetInDegrees = *real; return MwParam_Ok;
        default: return MwParam_UnknownMember;
    }
}

// which: the member index in the high half, the clip's index in the low half.
u32 CGameItemModel::SetClip(CMwParamPath* path, u32 which, const void* value)
{
    SGameItemClip& clip = ItemClips[which & 0xFFFF];
    switch (which >> 16)
    {
        case Member_ItemClipsModels:
        {
            CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
            // With more path left, the value is meant for a member inside the clip's model, not
            // for the clip, so the model reference must not be replaced.
            if (path->HasMore())
                return clip.Model.Nod ? CMwNod_SetParamByPath(clip.Model.Nod, path, value) : MwParam_BadPath;
            clip.Model.SetNod(MwNod_Cast<CGameItemModel>(nod));
            // The text is rebuilt from the file of the nod actually stored, so it is empty when
            // the cast refused the value. ModelResolved is cleared with it, as whatever it
            // recorded concerned the earlier model.
            RelativeNameOfNod(clip.Model.Nod, clip.Model.Text);
            clip.ModelResolved = 0;
            return MwParam_Ok;
        }
        case Member_ItemClipsDataRefs:
            // Naming a model by text drops the nod first. Otherwise the clip would hold a new name
            // beside the model of the old one.
            clip.Model.SetNod(nullptr);
            clip.Model.Text.Set(*static_cast<const CFastStringInt*>(value));
            clip.ModelResolved = 0;
            return MwParam_Ok;
        // Only the location list is left for this case, given the members SetClassMember passes
        // on. The model and its state stay as they are.
        default:
            clip.Loc = *static_cast<const GmIso4*>(value);
            return MwParam_Ok;
    }
}

u32 CGameItemModel::AddParamItem(CMwParamPath* path, const void* value)
{
    const u32 index = ItemMemberAt(path);
    switch (index)
    {
        case Member_Cameras:
            path->PopMember();
            MwNodBuffer_AddNod(Cameras, static_cast<CMwNod*>(const_cast<void*>(value)));
            return MwParam_Ok;
        case Member_ItemClipsModels:
        {
            // On an item with a clip type the answer is MwParam_Ok although nothing is added, so
            // that result does not prove that the list grew.
            path->PopMember();
            // The clips of a clip item come from its clip type, not from edits.
            if (ItemClipType != 0)
                return MwParam_Ok;
            SGameItemClip* clip = ItemClips.AddSlot();
            // A slot that could not be made is reported before anything is written to it.
            if (!clip)
                return MwParam_BadPath;
            clip->Loc.SetIdentity();
            clip->Model.SetNod(MwNod_Cast<CGameItemModel>(static_cast<CMwNod*>(const_cast<void*>(value))));
            return MwParam_Ok;
        }
        case Member_ItemClipShapePoints:
            path->PopMember();
            // A null value adds a point at the origin, the same start that AddItemClipShapePoint
            // gives.
            ItemClipShapePoints.Add(value ? *static_cast<const GmVec2*>(value) : GmVec2{0.f, 0.f});
            ComputeItemClipShapeOptimized();
            return MwParam_Ok;
        default: return Super::AddParamItem(path, value);
    }
}

u32 CGameItemModel::RemoveParamItem(CMwParamPath* path, const void* value)
{
    const u32 index = ItemMemberAt(path);
    // Members without a removal case leave before the path is touched, so the parent class sees it
    // as it came.
    if (index != Member_Cameras && index != Member_Actions && index != Member_ItemClipsModels &&
        index != Member_ItemClipShapePoints)
        return Super::RemoveParamItem(path, value);
    const u8 position = path->Position;
    path->PopMember();
    u32 element = 0;
    if (!PopElementIndex(path, &element))
    {
        // Only a missing index puts the path back. An index out of range, refused further down,
        // leaves the path past both the member and the index.
        path->Position = position;
        return MwParam_BadPath;
    }
    switch (index)
    {
        case Member_Cameras:
        case Member_Actions:
        {
            CFastBuffer<CMwNod*>& nods = index == Member_Cameras ? Cameras : Actions;
            if (element >= nods.Count)
                return MwParam_BadPath;
            MwNodBuffer_RemoveNodRange(nods, element, 1);
            return MwParam_Ok;
        }
        case Member_ItemClipsModels:
        {
            if (element >= ItemClips.Count)
                return MwParam_BadPath;
            SGameItemClip& clip = ItemClips[element];
            // Removing a clip takes two calls. With three clips, the first removal of clip 1
            // empties its model but keeps the slot and its location, so the count stays 3. The
            // second finds the slot empty, moves clip 2 down into it and leaves 2.
            if (clip.Model.IsEmpty())
            {
                for (u32 i = element; i + 1 < ItemClips.Count; i++)
                {
                    ItemClips[i].Loc = ItemClips[i + 1].Loc;
                    ItemClips[i].Model = ItemClips[i + 1].Model;
                    ItemClips[i].ModelResolved = ItemClips[i + 1].ModelResolved;
                }
                // After the shift the last slot still holds a second reference to the model moved
                // down. Clearing it first gives that reference back without depending on what
                // SetCount does to the slot it drops.
                ItemClips[ItemClips.Count - 1].Model.Clear();
                ItemClips.SetCount(ItemClips.Count - 1);
            }
            else
            {
                clip.Model.Clear();
            }
            return MwParam_Ok;
        }
        default:
        {
            if (element >= ItemClipShapePoints.Count)
                return MwParam_BadPath;
            // Closes the gap while keeping the order of the remaining points. The bounds test
            // above guarantees at least one point, so the count cannot wrap below zero.
            for (u32 i = element; i + 1 < ItemClipShapePoints.Count; i++)
                ItemClipShapePoints[i] = ItemClipShapePoints[i + 1];
            ItemClipShapePoints.SetCount(ItemClipShapePoints.Count - 1);
            ComputeItemClipShapeOptimized();
            return MwParam_Ok;
        }
    }
}

void CGameItemModel::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    // The parent fills in the record first, and the switch then corrects it by item type. In the
    // other order the parent's answer could overwrite the correction.
    Super::GetParamInfo(path, info, context);
    if (!path || !info)
        return;
    constexpr u32 Shown = 0x4;
    const bool character = ItemType == GameItemType_Character;
    const bool characterOrVehicle = character || ItemType == GameItemType_Vehicle;
    bool keep = true;
    switch (ItemMemberAt(path))
    {
        case Member_HasPath:
        case Member_CanFly: keep = character; break;
        case Member_VisModel:
        case Member_PhyModel:
        {
            CMwNod* model = ItemMemberAt(path) == Member_VisModel ? VisModel : PhyModel;
            // These two are shown only while there is no edition model, the model itself is
            // present, and the item is neither a character nor a vehicle.
            keep = !EntityModelEdition && model && !characterOrVehicle;
            break;
        }
        case Member_VisModelCustom:
        case Member_DefaultSkinFileRef:
        case Member_ArchetypeRef:
        case Member_PhyModelCustom: keep = characterOrVehicle; break;
        case Member_DefaultPlacementParam: info->Words[0] |= 0x2; return;
        default: return;
    }
    // The bit is forced both ways, whatever the parent chose: 0x5 becomes 0x1 when the member is
    // hidden, and 0x1 becomes 0x5 when it is shown. Members that left the switch by return keep
    // the parent's choice for this bit.
    info->Words[0] = keep ? (info->Words[0] | Shown) : (info->Words[0] & ~Shown);
}

namespace {

constexpr const char* WaypointTypeLabels[] = {"Start", "Finish", "Checkpoint", "None", "StartFinish", "Dispenser"};
constexpr const char* DefaultCamLabels[] = {"None", "Default", "Free", "Spectator", "Behind", "Close",
                                            "Internal", "Helico", "FirstPerson", "ThirdPerson", "ThirdPersonTop",
                                            "Iso", "IsoFocus", "Dia3", "Board", "MonoScreen", "Rear", "Debug"};
constexpr const char* ClipTypeLabels[] = {"Not a clip", "Complex", "Rectangular", "Triangular",
                                          "Square", "Hexagonal", "Octogonal", "Circular"};
// Labels are listed in the order of the stored values, so a WaypointType of 2 shows as Checkpoint
// and an ItemClipType of 0 as Not a clip. New labels belong at the end, and the count beside the
// array must grow with them.
constexpr SMwEnumRecord WaypointTypeEnum = {"EnumWaypointType", 6, WaypointTypeLabels};
constexpr SMwEnumRecord DefaultCamEnum = {"EnumDefaultCam", 18, DefaultCamLabels};
constexpr SMwEnumRecord ClipTypeEnum = {"EnumItemClipType", 8, ClipTypeLabels};

// These words have to agree with the methods above, which do the work for operations sent through
// the class. Actions, for instance, has a case in RemoveParamItem but none in AddParamItem, while
// Cameras has one in both.
constexpr u32 Flags_ActionsList = 0x89;   // read; removals through the class
constexpr u32 Flags_CamerasList = 0xCD;   // read; additions and removals through the class
constexpr u32 Flags_ClassSet = 0x23;      // read at the field; writes through the class
constexpr u32 Flags_FidAsNod = 0x33;      // file ids shown as file nods: both through the class
constexpr u32 Flags_ClassList = 0xFF;     // every operation through the class
constexpr u32 Flags_PointsList = 0xEF;    // read at the field; the rest through the class

} // namespace

// The first argument of each entry is also its position, running from 0x00 to 0x2F without gaps,
// and EItemMember repeats those numbers. Some fields appear twice under different access: ItemType
// is read only at 0x00 and writable at 0x0E. The virtual entries have no field behind them, so a
// new one needs its own cases in GetClassMember and SetClassMember.
MW_BEGIN_MEMBERS(CGameItemModel)
    MW_MEMBER_ENUM(0x00, "ItemType", ItemType, MwMemberFlags_ReadOnly, GameItemTypeEnum, 0, "Item type"),
    MW_MEMBER_NODREF_ARRAY(0x01, FastBuffer, "Actions", Actions, Flags_ActionsList, "Action", CGameActionModel, 0, "Actions"),
    MW_MEMBER_NODREF(0x02, "DefaultPlacementParam", DefaultPlacementParam, MwMemberFlags_ReadWrite, CGameItemPlacementParam, 0, "Placement parameters"),
    MW_MEMBER_NODREF(0x03, "DefaultPlacementParam_Dbg", DefaultPlacementParam, MwMemberFlags_ReadWrite, CGameItemPlacementParam, 0, "DefaultPlacementParam_Dbg"),
    MW_MEMBER(0x04, DataRef, "Icon", Icon, MwMemberFlags_ReadWrite, 0, "Icon"),
    MW_MEMBER_NODREF(0x05, "EntityModelEdition", EntityModelEdition, MwMemberFlags_ReadWrite, CMwNod, 0, "EntityModelEdition"),
    MW_MEMBER_NODREF(0x06, "VisModel", VisModel, MwMemberFlags_ReadWrite, CMwNod, 0, "VisModel"),
    MW_MEMBER_NODREF(0x07, "VisModelCustom", VisModelCustom, MwMemberFlags_ReadWrite, CMwNod, 0, "VisModelCustom"),
    MW_MEMBER(0x08, DataRef, "DefaultSkinFileRef", DefaultSkinFileRef, MwMemberFlags_ReadWrite, 0, "Skin"),
    MW_MEMBER(0x09, DataRef, "ArchetypeRef", ArchetypeRef, MwMemberFlags_ReadWrite, 0, "Archetype"),
    MW_MEMBER_NODREF(0x0A, "PhyModel", PhyModel, MwMemberFlags_ReadWrite, CMwNod, 0, "PhyModel"),
    MW_MEMBER_NODREF(0x0B, "PhyModelCustom", PhyModelCustom, MwMemberFlags_ReadWrite, CMwNod, 0, "PhyModelCustom"),
    MW_MEMBER_VIRTUAL(0x0C, Bool, "HasPath", MwMemberFlags_ClassReadWrite, 0, "Has Path"),
    MW_MEMBER_VIRTUAL(0x0D, Bool, "CanFly", MwMemberFlags_ClassReadWrite, 0, "Can Fly"),
    MW_MEMBER_ENUM(0x0E, "ItemTypeE", ItemType, MwMemberFlags_ReadWrite, GameItemTypeEnum, 0, "ItemTypeE"),
    MW_MEMBER(0x0F, String, "SkinDirNameCustom", SkinDirNameCustom, MwMemberFlags_ReadWrite, 0, "SkinDirNameCustom"),
    // The container classes are the zip's parent until the zip reader comes.
    MW_MEMBER_NOD(0x10, "DefaultSkinFid", DefaultSkinFid, Flags_FidAsNod, CPlugFile, 0, "DefaultSkinFid"),
    MW_MEMBER_VIRTUAL(0x11, Action, "InitFromArchetype", MwMemberFlag_Write, 0, "InitFromArchetype"),
    MW_MEMBER_NODREF_ARRAY(0x12, FastBuffer, "Cameras", Cameras, Flags_CamerasList, "Camera", CMwNod, 0, "Cameras"),
    MW_MEMBER_ENUM(0x13, "DefaultCam", DefaultCam, MwMemberFlags_ReadWrite, DefaultCamEnum, 0, "DefaultCamName"),
    MW_MEMBER(0x14, MwId, "DefaultWeaponName", DefaultWeaponName, MwMemberFlags_ReadWrite, 0, "DefaultWeaponName"),
    MW_MEMBER_NOD_ARRAY(0x15, FastArray, "TorvuSkinsFids", TorvuSkinsFids, Flags_FidAsNod, "Skin", CPlugFileZip, 0, "TorvuSkinsFids"),
    MW_MEMBER_ENUM(0x16, "WaypointType", WaypointType, MwMemberFlags_ReadWrite, WaypointTypeEnum, 0, "WaypointType"),
    // No class id of the audio environment is known: the member takes any nod.
    MW_MEMBER_NODREF(0x17, "AudioEnvironmentInCar", AudioEnvironmentInCar, MwMemberFlags_ReadWrite, CMwNod, 0, "AudioEnvironmentInCar (deprecated)"),
    MW_MEMBER_NODREF(0x18, "TrafficParams", TrafficParams, Flags_ClassSet, CPlugTrafficObjectParams, 0, "Traffic Params"),
    MW_MEMBER(0x19, Vec3, "GroundPoint", GroundPoint, MwMemberFlags_ReadWrite, 0, "GroundPoint"),
    MW_MEMBER(0x1A, Real, "PainterGroundMargin", PainterGroundMargin, MwMemberFlags_ReadWrite, 0, "PainterGroundMargin"),
    MW_MEMBER(0x1B, Real, "OrbitalCenterHeightFromGround", OrbitalCenterHeightFromGround, MwMemberFlags_ReadWrite, 0, "OribtalCenterHeightFromGround"),
    MW_MEMBER(0x1C, Real, "OrbitalRadiusBase", OrbitalRadiusBase, MwMemberFlags_ReadWrite, 0, "OrbitalRadiusBase"),
    MW_MEMBER(0x1D, Real, "OrbitalPreviewAngle", OrbitalPreviewAngle, MwMemberFlags_ReadWrite, 0, "OrbitalPreviewAngle"),
    // The three clip lists are views of ItemClips: the class serves them all.
    MwMember_Array(MwMemberType_Class, MwContainer_FastBuffer, 0x1E, 0, "ItemClips_Models", Flags_ClassList, "ItemClips_Model", &CGameItemModel::ClassInfo, nullptr, true, 0, "ItemClips_Models"),
    MwMember_Array(MwMemberType_StringInt, MwContainer_FastBuffer, 0x1F, 0, "ItemClips_DataRefs", MwMemberFlags_ClassReadWrite, "ItemClips_DataRef", nullptr, nullptr, false, 0, "ItemClips_DataRefs"),
    MwMember_Array(MwMemberType_Iso4, MwContainer_FastBuffer, 0x20, 0, "ItemClips_Locs", MwMemberFlags_ClassReadWrite, "ItemClips_Loc", nullptr, nullptr, false, 0, "ItemClips_Locs"),
    MW_MEMBER_ENUM(0x21, "ItemClipType", ItemClipType, MwMemberFlags_ReadWrite, ClipTypeEnum, 0, "ItemClipType"),
    MW_MEMBER_ARRAY(0x22, FastBuffer, Vec2, "ItemClipShapePoints", ItemClipShapePoints, Flags_PointsList, "ItemClipShapePoint", 0, "ItemClipShapePoints"),
    MW_MEMBER_ACTION(0x23, "AddItemClipShapePoint", AddItemClipShapePoint, 0, "AddItemClipShapePoint"),
    MW_MEMBER_ACTION(0x24, "RemoveLastItemClipShapePoint", RemoveLastItemClipShapePoint, 0, "RemoveLastItemClipShapePoint"),
    MW_MEMBER_ACTION(0x25, "MoveUpItemClipShapePoints", MoveUpItemClipShapePoints, 0, "MoveUpItemClipShapePoints"),
    MW_MEMBER_ACTION(0x26, "MoveDownItemClipShapePoints", MoveDownItemClipShapePoints, 0, "MoveDownItemClipShapePoints"),
    MW_MEMBER_ACTION(0x27, "RemoveAllItemClipShapePoints", RemoveAllItemClipShapePoints, 0, "RemoveAllItemClipShapePoints"),
    MW_MEMBER_VIRTUAL(0x28, Natural, "PolyGen_EdgeCount", MwMemberFlags_ClassReadWrite, 0, "PolyGen_EdgeCount"),
    MW_MEMBER_VIRTUAL(0x29, Real, "PolyGen_Radius", MwMemberFlags_ClassReadWrite, 0, "PolyGen_Radius"),
    MW_MEMBER_VIRTUAL(0x2A, Real, "PolyGen_AngleOffsetInDegrees", MwMemberFlags_ClassReadWrite, 0, "PolyGen_AngleOffsetInDegrees"),
    MW_MEMBER_ACTION(0x2B, "GeneratePolygonForItemClipShape", GeneratePolygonForItemClipShape, 0, "GeneratePolygonForItemClipShape"),
    MW_MEMBER_ACTION(0x2C, "ComputeItemClipShapeOptimized", ComputeItemClipShapeOptimized, 0, "ComputeItemClipShapeOptimized"),
    MW_MEMBER(0x2D, Natural, "ItemClipShapeOptimized_Symmetry", ItemClipShapeOptimized_Symmetry, MwMemberFlags_ReadOnly, 0, "ItemClipShapeOptimized_Symmetry"),
    MW_MEMBER_ARRAY(0x2E, FastBuffer, Vec2, "ItemClipShapeOptimized_PolarCoords", ItemClipShapeOptimized_PolarCoords, MwMemberFlags_ReadOnly, "ItemClipShapeOptimized_PolarCoord", 0, "ItemClipShapeOptimized_PolarCoords"),
    MW_MEMBER(0x2F, Bool, "DisableLightmap", DisableLightmap, MwMemberFlags_ReadWrite, 0, "DisableLightmap"),
MW_END_MEMBERS(CGameItemModel);
