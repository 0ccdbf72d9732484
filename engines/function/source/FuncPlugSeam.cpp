#include "FuncPlugSeam.h"

namespace {

IFuncPlugServices DefaultServices;
IFuncPlugServices* Installed = nullptr;

} // namespace

IFuncPlugServices& FuncPlug_Services()
{
    return Installed ? *Installed : DefaultServices;
}

IFuncPlugServices* FuncPlug_SetServices(IFuncPlugServices* services)
{
    IFuncPlugServices* previous = Installed;
    Installed = services;
    return previous;
}
