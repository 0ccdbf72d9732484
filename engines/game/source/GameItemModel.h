#pragma once
// CGameItemModel: the placeable item that the Item and StaticObject commands
// build and save (".Item.hvk"). A collector that adds its type, its visual and
// physics parts, an archetype and customisations of it, placement parameters,
// cameras, waypoint data, skins, the clips of items that snap together and a
// few numbers for the editor's preview.
//
// This file holds the item's data and members, and the two chunks of the
// item's oldest class id (0x030FB000: a name, a nod reference and a file
// reference, all dropped; 0x030FB001: the item type); the clip-shape
// computations are in GameItemClipShape.h. Members that reach an element of an array check
// the element's index against the array (bad path otherwise).

#include "FastArray.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "GameCtnCollector.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwMemberInfo.h"
#include "PathNodRef.h"

class CGameItemPlacementParam;
class CSystemFids;

constexpr u32 GameClassId_ItemModel = 0x2E002000u;
constexpr u32 GameClassId_ItemPlacementParam = 0x2E020000u;

// EnumItemType.
enum : u32
{
    GameItemType_Undefined = 0,
    GameItemType_Ornament = 1,
    GameItemType_PickUp = 2,
    GameItemType_Character = 3,
    GameItemType_Vehicle = 4,
    GameItemType_Spot = 5,
    GameItemType_Cannon = 6,
    GameItemType_Group = 7,
    GameItemType_Decal = 8,
    GameItemType_Turret = 9,
    GameItemType_Wagon = 10,
    GameItemType_Block = 11,
};
// The labels of EnumItemType, for the member tables that show an item type.
inline constexpr const char* GameItemTypeLabels[] = {"Undefined", "Ornament", "PickUp", "Character",
                                                     "Vehicle",   "Spot",     "Cannon", "Group",
                                                     "Decal",     "Turret",   "Wagon",  "Block"};
inline constexpr SMwEnumRecord GameItemTypeEnum = {"EnumItemType", 12, GameItemTypeLabels};

// EnumWaypointType "None".
constexpr u32 GameWaypointType_None = 3;

// The item's skin zip files.
constexpr u32 GameItemModel_SkinFidCount = 7;

// One clip of a clip item: where it sits and the item it is.
struct SGameItemClip
{
    GmIso4 Loc;
    PathNodRef Model; // a CGameItemModel, or its path
    u32 ModelResolved = 0;
};

