#pragma once
// CGameObjectPhyModel: how an item collides and acts: the shapes players,
// missiles and triggers meet, a point-mass physics with its location, the
// trigger actions, the action models and the program it runs.
//
// Chunks: 0x2E006000 (read only: the trigger shape nod, the triggers at
// trigger version 5, a dropped nod), 0x2E006001 (version 14 written: the body,
// see ArchiveBody), 0x2E006002 (skippable, read only: a dropped nod). The old
// class 0x090E3000 reads as this one.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwNod.h"
#include "PathNodRef.h"

class CGameItemModel;
class CSystemFid;

constexpr u32 GameClassId_ObjectPhyModel = 0x2E006000u;

// EGameObjectPhyModelProgam.
enum : u32
{
    GameObjectPhyProgram_None = 0,
    GameObjectPhyProgram_Target = 1,
    GameObjectPhyProgram_Turret = 2,
};

class CGameObjectPhyModel : public CMwNod
{
    MW_DECLARE_CLASS(CGameObjectPhyModel, CMwNod)
public:
    CGameObjectPhyModel();
    ~CGameObjectPhyModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;
    // Appends the files the three shapes come from.
    virtual void CollectDependencies(CFastBuffer<CSystemFid*>& fids);

    PathNodRef MoveShape; // CPlugSurface
    PathNodRef SharedFileRef;
    PathNodRef HitShape;            // CPlugSurface
    CMwNod* DynaPointModel = nullptr; // counted CPlugDynaPointModel
    GmIso4 PhyLocation;             // identity until set: never saved undefined
    PathNodRef TriggerShape;        // CPlugSurface
    PathNodRef ActionModel;         // CGameActionModel
    CFastBuffer<CMwNod*> Triggers;  // counted CPlugTriggerAction
    CFastBuffer<CMwNod*> Actions;   // counted CGameActionModel
    u32 Program = GameObjectPhyProgram_None;
    CGameItemModel* OwnerItem = nullptr; // not saved; nothing sets it
    u32 FirePeriod = 1000;               // not saved

private:
    void ArchiveBody(CClassicArchive* archive, u32 version);
    bool ArchiveActions(CClassicArchive* archive);
};
