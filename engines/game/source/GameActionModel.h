#pragma once
// CGameActionModel: an action an item holds (a weapon, a tool). Only the class
// record stands here so far: the item's members name it, and the action's one
// chunk is skippable, so a stream holding actions steps over them and still
// loads.

#include "MwNod.h"

class CGameActionModel : public CMwNod
{
    MW_DECLARE_CLASS(CGameActionModel, CMwNod)
public:
    CGameActionModel();
    ~CGameActionModel() override;
};
