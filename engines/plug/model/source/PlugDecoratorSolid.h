#pragma once
// CPlugDecoratorSolid: the list of tree decorators of a solid
// (CPlugDecoratorTree). "add" on the list appends a decorator that is not in
// it yet; "remove" takes out the one at an index.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_DecoratorSolid = 0x090A3000u;

class CPlugDecoratorSolid : public CMwNod
{
    MW_DECLARE_CLASS(CPlugDecoratorSolid, CMwNod)
public:
    CPlugDecoratorSolid();
    ~CPlugDecoratorSolid() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    CFastBuffer<CMwNod*> TreeDecorators; // counted CPlugDecoratorTree
};
