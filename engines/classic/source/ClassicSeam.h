#pragma once
// CClassicSeam: where a lower layer reaches a higher one. The lower layer
// declares an interface of virtuals whose defaults answer "nothing there" and
// keeps one CClassicSeam of it; the higher layer installs its own derived
// object at start-up. The callers ask Get() and never test for null:
//
//     IFuncPlugSeam& FuncPlugSeam_Get() { return Seam.Get(); }
//
// Main thread only: installed at start-up (or by a test), read afterwards.

template <class TInterface>
class CClassicSeam
{
public:
    // The installed object, or the defaults when none is.
    TInterface& Get() { return Installed ? *Installed : Defaults; }
    // Installs an object (null: the defaults again); returns the previous one.
    TInterface* Install(TInterface* seam)
    {
        TInterface* previous = Installed;
        Installed = seam;
        return previous;
    }
    // For a caller whose answer differs when the higher layer is absent.
    bool IsInstalled() const { return Installed != nullptr; }

private:
    TInterface Defaults;
    TInterface* Installed = nullptr;
};
