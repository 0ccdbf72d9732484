#pragma once
// CFuncLight: the family of time functions that animate a light, with the
// shape of their signal: a sine, or a flicker of FlickCount flashes of
// FlickPeriod.

#include "FuncPlug.h"

class CFuncLight : public CFuncPlug
{
    MW_DECLARE_CLASS(CFuncLight, CFuncPlug)
    MW_MEMBER_TABLE_ACCESS(CFuncLight);
public:
    enum EFctType : u32
    {
        Sinus = 0,
        Flick = 1,
    };

    CFuncLight();
    ~CFuncLight() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Virtual operation after those of CFuncPlug.
    virtual void ApplyToLight(f32 phase, CMwNod* light, void* state) = 0;

    // Fields after those of CFuncPlug.
    u32 FctType = Sinus;
    f32 FlickPeriod = 0.1f;
    u32 FlickCount = 2;
};
