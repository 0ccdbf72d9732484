// The item's chunks: those it writes, and those of older files it still
// reads. Chunk ids go through the legacy class map before they reach here.
#include "GameItemModel.h"

#include "ClassicArchive.h"
#include "GameActionModel.h"
#include "GameCommonItemEntityModel.h"
#include "GameCommonItemEntityModelEdition.h"
#include "GameItemPlacementParam.h"
#include "GameObjectArchive.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "MwNodBufferOwner.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugSurface.h"

namespace
{

// Each block starts from its number here when writing and tests the version for every optional
// field, so a new field needs a higher number and its own test. The older branches then still
// match the files that hold them.
constexpr u32 PartsVersion = 7;
constexpr u32 PlacementVersion = 5;
constexpr u32 ArchetypeVersion = 6;
constexpr u32 WaypointVersion = 7;
constexpr u32 IconVersion = 1;

// Passes over references whose values are no longer kept. The count has to match what the chunk
// holds, since the fields after them are read from wherever this stops.
void DropRefs(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
        PlugGameplay_DoDroppedRef(archive);
}

void DropReals(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        f32 dropped = 0.f;
        archive->DoReal(&dropped);
    }
}

// A reference that an item with an archetype writes as null and drops on reading.
void DoRefUnlessArchetype(CClassicArchive* archive, CMwNod*& ref, bool archetype)
{
    // Without an archetype the member itself is archived, so reading replaces it.
    if (!archetype)
    {
        archive->DoNodRef(ref);
        return;
    }
    // A reference takes its place in the stream either way, so the layout does not depend on the
    // archetype. Writing puts out the null scratch. Reading leaves the caller's member untouched
    // and releases the nod that was read.
    CMwNod* scratch = nullptr;
    archive->DoNodRef(scratch);
    MwNod_SetRef(scratch, nullptr);
}

// u32 count, then each nod's whole chunk stream; reading makes new action models.
bool ArchiveActionStreams(CClassicArchive* archive, CFastBuffer<CMwNod*>& actions)
{
    u32 count = actions.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The old actions go before the count is checked, so a refused count leaves an empty list
        // and not the previous one.
        MwNodBuffer_ReleaseAll(actions);
        if (!archive->CheckCountRead(count, 4))
            return false;
        for (u32 i = 0; i < count; i++)
        {
            CMwNod* action = new CGameActionModel();
            // The list owns one count on each action, which MwNodBuffer_ReleaseAll gives back.
            action->AddRef();
            actions.Add(action);
        }
    }
    // The actions exist before their streams are read, each filling the object at its own index. A
    // non-zero result ends the loop with false, and on reading the actions made so far stay in the
    // list.
    for (u32 i = 0; i < count; i++)
        if (actions[i] && actions[i]->Archive(archive) != 0)
            return false;
    return true;
}

// Shared by chunks 0x2E002021 and 0x2E002023, which differ in the list they pass. The chunk id is
// handed on to the model reference of each clip.
bool ArchiveClips(CClassicArchive* archive, CFastBuffer<SGameItemClip>& clips, u32 chunkId)
{
    u32 count = clips.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Emptied first so that a refused count leaves no clips from an earlier state. The list
        // grows to the read count only once that count has passed the check.
        clips.SetCount(0);
        if (!archive->CheckCountRead(count, 52))
            return false;
        clips.SetCount(count);
    }
    for (u32 i = 0; i < count; i++)
    {
        SGameItemClip& clip = clips[i];
        clip.Loc.Archive(*archive);
        GameObject_DoPathThenNod(archive, clip.Model, GameClassId_ItemModel, chunkId);
        // This word is not in the stream. It goes back to 0 because the model reference it belongs
        // to has just been replaced.
        if (!archive->IsWriting)
            clip.ModelResolved = 0;
    }
    return true;
}

} // namespace

