#pragma once
// CFuncTreeBend: sways a tree by shearing two elements of its base location,
// the location captured from the last tree it was applied to.
//
// Chunk: 0x0501F000, the amplitude.

#include "FuncTree.h"
#include "GmIso4.h"

class CFuncTreeBend : public CFuncTree
{
    MW_DECLARE_CLASS(CFuncTreeBend, CFuncTree)
    MW_MEMBER_TABLE_ACCESS(CFuncTreeBend);
public:
    CFuncTreeBend();
    ~CFuncTreeBend() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ApplyToTree(f32 phase, CMwNod* tree, void* state) override;

    f32 Amplitude = 0.008f;
    GmIso4 BaseLocation;
    // Compared only, never followed: not counted.
    const CMwNod* LastTree = nullptr;
};
