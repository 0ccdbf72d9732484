#pragma once
// GxFogBlender: fogs keyed by a real, for the renderer to blend between. The
// keys are a function-engine key list, so that generic key editors work on
// them; each key holds a counted CGxFog.

#include "FuncCurveKeys.h"
#include "MwNod.h"

constexpr u32 GxClassId_FogBlender = 0x04008000u;

// The function engine's nod keys, except that a key inserted among others
// starts without a fog rather than sharing its neighbour's: the caller sets it.
class CGxFogKeys : public CFuncCurveNodKeys
{
public:
    u32 InsertKey(f32 x, f32 tolerance, bool* inserted) override;
};

class GxFogBlender : public CMwNod
{
    MW_DECLARE_CLASS(GxFogBlender, CMwNod)
public:
    GxFogBlender();
    ~GxFogBlender() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 Flag = 1; // stored; no other use here
    // Keys {f32 key; counted CGxFog}.
    CGxFogKeys Fogs;
};
