/*
 * Turns a phase into a blend weight b and gives the light (1 - b) * Intensity0 + b * Intensity1.
 * The sine mode takes b from the phase alone. The flick mode draws b at random and needs the state
 * in the caller's slot, which ApplyToLight makes on first use and FreeState deletes. In other
 * modes b stays 0, so the light gets Intensity0.
 */
#include "FuncLightIntensity.h"

#include "ClassicArchive.h"
#include "ClassicRandom.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"

#include <cmath>

CFuncLightIntensity::CFuncLightIntensity()
{
}

CFuncLightIntensity::~CFuncLightIntensity()
{
}

MW_DEFINE_CLASS(CFuncLightIntensity, 0x0500C000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncLightIntensity,
    {0x0500C000, MwChunk_ReadOnly},
    {0x0500C001, MwChunk_ReadWrite});

void CFuncLightIntensity::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0500C000:
        case 0x0500C001:
            archive->DoReal(&Intensity0);
            archive->DoReal(&Intensity1);
            // The older chunk ends after the two intensities; reading a third real would consume
            // the data that follows it.
            if (chunkId == 0x0500C001)
                archive->DoReal(&FlickerDuration);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncLightIntensity::FreeState(SFuncLightFlickerState* state)
{
    delete state;
}

void CFuncLightIntensity::ApplyToLight(f32 x, CMwNod* light, void* slot)
{
    SFuncLightFlickerState** states = static_cast<SFuncLightFlickerState**>(slot);
    SFuncLightFlickerState* state = nullptr;
    if (states)
    {
        // A state of another class is not ours to read.
        if (*states && (*states)->Tag != ClassInfo.ClassId)
        {
            delete *states;
            *states = nullptr;
        }
        if (!*states)
            *states = new SFuncLightFlickerState();
        state = *states;
    }
    f32 b = 0.0f;
    // The sine is moved from [-1, 1] to [0, 1]: phase 0 gives 0.5, 0.25 gives 1 and 0.75 gives 0.
    if (FctType == Sinus)
        b = (std::sin(2.0f * 3.14159265358979f * x) + 1.0f) / 2.0f;
    else if (FctType == Flick)
    {
        if (!state)
            return;
        f32 d = x - state->LastPhase;
        // The phase wraps at 1: going from 0.98 to 0.01 gives -0.97, and adding 1 gives the 0.03
        // that passed.
        if (d < 0.0f)
            d += 1.0f;
        if (std::fabs(d) <= state->HoldTime)
            return;
        state->HoldTime = GmRandom_RealC(0.0f, FlickerDuration);
        state->LastPhase = x;
        b = GmRandom_RealC(0.0f, 1.0f);
    }
    FuncPlug_Services().SetLightIntensity(light, (1.0f - b) * Intensity0 + b * Intensity1);
}

MW_BEGIN_MEMBERS(CFuncLightIntensity)
    MW_MEMBER(0, Real, "Intensity0", Intensity0, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "Intensity1", Intensity1, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "FlickerDuration", FlickerDuration, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncLightIntensity);
