#pragma once
// CPlugCharPhySpecialProperty: a character's special physics property; data
// only, created, saved and loaded.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_CharPhySpecialProperty = 0x090F2000u;

class CPlugCharPhySpecialProperty : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhySpecialProperty, CMwNod)
public:
    CPlugCharPhySpecialProperty();
    ~CPlugCharPhySpecialProperty() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    u32 Nat1 = 0;
    GmVec3 Vec1 = {0.0f, 5.0f, 0.0f};
    f32 Real1 = 0.5f;
    u32 Bool1 = 0;
    u32 Bool2 = 1;
    u32 Nat2 = 5000;
    f32 Real2 = 3.0f;
    u32 Nat3 = 3000;
    f32 Real3 = 3.0f;
    u32 Nat4 = 3000;
    u32 Nat5 = 0;
};
