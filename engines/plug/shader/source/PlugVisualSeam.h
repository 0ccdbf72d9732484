#pragma once
// What the shaders and materials ask of the visuals, which stand above them: a
// material turns the vertex inputs of the visual it applies to on or off, and
// the built-in resources keep a triangle visual over the whole screen. The
// registration list installs the visuals' functions before any class is
// created; without them a material leaves its visual alone and the resources
// have no triangle.

#include "ClassicTypes.h"

class CMwNod;
class CPlugVisual;

struct SPlugVisualServices
{
    // See PlugMaterialFx_ApplyVisualFlags.
    void (*ApplyMaterialFlags)(CPlugVisual* visual, u32 renderFlags, u32 inputMask) = nullptr;
    // A new triangle visual (not yet counted) that covers the screen.
    CMwNod* (*NewFullScreenTriangle)() = nullptr;
};

void PlugVisualServices_Install(const SPlugVisualServices& services);
const SPlugVisualServices& PlugVisualServices_Get();
