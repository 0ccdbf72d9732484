#pragma once
// Nods a test fixture holds one reference to until the test ends (or the
// fixture lets go of them all earlier, in its tear-down).

#include "FastBuffer.h"
#include "MwNodRef.h"

class CTestHeldNods
{
protected:
    // Holds one reference until the test ends.
    template <class T>
    T* Own(T* nod)
    {
        Held.Add(CMwNodRef(nod));
        return nod;
    }

    CFastBuffer<CMwNodRef> Held;
};
