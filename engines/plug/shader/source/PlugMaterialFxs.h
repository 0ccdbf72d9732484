#pragma once
// CPlugMaterialFxs: a list of material effects; every operation goes to the
// members that implement it, in list order.

#include "FastArray.h"
#include "PlugMaterialFx.h"

class CPlugMaterialFxs : public CPlugMaterialFx
{
    MW_DECLARE_CLASS(CPlugMaterialFxs, CPlugMaterialFx)
public:
    CPlugMaterialFxs();
    ~CPlugMaterialFxs() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetFxKind() const override;
    void ApplyKind1(u32 argument) override;
    void ApplyToTree(const SPlugMaterialTree& tree) override;
    void PrepareTree(const SPlugMaterialTree& tree) override;
    CPlugMaterialFx* GetDynaFx() override;

    // A list is never a member of a list.
    bool Add(CPlugMaterialFx* fx);
    void Remove(CPlugMaterialFx* fx);
    // Merges every flag-set member (lists searched depth first) into
    // renderFlags and removes it; answers the merged flags.
    u32 TakeFlags(u32 renderFlags);

    CFastArray<CMwNod*> MaterialFxs; // counted CPlugMaterialFx
};
