#pragma once
// SPlugAtmoParams: the atmosphere record of a mood or a time of day (sun, sky,
// cloud and light-direction values and up to three fog matters). The
// day-time function stores it in its chunks; the Plug engine's mood settings
// give it its XML form (PlugAtmoParamsXml.h).
//
// The record is 67 32-bit fields in a fixed order; the files and the text
// form name them by position, so they are kept here by position: 0 to 50 as
// reals, 51 to 65 the three fog-matter entries, 66 their count.
//
// It carries the Plug prefix but lives in the Function engine: the day-time
// function stores it, and the Function engine stands below Plug (Plug links
// it), so Plug reaches it here. Header only, as the record is plain data.

#include "ClassicArchive.h"
#include "ClassicTypes.h"
#include "MwId.h"

struct SPlugAtmoFogMatter
{
    f32 Density = 0.001f;
    f32 Color[3] = {1.0f, 1.0f, 1.0f};
    CMwId Id; // unassigned until the owner names it
};

// One fog matter in a chunk: the Id first, then the density and the colour.
inline void SPlugFogMatter_Archive(SPlugAtmoFogMatter& matter, CClassicArchive* archive)
{
    matter.Id.Archive(archive);
    archive->DoReal(&matter.Density);
    for (f32& c : matter.Color)
        archive->DoReal(&c);
}

// Positions of the record's fields that name several words.
constexpr u32 PlugAtmo_LDirFront = 26; // Back_Dot, Back_Intens, Front_Dot, Front_Intens
constexpr u32 PlugAtmo_LDirBack = 30;
constexpr u32 PlugAtmo_LightDirWords = 4;

// The light directions start the same, front and back.
inline constexpr f32 PlugAtmo_LightDirDefaults[PlugAtmo_LightDirWords] = {-1.0f, 0.0f, 0.6f, 0.0f};

struct SPlugAtmoParams
{
    static constexpr u32 RealCount = 51;
    static constexpr u32 FogMatterMax = 3;

    SPlugAtmoParams() { SetDefaults(); }
    // Every default; the fog matters' Ids are left as they are.
    void SetDefaults();

    // The real at a position in [0, 50].
    f32& At(u32 position) { return Reals[position]; }
    f32 At(u32 position) const { return Reals[position]; }

    f32 Reals[RealCount];
    SPlugAtmoFogMatter FogMatter[FogMatterMax];
    u32 FogMatterCount = 0;
};
static_assert(sizeof(SPlugAtmoParams) == 67 * 4, "67 fields of 32 bits");

inline void SPlugAtmoParams::SetDefaults()
{
    struct SDefaultRange
    {
        u32 First;
        u32 Last;
        f32 Value;
    };
    // Positions not listed are 0.
    static constexpr SDefaultRange Defaults[] = {
        {0, 0, 25000.0f},  // HdrSun Power
        {1, 1, 50.0f},     // Atmo1 Power
        {2, 2, 0.25f},     // Atmo1 Scale
        {3, 5, 1.0f},      // Atmo1 Color
        {6, 6, 5.0f},      // Atmo2 Power
        {7, 7, 0.125f},    // Atmo2 Scale
        {8, 10, 1.0f},     // Atmo2 Color
        {21, 21, 1.0f},    // Clouds MinRgb intensity
        {22, 25, 1.0f},    // Clouds MaxRgb colour and intensity
        {34, 34, 0.75f},   // Clouds SunThroughIntens
        {35, 35, 1.0f},    // MoonHdrScale
        {39, 39, 1.0f},    // CloudsX2 MinRgb intensity
        {40, 43, 1.0f},    // CloudsX2 MaxRgb colour and intensity
        {47, 49, 1.0f},    // CloudsVortex MaxRgb
        {50, 50, 1.0f},    // FxDqSelfIllumScaleGamePlay
    };
    for (f32& value : Reals)
        value = 0.0f;
    for (const SDefaultRange& range : Defaults)
        for (u32 i = range.First; i <= range.Last; i++)
            Reals[i] = range.Value;
    for (u32 i = 0; i < PlugAtmo_LightDirWords; i++)
        Reals[PlugAtmo_LDirFront + i] = Reals[PlugAtmo_LDirBack + i] = PlugAtmo_LightDirDefaults[i];
    for (SPlugAtmoFogMatter& entry : FogMatter)
    {
        entry.Density = 0.001f;
        entry.Color[0] = entry.Color[1] = entry.Color[2] = 1.0f;
    }
    FogMatterCount = 0;
}
