/*
 * Fills the Model reference of the base from OBJ text. Loading and reloading share one sequence:
 * open through the loader of the nod's Fid, import, close.
 */
#include "PlugFileModelObj.h"

#include "FileObjReader.h"
#include "MwMemberTable.h"
#include "PlugModel.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"

CPlugFileModelObj::CPlugFileModelObj()
{
}

CPlugFileModelObj::~CPlugFileModelObj()
{
}

MW_DEFINE_CLASS(CPlugFileModelObj, PlugClassId_FileModelObj, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileModelObj);

bool CPlugFileModelObj::ImportFromBuffer(CClassicBuffer* buffer)
{
    if (!buffer)
        return false;
    Model.Set(FileObj_CreateModel(*buffer));
    return Model.Nod != nullptr;
}

CPlugModel* CPlugFileModelObj::LoadModel()
{
    CSystemFidLoader* loader = Fid ? Fid->Loader : nullptr;
    CClassicBuffer* buffer = loader ? loader->Open(Fid, SystemFidOpen_Read, 0) : nullptr;
    if (!buffer)
        return nullptr;
    // The result is dropped on purpose: Model is replaced either way, and the buffer must be
    // closed after a failed read too.
    ImportFromBuffer(buffer);
    loader->Close(Fid, buffer);
    return GetModel();
}

void CPlugFileModelObj::ReloadModel()
{
    LoadModel();
}

MW_DEFINE_NO_MEMBERS(CPlugFileModelObj);
