#include "GameActionModel.h"

#include "MwMemberTable.h"
#include "MwNodRef.h"

CGameActionModel::CGameActionModel()
{
}

CGameActionModel::~CGameActionModel()
{
    MwNodBuffer_ReleaseAll(Projectiles);
    MwNodBuffer_ReleaseAll(Beams);
    for (u32 i = 0; i < Steps.Count; ++i)
        delete Steps.Items[i];
}

MW_DEFINE_CLASS(CGameActionModel, 0x2E008000, "CGameActionModel", MwClass_Creatable, "Action.Hvk");
MW_DEFINE_NO_CHUNKS(CGameActionModel);
MW_DEFINE_NO_MEMBERS(CGameActionModel);
