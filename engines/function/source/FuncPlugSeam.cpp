#include "FuncPlugSeam.h"

#include "ClassicSeam.h"

namespace
{

CClassicSeam<IFuncPlugSeam> Seam;

} // namespace

IFuncPlugSeam& FuncPlugSeam_Get()
{
    return Seam.Get();
}

IFuncPlugSeam* FuncPlugSeam_Install(IFuncPlugSeam* seam)
{
    return Seam.Install(seam);
}
