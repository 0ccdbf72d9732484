// The Game engine (engine byte 0x2E): item models and what they hold.
#include "GameEngine.h"

#include "GameActionModel.h"
#include "GameBlockItem.h"
#include "GameCommonItemEntityModel.h"
#include "GameCommonItemEntityModelEdition.h"
#include "GameCtnCollector.h"
#include "GameItemModel.h"
#include "GameItemPlacementParam.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameWaypointSpecialProperty.h"
#include "MwClassInfo.h"
#include "SystemArchiveNod.h"

CGameEngine::CGameEngine()
{
}

CGameEngine::~CGameEngine()
{
}

namespace {

// A saved collector (an item) lists the folders of the files its parts use.
void CollectCollectorDependencies(CMwNod* root, CFastBuffer<CSystemFid*>& fids)
{
    if (CGameCtnCollector* collector = MwNod_Cast<CGameCtnCollector>(root))
        collector->CollectDependencies(fids);
}

} // namespace

// Every class of the engine has one line here, in class-id order: the list is
// what keeps the classes' object files in the link.
void GameEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CGameCtnCollector::ClassInfo,            // 0x2E001000
        &CGameItemModel::ClassInfo,               // 0x2E002000
        &CGameObjectPhyModel::ClassInfo,          // 0x2E006000
        &CGameObjectVisModel::ClassInfo,          // 0x2E007000
        &CGameActionModel::ClassInfo,             // 0x2E008000
        &CGameWaypointSpecialProperty::ClassInfo, // 0x2E009000
        &CGameItemPlacementParam::ClassInfo,      // 0x2E020000
        &CGameBlockItem::ClassInfo,               // 0x2E025000
        &CGameCommonItemEntityModelEdition::ClassInfo, // 0x2E026000
        &CGameCommonItemEntityModel::ClassInfo,        // 0x2E027000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
    SystemArchiveNod_SetDependencyCollector(&CollectCollectorDependencies);
}
