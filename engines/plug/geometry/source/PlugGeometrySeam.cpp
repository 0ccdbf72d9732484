#include "PlugGeometrySeam.h"

#include "ClassicSeam.h"

namespace
{

CClassicSeam<IPlugGeometrySeam> Seam;

} // namespace

IPlugGeometrySeam& PlugGeometrySeam_Get()
{
    return Seam.Get();
}

IPlugGeometrySeam* PlugGeometrySeam_Install(IPlugGeometrySeam* seam)
{
    return Seam.Install(seam);
}
