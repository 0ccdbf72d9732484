#pragma once
// CPlugFileModel: the base of the model source files (OBJ, 3DS, Collada,
// FBX): a file nod that holds the CPlugModel read from its file.

#include "MwNodRef.h"
#include "PlugFile.h"

constexpr u32 PlugClassId_FileModel = 0x09098000u;

class CPlugModel;

class CPlugFileModel : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileModel, CPlugFile)
public:
    CPlugFileModel();
    ~CPlugFileModel() override;

    // Reads the model from the nod's own file. Here: null.
    virtual CPlugModel* LoadModel();
    // Reads the model again from the nod's own file. Here: nothing.
    virtual void ReloadModel();

    CPlugModel* GetModel() const;

    // Fields after those of CPlugFile.
    u32 Reserved = 0;
    CMwNodRef Model; // the CPlugModel read from the file, or null
};
