#pragma once
// CPlugFuncSeam: the Plug engine's side of the Function engine's seam
// (FuncPlugSeam.h), served with the Plug engine's own classes. The Plug engine
// installs it while it lives; a function it does not override keeps the
// "nothing there" answer of the Function engine's defaults.

#include "FuncPlugSeam.h"

class CPlugFuncSeam : public IFuncPlugSeam
{
public:
    // An apply shader over the bitmap (a CPlugBitmap) in a new material: the
    // puff darkens what lies below, the lull adds to it. Null for no bitmap or
    // a nod of another class.
    CMwNod* MakeWindMaterialFromBitmap(CMwNod* bitmap, bool lull) override;
};

// Installs the Plug engine's side of the seam (start) or gives the previous
// one back (stop).
void PlugFuncSeam_Install();
void PlugFuncSeam_Uninstall();
