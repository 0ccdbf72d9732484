#pragma once
// CFuncVisual: the family of time functions that change a visual.

#include "FuncPlug.h"

class CFuncVisual : public CFuncPlug
{
    MW_DECLARE_CLASS(CFuncVisual, CFuncPlug)
public:
    CFuncVisual();
    ~CFuncVisual() override;

    // Virtual operation after those of CFuncPlug.
    // Nonzero when the visual took the function (each class says what its
    // answer means).
    virtual u32 ApplyToVisual(f32 phase, CMwNod* visual, void* state) = 0;
};
