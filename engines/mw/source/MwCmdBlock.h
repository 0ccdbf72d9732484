#pragma once
// CMwCmdBlock: a retired kind of script block, kept so that old files that
// contain one still load. It has no field of its own; its chunks are read and
// hold nothing, and nothing of it is written.

#include "MwNod.h"

class CMwCmdBlock : public CMwNod
{
    MW_DECLARE_CLASS(CMwCmdBlock, CMwNod)
public:
    CMwCmdBlock();
    ~CMwCmdBlock() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
};
