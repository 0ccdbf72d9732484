#include "PlugVisualSeam.h"

#include "ClassicSeam.h"

namespace
{

CClassicSeam<IPlugVisualSeam> Seam;

} // namespace

IPlugVisualSeam& PlugVisualSeam_Get()
{
    return Seam.Get();
}

IPlugVisualSeam* PlugVisualSeam_Install(IPlugVisualSeam* seam)
{
    return Seam.Install(seam);
}