// Ids 0x2E002000 and 0x2E002001 appear twice with different contents. As body chunks they hold one
// dropped reference each and go to ArchiveChunk; as header chunks they hold the item type and a
// zero word and go to ArchiveHeaderChunk. An id added here also needs its case in the matching
// function, or it falls through to the collector's.
MW_DEFINE_CHUNKS(CGameItemModel,
                 {0x030FB000, MwChunk_ReadOnly}, // a name, a nod and a file, all dropped
                 {0x030FB001, MwChunk_ReadOnly}, // the item type
                 {0x2E002000, MwChunk_ReadOnly}, {0x2E002001, MwChunk_ReadOnly}, {0x2E002002, MwChunk_ReadOnly},
                 {0x2E002003, MwChunk_ReadOnly}, {0x2E002004, MwChunk_ReadOnly}, {0x2E002005, MwChunk_ReadOnly},
                 {0x2E002006, MwChunk_ReadOnly}, {0x2E002007, MwChunk_ReadOnly},
                 {0x2E002008, MwChunk_ReadWrite}, {0x2E002009, MwChunk_ReadWrite},
                 {0x2E00200A, MwChunk_ReadOnly}, {0x2E00200B, MwChunk_ReadOnly},
                 {0x2E00200C, MwChunk_ReadWrite},
                 {0x2E00200D, MwChunk_ReadOnly}, {0x2E00200E, MwChunk_ReadOnly}, {0x2E00200F, MwChunk_ReadOnly},
                 {0x2E002010, MwChunk_ReadOnly}, {0x2E002011, MwChunk_ReadOnly},
                 {0x2E002012, MwChunk_ReadWrite}, {0x2E002013, MwChunk_ReadWrite},
                 {0x2E002014, MwChunk_ReadOnly},
                 {0x2E002015, MwChunk_ReadWrite},
                 {0x2E002016, MwChunk_ReadOnly}, {0x2E002017, MwChunk_ReadOnly}, {0x2E002018, MwChunk_ReadOnly},
                 {0x2E002019, MwChunk_ReadWrite}, {0x2E00201A, MwChunk_ReadWrite},
                 {0x2E00201B, MwChunk_ReadOnly},
                 {0x2E00201C, MwChunk_ReadWrite},
                 {0x2E00201D, MwChunk_ReadOnly},
                 {0x2E00201E, MwChunk_ReadWrite}, {0x2E00201F, MwChunk_ReadWrite}, {0x2E002020, MwChunk_ReadWrite},
                 {0x2E002021, MwChunk_ReadWrite},
                 {0x2E002022, MwChunk_SkippableReadOnly},
                 {0x2E002023, MwChunk_ReadWrite},
                 {0x2E002024, MwChunk_SkippableReadWrite},
                 // The header: the item type, then a word 0.
                 {0x2E002000, MwChunk_HeaderOnly}, {0x2E002001, MwChunk_HeaderOnly});

void CGameItemModel::ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy)
{
    switch (*chunkId)
    {
        case 0x2E002000: ArchiveItemType(archive); return;
        case 0x2E002001:
        {
            // Writing puts out 0; a value read lands in this local and is dropped.
            u32 zero = 0;
            archive->DoNat32(&zero);
            return;
        }
        default: Super::ArchiveHeaderChunk(archive, chunkId, isHeavy); return;
    }
}

void CGameItemModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Taken from ArchetypeRef as it stands now. That reference is read by chunk 0x2E00201E, which
    // the table lists after the skins, cameras and parts, so in a file of that order these earlier
    // chunks still see the value from before the read. The nulls written for an archetype's item
    // are then simply read into the members.
    const bool archetype = HasArchetype();
    switch (chunkId)
    {
        case 0x030FB000:
        {
            CFastStringInt name;
            archive->DoStringInt(&name);
            PlugGameplay_DoDroppedRef(archive);
            CMwNodFidRef file;
            file.Archive(archive);
            return;
        }
        case 0x030FB001:
        case 0x2E002015: ArchiveItemType(archive); return;
        // These chunks are nothing but references that are no longer kept, grouped by how many
        // each one holds.
        case 0x2E002000:
        case 0x2E002001:
        case 0x2E002003:
        case 0x2E00200A:
        case 0x2E002014:
        case 0x2E00201B: DropRefs(archive, 1); return;
        case 0x2E00200B: DropRefs(archive, 2); return;
        case 0x2E002005:
        case 0x2E002007: DropRefs(archive, 3); return;
        case 0x2E00200E: DropRefs(archive, 4); return;
        case 0x2E002011: DropRefs(archive, 9); return;
        case 0x2E002002:
        {
            CMwNod* nod = nullptr;
            archive->DoNodRef(nod);
            // Of this nod just the file it came from is kept, so Fid is taken before the reference
            // is released. A null nod leaves LegacyFileRef as it was.
            if (nod)
                LegacyFileRef = nod->Fid;
            MwNod_SetRef(nod, nullptr);
            return;
        }
        case 0x2E002004:
        {
            CMwNod* nod = nullptr;
            archive->DoNodPtr(&nod);
            return;
        }
        case 0x2E002006:
        {
            u32 camera = 0;
            archive->DoNat32(&camera);
            // The old chunk numbered its cameras differently: 0, 1 and 2 become 4, 5 and 6, and
            // any other value, such as 3, becomes 1. Version 7 of the parts chunk stores
            // DefaultCam directly, without this mapping.
            DefaultCam = camera == 0 ? 4 : camera == 1 ? 5 : camera == 2 ? 6 : 1;
            return;
        }
        case 0x2E002008:
        {
            u32 count = TorvuSkinsFids.GetCount();
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                // The count is checked before the array is touched, so a refused count leaves the
                // skins as they were.
                if (!archive->CheckCountRead(count, 4))
                    return;
                TorvuSkinsFids.SetCount(count);
                for (CSystemFid*& fid : TorvuSkinsFids)
                    fid = nullptr;
            }
            for (u32 i = 0; i < count; i++)
            {
                // An item with an archetype writes the same number of entries but each as null, so
                // the count and the entries still agree.
                CSystemFid* fid = archetype ? nullptr : TorvuSkinsFids[i];
                archive->DoFid(&fid);
                if (!archive->IsWriting)
                    TorvuSkinsFids[i] = fid;
            }
            return;
        }
        case 0x2E002009:
        {
            // With an archetype this empty list stands in for Cameras: writing puts out no
            // cameras, and reading leaves the member alone.
            CMwNodBufferOwner dropped;
            CFastBuffer<CMwNod*>& cameras = archetype ? dropped.Nods : Cameras;
            PlugGameplay_ArchiveClassRefs(archive, cameras, MwClassId_None, chunkId);
            return;
        }
        case 0x2E00200C: archive->DoFid(&LegacyFileRef); return;
        case 0x2E00200D:
        {
            u32 count = 0;
            archive->DoNat32(&count);
            if (!archive->CheckCountRead(count, 4))
                return;
            // The entries are read one by one and dropped, which brings the archive to the end of
            // the chunk.
            for (u32 i = 0; i < count; i++)
            {
                CSystemFid* fid = nullptr;
                archive->DoFid(&fid);
            }
            return;
        }
        case 0x2E00200F:
        case 0x2E002012:
            archive->DoReal(&GroundPoint.x);
            archive->DoReal(&GroundPoint.y);
            archive->DoReal(&GroundPoint.z);
            archive->DoReal(&PainterGroundMargin);
            archive->DoReal(&OrbitalCenterHeightFromGround);
            archive->DoReal(&OrbitalRadiusBase);
            // The older chunk 0x2E00200F ends one real earlier, so after it OrbitalPreviewAngle
            // keeps its value, 0.15 in a new item.
            if (chunkId == 0x2E002012)
                archive->DoReal(&OrbitalPreviewAngle);
            return;
        case 0x2E002010:
        {
            CSystemFid* fid = nullptr;
            archive->DoFid(&fid);
            return;
        }
        case 0x2E002013: archive->DoNodRef(AudioEnvironmentInCar); return;
        case 0x2E002016: archive->DoFid(&DefaultSkinFid); return;
        case 0x2E002017:
        case 0x2E002018:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            u32 flag = 0;
            archive->DoBool(&flag);
            // Both chunks hold a version and a flag, but the flag of 0x2E002018 is read and
            // dropped. The flag of 0x2E002017 is also dropped when the item has no placement
            // parameters, as none are created here.
            if (chunkId == 0x2E002017)
                if (CGameItemPlacementParam* placement = GetPlacement())
                    placement->SetFlag(GameItemPlacement_IsFreelyAnchorable, flag != 0);
            return;
        }
        case 0x2E002019: ArchiveParts(archive, chunkId); return;
        case 0x2E00201A: archive->DoNodRef(TrafficParams); return;
        case 0x2E00201C: ArchivePlacement(archive, chunkId); return;
        case 0x2E00201D:
        {
            u16 flags = 0;
            archive->DoNat16(&flags);
            // The whole flag word is replaced, unlike in ArchiveWaypoint, which merges an old word
            // into the low seven bits.
            if (CGameItemPlacementParam* placement = GetPlacement())
                placement->PlacementFlags = flags;
            return;
        }
        case 0x2E00201E: ArchiveArchetype(archive, chunkId); return;
        case 0x2E00201F: ArchiveWaypoint(archive, chunkId); return;
        case 0x2E002020:
        {
            u32 version = IconVersion;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            Icon.Archive(archive, MwClassId_None, chunkId);
            // IconFid is not stored by this chunk but derived on reading: from the nod's file when
            // the reference holds a nod, else from its path if HasSafePath accepts it. In the
            // remaining cases, an empty icon included, IconFid keeps its value.
            if (!archive->IsWriting && !Icon.IsEmpty())
            {
                if (Icon.Nod)
                    IconFid = Icon.Nod->Fid;
                else if (Icon.HasSafePath())
                    IconFid = PlugGameplay_FidOfName(Icon.Text);
            }
            return;
        }
        case 0x2E002021:
        {
            u32 version = 0;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveClips(archive, ItemClipsExtra, chunkId);
            return;
        }
        case 0x2E002022:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            // The four words must be read for the archive to end up behind the chunk, though none
            // is kept.
            for (u32 i = 0; i < 4; i++)
            {
                u32 dropped = 0;
                archive->DoNat32(&dropped);
            }
            return;
        }
        case 0x2E002023:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            // The type is stored in one byte, so it has to lie in 0 to 255. The member is set from
            // that byte on writing too: 300 would become 44 both in the file and in the item.
            u8 clipType = u8(ItemClipType);
            archive->DoNat8(&clipType);
            ItemClipType = clipType;
            ArchiveClips(archive, ItemClips, chunkId);
            return;
        }
        case 0x2E002024:
        {
            u32 version = 0;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            u32 count = ItemClipShapePoints.GetCount();
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                // The old points are removed before the check, so a refused count leaves an empty
                // outline.
                ItemClipShapePoints.SetCount(0);
                if (!archive->CheckCountRead(count, 8))
                    return;
                ItemClipShapePoints.SetCount(count);
            }
            for (u32 i = 0; i < count; i++)
            {
                archive->DoReal(&ItemClipShapePoints[i].x);
                archive->DoReal(&ItemClipShapePoints[i].y);
            }
            // The optimised shape is not stored in this chunk, so it is rebuilt here once the last
            // point is in.
            if (!archive->IsWriting)
                ComputeItemClipShapeOptimized();
            return;
        }
        default: Super::ArchiveChunk(archive, chunkId); return;
    }
}

