#include "GameActionModel.h"

#include "MwMemberTable.h"

CGameActionModel::CGameActionModel()
{
}

CGameActionModel::~CGameActionModel()
{
}

MW_DEFINE_CLASS(CGameActionModel, 0x2E008000, "CGameActionModel", MwClass_Creatable, "Action.Hvk");
MW_DEFINE_NO_CHUNKS(CGameActionModel);
MW_DEFINE_NO_MEMBERS(CGameActionModel);
