#pragma once
// A list of at most two 32-bit values kept inline (the vertical-cylinder sweep
// keeps its two cap-crossing times in one). The caller never adds a third.

#include "ClassicTypes.h"

struct GmPair {
    u32 Items[2];
    u32 Count = 0;

    // Appends the value; returns its index (the old count).
    u32 Add(const u32* value)
    {
        const u32 index = Count;
        if (index < 2)
        {
            Items[index] = *value;
            Count = index + 1;
        }
        return index;
    }
};
