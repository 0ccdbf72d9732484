#pragma once
// CPlugModel: what a model reader returns. It holds the root model tree with
// the model's export scale, origin name, skeleton and path, and the model file
// it came from. Being a tree generator it can also be placed on a scene tree.

#include "FastString.h"
#include "PlugTreeGenerator.h"

constexpr u32 PlugClassId_Model = 0x09092000u;

class CPlugModelTree;

class CPlugModel : public CPlugTreeGenerator
{
    MW_DECLARE_CLASS(CPlugModel, CPlugTreeGenerator)
    MW_MEMBER_TABLE_ACCESS(CPlugModel);

public:
    CPlugModel();
    ~CPlugModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // The scene-tree conversion of the model is not part of this program yet:
    // a model placed on a tree generates nothing.
    void Generate(CPlugTree* tree) override;
    void Ungenerate(CPlugTree* tree) override;

    void SetModelTree(CPlugModelTree* tree);
    CPlugModelTree* GetModelTree() const;
    // Counted store of the file the model comes from.
    void SetModelFile(CMwNod* file);

    // Fields, in order.
    CMwNod* ModelTree = nullptr; // counted CPlugModelTree
    f32 ExportScale = 1.f;
    CFastString Origin;
    CMwNod* ModelFile = nullptr; // counted
    f32 VertexPositionsQuantize = 0.f;
    CMwNod* Skel = nullptr; // counted CPlugSkel
    CMwNod* Path = nullptr; // counted CPlugPath
};
