#pragma once
// CFuncLightIntensity: a light's intensity blended between two values by a
// sine, or flickering: a new random intensity after a random hold of up to
// FlickerDuration (in phase units), held in between. The flicker keeps its
// last phase and hold in the caller's state slot.
//
// Without a state slot there is nothing to hold the flicker in: the flick
// mode then leaves the light unchanged.
//
// Chunks: 0x0500C001; 0x0500C000 of older files lacks FlickerDuration.

#include "FuncLight.h"

// The flicker state in the caller's slot. Tag first: a slot may hold the
// state of another function, recognised by its tag.
struct SFuncLightFlickerState
{
    u32 Tag = 0x0500C000u;
    f32 LastPhase = 0.0f;
    f32 HoldTime = 0.0f;
};

class CFuncLightIntensity : public CFuncLight
{
    MW_DECLARE_CLASS(CFuncLightIntensity, CFuncLight)
    MW_MEMBER_TABLE_ACCESS(CFuncLightIntensity);
public:
    CFuncLightIntensity();
    ~CFuncLightIntensity() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // state is a SFuncLightFlickerState** (the caller's slot), or null.
    void ApplyToLight(f32 phase, CMwNod* light, void* state) override;
    // Frees a state this class made (null allowed).
    static void FreeState(SFuncLightFlickerState* state);

    f32 Intensity0 = 0.0f;
    f32 Intensity1 = 1.0f;
    f32 FlickerDuration = 0.02f;
};
