#pragma once
// CGameBlockItem: the part of an item model that makes the item a block (item
// type 11): the block's editable mesh and a reference to a block by its
// identifier triple.
//
// Chunk 0x2E025000 (version 0): the crystal reference, then the block
// reference: a u32 written 0 and ignored on reading, the triple, a bool and
// three u32 kept as they are, and a counted nod reference.

#include "GameCtnIdent.h"
#include "MwNod.h"

struct SGameBlockItemRef
{
    SGameCtnIdent BlockIdent;
    u32 Flag = 0; // a 32-bit bool
    u32 Value1 = 0;
    u32 Value2 = 0;
    u32 Value3 = 0;
    CMwNod* Model = nullptr; // counted

    void Archive(CClassicArchive* archive);
};

class CGameBlockItem : public CMwNod
{
    MW_DECLARE_CLASS(CGameBlockItem, CMwNod)
public:
    CGameBlockItem();
    ~CGameBlockItem() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* CrystalForEdition = nullptr; // counted, a CPlugCrystal
    SGameBlockItemRef BlockRef;
};
