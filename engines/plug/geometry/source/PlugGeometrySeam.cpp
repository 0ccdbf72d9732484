#include "PlugGeometrySeam.h"

namespace
{

SPlugGeometryHook Hooks[PlugGeometryHook_Count];

} // namespace

SPlugGeometryHook& PlugGeometry_GetHook(EPlugGeometryHook which)
{
    return Hooks[which];
}
