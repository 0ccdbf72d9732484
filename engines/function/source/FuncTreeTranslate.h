#pragma once
// CFuncTreeTranslate: moves a tree from StartPoint to EndPoint over one
// period, optionally out and back (ping-pong) and eased (smooth).
//
// Chunks: 0x0500D000 the points, 0x0500D001 the flags (four raw bytes).

#include "FuncTree.h"
#include "GmVec.h"

class CFuncTreeTranslate : public CFuncTree
{
    MW_DECLARE_CLASS(CFuncTreeTranslate, CFuncTree)
    MW_MEMBER_TABLE_ACCESS(CFuncTreeTranslate);
public:
    CFuncTreeTranslate();
    ~CFuncTreeTranslate() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ApplyToTree(f32 phase, CMwNod* tree, void* state) override;

    GmVec3 StartPoint{0.0f, 0.0f, 0.0f};
    GmVec3 EndPoint{1.0f, 0.0f, 0.0f};
    u32 TranslateFlags = 0; // bit 0 ping-pong, bit 1 smooth
};
