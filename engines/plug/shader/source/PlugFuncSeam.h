#pragma once
// CPlugFuncServices: what the Function classes ask of the Plug engine, served
// with the Plug engine's own classes. The Plug engine installs it while it
// lives; a service it does not serve keeps the "nothing there" answer of the
// Function engine's defaults.

#include "FuncPlugSeam.h"

class CPlugFuncServices : public IFuncPlugServices
{
public:
    // An apply shader over the bitmap (a CPlugBitmap) in a new material: the
    // puff darkens what lies below, the lull adds to it. Null for no bitmap or
    // a nod of another class.
    CMwNod* MakeWindMaterialFromBitmap(CMwNod* bitmap, bool lull) override;
};

// Installs the Plug engine's services (start) or gives the previous ones back
// (stop).
void PlugFuncServices_Install();
void PlugFuncServices_Uninstall();
