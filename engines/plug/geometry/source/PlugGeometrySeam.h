#pragma once
// The change hooks of the geometry classes: process-wide {context, function}
// pairs through which a renderer would learn that a visual, a vertex stream or
// an index buffer changed or is going away. Nothing in this program installs
// them; a hook is called only when both its context and its function are set.

#include "ClassicTypes.h"

class CMwNod;

using PlugGeometryHookFunction = void (*)(void* context, CMwNod* object);

struct SPlugGeometryHook
{
    void* Context = nullptr;
    PlugGeometryHookFunction Function = nullptr;

    void Call(CMwNod* object) const
    {
        if (Context && Function)
            Function(Context, object);
    }
};

enum EPlugGeometryHook : u32
{
    PlugGeometryHook_VisualChanged,
    PlugGeometryHook_VisualDestroyed,
    PlugGeometryHook_StreamChanged,
    PlugGeometryHook_StreamDestroyed,
    PlugGeometryHook_IndexBufferChanged,
    PlugGeometryHook_IndexBufferDestroyed,
    PlugGeometryHook_Count,
};

SPlugGeometryHook& PlugGeometry_GetHook(EPlugGeometryHook which);
