#pragma once
// CFuncNoise: the scales, periods and output range of a noise in x, y, z and
// time. It stores nothing of its own: a noise read from a file has its
// defaults.

#include "Func.h"

class CFuncNoise : public CFunc
{
    MW_DECLARE_CLASS(CFuncNoise, CFunc)
public:
    CFuncNoise();
    ~CFuncNoise() override;

    // Fields after those of CFunc.
    f32 Scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};             // x, y, z, t
    f32 Period[4] = {1000.0f, 1000.0f, 1000.0f, 1000.0f}; // x, y, z, t
    f32 ValMin = 0.0f;
    f32 ValMax = 1.0f;
};
