// What an item does besides holding and saving its data: the set-up of a new
// item by type, the conversions after loading, and the files it depends on.
#include "GameItemModel.h"

#include "GameBlockItem.h"
#include "GameCommonItemEntityModelEdition.h"
#include "GameItemPlacementParam.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameWaypointSpecialProperty.h"
#include "MwNodRef.h"
#include "MwRefBufferSelect.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharVisModel.h"
#include "PlugCharVisModelCustom.h"
#include "PlugDecalModel.h"
#include "PlugGameSkin.h"
#include "PlugGameplayArchive.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "PlugTurret.h"
#include "PlugVehiclePhyModelCustom.h"
#include "RelFileName.h"
#include "SystemArchiveNod.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"
#include "SystemParametrizationStack.h"
#include "SystemPath.h"

#include <cstring>
#include <string>

namespace
{

// Fallbacks for InitNewItem, used only while ArchetypeRef is still empty after the search through
// the given items.
constexpr const char* DefaultCharacterArchetype = "\\Dastrel\\Items\\Characters\\TiskarPlayer.Item.hvk";
constexpr const char* DefaultVehicleArchetype = "\\Kurvex\\Items\\Vehicles\\MesquarCar.ObjectInfo.Hvk";

// The length leaves out the terminating zero. ascii must not be null, since strlen reads it.
void SetAscii(CFastStringInt& text, const char* ascii)
{
    text.SetAscii(ascii, u32(std::strlen(ascii)));
}

// The tag an old waypoint type stands for, or null.
const char* WaypointTag(u32 waypointType)
{
    // Value 3 and values above 5 have no tag. The caller then adds no waypoint property, so an
    // unknown old type loads as an item without one.
    switch (waypointType)
    {
        case 0: return "Spawn";
        case 1: return "Goal";
        case 2: return "Checkpoint";
        case 4: return "StartFinish";
        case 5: return "Dispenser";
        default: return nullptr;
    }
}

// Takes a length, so the caller can pass text from any buffer. No reference is taken here: the
// callers hand the result straight to MwNod_SetRef, which becomes its holder.
CGameWaypointSpecialProperty* NewWaypoint(const char* tag, u32 length)
{
    CGameWaypointSpecialProperty* property = new CGameWaypointSpecialProperty();
    property->Tag.Set(tag, length);
    property->Order = 0;
    return property;
}

} // namespace

// Every pointer may be null. A missing name or page name gets a default text, while a missing
// collection or author leaves that part of Ident as it was. The items list matters only for
// characters and vehicles.
void CGameItemModel::InitNewItem(u32 itemType, const CMwId* collection, const CMwId* author, const CFastString* pageName,
                                 const CFastStringInt* name, const CFastBuffer<CGameItemModel*>* items)
{
    ItemType = itemType;
    if (name)
        Name.Set(*name);
    else
        SetAscii(Name, "New Item");
    if (collection)
        Ident.Collection = *collection;
    if (author)
        Ident.Author = *author;
    if (pageName)
        PageName.Set(pageName->GetText(), pageName->GetLength());
    else
        PageName.Set("Items");
    // An item may have no placement, so the flag is set only where GetPlacement gives one.
    if (CGameItemPlacementParam* placement = GetPlacement())
        placement->SetFlag(GameItemPlacement_IsFreelyAnchorable, true);
    switch (itemType)
    {
        case GameItemType_Ornament:
        case GameItemType_PickUp:
        case GameItemType_Spot:
        {
            // The type is stored in the edition as well as in the item. While an edition is set,
            // CollectDependencies reports nothing for this item.
            CGameCommonItemEntityModelEdition* edition = new CGameCommonItemEntityModelEdition();
            edition->ItemType = itemType;
            MwNod_SetRef(EntityModelEdition, edition);
            break;
        }
        case GameItemType_Character:
        case GameItemType_Vehicle:
        {
            // The first listed item of the same type lends its file name as the archetype. With a
            // list of null, an ornament, vehicle A and vehicle B, a new vehicle takes A and the
            // search stops there.
            if (items)
                for (CGameItemModel* item : *items)
                    if (item && item->ItemType == itemType)
                    {
                        PlugGameplay_NameOfFid(item->Fid, ArchetypeRef.Text);
                        break;
                    }
            const bool character = itemType == GameItemType_Character;
            // Reached with no list, no match, or a match that gave no name. InitFromArchetype
            // needs this text to find the models.
            if (ArchetypeRef.IsEmpty())
                SetAscii(ArchetypeRef.Text, character ? DefaultCharacterArchetype : DefaultVehicleArchetype);
            if (character)
            {
                // A character gets a custom node for both its look and its physics, a vehicle only
                // one for physics. ApplyArchetypeCustoms later picks the treatment by the class of
                // these nodes, not by ItemType.
                MwNod_SetRef(VisModelCustom, new CPlugCharVisModelCustom());
                CPlugCharPhyModelCustom* custom = new CPlugCharPhyModelCustom();
                custom->EyesHeight = 1.5f;
                custom->Radius = 0.3f;
                custom->SpeedCoef = 1.0f;
                MwNod_SetRef(PhyModelCustom, custom);
            }
            else
            {
                CPlugVehiclePhyModelCustom* custom = new CPlugVehiclePhyModelCustom();
                custom->AccelCoef = 1.0f;
                custom->ControlCoef = 1.0f;
                custom->GravityCoef = 1.0f;
                MwNod_SetRef(PhyModelCustom, custom);
            }
            break;
        }
        // The decal is the one type here whose new model goes into VisModel. Turret, wagon and
        // block models go into PhyModel, where CollectDependencies looks for a turret.
        case GameItemType_Decal: MwNod_SetRef(VisModel, new CPlugDecalModel()); break;
        case GameItemType_Turret: MwNod_SetRef(PhyModel, new CPlugTurret()); break;
        case GameItemType_Wagon: MwNod_SetRef(PhyModel, CMwNod_CreateByClassId(PlugClassId_TrainWagonModel)); break;
        case GameItemType_Block: MwNod_SetRef(PhyModel, new CGameBlockItem()); break;
        default: break;
    }
}

