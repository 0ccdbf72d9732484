#pragma once
// CPlugFileModelObj: a Wavefront OBJ file, read by the OBJ reader.

#include "PlugFileModel.h"

constexpr u32 PlugClassId_FileModelObj = 0x09099000u;

class CPlugFileModelObj : public CPlugFileModel
{
    MW_DECLARE_CLASS(CPlugFileModelObj, CPlugFileModel)
public:
    CPlugFileModelObj();
    ~CPlugFileModelObj() override;

    // Reads the model into Model; true when one was read.
    bool ImportFromBuffer(CClassicBuffer* buffer) override;
    // Both open the nod's own file, read it into Model and close it.
    CPlugModel* LoadModel() override;
    void ReloadModel() override;
};
