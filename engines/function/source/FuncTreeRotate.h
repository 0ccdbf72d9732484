#pragma once
// CFuncTreeRotate: turns a tree about Axis from AngleMin to AngleMax (radians)
// over one period; the tree's translation is left alone.
//
// Chunks: 0x0501E001; 0x0501E000 of older files holds the axis only.

#include "FuncTree.h"
#include "GmVec.h"

class CFuncTreeRotate : public CFuncTree
{
    MW_DECLARE_CLASS(CFuncTreeRotate, CFuncTree)
    MW_MEMBER_TABLE_ACCESS(CFuncTreeRotate);
public:
    CFuncTreeRotate();
    ~CFuncTreeRotate() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ApplyToTree(f32 phase, CMwNod* tree, void* state) override;

    GmVec3 Axis{1.0f, 0.0f, 0.0f};
    f32 AngleMin = 0.0f;
    f32 AngleMax = 6.2831855f;
};