void CGameItemModel::ArchiveParts(CClassicArchive* archive, u32 chunkId)
{
    u32 version = PartsVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    const bool archetype = HasArchetype();
    DoRefUnlessArchetype(archive, PhyModel, archetype);
    DoRefUnlessArchetype(archive, VisModel, archetype);
    const bool reading = !archive->IsWriting;
    // IsEntityItem depends on ItemType, so the type must have been read before this chunk; the
    // table lists 0x2E002015 earlier. A new item starts as a Vehicle, which is not an entity item.
    if (reading && IsEntityItem() && MwNod_Cast<CPlugSurface>(PhyModel))
    {
        // Older entity items stored the bare surface: it becomes the move and
        // hit shapes of a physics model. The surface read is held as it is
        // rather than copied into a fresh one: nothing else holds it.
        CGameObjectPhyModel* wrapper = new CGameObjectPhyModel();
        wrapper->MoveShape.SetNod(PhyModel);
        wrapper->HitShape.SetNod(PhyModel);
        // This comes last because PhyModel is what holds the surface until both shapes have it.
        // Replacing the reference earlier would release the surface before the wrapper could take
        // it.
        MwNod_SetRef(PhyModel, wrapper);
    }
    // Exactly version 1 has this extra reference; version 0 and versions from 2 on do not. A nod
    // of the expected class becomes the mesh of a new visual model that replaces the one just
    // read, and another nod is dropped. The local's own count is given back in both cases.
    if (version == 1)
    {
        CMwNod* solid = nullptr;
        archive->DoNodRef(solid);
        if (solid && solid->GetClassId() == 0x090BB000u)
        {
            CGameObjectVisModel* vis = new CGameObjectVisModel();
            vis->Mesh.SetNod(solid);
            MwNod_SetRef(VisModel, vis);
        }
        MwNod_SetRef(solid, nullptr);
    }
    if (version >= 3)
        DefaultWeaponName.Archive(archive);
    // Runs after the two conversions above, so that it links the final models and not the bare
    // surface or the replaced visual model. The companion becomes null when PhyModel is not a
    // CGameObjectPhyModel.
    if (reading)
        if (CGameObjectVisModel* vis = MwNod_Cast<CGameObjectVisModel>(VisModel))
            vis->PhyCompanion = MwNod_Cast<CGameObjectPhyModel>(PhyModel);
    // The customisations belong to the item and not to its archetype, so they are archived as they
    // are even when the two models above were written as null.
    if (version >= 4)
        archive->DoNodRef(PhyModelCustom);
    if (version >= 5)
        archive->DoNodRef(VisModelCustom);
    if (version >= 6)
    {
        CMwNodBufferOwner dropped;
        const bool ok = ArchiveActionStreams(archive, archetype ? dropped.Nods : Actions);
        // A failed action stream leaves the archive at an unknown place, so neither DefaultCam nor
        // the entity model below is attempted.
        if (!ok)
            return;
    }
    if (version >= 7)
        archive->DoNat32(&DefaultCam);
    // Built at the end from the final models, which the entity shares with the item and does not
    // copy. For an old Ornament, the surface read above is by now inside a CGameObjectPhyModel,
    // and that is what the entity receives. A model of another class is passed on as null.
    if (reading && IsEntityItem())
    {
        CGameCommonItemEntityModel* entity = new CGameCommonItemEntityModel();
        CGameObjectVisModel* vis = MwNod_Cast<CGameObjectVisModel>(VisModel);
        CGameObjectPhyModel* phy = MwNod_Cast<CGameObjectPhyModel>(PhyModel);
        MwNod_SetRef(entity->VisModel, vis);
        MwNod_SetRef(entity->PhyModel, phy);
        if (vis && phy)
            vis->PhyCompanion = phy;
        MwNod_SetRef(EntityModel, entity);
    }
}

