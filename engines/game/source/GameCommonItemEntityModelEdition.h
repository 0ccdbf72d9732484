#pragma once
// CGameCommonItemEntityModelEdition: the editable description of an entity
// item (Ornament, PickUp, Spot): its mesh, the meshes it collides and triggers
// with, particles, sounds, the actions it grants or triggers, its triggers and
// its inventory data. One chunk, 0x2E026000 (version 2 written); the item type
// chooses which shape, action and trigger fields it holds.

#include "FastBuffer.h"
#include "FastString.h"
#include "GameObjectArchive.h"
#include "GmIso4.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "PathNodRef.h"

constexpr u32 GameClassId_CommonItemEntityModelEdition = 0x2E026000u;

// EnumInventoryItemClass.
enum : u32
{
    GameInventoryItemClass_Weapon = 0,
    GameInventoryItemClass_Movement = 1,
    GameInventoryItemClass_Consumable = 2,
    GameInventoryItemClass_Armor = 3,
};
inline constexpr const char* GameInventoryItemClassLabels[] = {"Weapon", "Movement", "Consumable", "Armor"};
inline constexpr SMwEnumRecord GameInventoryItemClassEnum = {"EnumInventoryItemClass", 4, GameInventoryItemClassLabels};

class CGameCommonItemEntityModelEdition : public CMwNod
{
    MW_DECLARE_CLASS(CGameCommonItemEntityModelEdition, CMwNod)
public:
    CGameCommonItemEntityModelEdition();
    ~CGameCommonItemEntityModelEdition() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;

    u32 ItemType = 0;
    CMwNod* MeshCrystal = nullptr; // counted CPlugCrystal
    PathNodRef SharedFileRef;
    CFastBuffer<PathNodRef> Sprites;
    CFastBuffer<SGameVisParam> VisParams;
    CMwNod* DestroyParticleModel = nullptr; // counted
    CMwNod* LocAnim = nullptr;              // counted
    SGameLightBall LightBall;
    u32 LightBallCount = 0;
    CFastStringInt ParticlePathAlive;
    CMwNod* ParticleModel_Alive = nullptr; // counted
    GmVec3 ParticleModelPos_Alive = {0.f, 0.f, 0.f};
    CFastStringInt SmashParticleRef;
    CFastStringInt SoundRefs[5];
    GmIso4 SoundLoc_Permanent; // identity until set: never saved undefined
    u32 UseMeshAsMoveShape = 1;
    CMwNod* CustomMoveShapeCrystal = nullptr; // counted
    u32 UseMeshAsHitShape = 1;
    CMwNod* CustomHitShapeCrystal = nullptr; // counted
    u32 UseMeshAsTriggerShape = 1;
    CMwNod* CustomTriggerShapeCrystal = nullptr; // counted
    CMwNod* PickupActionModel = nullptr;         // counted
    CFastBuffer<CMwNod*> TriggeredActions;       // counted
    CFastBuffer<CMwNod*> Triggers;               // counted CPlugTriggerAction
    CMwNod* DynaPointModel = nullptr;            // counted
    u32 Program = 0;                             // 0 until set: never saved undefined
    GmIso4 PhyLocation;                          // identity until set
    CFastStringInt InventoryName;
    CFastStringInt InventoryDescription;
    u32 InventoryItemClass = GameInventoryItemClass_Weapon;
    u32 InventoryOccupation = 1000;
    u32 AllowDestroyParticle = 0; // not stored; nothing sets it

private:
    void ArchiveBody(CClassicArchive* archive, u32 version);
    bool ArchiveShapes(CClassicArchive* archive);
    bool ArchiveSpotLists(CClassicArchive* archive);
    void NameTriggeredAction(uintptr_t index, CMwParamInfo* info) const;
};
