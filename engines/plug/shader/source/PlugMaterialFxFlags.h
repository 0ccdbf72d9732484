#pragma once
// CPlugMaterialFxFlags: a set of render flags for the trees of a material, in
// the layout of the material's RenderFlags (byte 0 and bits 16-20). A loaded
// material folds it into its own flags and drops it.

#include "PlugMaterialFx.h"

constexpr u32 PlugFxFlags_Default = 0x000E0000u;
// What a material takes from the effect.
constexpr u32 PlugFxFlags_Taken = 0x001F00FFu;

class CPlugMaterialFxFlags : public CPlugMaterialFx
{
    MW_DECLARE_CLASS(CPlugMaterialFxFlags, CPlugMaterialFx)
public:
    CPlugMaterialFxFlags();
    ~CPlugMaterialFxFlags() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetFxKind() const override;
    void ApplyToTree(const SPlugMaterialTree& tree) override;

    u32 Flags = PlugFxFlags_Default;
};

// renderFlags with byte 0 and bits 16-20 taken from flags.
u32 PlugMaterialFxFlags_Merge(u32 renderFlags, u32 flags);
