#pragma once
// The shader area's seam: what the shaders and materials ask of the visuals,
// which stand above them. A material turns the vertex inputs of the visual it
// applies to on or off, and the built-in resources keep a triangle visual over
// the whole screen. The registration list installs the visuals' side before
// any class is created; without it a material leaves its visual alone and the
// resources have no triangle.

#include "ClassicTypes.h"

class CMwNod;
class CPlugVisual;

class IPlugVisualSeam
{
public:
    virtual ~IPlugVisualSeam() = default;

    // See PlugMaterialFx_ApplyVisualFlags.
    virtual void ApplyMaterialFlags(CPlugVisual* visual, u32 renderFlags, u32 inputMask)
    {
        (void)visual;
        (void)renderFlags;
        (void)inputMask;
    }
    // A new triangle visual (not yet counted) that covers the screen; null for
    // none.
    virtual CMwNod* NewFullScreenTriangle() { return nullptr; }
};

// The installed seam (the do-nothing defaults when none is).
IPlugVisualSeam& PlugVisualSeam_Get();
// Installs a seam (null: the defaults again); returns the previous one.
IPlugVisualSeam* PlugVisualSeam_Install(IPlugVisualSeam* seam);