void CGameItemModel::ArchivePlacement(CClassicArchive* archive, u32 chunkId)
{
    u32 version = PlacementVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Writing always takes this branch, since it starts from version 5: the placement parameters
    // are stored as one nod. The code below is for reading versions 0 to 4, whose fields lay loose
    // in the chunk.
    if (version == 5)
    {
        PlugGameplay_DoClassRef(archive, DefaultPlacementParam, GameClassId_ItemPlacementParam, chunkId);
        return;
    }
    CGameItemPlacementParam* placement = GetPlacement();
    // The loose fields need an object to go into, so one is created when the item has none. An
    // existing one is reused, and fields that the old version lacks keep their values in it.
    if (!placement)
    {
        MwNod_SetRef(DefaultPlacementParam, new CGameItemPlacementParam());
        placement = GetPlacement();
    }
    u32 count = 0;
    archive->DoNat32(&count);
    // 12 is the size of one pivot, three reals of 4 bytes.
    if (!archive->CheckCountRead(count, 12))
        return;
    placement->Pivots_Positions.SetCount(count);
    for (GmVec3& pos : placement->Pivots_Positions)
    {
        archive->DoReal(&pos.x);
        archive->DoReal(&pos.y);
        archive->DoReal(&pos.z);
    }
    // Each version added its fields behind those of the one before. A version 2 chunk, for
    // example, holds pivots, cube and grid, and reading stops before the fly steps. The dropped
    // reals sit between kept ones, so they have to be read in place.
    if (version >= 1)
    {
        archive->DoReal(&placement->Cube_Center.x);
        archive->DoReal(&placement->Cube_Center.y);
        archive->DoReal(&placement->Cube_Center.z);
        archive->DoReal(&placement->Cube_Size);
        DropReals(archive, 2);
    }
    if (version >= 2)
    {
        archive->DoReal(&placement->GridSnap_HStep);
        archive->DoReal(&placement->GridSnap_VStep);
        archive->DoReal(&placement->GridSnap_HOffset);
        archive->DoReal(&placement->GridSnap_VOffset);
        DropReals(archive, 1);
    }
    if (version >= 3)
    {
        archive->DoReal(&placement->FlyVStep);
        archive->DoReal(&placement->FlyVOffset);
    }
    if (version >= 4)
        archive->DoReal(&placement->PivotSnap_Distance);
}

