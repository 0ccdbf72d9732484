#pragma once
// CFuncTreeSubVisualSequence: which two sub-visuals of a tree are shown, and
// the blend weight of the second, over one period: from a key function of
// naturals, or, without one, stepping through an index range.
//
// Chunks: 0x05031001 the identifier, 0x05031002 SubKeys, 0x05031003 the
// simple mode; 0x05031000 of older files embeds the keys.

#include "FuncKeySegmentCache.h"
#include "FuncTree.h"
#include "MwId.h"

class CFuncTreeSubVisualSequence : public CFuncTree
{
    MW_DECLARE_CLASS(CFuncTreeSubVisualSequence, CFuncTree)
    MW_MEMBER_TABLE_ACCESS(CFuncTreeSubVisualSequence);
public:
    CFuncTreeSubVisualSequence();
    ~CFuncTreeSubVisualSequence() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    bool ChangesLocation() override { return false; }
    // state is a SFuncKeySegmentCache** (or null).
    void ApplyToTree(f32 phase, CMwNod* tree, void* state) override;

    // The selection word of a phase; false when the keys give none (keys
    // without a segment at that time), and the tree's word is then left.
    bool ComputeSelection(f32 phase, SFuncKeySegmentCache** cache, u32* word) const;

    CMwId Id;
    CMwNod* SubKeys = nullptr; // CFuncKeysNatural, counted
    u32 SimpleModeIsLooping = 0;
    u32 SimpleModeStartIndex = 0;
    u32 SimpleModeEndIndex = 0;
};