// The base class runs first, then the conversions work on the loaded fields. Ornaments and spots
// only have a missing waypoint property filled in, while pick-ups, characters and vehicles have
// theirs replaced on every load.
void CGameItemModel::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    switch (ItemType)
    {
        case GameItemType_Ornament:
        case GameItemType_Spot:
            // A property that came with the archive wins over the old number. Without one,
            // WaypointType 2 becomes a property tagged "Checkpoint" with order 0.
            if (!WaypointSpecialProperty)
                if (const char* tag = WaypointTag(WaypointType))
                    MwNod_SetRef(WaypointSpecialProperty, NewWaypoint(tag, u32(std::strlen(tag))));
            break;
        case GameItemType_PickUp:
        case GameItemType_Character:
        case GameItemType_Vehicle:
        {
            // An unassigned identifier has no text (its printed form is not a name).
            const CFastString text = Ident.Id.IsUnassigned() ? CFastString() : Ident.Id.GetText();
            // The path helper works on wide text, so the identifier is widened here and the file
            // name is narrowed again below.
            CFastStringInt wide;
            wide.SetAscii(text.GetText(), text.GetLength());
            CFastStringInt base;
            SystemPath_GetFileName(wide.GetView(), base);
            // Identifiers are ASCII names.
            std::string tag;
            for (u32 i = 0; i < base.GetLength(); i++)
                tag.push_back(char(base.GetText()[i]));
            // Keeps the tag from ever being empty, as it would be for an item without a usable
            // identifier.
            if (tag.empty())
                tag = "Item";
            MwNod_SetRef(WaypointSpecialProperty, NewWaypoint(tag.data(), u32(tag.size())));
            break;
        }
        case GameItemType_Decal:
            // Set after loading, so a decal has this flag whatever its archive held.
            if (CGameItemPlacementParam* placement = GetPlacement())
                placement->SetFlag(GameItemPlacement_AutoRotation, true);
            break;
        default: break;
    }
}

