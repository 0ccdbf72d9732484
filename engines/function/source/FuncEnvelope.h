#pragma once
// CFuncEnvelope: four keys over [0, 1] (at 0, KeyFramePos1, KeyFramePos2 and
// 1) joined by straight segments, with a periodic modulation added on top.
// The particle models read it when they convert older files.
//
// Chunk: 0x05036000 the eight reals and ModFunc.

#include "Func.h"

class CFuncEnvelope : public CFunc
{
    MW_DECLARE_CLASS(CFuncEnvelope, CFunc)
public:
    enum EModulation : u32
    {
        Cos = 0,
        Sin = 1,
    };

    CFuncEnvelope();
    ~CFuncEnvelope() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CFunc.
    f32 KeyFrameValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 KeyFramePos1 = 0.2f;
    f32 KeyFramePos2 = 0.8f;
    f32 Frequency = 0.0f;
    f32 Amplitude = 0.0f;
    u32 ModFunc = Cos;
};

// The envelope's value at x, clamped to [0, 1] (not a number counts as 0).
// The modulation, when |Amplitude| is above 1e-5, is Amplitude times the sine
// of 2 pi x Frequency for ModFunc 0 (labelled "Cos") and the cosine for any
// other value: files rely on that pairing, so it stays. A last segment of no
// width (KeyFramePos2 at 1) gives the third key's value there.
f32 CFuncEnvelope_EvalAt(const CFuncEnvelope* envelope, f32 x);
