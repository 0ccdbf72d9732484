#pragma once
// SPlugAtmoParams: the atmosphere record of a time of day (sun, cloud and
// fog-matter colours and powers), as the day-time function stores it. The
// Plug engine's mood settings hold the same record and give it its text form.
//
// The record is 67 32-bit fields in a fixed order; the files and the text
// form name them by position, so they are kept here by position: 0 to 50 as
// reals, 51 to 65 the three fog-matter entries, 66 their count.

#include "ClassicTypes.h"
#include "MwId.h"

struct SPlugAtmoFogMatter
{
    f32 Density = 0.001f;
    f32 Color[3] = {1.0f, 1.0f, 1.0f};
    CMwId Id;
};

struct SPlugAtmoParams
{
    static constexpr u32 RealCount = 51;
    static constexpr u32 FogMatterMax = 3;

    SPlugAtmoParams() { SetDefaults(); }
    void SetDefaults();

    // The real at a position in [0, 50].
    f32& At(u32 position) { return Reals[position]; }
    f32 At(u32 position) const { return Reals[position]; }

    f32 Reals[RealCount];
    SPlugAtmoFogMatter FogMatter[FogMatterMax];
    u32 FogMatterCount = 0;
};
static_assert(sizeof(SPlugAtmoParams) == 67 * 4, "67 fields of 32 bits");