// Appends to fids without clearing it, so one buffer can gather the files of several items. An
// item with an EntityModelEdition adds nothing.
void CGameItemModel::CollectDependencies(CFastBuffer<CSystemFid*>& fids)
{
    if (EntityModelEdition)
        return;
    // The two classes are tried in turn. A PhyModel of another class, or none, adds no file.
    if (CGameObjectPhyModel* phy = MwNod_Cast<CGameObjectPhyModel>(PhyModel))
        phy->CollectDependencies(fids);
    else if (CPlugTurret* turret = MwNod_Cast<CPlugTurret>(PhyModel))
        turret->CollectFileDependencies(fids);
    if (CGameObjectVisModel* vis = MwNod_Cast<CGameObjectVisModel>(VisModel))
        vis->CollectDependencies(fids);
    // At most one skin file is added. A file already known comes first, then the file of the
    // loaded node, and only then a lookup by path. A path that resolves to nothing is left out
    // silently.
    if (DefaultSkinFid)
        fids.Add(DefaultSkinFid);
    else if (DefaultSkinFileRef.Text.GetLength() > 0)
    {
        if (DefaultSkinFileRef.Nod && DefaultSkinFileRef.Nod->Fid)
            fids.Add(DefaultSkinFileRef.Nod->Fid);
        else if (CSystemFid* fid = ResolvePath(DefaultSkinFileRef))
            fids.Add(fid);
    }
}

// Turns the text of a reference into a file, or null for an empty or unresolvable one. With a
// data-root table the search starts from ResolveContext, otherwise the text must pass HasSafePath
// first.
CSystemFid* CGameItemModel::ResolvePath(const PathNodRef& ref) const
{
    if (ref.Text.GetLength() == 0)
        return nullptr;
    // Without a data-root table the engine has one data folder: plain paths
    // are looked up below it.
    if (!CSystemDataRoots_GetActive())
        return ref.HasSafePath() ? PlugGameplay_FidOfName(ref.Text) : nullptr;
    // The relative-name rules keep the lookup inside the roots. A context
    // never set (a new item) searches every root kind.
    const RelFileNameRef context{ResolveContext.Folder,
                                 ResolveContext.RootMask ? ResolveContext.RootMask : SystemDataRoot_AllKinds, 0};
    return RelFileName_ResolveFid(context, ref.Text.GetView(), MwClassId_None, true, nullptr, false);
}

// Gives the node already held by ref, or loads it. The class is checked only on a fresh load, so
// callers still cast the result. A loaded node is neither stored in ref nor counted here: the
// caller must take a reference, or free it by taking one and giving it back.
CMwNod* CGameItemModel::ResolveModelRef(PathNodRef& ref, u32 classId)
{
    if (ref.Text.GetLength() == 0 || ref.Nod)
        return ref.Nod;
    CSystemFid* fid = ResolvePath(ref);
    CMwNod* nod = nullptr;
    if (!fid || !CSystemArchiveNod_LoadNodFromFidParametrized(&nod, fid, SystemLoadMode_Full) || !nod)
        return nullptr;
    // The ids must be equal, so a node of a derived class with its own id is refused too.
    if (nod->GetClassId() != classId)
    {
        // Nothing holds the stranger: a count taken and given back frees it.
        nod->AddRef();
        nod->Release();
        return nullptr;
    }
    if (CGameItemModel* item = MwNod_Cast<CGameItemModel>(nod))
    {
        // The loaded item resolves its own paths from where its file lies.
        const RelFileNameRef from{ResolveContext.Folder, SystemDataRoot_AllKinds, ResolveContext.Word};
        RelFileNameRef own;
        CSystemDataRoots_MaskFromFid(from, own, fid);
        // ResolvePath reads Folder and RootMask back when the loaded item looks up its own
        // references. A RootMask of 0 would make it search every root kind.
        item->ResolveContext.Folder = own.folder;
        item->ResolveContext.RootMask = own.rootMask;
        item->ResolveContext.Word = own.flags;
    }
    return nod;
}

namespace {

// A copy of model through its chunk stream, of model's class, the caller
// owning one reference; null when it cannot be made (the shared model stays).
template <class T>
T* CopyOfModel(CMwNod* model)
{
    // The clone call takes the source and gives the copy through the same pointer. If the pointer
    // still equals model afterwards, no copy was made and the shared model must not be returned as
    // one.
    CMwNod* copy = model;
    if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == model)
        return nullptr;
    // Counted before the cast, so that one reference either passes to the caller or, on a class
    // mismatch, is given back and frees the copy.
    copy->AddRef();
    if (T* typed = MwNod_Cast<T>(copy))
        return typed;
    copy->Release();
    return nullptr;
}

