#pragma once
// CFuncVisualBlendShapeSequence: the blend-shape weights of a 3-D visual over
// one period, from an embedded key function of N reals per key (N the
// number of weights).
//
// Chunk: 0x0502B000, the whole chunk stream of the embedded keys.

#include "FuncKeysReals.h"
#include "FuncVisual.h"

class CFuncVisualBlendShapeSequence : public CFuncVisual
{
    MW_DECLARE_CLASS(CFuncVisualBlendShapeSequence, CFuncVisual)
public:
    CFuncVisualBlendShapeSequence();
    ~CFuncVisualBlendShapeSequence() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // state is a SFuncKeySegmentCache** (or null). 0 for a visual that is not
    // a CPlugVisual3D; otherwise nonzero without blend shapes, or the answer
    // of the blend shapes' application.
    u32 ApplyToVisual(f32 phase, CMwNod* visual, void* state) override;

    // Embedded, never shared: its count is never taken.
    CFuncKeysReals Keys;
};