void CGameItemModel::ArchiveArchetype(CClassicArchive* archive, u32 chunkId)
{
    u32 version = ArchetypeVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Versions 0 to 2 name the mesh by text. It is put into the path of a new visual model's mesh
    // without being loaded here, and that model replaces the current VisModel. An empty text
    // leaves VisModel alone. A second text follows and is dropped.
    if (version < 3)
    {
        CFastStringInt meshRef;
        archive->DoStringInt(&meshRef);
        if (meshRef.GetLength() > 0)
        {
            CGameObjectVisModel* vis = new CGameObjectVisModel();
            vis->Mesh.Text.Set(meshRef);
            MwNod_SetRef(VisModel, vis);
        }
        CFastStringInt dropped;
        archive->DoStringInt(&dropped);
    }
    if (version >= 5)
        ArchetypeRef.Archive(archive, GameClassId_ItemModel, chunkId);
    else if (version >= 2)
    {
        // Versions 2 to 4 store just a path. The nod is cleared so that the reference cannot go on
        // naming an earlier archetype beside the new text.
        ArchetypeRef.SetNod(nullptr);
        archive->DoStringInt(&ArchetypeRef.Text);
    }
    // Versions 2 and 3 stored the path without its leading backslash: Items\A becomes \Items\A.
    // Version 4 text is taken as stored. An empty path stays empty, because a lone backslash would
    // make an item without an archetype look as if it had one.
    if (version >= 2 && version < 4 && ArchetypeRef.Text.GetLength() > 0)
        ArchetypeRef.Text.PrependAscii("\\");
    if (version >= 6)
        archive->DoString(&SkinDirNameCustom);
}

void CGameItemModel::ArchiveWaypoint(CClassicArchive* archive, u32 chunkId)
{
    u32 version = WaypointVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (version < 7)
    {
        CFastStringInt name;
        CFastStringInt description;
        u32 itemClass = 0;
        // This default stands when the file has no occupation. A version 3 chunk thus gives empty
        // texts, class 0 and occupation 1000, while version 4 supplies the occupation alone.
        u32 occupation = 1000;
        if (version >= 5)
        {
            archive->DoStringInt(&name);
            archive->DoStringInt(&description);
            archive->DoNat32(&itemClass);
        }
        if (version >= 4)
            archive->DoNat32(&occupation);
        // The inventory values go to the edition if there is one, else to the entity model, which
        // ArchiveParts builds for entity items on reading. With neither they are dropped. Their
        // chunk must therefore come after the parts chunk.
        if (auto* edition = MwNod_Cast<CGameCommonItemEntityModelEdition>(EntityModelEdition))
        {
            edition->InventoryName.MoveFrom(name);
            edition->InventoryDescription.MoveFrom(description);
            edition->InventoryOccupation = occupation;
            edition->InventoryItemClass = itemClass;
        }
        else if (auto* entity = MwNod_Cast<CGameCommonItemEntityModel>(EntityModel))
        {
            entity->Name.MoveFrom(name);
            entity->Description.MoveFrom(description);
            entity->Occupation = occupation;
            entity->InventoryItemClass = itemClass;
        }
    }
    // The old word is read even when there are no placement parameters to receive it, because the
    // waypoint type follows it.
    if (version < 3)
    {
        u16 old = 0;
        archive->DoNat16(&old);
        if (CGameItemPlacementParam* placement = GetPlacement())
        {
            // Bit 1 of the old word is dropped; bits 2 to 7 move down by one.
            const u16 low = u16(old & 0x1);
            // The mask also clears bit 0, where the dropped bit 1 lands after the shift. For an
            // old word of 0x07, low is 1 and the shifted 3 is masked to 2, giving 0x03.
            const u16 moved = u16((old >> 1) & 0x7E);
            // The low seven bits are replaced, and the bits from 7 up keep what the placement
            // parameters already had.
            placement->PlacementFlags = u16((placement->PlacementFlags & ~0x7F) | low | moved);
        }
    }
    archive->DoNat32(&WaypointType);
    // Versions before 2 have no location and versions before 6 no lightmap flag; the members then
    // keep their values. Writing, at version 7, puts out the waypoint type, the location and the
    // flag.
    if (version >= 2)
        ItemLoc.Archive(*archive);
    if (version >= 6)
        archive->DoBool(&DisableLightmap);
}