// An archetype saved without its skin in the body keeps it in its header.
void ReadArchetypeHeaderSkin(CGameItemModel* archetype)
{
    // A skin from the body takes precedence, and an archetype without a file has no header to
    // read.
    if (archetype->Skin || !archetype->Fid)
        return;
    CClassicArchive* chunk = archetype->Fid->GetHeaderChunk(0x090F4000u, false);
    if (!chunk)
        return;
    CPlugGameSkin* skin = nullptr;
    bool read = false;
    {
        // A damaged header leaves the archetype without a skin, not the load failed.
        CClassicArchiveContainedReads contained;
        PlugGameSkin_ReadHeaderSkin(&skin, chunk);
        // Failed is asked while the guard still exists. The result is kept in read because the
        // guard ends with this block, before the chunk is released.
        read = !contained.Failed();
    }
    // Released whether or not the read succeeded, so a damaged header does not keep its chunk.
    CSystemFid::ReleaseHeaderChunk(chunk);
    if (read)
        archetype->SetSkin(skin);
    skin->Release();
}

// The archetype's skin under the item's own folder name: the entries are the
// archetype's, the other fields a new skin's.
CPlugGameSkin* CustomSkinCopy(const CPlugGameSkin& source, const CFastString& dirName)
{
    CPlugGameSkin* skin = new CPlugGameSkin();
    // This is the reference the caller owns and must release once the skin is stored.
    skin->AddRef();
    skin->DirName = source.DirName;
    skin->Text3 = source.Text3;
    skin->Text1 = source.Text1;
    skin->Text2 = source.Text2;
    // The count comes first because the loop below writes into the entry arrays by index.
    skin->SetEntryCount(source.GetEntryCount());
    for (u32 i = 0; i < source.GetEntryCount(); i++)
    {
        skin->SetEntryFid(i, source.Fids.Items[i]);
        skin->Names.Items[i] = source.Names.Items[i];
        skin->ClassIds.Items[i] = source.ClassIds.Items[i];
        skin->EntryFlags.Items[i] = source.EntryFlags.Items[i];
    }
    skin->SkinFlag = source.SkinFlag;
    skin->DirName = dirName;
    return skin;
}

// The selected character physics model, customised, alone in a new selection.
void ApplyCharPhyCustom(const CPlugCharPhyModelCustom& custom, CMwNod*& phyModel)
{
    // Works only on a selection whose current node is a character physics model. In other cases,
    // or when the copy fails, phyModel keeps what it had.
    CMwRefBufferSelect* select = MwNod_Cast<CMwRefBufferSelect>(phyModel);
    if (!select || !MwNod_Cast<CPlugCharPhyModel>(select->GetCur()))
        return;
    CPlugCharPhyModel* copy = CopyOfModel<CPlugCharPhyModel>(select->GetCur());
    if (!copy)
        return;
    copy->ApplyCustom(custom);
    // Holds the new selection until the function ends. MwNod_SetRef takes a further count for
    // phyModel, so the selection outlives this holder.
    CMwNodRef fresh(new CMwRefBufferSelect());
    CMwRefBufferSelect* replacement = static_cast<CMwRefBufferSelect*>(fresh.Nod);
    replacement->AddNod(copy);
    replacement->Cur = select->Cur;
    // The selection keeps the copy now, so the reference from CopyOfModel is given back.
    copy->Release();
    MwNod_SetRef(phyModel, replacement);
}

// A custom whose Flag is not set changes nothing, and the item goes on sharing the archetype's
// visual model.
void ApplyCharVisCustom(const CPlugCharVisModelCustom& custom, CMwNod*& visModel)
{
    if (!custom.Flag || !MwNod_Cast<CPlugCharVisModel>(visModel))
        return;
    CPlugCharVisModel* copy = CopyOfModel<CPlugCharVisModel>(visModel);
    if (!copy)
        return;
    copy->ApplyCustom(custom);
    // Stored before the local reference is released. The other order would free the copy before
    // visModel could hold it.
    MwNod_SetRef(visModel, copy);
    copy->Release();
}

// Only the speed is replaced, and the rest of the wagon stays as the archetype has it. The model
// is copied even for this one value, since writing to it directly would change the speed for every
// item that shares it.
void ApplyWagonCustom(const CPlugTrainWagonModelCustom& custom, CMwNod*& phyModel)
{
    if (!MwNod_Cast<CPlugTrainWagonModel>(phyModel))
        return;
    CPlugTrainWagonModel* copy = CopyOfModel<CPlugTrainWagonModel>(phyModel);
    if (!copy)
        return;
    copy->Motion.Speed = custom.Speed;
    MwNod_SetRef(phyModel, copy);
    copy->Release();
}

} // namespace

