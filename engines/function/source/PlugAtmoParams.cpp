#include "PlugAtmoParams.h"

namespace {

struct SDefaultRange
{
    u32 First;
    u32 Last;
    f32 Value;
};

// Positions not listed are 0 (among them the cloud light directions 26 to
// 33, which the day time does not store).
constexpr SDefaultRange Defaults[] = {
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
    {50, 50, 1.0f},    // FxSmSelfIllumScaleGamePlay
};

} // namespace

void SPlugAtmoParams::SetDefaults()
{
    for (f32& value : Reals)
        value = 0.0f;
    for (const SDefaultRange& range : Defaults)
        for (u32 i = range.First; i <= range.Last; i++)
            Reals[i] = range.Value;
    for (SPlugAtmoFogMatter& entry : FogMatter)
        entry = SPlugAtmoFogMatter();
    FogMatterCount = 0;
}
