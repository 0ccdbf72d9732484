/*
 * Base behaviour for files that hold a model: loading yields null, reloading does nothing, and
 * GetModel hands out the nod in Model.
 */
#include "PlugFileModel.h"

#include "MwMemberTable.h"
#include "PlugModel.h"

CPlugFileModel::CPlugFileModel()
{
}

CPlugFileModel::~CPlugFileModel()
{
}

MW_DEFINE_CLASS(CPlugFileModel, PlugClassId_FileModel, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileModel);

CPlugModel* CPlugFileModel::LoadModel()
{
    return nullptr;
}

void CPlugFileModel::ReloadModel()
{
}

CPlugModel* CPlugFileModel::GetModel() const
{
    // The cast is unchecked, so Model must refer to a CPlugModel or to nothing; null stays null.
    return static_cast<CPlugModel*>(Model.Nod);
}

MW_DEFINE_NO_MEMBERS(CPlugFileModel);
