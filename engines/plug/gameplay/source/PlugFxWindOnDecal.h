#pragma once
// The two wind effects: one record of eight reals with two sets of defaults.
// Only the decal variant is stored; the tree-sprite variant always holds its
// defaults (its chunks are CMwNod's).

#include "Plug.h"

constexpr u32 PlugClassId_FxWindOnDecal = 0x090D9000u;
constexpr u32 PlugClassId_FxWindOnTreeSprite = 0x090E1000u;

struct SPlugFxWind
{
    f32 WindReal[8]; // WindReal0 to WindReal7
};

class CPlugFxWindOnDecal : public CPlug
{
    MW_DECLARE_CLASS(CPlugFxWindOnDecal, CPlug)
public:
    CPlugFxWindOnDecal();
    ~CPlugFxWindOnDecal() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    SPlugFxWind Wind = {{0.1f, 0.5f, 0.5f, 1.88f, 0.0f, 10.0f, 1.0f, 0.125f}};
};

class CPlugFxWindOnTreeSprite : public CPlug
{
    MW_DECLARE_CLASS(CPlugFxWindOnTreeSprite, CPlug)
public:
    CPlugFxWindOnTreeSprite();
    ~CPlugFxWindOnTreeSprite() override;

    SPlugFxWind Wind = {{0.03f, 0.8f, 0.3f, 1.3f, 0.95f, 50.0f, 7.0f, 0.125f}};
};