// Each customisation changes a copy: the archetype's models are shared.
void CGameItemModel::ApplyArchetypeCustoms()
{
    // Expects VisModel and PhyModel to hold the archetype's models already, because each step
    // replaces those fields with a customised copy. A custom node of another class fails its cast
    // and is passed over.
    if (const CPlugCharPhyModelCustom* charPhy = MwNod_Cast<CPlugCharPhyModelCustom>(PhyModelCustom))
        ApplyCharPhyCustom(*charPhy, PhyModel);
    if (const CPlugCharVisModelCustom* charVis = MwNod_Cast<CPlugCharVisModelCustom>(VisModelCustom))
        ApplyCharVisCustom(*charVis, VisModel);
    // Unlike the other steps this one hands over both nodes without a cast, so the class checks
    // are left to the called function.
    PlugVehiclePhyModelCustom_Apply(PhyModelCustom, PhyModel);
    if (const CPlugTrainWagonModelCustom* wagon = MwNod_Cast<CPlugTrainWagonModelCustom>(PhyModelCustom))
        ApplyWagonCustom(*wagon, PhyModel);
}

// Returns 0 only when an archetype is named but cannot be used. The copied fields are then
// untouched and the cache stays empty, so a later call tries again. An item that names no
// archetype counts as initialized and gets 1.
u32 CGameItemModel::InitFromArchetype()
{
    // A filled cache means the copying is done. A repeated call must not run it again, or it would
    // discard the customised models and later changes.
    if (!ArchetypeCache && ArchetypeRef.Text.GetLength() > 0)
    {
        // Push and pop enclose just the load and stand before the first return, so the stack is
        // balanced on failure too.
        CSystemParametrization_PushDefault();
        CMwNod* nod = ResolveModelRef(ArchetypeRef, GameClassId_ItemModel);
        CSystemParametrization_PopCurrent();
        CGameItemModel* archetype = MwNod_Cast<CGameItemModel>(nod);
        // An item that is its own archetype would hold a counted reference to
        // itself that nothing ever gives back.
        if (!archetype || archetype == this)
        {
            // Frees a loaded node that nothing holds. This item itself is left out, as giving back
            // a last count would destroy it while its method runs.
            if (nod && nod != this)
            {
                nod->AddRef();
                nod->Release();
            }
            return 0;
        }
        // Has to precede the copy of Skin below, or a skin kept only in the header would not reach
        // this item.
        ReadArchetypeHeaderSkin(archetype);
        // This count keeps a freshly loaded archetype alive, as ResolveModelRef took none.
        MwNod_SetRef(ArchetypeCache, archetype);
        MwNod_SetRef(Skin, archetype->Skin);
        const CPlugGameSkin* archetypeSkin = MwNod_Cast<CPlugGameSkin>(archetype->Skin);
        // With no folder name of its own, the item shares the archetype's skin object. With one,
        // the shared skin must keep its folder name, so a copy carries the new one.
        if (SkinDirNameCustom.GetLength() > 0 && archetypeSkin)
        {
            CPlugGameSkin* custom = CustomSkinCopy(*archetypeSkin, SkinDirNameCustom);
            MwNod_SetRef(Skin, custom);
            custom->Release();
        }
        // The item's own cameras are dropped first. Null entries are copied too, so positions
        // match: an archetype with A, null and B gives the same three slots, with a count taken on
        // A and on B.
        MwNodBuffer_ReleaseAll(Cameras);
        for (CMwNod* camera : archetype->Cameras)
        {
            if (camera)
                camera->AddRef();
            Cameras.Add(camera);
        }
        // Both models are shared at this point. The customs must come after these two lines, which
        // would otherwise overwrite the customised copies.
        MwNod_SetRef(VisModel, archetype->VisModel);
        MwNod_SetRef(PhyModel, archetype->PhyModel);
        ApplyArchetypeCustoms();
        // The item's own choice wins. A skin path keeps the archetype's file out of
        // DefaultSkinFid, which CollectDependencies would prefer to that path.
        if (DefaultSkinFileRef.Text.GetLength() == 0)
            DefaultSkinFid = archetype->DefaultSkinFid;
        if (DefaultWeaponName.IsUnassigned())
            DefaultWeaponName = archetype->DefaultWeaponName;
    }
    // Also set when there was no archetype to copy, so it tells that this step has run, not that
    // an archetype was found.
    InitializedFromArchetype = 1;
    return 1;
}