class CGameItemModel : public CGameCtnCollector
{
    MW_DECLARE_CLASS(CGameItemModel, CGameCtnCollector)
public:
    CGameItemModel();
    ~CGameItemModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;
    bool HasArchetype() const override { return !ArchetypeRef.IsEmpty(); }
    void OnArchiveLoaded() override;
    // Header chunks 0x2E002000 (the item type; 6 read becomes 0) and
    // 0x2E002001 (a word 0) after the collector's.
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy) override;
    // An item with an edition depends on nothing; otherwise its models' files
    // and its default skin.
    void CollectDependencies(CFastBuffer<CSystemFid*>& fids) override;

    // The set-up of a new item by the commands (GameItemModelInit.cpp): its
    // type, names and the part its type needs. Every pointer may be null; items
    // lists the items an archetype of a character or vehicle may come from.
    // The member action "InitFromArchetype": the parts of the archetype item
    // named by ArchetypeRef (loaded once into ArchetypeCache), its skin, cameras
    // and visual and physics models; 0 when it cannot be loaded, is not an item
    // or is this item itself (nothing changed then), else 1.
    u32 InitFromArchetype();
    // The customisations applied to copies of the archetype's models.
    void ApplyArchetypeCustoms();
    // The nod a path reference names: its nod, or the item file its path names
    // from ResolveContext through the data roots, loaded; null when there is
    // none of class classId. A loaded item gets the context of its own file.
    CMwNod* ResolveModelRef(PathNodRef& ref, u32 classId);
    // The file a path of this item names from ResolveContext; null for none.
    CSystemFid* ResolvePath(const PathNodRef& ref) const;

    void InitNewItem(u32 itemType, const CMwId* collection, const CMwId* author, const CFastString* pageName,
                     const CFastStringInt* name, const CFastBuffer<CGameItemModel*>* items);

    // Type 1 Ornament, 2 PickUp and 5 Spot.
    bool IsEntityItem() const;
    CGameItemPlacementParam* GetPlacement() const;

    // Clip-shape actions; each recomputes the optimised shape when it changed
    // the outline.
    void AddItemClipShapePoint();
    void RemoveLastItemClipShapePoint();
    void MoveUpItemClipShapePoints();
    void MoveDownItemClipShapePoints();
    void RemoveAllItemClipShapePoints();
    void GeneratePolygonForItemClipShape();
    void ComputeItemClipShapeOptimized();

    // Fields, in order.
    u32 ItemType = GameItemType_Vehicle;
    PathNodRef ArchetypeRef;
    CMwNod* PhyModelCustom = nullptr; // counted
    CMwNod* VisModelCustom = nullptr; // counted
    CFastString SkinDirNameCustom;
    CMwNod* PhyModel = nullptr; // counted
    CMwNod* VisModel = nullptr; // counted
    CSystemFid* LegacyFileRef = nullptr;
    CMwNod* TrafficParams = nullptr; // counted, a CPlugTrafficObjectParams
    CFastBuffer<CMwNod*> Cameras;    // counted
    u32 DefaultCam = 0;
    CMwId DefaultWeaponName;
    CFastArray<CSystemFid*> TorvuSkinsFids;
    CMwNod* AudioEnvironmentInCar = nullptr; // counted
    u32 WaypointType = GameWaypointType_None;
    CMwNod* WaypointSpecialProperty = nullptr; // counted, a CGameWaypointSpecialProperty
    GmIso4 ItemLoc;
    GmVec3 GroundPoint = {0.f, 0.f, 0.f};
    f32 OrbitalCenterHeightFromGround = 0.f;
    f32 OrbitalRadiusBase = -1.f;
    f32 OrbitalPreviewAngle = 0.15f;
    f32 PainterGroundMargin = 0.f;
    CMwNod* DefaultPlacementParam = nullptr; // counted, a CGameItemPlacementParam
    CMwNod* ArchetypeCache = nullptr;        // counted, not saved
    PathNodRef Icon;
    // Where this item's paths are resolved from: the folder of its file and
    // the root kinds searched from there. Not saved.
    struct
    {
        CSystemFids* Folder = nullptr;
        u32 RootMask = 0;
        u32 Word = 0;
    } ResolveContext;
    u32 CanFlyValue = 0; // not saved
    CFastBuffer<SGameItemClip> ItemClipsExtra;
    CFastBuffer<CMwNod*> Actions; // counted CGameActionModel
    CFastBuffer<SGameItemClip> ItemClips;
    u32 ItemClipType = 0;
    CFastBuffer<GmVec2> ItemClipShapePoints;
    CFastBuffer<GmVec2> ItemClipShapeOptimized_PolarCoords;
    u32 ItemClipShapeOptimized_Symmetry = 0;
    u32 DisableLightmap = 0;
    CMwNod* EntityModelEdition = nullptr; // counted
    CMwNod* EntityModel = nullptr;        // counted
    u32 InitializedFromArchetype = 0;

    // The item type as a u32; type 6 read becomes 0.
    void ArchiveItemType(CClassicArchive* archive);
    // The blocks of chunks 0x2E002019, 0x2E00201C, 0x2E00201E and 0x2E00201F
    // (GameItemModelChunks.cpp).
    void ArchiveParts(CClassicArchive* archive, u32 chunkId);
    void ArchivePlacement(CClassicArchive* archive, u32 chunkId);
    void ArchiveArchetype(CClassicArchive* archive, u32 chunkId);
    void ArchiveWaypoint(CClassicArchive* archive, u32 chunkId);

private:
    u32 GetClassMember(u32 index, CMwParamPath* path, CMwParamValue* out);
    u32 SetClassMember(u32 index, CMwParamPath* path, const void* value);
    u32 SetClip(CMwParamPath* path, u32 index, const void* value);
};
