#pragma once
// CClassicSeam: where a lower layer reaches a higher one. The lower layer
// declares an interface of virtuals whose defaults answer "nothing there" and
// keeps one CClassicSeam of it; the higher layer installs its own derived
// object at start-up. The callers ask Get() and never test for null:
//
//     IFuncPlugSeam& FuncPlugSeam_Get() { return Seam.Get(); }
//
// CLASSIC_DEFINE_SEAM writes that holder and its two accessors in the seam's
// source file.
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

// The holder of a seam, Name_Seam, and its accessors Name_Get() and
// Name_Install(seam), as the seam's header declares them.
#define CLASSIC_DEFINE_SEAM(Interface, Name)                                                                     \
    static CClassicSeam<Interface> Name##_Seam;                                                                  \
    Interface& Name##_Get()                                                                                      \
    {                                                                                                            \
        return Name##_Seam.Get();                                                                                \
    }                                                                                                            \
    Interface* Name##_Install(Interface* seam)                                                                   \
    {                                                                                                            \
        return Name##_Seam.Install(seam);                                                                        \
    }                                                                                                            \
    static_assert(true, "a seam is defined with a semicolon after it")
